#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/processes.h"

namespace zel {

// Programs started with posix_spawn: found on the search path, started in a process group
// of their own with standard input from /dev/null and every descriptor above standard error
// closed, and with default signal handling. The process id is the ProcessId. Released
// programs that have ended are collected at the next call and when this object goes.
class PosixProcesses final : public Processes {
 public:
  PosixProcesses() = default;
  ~PosixProcesses() override;
  PosixProcesses(const PosixProcesses&) = delete;
  PosixProcesses& operator=(const PosixProcesses&) = delete;

  StartResult Start(const std::vector<std::string>& arguments) override;
  StartResult StartShell(const std::string& commandLine) override;
  std::optional<int> ExitCode(ProcessId process) override;
  void Release(ProcessId process) override;

 private:
  void CollectReleased();

  std::set<pid_t> released_;
};

// A started program's signals: every one at its default and none blocked, with flags (a
// process group or a session of its own) besides.
void SetStartedSignals(posix_spawnattr_t* attributes, short flags);

// How a failed start is reported for the system's error number.
StartFailure StartFailureOf(int error);

}  // namespace zel
