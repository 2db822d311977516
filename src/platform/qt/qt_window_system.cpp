#include "platform/qt/qt_window_system.h"

#include <chrono>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include "platform/qt/terminal_widget.h"
#include "platform/windows1252.h"

namespace zel {
namespace {

constexpr int kShowWaitMs = 200;  // longest wait for a window manager to show a new window

QString ToQString(const std::string& windows1252) {
  return QString::fromStdString(Windows1252ToUtf8(windows1252));
}

Qt::CursorShape ShapeOf(MouseCursor cursor) {
  switch (cursor) {
    case MouseCursor::Wait: return Qt::WaitCursor;
    case MouseCursor::Cross: return Qt::CrossCursor;
    case MouseCursor::Arrow: break;
  }
  return Qt::ArrowCursor;
}

QScreen* ScreenOf(const QWidget* widget) {
  QScreen* screen = widget != nullptr ? widget->screen() : nullptr;
  return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

}  // namespace

QtWindowSystem::QtWindowSystem(bool headless)
    : headless_(headless),
      guiThread_(QThread::currentThread()),
      dispatcher_(QAbstractEventDispatcher::instance()) {}

QtWindowSystem::~QtWindowSystem() { Destroy(); }

bool QtWindowSystem::Create(const WindowCreateParams& params, int* error) {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
    if (error != nullptr) *error = ENXIO;  // no display connection to make a window on
    return false;
  }
  Destroy();  // there is one terminal window
  params_ = params;
  shownOnce_ = false;
  restoreClient_.reset();
  frame_ = std::make_unique<TerminalFrame>(*this, surface_);
  TerminalWidget& client = frame_->Terminal();
  client.setObjectName(ToQString(params.className));
  frame_->setWindowTitle(ToQString(params.title));
  client.setCursor(ShapeOf(cursor_));
  frame_->ShowMenus(menuBar_);
  SetClientSizeLimits(smallest_, largest_);

  // The window system's choice for a default size: two thirds of the desktop each way.
  const QScreen* screen = ScreenOf(nullptr);
  const QSize available = screen != nullptr ? screen->availableSize() : QSize(1024, 768);
  const int width = params.width != kUseDefault ? params.width : available.width() * 2 / 3;
  const int height = params.height != kUseDefault ? params.height : available.height() * 2 / 3;
  if (params.x != kUseDefault && params.y != kUseDefault) {
    PlaceClient(Point{params.x, params.y}, Size{width, height});
  } else {
    frame_->resize(width, height + frame_->MenuBarHeightAt(width));
    frame_->LayOutNow();
  }
  surface_.Attach(&client);
  surface_.ResizeImage(client.width(), client.height());
  controls_.SetParent(&client);
  return true;
}

void QtWindowSystem::Destroy() {
  if (!frame_) return;
  controls_.SetParent(nullptr);
  surface_.Attach(nullptr);
  frame_.reset();
}

bool QtWindowSystem::Exists() const { return frame_ != nullptr; }

QWidget* QtWindowSystem::Widget() const { return frame_ ? &frame_->Terminal() : nullptr; }

void QtWindowSystem::Show(ShowState state) {
  if (!frame_) return;
  // The maximised and minimised wishes of the creation take effect at the first showing.
  if (state == ShowState::Normal && !shownOnce_) {
    if (params_.maximised) state = ShowState::Maximised;
    else if (params_.minimised) state = ShowState::MinimisedNoActivate;
  }
  shownOnce_ = true;
  switch (state) {
    case ShowState::Normal:
      frame_->setAttribute(Qt::WA_ShowWithoutActivating, false);
      frame_->showNormal();
      frame_->activateWindow();
      break;
    case ShowState::Maximised:
      frame_->setAttribute(Qt::WA_ShowWithoutActivating, false);
      frame_->showMaximized();
      frame_->activateWindow();
      break;
    case ShowState::MinimisedNoActivate:
      frame_->setAttribute(Qt::WA_ShowWithoutActivating, true);
      frame_->showMinimized();
      return;
  }
  WaitUntilShown();
}

void QtWindowSystem::WaitUntilShown() {
  // A window manager frames and places a new window when it is mapped. Waiting for that (a
  // few milliseconds; bounded) lets the next placement know the frame, so that the window is
  // placed with its frame on the desktop at once.
  QWindow* window = frame_->windowHandle();
  if (window == nullptr) return;
  const QDeadlineTimer deadline(kShowWaitMs);
  while (!window->isExposed() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  }
  QCoreApplication::processEvents();
}

void QtWindowSystem::SetTitle(const std::string& title) {
  params_.title = title;
  if (frame_) frame_->setWindowTitle(ToQString(title));
}

void QtWindowSystem::MoveClient(int x, int y) {
  if (frame_) PlaceClient(Point{x, y}, ClientSize());
}

void QtWindowSystem::ResizeClient(int width, int height) {
  // The size limits cut it.
  if (frame_) frame_->resize(width, height + frame_->MenuBarHeightAt(width));
}

Point QtWindowSystem::ClientOrigin() const {
  if (!frame_) return {};
  const QPoint origin = frame_->Terminal().ClientOrigin();
  return {origin.x(), origin.y()};
}

Size QtWindowSystem::ClientSize() const {
  if (!frame_) return {};
  return {frame_->Terminal().width(), frame_->Terminal().height()};
}

FrameMetrics QtWindowSystem::Metrics() const {
  FrameMetrics m;
  const QStyle* style = QApplication::style();
  const QRect frame = frame_ ? frame_->frameGeometry() : QRect();
  const QRect inside = frame_ ? frame_->geometry() : QRect();
  if (frame_ && frame_->isVisible() && frame != inside) {
    // The window manager's decoration as it is: the bottom edge is the frame, the rest of
    // the top edge the caption.
    m.frameWidth = inside.left() - frame.left();
    m.frameHeight = frame.bottom() - inside.bottom();
    m.captionHeight = inside.top() - frame.top() - m.frameHeight;
  } else {
    m.frameWidth = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    m.frameHeight = m.frameWidth;
    m.captionHeight = style->pixelMetric(QStyle::PM_TitleBarHeight);
  }
  if (menuBar_.popups.empty()) {
    m.menuHeight = 0;
  } else {
    m.menuHeight = frame_ ? frame_->MenuBarHeightAt(frame_->width()) : ProbedMenuHeight();
  }
  m.vScrollWidth = style->pixelMetric(QStyle::PM_ScrollBarExtent);
  m.hScrollHeight = m.vScrollWidth;
  if (const QScreen* screen = ScreenOf(frame_.get())) {
    m.screen = {screen->availableSize().width(), screen->availableSize().height()};
  }
  return m;
}

int QtWindowSystem::ProbedMenuHeight() const {
  if (probedMenuHeight_ < 0) {
    // The height a menu bar of this style takes, measured once on a bar of one menu.
    QMenuBar probe;
    probe.addMenu(QStringLiteral("File"));
    probedMenuHeight_ = probe.sizeHint().height();
  }
  return probedMenuHeight_;
}

void QtWindowSystem::SetClientSizeLimits(Size smallest, Size largest) {
  smallest_ = smallest;
  largest_ = largest;
  if (!frame_) return;
  const int minWidth = std::max(0, smallest.width);
  const int minHeight = std::max(0, smallest.height);
  TerminalWidget& client = frame_->Terminal();
  client.setMinimumSize(minWidth, minHeight);
  client.setMaximumSize(largest.width > 0 ? std::max(largest.width, minWidth) : QWIDGETSIZE_MAX,
                        largest.height > 0 ? std::max(largest.height, minHeight) : QWIDGETSIZE_MAX);
  frame_->LayOutNow();  // the window's limits follow before the next resize
}

void QtWindowSystem::SetMenuBar(const MenuBar& bar) {
  menuBar_ = bar;
  if (!frame_) return;
  const Point origin = ClientOrigin();
  const Size client = ClientSize();
  const int menuBefore = frame_->MenuBarHeightAt(frame_->width());
  frame_->ShowMenus(bar);
  frame_->LayOutNow();  // the window's size limits count the new bar in
  if (frame_->MenuBarHeightAt(frame_->width()) == menuBefore) return;
  const bool normal = (frame_->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized |
                                                Qt::WindowFullScreen)) == 0;
  // As at the window's creation, the bar is added outside the client area.
  if (normal) {
    PlaceClient(origin, client);
    return;
  }
  // Maximised (a session that starts so gets its bar after the window is shown): the normal
  // window, as the toolkit keeps it, gets the bar outside its client area once it is restored.
  // Else restoring would give back a client area smaller by the bar and lower by as much.
  const QRect inside = frame_->normalGeometry();
  if (!restoreClient_ && inside.isValid()) {
    restoreClient_ = {Point{inside.x(), inside.y() + menuBefore},
                      Size{inside.width(), inside.height() - menuBefore}};
  }
}

void QtWindowSystem::WindowRestored() {
  if (!restoreClient_ || !frame_) return;
  const auto [origin, client] = *restoreClient_;
  restoreClient_.reset();
  // After the window manager's own restoring, which brings the window back as it was.
  QTimer::singleShot(0, frame_.get(), [this, origin = origin, client = client] {
    if (frame_) PlaceClient(origin, client);
  });
}

void QtWindowSystem::PlaceClient(Point origin, Size client) {
  const int menu = frame_->MenuBarHeightAt(client.width);
  // The geometry of a window is its inside; the client area lies below the menu bar.
  QRect inside(origin.x, origin.y - menu, client.width, client.height + menu);
  // The window's top-left corner, its decoration included, stays on the desktop. A window
  // asked to lie above or left of it would be pushed back by the window system, some by a
  // frame's width each time, so that the place read back at the end of one session and given
  // to the next would creep; brought onto the desktop here, it is the same place next time.
  // (Before the first showing the decoration may not be known yet; the window manager then
  // corrects it once.)
  if (const QScreen* screen = ScreenOf(frame_.get())) {
    const QRect desktop = screen->availableGeometry();
    const QRect frame = frame_->frameGeometry();
    const QRect now = frame_->geometry();
    const int decorationLeft = std::max(0, now.left() - frame.left());
    const int decorationTop = std::max(0, now.top() - frame.top());
    inside.moveLeft(std::max(inside.left(), desktop.left() + decorationLeft));
    inside.moveTop(std::max(inside.top(), desktop.top() + decorationTop));
  }
  frame_->setGeometry(inside);
  frame_->LayOutNow();
}

void QtWindowSystem::SetScrollBars(bool, int, int, int, int) {
  // The terminal window shows no scroll bars yet; the view is scrolled with the scroll keys.
}

void QtWindowSystem::SetMouseCursor(MouseCursor cursor) {
  cursor_ = cursor;
  if (frame_) frame_->Terminal().setCursor(ShapeOf(cursor));
}

void QtWindowSystem::Beep() {
  ++beeps_;
  if (headless_) {
    std::fputs("beep\n", stderr);
    std::fflush(stderr);
  } else {
    QApplication::beep();
  }
}

bool QtWindowSystem::TakeQueued(Message* out) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!queue_.empty()) {
    *out = queue_.front();
    queue_.pop_front();
    return true;
  }
  if (paintPending_) {
    paintPending_ = false;
    *out = Message{};
    out->kind = MessageKind::Paint;
    return true;
  }
  return false;
}

bool QtWindowSystem::PeekMessage(Message* out) {
  // The receive path peeks before every host byte. Letting the toolkit work through its
  // events at most once a millisecond keeps the window as lively as ever and the peek cheap.
  const auto now = std::chrono::steady_clock::now();
  if (now - lastEventsProcessed_ >= std::chrono::milliseconds(1)) {
    QCoreApplication::processEvents();
    lastEventsProcessed_ = std::chrono::steady_clock::now();
  }
  return TakeQueued(out);
}

bool QtWindowSystem::WaitMessage(Message* out, int timeoutMs) {
  // A wait always lets the toolkit deliver what it holds, however recent the last peek.
  QCoreApplication::processEvents();
  lastEventsProcessed_ = std::chrono::steady_clock::now();
  if (TakeQueued(out)) return true;
  if (timeoutMs == 0) return false;
  const QDeadlineTimer deadline =
      timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                    : QDeadlineTimer(timeoutMs, Qt::PreciseTimer);
  QTimer wakeUp;
  wakeUp.setSingleShot(true);
  wakeUp.setTimerType(Qt::PreciseTimer);
  // Each round blocks until the toolkit has handled at least one event: a window event that
  // queued a message, the dispatcher woken by another thread's post, or the time-out timer.
  for (;;) {
    if (TakeQueued(out)) return true;
    if (deadline.hasExpired()) return false;
    if (!deadline.isForever()) {
      wakeUp.start(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    }
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

void QtWindowSystem::PostMessage(const Message& message) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (message.kind == MessageKind::Paint) {
    paintPending_ = true;
  } else {
    queue_.push_back(message);
  }
}

void QtWindowSystem::PostFromAnyThread(const Message& message) {
  PostMessage(message);
  // Wakes a WaitMessage blocked in the event loop; harmless when none is.
  if (QThread::currentThread() != guiThread_ && dispatcher_ != nullptr) dispatcher_->wakeUp();
}

}  // namespace zel
