#include "dialogue.h"

#include <array>
#include <utility>

#include "orders.h"
#include "pages.h"
#include "readable.h"
#include "screens.h"

namespace zel::gcoshost {
namespace {

using Kind = TerminalMessage::Kind;

// A block with fewer fields than the form gives empty text for the missing ones, so they meet the
// same checks as fields left blank.
std::string FieldValue(const TerminalMessage& block, std::size_t index) {
  return index < block.fields.size() ? block.fields[index] : std::string();
}

std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

// ---------------------------------------------------------------------------------------
// VIP7800 in FORM state

// The forms' fields, in the order the terminal transmits them (reading order).
constexpr FieldSpec kUserField{"user name", 32, 11, 8, "UD"};
constexpr FieldSpec kPasswordField{"password", 32, 13, 8, "UDH"};
constexpr FieldSpec kChoiceField{"choice", 32, 13, 1, "UD"};
// Three things have to agree on this order: the terminal's blocks, the indexes 0 to 3 in EntryOf,
// and the index CheckEntry makes from OrderField. Entry 0 is also where the cursor goes when no
// particular field is at fault.
constexpr std::array<FieldSpec, 4> kOrderFields = {{
    {"customer number", 24, 4, 6, "UD"},
    {"item code", 24, 6, 4, "UD"},
    {"quantity", 24, 8, 3, "UDJ"},  // dim: the terminal sends it right-aligned
    {"reference", 24, 10, 20, "UD"},
}};

// A request of the terminal-identification page: what the host sends, how the page names it,
// and what kind of answer it waits for.
struct Question {
  std::string_view request;
  std::string_view label;
  // OnAsking accepts a message of this kind alone and ignores others, so a wrong kind here makes
  // the question run into its timeout.
  Kind answer;
};

// Where the host puts the cursor before it asks for a cursor report.
constexpr int kReportColumn = 37;
constexpr int kReportLine = 15;

// The user fills in a form at the terminal, so input is checked one whole block at a time. A
// refusal writes on the message line and leaves the form standing.
class VipDialogue final : public Dialogue {
 public:
  // The timeout goes into waitMs with the requests, so it has to be zero or more: -1 and -2 have
  // meanings of their own there.
  VipDialogue(OrderBook& orders, int answerTimeoutMs)
      : orders_(orders), answerTimeoutMs_(answerTimeoutMs) {}

  void Start(HostOutput* out) override {
    // Who is there? A VIP7800 answers ESC Z with ESC [y7800 ...
    state_ = State::Identifying;
    out->bytes = "\x1bZ";
    out->notes.push_back("asks the terminal to identify itself (ESC Z)");
    out->waitMs = answerTimeoutMs_;
  }

  // A handler that ignores a message leaves waitMs at kKeepWait, so stray input neither cancels
  // nor lengthens a running wait. After the sign-off there is no reply at all.
  void OnMessage(const TerminalMessage& message, HostOutput* out) override {
    switch (state_) {
      case State::Identifying: return OnIdentifying(message, out);
      case State::SignOn: return OnSignOn(message, out);
      case State::Menu: return OnMenu(message, out);
      case State::Order: return OnOrder(message, out);
      case State::Checking: return OnChecking(message, out);
      case State::Confirmed: return OnConfirmed(message, out);
      case State::Asking: return OnAsking(message, out);
      case State::Answers: return OnAnswers(message, out);
      case State::SignedOff: return;
    }
  }

  // Three states wait for an answer, and each has a branch here that moves on without it. The wait
  // is switched off first; AskNext sets a new one if a question is left, while the other branches
  // wait for the user.
  void OnTimeout(HostOutput* out) override {
    out->waitMs = HostOutput::kNoWait;
    if (state_ == State::Identifying) {
      terminal_ = "not identified (no answer to ESC Z)";
      out->notes.push_back("no answer to ESC Z: is the terminal type VIP7800?");
      return ShowSignOn(out);
    }
    if (state_ == State::Checking) {
      out->notes.push_back("no answer to the transmit request (ESC i)");
      state_ = State::Order;
      return Refuse(out, "The terminal did not answer the transmit request", kOrderFields[0]);
    }
    if (state_ == State::Asking) {
      // Recording the silence as an answer is what moves the sequence on, since the number of
      // answers is the index of the next question. The note then looks one back: after a first
      // timeout the size is 1 and kQuestions[0] is named.
      answers_.push_back("no answer");
      out->notes.push_back("no answer to " + Readable(kQuestions[answers_.size() - 1].request));
      return AskNext(out);
    }
  }

 private:
  // The path is Identifying, SignOn, Menu, and from there Order and Confirmed or Asking and
  // Answers, with a way back to Menu. Checking is a detour from Order. A new state needs a case in
  // OnMessage and, when it waits, a branch in OnTimeout.
  enum class State { Identifying, SignOn, Menu, Order, Checking, Confirmed, Asking, Answers,
                     SignedOff };

  static constexpr std::array<Question, 4> kQuestions = {{
      {"\x1bZ", "ESC Z     identify", Kind::Identification},
      {"\x1b[y", "ESC [ y   identify", Kind::Identification},
      {"\x1b[8", "ESC [ 8   status", Kind::Etx},
      {"\x1bn", "ESC n     cursor", Kind::CursorReport},
  }};

  // Recognises an answer of exactly 12 bytes that starts with ESC [y780. Byte 6 completes the
  // model name, so a 0 there gives VIP7800; for that model alone byte 9 is read too, and D means
  // local echo on. Other answers are shown in readable form as unknown.
  static std::string DescribeIdentification(std::string_view bytes) {
    if (bytes.size() == 12 && bytes.substr(0, 6) == "\x1b[y780") {
      const std::string model = "VIP780" + std::string(1, bytes[6]);
      if (bytes[6] == '0') {
        return model + (bytes[9] == 'D' ? ", local echo on" : ", local echo off");
      }
      return model;
    }
    return "unknown answer " + Readable(bytes);
  }

  // The lines every form shares: its name, the user, the key line, the rules.
  VipScreen Form(std::string_view title, std::string_view keys) const {
    // The keyboard is locked before the screen is cleared, so nothing typed can land on a
    // half-drawn form. The callers add their own text and fields, and Reply places the cursor and
    // then unlocks.
    VipScreen screen;
    screen.LockKeyboard().Clear().FormState();
    screen.Text(2, 1, "ZEL GCOS DEMO HOST").Text(32, 1, title);
    if (!user_.empty()) screen.Text(60, 1, "User: " + user_);
    screen.Graphics(1, 2, std::string(kColumns - 1, 'I'));
    screen.Text(2, 22, keys).Graphics(1, 23, std::string(kColumns - 1, 'I'));
    return screen;
  }

  // Ends every answer: cursor into the field to type in, keyboard unlocked.
  void Reply(HostOutput* out, VipScreen&& screen, const FieldSpec& cursorField) {
    screen.MoveTo(cursorField.column, cursorField.line).UnlockKeyboard();
    out->bytes += screen.Take();
  }

  // A message on the form's message line; with the bell when something was wrong.
  void Inform(HostOutput* out, std::string_view text, const FieldSpec& cursorField) {
    // Sends no new form, so the fields keep what was typed and can be corrected and transmitted
    // again.
    VipScreen screen;
    screen.LockKeyboard().Message(text);
    Reply(out, std::move(screen), cursorField);
  }

  void Refuse(HostOutput* out, std::string_view text, const FieldSpec& cursorField) {
    VipScreen screen;
    screen.LockKeyboard().Message(text).Bell();
    Reply(out, std::move(screen), cursorField);
  }

  void OnIdentifying(const TerminalMessage& message, HostOutput* out) {
    // An ETX counts as an answer too and still leads to the sign-on form, where the mismatch is
    // shown. Other messages leave the wait running.
    if (message.kind == Kind::Identification) {
      terminal_ = DescribeIdentification(message.bytes);
    } else if (message.kind == Kind::Etx) {
      terminal_ = "VIP7200 (answered ETX): these forms need a VIP7800";
    } else {
      out->notes.push_back("ignored while waiting for the identification");
      return;
    }
    out->notes.push_back("terminal: " + terminal_);
    out->waitMs = HostOutput::kNoWait;
    ShowSignOn(out);
  }

  void ShowSignOn(HostOutput* out) {
    state_ = State::SignOn;
    VipScreen screen = Form("SIGN ON", "Transmit: sign on        PF3: sign off");
    screen.Box(18, 4, 62, 8)
        .Text(21, 5, "Welcome to the Zel GCOS demo host")
        .Text(21, 6, "A demo for trying Zel, not a mainframe")
        .Text(21, 7, ("Terminal: " + terminal_).substr(0, 40))
        .Text(10, 11, "User name  . . . . :")
        .Text(10, 13, "Password . . . . . :")
        .Text(10, 16, "Any user name will do; the password is demo.")
        .Field(kUserField)
        .Field(kPasswordField);
    Reply(out, std::move(screen), kUserField);
    out->notes.push_back("sent the sign-on form");
  }

  void OnSignOn(const TerminalMessage& message, HostOutput* out) {
    if (OnCommonKeys(message, out, &VipDialogue::ShowSignOn, /*pf3SignsOff=*/true)) return;
    if (message.kind != Kind::Block) return;
    const std::string user = FieldValue(message, 0);
    const std::string password = FieldValue(message, 1);
    out->notes.push_back("sign-on: user \"" + user + "\", a password of " +
                         std::to_string(password.size()) + " characters");
    const std::string problem = CheckSignOn(user, password);
    if (!problem.empty()) {
      out->notes.push_back("refused: " + problem);
      VipScreen screen;
      // The password field is wiped and the user name stays. The cursor goes to the user name if
      // that is blank, otherwise to the password.
      screen.LockKeyboard().Message(problem).ClearField(kPasswordField).Bell();
      return Reply(out, std::move(screen), Trim(user).empty() ? kUserField : kPasswordField);
    }
    user_ = Upper(Trim(user));
    ShowMenu(out);
  }

  void ShowMenu(HostOutput* out) {
    state_ = State::Menu;
    VipScreen screen = Form("MAIN MENU", "Type a number, then Transmit.        PF3: sign off");
    screen.Text(10, 5, "1   Order entry")
        .Text(10, 7, "2   Terminal identification")
        .Text(10, 9, "9   Sign off")
        .Text(10, 13, "Your choice  . . . :")
        .Field(kChoiceField);
    Reply(out, std::move(screen), kChoiceField);
    out->notes.push_back("sent the menu");
  }

  void OnMenu(const TerminalMessage& message, HostOutput* out) {
    if (OnCommonKeys(message, out, &VipDialogue::ShowMenu, /*pf3SignsOff=*/true)) return;
    if (message.kind != Kind::Block) return;
    const std::string choice = Trim(FieldValue(message, 0));
    out->notes.push_back("menu choice \"" + choice + "\"");
    if (choice == "1") return ShowOrderForm(out);
    if (choice == "2") return StartQuestions(out);
    if (choice == "9") return SignOff(out);
    Refuse(out, "Choose 1, 2 or 9", kChoiceField);
  }

  void ShowOrderForm(HostOutput* out) {
    state_ = State::Order;
    VipScreen screen =
        Form("ORDER ENTRY", "Transmit: place order  PF2: check only  PF1: help  PF3: menu");
    screen.Text(3, 4, "Customer number  . :").Text(32, 4, "(digits)")
        .Text(3, 6, "Item code  . . . . :").Text(32, 6, "(from the catalogue)")
        .Text(3, 8, "Quantity . . . . . :").Text(32, 8, "(1 to 999)")
        .Text(3, 10, "Reference  . . . . :").Text(46, 10, "(optional)")
        .Text(3, 13, "Catalogue   Code  Item                            Price");
    int line = 14;
    for (const CatalogueItem& item : Catalogue()) {
      screen.Text(15, line++, std::string(item.code) + "  " +
                                  Padded(std::string(item.name), 30) + "  " +
                                  Padded(FormatCents(item.priceCents), 6));
    }
    for (const FieldSpec& field : kOrderFields) screen.Field(field);
    Reply(out, std::move(screen), kOrderFields[0]);
    out->notes.push_back("sent the order form");
  }

  static OrderEntry EntryOf(const TerminalMessage& block) {
    return {FieldValue(block, 0), FieldValue(block, 1), FieldValue(block, 2),
            FieldValue(block, 3)};
  }

  // false (and the problem shown) when the order is wrong.
  bool CheckEntry(const OrderEntry& entry, HostOutput* out) {
    out->notes.push_back("order: customer \"" + entry.customer + "\", item \"" + entry.item +
                         "\", quantity \"" + entry.quantity + "\", reference \"" +
                         entry.reference + "\"");
    const OrderProblem problem = CheckOrder(entry);
    if (problem.field == OrderField::None) return true;
    out->notes.push_back("refused: " + problem.message);
    // The enumerator's value is the index into kOrderFields, so a problem with the quantity has to
    // have the value 2. None has returned above and is not used as an index.
    Refuse(out, problem.message, kOrderFields[static_cast<std::size_t>(problem.field)]);
    return false;
  }

  void OnOrder(const TerminalMessage& message, HostOutput* out) {
    // Unshifted PF1, PF2 and PF3 have to be taken before OnCommonKeys, which would refuse them on
    // this form. Shifted keys with the same numbers fall through to it.
    if (message.kind == Kind::FunctionKey && !message.shifted && message.key == 1) {
      return Inform(out, "Customer: digits. Item: a code below. Quantity: 1-999. Reference: "
                         "optional.", kOrderFields[0]);
    }
    if (message.kind == Kind::FunctionKey && !message.shifted && message.key == 2) {
      // Check only: the host asks the terminal for the form's fields itself.
      state_ = State::Checking;
      out->bytes = "\x1bi";
      out->notes.push_back("asks for the fields (ESC i)");
      out->waitMs = answerTimeoutMs_;
      return;
    }
    if (message.kind == Kind::FunctionKey && !message.shifted && message.key == 3) {
      return ShowMenu(out);
    }
    if (OnCommonKeys(message, out, &VipDialogue::ShowOrderForm, /*pf3SignsOff=*/false)) return;
    if (message.kind != Kind::Block) return;
    const OrderEntry entry = EntryOf(message);
    if (!CheckEntry(entry, out)) return;
    // Place comes after CheckEntry has accepted the entry, so refused orders and mere checks use
    // up no number. The first order of a run gets 100001.
    ShowConfirmation(entry, orders_.Place(), out);
  }

  void OnChecking(const TerminalMessage& message, HostOutput* out) {
    if (message.kind != Kind::Block) {
      out->notes.push_back("ignored while waiting for the fields");
      return;
    }
    out->waitMs = HostOutput::kNoWait;
    state_ = State::Order;
    const OrderEntry entry = EntryOf(message);
    if (!CheckEntry(entry, out)) return;
    // The item is dereferenced and the quantity converted without tests of their own, which rests
    // on CheckOrder having accepted both. stoi throws on text that is not a number, so this has to
    // stay behind CheckEntry.
    const CatalogueItem& item = *FindItem(Upper(Trim(entry.item)));
    const int quantity = std::stoi(Trim(entry.quantity));
    Inform(out,
           "Correct: " + std::to_string(quantity) + " x " + std::string(item.code) + " = " +
               FormatCents(static_cast<long>(quantity) * item.priceCents) +
               ". Transmit places the order.",
           kOrderFields[0]);
  }

  void ShowConfirmation(const OrderEntry& entry, int number, HostOutput* out) {
    state_ = State::Confirmed;
    const CatalogueItem& item = *FindItem(Upper(Trim(entry.item)));
    // The total is worked out in cents and as a long: 12 pieces at 35 cents give 420, which
    // FormatCents turns into text for the screen.
    const int quantity = std::stoi(Trim(entry.quantity));
    VipScreen screen = Form("ORDER CONFIRMED", "Transmit: next order        PF3: menu");
    screen.Text(3, 4, "Order number . . . : " + std::to_string(number))
        .Text(3, 6, "Customer number  . : " + Trim(entry.customer))
        .Text(3, 7, "Item . . . . . . . : " + std::string(item.code) + "  " +
                        std::string(item.name))
        .Text(3, 8, "Quantity . . . . . : " + std::to_string(quantity))
        .Text(3, 9, "Unit price . . . . : " + FormatCents(item.priceCents))
        .Text(3, 10, "Total  . . . . . . : " +
                         FormatCents(static_cast<long>(quantity) * item.priceCents))
        .Text(3, 11, "Reference  . . . . : " + Trim(entry.reference))
        .Text(3, 14, "A demo: the host keeps its order numbers while it runs; nothing is "
                     "delivered.")
        .Message("Order " + std::to_string(number) + " accepted");
    Reply(out, std::move(screen), FieldSpec{"", 1, 1, 1, ""});
    out->notes.push_back("order " + std::to_string(number) + " placed");
  }

  void OnConfirmed(const TerminalMessage& message, HostOutput* out) {
    if (message.kind == Kind::FunctionKey && !message.shifted && message.key == 3) {
      return ShowMenu(out);
    }
    // Clear does not bring the confirmation back but opens a new order form, as Transmit does. The
    // order just confirmed is not placed a second time.
    if (message.kind == Kind::Block || message.kind == Kind::ClearKey) ShowOrderForm(out);
  }

  void StartQuestions(HostOutput* out) {
    state_ = State::Asking;
    answers_.clear();
    AskNext(out);
  }

  void AskNext(HostOutput* out) {
    // The number of answers so far is the index of the next question. OnAsking and OnTimeout add
    // one entry and come back here until there are four.
    if (answers_.size() == kQuestions.size()) return ShowAnswers(out);
    const Question& question = kQuestions[answers_.size()];
    // The cursor is moved in the same output, ahead of the request, so that OnAsking has a known
    // position to compare the report with.
    if (question.answer == Kind::CursorReport) {
      out->bytes += VipScreen().MoveTo(kReportColumn, kReportLine).Take();
    }
    out->bytes += question.request;
    out->notes.push_back("asks " + Readable(question.request));
    out->waitMs = answerTimeoutMs_;
  }

  void OnAsking(const TerminalMessage& message, HostOutput* out) {
    const Question& question = kQuestions[answers_.size()];
    if (message.kind != question.answer) {
      out->notes.push_back("ignored while waiting for an answer");
      return;
    }
    std::string answer = Readable(message.bytes);
    if (message.kind == Kind::Identification) {
      answer += "  " + DescribeIdentification(message.bytes);
    } else if (message.kind == Kind::CursorReport) {
      answer += "  column " + std::to_string(message.column) + ", line " +
                std::to_string(message.line) +
                (message.column == kReportColumn && message.line == kReportLine
                     ? " (where the host put it)"
                     : " (the host put it at 37, 15)");
    }
    out->notes.push_back("answer: " + answer);
    answers_.push_back(std::move(answer));
    out->waitMs = HostOutput::kNoWait;
    AskNext(out);
  }

  void ShowAnswers(HostOutput* out) {
    state_ = State::Answers;
    VipScreen screen = Form("TERMINAL IDENTIFICATION", "Transmit or PF3: menu");
    screen.Text(3, 4, "Request   what        Answer");
    for (std::size_t i = 0; i < kQuestions.size(); ++i) {
      const int line = 6 + 2 * static_cast<int>(i);
      screen.Text(3, line, kQuestions[i].label).Text(25, line, answers_[i]);
    }
    Reply(out, std::move(screen), FieldSpec{"", 1, 1, 1, ""});
    out->notes.push_back("sent the identification page");
  }

  void OnAnswers(const TerminalMessage& message, HostOutput* out) {
    if (message.kind == Kind::Block || message.kind == Kind::FunctionKey ||
        message.kind == Kind::ClearKey) {
      ShowMenu(out);
    }
  }

  // PF3 and the Clear key, the same on several forms; false when the message is neither.
  bool OnCommonKeys(const TerminalMessage& message, HostOutput* out,
                    void (VipDialogue::*redraw)(HostOutput*), bool pf3SignsOff) {
    if (message.kind == Kind::ClearKey) {
      // The user cleared the screen: the form comes again.
      (this->*redraw)(out);
      return true;
    }
    if (message.kind != Kind::FunctionKey) return false;
    // Returning true means the key has been answered, even if only with a refusal, and the caller
    // must stop. PF3 signs off from the sign-on form and the menu; on the order form OnOrder has
    // already used it to go back to the menu.
    if (pf3SignsOff && !message.shifted && message.key == 3) {
      SignOff(out);
    } else {
      // A refusal does not redraw the form, so the state has to tell which field gets the cursor.
      // The last choice is the order form.
      Refuse(out, "That key is not used here", state_ == State::SignOn ? kUserField
                                                 : state_ == State::Menu ? kChoiceField
                                                                         : kOrderFields[0]);
    }
    return true;
  }

  void SignOff(HostOutput* out) {
    state_ = State::SignedOff;
    VipScreen screen;
    // This screen does not go through Form or Reply, so it locks the keyboard, places the cursor
    // and unlocks again itself. CharState ends the FORM state the earlier screens had set.
    screen.LockKeyboard().Clear().CharState().Text(2, 2, "Signed off. Goodbye.")
        .Text(2, 4, "The Zel GCOS demo host closes the line now.")
        .MoveTo(1, 6).UnlockKeyboard();
    out->bytes += screen.Take();
    out->notes.push_back("signed off");
    out->close = true;
  }

  OrderBook& orders_;
  int answerTimeoutMs_;
  State state_ = State::Identifying;
  std::string terminal_;
  std::string user_;
  std::vector<std::string> answers_;
};

// ---------------------------------------------------------------------------------------
// DKU7102 in character mode

class DkuDialogue final : public Dialogue {
 public:
  explicit DkuDialogue(int answerTimeoutMs) : answerTimeoutMs_(answerTimeoutMs) {}

  void Start(HostOutput* out) override {
    // The host makes the terminal a DKU7102 and echoes what is typed itself.
    state_ = State::AskingAttributes;
    // Local echo has to be off because OnTyping sends the typed characters back; with both on they
    // would appear twice, and a password would show.
    out->bytes = DkuScreen().Clear().Raw("\x1b[?=h").Raw("\x1b[12l").Raw("\x1b[c").Take();
    out->notes.push_back("selects the DKU7102 (CSI ? = h), local echo off (CSI 12 l), asks for "
                         "the device attributes (CSI c)");
    out->waitMs = answerTimeoutMs_;
  }

  void OnMessage(const TerminalMessage& message, HostOutput* out) override {
    switch (state_) {
      case State::AskingAttributes:
      case State::AskingSize:
        return OnStartAnswer(message, out);
      case State::User:
      case State::Password:
      case State::Menu:
      case State::Page:
        return OnTyping(message, out);
      case State::Asking:
        return OnAsking(message, out);
      case State::SignedOff:
        return;
    }
  }

  void OnTimeout(HostOutput* out) override {
    out->waitMs = HostOutput::kNoWait;
    // Without an answer to the first question the second is not asked, and size_ keeps its initial
    // text. If only the size is missing, the attributes already read are kept.
    if (state_ == State::AskingAttributes || state_ == State::AskingSize) {
      out->notes.push_back(std::string("no answer to ") +
                           (state_ == State::AskingAttributes ? "CSI c" : "CSI ? 0 c") +
                           ": is the terminal type DKU7102?");
      if (state_ == State::AskingAttributes) attributes_ = "no answer";
      return ShowSignOn(out);
    }
    if (state_ == State::Asking) {
      answers_.push_back("no answer");
      return AskNext(out);
    }
  }

 private:
  // Page stands for both the demonstration page and the identification results, as Return and PF3
  // lead from either to the menu. AskingAttributes and AskingSize occur only at the start.
  enum class State { AskingAttributes, AskingSize, User, Password, Menu, Page, Asking,
                     SignedOff };

  static constexpr std::array<Question, 4> kQuestions = {{
      {"\x1b[c", "CSI c       attributes", Kind::Identification},
      {"\x1b[?0c", "CSI ? 0 c   screen", Kind::Identification},
      {"\x1b[?c", "CSI ? c     full", Kind::Identification},
      {"\x1bn", "ESC n       status", Kind::Etx},
  }};
  static constexpr std::size_t kMaxInput = 20;
  // The answers are shown from column 28 to the column before the last.
  static constexpr std::size_t kAnswerWidth = 51;

  void OnStartAnswer(const TerminalMessage& message, HostOutput* out) {
    if (message.kind != Kind::Identification) {
      out->notes.push_back("ignored while waiting for the device attributes");
      return;
    }
    // The first answer leads to the second question, the second to the sign-on page. The questions
    // go out one after the other because both answers have the same kind and only the state tells
    // which one this is.
    if (state_ == State::AskingAttributes) {
      attributes_ = Readable(message.bytes);
      out->notes.push_back("device attributes: " + attributes_);
      state_ = State::AskingSize;
      out->bytes = "\x1b[?0c";
      out->notes.push_back("asks for the screen size (CSI ? 0 c)");
      out->waitMs = answerTimeoutMs_;
      return;
    }
    ReadScreenSize(message.bytes);
    out->notes.push_back("screen: " + size_);
    out->waitMs = HostOutput::kNoWait;
    ShowSignOn(out);
  }

  // ESC P<0q25:1:C:L:1 ESC \ gives the columns C and lines L.
  void ReadScreenSize(std::string_view bytes) {
    const std::string_view prefix = "\x1bP<0q25:1:";
    if (bytes.substr(0, prefix.size()) != prefix) {
      size_ = "unknown answer " + Readable(bytes);
      return;
    }
    const std::string_view rest = bytes.substr(prefix.size());
    const std::size_t colon = rest.find(':');
    // If the rest is 80:24:1, the colons are at 2 and 5, which gives 80 columns and 24 lines.
    // Without a first colon this search finds none either, and the test below catches that as well
    // as a missing second one.
    const std::size_t next = rest.find(':', colon == std::string_view::npos ? 0 : colon + 1);
    if (colon == std::string_view::npos || next == std::string_view::npos) {
      size_ = "unknown answer " + Readable(bytes);
      return;
    }
    size_ = std::string(rest.substr(0, colon)) + " columns, " +
            std::string(rest.substr(colon + 1, next - colon - 1)) + " lines";
  }

  void Prompt(HostOutput* out, DkuScreen&& screen, State state, bool echo) {
    // Emptying the input here keeps what was typed for one prompt out of the next. Typing starts
    // where the screen left the cursor, so the callers write the prompt text last or end with a
    // MoveTo.
    state_ = state;
    echo_ = echo;
    typed_.clear();
    out->bytes += screen.Take();
  }

  void ShowSignOn(HostOutput* out) {
    DkuScreen screen;
    screen.Clear()
        .Box(18, 3, 62, 8)
        .Text(21, 4, "Welcome to the Zel GCOS demo host")
        .Text(21, 5, "A demo for trying Zel, not a mainframe")
        .Text(21, 6, ("Terminal: DKU7102, " + size_).substr(0, 40))
        .Text(21, 7, ("Attributes: " + attributes_).substr(0, 40))
        .Text(10, 14, "Any user name will do; the password is demo.")
        .Text(10, 10, "User name: ");
    Prompt(out, std::move(screen), State::User, true);
    out->notes.push_back("sent the sign-on page");
  }

  void ShowMenu(HostOutput* out) {
    DkuScreen screen;
    screen.Clear()
        .Text(2, 1, "ZEL GCOS DEMO HOST").Text(32, 1, "MAIN MENU").Text(60, 1, "User: " + user_)
        .Text(10, 5, "1   DKU7102 page")
        .Text(10, 7, "2   Terminal identification")
        .Text(10, 9, "9   Sign off")
        .Text(10, 22, "PF3: sign off")
        .Text(10, 13, "Your choice: ");
    Prompt(out, std::move(screen), State::Menu, true);
    out->notes.push_back("sent the menu");
  }

  void ShowPage(HostOutput* out) {
    DkuScreen screen;
    screen.Clear();
    // The demonstrations that move or erase the rest of a line or screen come before the
    // box, whose sides they would move. Each line says what a correct terminal shows.
    constexpr std::string_view kDeleteText = "Delete characters (CSI 4 P): this line reads ";
    // The cursor positions below come from the text lengths. The delete text has 45 characters
    // from column 4, so the cursor goes to 49, onto the first X. This text has 57, so erasing
    // starts at 61, the blank before WRONG.
    constexpr std::string_view kEraseText = "Erase to end of line (CSI K): nothing follows this colon:";
    screen.Text(4, 15, "Insert line (CSI L): the lines A, B and C follow in order")
        .Text(6, 16, "A").Text(6, 17, "C")
        .MoveTo(1, 17).InsertLines(1)
        .Text(6, 17, "B")
        .Text(4, 19, std::string(kDeleteText) + "XXXXcorrectly")
        .MoveTo(4 + static_cast<int>(kDeleteText.size()), 19).DeleteCharacters(4)
        .Text(4, 20, std::string(kEraseText) + " WRONG")
        .MoveTo(4 + static_cast<int>(kEraseText.size()), 20).EraseLine();
    // The tab stops have to be set before the two rows that use them. In those rows the first HT
    // goes to column 20 and the second to column 50.
    screen.Box(2, 3, 79, 21)
        .Text(2, 1, "ZEL GCOS DEMO HOST").Text(32, 1, "DKU7102 PAGE").Text(54, 1, size_)
        .Text(4, 4, "This line stands at line 4, column 4 (CSI 4;4 f).")
        .MoveToShort(4, 5).Text("This line was put at line 5, column 4 with ESC f.")
        .Text(4, 7, "Line graphics between SO and SI:")
        .MoveTo(60, 6).Graphics("&*.*,")
        .MoveTo(60, 7).Graphics("% % %")
        .MoveTo(60, 8).Graphics("'*(*-")
        .MoveTo(60, 9).Graphics("% % %")
        .MoveTo(60, 10).Graphics("#*+*)")
        .Text(4, 8, "a grid of four cells on the right.")
        .ClearTabStops().SetTabStop(20, 12).SetTabStop(50, 12)
        .Text(4, 11, "Tab stops (CSI 18 h) at columns 20 and 50, moved to with HT:")
        .MoveTo(4, 12).Raw("Code\tItem\tPrice")
        .MoveTo(4, 13).Raw("A100\tBolt M10, zinc plated\t0.35")
        .Text(2, 23, "Return or PF3: back to the menu")
        .MoveTo(35, 23);
    Prompt(out, std::move(screen), State::Page, true);
    out->notes.push_back("sent the DKU7102 page");
  }

  void StartQuestions(HostOutput* out) {
    state_ = State::Asking;
    answers_.clear();
    AskNext(out);
  }

  void AskNext(HostOutput* out) {
    if (answers_.size() == kQuestions.size()) return ShowAnswers(out);
    out->bytes += kQuestions[answers_.size()].request;
    out->notes.push_back("asks " + Readable(kQuestions[answers_.size()].request));
    out->waitMs = answerTimeoutMs_;
  }

  void OnAsking(const TerminalMessage& message, HostOutput* out) {
    if (message.kind != kQuestions[answers_.size()].answer) {
      out->notes.push_back("ignored while waiting for an answer");
      return;
    }
    answers_.push_back(Readable(message.bytes));
    out->notes.push_back("answer: " + answers_.back());
    out->waitMs = HostOutput::kNoWait;
    AskNext(out);
  }

  void ShowAnswers(HostOutput* out) {
    DkuScreen screen;
    screen.Clear()
        .Text(2, 1, "ZEL GCOS DEMO HOST").Text(32, 1, "TERMINAL IDENTIFICATION")
        .Text(3, 4, "Request     what         Answer");
    for (std::size_t i = 0; i < kQuestions.size(); ++i) {
      const int line = 6 + 2 * static_cast<int>(i);
      // The long answer goes on on the line below.
      const std::string& answer = answers_[i];
      // The first 51 characters stand beside the label and the next 51 below, so an answer of 60
      // is split into 51 and 9. The questions are two lines apart to leave that line free.
      screen.Text(3, line, kQuestions[i].label).Text(28, line, answer.substr(0, kAnswerWidth));
      if (answer.size() > kAnswerWidth) {
        screen.Text(28, line + 1, answer.substr(kAnswerWidth, kAnswerWidth));
      }
    }
    screen.Text(2, 23, "Return or PF3: back to the menu").MoveTo(35, 23);
    Prompt(out, std::move(screen), State::Page, true);
    out->notes.push_back("sent the identification page");
  }

  void OnTyping(const TerminalMessage& message, HostOutput* out) {
    // PF3 goes back to the menu from a page but signs off from the prompts, the password prompt
    // included. Other function keys ring the bell and leave typed_ as it is.
    if (message.kind == Kind::FunctionKey) {
      const bool pf3 = !message.shifted && message.key == 3;
      out->notes.push_back(std::string(message.shifted ? "SF" : "PF") +
                           std::to_string(message.key));
      if (pf3 && (state_ == State::Page)) return ShowMenu(out);
      if (pf3) return SignOff(out);
      out->bytes += DkuScreen().Bell().Take();
      return;
    }
    if (message.kind != Kind::Key) return;
    const int key = message.key;
    if (key == '\r') return OnLine(out);
    if (key == 0x08 || key == 0x7F) {
      // The echo steps back, blanks the character and steps back again. With nothing typed there
      // is no echo, so the prompt itself cannot be rubbed out.
      if (!typed_.empty()) {
        typed_.pop_back();
        if (echo_) out->bytes += "\b \b";
      }
      return;
    }
    // Control characters and anything beyond 20 characters are dropped without an echo, so the
    // screen does not show input that typed_ lacks.
    if (key < 0x20 || typed_.size() >= kMaxInput) return;
    typed_ += static_cast<char>(key);
    if (echo_) out->bytes += static_cast<char>(key);
  }

  void OnLine(HostOutput* out) {
    const std::string line = Trim(typed_);
    switch (state_) {
      case State::User: {
        // An empty name is not refused here: name and password are judged together once the
        // password has been typed.
        user_ = Upper(line);
        out->notes.push_back("user \"" + line + "\"");
        DkuScreen screen;
        screen.Text(10, 12, "Password:  ");
        return Prompt(out, std::move(screen), State::Password, false);
      }
      case State::Password: {
        out->notes.push_back("a password of " + std::to_string(typed_.size()) + " characters");
        const std::string problem = CheckSignOn(user_, line);
        if (problem.empty()) return ShowMenu(out);
        out->notes.push_back("refused: " + problem);
        DkuScreen screen;
        screen.Text(10, 16, problem).EraseLine().Bell();
        if (Trim(user_).empty()) {
          // With a blank name the sign-on starts over: the password line is wiped and the user
          // name asked for again, with the echo back on.
          screen.Text(10, 12, "").EraseLine().Text(10, 10, "User name: ").EraseLine();
          return Prompt(out, std::move(screen), State::User, true);
        }
        screen.Text(10, 12, "Password:  ").EraseLine();
        return Prompt(out, std::move(screen), State::Password, false);
      }
      case State::Menu: {
        out->notes.push_back("menu choice \"" + line + "\"");
        if (line == "1") return ShowPage(out);
        if (line == "2") return StartQuestions(out);
        if (line == "9") return SignOff(out);
        DkuScreen screen;
        screen.Text(10, 16, "Choose 1, 2 or 9").EraseLine().Bell()
            .Text(10, 13, "Your choice: ").EraseLine();
        return Prompt(out, std::move(screen), State::Menu, true);
      }
      case State::Page:
        return ShowMenu(out);
      default:
        return;
    }
  }

  void SignOff(HostOutput* out) {
    state_ = State::SignedOff;
    out->bytes += DkuScreen().Clear().Text(2, 2, "Signed off. Goodbye.")
                      .Text(2, 4, "The Zel GCOS demo host closes the line now.")
                      .MoveTo(1, 6).Take();
    out->notes.push_back("signed off");
    out->close = true;
  }

  int answerTimeoutMs_;
  State state_ = State::AskingAttributes;
  std::string attributes_;
  std::string size_ = "size not reported";
  std::string user_;
  std::string typed_;
  bool echo_ = true;
  std::vector<std::string> answers_;
};

}  // namespace

std::unique_ptr<Dialogue> MakeDialogue(TerminalFamily family, OrderBook& orders,
                                       int answerTimeoutMs) {
  switch (family) {
    case TerminalFamily::Vip7800: return std::make_unique<VipDialogue>(orders, answerTimeoutMs);
    case TerminalFamily::Dku7102: return std::make_unique<DkuDialogue>(answerTimeoutMs);
    case TerminalFamily::Videotex: return MakeVideotexDialogue();
    case TerminalFamily::Ibm5250: return MakeIbm5250Dialogue(answerTimeoutMs);
  }
  return nullptr;
}

}  // namespace zel::gcoshost
