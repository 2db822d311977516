#pragma once

#include <cstdint>

#include "platform/messages.h"

namespace zel {

class TerminalWindow;

// The key code of the Backspace key (its PC scan code) in the key buffer.
inline constexpr std::uint8_t kBackspaceKeyCode = 14;

// Turns key messages of the terminal window into key-buffer bytes: plain characters as
// themselves, special keys as ESC and a PC key code, Alt+letters as ESC 255 letter.
class KeyboardInput {
 public:
  explicit KeyboardInput(TerminalWindow& window) : window_(window) {}

  bool keyClick = false;  // a beep for every key put into the buffer
  int terminalType = 0;   // the 5250 (10) sends the Ctrl key itself

  void OnChar(const Message& message);
  void OnKeyDown(const Message& message);
  bool OnSysKeyDown(const Message& message);
  bool OnSysChar(const Message& message);

  // The key code of a special key, or -1 when the table has no row for it.
  static int SpecialKeyCode(std::uint32_t virtualKey, bool ctrl, bool shift, bool altFlag);

 private:
  void PutSpecial(int code);

  TerminalWindow& window_;
};

}  // namespace zel
