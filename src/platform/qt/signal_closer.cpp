#include "platform/qt/signal_closer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <QSocketNotifier>

#include "platform/qt/qt_dialogs.h"
#include "platform/window_system.h"

namespace zel {
namespace {

constexpr int kSignals[3] = {SIGTERM, SIGINT, SIGHUP};

// The write end of the signal pipe, -1 while no SignalCloser is installed. A signal handler
// reaches nothing but globals, so this is the one file-level variable of the layer; it is
// set before the handlers are installed and cleared after they are removed.
volatile std::sig_atomic_t signalPipeWrite = -1;

extern "C" void OnTerminationSignal(int signo) {
  const int savedErrno = errno;
  const int fd = signalPipeWrite;
  if (fd >= 0) {
    const auto byte = static_cast<unsigned char>(signo);
    const ssize_t written = ::write(fd, &byte, 1);  // a full pipe loses nothing worth keeping
    static_cast<void>(written);
  }
  errno = savedErrno;
}

}  // namespace

SignalCloser::SignalCloser(WindowSystem& windows, QtDialogs* dialogs)
    : windows_(windows), dialogs_(dialogs) {
  if (signalPipeWrite >= 0) return;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  readFd_ = fds[0];
  writeFd_ = fds[1];
  signalPipeWrite = writeFd_;

  notifier_ = std::make_unique<QSocketNotifier>(readFd_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Drain(); });

  struct sigaction action = {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &action, &previous_[i]);
}

SignalCloser::~SignalCloser() {
  if (!notifier_) return;
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &previous_[i], nullptr);
  signalPipeWrite = -1;
  notifier_.reset();
  ::close(readFd_);
  ::close(writeFd_);
}

void SignalCloser::Drain() {
  unsigned char bytes[64];
  bool signalled = false;
  for (;;) {
    const ssize_t n = ::read(readFd_, bytes, sizeof bytes);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      Message close;
      close.kind = MessageKind::Close;
      windows_.PostMessage(close);
      signalled = true;
    }
  }
  // The Close is queued first: the code that showed a dialog finds it when the dialog ends.
  if (signalled && dialogs_ != nullptr) dialogs_->EndModalDialogs();
}

}  // namespace zel
