#include "platform/qt/qt_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/windows1252.h"

namespace zel {

std::string QtFiles::FullPath(const std::string& name) const {
  if (name.empty()) return {};
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(name, error);
  if (error) return name;
  std::string full = absolute.lexically_normal().string();
  // Folding "dir/.." leaves a trailing separator the name itself did not have.
  if (full.size() > 1 && full.back() == '/' && name.back() != '/') full.pop_back();
  return full;
}

bool QtFiles::Exists(const std::string& path) const {
  if (path.empty()) return false;
  std::error_code error;
  return std::filesystem::exists(SystemFileName(path), error) && !error;
}

bool QtFiles::InUse(const std::string& path) const {
  // A fresh open file of our own: its lock request meets every other holder's lock.
  // O_NONBLOCK keeps a FIFO from waiting for a writer.
  const int fd = ::open(SystemFileName(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);  // also drops the lock when it was taken
  return held;
}

int QtFiles::OpenLocked(const std::string& path, int* error) {
  const int fd = ::open(SystemFileName(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
  if (error != nullptr) *error = errno;
  if (fd >= 0) ::close(fd);
  return -1;
}

void QtFiles::CloseLocked(int handle) {
  if (handle >= 0) ::close(handle);
}

}  // namespace zel
