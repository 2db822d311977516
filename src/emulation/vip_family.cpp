#include "emulation/vip_family.h"

#include "emulation/control_bytes.h"
#include "terminal/screen_buffer.h"

namespace zel {
namespace tt = terminal_types;
namespace {

using namespace control_bytes;

using F = KeyFunction;


// The GCOS keys: ESC and a letter for the cursor and erase keys (kept local in the block
// states), ESC 0x60 for Clear, ESC and the key's own code for PF and SF.
constexpr KeyTable MakeVipKeys(bool vip7800) {
  KeyTable keys = key_tables::EscapeScreenKeys();
  keys[F::Clear] = KeyEntry::Send("\x1b\x60", KeyWay::Quiet);
  keys[F::Transmit] = KeyEntry::Send("\x1bi", KeyWay::Aware);
  keys.pf = {"\x1b" "0", "\x1b" "2", "\x1b" "6", "\x1b" "8", "\x1b:", "\x1b<",
             "\x1b>",    "\x1bP",    "\x1bR",    "\x1bT",    "\x1b\\", "\x1b^"};
  keys.sf = {"\x1b" "1", "\x1b" "5", "\x1b" "7", "\x1b" "9", "\x1b;", "\x1b=",
             "\x1b?",    "\x1bQ",    "\x1bS",    "\x1bV",    "\x1b]", "\x1b_"};
  if (vip7800) {
    // The keys that act on the form, or send by the block state.
    keys[F::Home] = KeyEntry::Hook();
    keys[F::Clear] = KeyEntry::Hook();
    keys[F::Transmit] = KeyEntry::Hook();
    keys[F::Tab] = KeyEntry::Hook();
    keys[F::BackTab] = KeyEntry::Hook().AfterText(9);
    keys[F::Delete] = KeyEntry::Hook();
  }
  return keys;
}

// The VIP7800's line graphics: a blank, and letters for the box pieces (A..K and a..k the
// corners to the cross, Q..Z and q..z again the first ten); any other byte is a cross. A cell
// written again with its attribute (ESC s) holds its code already: the bytes below 0x20 stay.
constexpr ByteMap kVip7800Glyphs = [] {
  ByteMap map{};
  for (int b = 0; b < 256; ++b) {
    std::uint8_t code = 11;
    if (b < 0x20) {
      code = static_cast<std::uint8_t>(b);
    } else if (b == ' ') {
      code = 0;
    } else if ((b >= 'A' && b <= 'K') || (b >= 'a' && b <= 'k')) {
      code = static_cast<std::uint8_t>((b & 0x1F) - ('A' & 0x1F) + 1);
    } else if ((b >= 'Q' && b <= 'Z') || (b >= 'q' && b <= 'z')) {
      code = static_cast<std::uint8_t>((b & 0x1F) - ('Q' & 0x1F) + 1);
    }
    map[static_cast<std::size_t>(b)] = code;
  }
  return map;
}();

constexpr TerminalProfile kVipProfiles[] = {
    {.type = tt::kVip7200, .displayEntry = 1, .displayName = "Bull Vip7200",
     .titleLabel = "Vip7200:", .telnetName = "VIP7200", .sendId = "7200",
     .keywords = {"7200", "VIP7200"}},
    {.type = tt::kVip7800, .displayEntry = 2, .displayName = "Bull Vip7800",
     .titleLabel = "Vip7800:", .telnetName = "VIP7800", .sendId = "7800",
     .keywords = {"7800", "VIP7800"}, .display = {.lineGraphics = &kVip7800Glyphs}},
};

constexpr KeyTable kVip7200Keys = MakeVipKeys(false);
constexpr KeyTable kVip7800Keys = MakeVipKeys(true);

}  // namespace

VipFamily::VipFamily(Emulation& emulation) : em_(emulation), parser_(emulation, *this) {
  emulation.RegisterFamily(*this);
}

std::span<const TerminalProfile> VipFamily::Profiles() const { return kVipProfiles; }

void VipFamily::AfterClearCommand() {
  // A cleared screen is no form any more.
  if (FormState()) em_.state.blockState = block_states::kChar;
}

void VipFamily::StatusWords(std::string& words) const {
  if (!Vip7800()) return;
  static constexpr const char* kBlockWords[] = {"CHAR ", "BLCK ", "FORM ", "TEXT "};
  const EmulationState& st = em_.state;
  if (st.blockState >= block_states::kChar && st.blockState <= block_states::kText) {
    words += kBlockWords[st.blockState];
  }
  if (!st.localEcho) words += "ECHO ";
  if (st.rollMode) words += "ROLL ";
  if (st.keyboardLocked) words += "LK ";
  if (st.insertMode) words += "INS ";
  if (st.rendition.Has(Rendition::kGraphics)) words += "GRPH ";
}

void VipFamily::DumpState(std::string& dump) const {
  dump += "|vip field cursor " + std::to_string(fieldCursor.column) + "," +
          std::to_string(fieldCursor.line);
}

EdgeRules VipFamily::Rules(int type) const {
  EdgeRules rules;
  rules.asksRolls = type == tt::kVip7800;  // its form stays on the last line
  return rules;
}

bool VipFamily::Vip7800() const { return em_.TerminalType() == tt::kVip7800; }

bool VipFamily::FormState() const {
  return Vip7800() && em_.state.blockState == block_states::kForm;
}

bool VipFamily::BlockOrForm() const {
  const int state = em_.state.blockState;
  return state == block_states::kBlck || state == block_states::kForm;
}

void VipFamily::Reset() { fieldCursor = CellPosition{1, 1}; }

void VipFamily::SendAnswerback() {
  HostLine& host = em_.Host();
  if (!Vip7800()) {
    host.WriteChar(0x03);
    return;
  }
  host.WriteString("\x1b[y7800  ");
  host.WriteChar(em_.state.localEcho ? 'D' : ' ');
  host.WriteString(" C");
}

void VipFamily::KeyboardUnlocked() {
  if (em_.state.blockState == block_states::kForm) fieldCursor = em_.Cursor();
}

// ---------------------------------------------------------------- the form's cursor

void VipFamily::AfterHome() {
  if (FormState() && !em_.Screen().Unprotected(1, 1)) em_.Tab();
}

bool VipFamily::Tab() {
  if (!FormState()) return false;
  FormTab();
  return true;
}

bool VipFamily::BackTab() {
  if (!FormState()) return false;
  FormBackTab();
  return true;
}

void VipFamily::FormTab() {
  ScreenBuffer& screen = em_.Screen();
  const int columns = screen.TerminalColumns();
  const int lines = screen.TerminalLines();
  const CellPosition start = em_.Cursor();
  // One cell forward, wrapping to the next line and from the last line to the top.
  auto step = [&](CellPosition& p) {
    if (++p.column <= columns) return false;
    p.column = 1;
    p.line = p.line < lines ? p.line + 1 : 1;
    return true;
  };
  CellPosition next = start;
  step(next);
  const bool a = screen.Unprotected(start.column, start.line);
  const bool b = screen.Unprotected(next.column, next.line);
  if (!a && b) {
    screen.GotoXY(next.column, next.line);
    return;
  }
  CellPosition p = start;
  bool previousUnprotected = b;
  for (;;) {
    const bool wrapped = step(p);
    if (p == start) return;
    const bool here = screen.Unprotected(p.column, p.line);
    if (here && (!previousUnprotected || wrapped)) {
      screen.GotoXY(p.column, p.line);
      return;
    }
    previousUnprotected = here;
  }
}

void VipFamily::FormBackTab() {
  ScreenBuffer& screen = em_.Screen();
  const int columns = screen.TerminalColumns();
  const int lines = screen.TerminalLines();
  const CellPosition start = em_.Cursor();
  CellPosition p = start;
  auto unprotected = [&] { return screen.Unprotected(p.column, p.line); };
  // Each step reports false when it comes back to the start cell.
  auto back = [&] {
    if (--p.column < 1) {
      p.column = columns;
      p.line = p.line > 1 ? p.line - 1 : lines;
    }
    return p != start;
  };
  auto forward = [&] {
    if (++p.column > columns) {
      p.column = 1;
      p.line = p.line < lines ? p.line + 1 : 1;
    }
    return p != start;
  };
  do {
    if (!back()) return;
  } while (!unprotected());
  while (unprotected()) {
    if (!back()) return;
  }
  while (!unprotected()) {
    if (!forward()) return;
  }
  screen.GotoXY(p.column, p.line);
}

// ---------------------------------------------------------------- keys

const KeyTable& VipFamily::Keys(int type, bool) const {
  return type == tt::kVip7800 ? kVip7800Keys : kVip7200Keys;
}

void VipFamily::KeyHook(KeyFunction function, KeySender& keys) {
  const bool form = FormState();
  switch (function) {
    case F::Home:
      // In FORM state the local parser moves the cursor (its own Home goes on to a field),
      // after the text it holds is written where it belongs.
      if (form) {
        keys.Inject(kEsc);
        keys.Inject('H');
      } else {
        keys.Send("\x1bH", KeyWay::Aware);
      }
      return;
    case F::Delete:
      // In BLCK and FORM states the key deletes in the field, as a typed DEL does; nothing
      // goes to the host before a transmit.
      if (!BlockOrForm()) {
        keys.Send("\x7f", KeyWay::Plain);
      } else if (Writable(em_.Screen().WhereX(), em_.Screen().WhereY())) {
        keys.Inject(kEsc);
        keys.Inject('[');
        keys.Inject('P');
      } else {
        keys.Beep();
      }
      return;
    case F::Clear:
      keys.Send("\x1b\x60", KeyWay::Quiet);
      if (BlockOrForm()) keys.Send("\x04", KeyWay::Quiet);
      return;
    case F::Transmit:
      if (form) {
        keys.Send("\x1bi", KeyWay::Aware);
      } else if (em_.state.blockState == block_states::kText) {
        keys.Send("\x04", KeyWay::Plain);
      } else {
        keys.Press(F::Return);
      }
      return;
    case F::Tab:
      if (form) {
        keys.Inject(kHt);
      } else {
        keys.Send("\t", KeyWay::Plain);
      }
      return;
    case F::BackTab:
      if (form) {
        keys.Inject(kEsc);
        keys.Inject('[');
        keys.Inject('Z');
      } else {
        keys.Send("\x1b[Z", KeyWay::Aware);
      }
      return;
    default:
      return;
  }
}

bool VipFamily::KeysStayLocal() const { return Vip7800() && BlockOrForm(); }

bool VipFamily::ParseLocally(std::uint8_t byte) {
  parser_.LocalInput(byte);
  return true;
}

void VipFamily::AfterFunctionKey(KeySender& keys) {
  if (Vip7800() && BlockOrForm()) keys.Send("\x04", KeyWay::Quiet);
}

bool VipFamily::TakeTyped(std::uint8_t byte, KeySender& keys) {
  // EOT ends a message to the host (as the PF and Clear keys end theirs): typed, it goes there.
  if (!BlockOrForm() || byte == kEot) return false;
  TypedInBlock(byte, keys);
  return true;
}

bool VipFamily::Writable(int column, int line) const {
  return em_.state.blockState == block_states::kBlck || em_.Screen().Unprotected(column, line);
}

// Nothing goes to the host: the local parser edits the screen until a transmit.
void VipFamily::TypedInBlock(std::uint8_t byte, KeySender& keys) {
  ScreenBuffer& screen = em_.Screen();
  const int column = screen.WhereX();
  const int line = screen.WhereY();
  const int columns = screen.TerminalColumns();
  const int lines = screen.TerminalLines();
  if (byte == kHt || byte == kBs || byte == kLf || byte == kCr) {
    if (byte == kLf && line >= lines) {
      em_.FlushAll();
      screen.GotoXY(column, 1);
    } else {
      keys.Inject(byte);
    }
    return;
  }
  if (!Writable(column, line)) {
    keys.Beep();
    return;
  }
  if (byte == kDel) {
    keys.Inject(kEsc);
    keys.Inject('[');
    keys.Inject('P');
  } else {
    keys.Inject(byte);
  }
  if (!keys.AutoTab()) return;
  if (column < columns) {
    if (!screen.Unprotected(column + 1, line)) keys.Inject(kHt);
  } else if (line < lines && !screen.Unprotected(1, line + 1)) {
    // Writing the last column went on to column 1 of the next line: the field goes on
    // there, or the cursor goes to the next field.
    keys.Inject(kHt);
  }
}

}  // namespace zel
