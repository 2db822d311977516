#include "emulation/vip_parser.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <string>
#include <string_view>

#include "emulation/emulation.h"
#include "emulation/vip_fields.h"
#include "terminal/screen_buffer.h"

namespace zel {
namespace tt = terminal_types;
namespace bs = block_states;
namespace fields = vip_fields;

namespace {

constexpr std::uint8_t kStx = 0x02;
constexpr std::uint8_t kEtx = 0x03;
constexpr std::uint8_t kEot = 0x04;
constexpr std::uint8_t kEnq = 0x05;
constexpr std::uint8_t kBel = 0x07;
constexpr std::uint8_t kBs = 0x08;
constexpr std::uint8_t kHt = 0x09;
constexpr std::uint8_t kLf = 0x0A;
constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kUs = 0x1F;
constexpr std::uint8_t kDel = 0x7F;
constexpr std::uint8_t kBlank = 0x20;
constexpr char kBlankChar = ' ';
constexpr std::uint8_t kGrave = 0x60;
constexpr int kAddressOffset = 31;

// ESC f: each byte 31 above its value; a control byte or a value beyond the screen gives 1.
int AddressValue(std::uint8_t byte, int limit) {
  if (byte < 0x20) return 1;
  const int value = byte - kAddressOffset;
  return value > limit ? 1 : value;
}

// The attribute bit an ESC s letter adds; 0 for the letters that clear every bit; nullopt
// for a letter that changes nothing.
std::optional<std::uint8_t> FieldAttributeBit(std::uint8_t letter) {
  switch (letter) {
    case 'D': case 'd': case '_': return kAttrUnderline;
    case 'H': case 'h': return kAttrInvisible;
    case 'I': case 'i': return kAttrReverse;
    case 'J': case 'j': return kAttrDim2;
    case 'L': case 'l': return kAttrHigh;
    case 'U': case 'u': return kAttrUnprotected;
    case 'P': case 'R': case 'r': return std::uint8_t{0};
    default: return std::nullopt;
  }
}

bool RunIsBlank(const ScreenBuffer& screen, int line, int first, int last) {
  for (int column = first; column <= last; ++column) {
    if (screen.GetCellChar(column, line) != kBlank) return false;
  }
  return true;
}

}  // namespace

bool VipParser::FormState() const {
  return em_.TerminalType() == tt::kVip7800 && em_.state.blockState == bs::kForm;
}

void VipParser::ModesChanged() { em_.Session().RefreshStatusLine(); }

// ---------------------------------------------------------------- bytes

void VipParser::ParseByte(std::uint8_t raw, std::uint8_t shown) {
  const EmulationState& st = em_.state;
  if (st.sequenceActive) {
    SequenceByte(raw);
  } else if (st.escapeSeen) {
    EscapeByte(raw, shown);
  } else if (shown < 0x20 || raw == kDel) {
    ControlByte(raw, shown);
  } else {
    Printable(shown);
  }
}

std::size_t VipParser::ParseMany(const std::uint8_t* raw, const std::uint8_t* shown,
                                 std::size_t count) {
  const EmulationState& st = em_.state;
  if (st.sequenceActive || st.escapeSeen || (st.insertMode && FormState())) return 0;
  // Every control byte of the VIP writes the pending text first.
  return em_.TakePrintableRun(raw, shown, count, Emulation::Margin::AtLastColumn, true);
}

void VipParser::Printable(std::uint8_t shown) {
  if (em_.state.insertMode && FormState() && !em_.state.statusWriteMode) {
    // The cell the character goes to is the one after the text still pending.
    em_.AppendPendingToLog();
    em_.FlushPendingText();
    const ScreenBuffer& screen = em_.Screen();
    if (fields::Unprotected(screen, screen.WhereX(), screen.WhereY())) {
      InsertInField(shown);
      return;
    }
  }
  em_.TakePrintable(shown, Emulation::Margin::AtLastColumn);
}

void VipParser::ControlByte(std::uint8_t raw, std::uint8_t shown) {
  const CellPosition before = em_.BeginControl();
  switch (raw) {
    case kEot: break;
    case kEnq: em_.SendAnswerback(); break;
    case kBel: em_.Beep(); break;
    case kBs: em_.CursorLeftStop(); break;
    case kHt: em_.Tab(); break;
    case kCr: em_.CarriageReturn(); break;
    case kLf: em_.LineFeed(); break;
    case kEsc: em_.state.escapeSeen = true; break;
    default:
      // US, DEL and bytes the receive table made controls are shown as characters.
      if (raw >= kUs) em_.WriteWithRendition(std::string(1, static_cast<char>(shown)));
      break;
  }
  em_.EndControl(before);
}

void VipParser::ShowUnknownEscape(std::uint8_t shown) {
  const char text[] = {static_cast<char>(kEsc), static_cast<char>(shown)};
  em_.WriteWithRendition(std::string_view(text, sizeof text));
}

void VipParser::EscapeByte(std::uint8_t raw, std::uint8_t shown) {
  EmulationState& st = em_.state;
  Rendition& r = st.rendition;
  const CellPosition before = em_.BeginControl();
  const bool vip7800 = em_.TerminalType() == tt::kVip7800;
  switch (raw) {
    case kStx:
    case kEtx:
    case kBlank:
    case 'I':
    case 'M':
    case 'X':
    case 'Y':
    case 'a':
    case 'b':
    case 'd':
    case 'p':
    case 't':
    case 'z':
      break;
    case kEnq:
    case 'Z': em_.SendAnswerback(); break;
    case '%': em_.MarkAction(); break;
    case '3':
    case 'e': r.DisplayOff(); break;
    case '4': r.bold = true; break;
    case '5': r.reverse = true; break;
    case '6': r.blink = true; break;
    case '7': r.underline = true; break;
    case 'A': em_.CursorUp(); break;
    case 'B': em_.CursorDown(); break;
    case 'C': em_.CursorRight(); break;
    case 'D': em_.CursorLeft(); break;
    case 'F':
    case 'G':
      r.graphics = raw == 'F';
      // The VIP7800's status line shows the graphics rendition.
      if (vip7800) ModesChanged();
      break;
    case 'H': em_.Home(); break;
    case 'J':
      if (FormState()) {
        ClearFieldsToEndOfScreen();
      } else {
        em_.EraseToEndOfScreen();
      }
      break;
    case 'K':
      if (FormState()) {
        ClearFieldUnderCursor();
      } else {
        em_.EraseToEndOfLine();
      }
      break;
    case 'O': st.statusWriteMode = false; break;
    case 'c':
      em_.FullReset();
      ModesChanged();
      break;
    case 'f': st.StartCollecting(raw, 2); break;
    case 'i': TransmitBlock(); break;
    case 'k':
      st.blockState = bs::kChar;
      ModesChanged();
      break;
    case 'l':
    case 'm':
      st.localEcho = raw == 'l';
      ModesChanged();
      break;
    case 'n': CursorReport(); break;
    case 'q':
    case 'r':
      st.rollMode = raw == 'r';
      ModesChanged();
      break;
    case 's': st.StartCollecting(raw, 1); break;
    case 'v':
      st.statusWriteMode = false;
      st.statusWriteText.clear();
      break;
    case 'w':
      st.statusWriteMode = true;
      st.statusWriteText.assign(1, kBlankChar);
      break;
    case '[': st.StartCollecting(raw, kMaxCsiBytes); break;
    case kGrave: {
      const bool wasInserting = st.insertMode;
      em_.ClearAndHome();
      if (wasInserting) ModesChanged();
      break;
    }
    default: ShowUnknownEscape(shown); break;
  }
  st.escapeSeen = false;
  em_.EndControl(before);
}

void VipParser::SequenceByte(std::uint8_t raw) {
  EmulationState& st = em_.state;
  // No byte abandons a VIP sequence: each is stored.
  if (st.sequenceLength >= 0 && st.sequenceLength < EmulationState::kParamBytes) {
    st.sequenceParams[static_cast<std::size_t>(st.sequenceLength)] = raw;
  }
  ++st.sequenceLength;
  const CellPosition before = em_.Cursor();
  if (st.sequenceIntro == '[') {
    // The first byte that is a command ends the sequence; bytes before it are skipped.
    const bool ended = CsiCommand(raw) || --st.sequenceRemaining <= 0;
    if (!ended) return;
  } else if (--st.sequenceRemaining > 0) {
    return;
  }
  st.sequenceActive = false;
  st.escapeSeen = false;
  if (st.sequenceIntro == 'f') CursorAddress();
  if (st.sequenceIntro == 's') FieldAttribute(st.sequenceParams[0]);
  em_.EndControl(before);
}

// ---------------------------------------------------------------- collected sequences

void VipParser::CursorAddress() {
  const ScreenBuffer& screen = em_.Screen();
  const EmulationState& st = em_.state;
  const int column = AddressValue(st.sequenceParams[0], screen.TerminalColumns());
  const int line = AddressValue(st.sequenceParams[1], screen.TerminalLines());
  em_.CursorAddress(column, line);
}

void VipParser::FieldAttribute(std::uint8_t letter) {
  const std::optional<std::uint8_t> bit = FieldAttributeBit(letter);
  if (!bit) return;
  ScreenBuffer& screen = em_.Screen();
  const int columns = screen.TerminalColumns();
  if (screen.WhereX() > columns) {
    const int line = screen.WhereY() < screen.TerminalLines() ? screen.WhereY() + 1 : 1;
    screen.GotoXY(1, line);
  }
  const int line = screen.WhereY();
  const int first = screen.WhereX();
  // The run: the cells from the cursor that have the cursor cell's attribute.
  const std::uint8_t old = screen.GetCellAttr(first, line);
  int last = first;
  while (last < columns && screen.GetCellAttr(last + 1, line) == old) ++last;
  const std::uint8_t changed = *bit == 0 ? std::uint8_t{0} : static_cast<std::uint8_t>(old | *bit);
  const std::uint8_t difference = old ^ changed;
  const int count = last - first + 1;
  // What does not change the picture is only stored: the field bit alone, or blanks that
  // are neither reversed nor underlined before or after (a blank shows no other attribute).
  constexpr std::uint8_t kSeenOnBlanks = kAttrReverse | kAttrUnderline;
  const bool unseen = (difference & ~kAttrUnprotected) == 0 ||
                      (((old | changed) & kSeenOnBlanks) == 0 && RunIsBlank(screen, line, first, last));
  screen.WriteAttrRun(changed, first, line, count);
  if (unseen) return;
  std::array<std::uint8_t, ScreenBuffer::kMaxColumns> text{};
  for (int i = 0; i < count; ++i) text[static_cast<std::size_t>(i)] = screen.GetCellChar(first + i, line);
  fields::RewriteCells(screen, line, first, text.data(), count);
}

void VipParser::CursorReport() {
  em_.PumpWait(kReportPauseMs);
  const CellPosition cursor = em_.Cursor();
  HostLine& host = em_.Host();
  host.WriteChar(kEsc);
  host.WriteChar('f');
  host.WriteChar(static_cast<std::uint8_t>(cursor.column + kAddressOffset));
  host.WriteChar(static_cast<std::uint8_t>(cursor.line + kAddressOffset));
}

bool VipParser::CsiCommand(std::uint8_t command) {
  EmulationState& st = em_.state;
  const bool vip7800 = em_.TerminalType() == tt::kVip7800;
  switch (command) {
    case '8':
      if (vip7800) em_.Host().WriteChar(kEtx);
      return true;
    case 'A':
    case 'B':
    case 'd':
    case 'e':
    case 'i':
    case 'j':
    case 'x':
      return true;
    case 'E':
    case 'F':
    case 'h':
      st.blockState = command == 'E' ? bs::kChar : command == 'F' ? bs::kBlck : bs::kForm;
      ModesChanged();
      return true;
    case 'l':
      st.blockState = bs::kText;
      st.localEcho = true;
      ModesChanged();
      return true;
    case 'H': em_.Home(); return true;
    case 'I':
    case 'J':
      st.insertMode = command == 'I';
      ModesChanged();
      return true;
    case 'L': em_.InsertLines(1); return true;
    case 'M': em_.DeleteLines(1); return true;
    case 'N': em_.SetDefaultTabStops(); return true;
    case 'P': DeleteInField(); return true;
    case 'Q': DeleteCharacter(); return true;
    case 'W':
      if (st.blockState == bs::kForm) st.fieldCursor = em_.Cursor();
      st.keyboardLocked = false;
      ModesChanged();
      return true;
    case 'X':
      st.keyboardLocked = true;
      ModesChanged();
      return true;
    case 'Z': em_.BackTab(); return true;
    case 'g': em_.ClearAllTabStops(); return true;
    case 'p': em_.SetTabStop(); return true;
    case 'y':
      if (vip7800) em_.Host().WriteString("\x1b[y7801  T C");
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------- form editing

void VipParser::ClearFieldUnderCursor() {
  ScreenBuffer& screen = em_.Screen();
  const std::optional<fields::LineField> field = fields::FieldAt(screen, screen.WhereX(), screen.WhereY());
  if (!field) return;
  const CellPosition cursor = em_.Cursor();
  const int filled = field->Length() - fields::TrailingBlanks(screen, *field);
  screen.GotoXY(field->first, field->line);
  screen.FillChars(filled, screen.GetCellAttr(field->first, field->line));
  screen.GotoXY(cursor.column, cursor.line);
}

void VipParser::ClearFieldsToEndOfScreen() {
  ScreenBuffer& screen = em_.Screen();
  const CellPosition cursor = em_.Cursor();
  const int columns = screen.TerminalColumns();
  // The walk starts at the cursor: a field the cursor stands in is cleared from there on.
  int column = cursor.column;
  for (int line = cursor.line; line <= screen.TerminalLines(); ++line, column = 1) {
    while (column <= columns) {
      const std::optional<fields::LineField> field = fields::FieldFrom(screen, column, line);
      if (!field) {
        ++column;
        continue;
      }
      const int filled = field->Length() - fields::TrailingBlanks(screen, *field);
      screen.GotoXY(field->first, line);
      screen.FillChars(filled, screen.GetCellAttr(field->first, line));
      column = field->last + 1;
    }
  }
  screen.GotoXY(cursor.column, cursor.line);
}

void VipParser::DeleteInField() {
  if (!FormState()) return;
  ScreenBuffer& screen = em_.Screen();
  const CellPosition cursor = em_.Cursor();
  const std::optional<fields::LineField> field = fields::FieldAt(screen, cursor.column, cursor.line);
  if (!field) return;
  std::array<std::uint8_t, ScreenBuffer::kMaxColumns> text{};
  const int count = field->last - cursor.column + 1;
  for (int i = 0; i + 1 < count; ++i) {
    text[static_cast<std::size_t>(i)] = screen.GetCellChar(cursor.column + i + 1, cursor.line);
  }
  text[static_cast<std::size_t>(count - 1)] = kBlank;
  fields::RewriteCells(screen, cursor.line, cursor.column, text.data(), count);
}

void VipParser::InsertInField(std::uint8_t shown) {
  ScreenBuffer& screen = em_.Screen();
  const CellPosition cursor = em_.Cursor();
  const std::optional<fields::LineField> field = fields::FieldAt(screen, cursor.column, cursor.line);
  if (!field) return;
  // The rest of the field moves one cell right; its last character drops off.
  std::array<std::uint8_t, ScreenBuffer::kMaxColumns> text{};
  const int count = field->last - cursor.column;
  for (int i = 0; i < count; ++i) {
    text[static_cast<std::size_t>(i)] = screen.GetCellChar(cursor.column + i, cursor.line);
  }
  if (count > 0) fields::RewriteCells(screen, cursor.line, cursor.column + 1, text.data(), count);
  // The character itself is written as any received text is, and moves the cursor on.
  em_.TakePrintable(shown, Emulation::Margin::AtLastColumn);
  em_.AppendPendingToLog();
  em_.FlushPendingText();
}

void VipParser::DeleteCharacter() {
  ScreenBuffer& screen = em_.Screen();
  const CellPosition cursor = em_.Cursor();
  const int columns = screen.TerminalColumns();
  if (cursor.column >= columns) return;
  std::array<std::uint8_t, ScreenBuffer::kMaxColumns> text{};
  const int count = columns - cursor.column;
  for (int i = 0; i < count; ++i) {
    text[static_cast<std::size_t>(i)] = screen.GetCellChar(cursor.column + i + 1, cursor.line);
  }
  // The characters that move are written with attribute 0; the last column stays as it was.
  const std::uint8_t currentAttr = screen.CurrentAttr();
  screen.SetCurrentAttr(0);
  screen.WriteInLine(text.data(), count);
  screen.SetCurrentAttr(currentAttr);
  screen.GotoXY(cursor.column, cursor.line);
}

// ---------------------------------------------------------------- block transmit

void VipParser::TransmitBlock() {
  const ScreenBuffer& screen = em_.Screen();
  EmulationState& st = em_.state;
  const CellPosition cursor = em_.Cursor();
  fields::Cell first{1, 1};
  fields::Cell last{screen.TerminalColumns(), screen.TerminalLines()};
  if (st.blockState != bs::kForm) {
    // Both ends on the screen, whatever size it had when the field cursor was kept.
    const auto onScreen = [&](const CellPosition& p) {
      return fields::Cell{std::clamp(p.column, 1, last.column), std::clamp(p.line, 1, last.line)};
    };
    first = onScreen(st.fieldCursor);
    last = onScreen(cursor);
    if (fields::Before(last, first)) std::swap(first, last);
  }
  HostLine& host = em_.Host();
  fields::RangeFields range(screen, first, last);
  bool firstField = true;
  int previousBlanks = 0;
  while (const std::optional<fields::RangeField> field = range.Next()) {
    const int blanks = field->TrailingBlanks();
    if (!firstField) host.WriteChar(previousBlanks > 0 ? kHt : kUs);
    // A dim field goes right-aligned: its trailing blanks first.
    if (field->dim) {
      for (int i = 0; i < blanks; ++i) host.WriteChar(kBlank);
    }
    const std::size_t kept = field->text.size() - static_cast<std::size_t>(blanks);
    for (std::size_t i = 0; i < kept; ++i) {
      host.WriteChar(sendTable_->Translate(static_cast<std::uint8_t>(field->text[i])));
    }
    firstField = false;
    previousBlanks = blanks;
  }
  host.WriteChar(st.blockState != bs::kChar ? kEot : kCr);
  st.fieldCursor = cursor;
}

}  // namespace zel
