#pragma once

#include <optional>

#include <QWidget>

#include "platform/messages.h"

namespace zel {

class QtDrawingSurface;
class QtWindowSystem;

// The terminal window. It does no program work: it turns the toolkit's events into messages
// queued on the window system, and repaints itself from the drawing surface's image.
class TerminalWidget final : public QWidget {
 public:
  // Deleting the widget queues nothing: the toolkit's clean-up in ~QWidget runs after the
  // event handlers below are gone.
  TerminalWidget(QtWindowSystem& windows, QtDrawingSurface& surface);

 protected:
  bool event(QEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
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
  void paintEvent(QPaintEvent* event) override;

 private:
  void Queue(const Message& message);
  void QueueSize();
  void QueueMouse(MessageKind kind, const QMouseEvent& event);

  QtWindowSystem& windows_;
  QtDrawingSurface& surface_;
  // The last size message queued: a state change without a new size repeats none.
  std::optional<Message> lastSize_;
};

}  // namespace zel
