#pragma once

#include <cstdint>
#include <string_view>
#include <string>

#include "platform/geometry.h"
#include "platform/pictures.h"

namespace zel {

struct FontMetrics {
  int averageWidth = 8;
  int height = 16;
  int ascent = 12;
  int descent = 4;
};

struct FontRequest {
  std::string face = "Courier New";
  int height = 16;  // pixels
  int width = 0;    // average character width wanted; 0: the face's own
  bool bold = false;
  bool fixedPitch = true;
};

// How a text run is scaled: double-width lines show each character twice as wide, the two
// lines of a double-height line also twice as high, the first its top half, the second its
// bottom half.
enum class TextScale : std::uint8_t { Normal, DoubleWidth, DoubleHeightTop, DoubleHeightBottom };

// Pixel drawing into the terminal window's client area. Coordinates are client pixels.
class DrawingSurface {
 public:
  virtual ~DrawingSurface() = default;

  virtual void SelectFont(const FontRequest& font) = 0;
  virtual FontMetrics Metrics() const = 0;

  virtual void FillRect(const Rect& rect, Rgb colour) = 0;
  // Draws Windows-1252 bytes in cells of cellWidth pixels from (x, y) (the cell top),
  // the cells first filled with background.
  virtual void DrawTextRun(int x, int y, int cellWidth, const std::uint8_t* bytes, int count,
                           Rgb foreground, Rgb background) = 0;
  // The same with the characters scaled: each drawn in the font's cell (half of cellWidth wide,
  // the font's height) and enlarged pixel by pixel into its cell of cellWidth pixels and the
  // font's height (the top or bottom half of a character twice as high).
  virtual void DrawScaledTextRun(int x, int y, int cellWidth, const std::uint8_t* bytes, int count,
                                 Rgb foreground, Rgb background, TextScale scale) = 0;
  // The characters alone over what the cells show already (a picture): their strokes in the
  // foreground, nothing of the background. background is the colour the cells would have, by
  // which the strokes' soft edges are blended into what lies under them.
  virtual void DrawTextOver(int x, int y, int cellWidth, const std::uint8_t* bytes, int count,
                            Rgb foreground, Rgb background) = 0;
  // The picture stretched over destination, drawn only where it lies within clip.
  virtual void DrawPicture(const PictureImage& picture, const Rect& destination,
                           const Rect& clip) = 0;
  // One character of Unicode cells (a code point with the combining marks that joined it, as
  // UTF-8) in `cells` cells of cellWidth pixels from (x, y), the cells first filled with
  // background; the glyph is cut at their edges.
  virtual void DrawCharacter(int x, int y, int cellWidth, int cells, std::string_view utf8,
                             Rgb foreground, Rgb background) = 0;
  // A line from `from` up to `to`, the end point itself not drawn.
  virtual void DrawLine(Point from, Point to, Rgb colour, int width) = 0;
  virtual void InvertRect(const Rect& rect) = 0;
  // Moves the pixels of area by (dx, dy); what is uncovered keeps its old pixels.
  virtual void ScrollArea(const Rect& area, int dx, int dy) = 0;
  // The caret is drawn over the picture, not into it; an empty rect hides it.
  virtual void SetCaret(const Rect& rect) = 0;
};

}  // namespace zel
