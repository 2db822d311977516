#include "terminal/terminal_window.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/fake_platform.h"
#include "support/terminal_rig.h"
#include "terminal/keyboard_input.h"
#include "terminal/colour_slots.h"
#include "terminal/painter.h"
#include "terminal/screen_buffer.h"
#include "terminal/terminal_display.h"

namespace zel {
namespace {

using test::CharMessage;
using test::FakePlatform;
using test::KeyDownMessage;
using test::UserMessage;

// A window wired as the program wires it, over the fake platform.
class TerminalWindowTest : public ::testing::Test, protected test::TerminalRig {
 protected:
  void SetUp() override { screen.ApplyBufferSize(); }

  std::string ReadAll() {
    std::string out;
    while (window.KeyAvailable() && !window.SessionEnding()) {
      out += static_cast<char>(window.ReadKey());
    }
    return out;
  }
  static Message Close() {
    Message m;
    m.kind = MessageKind::Close;
    return m;
  }

};

TEST_F(TerminalWindowTest, FirstWriteCreatesTheWindowAndAllocatesTheBuffer) {
  EXPECT_TRUE(window.Created());
  ASSERT_EQ(fake.windows.created.size(), 1u);
  EXPECT_TRUE(screen.Allocated());
}

TEST_F(TerminalWindowTest, CreationFailureLeavesASessionWithoutWindow) {
  window.DestroyTerminalWindow(true);
  fake.windows.failCreate = true;
  screen.WriteString("still kept");
  EXPECT_FALSE(window.Created());
  EXPECT_EQ(screen.GetLineText(1).substr(0, 10), "still kept");
}

TEST_F(TerminalWindowTest, KeyBufferHoldsSixtyFourBytesAndSpecialKeysNeedRoomForBoth) {
  for (int i = 0; i < 70; ++i) window.PutKey('a');
  EXPECT_EQ(window.KeysBuffered(), 64);
  EXPECT_EQ(window.KeysTyped(), 64u);

  window.Initialise();
  for (int i = 0; i < 62; ++i) window.PutKey('a');
  EXPECT_TRUE(window.PutSpecialKey(59));
  EXPECT_EQ(window.KeysBuffered(), 64);
  window.Initialise();
  for (int i = 0; i < 63; ++i) window.PutKey('a');
  EXPECT_FALSE(window.PutSpecialKey(59));
  EXPECT_EQ(window.KeysBuffered(), 63);
  // An Alt letter is three bytes and goes in whole or not at all.
  window.Initialise();
  for (int i = 0; i < 62; ++i) window.PutKey('a');
  EXPECT_FALSE(window.PutAltLetter('Q'));
  EXPECT_EQ(window.KeysBuffered(), 62);
}

TEST_F(TerminalWindowTest, ReadKeyTakesKeysInOrder) {
  window.PutSpecialKey(59);
  window.PutKey('x');
  window.PutAltLetter('Q');
  EXPECT_EQ(ReadAll(), std::string("\x1b;x\x1b\xffQ"));
  EXPECT_EQ(window.KeysRead(), 6u);
}

TEST_F(TerminalWindowTest, PasteTextComesBeforeTheKeyBufferWithOrWithoutLineFeeds) {
  struct Case {
    const char* name;
    std::string text;
    bool addLineFeeds;
    std::string typed;
  };
  const std::vector<Case> cases = {
      {"line feeds added after each CR", "a\rb", true, "a\r\nb"},
      {"line feeds skipped", "a\r\nb", false, "a\rb"},
      {"a final line feed types nothing", "a\r\n", false, "a\r"},
      {"only line feeds", "\n", false, ""},
      {"CR LF with added line feeds", "a\r\n", true, "a\r\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window.Initialise();
    window.PutKey('k');
    window.SetPasteText(c.text, c.addLineFeeds);
    EXPECT_EQ(ReadAll(), c.typed + "k");
  }
}

// Where the type marks pastes: ESC and the begin code, the text without a bracketed paste's
// end of its own, ESC and the end code; the line feeds as without marks.
TEST_F(TerminalWindowTest, AMarkedPasteComesBetweenItsMarksWithoutAnEndOfItsOwn) {
  struct Case {
    const char* name;
    std::string text;
    bool addLineFeeds;
    std::string typed;
  };
  const std::vector<Case> cases = {
      {"plain text", "ls", false, "ls"},
      {"the end sequence is taken out", "a\x1b[201~b\x1b[201~", false, "ab"},
      {"an end sequence cut in two pastes stays out", "x\x1b[20\x1b[201~1~", false, "x"},
      {"a final line feed types nothing", "a\r\n", false, "a\r"},
      {"line feeds added", "a\rb", true, "a\r\nb"},
      {"nothing pastes nothing", "", false, ""},
  };
  window.markPastes = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window.Initialise();
    window.PutKey('k');
    window.SetPasteText(c.text, c.addLineFeeds);
    const std::string marked = c.text.empty() ? "" : "\x1b\x04" + c.typed + "\x1b\x05";
    EXPECT_EQ(ReadAll(), marked + "k");
  }
}

TEST_F(TerminalWindowTest, QueueCapacities) {
  for (int i = 1; i <= 12; ++i) window.QueueCommand(100 + i);
  EXPECT_EQ(window.CommandsQueued(), 10);
  EXPECT_EQ(window.TakeCommand(), 101);

  for (std::uint32_t i = 1; i <= 15; ++i) EXPECT_TRUE(window.QueueButton(i));
  const int beeps = fake.windows.beeps;
  const std::int64_t before = fake.clock.now;
  EXPECT_FALSE(window.QueueButton(16));
  EXPECT_EQ(fake.windows.beeps, beeps + 2);
  EXPECT_GE(fake.clock.now - before, 10);
  EXPECT_EQ(window.TakeButton(), 1u);

  for (std::uint32_t i = 0; i < 25; ++i) {
    window.HandleMessage(UserMessage(1024, i, 0));
  }
  EXPECT_EQ(window.EventsQueued(), 20);
  EXPECT_EQ(window.TakeEvent().wparam, 0u);
  while (window.TakeEvent().message != 0) {
  }
  EXPECT_EQ(window.TakeCommand() != 0, true);
  EXPECT_EQ(window.TakeEvent(), PortEvent{});
}

TEST_F(TerminalWindowTest, PortEventIsQueuedOnlyOnceWhileAnIdenticalOneWaits) {
  window.HandleMessage(UserMessage(kPortEventMessage, 7, 0x00050001));
  window.HandleMessage(UserMessage(kPortEventMessage, 7, 0x00090001));  // same low half
  window.HandleMessage(UserMessage(kPortEventMessage, 7, 32));
  window.HandleMessage(UserMessage(1100, 7, 1));
  window.HandleMessage(UserMessage(1100, 7, 1));
  EXPECT_EQ(window.EventsQueued(), 4);
  EXPECT_EQ(window.TakeEvent(), (PortEvent{kPortEventMessage, 7, 1}));
  window.HandleMessage(UserMessage(kPortEventMessage, 7, 1));
  EXPECT_EQ(window.EventsQueued(), 4);
}

TEST_F(TerminalWindowTest, EventQueueTakesEventsFromAnotherThread) {
  std::thread reader([this] {
    for (std::uint32_t i = 0; i < 10; ++i) window.QueueEvent(PortEvent{1024, i, 0});
  });
  int taken = 0;
  while (taken < 10) {
    if (window.TakeEvent().message != 0) ++taken;
  }
  reader.join();
  EXPECT_EQ(window.EventsQueued(), 0);
}

TEST_F(TerminalWindowTest, PumpWaitZeroPollsAtMostOnce) {
  const int peeks = fake.windows.peeks;
  const std::int64_t before = fake.clock.now;
  window.PumpWait(0);
  EXPECT_LE(fake.windows.peeks - peeks, 1);
  EXPECT_EQ(fake.clock.now, before);
}

TEST_F(TerminalWindowTest, PumpWaitHandlesMessagesUntilItsDeadline) {
  fake.windows.ScriptAt(fake.clock.now + 5, CharMessage('a'));
  fake.windows.ScriptAt(fake.clock.now + 30, CharMessage('b'));
  fake.windows.ScriptAt(fake.clock.now + 500, CharMessage('c'));
  const std::int64_t start = fake.clock.now;
  window.PumpWait(50);
  EXPECT_EQ(fake.clock.now - start, 50);
  EXPECT_EQ(window.KeysBuffered(), 2);
}

TEST_F(TerminalWindowTest, ClosingTheWindowEndsTheSession) {
  fake.windows.Send(Close());
  EXPECT_FALSE(window.KeyAvailable());
  EXPECT_TRUE(window.SessionEnding());
  EXPECT_FALSE(window.Created());
  EXPECT_FALSE(screen.Allocated());
  EXPECT_EQ(window.ReadKey(), 0);
  // Writes while the window is gone are dropped, not a new window.
  screen.WriteString("late");
  EXPECT_EQ(fake.windows.created.size(), 1u);
}

// The session's end ends every wait at once, and a new size the host or a command asks for
// afterwards brings neither the session nor the window back.
TEST_F(TerminalWindowTest, AWaitEndsWithTheSessionAndStaysEnded) {
  fake.windows.ScriptAt(fake.clock.now + 100, Close());
  const std::int64_t start = fake.clock.now;
  window.PumpWait(10000);
  EXPECT_EQ(fake.clock.now - start, 100);
  EXPECT_TRUE(window.SessionEnding());
  window.PumpWait(10000);
  EXPECT_EQ(fake.clock.now - start, 100) << "a wait after the end";
  screen.SetHostColumns(132);
  screen.SetBufferSize(30, 100);
  EXPECT_TRUE(window.SessionEnding());
  screen.WriteString("late");
  EXPECT_EQ(fake.windows.created.size(), 1u);
}

TEST_F(TerminalWindowTest, ProgramDestroyPostsNoQuit) {
  window.DestroyTerminalWindow(false);
  EXPECT_FALSE(window.Created());
  EXPECT_FALSE(window.KeyAvailable());
  EXPECT_FALSE(window.SessionEnding());
}

TEST_F(TerminalWindowTest, ReadKeyWaitsForAKeyWithoutSpinning) {
  fake.windows.ScriptAt(fake.clock.now + 2000, CharMessage('z'));
  const int peeks = fake.windows.peeks;
  EXPECT_EQ(window.ReadKey(), 'z');
  EXPECT_LT(fake.windows.peeks - peeks, 40);
}

TEST_F(TerminalWindowTest, ShortcutTableTurnsKeysIntoCommands) {
  struct Case {
    Message message;
    int command;
  };
  const std::vector<Case> cases = {
      {KeyDownMessage(0x2D, {false, true, false}), 302},
      {KeyDownMessage(0x2D, {true, false, false}), 303},
      {KeyDownMessage(0x2E, {false, true, false}), 305},
      {KeyDownMessage(0x91, {true, false, false}), 161},
      {KeyDownMessage('C', {true, true, false}), 302},
      {KeyDownMessage('V', {true, true, false}), 303},
  };
  EXPECT_TRUE(window.LoadShortcutTable("MYACCEL"));
  EXPECT_FALSE(window.LoadShortcutTable("OTHER"));
  for (const Case& c : cases) {
    window.HandleMessage(c.message);
    EXPECT_EQ(window.TakeCommand(), c.command);
  }
  Message altDot;
  altDot.kind = MessageKind::SysChar;
  altDot.key = '.';
  window.HandleMessage(altDot);
  EXPECT_EQ(window.TakeCommand(), 110);
  EXPECT_EQ(window.KeysBuffered(), 0);
}

// A key the shortcut table takes brings no characters (the toolkit gives them with the key);
// other keys and characters of other origins are typed as before.
TEST_F(TerminalWindowTest, KeysTheShortcutTableTakesTypeNothing) {
  const KeyModifiers ctrlShift{true, true, false};
  const KeyModifiers ctrl{false, true, false};
  const KeyModifiers alt{false, false, true};
  ASSERT_TRUE(window.LoadShortcutTable("MYACCEL"));
  window.HandleMessage(KeyDownMessage('C', ctrlShift));
  window.HandleMessage(CharMessage(3, ctrlShift));
  EXPECT_EQ(window.KeysBuffered(), 0);
  EXPECT_EQ(window.CommandsQueued(), 1);
  EXPECT_EQ(window.TakeCommand(), 302);

  Message sysDot;
  sysDot.kind = MessageKind::SysKeyDown;
  sysDot.key = 0xBE;
  sysDot.modifiers = alt;
  Message sysChar = sysDot;
  sysChar.kind = MessageKind::SysChar;
  sysChar.key = '.';
  window.HandleMessage(sysDot);
  window.HandleMessage(sysChar);
  EXPECT_EQ(window.CommandsQueued(), 1) << "Alt+. stops the script once";
  EXPECT_EQ(window.TakeCommand(), 110);

  window.HandleMessage(KeyDownMessage('V', ctrlShift));
  window.HandleMessage(CharMessage('x'));  // an input method's text, without modifiers
  EXPECT_EQ(window.TakeCommand(), 303);
  window.HandleMessage(KeyDownMessage('C', ctrl));
  window.HandleMessage(CharMessage(3, ctrl));
  EXPECT_EQ(window.CommandsQueued(), 0);
  EXPECT_EQ(window.ReadKey(), 'x');
  EXPECT_EQ(window.ReadKey(), 3);
}

TEST_F(TerminalWindowTest, MenuCommandsAndButtonNotificationsAreQueued) {
  Message m;
  m.kind = MessageKind::Command;
  m.code = 201;
  window.HandleMessage(m);
  EXPECT_EQ(window.TakeCommand(), 201);
  m.control = 7;
  m.notify = 0;
  m.modifiers.ctrl = true;
  window.HandleMessage(m);
  EXPECT_EQ(window.TakeButton(), 7u | kClickRight);
  m.modifiers.ctrl = false;
  window.HandleMessage(m);
  EXPECT_EQ(window.TakeButton(), 7u | kClickLeft);
  m.notify = 5;
  window.HandleMessage(m);
  EXPECT_EQ(window.TakeButton(), 7u | kClickRight);
}

TEST_F(TerminalWindowTest, FittingTheWindowGivesTheBufferPlusMarginsAndNoLargestSize) {
  window.FitWindowToBuffer();
  const Size client = fake.windows.ClientSize();
  EXPECT_EQ(client.width, 80 * 8 + 20 + 10);
  EXPECT_EQ(client.height, 31 * 16 + 10 + 0);
  EXPECT_EQ(fake.windows.smallest, (Size{16 * 8, 4 * 16}));
  // A larger window is allowed: it scales the font.
  EXPECT_EQ(fake.windows.largest, (Size{0, 0}));
}

// The window's size from the settings is the size it opens at; without one it opens at the
// size that shows the buffer at the font's own size, not at the window system's choice.
TEST_F(TerminalWindowTest, TheWindowOpensAtItsOwnSizeOrElseAtItsNaturalOne) {
  struct Case {
    const char* name;
    Size settings;
    Size opened;
  };
  const Case cases[] = {
      {"no size", {kUseDefault, kUseDefault}, {80 * 8 + 30, 31 * 16 + 10}},
      {"a size", {900, 700}, {900, 700}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window.DestroyTerminalWindow(true);
    window.windowSize = c.settings;
    screen.ApplyBufferSize();
    ASSERT_TRUE(window.Created());
    EXPECT_EQ(fake.windows.created.back().width, c.opened.width);
    EXPECT_EQ(fake.windows.created.back().height, c.opened.height);
  }
}

// A font that scales (the fake's cell is the height asked for, half as wide): a client area
// larger than the window's natural one, 80 x 31 cells of 8 x 16 and margins 20, 10, 10, 0 in
// 670 x 506 pixels, is filled by the font at a larger size.
class ScaledFontTest : public TerminalWindowTest {
 protected:
  void SetUp() override {
    fake.windows.surface.metricsFollowFont = true;
    TerminalWindowTest::SetUp();
    window.FitWindowToBuffer();
  }
  // The platform's size message for a client area of this size.
  void Resize(int width, int height, SizeKind kind = SizeKind::Restored) {
    fake.windows.client = Size{width, height};
    Message size;
    size.kind = MessageKind::Size;
    size.code = static_cast<int>(kind);
    size.x = width;
    size.y = height;
    window.HandleMessage(size);
  }
  std::string Cell() const {
    return std::to_string(window.CharWidth()) + "x" + std::to_string(window.CharHeight());
  }
};

TEST_F(ScaledFontTest, ALargerClientAreaScalesTheCellsAndASmallerOneGoesBack) {
  ASSERT_EQ(Cell(), "8x16");
  const Size normal = window.windowSize;
  Resize(2 * 670, 2 * 506, SizeKind::Maximised);
  EXPECT_EQ(Cell(), "16x32");
  EXPECT_EQ(fake.windows.surface.selected.height, 32);
  // The rows and columns stay; the margins scale with the cells; all of it is in view.
  EXPECT_EQ(screen.TerminalColumns(), 80);
  EXPECT_EQ(screen.TerminalLines(), 24);
  EXPECT_EQ(window.ClientColumns(), 80);
  EXPECT_EQ(window.ClientRows(), 31);
  EXPECT_EQ(painter.CellToPixelX(1), 40);
  EXPECT_EQ(painter.CellToPixelY(1), 20);
  EXPECT_EQ(painter.CellToPixelX(80) + window.CharWidth() + 20, 2 * 670);
  fake.windows.surface.Reset();
  screen.GotoXY(2, 3);
  screen.WriteString("hi");
  ASSERT_EQ(fake.windows.surface.runs.size(), 1u);
  EXPECT_EQ(fake.windows.surface.runs[0].x, 40 + 16);
  EXPECT_EQ(fake.windows.surface.runs[0].y, 20 + 2 * 32);
  // The window's settings keep their meaning: the size is the normal window's, the state the
  // maximised one; the smallest size is still that of the font's own size.
  EXPECT_TRUE(window.startMaximised);
  EXPECT_EQ(window.windowSize, normal);
  window.ApplySizeLimits();
  EXPECT_EQ(fake.windows.smallest, (Size{16 * 8, 4 * 16}));
  EXPECT_EQ(Cell(), "16x32");

  Resize(670, 506);
  EXPECT_EQ(Cell(), "8x16");
  EXPECT_EQ(fake.windows.surface.selected.height, 16);
  EXPECT_EQ(painter.CellToPixelX(1), 20);
  EXPECT_FALSE(window.startMaximised);
  // Smaller than the natural size: the font keeps its own size and the view scrolls.
  Resize(20 + 10 + 40 * 8, 10 + 12 * 16);
  EXPECT_EQ(Cell(), "8x16");
  EXPECT_EQ(window.ClientColumns(), 40);
  EXPECT_EQ(window.RangeX(), 40);
}

// Wider than the cells can fill: the picture is centred, and the mouse still finds the cell
// under it.
TEST_F(ScaledFontTest, ThePictureIsCentredAndPixelsMapToTheScaledCells) {
  Resize(1500, 2 * 506);
  ASSERT_EQ(Cell(), "16x32");
  const int padding = (1500 - 2 * 670) / 2;
  EXPECT_EQ(painter.CellToPixelX(1), padding + 40);
  EXPECT_EQ(painter.CellToPixelY(1), 20);
  // As much room beyond the scaled right margin as before the left one.
  EXPECT_EQ(1500 - (painter.CellToPixelX(80) + 16 + 20), padding);

  screen.GotoXY(1, 2);
  screen.WriteString("  scaled");
  auto mouse = [&](MessageKind kind, int column, int line) {
    Message m;
    m.kind = kind;
    m.x = padding + 40 + (column - 1) * 16 + 8;
    m.y = 20 + (line - 1) * 32 + 16;
    window.HandleMessage(m);
  };
  const Point under = painter.PixelToCell(padding + 40 + 2 * 16 + 15, 20 + 32);
  EXPECT_EQ(under.x, 3);
  EXPECT_EQ(under.y, 2);
  mouse(MessageKind::ButtonDown, 3, 2);
  mouse(MessageKind::MouseMove, 8, 2);
  mouse(MessageKind::ButtonUp, 8, 2);
  ASSERT_TRUE(selection.SelectionExists());
  EXPECT_EQ(*selection.GetSelectionRect(), (Rect{3, 2, 8, 2}));
  selection.CopySelection(false, false);
  EXPECT_EQ(fake.clipboard.text, "scaled");
}

// A font or margin change while maximised keeps the window's size and fills it again.
TEST_F(ScaledFontTest, FittingAMaximisedWindowKeepsItsSizeAndRefitsTheFont) {
  Resize(2 * 670, 2 * 506, SizeKind::Maximised);
  painter.SelectScreenFont(3);  // 4 x 8 cells at its own size
  window.FitWindowToBuffer();
  EXPECT_EQ(fake.windows.ClientSize(), (Size{2 * 670, 2 * 506}));
  // 80 columns of 4 and margins 30 make 350 pixels, 31 rows of 8 and 10 make 258: cells of
  // at most 15 x 31, the font's own proportions give 15 x 30.
  EXPECT_EQ(Cell(), "15x30");
  EXPECT_LE(painter.CellToPixelX(80) + window.CharWidth(), 2 * 670);
  EXPECT_LE(painter.CellToPixelY(31) + window.CharHeight(), 2 * 506);
}

TEST_F(TerminalWindowTest, SizeMessageSetsTheViewAndTheWindowState) {
  Message size;
  size.kind = MessageKind::Size;
  size.code = static_cast<int>(SizeKind::Maximised);
  size.x = 20 + 10 + 40 * 8;
  size.y = 10 + 12 * 16;
  window.HandleMessage(size);
  EXPECT_EQ(window.ClientColumns(), 40);
  EXPECT_EQ(window.ClientRows(), 12);
  EXPECT_EQ(window.RangeX(), 40);
  EXPECT_EQ(window.RangeY(), 19);
  EXPECT_TRUE(window.startMaximised);
  size.code = static_cast<int>(SizeKind::Minimised);
  window.HandleMessage(size);
  EXPECT_FALSE(window.startMaximised);
  EXPECT_TRUE(window.startMinimised);
}

// The place and size kept (and written to the settings) are the normal window's: a maximised
// or minimised window's moves and sizes leave them, a normal window's set them.
TEST_F(TerminalWindowTest, OnlyTheNormalWindowsPlaceAndSizeAreKept) {
  const auto send = [&](MessageKind kind, SizeKind state, int x, int y) {
    Message m;
    m.kind = kind;
    m.code = static_cast<int>(state);
    m.x = x;
    m.y = y;
    window.HandleMessage(m);
  };
  send(MessageKind::Move, SizeKind::Restored, 200, 150);
  send(MessageKind::Size, SizeKind::Restored, 700, 500);
  for (const SizeKind state : {SizeKind::Maximised, SizeKind::Minimised}) {
    send(MessageKind::Size, state, 1280, 1000);
    send(MessageKind::Move, state, 0, 19);
    EXPECT_EQ(window.windowOrg, (Point{200, 150})) << static_cast<int>(state);
    EXPECT_EQ(window.windowSize, (Size{700, 500})) << static_cast<int>(state);
  }
  send(MessageKind::Size, SizeKind::Restored, 640, 480);
  send(MessageKind::Move, SizeKind::Restored, 30, 40);
  EXPECT_EQ(window.windowOrg, (Point{30, 40}));
  EXPECT_EQ(window.windowSize, (Size{640, 480}));
}

// A window to be maximised is made at the normal window's place and size (restoring it gives
// them back); without them, at 10,10 in the size that shows the buffer.
TEST_F(TerminalWindowTest, AMaximisedWindowIsMadeAtTheNormalPlaceAndSize) {
  const struct {
    Point kept;
    Size keptSize;
    Point made;
  } cases[] = {
      {{200, 150}, {700, 500}, {200, 150}},
      {{kUseDefault, kUseDefault}, {kUseDefault, kUseDefault}, {10, 10}},
  };
  for (const auto& c : cases) {
    window.DestroyTerminalWindow(false);
    window.windowOrg = c.kept;
    window.windowSize = c.keptSize;
    window.startMaximised = true;
    window.CreateTerminalWindow();
    const WindowCreateParams& made = fake.windows.created.back();
    EXPECT_TRUE(made.maximised);
    EXPECT_EQ(made.x, c.made.x);
    EXPECT_EQ(made.y, c.made.y);
    if (c.keptSize.width != kUseDefault) {
      EXPECT_EQ(made.width, c.keptSize.width);
      EXPECT_EQ(made.height, c.keptSize.height);
    } else {
      EXPECT_EQ(made.width, window.NaturalClientSize().width);
    }
  }
}

// A type whose size follows the window (the xterm's): a larger window gives more lines and
// columns at the font's own size, the text kept; a smaller one fewer. The others scale the font.
TEST_F(TerminalWindowTest, TheTerminalSizeFollowsTheWindowWhereTheTypeSaysSo) {
  screen.WriteString("kept");
  const Size natural = window.NaturalClientSize();
  auto resize = [&](int width, int height) {
    Message size;
    size.kind = MessageKind::Size;
    size.x = width;
    size.y = height;
    window.HandleMessage(size);
  };
  resize(natural.width + 20 * 8 + 5, natural.height + 6 * 16 + 3);
  EXPECT_EQ(screen.TerminalColumns(), 80);  // the font is scaled instead
  window.sizeFollowsWindow = true;
  resize(natural.width + 20 * 8 + 5, natural.height + 6 * 16 + 3);
  EXPECT_EQ(screen.TerminalColumns(), 100);
  EXPECT_EQ(screen.TerminalLines(), 30);
  EXPECT_EQ(window.CharWidth(), 8);
  EXPECT_EQ(window.CharHeight(), 16);
  EXPECT_EQ(screen.GetLineText(1).substr(0, 4), "kept");
  resize(natural.width - 40 * 8, natural.height - 4 * 16);
  EXPECT_EQ(screen.TerminalColumns(), 40);
  EXPECT_EQ(screen.TerminalLines(), 20);
  EXPECT_EQ(screen.GetLineText(1).substr(0, 4), "kept");
  // The status line goes with the last line.
  screen.GotoXY(1, screen.StatusLine());
  screen.WriteString("status");
  resize(natural.width, natural.height);
  EXPECT_EQ(screen.GetLineText(screen.StatusLine()).substr(0, 6), "status");
}

TEST_F(TerminalWindowTest, ScrollMessagesAndCursorTracking) {
  Message size;
  size.kind = MessageKind::Size;
  size.x = 30 + 40 * 8;
  size.y = 10 + 10 * 16;
  window.HandleMessage(size);
  struct Case {
    int bar, code, position;
    int x, y;
  };
  const std::vector<Case> cases = {
      {1, kScrollLineDown, 0, 0, 1},  {1, kScrollPageDown, 0, 0, 11},
      {1, kScrollBottom, 0, 0, 21},   {1, kScrollPageDown, 0, 0, 21},
      {1, kScrollTop, 0, 0, 0},       {1, kScrollLineUp, 0, 0, 0},
      {0, kScrollPageDown, 0, 20, 0}, {0, kScrollThumbPosition, 7, 7, 0},
      {0, kScrollLineUp, 0, 6, 0},    {0, kScrollBottom, 0, 40, 0},
  };
  for (const Case& c : cases) {
    window.HandleScrollMessage(c.bar, c.code, c.position);
    EXPECT_EQ(window.OriginX(), c.x);
    EXPECT_EQ(window.OriginY(), c.y);
  }
  screen.GotoXY(5, 25);
  window.TrackCursor();
  EXPECT_EQ(window.OriginX(), 4);
  EXPECT_EQ(window.OriginY(), 15);
}

TEST_F(TerminalWindowTest, CaretFollowsTheCursorOnlyWhileFocused) {
  screen.GotoXY(3, 2);
  EXPECT_TRUE(fake.windows.surface.caret.Empty());
  Message focus;
  focus.kind = MessageKind::SetFocus;
  window.HandleMessage(focus);
  EXPECT_EQ(fake.windows.surface.caret, (Rect{20 + 2 * 8, 10 + 16 + 12, 20 + 3 * 8, 10 + 16 + 14}));
  window.blockCaret = true;
  screen.GotoXY(1, 1);
  EXPECT_EQ(fake.windows.surface.caret, (Rect{20, 10, 28, 26}));
  focus.kind = MessageKind::KillFocus;
  window.HandleMessage(focus);
  EXPECT_TRUE(fake.windows.surface.caret.Empty());
}

// On a double-width (or double-height) line the cursor's cell, and the caret, are twice as wide.
TEST_F(TerminalWindowTest, TheCaretOfADoubleWidthLineIsTwiceAsWide) {
  Message focus;
  focus.kind = MessageKind::SetFocus;
  window.HandleMessage(focus);
  screen.SetLineSize(2, LineSize::DoubleWidth);
  screen.GotoXY(3, 2);
  EXPECT_EQ(fake.windows.surface.caret, (Rect{20 + 4 * 8, 10 + 16 + 12, 20 + 6 * 8, 10 + 16 + 14}));
  screen.GotoXY(3, 3);
  EXPECT_EQ(fake.windows.surface.caret, (Rect{20 + 2 * 8, 10 + 32 + 12, 20 + 3 * 8, 10 + 32 + 14}));
}

// A shell prompt ends without a control: the caret still stands after it, not where the
// last cursor move left it. Text that wraps takes the caret to the next line.
TEST_F(TerminalWindowTest, CaretStandsAfterWrittenText) {
  Message focus;
  focus.kind = MessageKind::SetFocus;
  window.HandleMessage(focus);
  // "column,line" of the cell the underline caret lies in.
  auto caretCell = [this] {
    const Rect caret = fake.windows.surface.caret;
    return std::to_string((caret.left - 20) / 8 + 1) + "," + std::to_string((caret.top - 10 - 12) / 16 + 1);
  };
  screen.GotoXY(1, 2);
  screen.WriteString("$ ");
  EXPECT_EQ(caretCell(), "3,2");
  screen.WriteString(std::string(80, 'x'));
  EXPECT_EQ(caretCell(), "3,3");
  screen.WriteString("\r");
  EXPECT_EQ(caretCell(), "1,4");
}

TEST_F(TerminalWindowTest, WritesAreDrawnAtOnceAsTextRuns) {
  fake.windows.surface.Reset();
  screen.GotoXY(2, 3);
  screen.WriteString("hi");
  ASSERT_EQ(fake.windows.surface.runs.size(), 1u);
  EXPECT_EQ(fake.windows.surface.runs[0].text, "hi");
  EXPECT_EQ(fake.windows.surface.runs[0].x, 20 + 8);
  EXPECT_EQ(fake.windows.surface.runs[0].y, 10 + 32);
}

}  // namespace
}  // namespace zel
