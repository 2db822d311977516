#pragma once

#include <cstdint>

#include "platform/messages.h"
#include "platform/window_system.h"

namespace zel {

// The port event (message 1125) a line device posts: wparam the line's tag, lparam one of
// kLineEvent*.
inline Message PortEventMessage(std::uint32_t tag, std::uint16_t event) {
  Message m;
  m.kind = MessageKind::User;
  m.code = kPortEventMessage;
  m.wparam = tag;
  m.lparam = event;
  return m;
}

inline void PostPortEvent(WindowSystem& windows, std::uint32_t tag, std::uint16_t event) {
  windows.PostMessage(PortEventMessage(tag, event));
}

}  // namespace zel
