#pragma once

#include <cstdint>

namespace zel {

class Clock;
class ScreenBuffer;
class TerminalWindow;

// The receive step of the main cycle: one host byte to the emulation, or, when none is
// waiting, the idle work, which after enough idle passes waits for the next window message
// so that an idle session does not spin.
class ReceivePath {
 public:
  static constexpr int kIdleWaitMs = 1000;

  ReceivePath(ScreenBuffer& screen, TerminalWindow& window, const Clock& clock);

  int receivedPending = 0;  // bytes reported by the port layer and not yet taken

  void ReceiveStep();
  int IdleCounter() const { return idleCounter_; }

 private:
  void IdleWork();

  ScreenBuffer& screen_;
  TerminalWindow& window_;
  const Clock& clock_;
  int idleCounter_ = 0;
  std::int64_t nextCheckTick_ = 0;
};

}  // namespace zel
