#include "platform/posix/unix_ipc.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ipc/ipc_names.h"

namespace zel {
namespace {

constexpr const char* kFolderName = "zel-ipc";
constexpr const char* kLockName = ".lock";
constexpr int kBacklog = 16;
constexpr int kBusyRetryMs = 20;

std::string SystemError(int error) { return std::strerror(error); }

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string ModeText(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// Why a folder cannot hold the user's channels; empty when it can.
std::string PrivateFolderProblem(const std::string& path, uid_t user, bool create) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) {
    if (errno != ENOENT || !create) return path + ": " + SystemError(errno);
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
      return "cannot make " + path + ": " + SystemError(errno);
    }
    if (lstat(path.c_str(), &st) != 0) return path + ": " + SystemError(errno);
  }
  if (S_ISLNK(st.st_mode)) return path + " is a link";
  if (!S_ISDIR(st.st_mode)) return path + " is not a folder";
  if (st.st_uid != user) return path + " belongs to another user";
  if ((st.st_mode & 077) != 0) {
    return path + " is open to other users (mode " + ModeText(st.st_mode) + ")";
  }
  return {};
}

bool MakeAddress(const std::string& path, sockaddr_un* address) {
  if (path.size() >= sizeof address->sun_path) return false;
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

int NewSocket() { return socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0); }

// The folder's lock, held while a name is taken or given up: two programs that start
// together never both replace the same stale socket, nor one the other's new one.
class FolderLock {
 public:
  explicit FolderLock(const std::string& directory)
      : fd_(open((directory + "/" + kLockName).c_str(),
                 O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600)) {
    if (fd_ >= 0) {
      while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_;
};

// Connects within the time: 0, or the error number. A server whose backlog is full is
// asked again until the time is up.
int ConnectWithin(int fd, const sockaddr_un& address, int timeoutMs) {
  const std::int64_t deadline = NowMs() + std::max(timeoutMs, 0);
  for (;;) {
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return 0;
    const int error = errno;
    if (error == EISCONN) return 0;
    const std::int64_t left = deadline - NowMs();
    if (error == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, static_cast<int>(std::max<std::int64_t>(left, 0))) != 1) return ETIMEDOUT;
      int result = 0;
      socklen_t size = sizeof result;
      getsockopt(fd, SOL_SOCKET, SO_ERROR, &result, &size);
      return result;
    }
    if (error != EAGAIN && error != EINTR) return error;
    if (left <= 0) return ETIMEDOUT;
    poll(nullptr, 0, static_cast<int>(std::min<std::int64_t>(left, kBusyRetryMs)));
  }
}

enum class Liveness { Alive, Dead, Unknown };

// Whether a program still listens on the socket: a connection taken (or a full backlog) says
// it does, a refusal that nobody does.
Liveness Probe(const sockaddr_un& address) {
  const int fd = NewSocket();
  if (fd < 0) return Liveness::Unknown;
  const int error =
      connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? 0 : errno;
  close(fd);
  if (error == 0 || error == EAGAIN || error == EINPROGRESS) return Liveness::Alive;
  if (error == ECONNREFUSED) return Liveness::Dead;
  return Liveness::Unknown;
}

std::string ConnectProblem(int error, const std::string& path, int timeoutMs) {
  switch (error) {
    case ENOENT: return "nothing serves it (" + path + " is not there)";
    case ECONNREFUSED:
      return "nothing serves it any longer (" + path + " was left by a program that ended)";
    case ETIMEDOUT:
      return "it did not take the connection within " + std::to_string(timeoutMs / 1000) + " s";
    case EACCES: return "no permission to reach " + path;
    default: return path + ": " + SystemError(error);
  }
}

class UnixIpcLink final : public IpcLink {
 public:
  explicit UnixIpcLink(int fd) : fd_(fd) {}
  ~UnixIpcLink() override { close(fd_); }
  UnixIpcLink(const UnixIpcLink&) = delete;
  UnixIpcLink& operator=(const UnixIpcLink&) = delete;

  bool Send(const std::uint8_t* bytes, std::size_t count, int timeoutMs) override {
    const std::int64_t deadline = NowMs() + std::max(timeoutMs, 0);
    std::size_t sent = 0;
    while (sent < count) {
      const ssize_t n = send(fd_, bytes + sent, count - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        sent += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n == 0 || errno != EAGAIN) return false;
      const std::int64_t left = deadline - NowMs();
      if (left <= 0) return false;
      pollfd p{fd_, POLLOUT, 0};
      poll(&p, 1, static_cast<int>(left));
    }
    return true;
  }

  long Receive(std::uint8_t* buffer, std::size_t size, int timeoutMs) override {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, std::max(timeoutMs, 0)) <= 0) return 0;
    const ssize_t n = recv(fd_, buffer, size, MSG_DONTWAIT);
    if (n > 0) return static_cast<long>(n);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
    return -1;
  }

 private:
  int fd_;
};

}  // namespace

IpcDirectory FindIpcDirectory(const char* runtimeDirectory, uid_t user,
                              const std::string& temporaryDirectory, bool create) {
  if (runtimeDirectory != nullptr && runtimeDirectory[0] == '/' &&
      PrivateFolderProblem(runtimeDirectory, user, false).empty()) {
    const std::string path = std::string(runtimeDirectory) + "/" + kFolderName;
    std::string problem = PrivateFolderProblem(path, user, create);
    return {problem.empty() ? path : std::string(), problem};
  }
  const std::string path =
      temporaryDirectory + "/" + kFolderName + "-" + std::to_string(static_cast<unsigned>(user));
  std::string problem = PrivateFolderProblem(path, user, create);
  return {problem.empty() ? path : std::string(), problem};
}

IpcDirectory UserIpcDirectory(bool create) {
  return FindIpcDirectory(std::getenv("XDG_RUNTIME_DIR"), geteuid(), "/tmp", create);
}

// ---------------------------------------------------------------- listening

UnixListenSocket::UnixListenSocket(int fd, std::string directory, std::string path,
                                   dev_t device, ino_t inode)
    : fd_(fd), directory_(std::move(directory)), path_(std::move(path)), device_(device),
      inode_(inode) {}

std::unique_ptr<UnixListenSocket> UnixListenSocket::Open(const std::string& directory,
                                                         const std::string& name,
                                                         IpcListenResult* result,
                                                         std::string* problem) {
  *result = IpcListenResult::Unavailable;
  const std::string path = directory + "/" + name;
  sockaddr_un address{};
  if (!ServiceKey(name) || !MakeAddress(path, &address)) {
    *problem = "cannot serve the name " + name + " in " + directory;
    return nullptr;
  }
  const FolderLock lock(directory);
  const int fd = NewSocket();
  if (fd < 0) {
    *problem = "no socket: " + SystemError(errno);
    return nullptr;
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      struct stat st {};
      // The folder is the user's alone already; the socket is made so as well.
      if (chmod(path.c_str(), 0600) != 0 || listen(fd, kBacklog) != 0 ||
          lstat(path.c_str(), &st) != 0) {
        *problem = path + ": " + SystemError(errno);
        unlink(path.c_str());
        break;
      }
      *result = IpcListenResult::Listening;
      return std::unique_ptr<UnixListenSocket>(
          new UnixListenSocket(fd, directory, path, st.st_dev, st.st_ino));
    }
    if (errno != EADDRINUSE) {
      *problem = path + ": " + SystemError(errno);
      break;
    }
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) continue;  // gone meanwhile
    if (!S_ISSOCK(st.st_mode) || st.st_uid != geteuid()) {
      *problem = path + " is in the way and is no socket of this user's: left as it is";
      break;
    }
    const Liveness liveness = Probe(address);
    if (liveness == Liveness::Alive) {
      *result = IpcListenResult::NameTaken;
      *problem = "a running program serves " + name;
      break;
    }
    if (liveness == Liveness::Unknown) {
      *problem = path + " cannot be told apart from a live socket: left as it is";
      break;
    }
    // A socket of the user's that nobody listens on: left by a program that ended.
    unlink(path.c_str());
  }
  close(fd);
  return nullptr;
}

UnixListenSocket::~UnixListenSocket() {
  {
    const FolderLock lock(directory_);
    struct stat st {};
    if (lstat(path_.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_dev == device_ &&
        st.st_ino == inode_) {
      unlink(path_.c_str());
    }
  }
  close(fd_);
}

int UnixListenSocket::Accept() {
  for (;;) {
    const int fd = accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

std::optional<std::uint32_t> PeerUserId(int fd) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
      size != sizeof credentials) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(credentials.uid);
}

long ReadWithoutWaiting(int fd, std::uint8_t* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = recv(fd, buffer, size, MSG_DONTWAIT);
    if (n > 0) return static_cast<long>(n);
    if (n == 0) return -1;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
  }
}

long WriteWithoutWaiting(int fd, const std::uint8_t* bytes, std::size_t count) {
  for (;;) {
    const ssize_t n = send(fd, bytes, count, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n >= 0) return static_cast<long>(n);
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
  }
}

// ---------------------------------------------------------------- connecting

std::unique_ptr<IpcLink> UnixIpcConnector::Connect(const std::string& name, int timeoutMs,
                                                   std::string* problem) {
  const std::optional<std::string> key = ServiceKey(name);
  if (!key) {
    *problem = "\"" + name + "\" is not a service name";
    return nullptr;
  }
  const IpcDirectory directory = UserIpcDirectory(false);
  if (directory.path.empty()) {
    *problem = "nothing serves it (" + directory.problem + ")";
    return nullptr;
  }
  const std::string path = directory.path + "/" + *key;
  sockaddr_un address{};
  const int fd = NewSocket();
  if (!MakeAddress(path, &address) || fd < 0) {
    if (fd >= 0) close(fd);
    *problem = "cannot reach " + path;
    return nullptr;
  }
  if (const int error = ConnectWithin(fd, address, timeoutMs); error != 0) {
    close(fd);
    *problem = ConnectProblem(error, path, timeoutMs);
    return nullptr;
  }
  // The folder is the user's own; the program at the other end is checked all the same.
  if (PeerUserId(fd) != geteuid()) {
    close(fd);
    *problem = "the program serving " + path + " is another user's";
    return nullptr;
  }
  return std::make_unique<UnixIpcLink>(fd);
}

std::vector<std::string> UnixIpcConnector::ServedNames() {
  std::vector<std::string> names;
  const IpcDirectory directory = UserIpcDirectory(false);
  if (directory.path.empty()) return names;
  DIR* folder = opendir(directory.path.c_str());
  if (folder == nullptr) return names;
  while (const dirent* entry = readdir(folder)) {
    const std::string name = entry->d_name;
    if (ServiceKey(name) != name) continue;
    const std::string path = directory.path + "/" + name;
    struct stat st {};
    sockaddr_un address{};
    if (lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != geteuid() ||
        !MakeAddress(path, &address)) {
      continue;
    }
    if (Probe(address) == Liveness::Alive) names.push_back(name);
  }
  closedir(folder);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace zel
