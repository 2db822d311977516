#pragma once

#include <optional>

#include <QPoint>
#include <QWidget>

#include "platform/menus.h"
#include "platform/messages.h"

class QMenuBar;

namespace zel {

class QtDrawingSurface;
class QtWindowSystem;

// The terminal window's client area. It does no program work: it turns the toolkit's events
// into messages queued on the window system, and repaints itself from the drawing surface's
// image. Its own geometry is the client area the program sees; the window around it is a
// TerminalFrame, which hands the window-level events on to it.
class TerminalWidget final : public QWidget {
 public:
  // Deleting the widget queues nothing: the toolkit's clean-up in ~QWidget runs after the
  // event handlers below are gone.
  TerminalWidget(QtWindowSystem& windows, QtDrawingSurface& surface, QWidget* parent);

  // The client area's top-left corner on the desktop.
  QPoint ClientOrigin() const;

  // Window-level events, handed on by the frame.
  void QueueClose();
  void QueueMove();
  void QueueSize();

 protected:
  bool event(QEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void Queue(const Message& message);
  void QueueMouse(MessageKind kind, const QMouseEvent& event);

  QtWindowSystem& windows_;
  QtDrawingSurface& surface_;
  // The last size and move messages queued: a state change without a new size, or a frame
  // and client move that end at the same place, repeat none.
  std::optional<Message> lastSize_;
  std::optional<Message> lastMove_;
};

// The terminal window as the desktop sees it: the menu bar above the client area. It owns
// the window-level state (title, show state, whole-window geometry) and hands close
// requests, moves and state changes on to the client area, which queues the messages.
class TerminalFrame final : public QWidget {
 public:
  TerminalFrame(QtWindowSystem& windows, QtDrawingSurface& surface);
  ~TerminalFrame() override;
  TerminalFrame(const TerminalFrame&) = delete;
  TerminalFrame& operator=(const TerminalFrame&) = delete;

  TerminalWidget& Terminal() const { return *terminal_; }
  QMenuBar& Bar() const { return *bar_; }

  // Puts the menus on the bar; an empty bar is hidden and takes no room. When only the
  // items' states differ from the menus shown, those are updated in place, so that an open
  // menu stays open.
  void ShowMenus(const MenuBar& bar);
  // The height the menu bar takes in a window of this width; 0 while it is hidden.
  int MenuBarHeightAt(int width) const;
  // Places the bar and the client area and takes the size limits of the client area
  // (plus the bar) as the window's, now rather than at the toolkit's next round.
  void LayOutNow();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void RebuildMenus(const MenuBar& bar);

  QtWindowSystem& windows_;
  TerminalWidget* terminal_;  // child; deleted first, null while the frame is destroyed
  QMenuBar* bar_;             // child
  MenuBar shown_;
};

}  // namespace zel
