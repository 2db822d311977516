#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zel {

// A started program, as the platform numbers it.
using ProcessId = int;

enum class StartFailure {
  None,
  NotFound,     // no such program
  NotRunnable,  // the file is there but is not a program the system can run
  Other,
};

struct StartResult {
  ProcessId process = -1;  // valid only when started
  StartFailure failure = StartFailure::None;
  int error = 0;  // the system's error number when not started
  bool Started() const { return failure == StartFailure::None; }
};

// Starting other programs. Texts are Windows-1252, converted at this boundary. A started
// program runs in its own process group with its standard input empty and none of this
// program's other open files; every started program must end with ExitCode reporting it or
// with Release.
class Processes {
 public:
  virtual ~Processes() = default;
  // Starts arguments[0] with the other arguments as they are (no shell); a program named
  // without a "/" is looked for on the search path. Fails at once when it cannot be run.
  virtual StartResult Start(const std::vector<std::string>& arguments) = 0;
  // Runs a command line through the command interpreter (sh -c).
  virtual StartResult StartShell(const std::string& commandLine) = 0;
  // nullopt while the program runs; then its exit code (128 + the signal number when a
  // signal ended it), once, which releases the program.
  virtual std::optional<int> ExitCode(ProcessId process) = 0;
  // Lets a program go on without anyone waiting for it; its end is collected quietly.
  virtual void Release(ProcessId process) = 0;
};

}  // namespace zel
