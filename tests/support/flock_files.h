#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/files.h"

namespace zel::test {

// Files over the real file system with real flock locks, as the program has them: for tests
// that need two holders of one file to see each other.
class FlockFiles final : public Files {
 public:
  std::string FullPath(const std::string& name) const override {
    return std::filesystem::absolute(name).lexically_normal().string();
  }
  bool Exists(const std::string& path) const override { return std::filesystem::exists(path); }
  bool InUse(const std::string& path) const override {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
  }
  int OpenLocked(const std::string& path, int* error) override {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    if (error != nullptr) *error = errno;
    if (fd >= 0) ::close(fd);
    return -1;
  }
  void CloseLocked(int handle) override {
    if (handle >= 0) ::close(handle);
  }
};

}  // namespace zel::test
