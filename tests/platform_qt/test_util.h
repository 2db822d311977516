#pragma once

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <vector>

#include <QRect>
#include <QThread>

#include "platform/messages.h"
#include "platform/qt/qt_window_system.h"

namespace zel {

// Readable messages in failure output.
inline void PrintTo(const Message& m, std::ostream* os) {
  *os << "{kind " << static_cast<int>(m.kind) << " code " << m.code << " x " << m.x << " y " << m.y
      << " button " << m.button << " key 0x" << std::hex << m.key << " flags 0x" << m.flags
      << std::dec << " shift " << m.modifiers.shift << " ctrl " << m.modifiers.ctrl << " alt "
      << m.modifiers.alt << "}";
}

namespace test {

constexpr KeyModifiers kNoMods{};
constexpr KeyModifiers kShift{true, false, false};
constexpr KeyModifiers kCtrl{false, true, false};
constexpr KeyModifiers kAlt{false, false, true};

inline Message KeyMsg(MessageKind kind, std::uint32_t key, KeyModifiers mods = {},
                      std::uint32_t flags = 0) {
  Message m;
  m.kind = kind;
  m.key = key;
  m.modifiers = mods;
  m.flags = flags;
  return m;
}

inline Message Simple(MessageKind kind) {
  Message m;
  m.kind = kind;
  return m;
}

// Takes every message the window system has, letting the toolkit deliver what it still holds
// (geometry changes of the off-screen platform arrive a round later).
inline std::vector<Message> Drain(QtWindowSystem& windows) {
  std::vector<Message> out;
  Message m;
  for (int idle = 0; idle < 3;) {
    if (windows.PeekMessage(&m)) {
      out.push_back(m);
      idle = 0;
    } else {
      ++idle;
      // A peek lets the toolkit work at most once a millisecond.
      QThread::msleep(2);
    }
  }
  return out;
}

// A window system with a shown terminal window and an empty queue.
// The window's middle lies on the frame's, to the pixel either way (halves are rounded).
inline bool CentredOver(const QRect& window, const QRect& frame) {
  return std::abs(window.center().x() - frame.center().x()) <= 1 &&
         std::abs(window.center().y() - frame.center().y()) <= 1;
}

class ShownWindow {
 public:
  explicit ShownWindow(int width = 300, int height = 200) {
    WindowCreateParams params;
    params.className = "ZelTest";
    params.title = "Test";
    params.x = 50;
    params.y = 40;
    params.width = width;
    params.height = height;
    int error = 0;
    created = windows.Create(params, &error);
    windows.Show(ShowState::Normal);
    Drain(windows);
  }
  QtWindowSystem windows{true};
  bool created = false;
};

}  // namespace test
}  // namespace zel
