#include "terminal/keyboard_input.h"

#include <array>

#include "terminal/terminal_window.h"

namespace zel {
namespace {

namespace vk {
constexpr std::uint32_t kBack = 0x08, kTab = 0x09, kReturn = 0x0D, kShift = 0x10, kControl = 0x11,
                        kPause = 0x13, kEscape = 0x1B, kPrior = 0x21, kNext = 0x22, kEnd = 0x23,
                        kHome = 0x24, kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28,
                        kSnapshot = 0x2C, kInsert = 0x2D, kDelete = 0x2E, kF1 = 0x70, kF10 = 0x79,
                        kScroll = 0x91;
}  // namespace vk

// One key with the exact state of its modifiers. A combination without a row of its own has no
// code, even if the bare key has one.
struct SpecialKeyRow {
  std::uint32_t virtualKey;
  bool ctrl;
  bool shift;
  bool altFlag;
  std::uint8_t code;
};

constexpr std::uint32_t kVkNumpad0 = 0x60;
constexpr std::uint32_t kVkAdd = 0x6B, kVkSeparator = 0x6C, kVkSubtract = 0x6D, kVkDecimal = 0x6E;
// Has to equal the number of rows built below: 36 function key rows, 25 others and 14 for the
// keypad. A row too many does not compile; one too few leaves a zero row that would match key 0.
constexpr std::size_t kSpecialKeyRows = 75;

constexpr std::array<SpecialKeyRow, kSpecialKeyRows> BuildSpecialKeyTable() {
  std::array<SpecialKeyRow, kSpecialKeyRows> t{};
  std::size_t n = 0;
  constexpr std::array<std::uint8_t, 12> plain = {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70};
  constexpr std::array<std::uint8_t, 12> shift = {84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95};
  constexpr std::array<std::uint8_t, 12> ctrl = {94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 104, 95};
  // Three rows for each of F1 to F12, for example F3 (i = 2): 61 plain, 86 with Shift, 96 with
  // Ctrl.
  for (std::uint32_t i = 0; i < 12; ++i) {
    t[n++] = {vk::kF1 + i, false, false, false, plain[i]};
    t[n++] = {vk::kF1 + i, false, true, false, shift[i]};
    t[n++] = {vk::kF1 + i, true, false, false, ctrl[i]};
  }
  const SpecialKeyRow others[] = {
      {vk::kLeft, false, false, false, 75},      {vk::kRight, false, false, false, 77},
      {vk::kUp, false, false, false, 72},        {vk::kDown, false, false, false, 80},
      {vk::kHome, false, false, false, 71},      {vk::kEnd, false, false, false, 79},
      {vk::kEnd, false, true, false, 117},       {vk::kPrior, false, false, false, 73},
      {vk::kNext, false, false, false, 81},      {vk::kDelete, false, false, false, 83},
      {vk::kDelete, true, false, false, 166},    {vk::kInsert, false, false, false, 82},
      {vk::kInsert, false, false, true, 185},    {vk::kEscape, false, false, false, 27},
      {vk::kSnapshot, false, true, false, 253},  {vk::kSnapshot, false, false, true, 252},
      {vk::kPause, false, false, true, 48},      {vk::kPause, false, false, false, 48},
      {vk::kScroll, false, false, false, 253},   {vk::kScroll, false, false, true, 253},
      {vk::kReturn, true, true, false, 254},     {vk::kTab, false, true, false, 249},
      {vk::kTab, false, false, false, 9},
      // Backspace (with or without Shift) is a key of its own, so that the keyboard mapping
      // decides what it sends; Ctrl+H stays the character 8.
      {vk::kBack, false, false, false, kBackspaceKeyCode},
      {vk::kBack, false, true, false, kBackspaceKeyCode},
  };
  for (const SpecialKeyRow& row : others) t[n++] = row;
  // The keypad (with Num Lock on): its keys are keys of the terminal, not characters.
  for (std::uint32_t digit = 0; digit < 10; ++digit) {
    t[n++] = {kVkNumpad0 + digit, false, false, false,
              static_cast<std::uint8_t>(kKeypadDigitCode + digit)};
  }
  t[n++] = {kVkSubtract, false, false, false, kKeypadMinusCode};
  t[n++] = {kVkAdd, false, false, false, kKeypadPlusCode};
  t[n++] = {kVkDecimal, false, false, false, kKeypadPointCode};
  t[n++] = {kVkSeparator, false, false, false, kKeypadSeparatorCode};
  return t;
}

constexpr std::array<SpecialKeyRow, kSpecialKeyRows> kSpecialKeyTable = BuildSpecialKeyTable();

// The range from kVkAdd to kVkDecimal takes in the separator between them. The keypad's multiply
// and divide keys lie just outside it and have no rows, so they are typed as ordinary characters.
bool IsKeypadKey(std::uint32_t virtualKey) {
  return (virtualKey >= kVkNumpad0 && virtualKey < kVkNumpad0 + 10) ||
         (virtualKey >= kVkAdd && virtualKey <= kVkDecimal);
}

// Keys that scroll the window while Ctrl is down, instead of going into the key buffer.
struct ScrollKeyRow {
  std::uint32_t virtualKey;
  int bar;  // 0 horizontal, 1 vertical
  int code;
};

constexpr std::array<ScrollKeyRow, 6> kScrollKeyTable = {{
    {vk::kLeft, 0, kScrollLineUp},
    {vk::kRight, 0, kScrollLineDown},
    {vk::kPrior, 1, kScrollPageUp},
    {vk::kNext, 1, kScrollPageDown},
    {vk::kHome, 1, kScrollTop},
    {vk::kEnd, 1, kScrollBottom},
}};

// The keys modifiers make keys of their own, with modifiedKeys.
bool IsModifiableKey(std::uint32_t virtualKey) {
  return (virtualKey >= vk::kPrior && virtualKey <= vk::kDown) || virtualKey == vk::kInsert ||
         virtualKey == vk::kDelete || (virtualKey >= vk::kF1 && virtualKey < vk::kF1 + 12);
}

// Shift alone keeps its own keys there: the SF keys and Shift+End (programmable keys).
bool ShiftKeepsItsKey(std::uint32_t virtualKey) {
  return virtualKey == vk::kEnd || (virtualKey >= vk::kF1 && virtualKey < vk::kF1 + 12);
}

constexpr std::uint8_t kEsc = 27;
// A special key takes two bytes, ESC and its code. Fewer than this many bytes buffered means that
// at least two are free, so the pair is not torn apart.
constexpr int kSpecialKeyRoom = TerminalWindow::kKeyBufferSize - 1;

}  // namespace

int KeyboardInput::SpecialKeyCode(std::uint32_t virtualKey, bool ctrl, bool shift, bool altFlag) {
  // All three flags must match: Ctrl+Delete gives 166, but Ctrl+Up has no row and gives -1.
  for (const SpecialKeyRow& row : kSpecialKeyTable) {
    if (row.virtualKey == virtualKey && row.ctrl == ctrl && row.shift == shift &&
        row.altFlag == altFlag) {
      return row.code;
    }
  }
  return -1;
}

void KeyboardInput::Typed() {
  if (scroller_ != nullptr) scroller_->KeyTyped();
}

void KeyboardInput::PutSpecial(int code) {
  Typed();
  if (keyClick) window_.Beep();
  window_.PutSpecialKey(static_cast<std::uint8_t>(code));
}

bool KeyboardInput::TakeModifiedKey(std::uint32_t virtualKey, KeyModifiers modifiers) {
  if (!modifiedKeys || !IsModifiableKey(virtualKey)) return false;
  const bool shiftOnly = modifiers == KeyModifiers{true, false, false};
  if (modifiers == KeyModifiers{} || (shiftOnly && ShiftKeepsItsKey(virtualKey))) return false;
  // Alt+F4 stays the desktop's.
  if (modifiers == KeyModifiers{false, false, true} && virtualKey == vk::kF1 + 3) return false;
  if (window_.KeysBuffered() > TerminalWindow::kKeyBufferSize - 4) return true;
  const int code = SpecialKeyCode(virtualKey, false, false, false);
  const auto bits = static_cast<std::uint8_t>((modifiers.shift ? kModifierShift : 0) |
                                              (modifiers.alt ? kModifierAlt : 0) |
                                              (modifiers.ctrl ? kModifierCtrl : 0));
  Typed();
  if (keyClick) window_.Beep();
  window_.PutKey(kEsc);
  window_.PutKey(kModifiedKeyCode);
  window_.PutKey(bits);
  window_.PutKey(static_cast<std::uint8_t>(code));
  return true;
}

void KeyboardInput::PutKey(std::uint8_t byte) {
  Typed();
  if (keyClick) window_.Beep();
  window_.PutKey(byte);
}

void KeyboardInput::OnChar(const Message& message) {
  const auto ch = static_cast<std::uint8_t>(message.key);
  if (keyCharOwed_) {
    keyCharOwed_ = false;
    return;
  }
  // The character of the Backspace key; its key message gave the special key already.
  if (ch == 8 && !message.modifiers.ctrl) return;
  if (ch == 13 && (message.flags & kKeyFlagExtended) != 0) return;
  if (ch == kEsc) {
    // The Esc key's own message gave its key; Shift+Esc and Ctrl+[ send ESC.
    if ((message.modifiers.shift || message.modifiers.ctrl) && window_.KeysBuffered() < kSpecialKeyRoom) {
      PutSpecial(248);
    }
    return;
  }
  if (ch == 0) {
    if (window_.KeysBuffered() < kSpecialKeyRoom) PutSpecial(kNulKeyCode);
    return;
  }
  PutKey(ch);
}

void KeyboardInput::OnKeyDown(const Message& message) {
  keyCharOwed_ = false;
  std::uint32_t key = message.key;
  bool ctrl = message.modifiers.ctrl;
  bool shift = message.modifiers.shift;
  if (key == vk::kShift && shift && !ctrl) return;
  if (key == vk::kControl) {
    // A type may have keys of its own on the two Ctrl keys: right Ctrl (or a repeat) and left.
    if (ctrlKeys.left != 0 && !shift && window_.KeysBuffered() < kSpecialKeyRoom) {
      const bool rightOrRepeat = (message.flags & (kKeyFlagExtended | kKeyFlagPreviousDown)) != 0;
      Typed();
      window_.PutSpecialKey(rightOrRepeat ? ctrlKeys.rightOrRepeat : ctrlKeys.left);
    }
    return;
  }
  if (scroller_ != nullptr && scroller_->ScrollKey(key, message.modifiers)) return;
  if (key == vk::kReturn && (message.flags & kKeyFlagExtended) != 0) {
    ctrl = true;
    shift = true;
  }
  if (TakeModifiedKey(key, message.modifiers)) return;
  if (ctrl) {
    for (const ScrollKeyRow& row : kScrollKeyTable) {
      if (row.virtualKey == key) {
        window_.HandleScrollMessage(row.bar, row.code, 0);
        return;
      }
    }
  }
  if (key >= 'A' && key <= 'Z' && (ctrl || !shift)) return;
  // The Tab and keypad keys are special keys: the character their key message brings after
  // them is theirs and types nothing (Ctrl+I's is the HT it types).
  keyCharOwed_ = IsKeypadKey(key) || key == vk::kTab;
  if (window_.KeysBuffered() >= kSpecialKeyRoom) return;
  const int code = SpecialKeyCode(key, ctrl, shift, false);
  if (code < 0) return;
  PutSpecial(code);
}

bool KeyboardInput::OnSysKeyDown(const Message& message) {
  const std::uint32_t key = message.key;
  if (TakeModifiedKey(key, message.modifiers)) return true;
  if (key != vk::kF10 && key != vk::kSnapshot && key != vk::kPause && key != vk::kInsert) {
    return false;
  }
  const int code = SpecialKeyCode(key, message.modifiers.ctrl, message.modifiers.shift,
                                  key == vk::kInsert);
  if (code < 0) return false;
  if (window_.KeysBuffered() < kSpecialKeyRoom) PutSpecial(code);
  return true;
}

bool KeyboardInput::OnSysChar(const Message& message) {
  auto letter = static_cast<std::uint8_t>(message.key);
  if (letter >= 'a' && letter <= 'z') letter = static_cast<std::uint8_t>(letter - 32);
  // Modified keys: Alt gives the character in its case, which the keyboard mapping sends
  // after ESC.
  if (modifiedKeys && letter >= 'A' && letter <= 'Z' && !message.modifiers.shift) {
    letter = static_cast<std::uint8_t>(letter + 32);
  }
  if (window_.KeysBuffered() >= kSpecialKeyRoom) return true;
  for (const SpecialKeyRow& row : kSpecialKeyTable) {
    if (row.altFlag && row.virtualKey == letter) {
      PutSpecial(row.code);
      return true;
    }
  }
  Typed();
  if (keyClick) window_.Beep();
  window_.PutAltLetter(letter);
  return true;
}

}  // namespace zel
