// A Videotex host through the whole program over the fake platform: the page's blinking text
// blinks in the window, and the idle session wakes for the blink's phases and nothing more.

#include <gtest/gtest.h>

#include <string>

#include "app/program_object.h"
#include "support/fake_platform.h"
#include "support/temporary_directory.h"

namespace zel {
namespace {

class ProgramVideotex : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(here.Made());
    program.parts.InitialiseWindowModule();
    program.parts.SetSessionDefaults();
    program.screen.ApplyBufferSize();
    program.receive.emulation().SelectTerminalType(terminal_types::kVideotex);
    program.lineSettings.currentPort = kPortNetwork;
    program.lineSettings.hostName = "10.1.2.3";
    program.lineSettings.hostPort = 8000;
    ASSERT_TRUE(program.port.OpenWithDialogs());
    fake.windows.onWait = [this](int) { ++waits; };
  }

  void HostSends(const std::string& bytes) {
    test::HostDelivers(fake.lines.peer, fake.windows, bytes);
    for (int i = 0; i < 20; ++i) {
      fake.clock.now += 60;
      program.mainLoop.Cycle();
    }
  }

  struct Idle {
    int waits = 0;
    int phases = 0;  // the blink's phases drawn
  };
  // Main cycles over `ms` of the fake clock, which only the idle session's waits move on.
  Idle IdleFor(int ms) {
    const std::int64_t end = fake.clock.now + ms;
    const int waitsBefore = waits;
    Idle idle;
    bool hidden = program.painter.BlinkHidden();
    for (int cycle = 0; cycle < 1'000'000 && fake.clock.now < end; ++cycle) {
      program.mainLoop.Cycle();
      if (program.painter.BlinkHidden() != hidden) {
        hidden = !hidden;
        ++idle.phases;
      }
    }
    EXPECT_GE(fake.clock.now, end) << "the idle session did not sleep";
    idle.waits = waits - waitsBefore;
    return idle;
  }

  test::TemporaryDirectory here{test::TemporaryDirectory::Enter::Yes};
  test::FakePlatform fake;
  Program program{fake.platform, {}};
  int waits = 0;
};

TEST_F(ProgramVideotex, BlinkingTextBlinksAndTheIdleSessionWakesOnlyForItsPhases) {
  HostSends("\x0c\x1bHBLINK\x1bI steady");
  ASSERT_EQ(program.screen.GetCellAttr(2, 1), kAttrDim);
  const Idle blinking = IdleFor(10'000);
  // One phase each half second, and one wait for each: the phase ends the idle second's wait.
  EXPECT_GE(blinking.phases, 19);
  EXPECT_LE(blinking.phases, 21);
  EXPECT_LE(blinking.waits, blinking.phases + 1);
  // The blinking text gone, the blink stops and the session sleeps its seconds.
  HostSends("\x0c" "steady");
  IdleFor(1000);
  const Idle steady = IdleFor(10'000);
  EXPECT_EQ(steady.phases, 0);
  EXPECT_FALSE(program.painter.BlinkHidden());
  EXPECT_LE(steady.waits, 11);
}

}  // namespace
}  // namespace zel
