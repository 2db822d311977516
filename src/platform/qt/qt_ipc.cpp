#include "platform/qt/qt_ipc.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QObject>
#include <QSocketNotifier>

#include <unistd.h>

#include "platform/messages.h"
#include "platform/window_system.h"

namespace zel {

// The one event the channels may have waiting in the window's queue: a notifier that fires
// while it waits posts nothing more, and the server's next look at the channels lets the
// next one go.
struct IpcNotices {
  explicit IpcNotices(WindowSystem& w) : windows(w) {}
  void Post(std::uint32_t tag) {
    if (waiting) return;
    waiting = true;
    Message m;
    m.kind = MessageKind::User;
    m.code = kIpcEventMessage;
    m.wparam = tag;
    windows.PostMessage(m);
  }
  void Looked() { waiting = false; }

  WindowSystem& windows;
  bool waiting = false;
};

namespace {

// A notifier that fires once and stays quiet until the server reads again (the readiness is
// level-triggered: it would fire for as long as the bytes wait).
std::unique_ptr<QSocketNotifier> OneShotNotifier(int fd, std::shared_ptr<IpcNotices> notices,
                                                 std::uint32_t tag) {
  auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  QSocketNotifier* raw = notifier.get();
  QObject::connect(raw, &QSocketNotifier::activated, [raw, notices, tag] {
    raw->setEnabled(false);
    notices->Post(tag);
  });
  return notifier;
}

class QtIpcConnection final : public IpcConnection {
 public:
  QtIpcConnection(int fd, std::shared_ptr<IpcNotices> notices, std::uint32_t tag)
      : fd_(fd), notices_(notices), notifier_(OneShotNotifier(fd, notices, tag)) {}
  ~QtIpcConnection() override {
    notifier_.reset();
    close(fd_);
  }
  QtIpcConnection(const QtIpcConnection&) = delete;
  QtIpcConnection& operator=(const QtIpcConnection&) = delete;

  std::optional<std::uint32_t> PeerUserId() const override { return zel::PeerUserId(fd_); }

  long Read(std::uint8_t* buffer, std::size_t size) override {
    notices_->Looked();
    const long count = ReadWithoutWaiting(fd_, buffer, size);
    // A connection that ended has nothing more to announce.
    notifier_->setEnabled(count >= 0);
    return count;
  }

  long Write(const std::uint8_t* bytes, std::size_t count) override {
    return WriteWithoutWaiting(fd_, bytes, count);
  }

 private:
  int fd_;
  std::shared_ptr<IpcNotices> notices_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

class QtIpcListener final : public IpcListener {
 public:
  QtIpcListener(std::unique_ptr<UnixListenSocket> socket, std::shared_ptr<IpcNotices> notices,
                std::uint32_t tag)
      : socket_(std::move(socket)), notices_(notices), tag_(tag),
        notifier_(OneShotNotifier(socket_->Descriptor(), notices, tag)) {}
  ~QtIpcListener() override { notifier_.reset(); }
  QtIpcListener(const QtIpcListener&) = delete;
  QtIpcListener& operator=(const QtIpcListener&) = delete;

  std::unique_ptr<IpcConnection> Accept() override {
    notices_->Looked();
    notifier_->setEnabled(true);
    const int fd = socket_->Accept();
    if (fd < 0) return nullptr;
    return std::make_unique<QtIpcConnection>(fd, notices_, tag_);
  }

 private:
  std::unique_ptr<UnixListenSocket> socket_;
  std::shared_ptr<IpcNotices> notices_;
  std::uint32_t tag_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace

QtIpcChannels::QtIpcChannels(WindowSystem& windows)
    : notices_(std::make_shared<IpcNotices>(windows)) {}

QtIpcChannels::~QtIpcChannels() = default;

std::string QtIpcChannels::ProgramFileName() const {
  return QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString();
}

int QtIpcChannels::ProcessId() const { return static_cast<int>(getpid()); }

std::uint32_t QtIpcChannels::UserId() const { return static_cast<std::uint32_t>(geteuid()); }

std::unique_ptr<IpcListener> QtIpcChannels::Listen(const std::string& name, std::uint32_t tag,
                                                   IpcListenResult* result,
                                                   std::string* problem) {
  const IpcDirectory directory = UserIpcDirectory(true);
  if (directory.path.empty()) {
    *result = IpcListenResult::Unavailable;
    *problem = directory.problem;
    return nullptr;
  }
  std::unique_ptr<UnixListenSocket> socket =
      UnixListenSocket::Open(directory.path, name, result, problem);
  if (socket == nullptr) return nullptr;
  return std::make_unique<QtIpcListener>(std::move(socket), notices_, tag);
}

}  // namespace zel
