#include "emulation/receive_path.h"

#include "platform/clock.h"
#include "terminal/screen_buffer.h"
#include "terminal/terminal_window.h"

namespace zel {
namespace {

constexpr int kCheckIntervalMs = 50;
constexpr int kChecksDue = 101;
constexpr int kChecksDone = 300;
constexpr int kPassesBeforeWaiting = 400;

}  // namespace

ReceivePath::ReceivePath(ScreenBuffer& screen, TerminalWindow& window, const Clock& clock)
    : screen_(screen), window_(window), clock_(clock) {}

void ReceivePath::ReceiveStep() {
  // No line is connected yet, so no byte is ever waiting.
  if (receivedPending == 0) {
    IdleWork();
    return;
  }
  receivedPending = 0;
}

void ReceivePath::IdleWork() {
  if (screen_.UpdatesAreHeld()) screen_.ResumeScreenUpdates();
  const std::int64_t now = clock_.NowMs();
  if (idleCounter_ == 0) nextCheckTick_ = now + kCheckIntervalMs;
  if (now > nextCheckTick_) {
    nextCheckTick_ = now + kCheckIntervalMs;
    idleCounter_ = kChecksDue;
  }
  if (idleCounter_ >= kChecksDue && idleCounter_ < 200) {
    idleCounter_ = kChecksDone;
  } else if (idleCounter_ < 0) {
    idleCounter_ = 1;
  } else if (idleCounter_ < kPassesBeforeWaiting) {
    ++idleCounter_;
  } else {
    window_.WaitForMessage(kIdleWaitMs);
  }
}

}  // namespace zel
