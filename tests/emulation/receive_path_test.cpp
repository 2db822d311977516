#include "emulation/receive_path.h"

#include <gtest/gtest.h>

#include "support/fake_platform.h"
#include "terminal/screen_buffer.h"
#include "terminal/terminal_window.h"

namespace zel {
namespace {

TEST(ReceivePathTest, AnIdleSessionWaitsForMessagesInsteadOfSpinning) {
  test::FakePlatform fake;
  ScreenBuffer screen;
  TerminalWindow window(screen, fake.windows, fake.clock);
  ReceivePath receive(screen, window, fake.clock);
  const std::int64_t start = fake.clock.now;
  for (int i = 0; i < 2000; ++i) receive.ReceiveStep();
  // About a hundred quick passes, then a wait of up to a second for the next message.
  EXPECT_GE(fake.clock.now - start, 15 * ReceivePath::kIdleWaitMs);
}

TEST(ReceivePathTest, AMessageEndsTheIdleWaitAtOnce) {
  test::FakePlatform fake;
  ScreenBuffer screen;
  TerminalWindow window(screen, fake.windows, fake.clock);
  ReceivePath receive(screen, window, fake.clock);
  for (int i = 0; i < 500; ++i) receive.ReceiveStep();
  fake.windows.ScriptAt(fake.clock.now + 20, test::UserMessage(kPortEventMessage, 1, 1));
  const std::int64_t before = fake.clock.now;
  while (window.EventsQueued() == 0 && fake.clock.now - before < 5000) receive.ReceiveStep();
  EXPECT_EQ(window.EventsQueued(), 1);
  EXPECT_LE(fake.clock.now - before, 20);
}

TEST(ReceivePathTest, IdleWorkResumesHeldDrawing) {
  test::FakePlatform fake;
  ScreenBuffer screen;
  TerminalWindow window(screen, fake.windows, fake.clock);
  ReceivePath receive(screen, window, fake.clock);
  screen.HoldScreenUpdates();
  receive.ReceiveStep();
  EXPECT_FALSE(screen.UpdatesAreHeld());
}

}  // namespace
}  // namespace zel
