#include "terminal/terminal_display.h"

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
  screen_.SetEvents(nullptr);
  window_.SetHandlers(nullptr);
}

bool TerminalDisplay::ReadyForText() {
  if (window_.SessionEnding()) return false;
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
  if (painter_.TakeBlinkShown()) window_.SetTimer(kBlinkTimer, kBlinkMs);
}

void TerminalDisplay::OnTimer(const Message& message) {
  if (message.code == kBlinkTimer && !painter_.BlinkStep()) window_.KillTimer(kBlinkTimer);
}

void TerminalDisplay::ScrollPicture(int top, int bottom, bool up) {
  CancelSelection();
  painter_.ScrollPicture(top, bottom, up);
}

void TerminalDisplay::RepaintCells(int firstColumn, int firstRow, int lastColumn, int lastRow) {
  painter_.RepaintCells(firstColumn, firstRow, lastColumn, lastRow);
  StartBlinkingIfShown();
}

void TerminalDisplay::TextWritten() {
  if (window_.autoTracking) window_.TrackCursor();
}

void TerminalDisplay::AfterResize(bool buttonsKept) {
  window_.FitWindowToBuffer();
  overlay_->AfterResize(buttonsKept);
}

}  // namespace zel
