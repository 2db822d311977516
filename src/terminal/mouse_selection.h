#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/messages.h"
#include "terminal/painter.h"

namespace zel {

class Clipboard;
class DrawingSurface;
class ScreenBuffer;
class ScreenHistory;
class TerminalWindow;

// What a click taken from the button queue leaves for the parts above the terminal window.
struct QueuedClickAction {
  enum class Kind { None, PressWord, ClickButton } kind = Kind::None;
  std::string word;           // PressWord: a key name or text to type
  int button = 0;             // ClickButton: the button number
  std::uint32_t clickKind = 0;  // ClickButton: kClickLeft, kClickRight, ...
};

// The on-screen buttons a press on the terminal area falls on: one without a window to take
// the press itself (an invisible button over the screen's text) is clicked where it lies, as
// the window system finds hidden child windows under the mouse. The default has none.
class ButtonsUnderMouse {
 public:
  virtual ~ButtonsUnderMouse() = default;
  // The number of the topmost button on the cell (1-based); 0 for none.
  virtual int ButtonAtCell(int /*column*/, int /*line*/) const { return 0; }
};

// Mouse drags over the terminal cells, the inverted highlight of the selection, double
// clicks, and text between the screen, the clipboard and the keyboard stream. A drag that
// ends with a selection also makes its text the desktop's selection, and the middle button
// pastes that.
class MouseSelection final : public SelectionHighlight {
 public:
  MouseSelection(ScreenBuffer& screen, TerminalWindow& window, Painter& painter,
                 DrawingSurface& surface, Clipboard& clipboard);

  // The view's kept lines: the cells selected are those shown, the live screen's or kept
  // lines while the view is scrolled back. Null: the screen's alone.
  void SetHistory(const ScreenHistory* history) { history_ = history; }
  void SetButtons(const ButtonsUnderMouse* buttons) {
    buttons_ = buttons != nullptr ? buttons : &noButtons_;
  }

  bool buttonClick = false;  // a beep for every queued click
  bool smartCopy = false;    // copies leave out trailing blanks

  void OnMouse(const Message& message);

  // 1-based corners, in any order.
  void SetSelection(int column1, int column2, int line1, int line2);
  bool SelectionExists() const { return exists_; }
  // The selection with ordered corners (left, top, right, bottom are 1-based cells).
  std::optional<Rect> GetSelectionRect() const;
  // The corners of the last selection, ordered, also once it is cancelled (0 before any).
  Rect SelectionCorners() const;

  // SelectionHighlight
  bool SelectionOnRow(int row) const override;
  void CancelSelection() override;
  void HideSelection() override;
  void ShowSelection() override;

  // explicit: a cell rectangle that replaces the selection (scripts use it).
  void CopySelection(bool add, bool smart, std::optional<Rect> explicitRect = std::nullopt);
  void PasteClipboard(bool addLineFeeds);
  // The desktop's selection (the middle button) typed as a paste is.
  void PasteDesktopSelection();
  void ClearClipboard();
  void AppendLineToClipboard(const std::string& line, bool smart);
  std::optional<std::string> ReadClipboardText();

  QueuedClickAction HandleQueuedClick(std::uint32_t entry);

 private:
  void OnButtonDown(const Message& message);
  // A press on a button's cell clicks it; true when one was there.
  bool ClickedButton(const Message& message, bool doubleClick);
  void OnButtonUp(const Message& message);
  void OnMouseMove(const Message& message);
  void OnDoubleClick(const Message& message);
  void QueueClick(std::uint32_t entry);
  void Invert(Point a, Point b);
  Point CellAt(const Message& message) const;
  // The selected columns of each line in the rectangle (clamped to the terminal area),
  // control bytes shown as ":".
  // Bytes, or UTF-8 where the cells are Unicode.
  std::vector<std::string> SelectedLines(const Rect& selected) const;
  // utf8: the line is UTF-8 (Unicode cells), and so is what the clipboard is given.
  void AppendToClipboard(const std::string& line, bool smart, bool utf8);
  // The lines with CR LF between them, without their trailing blanks when smart.
  static std::string JoinedLines(const std::vector<std::string>& lines, bool smart);
  // A terminal line's text as the view shows it.
  std::string ShownText(int line) const;

  ScreenBuffer& screen_;
  TerminalWindow& window_;
  Painter& painter_;
  DrawingSurface& surface_;
  Clipboard& clipboard_;
  const ScreenHistory* history_ = nullptr;

  ButtonsUnderMouse noButtons_;
  const ButtonsUnderMouse* buttons_ = &noButtons_;
  bool exists_ = false;
  bool hidden_ = false;
  Point start_;
  Point end_;
  bool leftDrag_ = false;
  bool rightDrag_ = false;
};

}  // namespace zel
