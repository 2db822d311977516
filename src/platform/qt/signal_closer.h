#pragma once

#include <csignal>
#include <memory>

class QSocketNotifier;

namespace zel {

class QtDialogs;
class WindowSystem;

// Turns SIGTERM, SIGINT and SIGHUP into a Close message for the terminal window, queued on
// the user-interface thread, so the program ends its session the ordinary way and writes its
// files. A modal dialog or box open then (with its own event loop, which would hold the
// program until someone answered it) is closed, and later ones are not waited for. The
// handler only writes the signal number into a pipe; a socket notifier reads it in whichever
// event loop runs. At most one may exist at a time; the previous handlers come back when it
// goes.
class SignalCloser {
 public:
  explicit SignalCloser(WindowSystem& windows, QtDialogs* dialogs = nullptr);
  ~SignalCloser();
  SignalCloser(const SignalCloser&) = delete;
  SignalCloser& operator=(const SignalCloser&) = delete;

  // False when the pipe could not be made or another instance is installed.
  bool Installed() const { return notifier_ != nullptr; }

 private:
  void Drain();

  WindowSystem& windows_;
  QtDialogs* dialogs_;
  int readFd_ = -1;
  int writeFd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
  struct sigaction previous_[3] = {};
};

}  // namespace zel
