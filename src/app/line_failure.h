#pragma once

#include <string>

#include "comm/port_interfaces.h"

namespace zel {

class ScreenBuffer;
struct SessionState;

// An unattended run whose line failed for good (the program on a pseudo-terminal ended with
// an error status: ssh that could not connect or was refused the host key): the session ends
// as a closed window ends it, no other follows, the program exits with kExitStatus, and the
// reason and the screen, which holds what the program said, go to standard error.
class UnattendedLineFailure final : public LineFailureListener {
 public:
  // Not 0 (a normal end), 1 (start-up failed), 2 (an illegal parameter), 3 (a script error)
  // nor 4 (the time limit).
  static constexpr int kExitStatus = 5;

  UnattendedLineFailure(SessionState& session, const ScreenBuffer& screen)
      : session_(session), screen_(screen) {}

  void LineFailed(const std::string& why) override;

 private:
  SessionState& session_;
  const ScreenBuffer& screen_;
};

}  // namespace zel
