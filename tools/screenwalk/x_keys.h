#pragma once
// The X server's side of a walk: finding a terminal's window, giving it the keyboard focus,
// typing into it through the XTest extension (so that a key reaches the terminal the way a
// real key press does), and looking at its pixels.

#include <X11/Xlib.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace zel::screenwalk {

struct Area;

class XKeys {
 public:
  XKeys();
  ~XKeys();
  XKeys(const XKeys&) = delete;
  XKeys& operator=(const XKeys&) = delete;

  bool Usable() const { return display_ != nullptr && hasXTest_; }
  Display* XDisplay() const { return display_; }

  // The largest shown top-level window of a process, waiting up to timeoutMs for it.
  std::optional<Window> FindWindow(pid_t pid, int timeoutMs);
  void Focus(Window window);
  // One key token of a walk: a key named as X names it (Return, Up, KP_1, F1), with
  // modifiers before it (Ctrl+a, Shift+Tab). False when the name is unknown.
  bool PressNamed(std::string_view token);
  // A printable ASCII character, with Shift where the keyboard needs it.
  bool TypeCharacter(char c);
  // Dark or light: the luminance of the commonest pixel of this part of the window (empty:
  // the window's inside).
  char Background(Window window, const Area& area);

 private:
  bool Press(unsigned long keysym, bool ctrl, bool shift);
  void EnsureNumLock();

  Display* display_ = nullptr;
  bool hasXTest_ = false;
  bool numLockChecked_ = false;
};

}  // namespace zel::screenwalk
