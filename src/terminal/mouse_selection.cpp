#include "terminal/mouse_selection.h"

#include <algorithm>
#include <utility>

#include "platform/clipboard.h"
#include "platform/drawing_surface.h"
#include "terminal/screen_buffer.h"
#include "terminal/screen_history.h"
#include "terminal/terminal_window.h"

namespace zel {
namespace {

constexpr int kLeft = 0;
constexpr int kRight = 1;
constexpr int kMiddle = 2;
// The top four bits of a queue entry are its kind, the lower 28 its number.
constexpr std::uint32_t kKindMask = 0xF0000000u;

std::string WithoutTrailingBlanks(std::string text) {
  const auto end = text.find_last_not_of(' ');
  // A text of blanks alone has no last other character and is emptied.
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

}  // namespace

MouseSelection::MouseSelection(ScreenBuffer& screen, TerminalWindow& window, Painter& painter,
                               DrawingSurface& surface, Clipboard& clipboard)
    : screen_(screen), window_(window), painter_(painter), surface_(surface), clipboard_(clipboard) {
  // The painter gets a plain pointer, so this object must stay at its address as long as the
  // painter uses it.
  painter_.SetSelection(this);
}

Point MouseSelection::CellAt(const Message& message) const {
  return painter_.PixelToCell(message.x, message.y);
}

void MouseSelection::OnMouse(const Message& message) {
  switch (message.kind) {
    case MessageKind::ButtonDown: OnButtonDown(message); break;
    case MessageKind::ButtonUp: OnButtonUp(message); break;
    case MessageKind::MouseMove: OnMouseMove(message); break;
    case MessageKind::DoubleClick: OnDoubleClick(message); break;
    default: break;
  }
}

void MouseSelection::OnButtonDown(const Message& message) {
  if (message.button == kMiddle) {
    if (leftDrag_ || rightDrag_) {
      window_.Beep();
    } else {
      PasteDesktopSelection();
    }
    return;
  }
  const bool left = message.button == kLeft;
  if ((left && rightDrag_) || (!left && leftDrag_)) {
    window_.Beep();
    return;
  }
  if (!leftDrag_ && !rightDrag_ && ClickedButton(message, false)) return;
  if (left) {
    leftDrag_ = true;
  } else {
    rightDrag_ = true;
    window_.SetMouseCursor(MouseCursor::Cross);
  }
  CancelSelection();
  start_ = CellAt(message);
  end_ = Point{0, 0};
}

void MouseSelection::OnMouseMove(const Message& message) {
  if (!leftDrag_ && !rightDrag_) return;
  const Point cell = CellAt(message);
  // Moves within one cell change nothing and would only make the mark flicker.
  if (cell == end_) return;
  if (exists_) {
    // Invert the old rectangle back and the new one on: cells in both stay as they are.
    Invert(start_, end_);
    Invert(start_, cell);
  } else {
    Invert(start_, cell);
  }
  end_ = cell;
  exists_ = true;
}

void MouseSelection::OnButtonUp(const Message& message) {
  if (message.button == kMiddle) return;
  const bool left = message.button == kLeft;
  if (left && leftDrag_) {
    leftDrag_ = false;
  } else if (!left && rightDrag_) {
    rightDrag_ = false;
    window_.SetMouseCursor(MouseCursor::Arrow);
  } else {
    return;
  }
  // As in every program of the desktop, the text just selected becomes its selection.
  if (const std::optional<Rect> selected = GetSelectionRect()) {
    const std::string text = JoinedLines(SelectedLines(*selected), smartCopy);
    if (screen_.UnicodeCells()) {
      clipboard_.WriteUtf8SelectionText(text);
    } else {
      clipboard_.WriteSelectionText(text);
    }
  }
}

bool MouseSelection::ClickedButton(const Message& message, bool doubleClick) {
  const Point cell = CellAt(message);
  const int button = buttons_->ButtonAtCell(cell.x, cell.y);
  if (button == 0) return false;
  // As on a button's own window: the right button, Ctrl or a double click a right click.
  const bool right = doubleClick || message.button == kRight || message.modifiers.ctrl;
  QueueClick(static_cast<std::uint32_t>(button) | (right ? kClickRight : kClickLeft) |
             (message.modifiers.shift ? kClickShift : 0));
  return true;
}

void MouseSelection::OnDoubleClick(const Message& message) {
  // The first press of a middle double click has pasted already.
  if (message.button == kMiddle) return;
  if (ClickedButton(message, true)) return;
  CancelSelection();
  const Point cell = CellAt(message);
  const std::uint32_t code = static_cast<std::uint32_t>(std::clamp(cell.x, 0, 255)) * 256u +
                             static_cast<std::uint32_t>(std::clamp(cell.y, 0, 255));
  const bool right = message.button == kRight || message.modifiers.ctrl;
  QueueClick(code | (right ? kClickRightDouble : kClickLeftDouble));
}

void MouseSelection::QueueClick(std::uint32_t entry) {
  // The beep is tied to the result of QueueButton, so a click that was not queued stays silent.
  if (window_.QueueButton(entry) && buttonClick) window_.Beep();
}

// Takes the two corners in any order. While the mark is hidden there is nothing on the screen to
// undo, so nothing is drawn.
void MouseSelection::Invert(Point a, Point b) {
  if (hidden_) return;
  const int left = std::min(a.x, b.x), right = std::max(a.x, b.x);
  const int top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
  const int cw = window_.CharWidth(), ch = window_.CharHeight();
  // The character size is added to the right and bottom edges so that the last column and line are
  // covered whole. A single cell gives a rectangle of one character.
  surface_.InvertRect(Rect{painter_.CellToPixelX(left), painter_.CellToPixelY(top),
                           painter_.CellToPixelX(right) + cw, painter_.CellToPixelY(bottom) + ch});
}

void MouseSelection::SetSelection(int column1, int column2, int line1, int line2) {
  // Also ends a hidden state, so the new mark shows at once.
  CancelSelection();
  start_ = Point{std::min(column1, column2), std::min(line1, line2)};
  end_ = Point{std::max(column1, column2), std::max(line1, line2)};
  Invert(start_, end_);
  exists_ = true;
}

std::optional<Rect> MouseSelection::GetSelectionRect() const {
  if (!exists_) return std::nullopt;
  return Rect{std::min(start_.x, end_.x), std::min(start_.y, end_.y), std::max(start_.x, end_.x),
              std::max(start_.y, end_.y)};
}

// Does not ask whether a selection exists: after a cancel these are still the corners of the last
// one. GetSelectionRect gives nothing in that case.
Rect MouseSelection::SelectionCorners() const {
  return Rect{std::min(start_.x, end_.x), std::min(start_.y, end_.y), std::max(start_.x, end_.x),
              std::max(start_.y, end_.y)};
}

bool MouseSelection::SelectionOnRow(int row) const {
  if (!exists_) return false;
  // The row counts from 0, the selection's lines from 1.
  const int line = row + 1;
  return line >= std::min(start_.y, end_.y) && line <= std::max(start_.y, end_.y);
}

void MouseSelection::CancelSelection() {
  // Before the flags are reset: with hidden_ already false, a hidden mark would be inverted onto
  // the screen here.
  if (exists_) Invert(start_, end_);
  exists_ = false;
  hidden_ = false;
}

void MouseSelection::HideSelection() {
  if (exists_ && !hidden_) {
    // Invert does nothing once hidden_ is set, so the mark is taken off first.
    Invert(start_, end_);
    hidden_ = true;
  }
}

void MouseSelection::ShowSelection() {
  if (exists_ && hidden_) {
    // The other way round than in HideSelection: Invert draws only after hidden_ is false.
    hidden_ = false;
    Invert(start_, end_);
  }
}

void MouseSelection::CopySelection(bool add, bool smart, std::optional<Rect> explicitRect) {
  if (explicitRect) {
    SetSelection(explicitRect->left, explicitRect->right, explicitRect->top, explicitRect->bottom);
  }
  const std::optional<Rect> selected = GetSelectionRect();
  if (!selected) {
    window_.Beep();
    return;
  }
  const std::vector<std::string> lines = SelectedLines(*selected);
  const bool utf8 = screen_.UnicodeCells();
  if (add) {
    for (const std::string& line : lines) AppendToClipboard(line, smart, utf8);
    return;
  }
  const std::string text = JoinedLines(lines, smart);
  if (!(utf8 ? clipboard_.WriteUtf8Text(text) : clipboard_.WriteText(text))) window_.Beep();
}

std::vector<std::string> MouseSelection::SelectedLines(const Rect& selected) const {
  const int columns = screen_.TerminalColumns();
  const int lines = screen_.TerminalLines();
  const int left = std::clamp(selected.left, 1, columns);
  const int right = std::clamp(selected.right, 1, columns);
  const int top = std::clamp(selected.top, 1, lines);
  const int bottom = std::clamp(selected.bottom, 1, lines);
  std::vector<std::string> result;
  for (int line = top; line <= bottom; ++line) {
    // Unicode cells on the live screen: their characters as UTF-8, not the bytes' '?'.
    if (screen_.UnicodeCells() && (history_ == nullptr || history_->Offset() == 0)) {
      result.push_back(screen_.UnicodeText(line, left, right));
      continue;
    }
    result.push_back(ShownText(line).substr(static_cast<std::size_t>(left - 1),
                                            static_cast<std::size_t>(right - left + 1)));
  }
  return result;
}

std::string MouseSelection::ShownText(int line) const {
  return history_ != nullptr ? history_->ShownLineText(line) : screen_.ShownLineText(line);
}

std::string MouseSelection::JoinedLines(const std::vector<std::string>& lines, bool smart) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Line breaks go between lines, not behind the last one. A blank line keeps its break even
    // when smart empties it.
    if (i > 0) text += "\r\n";
    text += smart ? WithoutTrailingBlanks(lines[i]) : lines[i];
  }
  return text;
}

void MouseSelection::AppendLineToClipboard(const std::string& line, bool smart) {
  AppendToClipboard(line, smart, false);
}

void MouseSelection::AppendToClipboard(const std::string& line, bool smart, bool utf8) {
  const std::optional<std::string> current =
      utf8 ? clipboard_.ReadUtf8Text() : clipboard_.ReadText();
  if (!current) {
    window_.Beep();
    return;
  }
  std::string text = *current;
  if (!text.empty()) text += "\r\n";
  text += smart ? WithoutTrailingBlanks(line) : line;
  if (!(utf8 ? clipboard_.WriteUtf8Text(text) : clipboard_.WriteText(text))) window_.Beep();
}

void MouseSelection::PasteClipboard(bool addLineFeeds) {
  // Handed over empty first, so that after a failed read no earlier text is left to be pasted.
  window_.SetPasteText({}, addLineFeeds);
  const std::optional<std::string> text = clipboard_.ReadText();
  if (!text) {
    window_.Beep();
    return;
  }
  window_.SetPasteText(*text, addLineFeeds);
}

void MouseSelection::PasteDesktopSelection() {
  // A desktop without a selection pastes nothing.
  const std::optional<std::string> text = clipboard_.ReadSelectionText();
  if (text) window_.SetPasteText(*text, false);
}

void MouseSelection::ClearClipboard() {
  // Only a failure is reported, by the beep.
  if (!clipboard_.Clear()) window_.Beep();
}

std::optional<std::string> MouseSelection::ReadClipboardText() { return clipboard_.ReadText(); }

QueuedClickAction MouseSelection::HandleQueuedClick(std::uint32_t entry) {
  QueuedClickAction action;
  const std::uint32_t kind = entry & kKindMask;
  const std::uint32_t number = entry & ~kKindMask;
  if (kind >= kClickRightDouble || kind == kClickLeftDouble) {
    const int column = static_cast<int>(number / 256);
    const int line = static_cast<int>(number % 256);
    const bool inside = column >= 1 && column <= screen_.TerminalColumns() && line >= 1 &&
                        line <= screen_.TerminalLines();
    if (!inside) {
      window_.Beep();
      return action;
    }
    // The line clicked is the one the view shows: a kept line while it is scrolled back.
    const int offset = history_ != nullptr ? history_->Offset() : 0;
    if (kind >= kClickRightDouble) {
      if (line - offset < 1) {
        window_.Beep();
        return action;
      }
      screen_.GotoXY(column, line - offset);
      return action;
    }
    std::string text = offset == 0 ? screen_.GetLineText(line) : ShownText(line);
    text.resize(static_cast<std::size_t>(screen_.TerminalColumns()), ' ');
    auto separator = [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == ','; };
    auto first = static_cast<std::size_t>(column - 1);
    if (separator(text[first])) return action;
    while (first > 0 && !separator(text[first - 1])) --first;
    auto last = static_cast<std::size_t>(column - 1);
    while (last + 1 < text.size() && !separator(text[last + 1])) ++last;
    action.word = text.substr(first, last - first + 1);
    std::replace(action.word.begin(), action.word.end(), '|', static_cast<char>(0xF6));
    action.kind = QueuedClickAction::Kind::PressWord;
    return action;
  }
  action.kind = QueuedClickAction::Kind::ClickButton;
  action.button = static_cast<int>(number);
  action.clickKind = kind;
  return action;
}

}  // namespace zel
