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

#include "platform/qt/terminal_widget.h"
#include "platform/windows1252.h"

namespace zel {
namespace {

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
  widget_ = std::make_unique<TerminalWidget>(*this, surface_);
  widget_->setObjectName(ToQString(params.className));
  widget_->setWindowTitle(ToQString(params.title));
  widget_->setCursor(ShapeOf(cursor_));
  SetClientSizeLimits(smallest_, largest_);

  // The window system's choice for a default size: two thirds of the desktop each way.
  const QScreen* screen = ScreenOf(nullptr);
  const QSize available = screen != nullptr ? screen->availableSize() : QSize(1024, 768);
  const int width = params.width != kUseDefault ? params.width : available.width() * 2 / 3;
  const int height = params.height != kUseDefault ? params.height : available.height() * 2 / 3;
  if (params.x != kUseDefault && params.y != kUseDefault) {
    // The geometry of a window is its client area; setting it places the client area.
    widget_->setGeometry(params.x, params.y, width, height);
  } else {
    widget_->resize(width, height);
  }
  surface_.Attach(widget_.get());
  surface_.ResizeImage(widget_->width(), widget_->height());
  return true;
}

void QtWindowSystem::Destroy() {
  if (!widget_) return;
  surface_.Attach(nullptr);
  widget_.reset();
}

bool QtWindowSystem::Exists() const { return widget_ != nullptr; }

QWidget* QtWindowSystem::Widget() const { return widget_.get(); }

void QtWindowSystem::Show(ShowState state) {
  if (!widget_) return;
  // The maximised and minimised wishes of the creation take effect at the first showing.
  if (state == ShowState::Normal && !shownOnce_) {
    if (params_.maximised) state = ShowState::Maximised;
    else if (params_.minimised) state = ShowState::MinimisedNoActivate;
  }
  shownOnce_ = true;
  switch (state) {
    case ShowState::Normal:
      widget_->setAttribute(Qt::WA_ShowWithoutActivating, false);
      widget_->showNormal();
      widget_->activateWindow();
      break;
    case ShowState::Maximised:
      widget_->setAttribute(Qt::WA_ShowWithoutActivating, false);
      widget_->showMaximized();
      widget_->activateWindow();
      break;
    case ShowState::MinimisedNoActivate:
      widget_->setAttribute(Qt::WA_ShowWithoutActivating, true);
      widget_->showMinimized();
      break;
  }
}

void QtWindowSystem::SetTitle(const std::string& title) {
  params_.title = title;
  if (widget_) widget_->setWindowTitle(ToQString(title));
}

void QtWindowSystem::MoveClient(int x, int y) {
  if (widget_) widget_->setGeometry(x, y, widget_->width(), widget_->height());
}

void QtWindowSystem::ResizeClient(int width, int height) {
  if (widget_) widget_->resize(width, height);  // the size limits cut it
}

Point QtWindowSystem::ClientOrigin() const {
  if (!widget_) return {};
  return {widget_->geometry().x(), widget_->geometry().y()};
}

Size QtWindowSystem::ClientSize() const {
  if (!widget_) return {};
  return {widget_->width(), widget_->height()};
}

FrameMetrics QtWindowSystem::Metrics() const {
  FrameMetrics m;
  const QStyle* style = QApplication::style();
  const QRect frame = widget_ ? widget_->frameGeometry() : QRect();
  const QRect client = widget_ ? widget_->geometry() : QRect();
  if (widget_ && widget_->isVisible() && frame != client) {
    // The window manager's decoration as it is: the bottom edge is the frame, the rest of
    // the top edge the caption.
    m.frameWidth = client.left() - frame.left();
    m.frameHeight = frame.bottom() - client.bottom();
    m.captionHeight = client.top() - frame.top() - m.frameHeight;
  } else {
    m.frameWidth = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    m.frameHeight = m.frameWidth;
    m.captionHeight = style->pixelMetric(QStyle::PM_TitleBarHeight);
  }
  if (menuHeight_ < 0) {
    // The height a menu bar of this style takes, measured once on a bar of one menu.
    QMenuBar probe;
    probe.addMenu(QStringLiteral("File"));
    menuHeight_ = probe.sizeHint().height();
  }
  m.menuHeight = menuHeight_;
  m.vScrollWidth = style->pixelMetric(QStyle::PM_ScrollBarExtent);
  m.hScrollHeight = m.vScrollWidth;
  if (const QScreen* screen = ScreenOf(widget_.get())) {
    m.screen = {screen->availableSize().width(), screen->availableSize().height()};
  }
  return m;
}

void QtWindowSystem::SetClientSizeLimits(Size smallest, Size largest) {
  smallest_ = smallest;
  largest_ = largest;
  if (!widget_) return;
  const int minWidth = std::max(0, smallest.width);
  const int minHeight = std::max(0, smallest.height);
  widget_->setMinimumSize(minWidth, minHeight);
  widget_->setMaximumSize(largest.width > 0 ? std::max(largest.width, minWidth) : QWIDGETSIZE_MAX,
                          largest.height > 0 ? std::max(largest.height, minHeight) : QWIDGETSIZE_MAX);
}

void QtWindowSystem::SetScrollBars(bool, int, int, int, int) {
  // The terminal window shows no scroll bars yet; the view is scrolled with the scroll keys.
}

void QtWindowSystem::SetMouseCursor(MouseCursor cursor) {
  cursor_ = cursor;
  if (widget_) widget_->setCursor(ShapeOf(cursor));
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
