#pragma once

#include <cstdint>

#include "platform/drawing_surface.h"
#include "platform/geometry.h"

namespace zel {

class ScreenBuffer;
class TerminalWindow;

// Draws the screen buffer into the terminal window's surface: the changed span of a row
// right after a write, and full repaints of an area. Cells are drawn plainly in the text
// and background colours, inside a border of the border colour.
class Painter {
 public:
  Painter(const ScreenBuffer& screen, const TerminalWindow& window, DrawingSurface& surface);

  Rgb textColour = MakeRgb(0, 0, 0);
  Rgb backColour = MakeRgb(0, 0xFF, 0xFF);  // light blue
  Rgb borderColour = MakeRgb(0xC0, 0xC0, 0xC0);
  FontRequest font;

  void SelectScreenFont();
  void DrawSpan(int row, int firstColumn, int lastColumn);
  void Paint(const Rect& area);
  void RepaintCells(int firstColumn, int firstRow, int lastColumn, int lastRow);
  // Moves the picture of rows top..bottom one row up or down.
  void ScrollPicture(int top, int bottom, bool up);
  void PlaceCaret(const Rect& rect) { surface_.SetCaret(rect); }

 private:
  bool RowVisible(int row) const;

  const ScreenBuffer& screen_;
  const TerminalWindow& window_;
  DrawingSurface& surface_;
};

}  // namespace zel
