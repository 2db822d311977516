#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/line_device.h"

class QSocketNotifier;

namespace zel {

class SocketReader;
class WindowSystem;

// A program on a pseudo-terminal of its own: posix_spawn in a new session (setsid), the
// terminal's other side opened as its standard input, output and error, which makes it the
// session's controlling terminal. The program's output is read on a thread of its own
// (SocketReader over the master side, with the program's process descriptor, so that its end
// is seen even while something it left behind holds the terminal); room for input is watched
// by the event loop. Closing hangs the terminal up, and a program that outlives the hang-up
// by a moment is killed with its process group.
class QtPtyDevice final : public PtyDevice {
 public:
  // How long a hung-up program gets to end before it is killed.
  static constexpr int kHangupGraceMs = 300;

  explicit QtPtyDevice(WindowSystem& windows);
  ~QtPtyDevice() override;
  QtPtyDevice(const QtPtyDevice&) = delete;
  QtPtyDevice& operator=(const QtPtyDevice&) = delete;

  bool Start(const PtyProgram& program, int* error) override;
  bool StartNotifications(std::uint32_t tag) override;
  long Read(std::uint8_t* buffer, std::size_t size) override;
  long Write(const std::uint8_t* bytes, std::size_t count, int* error) override;
  bool SetWindowSize(int columns, int lines) override;
  std::optional<int> ExitStatus() override;
  void Close() override;

  // The started program's process id (-1 before the start).
  pid_t ProcessId() const { return pid_; }

 private:
  // Collects the program when it has ended; waits up to waitMs for it.
  bool Collect(int waitMs);

  WindowSystem& windows_;
  int master_ = -1;
  int exitFd_ = -1;  // the program's process descriptor
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::uint32_t tag_ = 0;
  bool ended_ = false;  // the end of the output has been told
  std::unique_ptr<SocketReader> reader_;
  std::unique_ptr<QSocketNotifier> writer_;
};

// The user's login shell: the password database's, else $SHELL, else /bin/sh.
std::string LoginShell();

}  // namespace zel
