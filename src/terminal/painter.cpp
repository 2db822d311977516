#include "terminal/painter.h"

#include <algorithm>

#include "terminal/screen_buffer.h"
#include "terminal/terminal_window.h"

namespace zel {

Painter::Painter(const ScreenBuffer& screen, const TerminalWindow& window, DrawingSurface& surface)
    : screen_(screen), window_(window), surface_(surface) {}

void Painter::SelectScreenFont() { surface_.SelectFont(font); }

bool Painter::RowVisible(int row) const {
  return row >= window_.OriginY() && row < window_.OriginY() + window_.ClientRows() + 1;
}

void Painter::DrawSpan(int row, int firstColumn, int lastColumn) {
  if (!window_.Created() || !screen_.Allocated() || row < 0 || row >= screen_.BufferRows()) return;
  if (!RowVisible(row)) return;
  const int columns = std::min(screen_.BufferColumns(), ScreenBuffer::kMaxColumns);
  firstColumn = std::max(firstColumn, window_.OriginX());
  lastColumn = std::min(lastColumn, columns - 1);
  if (lastColumn < firstColumn) return;
  const Rect cell = window_.CellRect(firstColumn, row, firstColumn, row);
  surface_.DrawTextRun(cell.left, cell.top, window_.CharWidth(), screen_.RowChars(row) + firstColumn,
                       lastColumn - firstColumn + 1, textColour, backColour);
}

void Painter::Paint(const Rect& area) {
  if (area.Empty()) return;
  surface_.FillRect(area, borderColour);
  if (!window_.Created() || !screen_.Allocated()) return;
  const int lastRow = std::min(screen_.BufferRows() - 1, window_.OriginY() + window_.ClientRows());
  for (int row = window_.OriginY(); row <= lastRow; ++row) {
    const Rect line = window_.CellRect(0, row, screen_.BufferColumns() - 1, row);
    if (line.bottom <= area.top || line.top >= area.bottom) continue;
    DrawSpan(row, 0, screen_.BufferColumns() - 1);
  }
}

void Painter::RepaintCells(int firstColumn, int firstRow, int lastColumn, int lastRow) {
  firstRow = std::max(firstRow, 0);
  lastRow = std::min(lastRow, screen_.BufferRows() - 1);
  for (int row = firstRow; row <= lastRow; ++row) DrawSpan(row, firstColumn, lastColumn);
}

void Painter::ScrollPicture(int top, int bottom, bool up) {
  if (!window_.Created()) return;
  const bool wholeRegionVisible = RowVisible(top) && RowVisible(bottom);
  if (!wholeRegionVisible) {
    RepaintCells(0, top, screen_.BufferColumns() - 1, bottom);
    return;
  }
  const Rect area = window_.CellRect(0, top, screen_.BufferColumns() - 1, bottom);
  surface_.ScrollArea(area, 0, up ? -window_.CharHeight() : window_.CharHeight());
}

}  // namespace zel
