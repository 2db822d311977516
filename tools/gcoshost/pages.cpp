#include "pages.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "readable.h"
#include "screens.h"

namespace zel::gcoshost {
namespace {

using Kind = TerminalMessage::Kind;

constexpr char kEsc = 0x1B;

// ---------------------------------------------------------------------------------------
// The mosaic art: a night landscape on a grid of sextants, two across and three down a cell.

constexpr int kArtTop = 2;      // the first row of the picture
constexpr int kArtBottom = 22;  // its last

// The mosaic colour letters: red, green, yellow, blue, dark blue, magenta, white.
constexpr std::string_view kMosaicColours = "QRSTUVW";
constexpr char kRed = 'Q', kGreen = 'R', kYellow = 'S', kBlue = 'T', kMagenta = 'V', kWhite = 'W';

bool InDisc(int x, int y, int cx, int cy, int r) {
  // A sextant is a third taller than it is wide.
  const double dx = (x - cx) * 0.75;
  const double dy = y - cy;
  return dx * dx + dy * dy <= r * r;
}

// The colour of a sextant (x across, y down from the picture's top), 0 for the black sky.
char ArtColour(int x, int y) {
  constexpr std::array<std::pair<int, int>, 12> kStars = {
      {{6, 2}, {13, 8}, {21, 3}, {30, 11}, {37, 5}, {44, 1}, {50, 9}, {57, 4}, {75, 13},
       {3, 14}, {26, 16}, {41, 15}}};
  for (const auto& [sx, sy] : kStars) {
    if (x == sx && y == sy) return kWhite;
  }
  if (InDisc(x, y, 64, 8, 6)) return kYellow;  // the moon
  // Water with waves, and a boat on it.
  if (y >= 54) {
    if (y <= 56 && x >= 8 + (y - 54) && x <= 22 - (y - 54)) return kMagenta;
    return (x + (y % 3) * 3) % 8 < 6 ? kBlue : 0;
  }
  if (y >= 45 && y <= 53 && x >= 14 && x <= 16) return kWhite;  // the boat's sail
  if (y >= 50) return kGreen;                                     // the meadow
  // The house: a red roof, white walls with a black door and windows.
  if (y >= 32 && y <= 39 && std::abs(x - 34) * 10 <= (y - 32) * 17) return kRed;
  if (y >= 40 && x >= 25 && x <= 43) {
    const bool door = x >= 32 && x <= 35 && y >= 44;
    const bool window = ((x >= 27 && x <= 29) || (x >= 39 && x <= 41)) && y >= 42 && y <= 45;
    return door || window ? 0 : kWhite;
  }
  if (InDisc(x, y, 55, 41, 6) || InDisc(x, y, 66, 44, 5)) return kGreen;  // trees
  // Mountains behind.
  constexpr std::array<std::pair<int, int>, 3> kPeaks = {{{12, 18}, {46, 22}, {74, 26}}};
  int ridge = 99;
  for (const auto& [px, py] : kPeaks) ridge = std::min(ridge, py + std::abs(x - px) * 4 / 5);
  return y >= ridge ? kBlue : 0;
}

struct MosaicCell {
  char colour = 0;
  int bits = 0;  // bit 0 top left, 1 top right, 2 middle left, 3 middle right, 4, 5 bottom
};

MosaicCell ArtCell(int column, int row) {
  std::array<char, 6> colours{};
  for (int i = 0; i < 6; ++i) {
    colours[static_cast<std::size_t>(i)] =
        ArtColour((column - 1) * 2 + i % 2, (row - kArtTop) * 3 + i / 2);
  }
  // The cell's colour is the one most of its sextants have; the others stay black.
  MosaicCell cell;
  int best = 0;
  for (const char c : kMosaicColours) {
    const int n = static_cast<int>(std::count(colours.begin(), colours.end(), c));
    if (n > best) {
      best = n;
      cell.colour = c;
    }
  }
  for (int i = 0; i < 6; ++i) {
    if (cell.colour != 0 && colours[static_cast<std::size_t>(i)] == cell.colour) {
      cell.bits |= 1 << i;
    }
  }
  return cell;
}

// The byte of a mosaic cell: 0x20 and the sextant bits, the bottom right one as 0x40.
char MosaicByte(int bits) {
  return static_cast<char>(0x20 | (bits & 0x1F) | ((bits & 0x20) != 0 ? 0x40 : 0));
}

// One row of the picture: its first cell and each change of colour are an attribute cell.
void ArtRow(VideotexPage& page, int row) {
  std::array<MosaicCell, VideotexPage::kColumns + 1> cells{};
  char first = 0;
  for (int column = 1; column <= VideotexPage::kColumns; ++column) {
    cells[static_cast<std::size_t>(column)] = ArtCell(column, row);
    if (first == 0 && cells[static_cast<std::size_t>(column)].bits != 0) {
      first = cells[static_cast<std::size_t>(column)].colour;
    }
  }
  char current = first != 0 ? first : kWhite;
  page.At(1, row).Attribute(current);
  std::string bytes;
  for (int column = 2; column <= VideotexPage::kColumns; ++column) {
    const MosaicCell& cell = cells[static_cast<std::size_t>(column)];
    if (cell.bits != 0 && cell.colour != current) {
      page.Raw(bytes).Attribute(cell.colour);
      bytes.clear();
      current = cell.colour;
      continue;
    }
    bytes += MosaicByte(cell.bits);
  }
  page.Raw(bytes);
}

constexpr std::string_view kPrompt = " 1 Art  2 Colours   Choice: ";

void Prompt(VideotexPage& page) {
  page.At(1, VideotexPage::kRows).Attribute('G').Text(kPrompt).CaretOn();
}

// ---------------------------------------------------------------------------------------
// The Videotex service

class VideotexDialogue final : public Dialogue {
 public:
  void Start(HostOutput* out) override {
    out->bytes = MosaicArtPage();
    out->notes.push_back("sends the mosaic art page");
    out->waitMs = HostOutput::kNoWait;
  }
  void OnMessage(const TerminalMessage& message, HostOutput* out) override {
    if (message.kind == Kind::Key && message.key == '1') {
      out->bytes = MosaicArtPage();
      out->notes.push_back("sends the mosaic art page");
    } else if (message.kind == Kind::Key && message.key == '2') {
      out->bytes = TextColoursPage();
      out->notes.push_back("sends the text colours page");
    } else {
      out->bytes = "\x07";
      out->notes.push_back("no such page");
    }
  }
  void OnTimeout(HostOutput* out) override { out->waitMs = HostOutput::kNoWait; }
};

// ---------------------------------------------------------------------------------------
// The 5250 gateway's screens

// An input field of a 5250 screen, and what was typed into it.
struct Field {
  int column = 1;
  int line = 1;
  int length = 1;
  bool hidden = false;  // shown in the background's colour (a password)
  std::string text;
};

constexpr char kAck = 0x06, kBs = 0x08, kHt = 0x09, kFf = 0x0C, kInsert = 0x0E, kPrintKey = 0x10,
               kDeleteKey = 0x17, kEraseField = 0x19, kCr = 0x0D;
constexpr int kMessageLine = 23;

constexpr std::string_view kListing =
    "ZEL DEMO  Job log  QPADEV0001\r\n"
    "  Job 123456/DEMO/QPADEV0001 started on the demo system.\r\n"
    "  Sign-on accepted; library list ZELDEMO QGPL QTEMP.\r\n"
    "  This listing went to the printer and never to the screen.\r\n\x0c";

class Ibm5250Dialogue final : public Dialogue {
 public:
  explicit Ibm5250Dialogue(int answerTimeoutMs) : answerTimeoutMs_(answerTimeoutMs) {}

  void Start(HostOutput* out) override {
    SignOn(out, "");
    out->notes.push_back("sends the sign-on screen");
  }

  void OnMessage(const TerminalMessage& message, HostOutput* out) override {
    if (state_ == State::Checking || state_ == State::SignedOff) return;
    if (message.kind == Kind::FunctionKey && !message.shifted) return OnFunctionKey(message, out);
    if (message.kind == Kind::Transmit) return OnTransmit(out);
    if (message.kind == Kind::EscapeKey && message.key == 'I') return MoveField(-1, out);
    if (message.kind == Kind::Key) return OnKey(message.key, out);
  }

  void OnTimeout(HostOutput* out) override {
    out->waitMs = HostOutput::kNoWait;
    if (state_ != State::Checking) return;
    keyboardWait_ = false;
    if (!fields_.empty() && !fields_[0].text.empty() &&
        Lower(fields_.size() > 1 ? fields_[1].text : std::string()) == "demo") {
      user_ = fields_[0].text;
      out->notes.push_back("signed on as " + user_);
      Menu(out, "");
      return;
    }
    out->notes.push_back("refused: user or password not correct");
    message_ = true;
    SignOn(out, "CPF1120 - User or password not correct.");
  }

 private:
  enum class State { SignOn, Checking, Menu, Attributes, SignedOff };

  static std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  }

  std::string IndicatorBytes() const {
    return Ibm5250Screen().Indicators(keyboardWait_, insert_, message_).Take();
  }

  void Frame(Ibm5250Screen& screen, std::string_view title, std::string_view keys,
             std::string_view message) {
    const int centred = (Ibm5250Screen::kColumns - static_cast<int>(title.size())) / 2;
    screen.Clear().Attributes("1").Text(centred, 1, title);
    screen.Attributes("0").Text(2, 2, "System  . . . . . :   ZELDEMO");
    screen.Text(2, 3, "Display . . . . . :   QPADEV0001");
    if (!message.empty()) screen.Attributes("1").Text(2, kMessageLine, message);
    screen.Attributes("2").Text(2, 24, keys).Attributes("0");
  }

  void ShowFields(Ibm5250Screen& screen) {
    for (const Field& field : fields_) {
      screen.Attributes(field.hidden ? "8" : "4");
      screen.Text(field.column, field.line,
                  field.text + std::string(static_cast<std::size_t>(field.length) -
                                               field.text.size(), ' '));
    }
    screen.Attributes("0");
    PlaceCursor(screen);
  }

  void PlaceCursor(Ibm5250Screen& screen) const {
    if (fields_.empty()) return;
    const Field& field = fields_[static_cast<std::size_t>(current_)];
    screen.At(field.column + std::min(position_, field.length - 1), field.line);
  }

  void SignOn(HostOutput* out, std::string_view message) {
    state_ = State::SignOn;
    fields_ = {{53, 6, 10, false, {}}, {53, 7, 10, true, {}}, {53, 8, 10, false, {}}};
    current_ = 0;
    position_ = 0;
    Ibm5250Screen screen;
    Frame(screen, "Sign On", "F3=Exit   F5=Print the job log   F12=Cancel", message);
    screen.Text(2, 4, "Subsystem . . . . :   QINTER");
    screen.Text(17, 6, "User  . . . . . . . . . . . . . .");
    screen.Text(17, 7, "Password  . . . . . . . . . . . .");
    screen.Text(17, 8, "Program/procedure . . . . . . . .");
    screen.Attributes("5").Text(17, 12, "Any user name; the password is demo.").Attributes("0");
    screen.Attributes("7").Text(47, 22, " (C) COPYRIGHT ZEL DEMO 2027 ").Attributes("0");
    ShowFields(screen);
    out->bytes += screen.Take() + IndicatorBytes();
  }

  void Menu(HostOutput* out, std::string_view message) {
    state_ = State::Menu;
    fields_ = {{7, 20, 30, false, {}}};
    current_ = 0;
    position_ = 0;
    Ibm5250Screen screen;
    Frame(screen, "ZEL DEMO Main Menu", "F3=Exit   F5=Print the job log   F12=Cancel",
          message);
    screen.Text(2, 5, "Select one of the following:");
    screen.Text(6, 7, "1. Display attributes and colours");
    screen.Text(6, 8, "2. Print the job log (transparent printing)");
    screen.Text(5, 10, "90. Sign off");
    screen.Text(2, 19, "Selection or command");
    screen.Attributes("1").Text(2, 20, "===>").Attributes("0");
    screen.Text(60, 2, "User:  " + Displayable(user_));
    ShowFields(screen);
    out->bytes += screen.Take() + IndicatorBytes();
  }

  void Attributes(HostOutput* out) {
    state_ = State::Attributes;
    fields_.clear();
    Ibm5250Screen screen;
    Frame(screen, "Display attributes", "F3=Exit   F12=Cancel", "");
    constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kRows = {{
        {"0", "0  normal: the text colour of the background"},
        {"1", "1  high intensity"},
        {"2", "2  the second colour rule"},
        {"4", "4  underlined"},
        {"5", "5  the second colour rule, underline kept"},
        {"6", "6  underlined, the second rule"},
        {"7", "7  reverse image"},
        {"8", "8  non-display: the text is in the background's colour ->"},
    }};
    int line = 6;
    for (const auto& [code, text] : kRows) {
      screen.Attributes("0").Attributes(code).Text(6, line, text);
      line += 2;
    }
    screen.Attributes("0");
    screen.At(2, kMessageLine);
    out->bytes += screen.Take() + IndicatorBytes();
  }

  void PrintJobLog(HostOutput* out) {
    message_ = true;
    out->notes.push_back("prints the job log through transparent printing");
    out->bytes += Ibm5250Screen().Print(kListing).Take();
    Ibm5250Screen screen;
    screen.At(2, kMessageLine).Attributes("1").Text(2, kMessageLine,
                                                    "Job log printed: see your printer.  ");
    screen.Attributes("0");
    PlaceCursor(screen);
    out->bytes += screen.Take() + IndicatorBytes();
  }

  void OnFunctionKey(const TerminalMessage& message, HostOutput* out) {
    switch (message.key) {
      case 3:
        state_ = State::SignedOff;
        out->bytes = Ibm5250Screen().Clear().Text(2, 2, "Signed off. Goodbye.").Take();
        out->bytes += Ibm5250Screen().Indicators(false, false, false).Take();
        out->notes.push_back("signs off");
        out->close = true;
        return;
      case 5: return PrintJobLog(out);
      case 12:
        if (state_ == State::Attributes) return Menu(out, "");
        return;
      default: out->bytes = Ibm5250Screen().Bell().Take(); return;
    }
  }

  void OnTransmit(HostOutput* out) {
    if (state_ == State::SignOn) {
      // The host works on it: the keyboard waits meanwhile.
      state_ = State::Checking;
      keyboardWait_ = true;
      message_ = false;
      out->bytes = IndicatorBytes();
      out->waitMs = std::min(answerTimeoutMs_, 400);
      return;
    }
    if (state_ == State::Attributes) return Menu(out, "");
    const std::string choice = fields_.empty() ? std::string() : fields_[0].text;
    const std::string trimmed = choice.substr(0, choice.find_last_not_of(' ') + 1);
    if (trimmed == "1") return Attributes(out);
    if (trimmed == "2") return PrintJobLog(out);
    if (trimmed == "90") {
      TerminalMessage signOff;
      signOff.key = 3;
      return OnFunctionKey(signOff, out);
    }
    message_ = true;
    Menu(out, "Selection '" + Displayable(trimmed) + "' is not valid.");
  }

  void MoveField(int step, HostOutput* out) {
    if (fields_.empty()) return;
    const int count = static_cast<int>(fields_.size());
    current_ = (current_ + step + count) % count;
    position_ = 0;
    Ibm5250Screen screen;
    PlaceCursor(screen);
    out->bytes = screen.Take();
  }

  // The field's text from the cursor on, written again.
  void Redraw(Ibm5250Screen& screen, const Field& field, int from) {
    const std::string shown = field.text + std::string(static_cast<std::size_t>(field.length) -
                                                           field.text.size(), ' ');
    screen.Attributes(field.hidden ? "8" : "4")
        .Text(field.column + from, field.line, shown.substr(static_cast<std::size_t>(from)))
        .Attributes("0");
  }

  void OnKey(int key, HostOutput* out) {
    if (key == kInsert) {
      insert_ = !insert_;
      out->bytes = IndicatorBytes();
      return;
    }
    if (key == kHt || key == kCr) return MoveField(1, out);
    if (key == kPrintKey) return PrintJobLog(out);
    if (fields_.empty()) return;
    Field& field = fields_[static_cast<std::size_t>(current_)];
    Ibm5250Screen screen;
    const int size = static_cast<int>(field.text.size());
    if (key >= 0x20 && key < 0x7F) {
      if (size >= field.length && (insert_ || position_ >= size)) {
        out->bytes = screen.Bell().Take();
        return;
      }
      const char c = static_cast<char>(key);
      if (position_ >= size) {
        field.text.append(static_cast<std::size_t>(position_ - size), ' ');
        field.text.push_back(c);
      } else if (insert_) {
        field.text.insert(field.text.begin() + position_, c);
      } else {
        field.text[static_cast<std::size_t>(position_)] = c;
      }
      Redraw(screen, field, position_);
      position_ = std::min(position_ + 1, field.length - 1);
      if (position_ == field.length - 1 && static_cast<int>(field.text.size()) == field.length) {
        position_ = field.length;  // the field is full: the cursor waits after it
      }
    } else if (key == kBs || key == kAck) {
      if (position_ > 0) --position_;
      if (key == kBs && position_ < size) {
        field.text.erase(static_cast<std::size_t>(position_), 1);
        Redraw(screen, field, position_);
      }
    } else if (key == kFf) {
      position_ = std::min(position_ + 1, field.length - 1);
    } else if (key == kDeleteKey) {
      if (position_ < size) field.text.erase(static_cast<std::size_t>(position_), 1);
      Redraw(screen, field, position_);
    } else if (key == kEraseField) {
      field.text.clear();
      position_ = 0;
      Redraw(screen, field, 0);
    } else {
      return;
    }
    PlaceCursor(screen);
    out->bytes = screen.Take();
  }

  int answerTimeoutMs_;
  State state_ = State::SignOn;
  std::vector<Field> fields_;
  int current_ = 0;
  int position_ = 0;
  std::string user_;
  bool keyboardWait_ = false;
  bool insert_ = false;
  bool message_ = true;  // a message waits at the start: the sign-on's notice
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Builders

VideotexPage& VideotexPage::Raw(std::string_view bytes) {
  bytes_ += bytes;
  return *this;
}
VideotexPage& VideotexPage::Clear() { return Raw("\x0c"); }
VideotexPage& VideotexPage::CaretOff() { return Raw("\x14"); }
VideotexPage& VideotexPage::CaretOn() { return Raw("\x11"); }
VideotexPage& VideotexPage::At(int column, int row) {
  bytes_ += '\x1f';
  bytes_ += static_cast<char>(0x3F + std::clamp(row, 1, kRows));
  bytes_ += static_cast<char>(0x3F + std::clamp(column, 1, kColumns));
  return *this;
}
VideotexPage& VideotexPage::Attribute(char letter) {
  bytes_ += kEsc;
  bytes_ += letter;
  return *this;
}
VideotexPage& VideotexPage::Text(std::string_view text) { return Raw(Displayable(text)); }
VideotexPage& VideotexPage::National(char accent, char letter) {
  bytes_ += '\x19';
  if (accent != 0) bytes_ += accent;
  bytes_ += letter;
  return *this;
}
VideotexPage& VideotexPage::Repeated(char c, int times) {
  times = std::clamp(times, 1, 16);
  bytes_ += c;
  if (times > 1) {
    bytes_ += '\x12';
    bytes_ += static_cast<char>(0x40 + times - 1);
  }
  return *this;
}

Ibm5250Screen& Ibm5250Screen::Raw(std::string_view bytes) {
  bytes_ += bytes;
  return *this;
}
Ibm5250Screen& Ibm5250Screen::Clear() { return Raw("\x1b[H\x1b[J"); }
Ibm5250Screen& Ibm5250Screen::At(int column, int line) {
  return Raw("\x1b[" + std::to_string(line) + ";" + std::to_string(column) + "H");
}
Ibm5250Screen& Ibm5250Screen::EraseToEnd() { return Raw("\x1b[J"); }
Ibm5250Screen& Ibm5250Screen::Attributes(std::string_view codes) {
  return Raw("\x1b[" + std::string(codes) + "m");
}
Ibm5250Screen& Ibm5250Screen::Indicators(bool keyboardWait, bool insert, bool message) {
  const char bits = static_cast<char>('0' + (keyboardWait ? 1 : 0) + (insert ? 2 : 0) +
                                      (message ? 4 : 0));
  return Raw(std::string("\x1b[") + bits + "Q");
}
Ibm5250Screen& Ibm5250Screen::Text(int column, int line, std::string_view text) {
  const auto room = static_cast<std::size_t>(std::max(kColumns - column, 0));
  return At(column, line).Raw(Displayable(text.substr(0, room)));
}
Ibm5250Screen& Ibm5250Screen::Print(std::string_view text) {
  return Raw("\x1b[5i").Raw(text).Raw("\x1b[4i");
}
Ibm5250Screen& Ibm5250Screen::Bell() { return Raw("\x07"); }

std::string MosaicArtPage() {
  VideotexPage page;
  page.CaretOff().Clear();
  page.At(1, 1).Attribute('C').Attribute(']').Text(" Zel Videotex: mosaic art");
  for (int row = kArtTop; row <= kArtBottom; ++row) ArtRow(page, row);
  // Every mosaic colour as a bar of full blocks.
  page.At(1, 23);
  for (const char colour : kMosaicColours) page.Attribute(colour).Repeated('\x7f', 4);
  Prompt(page);
  return page.Take();
}

std::string TextColoursPage() {
  VideotexPage page;
  page.CaretOff().Clear();
  page.At(1, 1).Attribute('F').Attribute(']').Text(" Colours, letters and blinking");
  page.At(1, 3).Attribute('A').Text("Red").Attribute('B').Text("Green").Attribute('C');
  page.Text("Yellow").Attribute('D').Text("Blue");
  page.At(1, 4).Attribute('E').Text("Dark blue").Attribute('F').Text("Magenta");
  page.Attribute('G').Text("White");
  page.At(1, 6).Attribute('G').Text("Blinking:").Attribute('H').Text("NEWS");
  page.Attribute('I').Text("and").Attribute('C').Text("more");
  page.At(1, 8).Attribute('G').Text("Concealed:").Attribute('X').Text("secret");
  page.Attribute('G').Text("(hidden)");
  page.At(1, 10).Attribute('B').Text("Malm").National('H', 'o').Text(" Z").National('H', 'u');
  page.Text("rich ").National(0, 'A').Text("rhus");
  page.At(1, 11).Attribute('B').Text("Caf").National(0, 'e').Text(" K").National('J', 'a');
  page.Text("rnten ").National(0, 'E').Text("ire");
  page.At(1, 13).Attribute('D').Text("Ruler ").Repeated('+', 1).Repeated('-', 9);
  page.Repeated('+', 1).Repeated('-', 9).Repeated('+', 1);
  page.At(1, 15).Attribute('S').Raw("\x1d").Raw("\x12\x49").Attribute('W').Raw("\x1d\x12\x45");
  // The new background: the row's text colour becomes its background, the text black on it.
  page.At(1, 17).Attribute('A').Attribute(']').Text("A new background: red");
  Prompt(page);
  return page.Take();
}

std::unique_ptr<Dialogue> MakeVideotexDialogue() { return std::make_unique<VideotexDialogue>(); }

std::unique_ptr<Dialogue> MakeIbm5250Dialogue(int answerTimeoutMs) {
  return std::make_unique<Ibm5250Dialogue>(answerTimeoutMs);
}

}  // namespace zel::gcoshost
