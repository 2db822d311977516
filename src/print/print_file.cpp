#include "print/print_file.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>

#include "platform/windows1252.h"
#include "terminal/file_names.h"
#include "terminal/host_writes.h"

namespace zel {
namespace {

std::string Reason(const std::string& name, int error) {
  switch (error) {
    case ELOOP: return name + ": a symbolic link, not followed";
    case EMLINK: return name + ": a hard link, not written";
    case EINVAL: return name + ": not a plain file";
    case EDQUOT: return name + ": the host has written as much as it may in this session";
    default: return name + ": " + std::generic_category().message(error);
  }
}

std::int64_t NowMs() {
  // The steady clock does not jump when the system time is set, so the time limit in Write keeps
  // its length.
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A printer on a terminal line gets the bytes unchanged: no line-end conversion.
void StopOutputProcessing(int fd) {
  termios settings{};
  if (::isatty(fd) == 0 || ::tcgetattr(fd, &settings) != 0) return;
  settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  ::tcsetattr(fd, TCSANOW, &settings);
}

// A device or FIFO whose reader went away fails its write (EPIPE) instead of ending the
// program with SIGPIPE: the signal is held while writing and a pending one taken back.
class PipeSignalHeld {
 public:
  PipeSignalHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    // A signal that was pending before belongs to somebody else; the destructor must leave it
    // pending.
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
  }
  ~PipeSignalHeld() {
    // The signal has to be taken back before the old mask returns, or it would be delivered at
    // that moment. The zero timeout keeps sigtimedwait from waiting.
    if (!wasPending_) {
      sigset_t pending;
      sigpending(&pending);
      if (sigismember(&pending, SIGPIPE) == 1) {
        const timespec none{};
        sigtimedwait(&pipe_, nullptr, &none);
      }
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  PipeSignalHeld(const PipeSignalHeld&) = delete;
  PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

 private:
  sigset_t pipe_{};
  sigset_t previous_{};
  bool wasPending_ = false;
};

}  // namespace

PrintFileSink::~PrintFileSink() { Close(nullptr); }

bool PrintFileSink::OpenFile(const std::string& name, std::string* error) {
  Close(nullptr);
  name_ = name;
  // Appended to, or made new when missing (a host-made file like any other).
  const std::string path = SystemFileName(NativeFileName(name));
  int fd = OpenConfinedForWriting(path, true, writes_);
  if (fd < 0 && errno == ENOENT) fd = OpenConfinedForWriting(path, false, writes_);
  counted_ = writes_ != nullptr;
  return Opened(fd, error);
}

bool PrintFileSink::OpenDevice(const std::string& path, std::string* error) {
  Close(nullptr);
  name_ = path;
  counted_ = false;
  const std::string system = SystemFileName(NativeFileName(path));
  return Opened(::open(system.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC), error);
}

bool PrintFileSink::Opened(int fd, std::string* error) {
  if (fd < 0) {
    if (error != nullptr) *error = Reason(name_, errno);
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    if (error != nullptr) *error = Reason(name_, EISDIR);
    return false;
  }
  StopOutputProcessing(fd);
  fd_ = fd;
  return true;
}

bool PrintFileSink::Write(std::string_view bytes, std::string* error) {
  if (fd_ < 0) {
    if (error != nullptr) *error = Reason(name_, EBADF);
    return false;
  }
  if (counted_ && !writes_->MayWrite(bytes.size())) {
    if (error != nullptr) *error = Reason(name_, EDQUOT);
    return false;
  }
  const PipeSignalHeld held;
  const std::int64_t giveUpAt = NowMs() + kWriteTimeLimitMs;
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    const int why = written < 0 ? errno : EIO;
    if (why == EINTR) continue;
    const std::int64_t left = giveUpAt - NowMs();
    if ((why != EAGAIN && why != EWOULDBLOCK) || left <= 0) {
      if (error != nullptr) *error = Reason(name_, why == EAGAIN ? ETIMEDOUT : why);
      return false;
    }
    pollfd waitFor{fd_, POLLOUT, 0};
    ::poll(&waitFor, 1, static_cast<int>(left));
  }
  return true;
}

bool PrintFileSink::Close(std::string* error) {
  if (fd_ < 0) return true;
  const int result = ::close(fd_);
  // Forgotten before the result is looked at, so the descriptor is not closed twice, even after a
  // failure.
  fd_ = -1;
  if (result != 0 && errno != EINTR) {
    if (error != nullptr) *error = Reason(name_, errno);
    return false;
  }
  return true;
}

}  // namespace zel
