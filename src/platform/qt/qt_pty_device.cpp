#include "platform/qt/qt_pty_device.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/port_events.h"
#include "platform/qt/posix_processes.h"
#include "platform/qt/socket_reader.h"
#include "platform/window_system.h"
#include "platform/windows1252.h"

extern char** environ;

namespace zel {
namespace {

constexpr const char* kFallbackShell = "/bin/sh";

bool Executable(const std::string& path) {
  return !path.empty() && path.front() == '/' && access(path.c_str(), X_OK) == 0;
}

int CodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// This program's environment with the program's own variables set over it. COLUMNS and LINES
// are dropped: the terminal's window size says them, and stale copies would override it.
std::vector<std::string> EnvironmentFor(const PtyProgram& program) {
  std::vector<std::string> entries;
  const auto replaced = [&program](std::string_view entry) {
    const std::string_view name = entry.substr(0, entry.find('='));
    if (name == "COLUMNS" || name == "LINES") return true;
    for (const auto& [set, value] : program.environment) {
      if (name == set) return true;
    }
    return false;
  };
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    if (!replaced(*entry)) entries.emplace_back(*entry);
  }
  for (const auto& [name, value] : program.environment) entries.push_back(name + "=" + value);
  return entries;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The program starts in a session of its own, with default signals and none blocked, the
// terminal's other side as its standard input, output and error (opened after the new
// session begins, it becomes its controlling terminal), and none of this program's other
// descriptors.
class PtySpawn {
 public:
  explicit PtySpawn(const char* slavePath) {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
    posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, slavePath, O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions_, STDIN_FILENO, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions_, STDIN_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);
    SetStartedSignals(&attributes_, POSIX_SPAWN_SETSID);
  }
  ~PtySpawn() {
    posix_spawnattr_destroy(&attributes_);
    posix_spawn_file_actions_destroy(&actions_);
  }
  PtySpawn(const PtySpawn&) = delete;
  PtySpawn& operator=(const PtySpawn&) = delete;

  const posix_spawn_file_actions_t* Actions() const { return &actions_; }
  const posix_spawnattr_t* Attributes() const { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

}  // namespace

std::string LoginShell() {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr && found->pw_shell != nullptr && Executable(found->pw_shell)) {
    return found->pw_shell;
  }
  if (const char* shell = std::getenv("SHELL"); shell != nullptr && Executable(shell)) {
    return shell;
  }
  return kFallbackShell;
}

QtPtyDevice::QtPtyDevice(WindowSystem& windows) : windows_(windows) {}

QtPtyDevice::~QtPtyDevice() { Close(); }

bool QtPtyDevice::Start(const PtyProgram& program, int* error) {
  Close();
  status_.reset();
  ended_ = false;
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    *error = errno;
    if (master >= 0) ::close(master);
    return false;
  }
  char slavePath[128] = {};
  if (ptsname_r(master, slavePath, sizeof slavePath) != 0) {
    *error = errno;
    ::close(master);
    return false;
  }
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  winsize size{};
  size.ws_col = static_cast<unsigned short>(program.columns);
  size.ws_row = static_cast<unsigned short>(program.lines);
  ioctl(master, TIOCSWINSZ, &size);
  // Held open until the program has opened its own side: a master without any other side
  // open reads as ended.
  const int slave = ::open(slavePath, O_RDWR | O_NOCTTY | O_CLOEXEC);

  std::vector<std::string> words;
  if (program.arguments.empty()) {
    words.push_back(LoginShell());
  } else {
    // Scripts give Windows-1252 texts, the environment and the command line UTF-8.
    for (const std::string& word : program.arguments) words.push_back(SystemFileName(word));
  }
  std::vector<std::string> environment = EnvironmentFor(program);
  std::vector<char*> argv = Pointers(words);
  std::vector<char*> envp = Pointers(environment);
  const PtySpawn spawn(slavePath);
  pid_t pid = -1;
  // glibc reports a failed exec here, so a missing program fails at once.
  const int failed =
      posix_spawnp(&pid, argv[0], spawn.Actions(), spawn.Attributes(), argv.data(), envp.data());
  if (slave >= 0) ::close(slave);
  if (failed != 0) {
    *error = failed;
    ::close(master);
    return false;
  }
  master_ = master;
  pid_ = pid;
  exitFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  return true;
}

bool QtPtyDevice::StartNotifications(std::uint32_t tag) {
  if (master_ < 0) return false;
  tag_ = tag;
  const Message read = PortEventMessage(tag, kLineEventRead);
  WindowSystem& windows = windows_;
  reader_ = std::make_unique<SocketReader>(
      master_, [&windows, read] { windows.PostFromAnyThread(read); },
      SocketReader::Terminal{true, exitFd_});
  writer_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Write);
  writer_->setEnabled(false);
  QObject::connect(writer_.get(), &QSocketNotifier::activated, [this] {
    writer_->setEnabled(false);
    PostPortEvent(windows_, tag_, kLineEventWrite);
  });
  return true;
}

long QtPtyDevice::Read(std::uint8_t* buffer, std::size_t size) {
  if (reader_ == nullptr) return master_ >= 0 ? 0 : -1;
  const SocketReader::Taken taken = reader_->Take(buffer, size);
  if (taken.count > 0) return static_cast<long>(taken.count);
  if (!taken.ended) return 0;
  // Everything the program wrote has been taken: its end is told now, after it.
  if (!ended_) {
    ended_ = true;
    PostPortEvent(windows_, tag_, kLineEventClose);
  }
  return -1;
}

long QtPtyDevice::Write(const std::uint8_t* bytes, std::size_t count, int* error) {
  if (master_ < 0) {
    *error = EIO;
    return -1;
  }
  const ssize_t written = ::write(master_, bytes, count);
  if (written >= 0) return static_cast<long>(written);
  if (errno == EAGAIN || errno == EINTR) {
    // Room again is told by a write event.
    if (writer_ != nullptr) writer_->setEnabled(true);
    return 0;
  }
  *error = errno;
  return -1;
}

bool QtPtyDevice::SetWindowSize(int columns, int lines) {
  if (master_ < 0) return false;
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(lines);
  return ioctl(master_, TIOCSWINSZ, &size) == 0;
}

bool QtPtyDevice::Collect(int waitMs) {
  if (status_.has_value()) return true;
  if (pid_ < 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    int status = 0;
    const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
    if (ended == pid_) {
      status_ = CodeOf(status);
      return true;
    }
    if (ended < 0 && errno != EINTR) {
      status_ = -1;  // collected elsewhere: its status is lost
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    if (exitFd_ >= 0) {
      pollfd p{exitFd_, POLLIN, 0};
      poll(&p, 1, 10);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
}

std::optional<int> QtPtyDevice::ExitStatus() {
  // Asked once the output has ended: the program is ending, or has.
  if (!status_.has_value() && ended_) Collect(kHangupGraceMs);
  return status_;
}

void QtPtyDevice::Close() {
  writer_.reset();
  reader_.reset();
  if (master_ >= 0) {
    // The hang-up: the session's leader is sent SIGHUP, and passes it to its jobs.
    ::close(master_);
    master_ = -1;
  }
  if (pid_ >= 0 && !Collect(kHangupGraceMs)) {
    // The program's own process group, which it leads: nothing else is touched.
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    Collect(1000);
  }
  pid_ = -1;
  if (exitFd_ >= 0) {
    ::close(exitFd_);
    exitFd_ = -1;
  }
  ended_ = false;
}

}  // namespace zel
