#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/qt/qt_child_controls.h"
#include "platform/qt/qt_drawing_surface.h"
#include "platform/window_system.h"

class QAbstractEventDispatcher;
class QImage;
class QThread;
class QWidget;

namespace zel {

class TerminalFrame;

// The terminal window and its message pump on Qt. The window's events become messages in a
// queue that the core takes one at a time; waiting for a message blocks in the toolkit's
// event loop, so the window stays alive while the core waits.
//
// A paint message is not queued in order: like the window system of the core's world, the
// window remembers that it needs repainting and hands out one Paint when no other message
// waits.
class QtWindowSystem final : public WindowSystem {
 public:
  // Needs a QApplication. headless: beeps are counted and logged to stderr, never sounded.
  explicit QtWindowSystem(bool headless = false);
  ~QtWindowSystem() override;
  QtWindowSystem(const QtWindowSystem&) = delete;
  QtWindowSystem& operator=(const QtWindowSystem&) = delete;

  bool Create(const WindowCreateParams& params, int* error) override;
  void Destroy() override;
  bool Exists() const override;

  void Show(ShowState state) override;
  void SetTitle(const std::string& title) override;
  void MoveClient(int x, int y) override;
  void ResizeClient(int width, int height) override;
  Point ClientOrigin() const override;
  Size ClientSize() const override;
  FrameMetrics Metrics() const override;
  void SetClientSizeLimits(Size smallest, Size largest) override;

  void SetScrollBars(bool visible, int rangeX, int rangeY, int posX, int posY) override;
  void SetMouseCursor(MouseCursor cursor) override;
  // Kept while there is no window and put on the window when it is made. On a window in its
  // normal state the client area keeps its place and size when the bar comes, goes or
  // changes height: the window grows or shrinks above it.
  void SetMenuBar(const MenuBar& bar) override;
  const MenuBar& MenuBarInForce() const { return menuBar_; }
  // The window is back in its normal state (the frame tells): a bar that came while it was
  // maximised or minimised is now put above the normal window's client area.
  void WindowRestored();
  void Beep() override;

  DrawingSurface& Surface() override { return surface_; }
  ChildControls& Controls() override { return controls_; }
  QtChildControls& QtControls() { return controls_; }
  // The program's one reader of picture files (the buttons' faces, the background picture).
  QtPictureFiles& Pictures() { return pictures_; }

  bool PeekMessage(Message* out) override;
  // A negative time-out waits without limit.
  bool WaitMessage(Message* out, int timeoutMs) override;
  void PostMessage(const Message& message) override;
  void PostFromAnyThread(const Message& message) override;

  // The client area, for the other Qt classes (the parent of message boxes) and for tests;
  // Widget()->window() is the whole window with its menu bar.
  QWidget* Widget() const;
  const QImage& BackingImage() const { return surface_.Image(); }
  QtDrawingSurface& QtSurface() { return surface_; }
  int BeepCount() const { return beeps_; }

 private:
  bool TakeQueued(Message* out);
  int ProbedMenuHeight() const;
  // Puts the client area at this place and size, the menu bar above it.
  void PlaceClient(Point origin, Size client);
  void WaitUntilShown();

  const bool headless_;
  QThread* const guiThread_;
  QAbstractEventDispatcher* const dispatcher_;

  QtDrawingSurface surface_;
  QtPictureFiles pictures_;
  QtChildControls controls_{*this, pictures_};
  std::unique_ptr<TerminalFrame> frame_;
  WindowCreateParams params_;
  bool shownOnce_ = false;
  Size smallest_{0, 0};
  Size largest_{0, 0};  // 0: no limit
  MouseCursor cursor_ = MouseCursor::Arrow;
  MenuBar menuBar_;
  // The normal window's client area (origin, size), kept when the bar changed height while
  // the window was maximised or minimised, to be placed when it is restored.
  std::optional<std::pair<Point, Size>> restoreClient_;
  int beeps_ = 0;
  std::chrono::steady_clock::time_point lastEventsProcessed_{};
  mutable int probedMenuHeight_ = -1;  // measured on first use

  // Guarded by mutex_: the queue is also filled from other threads.
  std::mutex mutex_;
  std::deque<Message> queue_;
  bool paintPending_ = false;
};

}  // namespace zel
