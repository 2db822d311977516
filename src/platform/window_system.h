#pragma once

#include <string>

#include "platform/geometry.h"
#include "platform/menus.h"
#include "platform/messages.h"

namespace zel {

class ChildControls;
class DrawingSurface;

// Value of a position or size the window system chooses itself.
constexpr int kUseDefault = static_cast<int>(0x80000000u);

enum class ShowState { Normal, Maximised, MinimisedNoActivate };
enum class MouseCursor { Arrow, Wait, Cross };

struct WindowCreateParams {
  std::string className;  // becomes the window's class / application id
  std::string title;      // Windows-1252
  bool maximised = false;
  bool minimised = false;
  bool scrollBars = false;
  int x = kUseDefault;  // client-area origin on the desktop
  int y = kUseDefault;
  int width = kUseDefault;  // client-area size
  int height = kUseDefault;
};

// Sizes of the window furniture and of the desktop.
struct FrameMetrics {
  int frameWidth = 4;
  int frameHeight = 4;
  int captionHeight = 19;
  int menuHeight = 19;
  int vScrollWidth = 16;
  int hScrollHeight = 16;
  Size screen{1024, 768};  // the available desktop area
};

// The one top-level terminal window and the message pump that serves it.
// Everything runs on the user-interface thread except PostFromAnyThread.
class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  // Creates the native window. On failure returns false and sets *error to the system's
  // error number. The window is not shown until Show is called.
  virtual bool Create(const WindowCreateParams& params, int* error) = 0;
  // Destroys the native window without queueing Close or Destroy messages.
  virtual void Destroy() = 0;
  virtual bool Exists() const = 0;

  virtual void Show(ShowState state) = 0;
  virtual void SetTitle(const std::string& title) = 0;
  // Client-area geometry: the window furniture (frame, caption, menu bar) lies outside it.
  virtual void MoveClient(int x, int y) = 0;
  virtual void ResizeClient(int width, int height) = 0;
  virtual Point ClientOrigin() const = 0;
  virtual Size ClientSize() const = 0;
  virtual FrameMetrics Metrics() const = 0;
  // Limits on the client area that every resize, the user's included, keeps to.
  virtual void SetClientSizeLimits(Size smallest, Size largest) = 0;

  virtual void SetScrollBars(bool visible, int rangeX, int rangeY, int posX, int posY) = 0;
  virtual void SetMouseCursor(MouseCursor cursor) = 0;
  // Puts the menu bar on the window (an empty bar: none), with each item's enabled and
  // checked state; a picked item posts a Command message with its id.
  virtual void SetMenuBar(const MenuBar& bar) = 0;
  virtual void Beep() = 0;

  // The drawing surface of the client area (a backing image; drawing schedules an update).
  virtual DrawingSurface& Surface() = 0;
  // The child controls of the client area; they go with the window when it is destroyed.
  virtual ChildControls& Controls() = 0;

  // Takes the next queued message without blocking. Returns false when none waits.
  virtual bool PeekMessage(Message* out) = 0;
  // Blocks until a message arrives or timeoutMs passes; false on time-out.
  virtual bool WaitMessage(Message* out, int timeoutMs) = 0;
  // Queues a message from the user-interface thread.
  virtual void PostMessage(const Message& message) = 0;
  // Queues a message from another thread (the serial reader); wakes a blocked WaitMessage.
  virtual void PostFromAnyThread(const Message& message) = 0;
};

}  // namespace zel
