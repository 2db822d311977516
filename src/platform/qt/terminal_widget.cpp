#include "platform/qt/terminal_widget.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/qt/key_translation.h"
#include "platform/qt/qt_drawing_surface.h"
#include "platform/qt/qt_window_system.h"

namespace zel {
namespace {

KeyModifiers ModifiersOf(Qt::KeyboardModifiers m) {
  return {(m & Qt::ShiftModifier) != 0, (m & Qt::ControlModifier) != 0,
          (m & Qt::AltModifier) != 0};
}

}  // namespace

TerminalWidget::TerminalWidget(QtWindowSystem& windows, QtDrawingSurface& surface)
    : QWidget(nullptr), windows_(windows), surface_(surface) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_KeyCompression, false);
  // Composed characters (dead keys, compose sequences) come through the input method.
  setAttribute(Qt::WA_InputMethodEnabled);
  // The program decides when it ends; hiding or deleting this window never quits the toolkit.
  setAttribute(Qt::WA_QuitOnClose, false);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);  // moves without a button held are messages too
}

bool TerminalWidget::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride &&
      TakesKeyBeforeShortcuts(*static_cast<QKeyEvent*>(event))) {
    event->accept();
    return true;
  }
  return QWidget::event(event);
}

// Tab and Shift+Tab are keys of the terminal, not focus moves.
bool TerminalWidget::focusNextPrevChild(bool) { return false; }

void TerminalWidget::closeEvent(QCloseEvent* event) {
  // The program decides: it destroys the window when it agrees.
  event->ignore();
  Message m;
  m.kind = MessageKind::Close;
  Queue(m);
}

void TerminalWidget::moveEvent(QMoveEvent*) {
  Message m;
  m.kind = MessageKind::Move;
  m.x = geometry().x();  // a window's geometry is its client area on the desktop
  m.y = geometry().y();
  Queue(m);
}

void TerminalWidget::resizeEvent(QResizeEvent*) {
  surface_.ResizeImage(width(), height());
  QueueSize();
  Message paint;
  paint.kind = MessageKind::Paint;
  Queue(paint);
}

void TerminalWidget::changeEvent(QEvent* event) {
  // Minimising and restoring to the same size bring no resize; the size kind still changes.
  if (event->type() == QEvent::WindowStateChange) QueueSize();
  QWidget::changeEvent(event);
}

void TerminalWidget::QueueSize() {
  Message m;
  m.kind = MessageKind::Size;
  const Qt::WindowStates state = windowState();
  const SizeKind kind = (state & Qt::WindowMinimized)   ? SizeKind::Minimised
                        : (state & Qt::WindowMaximized) ? SizeKind::Maximised
                                                        : SizeKind::Restored;
  m.code = static_cast<int>(kind);
  // A minimised window reports the size it keeps for restoring.
  m.x = width();
  m.y = height();
  if (lastSize_ == m) return;
  lastSize_ = m;
  Queue(m);
}

void TerminalWidget::focusInEvent(QFocusEvent* event) {
  // A menu popping up and closing again moves no keyboard focus in the program's sense.
  if (event->reason() == Qt::PopupFocusReason) return;
  Message m;
  m.kind = MessageKind::SetFocus;
  Queue(m);
}

void TerminalWidget::focusOutEvent(QFocusEvent* event) {
  if (event->reason() == Qt::PopupFocusReason) return;
  Message m;
  m.kind = MessageKind::KillFocus;
  Queue(m);
}

void TerminalWidget::keyPressEvent(QKeyEvent* event) {
  for (const Message& m : TranslateKeyPress(*event)) Queue(m);
  event->accept();
}

void TerminalWidget::keyReleaseEvent(QKeyEvent* event) {
  for (const Message& m : TranslateKeyRelease(*event)) Queue(m);
  event->accept();
}

void TerminalWidget::inputMethodEvent(QInputMethodEvent* event) {
  // Only committed text counts; a composition in progress is not shown.
  for (const Message& m : TranslateCommittedText(event->commitString())) Queue(m);
  event->accept();
}

QVariant TerminalWidget::inputMethodQuery(Qt::InputMethodQuery query) const {
  switch (query) {
    case Qt::ImEnabled:
      return true;
    case Qt::ImCursorRectangle:
      return surface_.CaretRect();
    case Qt::ImHints:
      return static_cast<int>(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    default:
      return QWidget::inputMethodQuery(query);
  }
}

void TerminalWidget::QueueMouse(MessageKind kind, const QMouseEvent& event) {
  Message m;
  m.kind = kind;
  if (kind != MessageKind::MouseMove) {
    if (event.button() == Qt::LeftButton) {
      m.button = 0;
    } else if (event.button() == Qt::RightButton) {
      m.button = 1;
    } else {
      return;  // the program knows two buttons
    }
  }
  const QPoint p = event.position().toPoint();
  m.x = p.x();
  m.y = p.y();
  m.modifiers = ModifiersOf(event.modifiers());
  Queue(m);
}

void TerminalWidget::mousePressEvent(QMouseEvent* event) {
  QueueMouse(MessageKind::ButtonDown, *event);
}

void TerminalWidget::mouseReleaseEvent(QMouseEvent* event) {
  QueueMouse(MessageKind::ButtonUp, *event);
}

// The toolkit replaces the second press of a double click by this event, which gives the
// order down, up, double click, up.
void TerminalWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  QueueMouse(MessageKind::DoubleClick, *event);
}

void TerminalWidget::mouseMoveEvent(QMouseEvent* event) {
  QueueMouse(MessageKind::MouseMove, *event);
}

void TerminalWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  surface_.Paint(painter, event->region());
}

void TerminalWidget::Queue(const Message& message) { windows_.PostMessage(message); }

}  // namespace zel
