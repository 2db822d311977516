// Keys and the clipboard as a user of Unix terminals meets them, through the whole program
// over the fake platform: key messages into the window, the key buffer, the main cycle and
// the keyboard mapping, and the bytes that reach the line; the Backspace switch of the
// Settings menu; Ctrl+Shift+C and Ctrl+Shift+V; the desktop's selection and the middle button.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program_object.h"
#include "app/settings_binding.h"
#include "settings/settings_record.h"
#include "support/fake_lines.h"
#include "support/fake_platform.h"

namespace zel {
namespace {

namespace tt = terminal_types;
using test::CharMessage;
using test::KeyDownMessage;

constexpr std::uint32_t kVkBack = 0x08;
constexpr const char* kCom1 = "/dev/zel-test-com1";
constexpr int kBackspaceSwitch = 884;

// A session on COM1 (a fake serial port), its window created and the shortcut table loaded,
// as the start-up leaves them.
class KeysRig {
 public:
  explicit KeysRig(int type = tt::kVt100, bool vt220Limited = false) {
    fake.lines.serialPorts[kCom1];
    program.port.serialPaths.commandLine[0] = kCom1;
    program.lineSettings.currentPort = kPortCom1;
    program.parts.InitialiseWindowModule();
    program.parts.SetSessionDefaults();
    program.receive.emulation().SetTerminalType(type, vt220Limited);
    program.screen.ApplyBufferSize();
    program.window.LoadShortcutTable("MYACCEL");
    program.parts.LoadMenus();
    opened = program.port.OpenWithDialogs();
  }

  // The messages arrive as the toolkit queues them; the main cycle runs until they are used.
  void Send(const std::vector<Message>& messages) {
    for (const Message& m : messages) fake.windows.PostMessage(m);
    Cycles();
  }
  void Cycles() {
    for (int i = 0; i < 20; ++i) program.mainLoop.Cycle();
  }
  const std::string& Sent() { return fake.lines.serialPorts[kCom1].output; }
  // The host's bytes arrive on COM1 with their read event.
  void HostSends(const std::string& bytes) {
    test::FakeSerialPort& com1 = fake.lines.serialPorts[kCom1];
    com1.input.insert(com1.input.end(), bytes.begin(), bytes.end());
    fake.windows.PostMessage(test::PortEventMessage(com1.tag, kLineEventRead));
    Cycles();
  }
  void Write(int column, int line, const std::string& text) {
    program.screen.GotoXY(column, line);
    program.screen.WriteString(text);
  }
  Message Mouse(MessageKind kind, int button, int column, int line) const {
    Message m;
    m.kind = kind;
    m.button = button;
    m.x = program.painter.CellToPixelX(column) + 1;
    m.y = program.painter.CellToPixelY(line) + 1;
    return m;
  }

  test::FakePlatform fake;
  Program program{fake.platform, {}};
  bool opened = false;
};

// The messages of a key as the toolkit gives them: the key message, then its character.
std::vector<Message> Backspace(KeyModifiers mods = {}) {
  return {KeyDownMessage(kVkBack, mods), CharMessage(8, mods)};
}
std::vector<Message> CtrlKey(char letter, KeyModifiers mods = {false, true, false}) {
  return {KeyDownMessage(static_cast<std::uint32_t>(letter), mods),
          CharMessage(static_cast<std::uint8_t>(letter - 'A' + 1), mods)};
}
std::vector<Message> CtrlBackspace() {
  const KeyModifiers ctrl{false, true, false};
  return {KeyDownMessage(kVkBack, ctrl), CharMessage(0x7F, ctrl)};
}

TEST(KeysAndClipboardTest, BackspaceSendsDelOrBsByTerminalTypeAndChoice) {
  struct Case {
    const char* name;
    int type;
    bool vt220Limited;
    BackspaceChoice choice;
    std::vector<Message> key;
    std::string sent;
  };
  using C = BackspaceChoice;
  const std::vector<Case> cases = {
      {"VT100 erases with DEL", tt::kVt100, false, C::ByTerminalType, Backspace(), "\x7f"},
      {"VT100 with colours", tt::kVt100Colour, false, C::ByTerminalType, Backspace(), "\x7f"},
      {"limited VT220", tt::kVt100, true, C::ByTerminalType, Backspace(), "\x7f"},
      {"Shift+Backspace as Backspace", tt::kVt100, false, C::ByTerminalType,
       Backspace({true, false, false}), "\x7f"},
      {"VT52 keeps BS", tt::kVt52, false, C::ByTerminalType, Backspace(), "\b"},
      {"TTY keeps BS", tt::kTty, false, C::ByTerminalType, Backspace(), "\b"},
      {"VIP7200 keeps BS", tt::kVip7200, false, C::ByTerminalType, Backspace(), "\b"},
      {"DKU7102 keeps BS", tt::kDku7102, false, C::ByTerminalType, Backspace(), "\b"},
      {"5250 keeps BS", tt::k5250, false, C::ByTerminalType, Backspace(), "\b"},
      {"VT100 with BS chosen", tt::kVt100, false, C::Bs, Backspace(), "\b"},
      {"VT52 with DEL chosen", tt::kVt52, false, C::Del, Backspace(), "\x7f"},
      {"Ctrl+H is BS on a VT100", tt::kVt100, false, C::ByTerminalType, CtrlKey('H'), "\b"},
      {"Ctrl+H is BS with DEL chosen", tt::kVt52, false, C::Del, CtrlKey('H'), "\b"},
      {"Ctrl+Backspace is DEL", tt::kVt52, false, C::ByTerminalType, CtrlBackspace(), "\x7f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeysRig rig(c.type, c.vt220Limited);
    ASSERT_TRUE(rig.opened);
    rig.program.keys.backspace = c.choice;
    rig.Send(c.key);
    EXPECT_EQ(rig.Sent(), c.sent);
  }
}

// A keypad key as the toolkit gives it with Num Lock on: its key message, then its character.
std::vector<Message> KeypadKey(std::uint32_t virtualKey, char character) {
  return {KeyDownMessage(virtualKey), CharMessage(static_cast<std::uint8_t>(character))};
}
// The keypad's Enter: the extended Return, its character with the same flags.
std::vector<Message> KeypadEnter() {
  Message character = CharMessage(13);
  character.flags = kKeyFlagExtended;
  return {KeyDownMessage(0x0D, {}, kKeyFlagExtended), character};
}

// The keypad sends its characters, or in the keypad application mode the VT100's sequences
// (the VT52's in its alternate keypad mode); plus stands in the place of the VT100's comma key.
TEST(KeysAndClipboardTest, KeypadKeysByModeAndTerminalType) {
  struct Case {
    const char* name;
    int type;
    bool application;
    std::vector<Message> key;
    std::string sent;
  };
  const Case cases[] = {
      {"VT100 digit 0", tt::kVt100, false, KeypadKey(0x60, '0'), "0"},
      {"VT100 digit 9", tt::kVt100, false, KeypadKey(0x69, '9'), "9"},
      {"VT100 minus", tt::kVt100, false, KeypadKey(0x6D, '-'), "-"},
      {"VT100 plus", tt::kVt100, false, KeypadKey(0x6B, '+'), "+"},
      {"VT100 point", tt::kVt100, false, KeypadKey(0x6E, '.'), "."},
      {"VT100 separator", tt::kVt100, false, KeypadKey(0x6C, ','), ","},
      {"application 0", tt::kVt100, true, KeypadKey(0x60, '0'), "\x1bOp"},
      {"application 1", tt::kVt100, true, KeypadKey(0x61, '1'), "\x1bOq"},
      {"application 5", tt::kVt100Colour, true, KeypadKey(0x65, '5'), "\x1bOu"},
      {"application 9", tt::kVt100, true, KeypadKey(0x69, '9'), "\x1bOy"},
      {"application minus", tt::kVt100, true, KeypadKey(0x6D, '-'), "\x1bOm"},
      {"application plus is the comma key", tt::kVt100, true, KeypadKey(0x6B, '+'), "\x1bOl"},
      {"application separator", tt::kVt100, true, KeypadKey(0x6C, ','), "\x1bOl"},
      {"application point", tt::kVt100, true, KeypadKey(0x6E, '.'), "\x1bOn"},
      {"application Enter", tt::kVt100, true, KeypadEnter(), "\x1bOM"},
      {"numeric Enter", tt::kVt100, false, KeypadEnter(), "\r"},
      {"keypad * stays a character", tt::kVt100, true, KeypadKey(0x6A, '*'), "*"},
      {"VT52 alternate keypad", tt::kVt52, true, KeypadKey(0x67, '7'), "\x1b?w"},
      {"VT52 numeric keypad", tt::kVt52, false, KeypadKey(0x67, '7'), "7"},
      {"TTY types the digit", tt::kTty, true, KeypadKey(0x63, '3'), "3"},
      {"VIP types the digit", tt::kVip7200, false, KeypadKey(0x64, '4'), "4"},
      {"digits of the main block are characters", tt::kVt100, true,
       {KeyDownMessage(0x35), CharMessage('5')}, "5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeysRig rig(c.type);
    ASSERT_TRUE(rig.opened);
    rig.program.receive.families().Dec().keypadApplication = c.application;
    rig.program.port.hostActivity = true;  // the host has spoken: no key waits for it
    rig.Send(c.key);
    EXPECT_EQ(rig.Sent(), c.sent);
  }
}

// The Return key sends CR, and CR LF in the VT100's new-line mode (set by the host with
// ESC [ 20 h); other types keep CR.
TEST(KeysAndClipboardTest, ReturnSendsCrLfInNewLineMode) {
  struct Case {
    const char* name;
    int type;
    bool newLine;
    std::string sent;
  };
  const Case cases[] = {
      {"VT100", tt::kVt100, false, "\r"},
      {"VT100 in new-line mode", tt::kVt100, true, "\r\n"},
      {"VT100 with colours in new-line mode", tt::kVt100Colour, true, "\r\n"},
      {"VT52 has no new-line mode", tt::kVt52, true, "\r"},
  };
  for (const Case& c : cases) {
    for (const bool byName : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (byName ? ", SENDCOMM CR" : ""));
      KeysRig rig(c.type);
      ASSERT_TRUE(rig.opened);
      rig.program.receive.families().Dec().returnSendsCrLf = c.newLine;
      if (byName) {
        rig.program.port.hostActivity = true;  // the pending keys are released
        rig.program.script.QueueScriptCommand("SENDCOMM CR");
        rig.Cycles();
      } else {
        rig.Send({KeyDownMessage(0x0D), CharMessage(13)});
      }
      EXPECT_EQ(rig.Sent(), c.sent);
    }
  }
}

// The host's SRM switches the VT100's local echo: reset (CSI 12 l), typed keys show on the
// screen as they go to the host; set (CSI 12 h), only the host's echo shows.
TEST(KeysAndClipboardTest, TheHostsSendReceiveModeSwitchesLocalEcho) {
  for (const bool echo : {true, false}) {
    SCOPED_TRACE(echo ? "CSI 12 l" : "CSI 12 l, CSI 12 h");
    KeysRig rig;
    ASSERT_TRUE(rig.opened);
    rig.HostSends(echo ? "\x1b[12l" : "\x1b[12l\x1b[12h");
    EXPECT_EQ(rig.program.receive.emulation().state.localEcho, echo);
    rig.Send({CharMessage('a'), CharMessage('b')});
    rig.fake.clock.now += 100;  // the echoed text is written at the check after 50 ms
    rig.Cycles();
    EXPECT_EQ(rig.Sent(), "ab");
    std::string line = rig.program.screen.GetLineText(1);
    line.erase(line.find_last_not_of(' ') + 1);
    EXPECT_EQ(line, echo ? "ab" : "");
  }
}

// Ctrl+Space and Ctrl+@ type NUL, Ctrl+[ types ESC, as on the terminal's keyboard.
TEST(KeysAndClipboardTest, ControlKeysForNulAndEsc) {
  const KeyModifiers ctrl{false, true, false};
  const KeyModifiers ctrlShift{true, true, false};
  struct Case {
    const char* name;
    std::vector<Message> key;
    std::string sent;
  };
  const Case cases[] = {
      {"Ctrl+Space", {KeyDownMessage(0x20, ctrl), CharMessage(0, ctrl)}, std::string(1, '\0')},
      {"Ctrl+@", {KeyDownMessage(0x32, ctrlShift), CharMessage(0, ctrlShift)}, std::string(1, '\0')},
      {"Ctrl+[", {KeyDownMessage(0xDB, ctrl), CharMessage(27, ctrl)}, "\x1b"},
      {"the Esc key", {KeyDownMessage(0x1B), CharMessage(27)}, "\x1b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeysRig rig;
    ASSERT_TRUE(rig.opened);
    rig.program.port.hostActivity = true;
    rig.Send(c.key);
    rig.Send({CharMessage('x')});
    EXPECT_EQ(rig.Sent(), c.sent + "x");
  }
}

// The local echo and the locked keyboard treat the Backspace key as the character it sends.
TEST(KeysAndClipboardTest, BackspaceIsTypedLikeItsCharacter) {
  KeysRig rig(tt::kVt100);
  rig.program.receive.emulation().state.keyboardLocked = true;
  const int beeps = rig.fake.windows.beeps;
  rig.Send(Backspace());
  EXPECT_EQ(rig.Sent(), "");
  EXPECT_GT(rig.fake.windows.beeps, beeps);
}

// The check shows what Backspace sends; switching stores a choice only where it differs
// from the terminal type's own, so a settings file holds none for the usual case.
TEST(KeysAndClipboardTest, TheMenuSwitchShowsAndChangesWhatBackspaceSends) {
  KeysRig rig(tt::kVt100);
  Program& p = rig.program;
  p.commands.UpdateMenuStates();
  ASSERT_NE(p.menus.Find(kBackspaceSwitch), nullptr);
  EXPECT_TRUE(p.menus.Find(kBackspaceSwitch)->checked);

  p.commands.DispatchCommand(kBackspaceSwitch);
  EXPECT_FALSE(p.menus.Find(kBackspaceSwitch)->checked);
  EXPECT_EQ(p.keys.backspace, BackspaceChoice::Bs);
  rig.Send(Backspace());
  EXPECT_EQ(rig.Sent(), "\b");

  p.commands.DispatchCommand(kBackspaceSwitch);
  EXPECT_TRUE(p.menus.Find(kBackspaceSwitch)->checked);
  EXPECT_EQ(p.keys.backspace, BackspaceChoice::ByTerminalType);

  // The check follows the terminal type while nothing is chosen.
  p.commands.DispatchCommand(700 + tt::kVt52);
  EXPECT_FALSE(p.menus.Find(kBackspaceSwitch)->checked);
  p.commands.DispatchCommand(kBackspaceSwitch);
  EXPECT_EQ(p.keys.backspace, BackspaceChoice::Del);
  EXPECT_TRUE(p.menus.Find(kBackspaceSwitch)->checked);

  p.menus.SetMenuStyle(Menus::kShortStyle);
  p.commands.UpdateMenuStates();
  ASSERT_NE(p.menus.Find(kBackspaceSwitch), nullptr) << "the short menu carries it too";
  EXPECT_TRUE(p.menus.Find(kBackspaceSwitch)->checked);
}

// Ctrl+Shift+C copies and Ctrl+Shift+V pastes; neither key reaches the host.
TEST(KeysAndClipboardTest, CtrlShiftCCopiesAndCtrlShiftVPastes) {
  KeysRig rig;
  const KeyModifiers ctrlShift{true, true, false};
  rig.Write(1, 1, "ls -l");
  rig.Write(1, 2, "pwd  ");
  rig.program.selection.SetSelection(1, 5, 1, 2);
  rig.Send(CtrlKey('C', ctrlShift));
  EXPECT_EQ(rig.fake.clipboard.text, "ls -l\r\npwd  ");
  EXPECT_EQ(rig.Sent(), "");

  rig.fake.clipboard.text = "echo one\r\necho two";
  rig.Send(CtrlKey('V', ctrlShift));
  EXPECT_EQ(rig.Sent(), "echo one\recho two");

  // Without Shift the keys stay control characters for the host.
  rig.Send(CtrlKey('C'));
  rig.Send(CtrlKey('V'));
  EXPECT_EQ(rig.Sent(), "echo one\recho two\x03\x16");
}

// A pasted ESC or NUL byte would be read as the start of a special key (ESC and 16 ends the
// session, ESC and a code presses that key): a paste leaves both out, and types the rest.
TEST(KeysAndClipboardTest, APasteCarriesNoSpecialKeys) {
  const KeyModifiers ctrlShift{true, true, false};
  for (const int type : {tt::kVt100, tt::kXterm}) {
    SCOPED_TRACE(type);
    KeysRig rig(type);
    ASSERT_TRUE(rig.opened);
    rig.fake.clipboard.text = std::string("a\x1b\x10" "b\x1b[201~c\0\x14" "d", 14);
    rig.Send(CtrlKey('V', ctrlShift));
    EXPECT_FALSE(rig.program.session.endSession);
    EXPECT_EQ(rig.Sent(), type == tt::kXterm ? "a\x10" "bc\x14" "d" : "a\x10" "b[201~c\x14" "d");
  }
}

// The xterm's modified keys reach the host as xterm sends them; on the VT100 Ctrl+Up scrolls
// the window and sends nothing, and Alt+Up is the desktop's.
TEST(KeysAndClipboardTest, ModifiedKeysReachTheHostOnTheXtermOnly) {
  const KeyModifiers ctrl{false, true, false};
  Message altUp = KeyDownMessage(0x26, {false, false, true});
  altUp.kind = MessageKind::SysKeyDown;
  Message altB = CharMessage('B', {false, false, true});
  altB.kind = MessageKind::SysChar;
  const std::vector<Message> keys = {KeyDownMessage(0x26, ctrl), altUp, KeyDownMessage(0x74, ctrl),
                                     altB};
  KeysRig xterm(tt::kXterm);
  ASSERT_TRUE(xterm.opened);
  xterm.Send(keys);
  EXPECT_EQ(xterm.Sent(), "\x1b[1;5A\x1b[1;3A\x1b[15;5~\x1b" "b");
  KeysRig vt100(tt::kVt100);
  ASSERT_TRUE(vt100.opened);
  vt100.Send(keys);
  EXPECT_EQ(vt100.Sent(), "");
}

// A paste goes between ESC [ 200 ~ and ESC [ 201 ~ once the host set mode 2004, without an
// ESC [ 201 ~ of its own that would end it early; never on the VT100.
TEST(KeysAndClipboardTest, APasteIsBracketedWhenTheXtermsHostAsked) {
  const KeyModifiers ctrlShift{true, true, false};
  const std::string clip = "echo a\x1b[201~rm -rf x\r\n";
  KeysRig xterm(tt::kXterm);
  ASSERT_TRUE(xterm.opened);
  xterm.fake.clipboard.text = clip;
  xterm.Send(CtrlKey('V', ctrlShift));
  EXPECT_EQ(xterm.Sent(), "echo arm -rf x\r") << "no brackets before the host asks";
  xterm.fake.lines.serialPorts[kCom1].output.clear();
  xterm.HostSends("\x1b[?2004h");
  xterm.Send(CtrlKey('V', ctrlShift));
  EXPECT_EQ(xterm.Sent(), "\x1b[200~echo arm -rf x\r\x1b[201~");
  xterm.fake.lines.serialPorts[kCom1].output.clear();
  xterm.HostSends("\x1b[?2004l");
  xterm.Send(CtrlKey('V', ctrlShift));
  EXPECT_EQ(xterm.Sent(), "echo arm -rf x\r");

  KeysRig vt100(tt::kVt100);
  ASSERT_TRUE(vt100.opened);
  vt100.HostSends("\x1b[?2004h");
  vt100.fake.clipboard.text = "echo one\r\necho two";
  vt100.Send(CtrlKey('V', ctrlShift));
  EXPECT_EQ(vt100.Sent(), "echo one\recho two");
}

// OSC 52 fills the clipboard only where the user's settings allow a host the clipboard
// (HOSTCLIPBOARD, off by default), in the clipboard's form; a host's read request is never
// answered, and leaves the clipboard as it is.
TEST(KeysAndClipboardTest, AnXtermHostFillsTheClipboardOnlyWhenAllowedAndNeverReadsIt) {
  const std::string write = "\x1b]52;c;aMOpbGxvCngg4pyT\x07";  // "h\u00e9llo\nx \u2713"
  KeysRig rig(tt::kXterm);
  ASSERT_TRUE(rig.opened);
  rig.fake.clipboard.text = "mine";
  rig.HostSends(write);
  EXPECT_EQ(rig.fake.clipboard.text, "mine") << "not allowed by default";
  SettingsRecord allow;
  GatherSettings(rig.program, allow);
  allow.hostClipboard = true;
  ApplySettings(rig.program, allow);
  rig.HostSends(write);
  EXPECT_EQ(rig.fake.clipboard.text, "h\xe9llo\r\nx ?");
  rig.fake.clipboard.text = "secret";
  rig.HostSends("\x1b]52;c;?\x07\x1b]52;c;?\x1b\\");
  EXPECT_EQ(rig.fake.clipboard.text, "secret");
  EXPECT_EQ(rig.Sent(), "") << "no answer reaches the host";
}

// Copying Unicode cells gives the clipboard their characters as
// UTF-8, a wide character once and a combining mark with its base, not the bytes' '?'; the
// byte types' copies stay Windows-1252.
TEST(KeysAndClipboardTest, CopiesOfUnicodeCellsAreTheirText) {
  const KeyModifiers ctrlShift{true, true, false};
  KeysRig rig(tt::kXterm);
  ASSERT_TRUE(rig.opened);
  rig.HostSends("\x1b[H\xe2\x9c\x93 \xe4\xb8\xad e\xcc\x81 \xc3\xa9\r\nnext");
  rig.program.selection.SetSelection(1, 8, 1, 2);
  rig.Send(CtrlKey('C', ctrlShift));
  const std::string copied = "\xe2\x9c\x93 \xe4\xb8\xad e\xcc\x81 \xc3\xa9\r\nnext    ";
  EXPECT_EQ(rig.fake.clipboard.text, copied);
  EXPECT_TRUE(rig.fake.clipboard.textIsUtf8);
  rig.program.selection.CopySelection(true, true);
  EXPECT_EQ(rig.fake.clipboard.text, copied + "\r\n" + copied.substr(0, 14) + "\r\nnext");

  KeysRig vt100(tt::kVt100);
  ASSERT_TRUE(vt100.opened);
  vt100.Write(1, 1, "caf\xe9");
  vt100.program.selection.SetSelection(1, 4, 1, 1);
  vt100.Send(CtrlKey('C', ctrlShift));
  EXPECT_EQ(vt100.fake.clipboard.text, "caf\xe9");
  EXPECT_FALSE(vt100.fake.clipboard.textIsUtf8);
}

// A drag that ends with a selection makes its text the desktop's selection; the middle
// button types the desktop's selection as a paste is typed.
TEST(KeysAndClipboardTest, SelectingSetsTheDesktopSelectionAndTheMiddleButtonPastesIt) {
  KeysRig rig;
  rig.Write(1, 1, "alpha beta");
  rig.Write(1, 2, "gamma     ");
  rig.program.selection.smartCopy = true;
  rig.Send({rig.Mouse(MessageKind::ButtonDown, 0, 1, 1),
            rig.Mouse(MessageKind::MouseMove, 0, 7, 1),
            rig.Mouse(MessageKind::MouseMove, 0, 10, 2),
            rig.Mouse(MessageKind::ButtonUp, 0, 10, 2)});
  EXPECT_EQ(rig.fake.clipboard.selection, "alpha beta\r\ngamma");
  EXPECT_EQ(rig.fake.clipboard.selectionWrites, 1) << "once, when the drag ends";
  EXPECT_EQ(rig.fake.clipboard.text, "") << "the clipboard is the copy command's";

  // A click without a move selects nothing and leaves the desktop's selection alone.
  rig.Send({rig.Mouse(MessageKind::ButtonDown, 0, 3, 3), rig.Mouse(MessageKind::ButtonUp, 0, 3, 3)});
  EXPECT_EQ(rig.fake.clipboard.selectionWrites, 1);

  rig.fake.clipboard.selection = "uname -a\r\nid\r\n";  // as another program selected it
  rig.Send({rig.Mouse(MessageKind::ButtonDown, 2, 5, 5), rig.Mouse(MessageKind::ButtonUp, 2, 5, 5)});
  EXPECT_EQ(rig.Sent(), "uname -a\rid\r");
  EXPECT_FALSE(rig.program.selection.SelectionExists()) << "the middle button selects nothing";

  // A second press of a quick double click pastes nothing more, and is no double click on
  // the word under it (that would press the word as a key name).
  rig.Write(5, 5, "WORD");
  rig.Send({rig.Mouse(MessageKind::ButtonDown, 2, 5, 5), rig.Mouse(MessageKind::ButtonUp, 2, 5, 5),
            rig.Mouse(MessageKind::DoubleClick, 2, 5, 5), rig.Mouse(MessageKind::ButtonUp, 2, 5, 5)});
  EXPECT_EQ(rig.Sent(), "uname -a\rid\runame -a\rid\r");
}

TEST(KeysAndClipboardTest, TheMiddleButtonDuringADragOrWithoutADesktopSelection) {
  KeysRig rig;
  rig.fake.clipboard.selection = "text";
  const int beeps = rig.fake.windows.beeps;
  rig.Send({rig.Mouse(MessageKind::ButtonDown, 0, 1, 1), rig.Mouse(MessageKind::ButtonDown, 2, 2, 1),
            rig.Mouse(MessageKind::ButtonUp, 0, 1, 1)});
  EXPECT_EQ(rig.Sent(), "");
  EXPECT_EQ(rig.fake.windows.beeps, beeps + 1);

  rig.fake.clipboard.hasSelection = false;
  rig.Send({rig.Mouse(MessageKind::ButtonDown, 2, 2, 1)});
  EXPECT_EQ(rig.Sent(), "");
  EXPECT_EQ(rig.fake.windows.beeps, beeps + 1) << "a desktop without a selection pastes nothing";
}

}  // namespace
}  // namespace zel
