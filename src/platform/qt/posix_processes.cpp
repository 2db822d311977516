#include "platform/qt/posix_processes.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/windows1252.h"

extern char** environ;

namespace zel {
namespace {

constexpr const char* kShell = "/bin/sh";

// What posix_spawn needs, built once for a start and released after it.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
    // No shared terminal input, none of our lines, sockets or locks.
    posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);
    // A Ctrl+C meant for this program's terminal does not reach the started one.
    posix_spawnattr_setpgroup(&attributes_, 0);
    SetStartedSignals(&attributes_, POSIX_SPAWN_SETPGROUP);
  }
  ~SpawnSetup() {
    posix_spawnattr_destroy(&attributes_);
    posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  const posix_spawn_file_actions_t* Actions() const { return &actions_; }
  const posix_spawnattr_t* Attributes() const { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

int CodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

void SetStartedSignals(posix_spawnattr_t* attributes, short flags) {
  // Signals this program ignores or blocks are not passed on.
  sigset_t all;
  sigfillset(&all);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(attributes, &all);
  posix_spawnattr_setsigmask(attributes, &none);
  posix_spawnattr_setflags(attributes, static_cast<short>(POSIX_SPAWN_SETSIGDEF |
                                                          POSIX_SPAWN_SETSIGMASK | flags));
}

StartFailure StartFailureOf(int error) {
  switch (error) {
    case 0:
      return StartFailure::None;
    case ENOENT:
    case ENOTDIR:
      return StartFailure::NotFound;
    case EACCES:
    case ENOEXEC:
    case EISDIR:
      return StartFailure::NotRunnable;
    default:
      return StartFailure::Other;
  }
}

PosixProcesses::~PosixProcesses() { CollectReleased(); }

StartResult PosixProcesses::Start(const std::vector<std::string>& arguments) {
  CollectReleased();
  if (arguments.empty() || arguments[0].empty()) {
    return StartResult{-1, StartFailure::NotFound, ENOENT};
  }
  std::vector<std::string> texts;
  texts.reserve(arguments.size());
  // Scripts give Windows-1252 texts, the environment and the command line UTF-8.
  for (const std::string& argument : arguments) texts.push_back(SystemFileName(argument));
  std::vector<char*> argv;
  argv.reserve(texts.size() + 1);
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);

  const SpawnSetup setup;
  pid_t pid = -1;
  // glibc reports a failed exec here, so a missing program fails at once.
  const int error =
      posix_spawnp(&pid, argv[0], setup.Actions(), setup.Attributes(), argv.data(), environ);
  if (error != 0) return StartResult{-1, StartFailureOf(error), error};
  return StartResult{static_cast<ProcessId>(pid), StartFailure::None, 0};
}

StartResult PosixProcesses::StartShell(const std::string& commandLine) {
  return Start({kShell, "-c", commandLine});
}

std::optional<int> PosixProcesses::ExitCode(ProcessId process) {
  CollectReleased();
  int status = 0;
  pid_t ended = -1;
  do {
    ended = ::waitpid(static_cast<pid_t>(process), &status, WNOHANG);
  } while (ended < 0 && errno == EINTR);
  if (ended == 0) return std::nullopt;
  if (ended < 0) return -1;  // not ours, or collected already
  return CodeOf(status);
}

void PosixProcesses::Release(ProcessId process) {
  released_.insert(static_cast<pid_t>(process));
  CollectReleased();
}

void PosixProcesses::CollectReleased() {
  for (auto it = released_.begin(); it != released_.end();) {
    int status = 0;
    const pid_t ended = ::waitpid(*it, &status, WNOHANG);
    if (ended == 0 || (ended < 0 && errno == EINTR)) {
      ++it;
    } else {
      it = released_.erase(it);
    }
  }
}

}  // namespace zel
