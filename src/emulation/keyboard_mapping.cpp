#include "emulation/keyboard_mapping.h"

#include <algorithm>
#include <cctype>

#include "emulation/control_bytes.h"
#include "emulation/emulation.h"
#include "emulation/receive_links.h"
#include "terminal/dialog_runner.h"
#include "terminal/keyboard_input.h"

namespace zel {
namespace {

using namespace control_bytes;

constexpr std::uint8_t kCtlMark = 0xDC;  // the "^" some keyboards give for Ctrl in key names
// The internal code of the Backspace key: DEL or BS, typed as a character.
constexpr std::uint8_t kBackspaceKey = 0xE9;

// The internal codes of PF1..PF12 and SF1..SF12.
constexpr std::string_view kPfCodes = "0268:<>PRT\\^";
// A code's position plus one is the key number, so both strings must keep exactly 12 characters.
// No character may appear in both, nor be a keypad code or one of the letters KeyAction switches
// on, because the strings are searched first.
constexpr std::string_view kSfCodes = "1579;=?QSV]_";

// The keypad's internal codes are the letters of its application sequences (ESC O p for 0 ..
// ESC O y for 9, m minus, n point, l comma); the plus key, in the place of the VT100's comma
// key, has its own code "k" so that it types "+".
constexpr std::uint8_t kKeypadPlus = 'k';
bool IsKeypadCode(std::uint8_t internal) {
  return (internal >= 'p' && internal <= 'y') || internal == 'm' || internal == 'n' ||
         internal == 'l' || internal == kKeypadPlus;
}
// What a keypad key types in numeric mode.
std::uint8_t KeypadCharacter(std::uint8_t internal) {
  switch (internal) {
    case 'm': return '-';
    case 'n': return '.';
    case 'l': return ',';
    case kKeypadPlus: return '+';
    // 's' is 'p' + 3 and so gives '3'. The caller must have checked the code with IsKeypadCode,
    // since other codes would give an arbitrary character here.
    default: return static_cast<std::uint8_t>('0' + (internal - 'p'));
  }
}

std::uint8_t Upper(std::uint8_t c) {
  return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 'a' + 'A') : c;
}
std::uint8_t Lower(std::uint8_t c) {
  return c >= 'A' && c <= 'Z' ? static_cast<std::uint8_t>(c - 'A' + 'a') : c;
}
bool StartsWith(std::string_view text, std::string_view prefix) {
  // substr stops at the end of the text, so a text shorter than the prefix compares unequal
  // instead of reading too far.
  return text.substr(0, prefix.size()) == prefix;
}
// What Backspace sends when the user has not chosen: hosts of the VT100 types erase with DEL.
std::uint8_t TerminalTypeBackspace(const EdgeRules& rules) {
  return rules.backspaceIsDel ? kDel : kBs;
}

// A number 1..12 written with one or two digits; 0 otherwise.
int KeyNumber(std::string_view digits) {
  // A leading zero is accepted within the two digits: "07" gives 7, while "007" gives 0.
  if (digits.empty() || digits.size() > 2) return 0;
  int n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= 12 ? n : 0;
}

}  // namespace

void KeyOutput::AppendPendingHostByte(std::uint8_t byte) {
  const char marked[] = {static_cast<char>(kEsc), static_cast<char>(kHostByteCode),
                         static_cast<char>(byte)};
  AppendPendingKeys(std::string_view(marked, sizeof marked));
}

std::string PendingKeysAsBytes(std::string_view keys) {
  std::string bytes;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const bool marked = keys[i] == static_cast<char>(kEsc) && i + 2 < keys.size() &&
                        keys[i + 1] == static_cast<char>(kHostByteCode);
    if (marked) i += 2;
    bytes.push_back(keys[i]);
  }
  return bytes;
}

// --- ProgrammableTexts

int ProgrammableTexts::Count(KeyGroup group) {
  switch (group) {
    case KeyGroup::Pf:
    case KeyGroup::Sf:
      return 12;
    case KeyGroup::Special:
      return 9;
    case KeyGroup::Alt:
      return 26;
  }
  // A value outside the enumeration counts as an empty group, which makes Index reject every
  // number in it.
  return 0;
}

int ProgrammableTexts::Index(KeyGroup group, int number) {
  if (number < 1 || number > Count(group)) return -1;
  int first = 0;
  // Each case adds the size of the group stored just before its own and falls through to the
  // earlier ones. Alt key 1 gets 9 + 12 + 12 = 33 and Alt key 26 gets 58, the last place of the 59
  // texts. A new group needs its place in this chain, in Count and in the size of texts_.
  switch (group) {
    case KeyGroup::Alt:
      first += Count(KeyGroup::Special);
      [[fallthrough]];
    case KeyGroup::Special:
      first += Count(KeyGroup::Sf);
      [[fallthrough]];
    case KeyGroup::Sf:
      first += Count(KeyGroup::Pf);
      [[fallthrough]];
    case KeyGroup::Pf:
      break;
  }
  return first + number - 1;
}

// The reference points into this object, so a later SetText for the same key changes what it
// shows.
const std::string& ProgrammableTexts::Text(KeyGroup group, int number) const {
  const int i = Index(group, number);
  return i < 0 ? none_ : texts_[static_cast<std::size_t>(i)];
}

// Storing an empty text removes the programming, because ToScriptLine treats empty as no text.
void ProgrammableTexts::SetText(KeyGroup group, int number, std::string_view text) {
  const int i = Index(group, number);
  if (i >= 0) texts_[static_cast<std::size_t>(i)] = std::string(text.substr(0, kMaxText));
}

// --- KeyboardMapping

KeyboardMapping::KeyboardMapping(Emulation& emulation, KeyOutput& output,
                                 std::string& pendingScriptLine)
    : keyCodeTable(DefaultKeyCodeTable()),
      em_(emulation),
      out_(output),
      pendingScriptLine_(pendingScriptLine) {}

std::array<std::uint8_t, 256> KeyboardMapping::DefaultKeyCodeTable() {
  std::array<std::uint8_t, 256> table{};
  // Codes not set below keep kNoMapping, which ExtendedKey answers by playing the key's macro. As
  // that value is 0x20, a table entry cannot be used to type a space.
  table.fill(kNoMapping);
  auto set = [&](int code, int internal) {
    table[static_cast<std::size_t>(code)] = static_cast<std::uint8_t>(internal);
  };
  set(0x09, 0x09);
  set(kBackspaceKeyCode, kBackspaceKey);
  set(0x13, 0xFD);
  set(0x1B, 0x1B);
  set(0x1F, 0xFE);
  set(0x2F, 0xE8);
  set(0x30, 0xEB);
  // With i = 2, code 0x3D gets '6', which KeyAction finds at position 2 of kPfCodes and runs as
  // PF3.
  for (int i = 0; i < 12; ++i) {
    set(0x3B + i, kPfCodes[static_cast<std::size_t>(i)]);
    set(0x54 + i, kSfCodes[static_cast<std::size_t>(i)]);
  }
  set(0x47, 'H');
  set(0x48, 'A');
  set(0x49, 0x60);
  set(0x4B, 'D');
  set(0x4D, 'C');
  set(0x4F, 'K');
  set(0x50, 'B');
  set(0x51, 0xF1);
  set(0x52, 'i');
  set(0x53, 0xEE);
  set(0x75, 'J');
  set(0xB9, 0xF6);
  set(0xF8, 0xEC);
  set(0xF9, 0xED);
  set(0xFA, 0xEF);
  set(0xFB, 0xF0);
  set(0xFC, 0xF3);
  set(0xFD, 0xF4);
  set(0xFE, 0xF5);
  set(kNulKeyCode, 0x00);
  // Digit 7 becomes 'w', which KeypadCharacter turns back into '7' when the family does not use
  // the key itself.
  for (int digit = 0; digit < 10; ++digit) set(kKeypadDigitCode + digit, 'p' + digit);
  set(kKeypadMinusCode, 'm');
  set(kKeypadPlusCode, kKeypadPlus);
  set(kKeypadPointCode, 'n');
  set(kKeypadSeparatorCode, 'l');
  return table;
}

int KeyboardMapping::Type() const { return em_.TerminalType(); }

bool KeyboardMapping::BlockOrForm() const {
  const int state = em_.state.blockState;
  return state == block_states::kBlck || state == block_states::kForm;
}

// Looked up again for each key rather than kept, so a change of terminal type applies from the
// next key press.
const KeyTable& KeyboardMapping::Keys() const {
  return em_.Family().Keys(Type(), em_.Vt220Limited());
}

// --- typed characters

void KeyboardMapping::TypedChar(std::uint8_t byte) {
  // A locked keyboard drops the character with a beep, before the family or the line can see it.
  // Extended keys that go through Press do not pass this test.
  if (em_.state.keyboardLocked) {
    em_.Beep();
    return;
  }
  // The block and form states keep typed characters local.
  if (em_.Family().TakeTyped(byte, *this)) return;
  if (em_.state.localEcho) out_.InjectChar(byte);
  out_.WriteChar(byte);
  // In new-line mode the VT100's Return key sends CR LF.
  if (byte == kCr && ReturnSendsLineFeed()) {
    // The added LF is echoed and sent just like the CR. A CR that the family took has already
    // returned above and gets no LF.
    if (em_.state.localEcho) out_.InjectChar(kLf);
    out_.WriteChar(kLf);
  }
}

std::uint8_t KeyboardMapping::BackspaceByte() const {
  switch (backspace) {
    case BackspaceChoice::Del: return kDel;
    case BackspaceChoice::Bs: return kBs;
    case BackspaceChoice::ByTerminalType: break;
  }
  return TerminalTypeBackspace(em_.Rules());
}

void KeyboardMapping::SwitchBackspace() {
  // On a type that defaults to DEL, the first switch finds DEL in force, wants BS and stores Bs.
  // The second wants DEL, which equals the default, and stores ByTerminalType, so Backspace again
  // follows later changes of type.
  const std::uint8_t byTerminalType = TerminalTypeBackspace(em_.Rules());
  const std::uint8_t wanted = BackspaceByte() == kDel ? kBs : kDel;
  if (wanted == byTerminalType) {
    backspace = BackspaceChoice::ByTerminalType;
  } else {
    backspace = wanted == kDel ? BackspaceChoice::Del : BackspaceChoice::Bs;
  }
}

// --- extended keys

void KeyboardMapping::ExtendedKey(std::uint8_t code, std::uint8_t modifiers) {
  if (code == kPasteBeginCode || code == kPasteEndCode) {
    em_.Family().PasteMark(code == kPasteBeginCode, *this);
    return;
  }
  if (modifiers != 0) {
    keysDirect_ = true;
    if (em_.Family().ModifiedKey(code, modifiers, *this)) return;
  }
  const std::uint8_t internal = keyCodeTable[code];
  switch (internal) {
    case 0xF2: Press(KeyFunction::Att); return;
    case 0xF3: Press(KeyFunction::SysReq); return;
    case 0xF4: Press(KeyFunction::Print); return;
    case 0xF5: Press(KeyFunction::Transmit); return;
    case 0xF6:
      em_.state.insertMode = !em_.state.insertMode;
      em_.Session().RefreshStatusLine();
      return;
    case 0xF9: links_->AskStringWait(); return;
    case 0xFD:
      if (!BlockOrForm()) transfers_->SendFileToHost();
      return;
    case 0xFE:
      if (!BlockOrForm()) transfers_->ReceiveFileFromHost();
      return;
    case 0xFF: return;
    case 0xF1: Press(KeyFunction::LineFeedKey); return;
    case 0xED: Press(KeyFunction::BackTab); return;
    case 0xEE: Press(KeyFunction::Delete); return;
    case 0xEF: Press(KeyFunction::Transmit); return;
    case 0xF0: Press(KeyFunction::Reset); return;
    case 0xEC: Press(KeyFunction::Esc); return;
    case 0x1B: Press(KeyFunction::Att); return;
    case 0xE8:
      out_.ToggleDump();
      em_.Session().RefreshStatusLine();
      return;
    case 0xEB: Press(Keys().breakKey); return;
    case 0x01: em_.Beep(); return;
    case 0x09: Press(KeyFunction::Tab); return;
    case kBackspaceKey: TypedChar(BackspaceByte()); return;
    case kNoMapping: macros_->PlayKeyMacro(code); return;
    default: break;
  }
  if (internal >= 0x21 && internal <= 0x7E) {
    KeyAction(internal);
  } else {
    TypedChar(internal);
  }
}

void KeyboardMapping::KeyAction(std::uint8_t internal) {
  // Nothing in this class clears the flag again, so one call here moves all later key bytes from
  // the pending text to the line.
  keysDirect_ = true;
  if (const auto pf = kPfCodes.find(static_cast<char>(internal)); pf != std::string_view::npos) {
    PfKey(static_cast<int>(pf) + 1);
    return;
  }
  if (const auto sf = kSfCodes.find(static_cast<char>(internal)); sf != std::string_view::npos) {
    SfKey(static_cast<int>(sf) + 1);
    return;
  }
  if (IsKeypadCode(internal)) {
    KeypadKey(internal);
    return;
  }
  switch (internal) {
    case 'A': Press(KeyFunction::Up); break;
    case 'B': Press(KeyFunction::Down); break;
    case 'C': Press(KeyFunction::Right); break;
    case 'D': Press(KeyFunction::Left); break;
    case 'H': Press(KeyFunction::Home); break;
    case 'K': Press(KeyFunction::EraseLine); break;
    case 'J': Press(KeyFunction::ErasePage); break;
    case 'i': Press(KeyFunction::Insert); break;
    case 0x60: Press(KeyFunction::Clear); break;
    // ExtendedKey passes on codes from 0x21 to 0x7E and deals with the rest itself, so the cases
    // from 0x7F up, and 0x0A, serve direct callers of KeyAction.
    case 0x7F:
    case 0xEE: Press(KeyFunction::Delete); break;
    case 0x0A:
    case 0xF1: Press(KeyFunction::LineFeedKey); break;
    case 0xED: Press(KeyFunction::BackTab); break;
    case 0xEF: Press(KeyFunction::Transmit); break;
    // Unlike the same code in ExtendedKey, this presses Break itself and does not consult the
    // table's breakKey.
    case 0xEB: Press(KeyFunction::Break); break;
    case 0xF0: Press(KeyFunction::Reset); break;
    case 0xF2: Press(KeyFunction::Att); break;
    case 0xF3: Press(KeyFunction::SysReq); break;
    case 0xF4: Press(KeyFunction::Print); break;
    default: break;
  }
}

// --- sending

// A byte that waits goes to the host as it is when its turn comes, as the key would have
// sent it: neither the locked keyboard nor the block states' local typing take it then. Its
// echo is shown now.
void KeyboardMapping::SendKeyByte(std::uint8_t byte) {
  if (Deferred()) {
    out_.AppendPendingHostByte(byte);
  } else {
    out_.WriteChar(byte);
  }
  if (em_.state.localEcho) out_.InjectChar(byte);
}

void KeyboardMapping::SendKeyByteQuiet(std::uint8_t byte) {
  if (Deferred()) {
    out_.AppendPendingHostByte(byte);
  } else {
    out_.WriteChar(byte);
  }
}

void KeyboardMapping::TypeKey(std::uint8_t byte) {
  if (Deferred()) {
    const char c = static_cast<char>(byte);
    out_.AppendPendingKeys(std::string_view(&c, 1));
  } else {
    TypedChar(byte);
  }
}

void KeyboardMapping::SendBlockAware(std::uint8_t byte) {
  // The family is asked again for each byte, not once for a whole sequence.
  if (em_.Family().KeysStayLocal()) {
    Inject(byte);
  } else {
    SendKeyByte(byte);
  }
}

void KeyboardMapping::SendQuiet(std::string_view bytes) {
  for (const char c : bytes) SendKeyByteQuiet(static_cast<std::uint8_t>(c));
}
void KeyboardMapping::SendAware(std::string_view bytes) {
  for (const char c : bytes) SendBlockAware(static_cast<std::uint8_t>(c));
}
void KeyboardMapping::SendPlain(std::string_view bytes) {
  for (const char c : bytes) SendKeyByte(static_cast<std::uint8_t>(c));
}

bool KeyboardMapping::ToScriptLine(const std::string& text) {
  // False tells the caller to carry on with the key's normal bytes.
  if (text.empty()) return false;
  // A line still waiting from an earlier key is overwritten, not extended.
  pendingScriptLine_ = text;
  return true;
}

bool KeyboardMapping::SpecialText(int number) {
  return ToScriptLine(texts.Text(KeyGroup::Special, number));
}

void KeyboardMapping::Send(std::string_view bytes, KeyWay way) {
  switch (way) {
    case KeyWay::Plain: SendPlain(bytes); return;
    case KeyWay::Aware: SendAware(bytes); return;
    case KeyWay::Quiet: SendQuiet(bytes); return;
  }
}

// Outside collecting, the family's parser is tried first and the byte is queued as input only when
// it declines. The order of the test matters: ParseLocally may act on the byte, so it must not be
// called while collecting.
void KeyboardMapping::Inject(std::uint8_t byte) {
  // A key pressed by its name acts after the keys pending before it: its bytes wait in the
  // input. What the local parser would send now (a transmit) must not be collected either.
  if (out_.Collecting() || !em_.Family().ParseLocally(byte)) out_.InjectChar(byte);
}
void KeyboardMapping::Beep() { em_.Beep(); }

// --- the actions, by the key table of the terminal type

bool KeyboardMapping::ReturnSendsLineFeed() const { return em_.Family().ReturnSendsLineFeed(); }

void KeyboardMapping::KeypadKey(std::uint8_t internal) {
  // The family may use the key first, for example for an application sequence. Otherwise 's' is
  // typed as '3', with the same lock and echo handling as the main keyboard.
  if (!em_.Family().KeypadKey(internal, *this)) TypedChar(KeypadCharacter(internal));
}

void KeyboardMapping::Press(KeyFunction function) {
  using F = KeyFunction;
  // Break and Wait are handled before the lookup, so table entries for these two have no effect.
  switch (function) {
    case F::Break: out_.SendBreak(); return;
    case F::Wait: links_->PumpWait(kWaitMs); return;
    default: break;
  }
  const KeyEntry& entry = Keys()[function];
  // A stored text replaces the whole entry, whatever its kind.
  if (entry.specialText != 0 && SpecialText(entry.specialText)) return;
  switch (entry.kind) {
    case KeyEntry::Kind::Nothing: return;
    case KeyEntry::Kind::Send: Send(entry.bytes, entry.way); return;
    // The second function is looked up afresh, with its own way and special text: KeypadEnter
    // presses Return, which sends CR. Press entries must not form a loop, or this recursion would
    // not end.
    case KeyEntry::Kind::Press: Press(entry.press); return;
    case KeyEntry::Kind::Hook: em_.Family().KeyHook(function, *this); return;
  }
}

// --- PF and SF keys

void KeyboardMapping::PfKey(int number) { FunctionKey(number, false); }
void KeyboardMapping::SfKey(int number) { FunctionKey(number, true); }

void KeyboardMapping::FunctionKey(int number, bool shifted) {
  if (number < 1 || number > KeyTable::kFunctionKeys) return;
  const KeyTable& keys = Keys();
  // The programmable texts run instead (the VT100 and the xterm); an SF key with no bytes of
  // its own then sends nothing else.
  const std::string_view bytes = (shifted ? keys.sf : keys.pf)[static_cast<std::size_t>(number - 1)];
  const bool text =
      keys.programmableFunctionKeys &&
      (ToScriptLine(texts.Text(shifted ? KeyGroup::Sf : KeyGroup::Pf, number)) ||
       (shifted && bytes.empty()));
  if (!text) SendQuiet(bytes);
  em_.Family().AfterFunctionKey(*this);
}

// --- Alt keys

void KeyboardMapping::AltKey(std::uint8_t letter, bool fromHost) {
  if (Keys().altAnyCharacter) {
    AltCharacter(letter, fromHost);
    return;
  }
  if (buttons_->RunAltButton(letter, fromHost)) return;
  const std::uint8_t upper = Upper(letter);
  if (sendAltSequences && upper >= 0x20 && upper <= 'Z') {
    if (upper >= 'A' && ToScriptLine(texts.Text(KeyGroup::Alt, upper - 'A' + 1))) return;
    const KeyTable& keys = Keys();
    if (!keys.altPrefix.empty()) {
      SendPlain(keys.altPrefix);
      SendKeyByte(keys.altLowerCase ? Lower(letter) : letter);
    }
    return;
  }
  macros_->PlayAltMacro(letter);
}

void KeyboardMapping::AltCharacter(std::uint8_t character, bool fromHost) {
  const std::uint8_t upper = Upper(character);
  if (buttons_->RunAltButton(upper, fromHost)) return;
  if (upper >= 'A' && upper <= 'Z' && ToScriptLine(texts.Text(KeyGroup::Alt, upper - 'A' + 1))) {
    return;
  }
  if (em_.state.keyboardLocked) {
    em_.Beep();
    return;
  }
  SendPlain(Keys().altPrefix);
  TypedChar(character);
}

// --- key names

void KeyboardMapping::SendKeyName(std::string_view text, bool fromHost) {
  std::string name;
  for (const char c : text) {
    if (c != ' ') name.push_back(static_cast<char>(Upper(static_cast<std::uint8_t>(c))));
  }
  int repeat = 0;
  if (const auto open = name.find('('); open != std::string::npos) {
    const auto close = name.find(')', open);
    for (std::size_t i = open + 1; i < name.size() && i != close; ++i) {
      if (name[i] < '0' || name[i] > '9') break;
      repeat = std::min(repeat * 10 + (name[i] - '0'), kMaxRepeat);
    }
    name.erase(open, close == std::string::npos ? std::string::npos : close - open + 1);
  }
  if (repeat == 0) repeat = 1;

  bool prefixed = false;
  if (name != "FF") {
    auto replace = [&](std::string_view prefix, std::string_view with) {
      if (prefixed || !StartsWith(name, prefix)) return;
      name.replace(0, prefix.size(), with);
      prefixed = true;
    };
    replace("SPF", "S");
    replace("SF", "S");
    replace("PF", "");
    replace("F", "");
    replace("P", "");
    replace("CTL-", "CTL");
    replace("^", "CTL");
    const char ctlMark = static_cast<char>(kCtlMark);
    replace(std::string_view(&ctlMark, 1), "CTL");
    replace("ALT-", "ALT");
  }
  for (int i = 0; i < repeat; ++i) PressName(name, prefixed, text, fromHost);
}

void KeyboardMapping::PressName(const std::string& name, bool prefixed, std::string_view original,
                                bool fromHost) {
  using F = KeyFunction;
  struct Named {
    std::string_view name;
    F function;
  };
  static constexpr std::array<Named, 34> kNames = {{
      {"BRK", F::Break},       {"BS", F::Bs},           {"BELL", F::Bell},
      {"BEL", F::Bell},        {"CR", F::Return},       {"RETURN", F::Return},
      {"OK", F::Return},       {"LF", F::LineFeedKey},  {"GDN", F::LineFeedKey},
      {"AGEDOWN", F::LineFeedKey}, {"FF", F::Ff},       {"EOL", F::EraseLine},
      {"EOP", F::ErasePage},   {"HOME", F::Home},       {"CLR", F::Clear},
      {"GUP", F::Clear},       {"AGEUP", F::Clear},     {"DEL", F::Delete},
      {"DOWN", F::Down},       {"UP", F::Up},           {"LEFT", F::Left},
      {"RIGHT", F::Right},     {"ESC", F::Esc},         {"CANCEL", F::Esc},
      {"TAB", F::Tab},         {"BACKTAB", F::BackTab}, {"RESET", F::Reset},
      {"RINT", F::Print},      {"SYSREQ", F::SysReq},   {"ATT", F::Att},
      {"XMIT", F::Transmit},   {"ENTER", F::Transmit},  {"WAIT", F::Wait},
      {"WT", F::Wait},
  }};
  for (const Named& named : kNames) {
    if (named.name != name) continue;
    // The Return key is a typed character: in the block states it stays local.
    if (named.function == F::Return) {
      TypeKey(kCr);
    } else {
      Press(named.function);
    }
    return;
  }
  const std::string_view rest = std::string_view(name);
  if (rest.size() == 4 && StartsWith(rest, "CTL") && rest[3] >= 'A' && rest[3] <= 'Z') {
    TypeKey(static_cast<std::uint8_t>(rest[3] - 64));
    return;
  }
  if (rest.size() == 4 && StartsWith(rest, "ALT")) {
    AltKey(static_cast<std::uint8_t>(rest[3]), fromHost);
    return;
  }
  if (prefixed) {
    if (const int n = KeyNumber(rest); n != 0) {
      PfKey(n);
      return;
    }
    if (StartsWith(rest, "S")) {
      if (const int n = KeyNumber(rest.substr(1)); n != 0) {
        SfKey(n);
        return;
      }
    }
  }
  if (StartsWith(rest, "$")) return;
  for (const char c : original.substr(0, kMaxKeyText)) TypeKey(static_cast<std::uint8_t>(c));
}

// --- the programmable keys' dialogs

bool KeyboardMapping::EditProgrammableKeys(DialogRunner& dialogs, KeysDialog which) {
  constexpr int kFirstField = 201;
  constexpr int kOk = 1;
  struct Field {
    KeyGroup group;
    int first;  // the control of key 1
  };
  std::string name;
  std::array<Field, 2> fields{};
  // Dialogs with one group leave the second Field unfilled, and this count keeps the loops away
  // from it.
  std::size_t fieldCount = 1;
  switch (which) {
    case KeysDialog::PfKeys:
      name = "PFKEYS";
      fields = {Field{KeyGroup::Pf, kFirstField}, Field{KeyGroup::Sf, kFirstField + 12}};
      fieldCount = 2;
      break;
    case KeysDialog::SpecialKeys:
      name = "SPECKEYS";
      fields[0] = {KeyGroup::Special, kFirstField};
      break;
    case KeysDialog::AltKeys:
      name = "ALTKEYS";
      fields[0] = {KeyGroup::Alt, kFirstField};
      break;
  }
  // Controls are numbered in a row from 201: PF1 to PF12 use 201 to 212, SF1 to SF12 use 213 to
  // 224. The texts must be preset before the dialog runs.
  for (std::size_t f = 0; f < fieldCount; ++f) {
    for (int n = 1; n <= ProgrammableTexts::Count(fields[f].group); ++n) {
      dialogs.PresetItemText(fields[f].first + n - 1, texts.Text(fields[f].group, n));
    }
  }
  // Any other way out leaves the stored texts as they were.
  if (dialogs.RunDialog(name, kOk, kOk) != kOk) return false;
  for (std::size_t f = 0; f < fieldCount; ++f) {
    for (int n = 1; n <= ProgrammableTexts::Count(fields[f].group); ++n) {
      // Reads the same control that was preset for this key; SetText clips what is too long, and a
      // cleared field removes the key's text.
      texts.SetText(fields[f].group, n, dialogs.GetItemText(fields[f].first + n - 1));
    }
  }
  return true;
}

}  // namespace zel
