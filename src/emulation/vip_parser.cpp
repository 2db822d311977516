#include "emulation/vip_parser.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <utility>
#include <string>
#include <string_view>

#include "emulation/control_bytes.h"
#include "emulation/emulation.h"
#include "emulation/vip_family.h"
#include "terminal/screen_buffer.h"

namespace zel {
namespace tt = terminal_types;
namespace bs = block_states;

namespace {

using namespace control_bytes;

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

// What an ESC s letter adds: a display attribute bit and a field bit; clear: the letters
// that take every bit away. nullopt for a letter that changes nothing.
struct FieldLetter {
  std::uint8_t attr = 0;
  std::uint16_t field = 0;
  bool clear = false;
};
std::optional<FieldLetter> FieldLetterOf(std::uint8_t letter) {
  switch (letter) {
    case 'D': case 'd': case '_': return FieldLetter{kAttrUnderline, 0};
    case 'H': case 'h': return FieldLetter{kAttrInvisible, 0};
    case 'I': case 'i': return FieldLetter{kAttrReverse, 0};
    // A dim field is shown dim, and ends where the dim bit changes.
    case 'J': case 'j': return FieldLetter{kAttrDim2, kFieldDim};
    case 'L': case 'l': return FieldLetter{kAttrHigh, 0};
    case 'U': case 'u': return FieldLetter{0, kFieldUnprotected};
    case 'P': case 'R': case 'r': return FieldLetter{0, 0, true};
    default: return std::nullopt;
  }
}

// The field bits that are part of a cell's attribute for ESC s.
constexpr std::uint16_t kFieldKind = kFieldUnprotected | kFieldDim;

bool RunIsBlank(const ScreenBuffer& screen, int line, int first, int last) {
  const std::uint8_t* chars = screen.RowChars(line - 1);
  return std::all_of(chars + first - 1, chars + last, [](std::uint8_t c) { return c == kBlank; });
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
  // Text in runs; the control bytes and sequences between them as they come, without the run
  // loop's work for each (no VIP byte changes the type or starts a line input).
  std::size_t done = 0;
  while (done < count) {
    const EmulationState& st = em_.state;
    const std::uint8_t byte = raw[done];
    const bool text = !st.sequenceActive && !st.escapeSeen && shown[done] >= 0x20 && byte != kDel;
    if (text) {
      if (const std::size_t taken = TextRun(raw + done, shown + done, count - done)) {
        done += taken;
        continue;
      }
    }
    // NUL bytes never reach a parser; an ESC here came from the line.
    if (byte != 0) {
      if (byte == kEsc) em_.escapeFromLine = true;
      ParseByte(byte, shown[done]);
    }
    ++done;
    // The action command after an ESC % marker is the receive path's to collect; a transmit
    // may have waited for the host while the window closed.
    if (em_.actionPending || em_.SessionEnding()) break;
  }
  return done;
}

std::size_t VipParser::TextRun(const std::uint8_t* raw, const std::uint8_t* shown, std::size_t count) {
  if (em_.state.insertMode && FormState()) return 0;
  if (FormState()) {
    // A form's text in runs that stay on their line: the last cell of the screen is
    // written byte by byte (a form does not roll).
    const int room = em_.Screen().TerminalColumns() - 1 - em_.WriteColumn() -
                     static_cast<int>(em_.PendingText().size());
    if (room <= 0) return 0;
    count = std::min(count, static_cast<std::size_t>(room));
  }
  // Every control byte of the VIP writes the pending text first.
  return em_.TakePrintableRun(raw, shown, count, Emulation::Margin::AtLastColumn, true);
}

void VipParser::LocalInput(std::uint8_t byte) {
  if (byte == 0) return;  // as NUL never reaches a parser from the line
  const std::uint8_t shown = receiveTable_->Translate(byte);
  em_.rawByte = byte;
  em_.shownByte = shown;
  if (byte == kEsc) em_.escapeFromLine = false;
  ParseByte(byte, shown);
  // The next key is checked at the cell after what this one wrote.
  if (!em_.PendingText().empty()) {
    em_.AppendPendingToLog();
    em_.FlushPendingText();
  }
  em_.TakeCaretTime();
}

void VipParser::Printable(std::uint8_t shown) {
  if (FormState() && !em_.state.statusWriteMode && AtLastCell()) {
    WriteLastCellOfForm(shown);
    return;
  }
  if (em_.state.insertMode && FormState() && !em_.state.statusWriteMode) {
    // The cell the character goes to is the one after the text still pending.
    em_.AppendPendingToLog();
    em_.FlushPendingText();
    const ScreenBuffer& screen = em_.Screen();
    if (screen.Unprotected(screen.WhereX(), screen.WhereY())) {
      InsertInField(shown);
      return;
    }
  }
  em_.TakePrintable(shown, Emulation::Margin::AtLastColumn);
}

bool VipParser::AtLastCell() const {
  const ScreenBuffer& screen = em_.Screen();
  return screen.WhereY() == screen.TerminalLines() &&
         em_.WriteColumn() + static_cast<int>(em_.PendingText().size()) >= screen.TerminalColumns();
}

void VipParser::WriteLastCellOfForm(std::uint8_t shown) {
  em_.AppendPendingToLog();
  em_.FlushPendingText();
  const char c = static_cast<char>(shown);
  // A form does not roll: the cursor goes on to the first cell, as the VIP's moves wrap.
  em_.WriteWithRendition(std::string_view(&c, 1), true);
  em_.Screen().GotoXY(1, 1);
  em_.FlushAll();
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
      if (raw >= kUs) {
        const char c = static_cast<char>(shown);
        WriteShown(std::string_view(&c, 1));
      }
      break;
  }
  em_.EndControl(before);
}

void VipParser::ShowUnknownEscape(std::uint8_t shown) {
  const char text[] = {static_cast<char>(kEsc), static_cast<char>(shown)};
  WriteShown(std::string_view(text, sizeof text));
}

void VipParser::WriteShown(std::string_view text) {
  if (!FormState()) {
    em_.WriteWithRendition(text);
    return;
  }
  // In a form each character on its own, so that the last cell does not roll the screen.
  const ScreenBuffer& screen = em_.Screen();
  for (const char c : text) {
    const bool lastCell =
        screen.WhereX() == screen.TerminalColumns() && screen.WhereY() == screen.TerminalLines();
    em_.WriteWithRendition(std::string_view(&c, 1), lastCell);
    if (lastCell) em_.Screen().GotoXY(1, 1);
  }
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
    case 'e': {
      const bool graphics = r.Has(Rendition::kGraphics);
      r.DisplayOff();
      if (vip7800 && graphics) ModesChanged();
      break;
    }
    case '4': r.Set(Rendition::kBold); break;
    case '5': r.Set(Rendition::kReverse); break;
    case '6': r.Set(Rendition::kBlink); break;
    case '7': r.Set(Rendition::kUnderline); break;
    case 'A': em_.CursorUp(); break;
    case 'B': em_.CursorDown(); break;
    case 'C': em_.CursorRight(); break;
    case 'D': em_.CursorLeft(); break;
    case 'F':
    case 'G':
      r.Set(Rendition::kGraphics, raw == 'F');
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
  const std::optional<FieldLetter> change = FieldLetterOf(letter);
  if (!change) return;
  ScreenBuffer& screen = em_.Screen();
  const int columns = screen.TerminalColumns();
  if (screen.WhereX() > columns) {
    const int line = screen.WhereY() < screen.TerminalLines() ? screen.WhereY() + 1 : 1;
    screen.GotoXY(1, line);
  }
  const int line = screen.WhereY();
  const int first = screen.WhereX();
  // The run: the cells from the cursor with the cursor cell's attribute and kind of field.
  const std::uint8_t* attrs = screen.RowAttrs(line - 1);
  const std::uint16_t* words = screen.RowFields(line - 1);
  const std::uint8_t old = attrs[first - 1];
  const std::uint16_t oldKind = words[first - 1] & kFieldKind;
  int last = first;
  while (last < columns && attrs[last] == old && (words[last] & kFieldKind) == oldKind) ++last;
  const int count = last - first + 1;
  const std::uint8_t changed = change->clear ? std::uint8_t{0} : static_cast<std::uint8_t>(old | change->attr);
  if (change->clear) {
    screen.WriteFieldRun(0, first, line, count);
  } else if (change->field != 0) {
    screen.ChangeFieldBits(change->field, true, first, line, count);
  }
  if (changed == old) return;
  screen.WriteAttrRun(changed, first, line, count);
  // Blanks that are neither reversed nor underlined, before or after, look the same: the
  // attribute is only stored.
  constexpr std::uint8_t kSeenOnBlanks = kAttrReverse | kAttrUnderline;
  if (((old | changed) & kSeenOnBlanks) == 0 && RunIsBlank(screen, line, first, last)) return;
  std::array<std::uint8_t, ScreenBuffer::kMaxColumns> text{};
  std::memcpy(text.data(), screen.RowChars(line - 1) + first - 1, static_cast<std::size_t>(count));
  RewriteCells(first, line, text.data(), count);
}

void VipParser::RewriteCells(int column, int line, const std::uint8_t* bytes, int count) {
  ScreenBuffer& screen = em_.Screen();
  const CellPosition cursor = em_.Cursor();
  const std::uint8_t currentAttr = screen.CurrentAttr();
  count = std::min(count, screen.TerminalColumns() - column + 1);
  // One write for each run of cells that share an attribute.
  for (int done = 0; done < count;) {
    const std::uint8_t attr = screen.GetCellAttr(column + done, line);
    int run = 1;
    while (done + run < count && screen.GetCellAttr(column + done + run, line) == attr) ++run;
    screen.GotoXY(column + done, line);
    screen.SetCurrentAttr(attr);
    screen.WriteInLine(bytes + done, run);
    done += run;
  }
  screen.SetCurrentAttr(currentAttr);
  screen.GotoXY(cursor.column, cursor.line);
}

void VipParser::CursorReport() {
  // Where the cursor is now, answered after the pause the terminal makes.
  const CellPosition cursor = em_.Cursor();
  std::string answer = {static_cast<char>(kEsc), 'f',
                        static_cast<char>(cursor.column + kAddressOffset),
                        static_cast<char>(cursor.line + kAddressOffset)};
  em_.AnswerAfter(kReportPauseMs, std::move(answer));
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
      if (st.blockState == bs::kForm) family_.fieldCursor = em_.Cursor();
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

void VipParser::ClearField(int column, int line, int length, int trailingBlanks) {
  ScreenBuffer& screen = em_.Screen();
  const CellPosition cursor = em_.Cursor();
  screen.GotoXY(column, line);
  screen.FillChars(length - trailingBlanks, screen.GetCellAttr(column, line));
  screen.GotoXY(cursor.column, cursor.line);
}

void VipParser::ClearFieldUnderCursor() {
  const CellPosition cursor = em_.Cursor();
  const FieldSpan field = em_.Screen().FieldAt(cursor.column, cursor.line, FieldReach::Line);
  if (field.length > 0) ClearField(field.column, field.line, field.length, field.trailingBlanks);
}

void VipParser::ClearFieldsToEndOfScreen() {
  const ScreenBuffer& screen = em_.Screen();
  const CellPosition cursor = em_.Cursor();
  // The walk starts at the cursor: a field the cursor stands in is cleared from there on.
  for (const FieldSpan& field : screen.FieldsIn(cursor.column, cursor.line, screen.TerminalColumns(),
                                                 screen.TerminalLines(), FieldReach::Line)) {
    ClearField(field.column, field.line, field.length, field.trailingBlanks);
  }
}

void VipParser::DeleteInField() {
  if (!FormState()) return;
  const ScreenBuffer& screen = em_.Screen();
  const CellPosition cursor = em_.Cursor();
  const FieldSpan field = screen.FieldAt(cursor.column, cursor.line, FieldReach::Line);
  if (field.length == 0) return;
  // The rest of the field moves one cell left; a blank comes in at its end.
  std::array<std::uint8_t, ScreenBuffer::kMaxColumns> text{};
  const int count = field.column + field.length - cursor.column;
  for (int i = 0; i + 1 < count; ++i) {
    text[static_cast<std::size_t>(i)] = screen.GetCellChar(cursor.column + i + 1, cursor.line);
  }
  text[static_cast<std::size_t>(count - 1)] = kBlank;
  RewriteCells(cursor.column, cursor.line, text.data(), count);
}

void VipParser::InsertInField(std::uint8_t shown) {
  const ScreenBuffer& screen = em_.Screen();
  const CellPosition cursor = em_.Cursor();
  const FieldSpan field = screen.FieldAt(cursor.column, cursor.line, FieldReach::Line);
  if (field.length == 0) return;
  // The rest of the field moves one cell right; its last character drops off.
  std::array<std::uint8_t, ScreenBuffer::kMaxColumns> text{};
  const int count = field.column + field.length - 1 - cursor.column;
  for (int i = 0; i < count; ++i) {
    text[static_cast<std::size_t>(i)] = screen.GetCellChar(cursor.column + i, cursor.line);
  }
  if (count > 0) RewriteCells(cursor.column + 1, cursor.line, text.data(), count);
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
  // The characters that move are written with attribute 0, as protected cells; the last
  // column stays as it was.
  const std::uint8_t currentAttr = screen.CurrentAttr();
  screen.SetCurrentAttr(0);
  screen.WriteInLine(text.data(), count);
  screen.WriteFieldRun(0, cursor.column, cursor.line, count);
  screen.SetCurrentAttr(currentAttr);
  screen.GotoXY(cursor.column, cursor.line);
}

// ---------------------------------------------------------------- block transmit

void VipParser::TransmitBlock() {
  // The whole message is read from the screen before its first byte goes out: a write may
  // wait for a host that reads nothing, the window may close meanwhile and the screen be freed.
  const std::string message = TransmitMessage();
  family_.fieldCursor = em_.Cursor();
  em_.SendToHost(message);
}

std::string VipParser::TransmitMessage() const {
  const ScreenBuffer& screen = em_.Screen();
  const EmulationState& st = em_.state;
  const int columns = screen.TerminalColumns();
  std::string message;
  const char end = static_cast<char>(st.blockState != bs::kChar ? kEot : kCr);
  if (!screen.Allocated()) return std::string(1, end);
  CellPosition first{1, 1};
  CellPosition last{columns, screen.TerminalLines()};
  if (st.blockState != bs::kForm) {
    // Both ends on the screen, whatever size it had when the field cursor was kept.
    const auto onScreen = [&](const CellPosition& p) {
      return CellPosition{std::clamp(p.column, 1, last.column), std::clamp(p.line, 1, last.line)};
    };
    first = onScreen(family_.fieldCursor);
    last = onScreen(em_.Cursor());
    if (last.line < first.line || (last.line == first.line && last.column < first.column)) {
      std::swap(first, last);
    }
  }
  bool firstField = true;
  int previousBlanks = 0;
  CellPosition at = first;
  while (at.line < last.line || (at.line == last.line && at.column <= last.column)) {
    // The protected cells up to the next field, a row at a time.
    const std::uint16_t* row = screen.RowFields(at.line - 1);
    const int rowEnd = at.line == last.line ? last.column : columns;
    while (at.column <= rowEnd && (row[at.column - 1] & kFieldUnprotected) == 0) ++at.column;
    if (at.column > rowEnd) {
      at = {1, at.line + 1};
      continue;
    }
    FieldSpan field = screen.FieldAt(at.column, at.line, FieldReach::Screen);
    if (field.column != at.column || field.line != at.line) {
      // The range starts within this field: it is taken from the range's first cell.
      const int skipped = (at.line - field.line) * columns + at.column - field.column;
      field.length -= skipped;
      field.trailingBlanks = std::min(field.trailingBlanks, field.length);
      field.column = at.column;
      field.line = at.line;
      field.word = screen.GetFieldWord(at.column, at.line);
    }
    if (!firstField) message.push_back(static_cast<char>(previousBlanks > 0 ? kHt : kUs));
    AppendField(field, message);
    firstField = false;
    previousBlanks = field.trailingBlanks;
    // On after the field, which may have run past the range's end.
    const int next = (field.line - 1) * columns + field.column - 1 + field.length;
    at = {next % columns + 1, next / columns + 1};
  }
  message.push_back(end);
  return message;
}

void VipParser::AppendField(const FieldSpan& field, std::string& message) const {
  // A dim field goes right-aligned: its trailing blanks first.
  if ((field.word & kFieldDim) != 0) {
    message.append(static_cast<std::size_t>(field.trailingBlanks), ' ');
  }
  const std::string text = em_.Screen().FieldText(field);
  const std::size_t kept = text.size() - static_cast<std::size_t>(field.trailingBlanks);
  for (std::size_t i = 0; i < kept; ++i) {
    message.push_back(static_cast<char>(sendTable_->Translate(static_cast<std::uint8_t>(text[i]))));
  }
}

}  // namespace zel
