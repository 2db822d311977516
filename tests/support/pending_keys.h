#pragma once

#include <string>
#include <string_view>

#include "terminal/keyboard_input.h"

namespace zel::test {

// The pending keys that hold bytes for the host, as a key pressed by its name leaves them:
// ESC, kHostByteCode and each byte.
inline std::string HostBytesPending(std::string_view bytes) {
  std::string keys;
  for (const char c : bytes) {
    keys += '\x1b';
    keys += static_cast<char>(kHostByteCode);
    keys += c;
  }
  return keys;
}

}  // namespace zel::test
