#pragma once

#include <string>

#include "platform/drawing_surface.h"
#include "platform/geometry.h"

namespace zel {

// Where a child control's picture is drawn: the control's own pixels, (0, 0) its top-left
// corner, cleared to transparent before each drawing (the terminal's picture shows through
// what is not drawn). Texts are Windows-1252.
class ControlCanvas {
 public:
  // How DrawText places a text in its box.
  enum TextFlags : int {
    kLeft = 0,
    kCentred = 1,     // each line centred across the box
    kWordWrap = 2,    // broken into lines at blanks to fit the box's width
    kMiddle = 4,      // the lines centred down the box
    kMnemonic = 8,    // "&" underlines the next character and is not drawn ("&&" draws "&")
  };

  virtual ~ControlCanvas() = default;

  // Any font request; a face not installed falls back to the desktop's own.
  virtual void SelectFont(const FontRequest& font) = 0;
  // The pixel size of one line of text in the selected font ("&" counted as drawn).
  virtual Size TextExtent(const std::string& text, int flags) = 0;
  virtual void FillRect(const Rect& rect, Rgb colour) = 0;
  // A line from `from` up to `to`, one pixel wide, the end point itself not drawn.
  virtual void DrawLine(Point from, Point to, Rgb colour) = 0;
  // Text on a transparent background, clipped to its box.
  virtual void DrawText(const Rect& box, const std::string& text, Rgb colour, int flags) = 0;
  // A picture file (.BMP) stretched over the box; false when the file cannot be read as one
  // (missing, not a plain file, not a bitmap), and then nothing is drawn.
  virtual bool DrawPictureFile(const Rect& box, const std::string& fileName) = 0;
};

// The two pictures of a push button: as it stands, and while a mouse button holds it down.
enum class ControlFace { Normal, Pressed };

// Child controls of the terminal window's client area: push buttons whose pictures the core
// draws itself (owner-drawn). Rectangles are client pixels; ids are the core's numbers, from 1.
//
// A control posts what the user does with it as Command messages, as a menu does, with the
// control's id in `control`: a click (`notify` kNotifyClicked, on the release of the left
// button over it; `button` 1 for the right button, on its press) or a double click
// (kNotifyDoubleClicked), with the modifiers held. Controls take no keyboard focus.
class ChildControls {
 public:
  static constexpr int kNotifyClicked = 0;
  static constexpr int kNotifyDoubleClicked = 5;

  virtual ~ChildControls() = default;

  // A new control, shown, with the normal and pressed pictures empty. False when it cannot be
  // made (no window, the id taken).
  virtual bool CreateControl(int id, const Rect& rect) = 0;
  virtual void DestroyControl(int id) = 0;
  virtual void MoveControl(int id, const Rect& rect) = 0;
  virtual void ShowControl(int id, bool shown) = 0;
  // The control's place now: as it was put, or as the user dragged it in the arrange mode.
  virtual Rect ControlRect(int id) const = 0;

  // The arrange mode of one control: it shows a sizing frame, and a drag moves it, a drag of
  // its bottom-right corner sizes it; both snap to the grid (the top-left pixel of a cell and
  // the cell size), so that a control stays on whole cells, one pixel short of their ends.
  virtual void SetArrangeMode(int id, bool on) = 0;
  virtual void SetArrangeGrid(Point cellOrigin, Size cell) = 0;

  // Draws one picture of the control: the canvas until EndDraw, nullptr when there is no
  // such control. The platform shows the pressed picture while a mouse button holds the
  // control down, so that pressing needs no round trip through the core.
  virtual ControlCanvas* BeginDraw(int id, ControlFace face) = 0;
  virtual void EndDraw(int id) = 0;
};

}  // namespace zel
