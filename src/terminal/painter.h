#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/drawing_surface.h"
#include "platform/geometry.h"
#include "terminal/display_rules.h"

namespace zel {

class ColourSlots;
class ScreenBuffer;
class ScreenHistory;
class TerminalWindow;
struct ShownRowCells;

// What the painter needs of the mouse selection: writes into a selected line cancel it, and
// a full repaint takes its highlight off and puts it back.
class SelectionHighlight {
 public:
  virtual ~SelectionHighlight() = default;
  virtual bool SelectionOnRow(int row) const = 0;
  virtual void CancelSelection() = 0;
  virtual void HideSelection() = 0;
  virtual void ShowSelection() = 0;
};

enum class FrameStyle { None = 0, Bump = 1, Dip = 2, Raised = 3, Recessive = 4 };

struct CellColours {
  Rgb text = 0;
  Rgb back = 0;
};

// Draws the screen buffer into the terminal window: the changed span right after a write,
// the full repaint with border, frame and status line, line-graphic glyphs in three styles
// (with the DEC special graphics and the VT52 graphics), block mosaics, double-size lines,
// the whole screen in reverse video and blinking cells, by the display rules of the terminal
// type in force. Colours come from the colour slots, cell sizes from the window.
class Painter {
 public:
  static constexpr int kScreenFontSlots = 12;
  static constexpr int kButtonFontSlots = 6;
  static constexpr int kEdgeListSize = 10;

  // A stroke of a drawn glyph, its ends on a grid of 0..8 across and down its box.
  struct Stroke {
    std::uint8_t x1, y1, x2, y2;
  };

  struct EdgeCell {
    int column = 0;  // 1-based
    int line = 0;
    friend bool operator==(const EdgeCell&, const EdgeCell&) = default;
  };

  Painter(ScreenBuffer& screen, const TerminalWindow& window, DrawingSurface& surface,
          const ColourSlots& colours);

  void SetSelection(SelectionHighlight* selection) { selection_ = selection; }
  // The kept lines the view may be scrolled back over; null: the view is always live.
  void SetHistory(ScreenHistory* history) { history_ = history; }

  // --- settings the painter draws by
  // The display rules of the terminal type in force (its family's).
  const DisplayRules& Rules() const { return rules_; }
  void SetDisplayRules(const DisplayRules& rules) { rules_ = rules; }
  int customFontSize = 0;  // 0 until set, else 8..72

  // The background picture, stretched over the terminal frame (2 pixels in from it) behind the
  // terminal lines: their cells without reverse video, high intensity or a background colour of
  // their own get no fill, their characters drawn over the picture. Null: none. The picture
  // must stay until it is replaced.
  void SetBackground(const PictureImage* picture) { background_ = picture; }
  const PictureImage* Background() const { return background_; }
  // Where the background picture is drawn.
  Rect PictureRect() const;

  FrameStyle frameStyle() const { return frameStyle_; }
  void SetFrameStyle(FrameStyle style) { frameStyle_ = style; }

  // --- fonts
  int ScreenFont() const { return screenFont_; }
  int ButtonFont() const { return buttonFont_; }
  void SelectScreenFont(int slot);
  void SelectScreenFont() { SelectScreenFont(screenFont_); }
  // Selects the screen font at the largest size whose cell fits `cell` (never below its own
  // size: an empty cell gives its own size); the window fits it to its client area.
  FontMetrics FitScreenFont(Size cell);
  void SelectButtonFont(int slot);
  static FontRequest ScreenFontRequest(int slot, int customSize);
  static FontRequest ButtonFontRequest(int slot);

  // --- colours
  // The rules' blinking bit (0x02 on the DEC types and Videotex) is drawn as without it (with
  // the other attributes), and its text hidden in the blink's off phase.
  CellColours SelectCellColours(std::uint8_t attr, std::uint16_t colourWord) const;
  // The colours of a Unicode cell: its pen (bold brightens the eight colours), reverse, dim,
  // invisible, the screen's reverse video and the blink.
  CellColours PenColours(std::uint8_t attr, std::uint64_t pen) const;
  // The first, second, third and middle 3D pens for an attribute.
  struct Pens {
    Rgb first, second, third, middle;
  };
  Pens ThreeDPens(std::uint8_t attr) const;

  // --- drawing
  // A span of a row changed: line-graphic bytes written just now are mapped to glyph codes
  // in the buffer (drawn or not); the span is drawn when draw is set.
  void ShowSpan(int row, int firstColumn, int lastColumn, bool draw);
  // Repaints the whole client area; area is what the window asked for.
  void WindowPaint(const Rect& area);
  // Rows here are the screen buffer's; while the view is scrolled back each terminal row is
  // drawn where the view shows it (kept lines above it), or not at all when it is out of view.
  void RepaintCells(int firstColumn, int firstRow, int lastColumn, int lastRow);
  void ScrollPicture(int top, int bottom, bool up);
  // The terminal lines drawn again as the view shows them (it was scrolled).
  void RepaintView();
  // The terminal row (0-based) where a screen row is shown; -1 when it is out of view.
  int ShownAt(int screenRow) const;
  void PlaceCaret(const Rect& rect) { surface_.SetCaret(rect); }
  // Draws text at the cursor without touching the buffer or the cursor.
  void DrawTextAtCursor(const std::string& text);

  bool InPaint() const { return inPaint_; }
  int paintSuppress = 0;

  // --- blinking
  // True once after a blinking cell was drawn: the blink's timer is wanted.
  bool TakeBlinkShown() {
    const bool shown = blinkShown_;
    blinkShown_ = false;
    return shown;
  }
  // The blink's next phase: blinking cells are drawn again, shown or hidden. False when none
  // is left on the screen (the timer can stop; the next one drawn starts it again).
  bool BlinkStep();
  bool BlinkHidden() const { return blinkHidden_; }

  // --- geometry (1-based cells, client pixels)
  int CellToPixelX(int column) const;
  int CellToPixelY(int line) const;
  Point PixelToCell(int x, int y) const;
  // Half-cell frame around the terminal area.
  Rect TerminalFrame() const;

  // --- edge lists of the edge painter
  void ClearEdgeLists();
  const std::vector<EdgeCell>& OpenLeftEdges() const { return openLeft_; }
  const std::vector<EdgeCell>& OpenRightEdges() const { return openRight_; }
  const std::vector<EdgeCell>& OpenBottomEdges() const { return openBottom_; }

 private:
  struct Cell {
    int row, column;
    Rect box;  // on double-height lines the whole character, of which the row shows half
    Rgb fore, back;
    std::uint8_t attr;
    TextScale scale = TextScale::Normal;
    int rowTop = 0;
  };


  bool Drawable() const;
  bool ColourFromWord() const;
  // The cells shown at a row of the window (terminal rows, then the status line's).
  ShownRowCells Row(int row) const;
  bool ScrolledBack() const;
  // While scrolled back: how far, and whether more has arrived, over the first line's right end.
  void DrawScrollIndicator();
  void DrawRow(int row, int firstColumn, int lastColumn);
  void DrawTextRun(int row, int firstColumn, int count, std::uint8_t attr, std::uint16_t colour);
  // The Unicode cells of a row (the rules' unicodeCells): runs of equal attribute, pen and
  // style; within them the cells whose byte is their character go as text runs, the others
  // one character at a time.
  void DrawUnicodeRow(int row, int firstColumn, int lastColumn);
  void DrawUnicodeRun(int row, int firstColumn, int lastColumn);
  void DrawLineGraphics(int row, int firstColumn, int lastColumn);
  void DrawGlyphFlat(const Cell& cell, int code, Rgb pen);
  void DrawGlyphThreeLine(const Cell& cell, int code);
  int DrawGlyphEdge(const Cell& cell, int code);
  void DrawMosaic(const Cell& cell, std::uint8_t byte);
  void DrawGlyphText(const Cell& cell, std::uint8_t byte);
  // The bytes of the glyph set in force (the DEC special graphics, the VT52 graphics) that
  // have no line-box code: drawn from the byte; false when it is none and is drawn as text.
  bool DrawSetGlyph(const Cell& cell, std::uint8_t byte);
  bool DrawDecGlyph(const Cell& cell, std::uint8_t byte);
  bool DrawVt52Glyph(const Cell& cell, std::uint8_t byte);
  void DrawStrokes(const Rect& box, std::span<const Stroke> strokes, Rgb pen);
  // Two small letters or digits (the control-character symbols, the VT52 fractions).
  void DrawPair(const Cell& cell, char first, char second);
  void DrawDiamond(const Cell& cell);
  void DrawCheckerboard(const Cell& cell);
  int LeftNeighbour(const Cell& cell) const;
  void Line(int x1, int y1, int x2, int y2, Rgb colour);
  // FillRect within the clip of a double-height line.
  void Fill(const Rect& rect, Rgb colour);
  // A cell of a terminal line shows the background picture instead of its fill.
  bool OverPicture(std::uint8_t attr, std::uint16_t colourWord) const;
  void DrawPicturePiece(const Rect& clip);
  bool Blinks(std::uint8_t attr) const;
  // The colours a cell is shown in: SelectCellColours, the screen's reverse video, the blink.
  CellColours ShownColours(std::uint8_t attr, std::uint16_t colourWord) const;
  void PaintBorderAndFrame();
  void PaintStatusLine();
  Rgb SlotOrDefault(int slot, Rgb fallback) const;

  static void AddEdge(std::vector<EdgeCell>& list, EdgeCell cell);
  static void RemoveEdgeColumn(std::vector<EdgeCell>& list, int column);
  static bool EdgeOnLine(const std::vector<EdgeCell>& list, int line);
  static bool EdgeInColumn(const std::vector<EdgeCell>& list, int column);

  ScreenBuffer& screen_;
  const TerminalWindow& window_;
  DrawingSurface& surface_;
  const ColourSlots& colours_;
  SelectionHighlight* selection_ = nullptr;
  ScreenHistory* history_ = nullptr;
  const PictureImage* background_ = nullptr;

  DisplayRules rules_;
  FrameStyle frameStyle_ = FrameStyle::None;
  int screenFont_ = 2;
  int buttonFont_ = 2;
  bool inPaint_ = false;
  bool statusRun_ = false;
  // The span's bytes as written, while a span written just now is drawn.
  const std::array<std::uint8_t, 256>* writtenBytes_ = nullptr;
  int spanStart_ = 0;
  std::vector<EdgeCell> openLeft_, openRight_, openBottom_;
  // While a glyph of a double-height line is drawn: the pixel rows of its line.
  bool clipping_ = false;
  int clipTop_ = 0;
  int clipBottom_ = 0;  // exclusive
  bool blinkHidden_ = false;
  bool blinkShown_ = false;
};

}  // namespace zel
