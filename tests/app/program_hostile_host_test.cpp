// What a hostile host cannot do to the whole program, over the fake platform: freeze the
// window, hold the user's keys and script, grow the program's memory without end, or keep it
// from ending. Each attack arrives on the line as a host sends it; the main cycle runs as the
// program runs it, and the fake clock shows what the program waited for.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/program_object.h"
#include "comm/network_line.h"
#include "emulation/terminal_type.h"
#include "emulation/vip_parser.h"
#include "support/fake_lines.h"
#include "support/fake_platform.h"
#include "support/temporary_directory.h"
#include "support/vip_forms.h"

namespace zel {
namespace {

namespace tt = terminal_types;
namespace vip = test::vip;

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Ends the test program when the run it guards does not come back (a wait that never ends,
// a loop that queues without end), before it has eaten the machine's memory.
class HangGuard {
 public:
  explicit HangGuard(std::chrono::seconds limit)
      : watcher_([this, limit] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!ended_.wait_for(lock, limit, [this] { return done_; })) {
            std::fprintf(stderr, "The run did not end within %lld s\n",
                         static_cast<long long>(limit.count()));
            std::abort();
          }
        }) {}
  ~HangGuard() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    ended_.notify_all();
    watcher_.join();
  }
  HangGuard(const HangGuard&) = delete;
  HangGuard& operator=(const HangGuard&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::thread watcher_;
};

// The program over the fake platform on a network line (port 23: Telnet), a session of the
// given terminal type, in a working folder of its own.
class ProgramHostileHost : public testing::Test {
 protected:
  void Open(int type, int port = 2000) {
    ASSERT_TRUE(here.Made());
    program.parts.InitialiseWindowModule();
    program.parts.SetSessionDefaults();
    program.screen.ApplyBufferSize();
    program.receive.emulation().SelectTerminalType(type);
    program.lineSettings.currentPort = kPortNetwork;
    program.lineSettings.hostName = "10.1.2.3";
    program.lineSettings.hostPort = port;
    ASSERT_TRUE(program.port.OpenWithDialogs());
    Cycles();
    fake.windows.surface.fills.clear();
  }
  // The host's bytes arrive with their read event; the main cycle runs until they are taken.
  void HostSends(const std::string& bytes) {
    test::HostDelivers(fake.lines.peer, fake.windows, bytes);
    Cycles();
  }
  void Cycles(int count = 10) {
    for (int i = 0; i < count && !program.window.SessionEnding(); ++i) program.mainLoop.Cycle();
  }
  // The main cycle runs while the fake clock moves on in steps of 5 ms.
  void Idle(int ms) {
    for (const std::int64_t until = fake.clock.now + ms; fake.clock.now < until;) {
      program.mainLoop.Cycle();
      fake.clock.now += 5;
    }
  }
  // One pass of the main cycle: what it waited for itself, in fake milliseconds.
  std::int64_t TimedCycle() {
    const std::int64_t start = fake.clock.now;
    program.mainLoop.Cycle();
    return fake.clock.now - start;
  }
  // Whole-window repaints: each paints the border's top band from the client's left edge to
  // its right edge.
  int FullRepaints() const {
    const std::vector<Rect>& fills = fake.windows.surface.fills;
    return static_cast<int>(std::count_if(fills.begin(), fills.end(), [this](const Rect& r) {
      return r.left == 0 && r.top == 0 && r.right == fake.windows.client.width;
    }));
  }

  test::TemporaryDirectory here{test::TemporaryDirectory::Enter::Yes};
  test::FakePlatform fake;
  Program program{fake.platform, {}};
};

// A VIP7800 form of 24 full fields; each transmit sends about 2 KB.
std::string FullForm() {
  std::string form = std::string(vip::kClear) + std::string(vip::kFormState);
  for (int line = 1; line <= 24; ++line) {
    form += vip::Field(1, line, 80) + vip::Text(1, line, std::string(79, 'X'));
  }
  return form;
}

// The host asks for the form again and again and reads nothing: the program waits for room in
// its output queue. The window is closed meanwhile: the wait ends with the session, the
// transmit sends no more (and reads nothing of the screen the close freed), the queue stays
// within its bound, and the session is over at once.
TEST_F(ProgramHostileHost, ClosingTheWindowEndsATransmitWaitingForAHostThatReadsNothing) {
  Open(tt::kVip7800);
  HostSends(FullForm());
  fake.lines.peer.stopReading = true;
  std::string requests;
  for (int i = 0; i < 2500; ++i) requests += std::string(vip::kTransmit);
  const std::int64_t closeAt = fake.clock.now + 2000;
  Message close;
  close.kind = MessageKind::Close;
  fake.windows.ScriptAt(closeAt, close);
  test::HostDelivers(fake.lines.peer, fake.windows, requests);
  {
    const HangGuard guard(std::chrono::seconds(20));
    for (int i = 0; i < 100 && !program.window.SessionEnding(); ++i) program.mainLoop.Cycle();
  }
  ASSERT_TRUE(program.window.SessionEnding());
  EXPECT_GE(fake.clock.now, closeAt) << "the host left room: the program never waited";
  EXPECT_LT(fake.clock.now - closeAt, 1000) << "the session did not end at once";
  EXPECT_FALSE(program.screen.Allocated());
  EXPECT_EQ(fake.lines.peer.sent, "");
  // What was kept for the host, given up as the line closes, is within the queue's bound.
  // The window is gone: the loss is told in a notice, no box holds the end.
  program.port.Close();
  EXPECT_TRUE(fake.dialogs.shown.empty());
  ASSERT_FALSE(fake.dialogs.notices.empty());
  const std::string& text = fake.dialogs.notices.back().text;
  const std::string prefix = "Cannot write to output queue: ";
  ASSERT_EQ(text.rfind(prefix, 0), 0u) << text;
  const long long unsent = std::stoll(text.substr(prefix.size()));
  EXPECT_GE(unsent, static_cast<long long>(OutputQueue::kMaxQueuedOutput));
  EXPECT_LE(unsent,
            static_cast<long long>(OutputQueue::kMaxQueuedOutput + OutputQueue::kQueueOvershoot));
}

// A host asks for the cursor 20 times a second: the answers' pause is a due time, so the main
// cycle never waits for it; keys typed meanwhile reach the host at once; answers owed to
// requests that come faster than the pause are one answer; and closing ends the session in the
// cycle that takes the close.
TEST_F(ProgramHostileHost, CursorReportsTwentyTimesASecondHoldNothing) {
  Open(tt::kVip7800);
  std::int64_t nextRequest = fake.clock.now;
  std::int64_t longest = 0;
  int requests = 0;
  const std::int64_t end = fake.clock.now + 3000;
  while (fake.clock.now < end) {
    if (fake.clock.now >= nextRequest) {
      test::HostDelivers(fake.lines.peer, fake.windows, "\x1bn");
      ++requests;
      nextRequest += 50;
    }
    if (fake.clock.now >= end - 1500 && fake.clock.now < end - 1495) fake.windows.SendKeyChar('k');
    longest = std::max(longest, TimedCycle());
    fake.clock.now += 5;
  }
  EXPECT_LT(longest, VipParser::kReportPauseMs) << "the main cycle waited for the pause";
  EXPECT_EQ(requests, 60);
  const std::string sent = fake.lines.peer.sent;
  EXPECT_NE(sent.find('k'), std::string::npos) << "the typed key did not reach the host";
  const auto answers = static_cast<int>(std::count(sent.begin(), sent.end(), '\x1b'));
  EXPECT_GE(answers, 20);
  EXPECT_LE(answers, requests / 2 + 1) << "answers to requests within the pause were not one";
  fake.windows.SendClose();
  program.mainLoop.Cycle();
  EXPECT_TRUE(program.window.SessionEnding());
}

// A host asks for uploads over and over while the user's script runs: the pause before each
// holds neither the script nor the main cycle, and one upload is due at a time.
TEST_F(ProgramHostileHost, TheHostsUploadRequestsHoldNeitherTheScriptNorTheKeys) {
  std::ofstream("job.scr") << "sendcr one\r\nsendcr two\r\nsendcr three\r\n";
  std::ofstream("up.txt") << "data\r\n";
  Open(tt::kVt100);
  test::HostDelivers(fake.lines.peer, fake.windows, "\x1B%R up.txt\x01\x1B%R up.txt\x01");
  program.script.RunScriptFile("job.scr");
  std::int64_t longest = 0;
  for (int i = 0; i < 60; ++i) {
    longest = std::max(longest, TimedCycle());
    fake.clock.now += 5;
  }
  EXPECT_LT(longest, ActionCommands::kFastTransferWaitMs) << "the main cycle waited";
  EXPECT_EQ(fake.lines.peer.sent, "one\rtwo\rthree\r");
  ASSERT_TRUE(program.actions.DueAt().has_value());
  fake.clock.now = *program.actions.DueAt();
  Cycles();
  EXPECT_FALSE(program.actions.DueAt().has_value());
}

// A host that switches the DKU's type or the VT100's columns thousands of times: the screen is
// repainted, and the window follows its size, once a frame, not once a switch, also when the
// user's settings never hold drawing for a flood (INQTHRESHOLD 0); the menu's checks follow
// once a pass of the main cycle; what the screen shows in the end is the state after the last
// switch.
struct SwitchCase {
  const char* name;
  int type;
  const char* on;
  const char* off;
  int finalColumns;
  int inqThreshold = ReceivePath::kDefaultInqThreshold;
};

void PrintTo(const SwitchCase& c, std::ostream* out) { *out << c.name; }

const SwitchCase kSwitchCases[] = {
    {"DkuTypeSwitches", tt::kDku7001, "\x1b[?=h", "\x1b[?=l", 80},
    {"DkuTypeSwitchesNeverHeld", tt::kDku7001, "\x1b[?=h", "\x1b[?=l", 80, 0},
    {"ColumnModeFlips", tt::kVt100, "\x1b[?3h", "\x1b[?3l", 80},
    {"ColumnModeFlipsNeverHeld", tt::kVt100, "\x1b[?3h", "\x1b[?3l", 80, 0},
    {"ColumnModeEndingWide", tt::kVt100, "\x1b[?3l", "\x1b[?3h", 132, 0},
};

class ProgramSwitchFlood : public ProgramHostileHost,
                           public testing::WithParamInterface<SwitchCase> {};

TEST_P(ProgramSwitchFlood, RepaintsAndResizesOnceAFrame) {
  const SwitchCase& c = GetParam();
  Open(c.type);
  program.receive.inqThreshold = c.inqThreshold;
  program.receive.lfThreshold = c.inqThreshold == 0 ? 0 : ReceivePath::kDefaultLfThreshold;
  std::string flood;
  for (int i = 0; i < 1000; ++i) flood += std::string(c.on) + "\rx" + c.off + "\ry";
  flood += "end";
  const int resizesBefore = fake.windows.resizes;
  const int menusBefore = fake.windows.menuBarsSet;
  const std::int64_t start = fake.clock.now;
  test::HostDelivers(fake.lines.peer, fake.windows, flood);
  // Each type switch ends a receive step: the flood takes many cycles, 1 ms apart.
  const auto taken = [this] {
    return fake.lines.peer.incoming.empty() && program.receive.receivedPending == 0;
  };
  int cycles = 0;
  for (; cycles < 1000 && !taken(); ++cycles) {
    program.mainLoop.Cycle();
    fake.clock.now += 1;
  }
  Idle(100);
  cycles += 100 / 5;
  const std::int64_t frames = (fake.clock.now - start) / Emulation::kFrameMs + 2;
  EXPECT_LE(FullRepaints(), frames) << "of 2000 switches";
  EXPECT_LE(fake.windows.resizes - resizesBefore, frames);
  EXPECT_LE(fake.windows.menuBarsSet - menusBefore, cycles);
  EXPECT_EQ(program.screen.TerminalColumns(), c.finalColumns);
  EXPECT_EQ(program.screen.GetLineText(1).substr(0, 4), "yend");
  // The last repaint drew the final screen.
  const std::vector<test::FakeSurface::TextRun>& runs = fake.windows.surface.runs;
  EXPECT_TRUE(std::any_of(runs.begin(), runs.end(), [](const test::FakeSurface::TextRun& run) {
    return run.text.rfind("yend", 0) == 0;
  }));
}

INSTANTIATE_TEST_SUITE_P(Attacks, ProgramSwitchFlood, testing::ValuesIn(kSwitchCases),
                         [](const testing::TestParamInfo<SwitchCase>& param) {
                           return std::string(param.param.name);
                         });

// IAC SB with the option code 255 is a subnegotiation to its IAC SE: nothing of it reaches
// the screen, also when its data holds SE and a doubled 255.
TEST_F(ProgramHostileHost, ATelnetSubnegotiationOfOption255LeavesNothingOnTheScreen) {
  Open(tt::kVt100, 23);
  HostSends("A\xFF\xFA\xFF\xF0\xFF\xFF\xFF\xF0" "B\xFF\xFA\xFF" "xy\xFF\xF0" "C\r\n");
  EXPECT_EQ(program.screen.GetLineText(1).substr(0, 4), "ABC ");
}

// OPENFILE APPEND of a file that is not there makes it, for the host too; a name the host may
// not write is still refused, and nothing is made.
TEST_F(ProgramHostileHost, AHostsAppendMakesItsMissingFileWithinTheRule) {
  Open(tt::kVt100);
  HostSends("\x1B% OPENFILE APPEND host.log\x01\x1B% PUTFILE from the host\x01"
            "\x1B% CLOSEFILE\x01");
  EXPECT_EQ(FileText("host.log"), "from the host\r\n");
  HostSends("\x1B% OPENFILE APPEND new.scr\x01\x1B% PUTFILE sendcr evil\x01\x1B% CLOSEFILE\x01");
  EXPECT_FALSE(std::filesystem::exists("new.scr"));
}

}  // namespace
}  // namespace zel
