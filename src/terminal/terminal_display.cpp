#include "terminal/terminal_display.h"

#include <algorithm>

namespace zel {

TerminalDisplay::TerminalDisplay(ScreenBuffer& screen, TerminalWindow& window, Painter& painter,
                                 KeyboardInput& keyboard, MouseSelection& selection)
    : screen_(screen),
      window_(window),
      painter_(painter),
      keyboard_(keyboard),
      selection_(selection) {
  screen_.SetEvents(this);
  window_.SetHandlers(this);
}

TerminalDisplay::~TerminalDisplay() {
  // Both objects hold a pointer to this display, so they must outlive it and are detached here
  // before it goes.
  screen_.SetEvents(nullptr);
  window_.SetHandlers(nullptr);
}

bool TerminalDisplay::ReadyForText() {
  if (window_.SessionEnding()) return false;
  // The font comes first, since creating the window measures its cells. A failed creation still
  // returns true.
  if (!window_.Created()) {
    painter_.SelectScreenFont();
    window_.CreateTerminalWindow();
  }
  return true;
}

void TerminalDisplay::ShowSpan(int row, int firstColumn, int lastColumn, bool draw) {
  painter_.ShowSpan(row, firstColumn, lastColumn, draw);
  StartBlinkingIfShown();
}

void TerminalDisplay::HeldSpan(int row, int firstColumn, int lastColumn, bool lineGraphics) {
  // A flood of text writes while held: only what a write must do even undrawn is done.
  if (lineGraphics || (selection_.SelectionExists() && selection_.SelectionOnRow(row))) {
    painter_.ShowSpan(row, firstColumn, lastColumn, false);
  }
}

void TerminalDisplay::Paint(const Rect& area) {
  painter_.WindowPaint(area);
  StartBlinkingIfShown();
  overlay_->WindowPainted();
}

void TerminalDisplay::StartBlinkingIfShown() {
  // SetTimer ignores a timer that already runs, so frequent drawing does not put off the next
  // blink.
  if (painter_.TakeBlinkShown()) window_.SetTimer(kBlinkTimer, kBlinkMs);
}

void TerminalDisplay::OnTimer(const Message& message) {
  if (message.code == kBlinkTimer && !painter_.BlinkStep()) window_.KillTimer(kBlinkTimer);
}

void TerminalDisplay::ScrollPicture(int top, int bottom, bool up) {
  // A line kept while the view is scrolled back leaves what is shown (and selected) in place.
  const bool heldPlace = history_ != nullptr && history_->ScrolledBack() && history_->HeldPlace();
  if (!heldPlace) CancelSelection();
  painter_.ScrollPicture(top, bottom, up);
}

void TerminalDisplay::SetHistory(ScreenHistory* history) {
  history_ = history;
  screen_.SetHistory(history);
  painter_.SetHistory(history);
  selection_.SetHistory(history);
  keyboard_.SetScroller(history != nullptr ? this : nullptr);
}

void TerminalDisplay::ViewMoved() {
  selection_.CancelSelection();
  painter_.RepaintView();
  window_.PlaceCaret();
}

void TerminalDisplay::ScrollView(int lines) {
  if (history_ != nullptr && history_->ScrollBy(lines)) ViewMoved();
}

void TerminalDisplay::ViewToLive() {
  if (history_ != nullptr && history_->ToLive()) ViewMoved();
}

bool TerminalDisplay::ScrollKey(std::uint32_t virtualKey, const KeyModifiers& modifiers) {
  if (history_ == nullptr || history_->Capacity() == 0) return false;
  if (!modifiers.shift || modifiers.ctrl || modifiers.alt) return false;
  constexpr std::uint32_t kPageUp = 0x21, kPageDown = 0x22, kEnd = 0x23, kHome = 0x24,
                          kUp = 0x26, kDown = 0x28;
  const int page = std::max(screen_.TerminalLines() - 1, 1);
  switch (virtualKey) {
    case kPageUp: ScrollView(page); return true;
    case kPageDown: ScrollView(-page); return true;
    case kUp: ScrollView(1); return true;
    case kDown: ScrollView(-1); return true;
    case kHome:
      if (history_->ToOldest()) ViewMoved();
      return true;
    case kEnd:
      // Live, Shift+End is a key of the terminal.
      if (!history_->ScrolledBack()) return false;
      ViewToLive();
      return true;
    default: return false;
  }
}

void TerminalDisplay::OnWheel(const Message& message) {
  if (history_ == nullptr) return;
  wheelTurn_ += message.code * kWheelLines;
  const int lines = wheelTurn_ / kWheelNotch;
  wheelTurn_ -= lines * kWheelNotch;
  if (lines != 0) ScrollView(lines);
}

void TerminalDisplay::PlaceCaret(const Rect& rect) {
  if (history_ == nullptr || !history_->ScrolledBack() || rect.Empty()) {
    painter_.PlaceCaret(rect);
    return;
  }
  // The cursor's line stands lower in the view, or out of it.
  const int shift = history_->Offset() * window_.CharHeight();
  const int bottom = painter_.CellToPixelY(screen_.TerminalLines() + 1);
  const Rect shown{rect.left, rect.top + shift, rect.right, rect.bottom + shift};
  painter_.PlaceCaret(shown.bottom <= bottom ? shown : Rect{});
}

void TerminalDisplay::ScreenApplied() {
  window_.SetSessionEnding(false);
  if (history_ != nullptr) history_->ToLive();
}

void TerminalDisplay::RepaintCells(int firstColumn, int firstRow, int lastColumn, int lastRow) {
  painter_.RepaintCells(firstColumn, firstRow, lastColumn, lastRow);
  StartBlinkingIfShown();
}

void TerminalDisplay::TextWritten() {
  if (window_.autoTracking) window_.TrackCursor();
}

void TerminalDisplay::AfterResize(bool buttonsKept) {
  if (history_ != nullptr) history_->ToLive();
  window_.FitWindowToBuffer();
  overlay_->AfterResize(buttonsKept);
}

}  // namespace zel
