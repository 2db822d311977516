#include "platform/qt/qt_line_devices.h"

#include <cerrno>
#include <cstring>

#include <QSocketNotifier>
#include <QObject>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/messages.h"
#include "platform/port_events.h"
#include "platform/qt/qt_pty_device.h"
#include "platform/qt/serial_termios.h"
#include "platform/qt/socket_reader.h"
#include "platform/qt/winsock_errors.h"
#include "platform/window_system.h"

namespace zel {
namespace {

// Longest wait of one serial write for room in the driver's output queue.
constexpr int kSerialWriteWaitMs = 10;

// ---------------------------------------------------------------- serial device

class QtSerialDevice final : public SerialDevice {
 public:
  explicit QtSerialDevice(WindowSystem& windows) : windows_(windows) {}
  ~QtSerialDevice() override { Close(); }

  // Leaves the device closed on failure: fd_ is set after every step has succeeded. A port opened
  // earlier is closed first, even if the new one then fails to open.
  bool Open(const std::string& path, int* error) override {
    Close();
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      *error = errno;
      return false;
    }
    if (!isatty(fd)) {
      ::close(fd);
      *error = ENOTTY;
      return false;
    }
    // Exclusive use: the tty's own exclusion (which privileged users pass) and a lock that
    // binds every copy of the program alike.
    ioctl(fd, TIOCEXCL);
    // The lock comes before the switch to raw mode, so a port locked by another copy keeps its
    // line settings. A lock that is already held is reported as EBUSY.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || !MakeSerialRaw(fd)) {
      *error = errno == EWOULDBLOCK ? EBUSY : errno;
      ::close(fd);
      return false;
    }
    fd_ = fd;
    gone_ = false;
    counts_ = {};
    // Takes the driver's running error counts as the starting point, so errors from before this
    // opening are not reported. A driver without these counts leaves them at zero.
    ioctl(fd_, TIOCGICOUNT, &counts_);
    return true;
  }

  bool IsOpen() const override { return fd_ >= 0; }

  // Closing a closed device succeeds. The notifier goes first, because the descriptor number may
  // be reused as soon as it is closed.
  bool Close() override {
    if (fd_ < 0) return true;
    notifier_.reset();
    ioctl(fd_, TIOCNXCL);
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    return closed;
  }

  bool StartNotifier(std::uint32_t tag) override {
    if (fd_ < 0) return false;
    tag_ = tag;
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { OnReadable(); });
    return true;
  }

  // Returns the bytes waiting, or -1 when the device is closed, gone or cannot be asked. The
  // notifier is armed at 0 alone; with bytes still queued it would fire again at once for the same
  // data.
  int InputQueued() override {
    int count = 0;
    if (fd_ < 0 || gone_ || ioctl(fd_, FIONREAD, &count) != 0) return -1;
    if (count == 0) Rearm();
    return count;
  }

  // Returns 0 when nothing is waiting and -1 on failure. An error other than EAGAIN or EINTR marks
  // the device as gone, which also keeps the notifier off.
  long Read(std::uint8_t* buffer, std::size_t size) override {
    if (fd_ < 0) return -1;
    const ssize_t count = ::read(fd_, buffer, size);
    if (count < 0) {
      if (errno == EAGAIN || errno == EINTR) {
        Rearm();
        return 0;
      }
      gone_ = true;
      return -1;
    }
    if (count == 0) Rearm();
    return static_cast<long>(count);
  }

  // May take fewer bytes than offered, so the caller must send the rest again. With a full output
  // queue it waits up to 10 ms and tries once more; 0 then means nothing was taken.
  long Write(const std::uint8_t* bytes, std::size_t count) override {
    if (fd_ < 0) return -1;
    ssize_t written = ::write(fd_, bytes, count);
    if (written < 0 && errno == EAGAIN) {
      pollfd p{fd_, POLLOUT, 0};
      poll(&p, 1, kSerialWriteWaitMs);
      written = ::write(fd_, bytes, count);
      if (written < 0 && errno == EAGAIN) return 0;
    }
    return written < 0 ? -1 : static_cast<long>(written);
  }

  bool GetLineState(SerialLineState* state) override {
    return fd_ >= 0 && ReadSerialLineState(fd_, state);
  }
  bool SetLineState(const SerialLineState& state) override {
    return fd_ >= 0 && WriteSerialLineState(fd_, state);
  }
  bool SetBreak(bool on) override {
    return fd_ >= 0 && ioctl(fd_, on ? TIOCSBRK : TIOCCBRK) == 0;
  }
  // TIOCMBIS and TIOCMBIC change just the bits passed, so the other modem lines keep their state.
  bool SetDtr(bool on) override {
    int bits = TIOCM_DTR;
    return fd_ >= 0 && ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits) == 0;
  }

  // Reports the errors since the previous call by comparing the driver's counts. If the framing
  // count goes from 3 to 5, this call reports framing once, and the next returns 0 unless it has
  // moved again.
  std::uint32_t TakeLineErrors() override {
    serial_icounter_struct now{};
    if (fd_ < 0 || ioctl(fd_, TIOCGICOUNT, &now) != 0) return 0;
    std::uint32_t errors = 0;
    if (now.overrun != counts_.overrun || now.buf_overrun != counts_.buf_overrun) {
      errors |= kLineErrorOverrun;
    }
    if (now.frame != counts_.frame) errors |= kLineErrorFraming;
    counts_ = now;
    return errors;
  }

 private:
  void Rearm() {
    if (notifier_ != nullptr && !gone_) notifier_->setEnabled(true);
  }

  void OnReadable() {
    // Level-triggered: quiet until the core has found the queue empty again.
    notifier_->setEnabled(false);
    // A hangup counts once the queue is empty. With 12 bytes left, the core is told to read as
    // usual; its next poll finds 0, arms the notifier, and the hangup is then recognised.
    pollfd p{fd_, POLLIN, 0};
    int queued = 0;
    if (poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 &&
        (ioctl(fd_, FIONREAD, &queued) != 0 || queued == 0)) {
      // The device is gone (hung up, unplugged): no more notices, the core's polls find it.
      gone_ = true;
    }
    // Posted for a lost device as well, so that the core polls and gets -1 from InputQueued.
    PostPortEvent(windows_, tag_, kLineEventRead);
  }

  WindowSystem& windows_;
  int fd_ = -1;
  std::uint32_t tag_ = 0;
  // Set when the device is lost and cleared by the next successful Open; while set, the notifier
  // is not armed again.
  bool gone_ = false;
  serial_icounter_struct counts_{};
  std::unique_ptr<QSocketNotifier> notifier_;
};

// ---------------------------------------------------------------- TCP socket

class QtNetSocket final : public NetSocket {
 public:
  QtNetSocket(WindowSystem& windows, int fd) : windows_(windows), fd_(fd) {}
  ~QtNetSocket() override {
    int error = 0;
    Close(&error);
  }

  // A buffer request is met without a system call to set it if the current size suffices: asking
  // for 8192 when the buffer has 131072 changes nothing.
  bool SetOption(SocketOption option, int value, int* error) override {
    if (option == SocketOption::ReceiveBuffer || option == SocketOption::SendBuffer) {
      // A buffer size asks for at least that much: the system's own buffers are larger and
      // grow with the connection, and fixing them smaller would slow a fast host down.
      int current = 0;
      socklen_t length = sizeof current;
      if (getsockopt(fd_, SOL_SOCKET, OptionName(option), &current, &length) == 0 &&
          current >= value) {
        return true;
      }
    }
    if (setsockopt(fd_, LevelOf(option), OptionName(option), &value, sizeof value) == 0) {
      return true;
    }
    *error = WinsockErrorOfErrno(errno);
    return false;
  }

  bool GetOption(SocketOption option, int* value, int* error) override {
    socklen_t length = sizeof *value;
    if (getsockopt(fd_, LevelOf(option), OptionName(option), value, &length) == 0) return true;
    *error = WinsockErrorOfErrno(errno);
    return false;
  }

  bool StartNotifications(std::uint32_t tag, int* error) override {
    if (fd_ < 0) {
      *error = 10038;
      return false;
    }
    tag_ = tag;
    notifying_ = true;
    writer_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Write);
    writer_->setEnabled(state_ == ConnectState::Connecting);
    QObject::connect(writer_.get(), &QSocketNotifier::activated, [this] { OnWritable(); });
    if (state_ == ConnectState::Connected) StartReceiving();
    return true;
  }

  void StopNotifications() override {
    notifying_ = false;
    receiver_.reset();
    writer_.reset();
  }

  bool Connect(std::uint32_t address, int port, int* error) override {
    if (port < 0 || port > 65535) {
      *error = 10049;
      state_ = ConnectState::Failed;
      connectError_ = *error;
      return false;
    }
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<std::uint16_t>(port));
    peer.sin_addr.s_addr = htonl(address);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0) {
      Connected();
      return true;
    }
    if (errno == EINPROGRESS) {
      state_ = ConnectState::Connecting;
      if (writer_ != nullptr) writer_->setEnabled(true);
      return true;
    }
    *error = WinsockErrorOfErrno(errno);
    state_ = ConnectState::Failed;
    connectError_ = *error;
    return false;
  }

  ConnectState State() const override { return state_; }
  int ConnectError() const override { return connectError_; }

  long Receive(std::uint8_t* buffer, std::size_t size, int* error) override {
    if (receiver_ == nullptr) {
      // Not receiving on its thread (no notifications asked for): the system's call.
      const ssize_t count = recv(fd_, buffer, size, MSG_DONTWAIT);
      if (count < 0) *error = WinsockErrorOfErrno(errno);
      return static_cast<long>(count);
    }
    const SocketReader::Taken taken = receiver_->Take(buffer, size);
    if (taken.count > 0) return static_cast<long>(taken.count);
    if (!taken.ended) {
      *error = WinsockErrorOfErrno(EAGAIN);
      return -1;
    }
    // Everything before the end has been taken: the close is told now, after it.
    if (!ended_) {
      ended_ = true;
      PostPortEvent(windows_, tag_, kLineEventClose);
    }
    if (taken.error == 0) return 0;
    *error = WinsockErrorOfErrno(taken.error);
    return -1;
  }

  // May send less than asked. MSG_NOSIGNAL makes a connection closed by the peer an error return
  // instead of a SIGPIPE that would end the program.
  long Send(const std::uint8_t* bytes, std::size_t count, int* error) override {
    const ssize_t sent = send(fd_, bytes, count, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent >= 0) return static_cast<long>(sent);
    *error = WinsockErrorOfErrno(errno);
    // Room in the send buffer is announced by a write event.
    if (errno == EAGAIN && writer_ != nullptr) writer_->setEnabled(true);
    return -1;
  }

  // The notifiers are removed before the descriptor they watch is closed. The error is written
  // only when closing fails.
  bool Close(int* error) override {
    StopNotifications();
    if (fd_ < 0) return true;
    const bool closed = ::close(fd_) == 0;
    if (!closed) *error = WinsockErrorOfErrno(errno);
    fd_ = -1;
    return closed;
  }

 private:
  static int OptionName(SocketOption option) {
    switch (option) {
      case SocketOption::ReuseAddress: return SO_REUSEADDR;
      case SocketOption::ReceiveBuffer: return SO_RCVBUF;
      case SocketOption::SendBuffer: return SO_SNDBUF;
      case SocketOption::NoDelay: return TCP_NODELAY;
      case SocketOption::UrgentInline: return SO_OOBINLINE;
    }
    return SO_REUSEADDR;
  }
  static int LevelOf(SocketOption option) {
    return option == SocketOption::NoDelay ? IPPROTO_TCP : SOL_SOCKET;
  }

  // Received bytes are taken from the system on the reader's thread; its notice is the read
  // event, posted from that thread.
  void StartReceiving() {
    if (receiver_ != nullptr || ended_) return;
    const Message read = PortEventMessage(tag_, kLineEventRead);
    WindowSystem& windows = windows_;
    receiver_ = std::make_unique<SocketReader>(fd_, [&windows, read] {
      windows.PostFromAnyThread(read);
    });
  }

  void Connected() {
    state_ = ConnectState::Connected;
    if (notifying_) StartReceiving();
    PostPortEvent(windows_, tag_, kLineEventConnect);
    PostPortEvent(windows_, tag_, kLineEventWrite);
  }

  // Fires once per arming, as a socket with room in its buffer is writable nearly all the time.
  // While connecting, writability means that the attempt has ended, well or badly; otherwise it
  // means room after a full send buffer.
  void OnWritable() {
    writer_->setEnabled(false);
    if (state_ != ConnectState::Connecting) {
      PostPortEvent(windows_, tag_, kLineEventWrite);
      return;
    }
    int result = 0;
    socklen_t length = sizeof result;
    // SO_ERROR holds the result of the connection attempt, 0 for success.
    if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &result, &length) != 0) result = errno;
    if (result == 0) {
      Connected();
      return;
    }
    state_ = ConnectState::Failed;
    connectError_ = WinsockErrorOfErrno(result);
    // A failure uses the same event as a success; the receiver tells them apart by State and
    // ConnectError.
    PostPortEvent(windows_, tag_, kLineEventConnect);
  }

  WindowSystem& windows_;
  int fd_ = -1;
  std::uint32_t tag_ = 0;
  ConnectState state_ = ConnectState::Idle;
  int connectError_ = 0;
  bool ended_ = false;     // the end of the stream has been told
  bool notifying_ = false;  // port events were asked for
  std::unique_ptr<SocketReader> receiver_;
  std::unique_ptr<QSocketNotifier> writer_;
};

}  // namespace

std::unique_ptr<SerialDevice> QtLineDevices::CreateSerialDevice() {
  return std::make_unique<QtSerialDevice>(windows_);
}

bool QtLineDevices::StartNetwork(int*) { return true; }

std::string QtLineDevices::LocalHostName() {
  // The last byte is kept out of the call and stays zero, so a name cut off at 255 characters is
  // still terminated.
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

// Waits for the resolver, so the calling thread stands still until it answers. The first IPv4
// address found is returned in host byte order, as Connect expects it.
bool QtLineDevices::ResolveHost(const std::string& name, std::uint32_t* address, int* error) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int result = getaddrinfo(name.c_str(), nullptr, &hints, &found);
  if (result != 0 || found == nullptr) {
    *error = result != 0 ? WinsockErrorOfResolver(result, errno) : 11001;
    if (found != nullptr) freeaddrinfo(found);
    return false;
  }
  // The hints ask for AF_INET alone, which makes this cast valid.
  const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  *address = ntohl(ipv4->sin_addr.s_addr);
  freeaddrinfo(found);
  return true;
}

std::unique_ptr<PtyDevice> QtLineDevices::CreatePty() {
  return std::make_unique<QtPtyDevice>(windows_);
}

// The socket is non-blocking from the start, which is why Connect can return while the connection
// is still being made. The returned object owns the descriptor.
std::unique_ptr<NetSocket> QtLineDevices::CreateSocket(int* error) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *error = WinsockErrorOfErrno(errno);
    return nullptr;
  }
  return std::make_unique<QtNetSocket>(windows_, fd);
}

}  // namespace zel
