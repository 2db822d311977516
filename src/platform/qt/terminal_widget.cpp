#include "platform/qt/terminal_widget.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include <QAction>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "platform/qt/key_translation.h"
#include "platform/qt/qt_drawing_surface.h"
#include "platform/qt/qt_window_system.h"
#include "platform/windows1252.h"

namespace zel {
namespace {

KeyModifiers ModifiersOf(Qt::KeyboardModifiers m) {
  return {(m & Qt::ShiftModifier) != 0, (m & Qt::ControlModifier) != 0,
          (m & Qt::AltModifier) != 0};
}

// A popup menu, or the menu bar taking the keys (Alt pressed alone), borrows the focus.
bool IsMenuFocusReason(Qt::FocusReason reason) {
  return reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason;
}

Message CommandMessage(int id) {
  Message m;
  m.kind = MessageKind::Command;
  m.code = id;  // from a menu: no control, notification code 0
  return m;
}

QString MenuText(const std::string& windows1252) {
  // "&" marks the mnemonic in both worlds, and the menus show the text after a tab as the
  // item's shortcut without making it one.
  return QString::fromStdString(Windows1252ToUtf8(windows1252));
}

// An entry with entries of its own opens a menu, and so does one without a command number.
bool IsPopup(const MenuEntry& entry) {
  return !entry.separator && (!entry.entries.empty() || entry.id <= 0);
}

// A checked item carries a check mark; an unchecked one shows none.
void ApplyCheck(QAction& action, bool checked) {
  action.setCheckable(checked);
  action.setChecked(checked);
}

void AddEntries(QWidget& menu, const std::vector<MenuEntry>& entries, QtWindowSystem& windows);

constexpr const char* kHighlightedProperty = "zelHighlighted";

// A menu bar that can draw a popup's title as selected while the program points it out.
class NoticeMenuBar final : public QMenuBar {
 public:
  using QMenuBar::QMenuBar;

 protected:
  void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override {
    QMenuBar::initStyleOption(option, action);
    if (action != nullptr && action->property(kHighlightedProperty).toBool()) {
      option->state |= QStyle::State_Selected;
    }
  }
};

QAction* NewCommandAction(const MenuEntry& entry, QWidget& owner, QtWindowSystem& windows) {
  auto* action = new QAction(MenuText(entry.text), &owner);
  action->setEnabled(entry.enabled);
  ApplyCheck(*action, entry.checked);
  const int id = entry.id;
  QObject::connect(action, &QAction::triggered, action, [&windows, action, id](bool checked) {
    // The program keeps the checks: a pick asks for the command and changes none itself.
    if (action->isCheckable()) action->setChecked(!checked);
    windows.PostMessage(CommandMessage(id));
  });
  return action;
}

// The action that stands for the entry in its menu; owner holds what is made for it.
QAction* NewAction(const MenuEntry& entry, QWidget& owner, QtWindowSystem& windows) {
  if (entry.separator) {
    auto* separator = new QAction(&owner);
    separator->setSeparator(true);
    return separator;
  }
  if (!IsPopup(entry)) return NewCommandAction(entry, owner, windows);
  auto* popup = new QMenu(MenuText(entry.text), &owner);
  AddEntries(*popup, entry.entries, windows);
  popup->menuAction()->setEnabled(entry.enabled);
  popup->menuAction()->setProperty(kHighlightedProperty, entry.highlighted);
  return popup->menuAction();
}

void AddEntries(QWidget& menu, const std::vector<MenuEntry>& entries, QtWindowSystem& windows) {
  for (const MenuEntry& entry : entries) menu.addAction(NewAction(entry, menu, windows));
}

// Whether two menus differ at most in the enabled and checked states of their entries.
bool SameShape(const std::vector<MenuEntry>& a, const std::vector<MenuEntry>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const MenuEntry& x, const MenuEntry& y) {
                      return x.separator == y.separator && x.id == y.id && x.text == y.text &&
                             IsPopup(x) == IsPopup(y) && SameShape(x.entries, y.entries);
                    });
}

// Sets the states of the entries on the actions made for a menu of the same shape.
void ApplyStates(const QList<QAction*>& actions, const std::vector<MenuEntry>& entries) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const MenuEntry& entry = entries[i];
    if (entry.separator) continue;
    QAction& action = *actions.at(static_cast<qsizetype>(i));
    action.setEnabled(entry.enabled);
    if (QMenu* popup = action.menu<QMenu*>()) {
      action.setProperty(kHighlightedProperty, entry.highlighted);
      ApplyStates(popup->actions(), entry.entries);
    } else {
      ApplyCheck(action, entry.checked);
    }
  }
}

}  // namespace

TerminalWidget::TerminalWidget(QtWindowSystem& windows, QtDrawingSurface& surface,
                               QWidget* parent)
    : QWidget(parent), windows_(windows), surface_(surface) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_KeyCompression, false);
  // Composed characters (dead keys, compose sequences) come through the input method.
  setAttribute(Qt::WA_InputMethodEnabled);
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

QPoint TerminalWidget::ClientOrigin() const {
  const QWidget* top = window();
  // A window's geometry is its inside on the desktop; this area lies within it.
  return top->geometry().topLeft() + mapTo(top, QPoint(0, 0));
}

void TerminalWidget::closeEvent(QCloseEvent* event) {
  // The program decides: it destroys the window when it agrees.
  event->ignore();
  QueueClose();
}

void TerminalWidget::QueueClose() {
  Message m;
  m.kind = MessageKind::Close;
  Queue(m);
}

// The client area moves with the window and when the menu bar above it changes its height.
void TerminalWidget::moveEvent(QMoveEvent*) { QueueMove(); }

namespace {

SizeKind SizeKindOf(Qt::WindowStates state) {
  return (state & Qt::WindowMinimized)                          ? SizeKind::Minimised
         : (state & (Qt::WindowMaximized | Qt::WindowFullScreen)) ? SizeKind::Maximised
                                                                : SizeKind::Restored;
}

}  // namespace

void TerminalWidget::QueueMove() {
  Message m;
  m.kind = MessageKind::Move;
  // The program keeps the normal window's place: it is told the window's state with it.
  m.code = static_cast<int>(SizeKindOf(window()->windowState()));
  const QPoint origin = ClientOrigin();
  m.x = origin.x();
  m.y = origin.y();
  if (lastMove_ == m) return;
  lastMove_ = m;
  Queue(m);
}

void TerminalWidget::resizeEvent(QResizeEvent*) {
  surface_.ResizeImage(width(), height());
  QueueSize();
  Message paint;
  paint.kind = MessageKind::Paint;
  Queue(paint);
}

void TerminalWidget::QueueSize() {
  Message m;
  m.kind = MessageKind::Size;
  m.code = static_cast<int>(SizeKindOf(window()->windowState()));
  // A minimised window reports the size it keeps for restoring.
  m.x = width();
  m.y = height();
  if (lastSize_ == m) return;
  lastSize_ = m;
  Queue(m);
}

void TerminalWidget::focusInEvent(QFocusEvent* event) {
  // A menu popping up and closing again moves no keyboard focus in the program's sense.
  if (IsMenuFocusReason(event->reason())) return;
  Message m;
  m.kind = MessageKind::SetFocus;
  Queue(m);
}

void TerminalWidget::focusOutEvent(QFocusEvent* event) {
  if (IsMenuFocusReason(event->reason())) return;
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
    } else if (event.button() == Qt::MiddleButton) {
      m.button = 2;
    } else {
      return;  // the program knows three buttons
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

// The wheel's turn in the window system's units, 120 a notch (a touchpad gives less at a time).
void TerminalWidget::wheelEvent(QWheelEvent* event) {
  const int turn = event->angleDelta().y();
  if (turn == 0) {
    event->ignore();
    return;
  }
  Message m;
  m.kind = MessageKind::MouseWheel;
  m.code = turn;
  const QPoint p = event->position().toPoint();
  m.x = p.x();
  m.y = p.y();
  m.modifiers = ModifiersOf(event->modifiers());
  Queue(m);
  event->accept();
}

void TerminalWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  surface_.Paint(painter, event->region());
}

void TerminalWidget::Queue(const Message& message) { windows_.PostMessage(message); }

// ---------------------------------------------------------------- the window around it

TerminalFrame::TerminalFrame(QtWindowSystem& windows, QtDrawingSurface& surface)
    : QWidget(nullptr),
      windows_(windows),
      terminal_(new TerminalWidget(windows, surface, this)),
      bar_(new NoticeMenuBar(this)) {
  // The program decides when it ends; hiding or deleting this window never quits the toolkit.
  setAttribute(Qt::WA_QuitOnClose, false);
  // The bar stays in the window also where the desktop offers a global one: the program
  // counts it in the window's sizes.
  bar_->setNativeMenuBar(false);
  bar_->hide();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->setMenuBar(bar_);
  layout->addWidget(terminal_);
  // The window's size limits are the client area's with the bar added.
  layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
  terminal_->show();  // with the window
  setFocusProxy(terminal_);
  terminal_->setFocus();
}

TerminalFrame::~TerminalFrame() {
  // The client area goes first, while the frame is whole, so that the window's own clean-up
  // (hiding, giving up the focus) finds no handler left that queues messages.
  delete std::exchange(terminal_, nullptr);
}

void TerminalFrame::ShowMenus(const MenuBar& bar) {
  const QList<QAction*> actions = bar_->actions();
  if (SameShape(shown_.popups, bar.popups) &&
      actions.size() == static_cast<qsizetype>(bar.popups.size())) {
    ApplyStates(actions, bar.popups);
  } else {
    RebuildMenus(bar);
  }
  shown_ = bar;
  bar_->setVisible(!bar.popups.empty());
  bar_->update();
}

void TerminalFrame::RebuildMenus(const MenuBar& bar) {
  for (QAction* action : bar_->actions()) {
    // A popup takes its own action and everything in it along.
    if (QMenu* popup = action->menu<QMenu*>()) {
      delete popup;
    } else {
      delete action;
    }
  }
  AddEntries(*bar_, bar.popups, windows_);
}

int TerminalFrame::MenuBarHeightAt(int width) const {
  if (bar_->isHidden()) return 0;
  // As the layout asks it.
  const int height = bar_->heightForWidth(std::max(width, bar_->minimumWidth()));
  return height >= 0 ? height : bar_->sizeHint().height();
}

void TerminalFrame::LayOutNow() {
  layout()->invalidate();
  layout()->activate();
}

void TerminalFrame::closeEvent(QCloseEvent* event) {
  // The program decides: it destroys the window when it agrees.
  event->ignore();
  if (terminal_ != nullptr) terminal_->QueueClose();
}

void TerminalFrame::moveEvent(QMoveEvent*) {
  if (terminal_ != nullptr) terminal_->QueueMove();
}

void TerminalFrame::changeEvent(QEvent* event) {
  // Minimising and restoring to the same size bring no resize; the size kind still changes.
  if (event->type() == QEvent::WindowStateChange && terminal_ != nullptr) {
    terminal_->QueueSize();
    if (SizeKindOf(windowState()) == SizeKind::Restored) windows_.WindowRestored();
  }
  QWidget::changeEvent(event);
}

}  // namespace zel
