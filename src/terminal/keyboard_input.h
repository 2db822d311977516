#pragma once

#include <cstdint>

#include "platform/messages.h"
#include "terminal/display_rules.h"

namespace zel {

class TerminalWindow;

// The key code of the Backspace key (its PC scan code) in the key buffer.
inline constexpr std::uint8_t kBackspaceKeyCode = 14;
// The key code of NUL (Ctrl+Space, Ctrl+@): a 0 in the key buffer would begin a special key.
inline constexpr std::uint8_t kNulKeyCode = 3;
// The key codes of the numeric keypad: the digits from kKeypadDigitCode on, then minus,
// plus, the decimal point and the separator. The keyboard mapping sends them as the
// terminal's keypad does (characters, or the application mode's sequences).
inline constexpr std::uint8_t kKeypadDigitCode = 0xC0;
inline constexpr std::uint8_t kKeypadMinusCode = 0xCA;
inline constexpr std::uint8_t kKeypadPlusCode = 0xCB;
inline constexpr std::uint8_t kKeypadPointCode = 0xCC;
inline constexpr std::uint8_t kKeypadSeparatorCode = 0xCD;
// In the pending keys only (no key gives it): ESC, this code and a byte is a byte a key
// pressed by its name sends to the host. The main cycle sends it as it is when its turn
// comes, as the key would have; the pending keys' other bytes are typed.
inline constexpr std::uint8_t kHostByteCode = 0x01;
// A key with Shift, Ctrl or Alt as a type with modified keys sends it: ESC, this code, the
// modifier bits (kModifierShift, kModifierAlt, kModifierCtrl) and the key's own code.
inline constexpr std::uint8_t kModifiedKeyCode = 0x02;
inline constexpr std::uint8_t kModifierShift = 1;
inline constexpr std::uint8_t kModifierAlt = 2;
inline constexpr std::uint8_t kModifierCtrl = 4;
// Where the type marks pastes (TerminalWindow::markPastes): ESC and these codes before and
// after the text of a paste, for the family to bracket it when the host asked.
inline constexpr std::uint8_t kPasteBeginCode = 0x04;
inline constexpr std::uint8_t kPasteEndCode = 0x05;

// The view of the terminal window over the lines it keeps: the keys that scroll it, and the
// return to the live screen when a key is typed.
class ViewScroller {
 public:
  virtual ~ViewScroller() = default;
  // A key that moves the view (Shift with Page Up, Page Down, Up, Down, Home, End), taken;
  // false for any other key, which goes on as it would.
  virtual bool ScrollKey(std::uint32_t virtualKey, const KeyModifiers& modifiers) = 0;
  // A key goes into the key buffer.
  virtual void KeyTyped() = 0;
};

// Turns key messages of the terminal window into key-buffer bytes: plain characters as
// themselves, special keys as ESC and a PC key code, Alt+letters as ESC 255 letter.
class KeyboardInput {
 public:
  explicit KeyboardInput(TerminalWindow& window) : window_(window) {}

  void SetScroller(ViewScroller* scroller) { scroller_ = scroller; }

  bool keyClick = false;  // a beep for every key put into the buffer
  // What the Ctrl key alone puts into the buffer (the type's display rules; the 5250's).
  CtrlKeyCodes ctrlKeys;
  // The cursor, editing and function keys with Shift, Ctrl or Alt are keys of their own
  // (kModifiedKeyCode), and Alt gives every character in its own case (the type's rules).
  bool modifiedKeys = false;

  void OnChar(const Message& message);
  void OnKeyDown(const Message& message);
  bool OnSysKeyDown(const Message& message);
  bool OnSysChar(const Message& message);

  // The key code of a special key, or -1 when the table has no row for it.
  static int SpecialKeyCode(std::uint32_t virtualKey, bool ctrl, bool shift, bool altFlag);

 private:
  void PutSpecial(int code);
  // With modifiedKeys: a modified cursor, editing or function key put into the buffer;
  // false when the key is not one of them.
  bool TakeModifiedKey(std::uint32_t virtualKey, KeyModifiers modifiers);
  void PutKey(std::uint8_t byte);
  void Typed();

  TerminalWindow& window_;
  ViewScroller* scroller_ = nullptr;
  // A keypad key went in as its key code: the character its key message brings is not typed.
  bool keyCharOwed_ = false;
};

}  // namespace zel
