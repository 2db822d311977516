#include "emulation/emulation.h"

#include <algorithm>

#include "platform/clock.h"
#include "terminal/byte_runs.h"
#include "terminal/colour_slots.h"
#include "terminal/screen_buffer.h"
#include "terminal/pump.h"

namespace zel {
namespace tt = terminal_types;
namespace {

constexpr std::uint8_t kBlank = 0x20;
constexpr std::uint8_t kBackspace = 0x08;
constexpr std::uint8_t kLineFeed = 0x0A;
constexpr int kTabInterval = 8;
// ClearAllTabStops goes from column 1 to this column and leaves stops further right alone.
constexpr int kClearedTabColumns = 81;

}  // namespace

Emulation::Emulation(ScreenBuffer& screen, Pump& pump, const Clock& clock,
                     ColourSlots& colours)
    : screen_(screen), pump_(pump), clock_(clock), colours_(colours) {
  SetDefaultTabStops();
  TypeInForce();
}

void Emulation::SetLinks(const ReceiveLinks& links) {
  // An absent link is replaced by an object that stands in for it, so the pointers are used
  // without a null test. The links given are kept by pointer and must outlive their use here.
  script_ = links.script != nullptr ? links.script : &nullScript_;
  actions_ = links.actions != nullptr ? links.actions : &nullActions_;
  print_ = links.print != nullptr ? links.print : &nullPrint_;
  lines_ = links.lines != nullptr ? links.lines : &nullLines_;
  session_ = links.session != nullptr ? links.session : &nullSession_;
  // The new session has to be told which type is in force.
  TypeInForce();
}

void Emulation::RegisterFamily(TerminalFamily& family) {
  families_.Register(family);
  TypeInForce();
}

// ---------------------------------------------------------------- terminal type

void Emulation::TypeInForce() {
  TerminalFamily& family = Family();
  rules_ = family.Rules(terminalType_);
  profile_ = &families_.Profile(terminalType_, vt220Limited_);
  textMap_ = family.TextMap();
  screen_.SetColourTerminal(rules_.colourTerminal);
  screen_.SetTextKeepsColours(rules_.textTakesCellColour);
  screen_.SetUnicodeCells(rules_.unicodeCells);
  session_->TerminalTypeInForce(*profile_);
}

// Sets the type alone: unlike SelectTerminalType it calls no Leave or Enter, stores no setting and
// repaints nothing.
void Emulation::SetTerminalType(int type, bool vt220Limited) {
  terminalType_ = type;
  vt220Limited_ = vt220Limited;
  TypeInForce();
}

void Emulation::ApplyScreenSize(ScreenSize size) {
  if (size.lines != screen_.TerminalLines() || size.columns != screen_.TerminalColumns()) {
    screen_.SetBufferSize(size.lines, size.columns);
  }
}

ScreenSize Emulation::SelectTerminalType(int requested) {
  HoldDrawingForFrame();
  TypeChange change;
  change.from = terminalType_;
  change.requested = requested;
  change.vt220Limited = requested == tt::kRequestVt220Limited;
  change.type = change.vt220Limited ? tt::kVt100 : requested;
  change.size = {screen_.TerminalLines(), screen_.TerminalColumns()};
  // A request for no type, or for a number without a family, gives the VIP7200.
  if (!families_.HasFamily(change.type)) change.type = tt::kVip7200;
  TerminalFamily& before = Family();
  TerminalFamily& after = families_.For(change.type);
  if (&before != &after) before.Leave(change);
  terminalType_ = change.type;
  vt220Limited_ = change.vt220Limited;
  TypeInForce();
  after.Enter(change);
  session_->StoreTerminalTypeSetting(terminalType_, vt220Limited_);
  session_->RefreshMenuChecks();
  session_->MarkStatusLine();
  screen_.RepaintTerminalArea();
  ApplyScreenSize(change.size);
  return change.size;
}

// ---------------------------------------------------------------- text buffering

[[gnu::flatten]] std::size_t Emulation::TakePrintableRun(const std::uint8_t* raw,
                                                         const std::uint8_t* shown,
                                                         std::size_t count, Margin margin,
                                                         bool controlsFlush) {
  // Status text is not buffered here; returning 0 takes none of the bytes.
  if (state.statusWriteMode) return 0;
  std::size_t length = 0;
  // When both pointers are the same array, one scan settles both tests. The loop below handles a
  // translated copy, where the control test is on the shown byte and the DEL test on the raw one.
  if (raw == shown) {
    length = LeadingRun(raw, count, 0x20, 0x7F);
  } else {
    while (length < count && shown[length] >= 0x20 && raw[length] != 0x7F) ++length;
  }
  int lastFreeReach = LastFreeReach(margin);
  // A control byte (not NUL, which is skipped) follows and would write the run at once: the
  // run goes to the line log and the screen now, as BeginControl would send it.
  if (controlsFlush && length < count && length > 0 && raw[length] != 0 &&
      (shown[length] < 0x20 || raw[length] == 0x7F) && pendingText_.empty() && !lineInput.active &&
      WriteColumn() <= lastFreeReach &&
      length <= std::min(static_cast<std::size_t>(lastFreeReach - WriteColumn() + 1), kMaxText)) {
    const std::string_view run(reinterpret_cast<const char*>(shown), length);
    LogText().append(run);
    WriteWithRendition(run);
    AfterTextWritten();
    return length;
  }
  std::size_t taken = 0;
  while (taken < length) {
    // The column the next byte would take once the buffered text is written.
    const int reach = WriteColumn() + static_cast<int>(pendingText_.size());
    if (reach > lastFreeReach || pendingText_.size() >= kMaxText) {
      AtRightMargin(margin);
      // The wrap may have gone to a line of another size.
      lastFreeReach = LastFreeReach(margin);
      // One byte goes in without a further test, so each round makes progress even if the margin
      // left the cursor in the last column.
      pendingText_.push_back(static_cast<char>(shown[taken++]));
      continue;
    }
    // With the last free column at 80 and the next byte due at 75, six more bytes fit, unless the
    // buffer fills first.
    const std::size_t room = std::min(static_cast<std::size_t>(lastFreeReach - reach + 1),
                                      kMaxText - pendingText_.size());
    const std::size_t part = std::min(room, length - taken);
    pendingText_.append({reinterpret_cast<const char*>(shown + taken), part});
    taken += part;
  }
  return length;
}

void Emulation::AtRightMargin(Margin margin) {
  if (margin == Margin::AtLastColumn) {
    FlushAll();
    return;
  }
  if (!Family().AutoWrap()) {
    // The line goes on: what follows overwrites the last column.
    AppendPendingToLog();
    FlushPendingText();
    if (screen_.WrapPending()) screen_.GotoXY(screen_.WhereX(), screen_.WhereY());
    return;
  }
  FlushAll();
  if (screen_.WrapPending()) AutoWrap();
}

void Emulation::AutoWrap() {
  // CarriageReturn and LineFeed are not used, as they can end a line input and a wrap must not.
  screen_.GotoXY(1, screen_.WhereY());
  Index();
}

void Emulation::AppendPendingToLog() {
  if (pendingText_.empty()) return;
  // The text stays in pendingText_ for the screen. FlushPendingText has to follow before the log
  // is fed again, or the text would be logged twice.
  LogText().append(pendingText_);  // what fits of it
}

void Emulation::FlushPendingText() {
  if (pendingText_.empty()) return;
  // The text counts towards the line input before it is shown, and reaching max ends the input
  // first.
  if (lineInput.active) {
    lineInput.Append(pendingText_);
    if (static_cast<int>(lineInput.text.size()) >= lineInput.max) EndLineInput();
  }
  // After a full line the cursor can stand past the last column; the new text then starts on the
  // next line.
  if (screen_.WhereX() > screen_.TerminalColumns()) {
    CarriageReturn();
    LineFeed();
  }
  WriteWithRendition(pendingText_);
  // The text is in the line log already; it must not go there twice.
  pendingText_.clear();
  AfterTextWritten();
}

void Emulation::StartCaretDelay() { caretShowTick = clock_.NowMs() + kCaretDelayMs; }

void Emulation::AfterTextWritten() {
  if (rules_.newLineAtLineEnd &&
      (screen_.WrapPending() || screen_.WhereX() > screen_.TerminalColumns())) {
    NewLineAtLineEnd();
  }
}

void Emulation::NewLineAtLineEnd() {
  CarriageReturn();
  CursorDown();
  state.rendition.DisplayOff();
  EndLogLine();
}

void Emulation::EndLogLine() {
  AppendPendingToLog();
  // An empty line is not passed on and leaves the buffers as they are.
  if (LogText().empty()) return;
  // Two buffers take turns. The index flips first, so that clearing empties the new line's buffer
  // and the finished line stays readable for the three receivers.
  logIndex_ = 1 - logIndex_;
  LogText().clear();
  const std::string_view line = LastLogLine();
  lines_->LogLine(line);
  lines_->ScrollBackLine(line);
  lines_->CaptureLine(line);
}

void Emulation::FlushAll() {
  // The log comes first because FlushPendingText empties the buffer.
  EndLogLine();
  FlushPendingText();
}

[[gnu::flatten]] void Emulation::WriteWithRendition(std::string_view text, bool withinLine) {
  // Only the idle check shows the caret; once a write hid it, it stays hidden until then.
  if (caretShowTick == kCaretShown) session_->HideCaret();
  const Rendition& r = state.rendition;
  // The display flags are the attribute bits; invisible counts only where the rules say so.
  auto attr = static_cast<std::uint8_t>(r.display & ~Rendition::kInvisible);
  if (rules_.keptCellAttr != 0) {
    // A form keeps its look: the cell's own attribute is the starting value.
    attr |= static_cast<std::uint8_t>(screen_.GetCellAttr(screen_.WhereX(), screen_.WhereY()) &
                                      rules_.keptCellAttr);
  }
  if (rules_.writesInvisible) attr |= r.display & Rendition::kInvisible;
  screen_.SetCurrentAttr(attr);
  if (rules_.textTakesCellColour) {
    screen_.SetCurrentColour(screen_.GetCellColour(screen_.WhereX(), screen_.WhereY()));
  }
  const std::size_t count = std::min(text.size(), kMaxText);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  std::array<std::uint8_t, kMaxText> mapped;
  if (textMap_ != nullptr) [[unlikely]] {
    for (std::size_t i = 0; i < count; ++i) mapped[i] = (*textMap_)[bytes[i]];
    bytes = mapped.data();
  }
  if (rules_.writesWithinLine) {
    // Written within the line (the text buffering wraps it), maybe pushing the line right.
    if (state.insertMode) screen_.InsertCells(static_cast<int>(count));
    screen_.WriteInLine(bytes, static_cast<int>(count));
  } else if (withinLine) {
    screen_.WriteInLine(bytes, static_cast<int>(count));
  } else {
    screen_.WriteText(bytes, static_cast<int>(count));
  }
  caretShowTick = kCaretTimePending;
}

void Emulation::WriteStatusByte(std::uint8_t byte) {
  std::string& text = state.statusWriteText;
  if (text.size() >= kMaxStatusText) return;
  const int length = static_cast<int>(text.size());
  const int columns = screen_.TerminalColumns();
  // The length is taken before the byte is added. On 80 columns the first byte gets column 0, or
  // 80 from the right, and is kept but not drawn; the second goes to column 1, or 79.
  const int column = session_->StatusDirection() != 0 ? columns - length : length;
  text.push_back(static_cast<char>(byte));
  // The status line is drawn up to the column before the last; a write in the last column
  // would wrap and scroll the terminal lines.
  if (column < 1 || column >= columns) return;
  const CellPosition cursor = Cursor();
  // Attribute and cursor are put back afterwards, so terminal text goes on as if nothing had been
  // written.
  const std::uint8_t attr = screen_.CurrentAttr();
  screen_.SetCurrentAttr(0);
  screen_.GotoXY(column, screen_.StatusLine());
  screen_.WriteText(&byte, 1);
  screen_.SetCurrentAttr(attr);
  screen_.GotoXY(cursor.column, cursor.line);
}

// ---------------------------------------------------------------- line input effects

void Emulation::EndLineInput() {
  // Cleared before the script is told, so that a new line input begun in that call would stay
  // active.
  lineInput.active = false;
  script_->LineInputEnded();
}

void Emulation::EndLineInputIfActive() {
  if (lineInput.active) EndLineInput();
}

void Emulation::LineInputErase() {
  // The empty test guards pop_back, which must not be called on an empty string.
  if (!lineInput.active || lineInput.text.empty()) return;
  if (lineInput.echo != kBlank) {
    host_->WriteChar(kBlank);
    host_->WriteChar(kBackspace);
  }
  lineInput.text.pop_back();
}

// ---------------------------------------------------------------- cursor moves

void Emulation::CursorUp() {
  int line = screen_.WhereY() - 1;
  // The region's top stops the cursor from within the region, line 1 from above it.
  const int top = rules_.region != nullptr && line + 1 >= RegionTop() ? RegionTop() : 1;
  if (line < top) line = Vt() ? top : screen_.TerminalLines();
  screen_.GotoXY(screen_.WhereX(), line);
  EndLineInputIfActive();
}

void Emulation::CursorDown() {
  int line = screen_.WhereY() + 1;
  const int lines = screen_.TerminalLines();
  const bool inRegion = rules_.region != nullptr && line - 1 <= RegionBottom();
  const int bottom = inRegion ? RegionBottom() : lines;
  if (line > bottom) line = Vt() ? bottom : 1;
  screen_.GotoXY(screen_.WhereX(), line);
  EndLineInputIfActive();
}

void Emulation::CursorLeft() {
  int column = screen_.WhereX() - 1;
  int line = screen_.WhereY();
  if (column < 1) {
    if (Vt()) {
      column = 1;
    } else {
      column = screen_.TerminalColumns();
      line = line > 1 ? line - 1 : screen_.TerminalLines();
    }
  }
  screen_.GotoXY(column, line);
  // A step to the left also takes back the last character of an active line input.
  LineInputErase();
}

void Emulation::CursorLeftStop() {
  // Stops at column 1 for every type, where CursorLeft may go to the line above.
  screen_.GotoXY(std::max(screen_.WhereX() - 1, 1), screen_.WhereY());
  LineInputErase();
}

void Emulation::CursorRight() {
  int column = screen_.WhereX() + 1;
  int line = screen_.WhereY();
  const int columns =
      rules_.doubleSizeLines ? screen_.LineColumns(line) : screen_.TerminalColumns();
  if (column > columns) {
    if (Vt()) {
      column = columns;
    } else {
      column = 1;
      line = line < screen_.TerminalLines() ? line + 1 : 1;
    }
  }
  screen_.GotoXY(column, line);
  if (lineInput.active) {
    if (lineInput.echo != kBlank) host_->WriteChar(kBlank);
    lineInput.Append(" ");
  }
}

void Emulation::Home() {
  screen_.GotoXY(1, 1);
  Family().AfterHome();
  EndLineInputIfActive();
}

void Emulation::CarriageReturn() {
  screen_.GotoXY(1, screen_.WhereY());
  if (lineInput.active) {
    // An input of a single character, or one whose echo is a blank, ends without a line feed to
    // the host.
    if (lineInput.max > 1 && lineInput.echo != kBlank) host_->WriteChar(kLineFeed);
    EndLineInput();
  }
}

int Emulation::RegionTop() const {
  return InRegionRules() ? std::min(rules_.region->top, screen_.TerminalLines()) : 1;
}

int Emulation::RegionBottom() const {
  const int lines = screen_.TerminalLines();
  return InRegionRules() ? std::min(rules_.region->bottom, lines) : lines;
}

void Emulation::LineFeed() {
  // An active line input ends only when the whole screen scrolled, not on a plain move down or a
  // scroll within a region.
  if (Index()) EndLineInputIfActive();
}

bool Emulation::Index() {
  const int lines = screen_.TerminalLines();
  const int line = screen_.WhereY();
  // A region scrolls when the cursor is on its bottom line; below the region the cursor moves
  // down to the last line and stays there.
  const bool inRegion = InRegionRules();
  if (inRegion && line == RegionBottom()) {
    const int top = RegionTop();
    const int bottom = RegionBottom();
    if (top < bottom) {
      Scroll(top, bottom);
      session_->RedrawButtons(top, bottom);
    }
    return false;
  }
  if (line < lines) {
    screen_.GotoXY(screen_.WhereX(), line + 1);
    return false;
  }
  if (inRegion) return false;
  if (!state.rollMode || (rules_.asksRolls && !Family().Rolls())) return false;
  Scroll(1, lines);
  session_->RedrawButtons(1, lines);
  return true;
}

void Emulation::ReverseLineFeed() {
  const int lines = screen_.TerminalLines();
  const int line = screen_.WhereY();
  // A region scrolls down when the cursor is on its top line; above the region the cursor
  // moves up to line 1 and stays there.
  if (InRegionRules()) {
    const int top = RegionTop();
    const int bottom = RegionBottom();
    if (line == top) {
      if (top < bottom) {
        Scroll(bottom, top);
        session_->RedrawButtons(top, bottom);
      }
    } else if (line > 1) {
      screen_.GotoXY(screen_.WhereX(), line - 1);
    }
    return;
  }
  if (line > 1) {
    screen_.GotoXY(screen_.WhereX(), line - 1);
    return;
  }
  Scroll(lines, 1);
  session_->RedrawButtons(1, lines);
}

// ---------------------------------------------------------------- erasing

void Emulation::EraseToEndOfLine() {
  // The cursor's cell is included: from column 71 of 80, ten cells are cleared. One past the last
  // column gives 0.
  screen_.ClearChars(screen_.TerminalColumns() - screen_.WhereX() + 1);
  session_->RedrawButtons(screen_.WhereY(), screen_.WhereY());
}

void Emulation::EraseInLine(int how) {
  switch (how) {
    case 0: EraseToEndOfLine(); break;
    case 1: EraseToStartOfLine(); break;
    case 2: {
      const CellPosition cursor = Cursor();
      screen_.GotoXY(1, cursor.line);
      EraseToEndOfLine();
      screen_.GotoXY(cursor.column, cursor.line);
      break;
    }
    default: break;
  }
}

void Emulation::EraseToStartOfLine() {
  const CellPosition cursor = Cursor();
  screen_.GotoXY(1, cursor.line);
  if (rules_.eraseTakesCursorCell) {
    screen_.ClearChars(std::min(cursor.column, screen_.TerminalColumns()));
  } else {
    const int count = std::min(cursor.column - 1, screen_.TerminalColumns() - 1);
    if (count > 0) screen_.WriteString(std::string(static_cast<std::size_t>(count), ' '));
  }
  session_->RedrawButtons(cursor.line, cursor.line);
  screen_.GotoXY(cursor.column, cursor.line);
}

void Emulation::EraseToEndOfScreen() {
  const CellPosition cursor = Cursor();
  // The first line is erased from the cursor on, the lines below it in full.
  EraseToEndOfLine();
  for (int line = cursor.line + 1; line <= screen_.TerminalLines(); ++line) {
    screen_.GotoXY(1, line);
    screen_.ClearChars(screen_.TerminalColumns());
  }
  session_->RedrawButtons(cursor.line, screen_.TerminalLines());
  screen_.GotoXY(cursor.column, cursor.line);
}

void Emulation::EraseToStartOfScreen() {
  const CellPosition cursor = Cursor();
  EraseToStartOfLine();
  for (int line = 1; line < cursor.line; ++line) {
    screen_.GotoXY(1, line);
    screen_.ClearChars(screen_.TerminalColumns());
  }
  session_->RedrawButtons(1, cursor.line);
  screen_.GotoXY(cursor.column, cursor.line);
}

void Emulation::InsertLines(int count) {
  int lines = screen_.TerminalLines();
  const int line = screen_.WhereY();
  if (rules_.region != nullptr) {
    // Inside the region only, whose bottom line the inserted lines push out; the cursor goes
    // to column 1.
    if (line < RegionTop() || line > RegionBottom()) return;
    lines = RegionBottom();
    screen_.GotoXY(1, line);
  }
  if (line > lines) return;
  // More scrolls than the lines below the cursor change nothing further.
  count = std::min(count, lines - line + 1);
  for (int i = 0; i < count; ++i) Scroll(lines, line);
  if (count > 0) session_->RedrawButtons(line, lines);
}

void Emulation::DeleteLines(int count) {
  int lines = screen_.TerminalLines();
  const int line = screen_.WhereY();
  if (rules_.region != nullptr) {
    if (line < RegionTop() || line > RegionBottom()) return;
    lines = RegionBottom();
    screen_.GotoXY(1, line);
  }
  if (line > lines) return;
  count = std::min(count, lines - line + 1);
  for (int i = 0; i < count; ++i) Scroll(line, lines);
  if (count > 0) session_->RedrawButtons(line, lines);
}

// ---------------------------------------------------------------- tabs

void Emulation::SetAnsiMode(int mode, bool on) {
  switch (mode) {
    case 2:
      if (on) {
        state.keyboardLocked = true;
      } else {
        UnlockKeyboard();
      }
      session_->MarkStatusLine();
      break;
    case 4: state.insertMode = on; break;
    case 12:
      // SRM: set, the terminal shows only what the host sends back; reset, it echoes keys.
      state.localEcho = !on;
      session_->MarkStatusLine();
      break;
    case 20:
      state.newLineMode = on;
      session_->RefreshMenuChecks();
      break;
    default: break;
  }
}

void Emulation::SetDefaultTabStops() {
  state.tabStops.fill(false);
  // Gives stops at 1, 9, 17 and so on. The index is the column itself, so the array needs
  // kTabColumns + 1 entries.
  for (int column = 1; column <= EmulationState::kTabColumns; column += kTabInterval) {
    state.tabStops[static_cast<std::size_t>(column)] = true;
  }
}

void Emulation::Tab() {
  if (Family().Tab()) return;
  const CellPosition cursor = Cursor();
  const int columns =
      rules_.doubleSizeLines ? screen_.LineColumns(cursor.line) : screen_.TerminalColumns();
  if (rules_.tabsWithinLine && cursor.column >= columns) return;
  for (int column = cursor.column + 1; column <= columns; ++column) {
    if (column <= EmulationState::kTabColumns && state.tabStops[static_cast<std::size_t>(column)]) {
      screen_.GotoXY(column, cursor.line);
      return;
    }
  }
  screen_.GotoXY(columns, cursor.line);
}

void Emulation::BackTab() {
  if (Family().BackTab()) return;
  const CellPosition cursor = Cursor();
  auto stop = [&](int column) {
    return column >= 1 && column <= EmulationState::kTabColumns &&
           state.tabStops[static_cast<std::size_t>(column)];
  };
  for (int column = cursor.column - 1; column >= 1; --column) {
    if (stop(column)) {
      screen_.GotoXY(column, cursor.line);
      return;
    }
  }
  if (rules_.tabsWithinLine) {
    screen_.GotoXY(1, cursor.line);
    return;
  }
  for (int line = cursor.line - 1; line >= 1; --line) {
    for (int column = screen_.TerminalColumns(); column >= 1; --column) {
      if (stop(column)) {
        screen_.GotoXY(column, line);
        return;
      }
    }
  }
}

void Emulation::SetTabStop() {
  const int column = screen_.WhereX();
  if (column <= EmulationState::kTabColumns) state.tabStops[static_cast<std::size_t>(column)] = true;
}

void Emulation::ClearTabStop() {
  const int column = screen_.WhereX();
  if (column <= EmulationState::kTabColumns) state.tabStops[static_cast<std::size_t>(column)] = false;
}

void Emulation::ClearAllTabStops() {
  // The VT100's clear takes every stop (the 132-column screen's too); the other types clear
  // the columns of an 80-column screen and one more.
  const int last = rules_.clearsEveryTabStop ? EmulationState::kTabColumns : kClearedTabColumns;
  for (int column = 1; column <= last; ++column) {
    state.tabStops[static_cast<std::size_t>(column)] = false;
  }
}

// ---------------------------------------------------------------- cursor save, address

void Emulation::SaveCursor() {
  state.savedCursor.position = Cursor();
  state.savedCursor.rendition = state.rendition;
}

void Emulation::RestoreCursor() {
  screen_.GotoXY(state.savedCursor.position.column, state.savedCursor.position.line);
  state.rendition = state.savedCursor.rendition;
}

void Emulation::UnlockKeyboard() {
  // The family is told only if the keyboard really was locked, and while the flag still says so.
  if (state.keyboardLocked) Family().KeyboardUnlocked();
  state.keyboardLocked = false;
}

// ---------------------------------------------------------------- resets, answerback

void Emulation::DefaultColours() { Family().DefaultColours(); }

void Emulation::ResetEmulation() {
  state.rendition = Rendition{};
  SetDefaultTabStops();
  UnlockKeyboard();
  state.blockState = block_states::kChar;
  if (rules_.coloursOnReset) DefaultColours();
  // Every registered family is reset, not just the one in force, so none carries old state into a
  // later switch.
  for (TerminalFamily* family : families_.All()) family->Reset();
}

void Emulation::ClearAndHome() {
  // The cursor must go first, because the erase starts from it. As Home is not used, the family's
  // AfterHome is not called.
  screen_.GotoXY(1, 1);
  state.insertMode = false;
  Family().BeforeClear();
  EraseToEndOfScreen();
  state.rendition.DisplayOff();
  EndLineInputIfActive();
}

void Emulation::FullReset() {
  // The reset comes first, so the screen is cleared with the default rendition and any default
  // colours already set.
  ResetEmulation();
  ClearAndHome();
}

void Emulation::SendAnswerback() { Family().SendAnswerback(); }

void Emulation::FlushHostPrinting() {
  for (TerminalFamily* family : families_.All()) family->FlushPrinting();
}

void Emulation::Beep() { pump_.Beep(); }

void Emulation::PumpWait(int ms) { pump_.PumpWait(ms); }

void Emulation::HoldDrawingForFrame() {
  screen_.HoldScreenUpdates();
  if (frameHeld_) return;
  frameHeld_ = true;
  frameEnd_ = clock_.NowMs() + kFrameMs;
}

void Emulation::AnswerAfter(int ms, std::string bytes) {
  if (!answerOwed_) answerDue_ = clock_.NowMs() + ms;
  answerOwed_ = true;
  answer_ = std::move(bytes);
}

void Emulation::SendDueAnswer(std::int64_t now) {
  if (!answerOwed_ || now < answerDue_) return;
  answerOwed_ = false;
  const std::string bytes = std::move(answer_);
  answer_.clear();
  SendToHost(bytes);
}

bool Emulation::SessionEnding() const { return pump_.SessionEnding(); }

void Emulation::SendToHost(std::string_view bytes) {
  for (const char byte : bytes) {
    if (pump_.SessionEnding()) return;
    host_->WriteChar(static_cast<std::uint8_t>(byte));
  }
}

}  // namespace zel
