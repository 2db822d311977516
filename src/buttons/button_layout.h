#pragma once

#include <optional>
#include <vector>

#include "buttons/button_def.h"
#include "platform/geometry.h"

namespace zel {

// The character grid of the terminal window as the buttons stand on it: the client pixel of
// the top-left corner of cell (1, 1), the view's scrolling counted, and the cell's size.
struct CellGrid {
  Point origin;
  Size cell{8, 16};

  // The pixels of the cells, from the first cell's top-left to the end of the last cell.
  Rect CellsToPixels(const CellRect& cells) const;
  // A button's control: the pixels of its cells less one pixel each way.
  Rect ControlRect(const CellRect& cells) const;
  // The cells whose top-left pixel lies inside the rectangle (at least the cell of its
  // top-left corner).
  CellRect CellsIn(const Rect& pixels) const;
  friend bool operator==(const CellGrid&, const CellGrid&) = default;
};

// The rectangle a selection covers (its corners ordered, 1-based cells).
CellRect CellsOfSelection(const Rect& selection);

// The tidy flow: from column 1 of firstLine, each button as wide as its text in cells (the
// pixel width divided by the cell width) plus two columns and as high as its text (at least
// a line), one free column after each; a button that would pass the last column starts a
// new row at column 1, on the line after the lowest button of the row before.
std::vector<CellRect> FlowLayout(const std::vector<Size>& textExtents, Size cell, int firstLine,
                                 int lastColumn);

// The index of the button that covers the cell: the last made of those that do (drawn over
// the others); nullopt for none.
std::optional<std::size_t> ButtonAtCell(const std::vector<CellRect>& buttons, int column,
                                        int line);

}  // namespace zel
