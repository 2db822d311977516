#pragma once

#include <cstdint>

#include "platform/geometry.h"

namespace zel {

// The messages the terminal window's procedure handles. The platform turns its own events
// into these and queues them; the core's pump takes them one at a time and dispatches them.
enum class MessageKind : std::uint8_t {
  None,
  Close,          // the user asked to close the window (close box, window manager)
  Destroy,        // the window is gone
  Quit,           // the quit message posted after the window was destroyed
  Move,           // code: SizeKind of the window then, x, y: client origin on the desktop
  Size,           // code: SizeKind, x, y: client width and height
  SetFocus,
  KillFocus,
  Paint,          // rect: client area to repaint from the buffer
  KeyDown,        // key: virtual key code, flags: key-message flags
  KeyUp,
  Char,           // key: Windows-1252 character byte
  SysKeyDown,     // Alt held or F10
  SysChar,        // Alt+character
  Command,        // code: command number, control: control id (0 for a menu or shortcut),
                  // notify: notification code
  HScroll,        // code: scroll code, position
  VScroll,
  MouseMove,      // x, y: client pixel position
  ButtonDown,     // button: 0 left, 1 right, 2 middle; x, y
  ButtonUp,
  DoubleClick,
  Timer,          // code: timer number
  User,           // code: message number 1024..1125, wparam, lparam
  MouseWheel,     // code: the wheel's turn, 120 a notch (positive: away from the user); x, y
};

enum class SizeKind : std::uint8_t { Restored = 0, Minimised = 1, Maximised = 2 };

// Scroll codes of the scroll messages, numbered as the window system numbers them.
enum ScrollCode : int {
  kScrollLineUp = 0,
  kScrollLineDown = 1,
  kScrollPageUp = 2,
  kScrollPageDown = 3,
  kScrollThumbPosition = 4,
  kScrollThumbTrack = 5,
  kScrollTop = 6,
  kScrollBottom = 7,
  kScrollEnd = 8,
};

// Modifier state sampled when the event happened.
struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  friend bool operator==(const KeyModifiers&, const KeyModifiers&) = default;
};

struct Message {
  MessageKind kind = MessageKind::None;
  int code = 0;
  int x = 0;
  int y = 0;
  int button = 0;
  int position = 0;
  int control = 0;
  int notify = 0;
  std::uint32_t key = 0;
  std::uint32_t flags = 0;
  std::uint32_t wparam = 0;
  std::uint32_t lparam = 0;
  KeyModifiers modifiers;
  Rect rect;
  friend bool operator==(const Message&, const Message&) = default;
};

// Message numbers of the user messages the terminal window queues.
constexpr int kFirstUserMessage = 1024;
constexpr int kPortEventMessage = 1125;  // network and serial events

// Bits of the key-message flags the input handling looks at.
constexpr std::uint32_t kKeyFlagExtended = 1u << 24;
constexpr std::uint32_t kKeyFlagPreviousDown = 1u << 30;

}  // namespace zel
