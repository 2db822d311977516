// The script engine behind the receive path, as the program wires them: awaited strings and
// on-strings are tested against the screen when the host is quiet, and the script step runs
// in the receive step's idle work.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "emulation/receive_path.h"
#include "script/script_engine.h"
#include "script/script_rig.h"
#include "support/emulation_fixture.h"
#include "terminal/colour_slots.h"
#include "terminal/terminal_window.h"

namespace zel {
namespace {

using test::FakeCalendar;
using test::FakeHostLine;
using test::FakePlatform;
using test::MiniTranslator;

// Action lines recorded; the string wait of "%W" set as the action commands set it.
class WaitActions final : public ActionLink, public ScriptSession {
 public:
  // Both references are only stored here, so the engine and the receive path must outlive this
  // object.
  WaitActions(ScriptEngine& engine, ReceivePath& receive) : engine_(engine), receive_(receive) {}

  // The line is recorded before the prefix test, so wait lines can be looked up as well. Only "%W
  // " lines go back into the engine: "%W connect" ended by 0xFF is split into "connect" and an
  // empty last string, because the splitter opens a new string at each separator.
  void RunActionLine(const std::string& line) override {
    lines.push_back(line);
    if (line.rfind("%W ", 0) != 0) return;
    engine_.SetWaitStrings(test::WaitStringsOf(line));
  }
  // Passes the engine's request on to the receive path, whose own field holds it; the session
  // object keeps no copy.
  void SetMatchCheckDue(int value) override { receive_.matchCheckDue = value; }

  // Compares whole lines with case. A translated command reads "SEND after", since the translator
  // raises only the command word.
  bool Ran(std::string_view line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  std::vector<std::string> lines;

 private:
  ScriptEngine& engine_;
  ReceivePath& receive_;
};

// One actions object serves twice: as the action link of the receive path and as the session of
// the engine.
struct ReceiveScriptRig {
  ReceiveScriptRig() {
    colours.Initialise();
    screen.SetTerminalSize(80, 24);
    screen.ApplyBufferSize();
    receive.SetHostLine(&line);
    ReceiveLinks links;
    links.script = &engine;
    links.actions = &actions;
    receive.SetLinks(links);
    receive.emulation().SetTerminalType(terminal_types::kVt100, false);
    receive.emulation().FullReset();
    engine.SetTranslator(&translator);
    engine.SetSession(&actions);
  }

  // Host bytes through the receive steps, then idle steps until the text is on the screen.
  void Host(std::string_view bytes) {
    line.Push(bytes);
    // The guard ends the loop if the receive path stops taking bytes, so a fault shows as a failed
    // check and not as a hang.
    for (int guard = 0; line.Unread() > 0 && guard < 10'000; ++guard) receive.ReceiveStep();
    QuietInterval();
  }
  // One pass of the 50 ms idle check.
  void QuietInterval() {
    // The clock goes one millisecond past the interval, so the check is due whether the limit
    // itself counts or not.
    fake.clock.now += ReceivePath::kCheckIntervalMs + 1;
    receive.ReceiveStep();
  }
  // The clock stands still here, so these steps alone bring no quiet interval about.
  void Steps(int count) {
    for (int i = 0; i < count; ++i) receive.ReceiveStep();
  }

  // Members are built in this order, and later ones take references to earlier ones: the engine
  // needs the line input inside receive, and actions needs both engine and receive.
  FakePlatform fake;
  ScreenBuffer screen;
  TerminalWindow window{screen, fake.windows, fake.clock};
  ColourSlots colours;
  FakeHostLine line;
  ReceivePath receive{screen, window, fake.clock, colours};
  DialogRunner runner{fake.dialogs, fake.windows};
  FakeCalendar calendar{fake.clock};
  ScriptEngine engine{ScriptEngineParts{screen, fake.windows, fake.clock, calendar, runner,
                                        fake.files, StringResources(std::span<const StringResource>()),
                                        receive.emulation().lineInput}};
  MiniTranslator translator{engine};
  WaitActions actions{engine, receive};
};

TEST(ScriptReceiveTest, WaitForAStringAlreadyShownEndsAtTheNextQuietInterval) {
  ReceiveScriptRig rig;
  rig.Host("CONNECT 9600\r\n");
  rig.engine.QueueScriptCommand("wait for connect");
  rig.engine.QueueScriptCommand("send after");
  rig.Steps(1);
  ASSERT_TRUE(rig.actions.Ran("%W connect\xFF"));
  // Steps without clock time must not end the wait, although the string is already on the screen.
  rig.Steps(5);
  EXPECT_TRUE(rig.engine.StringWaiting());
  EXPECT_FALSE(rig.actions.Ran("SEND after"));
  // This is a single receive step, so the match and the next script command both happen within it.
  rig.QuietInterval();
  EXPECT_FALSE(rig.engine.StringWaiting());
  EXPECT_TRUE(rig.actions.Ran("SEND after"));
}

TEST(ScriptReceiveTest, WaitEndsWhenTheHostShowsTheString) {
  ReceiveScriptRig rig;
  // The quotes make two words one awaited string; either string is enough to end the wait.
  rig.engine.QueueScriptCommand("wait for busy 'no carrier'");
  rig.engine.QueueScriptCommand("send after");
  rig.Steps(1);
  rig.QuietInterval();
  EXPECT_TRUE(rig.engine.StringWaiting());
  rig.Host("NO CARRIER\r\n");
  EXPECT_TRUE(rig.actions.Ran("SEND after"));
}

TEST(ScriptReceiveTest, OnStringRunsItsActionWithoutHoldingTheScript) {
  ReceiveScriptRig rig;
  ASSERT_TRUE(rig.engine.ArmOnString("ready", "send ok"));
  rig.engine.QueueScriptCommand("send a");
  rig.Steps(1);
  EXPECT_TRUE(rig.actions.Ran("SEND a"));
  rig.Host("Ready\r\n");
  // The lower case shows that the action ran as it was armed: the translator would have made it
  // "SEND ok".
  EXPECT_TRUE(rig.actions.Ran("send ok"));
  EXPECT_EQ(rig.engine.OnStringCount(), 0);
  EXPECT_EQ(rig.engine.OnStringPattern(1), "");
}

TEST(ScriptReceiveTest, TypedLineEndsTheLineInputAndItsTimeWait) {
  ReceiveScriptRig rig;
  rig.engine.QueueScriptCommand("send after");
  rig.engine.StartLineInput(0, 255);
  // The clock moves only 51 ms below, far short of these 30 seconds, so the wait can end only
  // through the typed line.
  rig.engine.SetWaitUntil(rig.engine.TimeStampNow() + 30);
  rig.Steps(3);
  EXPECT_FALSE(rig.actions.Ran("SEND after"));
  rig.Host("abc\r");
  EXPECT_FALSE(rig.receive.emulation().lineInput.active);
  EXPECT_EQ(rig.receive.emulation().lineInput.text, "abc");
  EXPECT_EQ(rig.engine.WaitUntil(), 0);
  EXPECT_TRUE(rig.actions.Ran("SEND after"));
}

}  // namespace
}  // namespace zel
