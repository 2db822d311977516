#include "app/main_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/session_parts.h"
#include "support/null_session_parts.h"
#include "support/fake_platform.h"
#include "support/terminal_rig.h"
#include "terminal/keyboard_input.h"
#include "terminal/colour_slots.h"
#include "terminal/painter.h"
#include "terminal/screen_buffer.h"
#include "terminal/terminal_display.h"
#include "terminal/terminal_window.h"

namespace zel {
namespace {

using test::CharMessage;

// Records the spine's calls and plays a host stream: while bytes remain, each refill of the
// pending count reports `chunk` bytes, and every receive step takes one of them (pumping
// the window's messages as the real receive step does, one millisecond a byte).
class RecordingParts final : public test::NullSessionParts {
 public:
  explicit RecordingParts(TerminalWindow& window, test::FakeClock& clock)
      : window_(window), clock_(clock) {}

  void InitialiseWindowModule() override { Log("init-window"); }
  void ReleaseSessionResources() override { Log("release"); }
  void SetSessionDefaults() override { Log("defaults"); }
  void ParseCommandLine(int pass) override { Log("parse" + std::to_string(pass)); }
  // Hands out the prepared answers in order. Once they are used up it returns an empty name, which
  // the loop takes as the user leaving the chooser.
  std::string ChooseSettingsFile() override {
    Log("chooser");
    if (chooserAnswers.empty()) return {};
    std::string name = chooserAnswers.front();
    chooserAnswers.pop_front();
    return name;
  }
  // Compares the name exactly as the loop passes it, so an entry with a folder matches only a full
  // path and a bare entry only a bare name.
  bool SettingsFileInUse(const std::string& name) override {
    return std::count(inUse.begin(), inUse.end(), name) != 0;
  }
  // The attempt is logged even when it fails. A file in use wins over readResult, and the problem
  // text is filled in only for Unusable and only if the caller gave a place for it.
  SettingsReadResult ReadSettingsFile(const std::string& path, std::string* problem) override {
    Log("read " + path);
    if (readResult == SettingsReadResult::Unusable && problem != nullptr) *problem = "it is a folder";
    return SettingsFileInUse(path) ? SettingsReadResult::InUse : readResult;
  }
  // The two log entries tell whether the user was asked for the line. The hook runs before the
  // result is returned, so a test can make something happen while the line is still being opened.
  bool OpenPort(bool askForLine) override {
    Log(askForLine ? "open-port asking" : "open-port");
    if (onOpenPort) onOpenPort();
    return portOpens;
  }
  void MarkStatusLine() override { ++statusMarks; }
  void StartInitialScript() override { Log("initial-script"); }

  bool PendingKeyAvailable() override { return !pendingKeys.empty(); }
  std::uint8_t TakePendingKey() override {
    const std::uint8_t key = pendingKeys.front();
    pendingKeys.erase(pendingKeys.begin());
    return key;
  }
  bool ScriptRunningOrWaiting() override { return scriptRunning; }
  void StopScriptAndWaits() override {
    scriptRunning = false;
    Log("stop-script");
  }
  void TypedChar(std::uint8_t key) override {
    typed += static_cast<char>(key);
    typedAtStep.push_back(receiveSteps);
    order += 't';
    Log(std::string("typed ") + static_cast<char>(key));
  }
  void ExtendedKey(std::uint8_t code, std::uint8_t modifiers) override {
    extended.push_back(code);
    extendedModifiers.push_back(modifiers);
  }
  void RecordMacroKey(std::uint8_t key) override { recorded.push_back(key); }
  void AltKey(std::uint8_t letter, bool) override { alt.push_back(letter); }
  void SendToHost(std::uint8_t byte) override { sent += static_cast<char>(byte); }
  void ExecuteCommand(int command) override {
    commands.push_back(command);
    if (onCommand) onCommand(command);
  }
  void HandleQueuedClick(std::uint32_t entry) override { clicks.push_back(entry); }
  void HandlePortEvents() override {
    if (onPortEvents) onPortEvents();
  }
  void ExecuteScriptLine(const std::string& line) override { scriptLines.push_back(line); }
  void ReceiveStep() override {
    ++receiveSteps;
    if (pending == 0) pending = std::min(chunk, streamLeft);
    if (pending == 0) {
      window_.WaitForMessage(1000);
      return;
    }
    window_.PumpPending();
    clock_.now += 1;
    order += 'r';
    --pending;
    --streamLeft;
    maxStepsInACycle = std::max(maxStepsInACycle, ++stepsThisCycle);
  }
  int ReceivedPending() override { return pending; }
  void ClearReceivedPending() override { pending = 0; }
  void ServiceLine() override {
    stepsThisCycle = 0;
    order += 's';
  }

  void ClosePort() override { Log("close-port"); }
  void CloseSessionFiles() override { Log("close-files"); }
  void ClosePrinter() override { Log("close-printer"); }
  void SaveButtonsIfChanged() override { Log("save-buttons"); }
  void SaveArguments() override { Log("save-arguments"); }
  void WriteSettingsFile(const std::string& path) override { Log("write " + path); }
  void FinalCleanup() override { Log("cleanup"); }

  void Log(const std::string& entry) { log.push_back(entry); }
  bool Logged(const std::string& entry) const {
    return std::find(log.begin(), log.end(), entry) != log.end();
  }

  std::vector<std::string> log;
  std::deque<std::string> chooserAnswers;
  std::vector<std::string> inUse;
  bool portOpens = true;
  bool scriptRunning = false;
  int statusMarks = 0;
  std::vector<std::uint8_t> pendingKeys;
  std::string typed, sent;
  std::vector<int> typedAtStep;
  std::string order;  // t a key typed, r a receive step that took a byte, s the line service
  std::vector<std::uint8_t> extended, extendedModifiers, alt, recorded;
  std::vector<int> commands;
  std::vector<std::uint32_t> clicks;
  std::vector<std::string> scriptLines;
  std::function<void(int)> onCommand;
  std::function<void()> onOpenPort;
  std::function<void()> onPortEvents;
  SettingsReadResult readResult = SettingsReadResult::Read;
  int chunk = 0;
  int streamLeft = 0;
  int pending = 0;
  int receiveSteps = 0;
  int stepsThisCycle = 0;
  int maxStepsInACycle = 0;

 private:
  TerminalWindow& window_;
  test::FakeClock& clock_;
};

// The rig is a base class, so its window, screen and fake platform exist before the members built
// on them. The loop keeps working with session and parts, which are therefore declared ahead of it
// and destroyed after it.
class MainLoopTest : public ::testing::Test, protected test::TerminalRig {
 protected:
  MainLoopTest()
      : parts(window, fake.clock),
        loop(session, screen, window, parts, fake.platform) {}

  // Types text at the given fake times.
  void TypeAt(std::int64_t at, const std::string& text) {
    // Keys come one millisecond apart: "fox" typed at 500 arrives at 500, 501 and 502.
    for (char c : text) fake.windows.ScriptAt(at++, CharMessage(static_cast<std::uint8_t>(c)));
  }
  void CloseAt(std::int64_t at) {
    Message close;
    close.kind = MessageKind::Close;
    fake.windows.ScriptAt(at, close);
  }
  int Run() { return loop.RunSessions(); }

  SessionState session;
  RecordingParts parts;
  MainLoop loop;
};

TEST_F(MainLoopTest, SessionStartsWithAnEightyByTwentyFourWindowAndEndsWhenClosed) {
  CloseAt(fake.clock.now + 100);
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(fake.windows.created.size(), 1u);
  EXPECT_TRUE(fake.windows.created[0].maximised);
  EXPECT_EQ(screen.TerminalColumns(), 80);
  EXPECT_EQ(screen.TerminalLines(), 24);
  EXPECT_FALSE(fake.windows.Exists());
  // The whole log is compared, so an added, missing or moved call fails the test. The command line
  // is parsed on both sides of the settings read, and the settings are written only after the line
  // and the files are closed.
  const std::vector<std::string> expectedOrder = {
      "init-window", "defaults", "parse1", "read /work/ZelDeflt.zel", "parse2", "open-port",
      "initial-script", "close-port", "close-files", "close-printer", "save-buttons",
      "save-arguments", "write /work/ZelDeflt.zel", "cleanup", "release"};
  EXPECT_EQ(parts.log, expectedOrder);
  EXPECT_TRUE(window.ShortcutTableLoaded() || !window.Created());
}

TEST_F(MainLoopTest, KeysTypedDuringAContinuousStreamAreTakenWithinFortyOneStepsAndNeverLost) {
  parts.chunk = 30;
  // Far more bytes than the 5000 milliseconds before the close can use, so the loop never falls
  // idle and every key has to be taken in the middle of the stream.
  parts.streamLeft = 100000;
  const std::string text = "the quick brown fox";
  TypeAt(fake.clock.now + 500, text);
  CloseAt(fake.clock.now + 5000);
  Run();
  EXPECT_EQ(parts.typed, text);
  EXPECT_LE(parts.maxStepsInACycle, 41);
  // Each key was buffered at the step of its arrival time and taken soon after.
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The stream starts at step 0 and a step is a millisecond, so key 3, due at 503, must be taken
    // by step 544.
    const int arrival = 500 + static_cast<int>(i);
    EXPECT_LE(parts.typedAtStep[i] - arrival, 41) << "key " << i;
  }
}

TEST_F(MainLoopTest, WhatKeysSendDuringAStreamGoesOutBeforeMoreHostDataIsTaken) {
  parts.chunk = 30;
  parts.streamLeft = 100000;
  const std::string text = "ls -l";
  TypeAt(fake.clock.now + 500, text);
  CloseAt(fake.clock.now + 2000);
  Run();
  ASSERT_EQ(parts.typed, text);
  // The line service sends the line's buffered output: it follows the keys with no receive
  // step between them.
  std::size_t keys = 0;
  for (std::size_t i = parts.order.find('t'); i != std::string::npos;
       i = parts.order.find('t', i + 1)) {
    ++keys;
    const std::size_t next = parts.order.find_first_not_of('t', i);
    ASSERT_NE(next, std::string::npos);
    EXPECT_EQ(parts.order[next], 's') << "key " << keys << ": " << parts.order.substr(i, 10);
  }
  EXPECT_EQ(keys, text.size());
}

TEST_F(MainLoopTest, LongBurstsGiveCommandsATurnEveryFortyOneStepsAndKeysWait) {
  // A burst of 1000 is far longer than one turn of 41 steps, so the limit must be reached exactly;
  // with the short bursts of 30 above, only an upper bound is checked.
  parts.chunk = 1000;
  parts.streamLeft = 3000;
  std::string text(64, 'k');
  TypeAt(fake.clock.now + 10, text);
  Message command;
  command.kind = MessageKind::Command;
  command.code = 999;
  fake.windows.ScriptAt(fake.clock.now + 100, command);
  // The 3000 bytes last about 3000 milliseconds, which leaves ample idle time for the waiting keys
  // to be taken before the window closes.
  CloseAt(fake.clock.now + 20000);
  Run();
  EXPECT_EQ(parts.maxStepsInACycle, 41);
  EXPECT_EQ(parts.commands, std::vector<int>{999});
  EXPECT_EQ(parts.typed, text);
}

// A line that ends the session among its port events (closed with EXITONCLOSE, an unattended
// run's program that failed) ends it in that cycle: no idle receive step sleeps first.
TEST_F(MainLoopTest, ALineThatEndsTheSessionEndsItWithoutAnotherReceiveStep) {
  parts.onPortEvents = [this] {
    if (fake.clock.now >= 500) session.endSession = true;
  };
  CloseAt(5000);
  EXPECT_EQ(Run(), 0);
  EXPECT_LT(fake.clock.now, 1500) << "the session ended at once, not after an idle sleep";
  EXPECT_TRUE(parts.Logged("close-port"));
}

TEST_F(MainLoopTest, OneCommandAndOneButtonPerCycle) {
  // Set before the session starts, so this also checks that StartSession keeps a waiting script
  // line. The first cycle runs it and empties it, so it is not run again.
  session.pendingScriptLine = "SEND hello";
  ASSERT_TRUE(loop.StartSession());
  window.QueueCommand(1);
  window.QueueCommand(2);
  window.QueueCommand(3);
  window.QueueButton(1);
  window.QueueButton(2);
  loop.Cycle();
  EXPECT_EQ(parts.commands.size(), 1u);
  EXPECT_EQ(parts.clicks.size(), 1u);
  EXPECT_EQ(parts.scriptLines, std::vector<std::string>{"SEND hello"});
  EXPECT_TRUE(session.pendingScriptLine.empty());
  loop.Cycle();
  EXPECT_EQ(parts.commands.size(), 2u);
}

TEST_F(MainLoopTest, PendingKeysTextGoesToTheHostOrEndsTheSession) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> keys;
    std::string typed;
    std::string sent;
    bool ended;
  };
  const std::vector<Case> cases = {
      {"plain text is typed", {'a', 'b'}, "ab", "", false},
      {"ESC and a code go to the host", {27, 59, 'x'}, "x", "\x1b\x3b", false},
      {"ESC alone goes as one byte", {27}, "", "\x1b", false},
      {"ESC 1 and a byte: the byte goes as it is", {27, 1, 4, 27, 1, 0xEA, 'x'}, "x",
       "\x04\xEA", false},
      {"ESC 1 without its byte sends nothing", {27, 1}, "", "", false},
      {"ESC 2 is no modified key from a text", {27, 2, 5, 72}, "\x05H", "\x1b\x02", false},
      {"ESC 16 ends the session", {27, 16, 'z'}, "", "", true},
      {"ESC 20 ends the session", {27, 20}, "", "", true},
      {"byte 0 counts as ESC", {0, 59}, "", "\x1b\x3b", false},
      {"0xEA is the letter it is (a keys file's stored CR is CR before it gets here)", {0xEA},
       "\xEA", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    parts.typed.clear();
    parts.sent.clear();
    session.endSession = false;
    ASSERT_TRUE(loop.StartSession());
    parts.pendingKeys = c.keys;
    loop.Cycle();
    EXPECT_EQ(parts.typed, c.typed);
    EXPECT_EQ(parts.sent, c.sent);
    EXPECT_EQ(session.endSession, c.ended);
  }
}

TEST_F(MainLoopTest, KeyboardExtendedKeysAndAltLettersGoToTheKeyboardMapping) {
  ASSERT_TRUE(loop.StartSession());
  window.PutSpecialKey(59);
  window.PutAltLetter('Q');
  // An ESC from the keyboard goes to the keyboard mapping as extended code 27, unlike an ESC among
  // the pending keys, which goes to the host. The empty sent text below confirms the difference.
  window.PutKey(27);
  loop.Cycle();
  EXPECT_EQ(parts.extended, (std::vector<std::uint8_t>{59, 27}));
  EXPECT_EQ(parts.alt, std::vector<std::uint8_t>{'Q'});
  EXPECT_TRUE(parts.sent.empty());
}

TEST_F(MainLoopTest, AModifiedKeyGoesToTheKeyboardMappingWithItsModifiers) {
  ASSERT_TRUE(loop.StartSession());
  const std::uint8_t modified[] = {27, kModifiedKeyCode, kModifierCtrl | kModifierShift, 72};
  for (const std::uint8_t byte : modified) {
    window.PutKey(byte);
  }
  window.PutSpecialKey(59);
  loop.Cycle();
  EXPECT_EQ(parts.extended, (std::vector<std::uint8_t>{72, 59}));
  EXPECT_EQ(parts.extendedModifiers, (std::vector<std::uint8_t>{5, 0}));
  EXPECT_TRUE(parts.typed.empty());
}

// A keyboard macro holds whole keys: the bytes after ESC (a special key's code, an Alt letter)
// with the ESC.
TEST_F(MainLoopTest, EveryByteOfAKeyIsHandedToTheMacroRecorder) {
  ASSERT_TRUE(loop.StartSession());
  window.PutSpecialKey(59);
  window.PutAltLetter('Q');
  window.PutKey(13);
  loop.Cycle();
  EXPECT_EQ(parts.recorded, (std::vector<std::uint8_t>{27, 59, 27, 255, 'Q', 13}));
}

TEST_F(MainLoopTest, AKeyTypedWhileAScriptRunsStopsItBeforeTheKeyIsHandled) {
  ASSERT_TRUE(loop.StartSession());
  parts.scriptRunning = true;
  window.PutKey('y');
  loop.Cycle();
  const auto stop = std::find(parts.log.begin(), parts.log.end(), "stop-script");
  const auto typed = std::find(parts.log.begin(), parts.log.end(), "typed y");
  ASSERT_NE(stop, parts.log.end());
  EXPECT_LT(stop, typed);
  // Pending keys are not the keyboard: they leave the script running.
  parts.scriptRunning = true;
  parts.pendingKeys = {'p'};
  loop.Cycle();
  EXPECT_TRUE(parts.scriptRunning);
}

TEST_F(MainLoopTest, KeyboardWaitsTenPassesAfterThePendingKeysAreUsedUp) {
  ASSERT_TRUE(loop.StartSession());
  parts.pendingKeys = {'a'};
  window.PutKey('b');
  // The b is in the window from the start, yet ten cycles type only the pending a; the eleventh
  // takes the b.
  for (int i = 0; i < 10; ++i) loop.Cycle();
  EXPECT_EQ(parts.typed, "a");
  loop.Cycle();
  EXPECT_EQ(parts.typed, "ab");
}

TEST_F(MainLoopTest, SwitchingTheSettingsFileStartsANewSessionWithANewWindow) {
  // Plays the part of the command that switches files: it names the next file and ends the
  // session, and RunSessions then starts another instead of returning.
  parts.onCommand = [this](int command) {
    if (command == 203) {
      session.restartSettingsFile = "other.zel";
      session.endSession = true;
    }
  };
  Message command;
  command.kind = MessageKind::Command;
  command.code = 203;
  fake.windows.ScriptAt(fake.clock.now + 50, command);
  // This close comes long after the switch at 50, so it ends the second session. Each file is
  // written as its own session ends, and the emptied restart name keeps a third from starting.
  CloseAt(fake.clock.now + 5000);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(fake.windows.created.size(), 2u);
  EXPECT_EQ(fake.windows.destroyed, 2);
  EXPECT_TRUE(parts.Logged("write /work/ZelDeflt.zel"));
  EXPECT_TRUE(parts.Logged("read /work/other.zel"));
  EXPECT_TRUE(parts.Logged("write /work/other.zel"));
  EXPECT_TRUE(session.restartSettingsFile.empty());
}

TEST_F(MainLoopTest, SettingsFileInUseShowsTheMessageAndEndsWithoutWriting) {
  // The full path, since this refusal comes from reading the file. That happens before the window
  // is created, so none may exist at the end, and a file held elsewhere must not be written.
  parts.inUse = {"/work/ZelDeflt.zel"};
  EXPECT_NE(Run(), 0);
  ASSERT_EQ(fake.dialogs.shown.size(), 1u);
  EXPECT_EQ(fake.dialogs.shown[0].caption, "Error");
  EXPECT_EQ(fake.dialogs.shown[0].text, MainLoop::kInUseText);
  EXPECT_GE(fake.windows.beeps, 1);
  EXPECT_FALSE(parts.Logged("write /work/ZelDeflt.zel"));
  EXPECT_TRUE(parts.Logged("cleanup"));
  EXPECT_TRUE(fake.windows.created.empty());
}

TEST_F(MainLoopTest, ChooserRepeatsWhileTheChosenFileIsInUse) {
  session.settingsFileName.clear();
  // A bare name, as the chooser returns it. The read uses a path under /work, which would not
  // match, so the refusal has to come from the check on the chosen name.
  parts.inUse = {"busy.zel"};
  parts.chooserAnswers = {"busy.zel", "free.zel"};
  CloseAt(fake.clock.now + 100);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(fake.dialogs.shown.size(), 1u);
  EXPECT_TRUE(parts.Logged("read /work/free.zel"));
}

TEST_F(MainLoopTest, LeavingTheChooserOrThePortDialogEndsTheProgram) {
  // An empty settings name brings up the chooser, and with no answers prepared it counts as left
  // at once: a failing exit code, but no error box.
  session.settingsFileName.clear();
  EXPECT_NE(Run(), 0);
  EXPECT_TRUE(fake.dialogs.shown.empty());
  EXPECT_TRUE(parts.Logged("cleanup"));

  MainLoopTest::parts.log.clear();
  session.settingsFileName = "ZelDeflt.zel";
  // The line fails to open and no close is waiting, so the run ends with an error and the settings
  // stay unwritten, though cleanup still runs.
  parts.portOpens = false;
  EXPECT_NE(Run(), 0);
  EXPECT_FALSE(parts.Logged("write /work/ZelDeflt.zel"));
  EXPECT_TRUE(parts.Logged("cleanup"));
}

// Nothing names the line on a first start: it is asked for, not COM1 tried. A settings
// file that was read names it, and so does the command line (COMn or HOST).
TEST_F(MainLoopTest, AFirstStartAsksForTheLineBeforeTryingOne) {
  struct Case {
    const char* name;
    SettingsReadResult read;
    bool lineOnCommandLine;
    const char* expected;
  };
  const Case cases[] = {
      {"no settings file", SettingsReadResult::NotFound, false, "open-port asking"},
      {"no settings file, HOST given", SettingsReadResult::NotFound, true, "open-port"},
      {"settings file read", SettingsReadResult::Read, false, "open-port"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    parts.log.clear();
    parts.readResult = c.read;
    session.lineOnCommandLine = c.lineOnCommandLine;
    // Taken from the present clock, because the earlier cases have already moved it on.
    CloseAt(fake.clock.now + 100);
    EXPECT_EQ(Run(), 0);
    // Logged compares whole entries, so "open-port" is not satisfied by "open-port asking".
    EXPECT_TRUE(parts.Logged(c.expected));
    EXPECT_TRUE(parts.Logged("write /work/ZelDeflt.zel")) << "the answer is kept";
  }
}

// A termination signal while the line is being opened (the error box up) closes the window:
// the program ends as a closed window ends it, the settings written, unless this was a first
// start with nothing yet worth keeping.
TEST_F(MainLoopTest, AWindowClosedWhileTheLineOpensEndsTheProgramWithItsSettingsKept) {
  for (const bool firstStart : {false, true}) {
    SCOPED_TRACE(firstStart);
    parts.log.clear();
    parts.readResult = firstStart ? SettingsReadResult::NotFound : SettingsReadResult::Read;
    parts.portOpens = false;
    // The close is queued before OpenPort reports failure. That waiting message is what turns the
    // failing exit code of a line that did not open into 0.
    parts.onOpenPort = [this] {
      Message close;
      close.kind = MessageKind::Close;
      fake.windows.PostMessage(close);
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(parts.Logged("write /work/ZelDeflt.zel"), !firstStart);
    EXPECT_TRUE(parts.Logged("cleanup"));
  }
}

}  // namespace
}  // namespace zel
