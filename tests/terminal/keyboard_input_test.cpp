#include "terminal/keyboard_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/emulation_fixture.h"
#include "support/fake_platform.h"
#include "terminal/screen_buffer.h"
#include "terminal/terminal_window.h"

namespace zel {
namespace {

using test::CharMessage;
using test::KeyDownMessage;

constexpr KeyModifiers kNone{};
constexpr KeyModifiers kShift{true, false, false};
constexpr KeyModifiers kCtrl{false, true, false};
constexpr KeyModifiers kCtrlShift{true, true, false};

// The window is built from screen and fake, and the keyboard from the window, so the members below
// must stay declared in this order.
class KeyboardInputTest : public ::testing::Test {
 protected:
  KeyboardInputTest() : window(screen, fake.windows, fake.clock), keyboard(window) {}

  // Reading empties the buffer, so a second call within one test sees just the keys typed since
  // the first.
  std::string Buffered() {
    std::string out;
    while (window.KeysBuffered() > 0) out += static_cast<char>(window.ReadKey());
    return out;
  }

  test::FakePlatform fake;
  ScreenBuffer screen;
  TerminalWindow window;
  KeyboardInput keyboard;
};

TEST_F(KeyboardInputTest, KeyMessagesBecomeKeyBufferBytes) {
  struct Case {
    const char* name;
    Message message;
    std::string bytes;
  };
  Message altQ;
  altQ.kind = MessageKind::SysChar;
  altQ.key = 'q';
  Message altMinus = altQ;
  altMinus.key = '-';  // the Insert row's virtual key, with the Alt flag
  Message sysF10;
  sysF10.kind = MessageKind::SysKeyDown;
  sysF10.key = 0x79;
  // An empty string means that the message must leave the buffer untouched. Function keys count up
  // from F1: 0x70 gives 0x3b, so F10 at 0x79, nine further on, gives 0x44.
  const std::vector<Case> cases = {
      {"F1", KeyDownMessage(0x70), "\x1b\x3b"},
      {"Shift+F1", KeyDownMessage(0x70, kShift), "\x1b\x54"},
      {"Ctrl+F12", KeyDownMessage(0x7B, kCtrl), "\x1b\x5f"},
      {"F12", KeyDownMessage(0x7B), "\x1b\x46"},
      {"Left", KeyDownMessage(0x25), "\x1b\x4b"},
      {"Shift+End", KeyDownMessage(0x23, kShift), "\x1b\x75"},
      {"Ctrl+Delete", KeyDownMessage(0x2E, kCtrl), "\x1b\xa6"},
      {"Escape is one byte", KeyDownMessage(0x1B), "\x1b"},
      {"Shift+Escape", CharMessage(27, kShift), "\x1b\xf8"},
      {"plain Escape character adds nothing", CharMessage(27), ""},
      {"Tab", KeyDownMessage(0x09), "\x1b\x09"},
      {"Shift+Tab", KeyDownMessage(0x09, kShift), "\x1b\xf9"},
      {"Backspace is a key of its own", KeyDownMessage(0x08), "\x1b\x0e"},
      {"Shift+Backspace as well", KeyDownMessage(0x08, kShift), "\x1b\x0e"},
      {"Backspace character is ignored", CharMessage(8), ""},
      {"Ctrl+H is the character 8", CharMessage(8, kCtrl), "\x08"},
      {"Ctrl+Backspace is no key of its own", KeyDownMessage(0x08, kCtrl), ""},
      {"keypad Enter", KeyDownMessage(0x0D, kNone, kKeyFlagExtended), "\x1b\xfe"},
      {"Ctrl+Shift+Return", KeyDownMessage(0x0D, kCtrlShift), "\x1b\xfe"},
      {"letters are left to the character", KeyDownMessage('A'), ""},
      {"Ctrl+C is an ordinary character", CharMessage(3, kCtrl), "\x03"},
      {"a character", CharMessage(0xE9), "\xe9"},
      {"Shift alone", KeyDownMessage(0x10, kShift), ""},
      {"key without a row", KeyDownMessage(0x25, kShift), ""},
      {"Alt+Q", altQ, "\x1b\xffQ"},
      {"Alt with a row of the Alt flag", altMinus, "\x1b\xb9"},
      {"Alt+F10", sysF10, "\x1b\x44"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window.Initialise();
    switch (c.message.kind) {
      case MessageKind::KeyDown: keyboard.OnKeyDown(c.message); break;
      case MessageKind::Char: keyboard.OnChar(c.message); break;
      // The system handlers report whether they took the key. True is required here because each
      // system message in the table produces bytes.
      case MessageKind::SysChar: EXPECT_TRUE(keyboard.OnSysChar(c.message)); break;
      case MessageKind::SysKeyDown: EXPECT_TRUE(keyboard.OnSysKeyDown(c.message)); break;
      default: break;
    }
    EXPECT_EQ(Buffered(), c.bytes);
  }
}

// A key message and the character that follows it, as the toolkit hands them in.
TEST_F(KeyboardInputTest, TheTabKeysCharacterIsItsOwnAndCtrlITypesHt) {
  const struct {
    const char* name;
    std::vector<Message> messages;
    std::string bytes;
  } cases[] = {
      {"Tab", {KeyDownMessage(0x09), CharMessage(9)}, "\x1b\x09"},
      {"Shift+Tab", {KeyDownMessage(0x09, kShift), CharMessage(9, kShift)}, "\x1b\xf9"},
      {"Ctrl+Tab", {KeyDownMessage(0x09, kCtrl), CharMessage(9, kCtrl)}, ""},
      {"Ctrl+I", {KeyDownMessage('I', kCtrl), CharMessage(9, kCtrl)}, "\x09"},
      {"Ctrl+I after a Tab", {KeyDownMessage(0x09), CharMessage(9), KeyDownMessage('I', kCtrl),
                              CharMessage(9, kCtrl)}, "\x1b\x09\x09"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window.Initialise();
    for (const Message& message : c.messages) {
      if (message.kind == MessageKind::KeyDown) keyboard.OnKeyDown(message);
      if (message.kind == MessageKind::Char) keyboard.OnChar(message);
    }
    EXPECT_EQ(Buffered(), c.bytes);
  }
}

// With modified keys (the xterm): ESC, kModifiedKeyCode, the modifier bits and the plain key's
// code; Shift alone keeps the programmable SF keys and Shift+End, Alt+F4 is the desktop's.
TEST_F(KeyboardInputTest, ModifiedKeysGoWithTheirModifiersWhereTheTypeHasThem) {
  constexpr KeyModifiers kAlt{false, false, true};
  constexpr KeyModifiers kCtrlAlt{false, true, true};
  constexpr KeyModifiers kAll{true, true, true};
  auto sys = [](std::uint32_t key, KeyModifiers modifiers) {
    Message m = KeyDownMessage(key, modifiers);
    m.kind = MessageKind::SysKeyDown;
    return m;
  };
  auto sysChar = [](std::uint8_t key, KeyModifiers modifiers) {
    Message m = CharMessage(key, modifiers);
    m.kind = MessageKind::SysChar;
    return m;
  };
  struct Case {
    const char* name;
    Message message;
    std::string modified;  // with modifiedKeys
    std::string plain;     // without: as every other type has it
  };
  const std::vector<Case> cases = {
      {"Ctrl+Up", KeyDownMessage(0x26, kCtrl), "\x1b\x02\x04H", ""},
      {"Ctrl+Left scrolls elsewhere", KeyDownMessage(0x25, kCtrl), "\x1b\x02\x04K", ""},
      {"Shift+Right", KeyDownMessage(0x27, kShift), "\x1b\x02\x01M", ""},
      {"Ctrl+Shift+Down", KeyDownMessage(0x28, kCtrlShift), "\x1b\x02\x05P", ""},
      {"Alt+Up", sys(0x26, kAlt), "\x1b\x02\x02H", ""},
      {"Ctrl+Alt+Home", KeyDownMessage(0x24, kCtrlAlt), "\x1b\x02\x06G", ""},
      {"Ctrl+End", KeyDownMessage(0x23, kCtrl), "\x1b\x02\x04O", ""},
      {"Shift+End is the programmable key", KeyDownMessage(0x23, kShift), "\x1bu",
       "\x1bu"},
      {"Ctrl+Delete", KeyDownMessage(0x2E, kCtrl), "\x1b\x02\x04S", "\x1b\xa6"},
      {"Shift+Insert", KeyDownMessage(0x2D, kShift), "\x1b\x02\x01R", ""},
      {"Alt+Page Down", sys(0x22, kAlt), "\x1b\x02\x02Q", ""},
      {"Shift+Page Up", KeyDownMessage(0x21, kShift), "\x1b\x02\x01I", ""},
      {"Ctrl+Page Up", KeyDownMessage(0x21, kCtrl), "\x1b\x02\x04I", ""},
      {"Ctrl+F1", KeyDownMessage(0x70, kCtrl), "\x1b\x02\x04;", "\x1b^"},
      {"Shift+F1 is the SF key", KeyDownMessage(0x70, kShift), "\x1bT", "\x1bT"},
      {"Alt+F5", sys(0x74, kAlt), "\x1b\x02\x02?", ""},
      {"Ctrl+Alt+Shift+F12", KeyDownMessage(0x7B, kAll), "\x1b\x02\x07" "F", ""},
      {"Alt+F4 stays the desktop's", sys(0x73, kAlt), "", ""},
      {"Up alone", KeyDownMessage(0x26), "\x1bH", "\x1bH"},
      {"Alt+q in its case", sysChar('q', kAlt), "\x1b\xffq", "\x1b\xffQ"},
      {"Alt+Shift+Q", sysChar('Q', KeyModifiers{true, false, true}), "\x1b\xffQ", "\x1b\xffQ"},
      {"Alt+1", sysChar('1', kAlt), "\x1b\xff" "1", "\x1b\xff" "1"},
  };
  for (const bool modified : {true, false}) {
    keyboard.modifiedKeys = modified;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (modified ? ", modified keys" : ", plain"));
      window.Initialise();
      if (c.message.kind == MessageKind::KeyDown) keyboard.OnKeyDown(c.message);
      if (c.message.kind == MessageKind::SysKeyDown) keyboard.OnSysKeyDown(c.message);
      if (c.message.kind == MessageKind::SysChar) keyboard.OnSysChar(c.message);
      EXPECT_EQ(Buffered(), modified ? c.modified : c.plain);
    }
  }
}

TEST_F(KeyboardInputTest, The5250TakesTheCtrlKeysThemselves) {
  keyboard.OnKeyDown(KeyDownMessage(0x11, kCtrl));
  EXPECT_EQ(Buffered(), "");
  keyboard.ctrlKeys = test::DisplayRulesOf(10).ctrlKeys;
  keyboard.OnKeyDown(KeyDownMessage(0x11, kCtrl));
  keyboard.OnKeyDown(KeyDownMessage(0x11, kCtrl, kKeyFlagExtended));
  keyboard.OnKeyDown(KeyDownMessage(0x11, kCtrl, kKeyFlagPreviousDown));
  keyboard.OnKeyDown(KeyDownMessage(0x11, kCtrlShift));
  EXPECT_EQ(Buffered(), "\x1b\xfb\x1b\xfa\x1b\xfa");
}

TEST_F(KeyboardInputTest, AltF4AndOtherSystemKeysStayTheDesktops) {
  Message altF4;
  altF4.kind = MessageKind::SysKeyDown;
  altF4.key = 0x73;
  // False hands the key back to the caller, and the empty buffer shows that nothing was typed on
  // the way.
  EXPECT_FALSE(keyboard.OnSysKeyDown(altF4));
  EXPECT_EQ(window.KeysBuffered(), 0);
}

TEST_F(KeyboardInputTest, CtrlWithScrollKeysMovesTheViewInsteadOfTyping) {
  screen.ApplyBufferSize();
  window.CreateTerminalWindow();
  Message size;
  size.kind = MessageKind::Size;
  // Room for 40 columns of 8 pixels and 10 lines of 16, plus 30 and 10 pixels around them. The
  // view must be smaller than the screen, or there would be nothing to scroll.
  size.x = 30 + 40 * 8;
  size.y = 10 + 10 * 16;
  window.HandleMessage(size);
  // Page Down moves by the 10 visible lines, Right by a single column.
  keyboard.OnKeyDown(KeyDownMessage(0x22, kCtrl));
  EXPECT_EQ(window.OriginY(), 10);
  keyboard.OnKeyDown(KeyDownMessage(0x27, kCtrl));
  EXPECT_EQ(window.OriginX(), 1);
  EXPECT_EQ(window.KeysBuffered(), 0);
}

TEST_F(KeyboardInputTest, KeyClickBeepsForEveryKeyPutIn) {
  keyboard.keyClick = true;
  keyboard.OnChar(CharMessage('a'));
  keyboard.OnKeyDown(KeyDownMessage(0x70));
  // One beep comes from the character path and one from the key-down path.
  EXPECT_EQ(fake.windows.beeps, 2);
}

}  // namespace
}  // namespace zel
