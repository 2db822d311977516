#include "app/line_failure.h"

#include <cstdio>

#include "app/main_loop.h"
#include "app/run_time_limit.h"

namespace zel {

void UnattendedLineFailure::LineFailed(const std::string& why) {
  const std::string report = ScreenReport("The line failed: " + why + ".", screen_);
  std::fputs(report.c_str(), stderr);
  std::fflush(stderr);
  session_.endSession = true;
  session_.restartSettingsFile.clear();
  session_.endProgram = true;
  session_.exitStatus = kExitStatus;
}

}  // namespace zel
