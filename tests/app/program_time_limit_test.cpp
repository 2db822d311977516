// The run's time limit over the fake platform: a script waits for a prompt the host never
// shows; the session runs until the limit, then ends with the limit's exit status and the
// screen as it stood on standard error. The report's text on its own below.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "app/program_object.h"
#include "support/fake_lines.h"
#include "support/fake_platform.h"

namespace zel {
namespace {

TEST(ProgramTimeLimitTest, AWaitThatNeverMatchesEndsAtTheLimitWithTheScreenOnStandardError) {
  test::FakePlatform fake;
  Program program(fake.platform, {"HEADLESS", "HOST", "10.1.2.3", "PORT", "23", "TIMEOUT", "20",
                                  "DO", "wait for password:"});
  ASSERT_TRUE(program.mainLoop.StartSession());
  test::HostDelivers(fake.lines.peer, fake.windows, "login: guest\r\nLogin incorrect\r\n");
  const std::int64_t start = fake.clock.now;
  const auto cycleUntil = [&](std::int64_t ms) {
    while (fake.clock.now < start + ms && !program.mainLoop.SessionOver()) {
      fake.clock.now += 50;
      program.mainLoop.Cycle();
    }
  };
  cycleUntil(19'900);
  ASSERT_FALSE(program.mainLoop.SessionOver()) << "ended before its limit";
  ASSERT_TRUE(program.script.StringWaiting());
  testing::internal::CaptureStderr();
  cycleUntil(20'100);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(program.mainLoop.SessionOver());
  EXPECT_TRUE(program.session.endProgram);
  EXPECT_EQ(program.session.exitStatus, RunTimeLimit::kExitStatus);
  EXPECT_EQ(err,
            "Time limit reached: the run ended after 20 s. The screen:\n"
            "login: guest\n"
            "Login incorrect\n");
}

TEST(ProgramTimeLimitTest, WithoutALimitTheWaitGoesOn) {
  test::FakePlatform fake;
  Program program(fake.platform, {"HEADLESS", "HOST", "10.1.2.3", "DO", "wait for password:"});
  ASSERT_TRUE(program.mainLoop.StartSession());
  for (int i = 0; i < 2000; ++i) {
    fake.clock.now += 500;
    program.mainLoop.Cycle();
  }
  EXPECT_FALSE(program.mainLoop.SessionOver());
  EXPECT_TRUE(program.script.StringWaiting());
}

TEST(TimeLimitReportTest, LineGraphicsAndControlBytesBecomePlainCharacters) {
  test::FakePlatform fake;
  Program program(fake.platform, {});
  ScreenBuffer& screen = program.screen;
  screen.ApplyBufferSize();
  // A box corner, a line and a tee in line graphics (as glyph codes), then a Windows-1252
  // letter and a stray ESC byte, which must not reach the reader's terminal as one.
  for (const char c : std::string_view("\x1b(0lqk\x1b(B\r\n")) {
    program.receive.vt100().ParseByte(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c));
  }
  screen.SetCurrentAttr(0);
  screen.GotoXY(5, 1);
  screen.WriteString("\xc4");
  screen.GotoXY(1, 3);
  screen.WriteString(std::string("a\x1b" "b"));
  EXPECT_EQ(TimeLimitReport(3, screen),
            "Time limit reached: the run ended after 3 s. The screen:\n"
            "+-+ \xc3\x84\n"
            "\n"
            "a b\n");
}

}  // namespace
}  // namespace zel
