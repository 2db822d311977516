#include "buttons/button_layout.h"

#include <algorithm>

namespace zel {
namespace {

// The first cell (1-based) whose leading pixel is at or after `pixel`.
int FirstCellFrom(int pixel, int origin, int size) {
  const int offset = pixel - origin;
  const int index = offset >= 0 ? (offset + size - 1) / size : -((-offset) / size);
  return index + 1;
}

// The last cell whose leading pixel lies before `pixel`.
int LastCellBefore(int pixel, int origin, int size) {
  const int offset = pixel - origin - 1;
  const int index = offset >= 0 ? offset / size : -((-offset + size - 1) / size);
  return index + 1;
}

}  // namespace

Rect CellGrid::CellsToPixels(const CellRect& cells) const {
  const int left = origin.x + (cells.left - 1) * cell.width;
  const int top = origin.y + (cells.top - 1) * cell.height;
  return Rect{left, top, left + cells.Columns() * cell.width, top + cells.Lines() * cell.height};
}

Rect CellGrid::ControlRect(const CellRect& cells) const {
  Rect pixels = CellsToPixels(cells);
  pixels.right = std::max(pixels.left + 1, pixels.right - 1);
  pixels.bottom = std::max(pixels.top + 1, pixels.bottom - 1);
  return pixels;
}

CellRect CellGrid::CellsIn(const Rect& pixels) const {
  const int width = std::max(cell.width, 1);
  const int height = std::max(cell.height, 1);
  CellRect cells;
  cells.left = FirstCellFrom(pixels.left, origin.x, width);
  cells.top = FirstCellFrom(pixels.top, origin.y, height);
  cells.right = std::max(cells.left, LastCellBefore(pixels.right, origin.x, width));
  cells.bottom = std::max(cells.top, LastCellBefore(pixels.bottom, origin.y, height));
  return cells;
}

CellRect CellsOfSelection(const Rect& selection) {
  return CellRect{std::min(selection.left, selection.right),
                  std::min(selection.top, selection.bottom),
                  std::max(selection.left, selection.right),
                  std::max(selection.top, selection.bottom)};
}

std::vector<CellRect> FlowLayout(const std::vector<Size>& textExtents, Size cell, int firstLine,
                                 int lastColumn) {
  const int width = std::max(cell.width, 1);
  const int height = std::max(cell.height, 1);
  std::vector<CellRect> placed;
  int column = 1;
  int line = firstLine;
  int rowBottom = firstLine;
  for (const Size& text : textExtents) {
    const int columns = text.width / width + 2;
    const int lines = std::max(text.height / height, 1);
    if (column > 1 && column + columns - 1 > lastColumn) {
      column = 1;
      line = rowBottom + 1;
    }
    const CellRect rect{column, line, column + columns - 1, line + lines - 1};
    placed.push_back(rect);
    rowBottom = column == 1 ? rect.bottom : std::max(rowBottom, rect.bottom);
    column = rect.right + 2;
  }
  return placed;
}

std::optional<std::size_t> ButtonAtCell(const std::vector<CellRect>& buttons, int column,
                                        int line) {
  for (std::size_t i = buttons.size(); i-- > 0;) {
    if (buttons[i].Contains(column, line)) return i;
  }
  return std::nullopt;
}

}  // namespace zel
