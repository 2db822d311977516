#include "emulation/status_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "emulation/emulation.h"
#include "emulation/terminal_type.h"
#include "support/emulation_fixture.h"
#include "support/fake_platform.h"
#include "terminal/colour_slots.h"
#include "terminal/screen_buffer.h"
#include "terminal/terminal_window.h"

namespace zel {
namespace {

namespace tt = terminal_types;
using C = ColourSlots;

// Blanks for pieces that are not shown. Where a test passes a sum, each number is the width of one
// piece: 2 for the buttons sign, 5 for Dump, 8 for the wait, 7 for Script, 10 for the on-strings
// and 11 for the macro.
std::string B(std::size_t n) { return std::string(n, ' '); }

// A port whose answers are plain fields. The defaults give "Com1 op ": a serial port reads as open
// although connected is false, while Telnet without a connection reads as closed.
class FakePort final : public StatusPortView {
 public:
  std::string PortName() const override { return name; }
  ConnectionMode Mode() const override { return mode; }
  bool IsConnected() const override { return connected; }
  bool DumpOn() const override { return dump; }
  std::string name = "Com1";
  ConnectionMode mode = ConnectionMode::Serial;
  bool connected = false;
  bool dump = false;
};

class FakeEmulation final : public StatusEmulationView {
 public:
  StatusModes Modes() const override { return modes; }
  void HideCaret() override { caretHidden = true; }
  StatusModes modes{"Vt100:", ""};
  bool caretHidden = false;
};

class FakeSession final : public StatusSessionView,
                          public StatusButtonsView,
                          public StatusMacrosView {
 public:
  bool ButtonsExist() const override { return buttons; }
  bool ScriptRunning() const override { return script; }
  bool StringWaiting() const override { return stringWaiting; }
  std::int64_t WaitUntil() const override { return waitUntil; }
  std::int64_t TimeStampNow() const override { return now; }
  int OnStringCount() const override { return onStrings; }
  bool MacroRecording() const override { return macro; }
  bool PendingKeysWaiting() const override { return pendingKeys; }
  std::string SettingsFileName() const override { return settingsFile; }
  bool buttons = false, script = false, stringWaiting = false, macro = false, pendingKeys = false;
  // Zero means that no time wait is running; another value is an absolute time in seconds on the
  // same scale as now.
  std::int64_t waitUntil = 0;
  std::int64_t now = 500'000'000;
  // One gives the word "Onstring", two or more give "Onstrings"; both are padded to 10 columns.
  int onStrings = 0;
  // The default settings file, whose name the window title leaves out.
  std::string settingsFile = "ZelDeflt.zel";
};


class StatusLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    colours.Initialise();
    screen.ApplyBufferSize();
    status.SetViews(StatusLineViews{&port, &emulation, &session, &session, &session});
  }
  std::string Line() const { return screen.GetLineText(screen.StatusLine()); }
  // The full 80-column line for a text written from column 1.
  static std::string Full(const std::string& text) { return text + B(80 - text.size()); }

  // Members are built in this order, so the screen, the window and the colours exist before the
  // StatusLine that is given them.
  test::FakePlatform fake;
  ScreenBuffer screen;
  TerminalWindow window{screen, fake.windows, fake.clock};
  ColourSlots colours;
  StatusLine status{screen, window, fake.dialogs, colours};
  FakePort port;
  FakeEmulation emulation;
  FakeSession session;
};

// One state of the port and session with the text it gives; expected may stop after the last
// visible piece, because the test pads it.
struct LineCase {
  const char* name;
  std::function<void(FakePort&, FakeSession&)> setUp;
  std::string expected;
};

// A piece that is off leaves blanks of its own width, so the later ones do not move: with
// everything but the wait off, Script would still start after 8 + 2 + 5 + 8 = 23 columns.
TEST_F(StatusLineTest, PiecesStandInTheirColumns) {
  const std::vector<LineCase> cases = {
      {"serial line open, nothing else", [](FakePort&, FakeSession&) {},
       "Com1 op " + B(2 + 5 + 8 + 7 + 10 + 11)},
      {"serial line closed",
       [](FakePort& p, FakeSession&) { p.name = "Com2"; p.mode = ConnectionMode::Closed; },
       "Com2 cl "},
      {"telnet not connected",
       [](FakePort& p, FakeSession&) { p.name = "NET "; p.mode = ConnectionMode::Telnet; },
       "NET  cl "},
      {"raw tcp connected",
       [](FakePort& p, FakeSession&) {
         // The name is four characters wide including its blank, and one more blank separates it
         // from the state, hence two blanks in "NET  op ".
         p.name = "NET ";
         p.mode = ConnectionMode::RawTcp;
         p.connected = true;
       },
       "NET  op "},
      {"buttons, dump, script, one on-string, macro recording",
       [](FakePort& p, FakeSession& s) {
         p.dump = true;
         s.buttons = s.script = s.macro = true;
         s.onStrings = 1;
       },
       "Com1 op # Dump " + B(8) + "Script Onstring  Macro on   "},
      {"two on-strings, keys pending",
       [](FakePort&, FakeSession& s) {
         s.onStrings = 2;
         s.pendingKeys = true;
       },
       "Com1 op " + B(2 + 5 + 8 + 7) + "Onstrings Exec macro "},
      {"recording wins over pending keys",
       [](FakePort&, FakeSession& s) {
         // Both want the same 11 columns, and only the recording is shown.
         s.macro = s.pendingKeys = true;
         s.onStrings = 4;
       },
       "Com1 op " + B(2 + 5 + 8 + 7) + "Onstrings Macro on   "},
      {"string wait", [](FakePort&, FakeSession& s) { s.stringWaiting = true; },
       "Com1 op " + B(2 + 5) + "*Wait*  "},
      {"time wait of 90 seconds with a script",
       [](FakePort&, FakeSession& s) {
         // 90 seconds are 1 minute and 30 seconds: "*1.30" and three blanks fill the 8 columns,
         // and Script follows directly.
         s.waitUntil = s.now + 90;
         s.script = true;
       },
       "Com1 op " + B(2 + 5) + "*1.30   Script "},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Assignment resets the values but keeps the objects at their addresses, so the pointers from
    // SetUp still hold and no case inherits settings from the one before.
    port = FakePort{};
    session = FakeSession{};
    c.setUp(port, session);
    status.DrawStatusLine();
    EXPECT_EQ(Line(), Full(c.expected));
  }
}

// The wait text has a different length in each round: none, "*5", and "1:6.40" for 4000 seconds (1
// hour, 6 minutes, 40 seconds). Padding to 8 columns keeps Script at offset 23.
TEST_F(StatusLineTest, TheWaitPieceKeepsTheScriptPieceInPlace) {
  session.script = true;
  for (const std::int64_t wait : {std::int64_t{0}, std::int64_t{5}, std::int64_t{4000}}) {
    SCOPED_TRACE(wait);
    // Zero must be passed as it is; added to now it would be a wait that has just run out, which
    // shows "*Wait*" instead of blanks.
    session.waitUntil = wait == 0 ? 0 : session.now + wait;
    status.DrawStatusLine();
    EXPECT_EQ(Line().substr(23, 7), "Script ");
  }
}

struct WaitCase {
  bool stringWaiting;
  std::int64_t left;  // WaitUntil - now; unused when waitUntil is given as 0
  // False passes waitUntil as 0, so no time wait is running, whatever left says.
  bool timeWait;
  const char* expected;
};

// Time left is shown as seconds, then minutes.seconds, then hours:minutes.seconds, without leading
// zeros. A running time wait wins over a string wait, and one that is due or overdue falls back to
// "*Wait*". The hour form starts at 61 minutes, not 60: 3659 seconds give "*60.59", 3660 give
// "1:1.0". The result is always 8 characters here: 36,000,000 seconds are 10000 hours, and
// "10000:0.0" loses its last digit.
TEST(StatusWaitTextTest, FormatsTheTimeLeft) {
  constexpr std::int64_t now = 1'000'000;
  const std::vector<WaitCase> cases = {
      {false, 0, false, "        "},  {true, 0, false, "*Wait*  "},
      {false, 0, true, "*Wait*  "},    {false, -30, true, "*Wait*  "},
      {true, 30, true, "*30     "},    {false, 1, true, "*1      "},
      {false, 59, true, "*59     "},   {false, 60, true, "*60     "},
      {false, 61, true, "*1.1    "},  {false, 90, true, "*1.30   "},
      {false, 3600, true, "*60.0   "}, {false, 3659, true, "*60.59  "},
      {false, 3660, true, "1:1.0   "},  {false, 3661, true, "1:1.1   "},
      {false, 86399, true, "23:59.59"}, {false, 360000, true, "100:0.0 "},
      {false, 36'000'000, true, "10000:0."},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.expected);
    const std::int64_t waitUntil = c.timeWait ? now + c.left : 0;
    EXPECT_EQ(StatusWaitText(c.stringWaiting, waitUntil, now), c.expected);
  }
}

// The words of the VIP7800's modes and the 5250's indicators, as their families give them for
// the state of the emulation, stand after the fixed pieces; the other types show none.
TEST_F(StatusLineTest, TerminalModesFollowTheFixedPieces) {
  const std::string fixed = "Com1 op " + B(2 + 5 + 8 + 7 + 10 + 11);
  struct Case {
    const char* name;
    int type;
    std::function<void(test::EmulationRig&)> setUp;
    std::string words;
  };
  const Case cases[] = {
      {"FORM, echo off, locked, roll", tt::kVip7800,
       [](test::EmulationRig& rig) {
         rig.em.state.blockState = block_states::kForm;
         rig.em.state.keyboardLocked = true;
       },
       "FORM ECHO ROLL LK "},
      {"CHAR with local echo, no roll", tt::kVip7800,
       [](test::EmulationRig& rig) {
         rig.em.state.localEcho = true;
         rig.em.state.rollMode = false;
       },
       "CHAR "},
      {"every word", tt::kVip7800,
       [](test::EmulationRig& rig) {
         rig.em.state.blockState = block_states::kText;
         rig.em.state.keyboardLocked = rig.em.state.insertMode = true;
         rig.em.state.rendition.Set(Rendition::kGraphics);
       },
       "TEXT ECHO ROLL LK INS GRPH "},
      {"VIP7200 shows no modes", tt::kVip7200,
       [](test::EmulationRig& rig) { rig.em.state.keyboardLocked = true; }, ""},
      {"5250 indicators", tt::k5250, [](test::EmulationRig& rig) { rig.Feed("\x1b[7Q"); },
       "* \xA4 Insert "},
      {"5250 keyboard wait", tt::k5250, [](test::EmulationRig& rig) { rig.Feed("\x1b[1Q"); },
       "   \xA4 "},
      {"5250 message", tt::k5250, [](test::EmulationRig& rig) { rig.Feed("\x1b[4Q"); }, "* "},
      {"5250 none", tt::k5250, [](test::EmulationRig&) {}, "     "},
      {"VT100 shows no modes", tt::kVt100,
       [](test::EmulationRig& rig) { rig.em.state.insertMode = true; }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::EmulationRig rig(c.type);
    c.setUp(rig);
    emulation.modes = EmulationStatusModes(rig.em);
    status.DrawStatusLine();
    EXPECT_EQ(Line(), Full(fixed + c.words));
  }
}

TEST_F(StatusLineTest, ARedrawClearsWhatThePreviousOneLeft) {
  emulation.modes = StatusModes{"Vip7800:", "CHAR ECHO INS "};
  session.script = true;
  status.DrawStatusLine();
  emulation.modes = StatusModes{"Vt100:", ""};
  session.script = false;
  status.DrawStatusLine();
  EXPECT_EQ(Line(), Full("Com1 op "));
}

TEST_F(StatusLineTest, ANarrowScreenCutsTheLineBeforeItsLastColumn) {
  screen.SetBufferSize(24, 40);
  screen.GotoXY(1, 1);
  screen.WriteString("TOP");
  session.script = true;
  emulation.modes = StatusModes{"Vip7800:", "CHAR ECHO "};
  status.DrawStatusLine();
  const std::string full = "Com1 op " + B(2 + 5 + 8) + "Script " + B(10 + 11) + "CHAR ECHO ";
  EXPECT_EQ(Line(), full.substr(0, 39) + " ");
  EXPECT_EQ(screen.GetLineText(1).substr(0, 3), "TOP");
}

TEST_F(StatusLineTest, DrawingKeepsCursorAttributeAndColours) {
  colours.SetRole(C::kBorderText, colours.BaseSlot(C::kYellow));
  colours.SetRole(C::kBorderBack, colours.BaseSlot(C::kDarkBlue));
  // Read before the first draw, so that the checks below compare against the roles as they were,
  // not as a draw left them.
  const int text = colours.RoleSlot(C::kText);
  const int back = colours.RoleSlot(C::kBack);
  struct CursorCase {
    int column, line, expectedLine;
  };
  for (const CursorCase c : {CursorCase{7, 5, 5}, CursorCase{12, 24, 24}, CursorCase{3, 26, 1}}) {
    SCOPED_TRACE(c.line);
    screen.GotoXY(c.column, c.line);
    screen.SetCurrentAttr(kAttrUnderline);
    screen.SetCurrentColour(0x0305);
    // Cleared in each round, or the first draw would satisfy the check for the later ones.
    emulation.caretHidden = false;
    status.DrawStatusLine();
    EXPECT_EQ(screen.WhereX(), c.column);
    EXPECT_EQ(screen.WhereY(), c.expectedLine);
    EXPECT_EQ(screen.CurrentAttr(), kAttrUnderline);
    EXPECT_EQ(screen.CurrentColour(), 0x0305);
    EXPECT_EQ(colours.RoleSlot(C::kText), text);
    EXPECT_EQ(colours.RoleSlot(C::kBack), back);
    EXPECT_TRUE(emulation.caretHidden);
  }
  // Column 8 is the blank after "op", so blanks carry the status attribute as well as letters.
  EXPECT_EQ(screen.GetCellAttr(1, screen.StatusLine()), StatusLine::kStatusAttr);
  EXPECT_EQ(screen.GetCellAttr(8, screen.StatusLine()), StatusLine::kStatusAttr);
}

// The mark is a request for one draw: drawing removes it. The port closed without a new mark
// therefore leaves the old "op" on the line, so whoever changes a shown state has to mark the
// line.
TEST_F(StatusLineTest, TheMainCycleRedrawsOnlyAMarkedLine) {
  status.RedrawIfMarked();
  EXPECT_EQ(Line(), B(80));
  status.MarkStatusLine();
  EXPECT_TRUE(status.Marked());
  status.RedrawIfMarked();
  EXPECT_FALSE(status.Marked());
  EXPECT_EQ(Line(), Full("Com1 op "));
  port.mode = ConnectionMode::Closed;
  status.RedrawIfMarked();
  EXPECT_EQ(Line(), Full("Com1 op "));
}

// Empty views are a valid state: the name becomes four question marks, the port counts as closed,
// and the title keeps its prefix alone.
TEST_F(StatusLineTest, WithoutViewsNothingIsActive) {
  status.SetViews(StatusLineViews{});
  status.DrawStatusLine();
  EXPECT_EQ(Line(), Full("???? cl "));
  EXPECT_EQ(window.windowTitle, "Zel for Win32 ");
}

struct TitleCase {
  int type;
  bool vt220;
  std::string file;
  std::string expected;
};

TEST_F(StatusLineTest, TitleNamesTheTerminalAndTheSettingsFile) {
  const std::string longName(100, 'x');
  const std::vector<TitleCase> cases = {
      {tt::kVip7200, false, "ZelDeflt.zel", "Zel for Win32 Vip7200:"},
      {tt::kVip7800, false, "session.zel", "Zel for Win32 Vip7800: session.zel"},
      {tt::kDku7001, false, "zeldeflt.ZEL", "Zel for Win32 Dku7001:"},
      {tt::kDku7102, false, "ZelDeflt.zel", "Zel for Win32 Dku7102:"},
      {tt::kVt52, false, "ZelDeflt.zel", "Zel for Win32 Vt52:"},
      {tt::kVt100, false, "ZelDeflt.zel", "Zel for Win32 Vt100:"},
      {tt::kVt100, true, "ZelDeflt.zel", "Zel for Win32 Vt220:"},
      {tt::kTty, false, "ZelDeflt.zel", "Zel for Win32 TTY:"},
      {tt::kVideotex, false, "ZelDeflt.zel", "Zel for Win32 Videotex:"},
      {tt::k5250, false, "ZelDeflt.zel", "Zel for Win32 5250-Quelon:"},
      {tt::kVt100Colour, false, "ZelDeflt.zel", "Zel for Win32 Vt100 with colors:"},
      {tt::kNone, false, "ZELDEFLT.ZEL", "Zel for Win32 "},
      {tt::kNoTerminal, false, "host.zel", "Zel for Win32  host.zel"},
      {tt::kVt52, false, "ZelDeflt.zel.bak", "Zel for Win32 Vt52: ZelDeflt.zel.bak"},
      {tt::kVt100, false, "/home/user/.local/share/zel/ZelDeflt.zel", "Zel for Win32 Vt100:"},
      {tt::kVt100, false, "/home/user/zel/host.zel",
       "Zel for Win32 Vt100: /home/user/zel/host.zel"},
      {tt::kVt100, false, "/home/ZelDeflt.zel/other.zel",
       "Zel for Win32 Vt100: /home/ZelDeflt.zel/other.zel"},
      {tt::kVt100, false, longName, ("Zel for Win32 Vt100: " + longName).substr(0, 80)},
  };
  const test::EmulationRig rig;
  for (const TitleCase& c : cases) {
    SCOPED_TRACE(c.expected);
    const TerminalProfile& profile = rig.em.Families().Profile(c.type, c.vt220);
    emulation.modes = StatusModes{std::string(profile.titleLabel), ""};
    status.UpdateWindowTitle(c.file);
    EXPECT_EQ(window.windowTitle, c.expected);
  }
}

TEST_F(StatusLineTest, DrawingTheLineTitlesWithTheCurrentSettingsFile) {
  emulation.modes = StatusModes{"TTY:", ""};
  session.settingsFile = "mainframe.zel";
  status.DrawStatusLine();
  EXPECT_EQ(window.windowTitle, "Zel for Win32 TTY: mainframe.zel");
}

TEST_F(StatusLineTest, TheWindowGetsTheTitleOnlyWhenItChanged) {
  screen.ApplyBufferSize();
  // The platform's window has to exist here, as this test looks at the title that reaches it and
  // not only at the copy in TerminalWindow.
  window.CreateTerminalWindow();
  status.UpdateWindowTitle("a.zel");
  EXPECT_EQ(fake.windows.title, "Zel for Win32 Vt100: a.zel");
  // A value that StatusLine would not write: if it survives the next call, the same title was not
  // sent again.
  fake.windows.title = "left alone";
  status.UpdateWindowTitle("a.zel");
  EXPECT_EQ(fake.windows.title, "left alone");
  status.UpdateWindowTitle("b.zel");
  EXPECT_EQ(fake.windows.title, "Zel for Win32 Vt100: b.zel");
}

struct BoxCase {
  bool error;
  std::string text;
  std::string caption;
  std::string shownText;
  MessageIcon icon;
};

// Both boxes beep once and have a single Ok button; they differ in caption and icon. A text of 90
// characters is cut to 80.
TEST_F(StatusLineTest, ErrorAndInfoBoxesBeepAndShowTheText) {
  const std::string longText(90, 'e');
  const std::vector<BoxCase> cases = {
      {true, "File not found", "Error", "File not found", MessageIcon::Warning},
      {false, "Transfer done", "Info", "Transfer done", MessageIcon::Information},
      {true, longText, "Error", longText.substr(0, 80), MessageIcon::Warning},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.text);
    fake.dialogs.shown.clear();
    fake.windows.beeps = 0;
    if (c.error) {
      status.ErrorBox(c.text);
    } else {
      status.InfoBox(c.text);
    }
    // Stops the test when no box was shown, since the checks below index the first one.
    ASSERT_EQ(fake.dialogs.shown.size(), 1u);
    EXPECT_EQ(fake.dialogs.shown[0].caption, c.caption);
    EXPECT_EQ(fake.dialogs.shown[0].text, c.shownText);
    EXPECT_EQ(fake.dialogs.shown[0].icon, c.icon);
    EXPECT_EQ(fake.dialogs.shown[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(fake.windows.beeps, 1);
  }
}

TEST_F(StatusLineTest, TheErrorWindowStaysForItsTimeAfterTwoBeeps) {
  const std::int64_t start = fake.clock.now;
  // The window is up while the time runs: a message arriving then finds it shown.
  bool shownDuringWait = false;
  // The pauses around the beeps also come through here with 100 ms; only the wait of 1000 ms is
  // the window's own time.
  fake.windows.onWait = [&](int ms) {
    if (ms == 1000) shownDuringWait = fake.dialogs.noticeShown;
  };
  // 85 characters go in and 80 are shown.
  status.ShowErrorWindow(std::string(85, 'z'), 1000);
  // Each beep sits between two pauses of 100 ms; then the window's own time.
  EXPECT_EQ(fake.clock.now, start + 400 + 1000);
  EXPECT_EQ(fake.windows.beeps, 2);
  EXPECT_TRUE(shownDuringWait);
  ASSERT_EQ(fake.dialogs.notices.size(), 1u);
  EXPECT_EQ(fake.dialogs.notices[0].caption, "Error ocurred");
  EXPECT_EQ(fake.dialogs.notices[0].text, std::string(80, 'z'));
  EXPECT_FALSE(fake.dialogs.noticeShown);
}

}  // namespace
}  // namespace zel
