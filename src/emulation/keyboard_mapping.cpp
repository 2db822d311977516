#include "emulation/keyboard_mapping.h"

#include <algorithm>
#include <cctype>

#include "emulation/emulation.h"
#include "emulation/receive_links.h"
#include "emulation/terminal_type.h"
#include "terminal/dialog_runner.h"
#include "terminal/keyboard_input.h"
#include "terminal/screen_buffer.h"

namespace zel {

namespace tt = terminal_types;

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kEot = 0x04;
constexpr std::uint8_t kHt = 0x09;
constexpr std::uint8_t kLf = 0x0A;
constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kBs = 0x08;
constexpr std::uint8_t kDel = 0x7F;
constexpr std::uint8_t kSyn = 0x16;
constexpr std::uint8_t kCtlMark = 0xDC;  // the "^" some keyboards give for Ctrl in key names
// The internal code of the Backspace key: DEL or BS, typed as a character.
constexpr std::uint8_t kBackspaceKey = 0xE9;

// The internal codes of PF1..PF12 and SF1..SF12.
constexpr std::string_view kPfCodes = "0268:<>PRT\\^";
constexpr std::string_view kSfCodes = "1579;=?QSV]_";

// VT100 PF keys: ESC "O" and this letter.
constexpr std::string_view kVt100PfLetters = "PQRSTUefgYhI";
// The limited VT220's PF6..PF12.
constexpr std::array<std::string_view, 7> kVt220PfTail = {"\x1b[17~", "\x1b[18~", "\x1b[19~",
                                                          "\x1b[20~", "\x1b[21~", "\x1b[23~",
                                                          "\x1b[24~"};
// VT52: ESC and this letter for keys 1..8.
constexpr std::string_view kVt52PfLetters = "PQRSTUVX";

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
  return text.substr(0, prefix.size()) == prefix;
}
// What Backspace sends when the user has not chosen: hosts of the VT100 types erase with DEL.
std::uint8_t TerminalTypeBackspace(int type) { return IsVt100Type(type) ? kDel : kBs; }

// A number 1..12 written with one or two digits; 0 otherwise.
int KeyNumber(std::string_view digits) {
  if (digits.empty() || digits.size() > 2) return 0;
  int n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= 12 ? n : 0;
}

}  // namespace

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
  return 0;
}

int ProgrammableTexts::Index(KeyGroup group, int number) {
  if (number < 1 || number > Count(group)) return -1;
  int first = 0;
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

const std::string& ProgrammableTexts::Text(KeyGroup group, int number) const {
  const int i = Index(group, number);
  return i < 0 ? none_ : texts_[static_cast<std::size_t>(i)];
}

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

bool KeyboardMapping::Writable(int column, int line) const {
  if (em_.state.blockState == block_states::kBlck) return true;
  return (em_.Screen().GetCellAttr(column, line) & kAttrUnprotected) != 0;
}

// --- typed characters

void KeyboardMapping::TypedChar(std::uint8_t byte) {
  if (em_.state.keyboardLocked) {
    em_.Beep();
    return;
  }
  if (BlockOrForm()) {
    TypedInBlock(byte);
    return;
  }
  if (em_.state.localEcho) out_.InjectChar(byte);
  out_.WriteChar(byte);
  // In new-line mode the VT100's Return key sends CR LF.
  if (byte == kCr && ReturnSendsLineFeed()) {
    if (em_.state.localEcho) out_.InjectChar(kLf);
    out_.WriteChar(kLf);
  }
}

// Block and form states: the local parser edits the screen; nothing goes to the host.
void KeyboardMapping::TypedInBlock(std::uint8_t byte) {
  const ScreenBuffer& screen = em_.Screen();
  const int column = screen.WhereX();
  const int line = screen.WhereY();
  const int columns = screen.TerminalColumns();
  const int lines = screen.TerminalLines();
  if (byte == kHt || byte == kBs || byte == kLf || byte == kCr) {
    if (byte == kLf && line >= lines) {
      em_.Screen().GotoXY(column, 1);
    } else {
      out_.InjectChar(byte);
    }
    return;
  }
  if (!Writable(column, line)) {
    em_.Beep();
    return;
  }
  if (byte == kDel) {
    out_.InjectChar(kEsc);
    out_.InjectChar('[');
    out_.InjectChar('P');
  } else {
    out_.InjectChar(byte);
  }
  if (!autoTab) return;
  const auto unprotected = [&](int c, int l) {
    return (screen.GetCellAttr(c, l) & kAttrUnprotected) != 0;
  };
  if (column < columns) {
    if (!unprotected(column + 1, line)) out_.InjectChar(kHt);
  } else if (line < lines) {
    if (!unprotected(1, line + 1)) {
      out_.InjectChar(kHt);
    } else {
      out_.InjectChar(kCr);
      out_.InjectChar(kLf);
    }
  }
}

std::uint8_t KeyboardMapping::BackspaceByte() const {
  switch (backspace) {
    case BackspaceChoice::Del: return kDel;
    case BackspaceChoice::Bs: return kBs;
    case BackspaceChoice::ByTerminalType: break;
  }
  return TerminalTypeBackspace(Type());
}

void KeyboardMapping::SwitchBackspace() {
  const std::uint8_t byTerminalType = TerminalTypeBackspace(Type());
  const std::uint8_t wanted = BackspaceByte() == kDel ? kBs : kDel;
  if (wanted == byTerminalType) {
    backspace = BackspaceChoice::ByTerminalType;
  } else {
    backspace = wanted == kDel ? BackspaceChoice::Del : BackspaceChoice::Bs;
  }
}

// --- extended keys

void KeyboardMapping::ExtendedKey(std::uint8_t code) {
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
      if (!BlockOrForm()) links_->SendFileToHost();
      return;
    case 0xFE:
      if (!BlockOrForm()) links_->ReceiveFileFromHost();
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
    case 0xEB: Press(Type() == tt::k5250 ? KeyFunction::SysReq : KeyFunction::Break); return;
    case 0x01: em_.Beep(); return;
    case 0x09: Press(KeyFunction::Tab); return;
    case kBackspaceKey: TypedChar(BackspaceByte()); return;
    case kNoMapping: links_->PlayKeyMacro(code); return;
    default: break;
  }
  if (internal >= 0x21 && internal <= 0x7E) {
    KeyAction(internal);
  } else {
    TypedChar(internal);
  }
}

void KeyboardMapping::KeyAction(std::uint8_t internal) {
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
    case 0x7F:
    case 0xEE: Press(KeyFunction::Delete); break;
    case 0x0A:
    case 0xF1: Press(KeyFunction::LineFeedKey); break;
    case 0xED: Press(KeyFunction::BackTab); break;
    case 0xEF: Press(KeyFunction::Transmit); break;
    case 0xEB: Press(KeyFunction::Break); break;
    case 0xF0: Press(KeyFunction::Reset); break;
    case 0xF2: Press(KeyFunction::Att); break;
    case 0xF3: Press(KeyFunction::SysReq); break;
    case 0xF4: Press(KeyFunction::Print); break;
    default: break;
  }
}

// --- sending

void KeyboardMapping::SendKeyByte(std::uint8_t byte) {
  if (!keysDirect_) {
    const char c = static_cast<char>(byte);
    out_.AppendPendingKeys(std::string_view(&c, 1));
    return;
  }
  out_.WriteChar(byte);
  if (em_.state.localEcho) out_.InjectChar(byte);
}

void KeyboardMapping::SendKeyByteQuiet(std::uint8_t byte) {
  if (!keysDirect_) {
    const char c = static_cast<char>(byte);
    out_.AppendPendingKeys(std::string_view(&c, 1));
    return;
  }
  out_.WriteChar(byte);
}

void KeyboardMapping::SendBlockAware(std::uint8_t byte) {
  if (Type() == tt::kVip7800 && BlockOrForm()) {
    out_.InjectChar(byte);
  } else {
    SendKeyByte(byte);
  }
}

void KeyboardMapping::SendKeyText(std::string_view text) {
  for (const char c : text.substr(0, kMaxKeyText)) SendKeyByte(static_cast<std::uint8_t>(c));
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
  if (text.empty()) return false;
  pendingScriptLine_ = text;
  return true;
}

bool KeyboardMapping::SpecialText(int number) {
  return IsVt100Type(Type()) && ToScriptLine(texts.Text(KeyGroup::Special, number));
}

// --- the actions by terminal type

void KeyboardMapping::CursorKey(char letter) {
  const int type = Type();
  const std::string_view escLetter(&letter, 1);
  if (IsVt100Type(type)) {
    SendKeyByte(kEsc);
    SendKeyByte(em_.state.cursorKeysApplication ? 'O' : '[');
    SendPlain(escLetter);
    return;
  }
  switch (type) {
    case tt::kDku7102:
      SendPlain("\x1b[");
      SendPlain(escLetter);
      return;
    case tt::kVt52:
    case tt::kVip7200:
    case tt::kVip7800:
    case tt::kDku7001:
      SendBlockAware(kEsc);
      SendAware(escLetter);
      return;
    default:
      return;
  }
}

bool KeyboardMapping::ReturnSendsLineFeed() const {
  return IsVt100Type(Type()) && em_.state.returnSendsCrLf;
}

void KeyboardMapping::Return() {
  SendKeyByte(kCr);
  if (ReturnSendsLineFeed()) SendBlockAware(kLf);
}

void KeyboardMapping::KeypadEnter() {
  if (em_.state.keypadApplication && IsVt100Type(Type())) {
    SendQuiet("\x1bOM");
  } else if (em_.state.keypadApplication && Type() == tt::kVt52) {
    SendQuiet("\x1b?M");
  } else {
    Return();
  }
}

void KeyboardMapping::KeypadKey(std::uint8_t internal) {
  const std::uint8_t letter = internal == kKeypadPlus ? 'l' : internal;
  if (em_.state.keypadApplication && IsVt100Type(Type())) {
    SendQuiet("\x1bO");
    SendKeyByteQuiet(letter);
  } else if (em_.state.keypadApplication && Type() == tt::kVt52) {
    SendQuiet("\x1b?");
    SendKeyByteQuiet(letter);
  } else {
    TypedChar(KeypadCharacter(internal));
  }
}

void KeyboardMapping::Transmit() {
  switch (Type()) {
    case tt::kVideotex: SendKeyByte(kCr); return;
    case tt::k5250: SendPlain("\x1b\r"); return;
    case tt::kVt100:
    case tt::kVt100Colour:
    case tt::kVt52: KeypadEnter(); return;
    case tt::kVip7200: SendAware("\x1bi"); return;
    case tt::kVip7800:
      if (em_.state.blockState == block_states::kForm) {
        SendAware("\x1bi");
      } else if (em_.state.blockState == block_states::kText) {
        SendKeyByte(kEot);
      } else {
        Return();
      }
      return;
    default: return;
  }
}

void KeyboardMapping::Press(KeyFunction function) {
  using F = KeyFunction;
  const int type = Type();
  const bool vt100 = IsVt100Type(type);
  const bool videotex = type == tt::kVideotex;
  const bool ibm = type == tt::k5250;
  const bool form = type == tt::kVip7800 && em_.state.blockState == block_states::kForm;
  // Types without their own keys (TTY, none) send nothing for the screen keys.
  const bool noScreenKeys = type == tt::kTty || type == tt::kNone || type == tt::kNoTerminal;
  switch (function) {
    case F::Left:
    case F::Right:
    case F::Up:
    case F::Down: {
      constexpr std::array<std::uint8_t, 4> kVideotex = {0x08, 0x09, 0x0B, 0x0A};
      constexpr std::array<std::uint8_t, 4> kIbm = {0x06, 0x0C, 0x0B, 0x0A};
      constexpr std::string_view kLetters = "DCAB";
      const auto i =
          static_cast<std::size_t>(static_cast<int>(function) - static_cast<int>(F::Left));
      if (videotex) {
        SendKeyByte(kVideotex[i]);
      } else if (ibm) {
        SendKeyByte(kIbm[i]);
      } else {
        CursorKey(kLetters[i]);
      }
      return;
    }
    case F::Home:
      if (videotex || ibm) {
        SendKeyByte(0x1E);
      } else if (vt100) {
        if (!SpecialText(special_keys::kHome)) SendPlain("\x1b[H");
      } else if (type == tt::kDku7102) {
        SendPlain("\x1b[H");
      } else if (form) {
        em_.Home();
      } else {
        CursorKey('H');
      }
      return;
    case F::EraseLine:
    case F::ErasePage: {
      const bool line = function == F::EraseLine;
      if (videotex) {
        SendKeyByte(line ? 0x18 : 0x0C);
      } else if (ibm) {
        SendKeyByte(line ? 0x19 : 0x18);
      } else if (vt100) {
        if (!SpecialText(line ? special_keys::kEnd : special_keys::kShiftEnd)) {
          SendPlain(line ? "\x1b[K" : "\x1b[J");
        }
      } else if (!noScreenKeys) {
        SendBlockAware(kEsc);
        SendBlockAware(line ? 'K' : 'J');
      }
      return;
    }
    case F::Clear:
      if (videotex) {
        SendKeyByteQuiet(0x0C);
      } else if (ibm) {
        SendKeyByte(0x04);
      } else if (vt100) {
        if (!SpecialText(special_keys::kPageUp)) SendQuiet("\x1b[2J");
      } else if (type == tt::kVip7200 || type == tt::kVip7800 || type == tt::kDku7001 ||
                 type == tt::kDku7102) {
        SendQuiet("\x1b\x60");
        if (type == tt::kVip7800 && BlockOrForm()) SendKeyByteQuiet(kEot);
      }
      return;
    case F::Delete:
      if (ibm) {
        SendKeyByte(0x17);
      } else if (!vt100 || !SpecialText(special_keys::kDelete)) {
        SendKeyByte(kDel);
      }
      return;
    case F::Insert:
      if (ibm) {
        SendKeyByte(0x0E);
      } else if (!vt100 || !SpecialText(special_keys::kInsert)) {
        Transmit();
      }
      return;
    case F::Transmit: Transmit(); return;
    case F::Tab:
      if (vt100 && SpecialText(special_keys::kTab)) return;
      if (form) {
        em_.Tab();
      } else {
        SendKeyByte(kHt);
      }
      return;
    case F::BackTab:
      if (ibm) {
        SendAware("\x1bI");
      } else if (vt100) {
        SpecialText(special_keys::kBackTab);
      } else if (type == tt::kVip7800) {
        if (ToScriptLine(texts.Text(KeyGroup::Special, special_keys::kBackTab))) return;
        if (form) {
          em_.BackTab();
        } else {
          SendAware("\x1b[Z");
        }
      }
      return;
    case F::LineFeedKey:
      if (ibm) {
        SendKeyByte(0x15);
      } else if (vt100) {
        if (!em_.state.returnSendsCrLf && !SpecialText(special_keys::kPageDown)) {
          SendBlockAware(kLf);
        }
      } else {
        SendBlockAware(kLf);
      }
      return;
    case F::Return: Return(); return;
    case F::KeypadEnter: KeypadEnter(); return;
    case F::Bs: SendBlockAware(kBs); return;
    case F::Bell: SendBlockAware(0x07); return;
    case F::Esc: SendBlockAware(kEsc); return;
    case F::Ff: SendBlockAware(0x0C); return;
    case F::Att:
      if (ibm) {
        SendPlain("\x1bO");
      } else {
        SendBlockAware(kEsc);
      }
      return;
    case F::SysReq:
      if (ibm) SendPlain("\x1bS");
      return;
    case F::Print:
      if (ibm) SendKeyByte(0x10);
      return;
    case F::Reset:
      if (ibm) SendKeyByte(0x12);
      return;
    case F::Break: out_.SendBreak(); return;
    case F::Wait: links_->PumpWait(kWaitMs); return;
  }
}

// --- PF and SF keys

void KeyboardMapping::PfKey(int number) { FunctionKey(number, false); }
void KeyboardMapping::SfKey(int number) { FunctionKey(number, true); }

void KeyboardMapping::FunctionKey(int number, bool shifted) {
  if (number < 1 || number > 12) return;
  const auto i = static_cast<std::size_t>(number - 1);
  const int type = Type();
  switch (type) {
    case tt::kVt100:
    case tt::kVt100Colour:
      if (ToScriptLine(texts.Text(shifted ? KeyGroup::Sf : KeyGroup::Pf, number)) || shifted) {
        break;
      }
      if (em_.Vt220Limited() && number > 5) {
        SendQuiet(kVt220PfTail[i - 5]);
      } else {
        SendKeyByteQuiet(kEsc);
        SendKeyByteQuiet('O');
        SendKeyByteQuiet(static_cast<std::uint8_t>(kVt100PfLetters[i]));
      }
      break;
    case tt::kVt52:
      if (number <= 8) {
        SendKeyByteQuiet(kEsc);
        SendKeyByteQuiet(static_cast<std::uint8_t>(kVt52PfLetters[i]));
      }
      break;
    case tt::k5250: {
      const int code = shifted ? 12 + number : number;
      SendKeyByteQuiet(kSyn);
      SendQuiet(code <= 2 ? "0" + std::to_string(code) : std::to_string(code));
      break;
    }
    case tt::kDku7102:
      SendQuiet(shifted ? "\x1b[1" : "\x1b[");
      SendKeyByteQuiet(static_cast<std::uint8_t>(0x30 + number));
      SendKeyByteQuiet('u');
      SendQuiet(em_.state.messageTerminator);
      break;
    case tt::kVip7200:
    case tt::kVip7800:
    case tt::kDku7001:
      SendKeyByteQuiet(kEsc);
      SendKeyByteQuiet(static_cast<std::uint8_t>((shifted ? kSfCodes : kPfCodes)[i]));
      break;
    default:
      break;
  }
  if (type == tt::kVip7800 && BlockOrForm()) SendKeyByteQuiet(kEot);
}

// --- Alt keys

void KeyboardMapping::AltKey(std::uint8_t letter) {
  if (links_->RunAltButton(letter)) return;
  const std::uint8_t upper = Upper(letter);
  if (sendAltSequences && upper >= 0x20 && upper <= 'Z') {
    if (upper >= 'A' && ToScriptLine(texts.Text(KeyGroup::Alt, upper - 'A' + 1))) return;
    if (Type() == tt::kVt100Colour) {
      SendKeyByte(kEsc);
      SendKeyByte('A');
      SendKeyByte(letter);
    } else if (Type() == tt::kVt100) {
      SendKeyByte(kEsc);
      SendKeyByte('a');
      SendKeyByte(Lower(letter));
    }
    return;
  }
  links_->PlayAltMacro(letter);
}

// --- key names

void KeyboardMapping::SendKeyName(std::string_view text) {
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
  for (int i = 0; i < repeat; ++i) PressName(name, prefixed, text);
}

void KeyboardMapping::PressName(const std::string& name, bool prefixed, std::string_view original) {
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
    if (named.name == name) {
      Press(named.function);
      return;
    }
  }
  const std::string_view rest = std::string_view(name);
  if (rest.size() == 4 && StartsWith(rest, "CTL") && rest[3] >= 'A' && rest[3] <= 'Z') {
    SendKeyByte(static_cast<std::uint8_t>(rest[3] - 64));
    return;
  }
  if (rest.size() == 4 && StartsWith(rest, "ALT")) {
    AltKey(static_cast<std::uint8_t>(rest[3]));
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
  SendKeyText(original);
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
  for (std::size_t f = 0; f < fieldCount; ++f) {
    for (int n = 1; n <= ProgrammableTexts::Count(fields[f].group); ++n) {
      dialogs.PresetItemText(fields[f].first + n - 1, texts.Text(fields[f].group, n));
    }
  }
  if (dialogs.RunDialog(name, kOk, kOk) != kOk) return false;
  for (std::size_t f = 0; f < fieldCount; ++f) {
    for (int n = 1; n <= ProgrammableTexts::Count(fields[f].group); ++n) {
      texts.SetText(fields[f].group, n, dialogs.GetItemText(fields[f].first + n - 1));
    }
  }
  return true;
}

}  // namespace zel
