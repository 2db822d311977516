#pragma once

// The IPC channel on POSIX systems, without the toolkit: Unix-domain stream sockets in a
// folder of the user's own. Shared by the Qt platform (which adds the notifiers) and
// zelsend.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ipc.h"

namespace zel {

// Where this user's channels live: a folder "zel-ipc" in the user's runtime folder
// ($XDG_RUNTIME_DIR) when that is the user's own and closed to others, else "zel-ipc-UID" in
// the temporary folder. Missing, the folder is made with mode 0700; it is refused when it is
// a link, no folder, another user's, or open to others. Either path, or the problem.
struct IpcDirectory {
  std::string path;
  std::string problem;
};
IpcDirectory FindIpcDirectory(const char* runtimeDirectory, uid_t user,
                              const std::string& temporaryDirectory, bool create);
// The folder of the user running this program, from the environment.
IpcDirectory UserIpcDirectory(bool create);

// A listening socket for one name in the folder. A socket of the user's that nobody serves
// any longer (a program that died left it) is replaced; anything else at the path (a live
// server, a file, a link, another user's socket) is left as it is.
class UnixListenSocket {
 public:
  static std::unique_ptr<UnixListenSocket> Open(const std::string& directory,
                                                const std::string& name,
                                                IpcListenResult* result, std::string* problem);
  // Closes it and removes the socket file, while it is still this one.
  ~UnixListenSocket();
  UnixListenSocket(const UnixListenSocket&) = delete;
  UnixListenSocket& operator=(const UnixListenSocket&) = delete;

  int Descriptor() const { return fd_; }
  const std::string& Path() const { return path_; }
  // A connection's descriptor (non-blocking), -1 when none waits.
  int Accept();

 private:
  UnixListenSocket(int fd, std::string directory, std::string path, dev_t device,
                   ino_t inode);

  int fd_;
  std::string directory_;
  std::string path_;
  dev_t device_;
  ino_t inode_;
};

// The user id of the process at the other end of a connected Unix socket.
std::optional<std::uint32_t> PeerUserId(int fd);
// Bytes read, 0 when nothing waits, -1 when the peer closed or the connection failed.
long ReadWithoutWaiting(int fd, std::uint8_t* buffer, std::size_t size);
// Bytes written, 0 when the system's buffer is full, -1 on failure. Never raises SIGPIPE.
long WriteWithoutWaiting(int fd, const std::uint8_t* bytes, std::size_t count);

// The client side over the same folder.
class UnixIpcConnector final : public IpcConnector {
 public:
  std::unique_ptr<IpcLink> Connect(const std::string& name, int timeoutMs,
                                   std::string* problem) override;
  std::vector<std::string> ServedNames() override;
};

}  // namespace zel
