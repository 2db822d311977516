#include "terminal/host_writes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/windows1252.h"
#include "terminal/file_names.h"
#include "terminal/text_helpers.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

constexpr mode_t kExecutable = S_IXUSR | S_IXGRP | S_IXOTH;

// The error of a failed call, never 0 (a failed call that set no error number is EIO).
int ErrorNumber() { return errno != 0 ? errno : EIO; }

// Closes a folder descriptor of the walk (never the working folder's placeholder).
void CloseFolder(int folder) {
  if (folder != AT_FDCWD) ::close(folder);
}

// Plain ASCII without "\": a prefix that reads the same in the program's world and on disk.
bool PlainPrefix(const std::string& text) {
  for (const char c : text) {
    if (c < ' ' || c > '~' || c == '\\') return false;
  }
  return true;
}

// Opens the folders of a path one after another without following a link; the last
// folder's descriptor, or -1 with errno set.
int OpenFolders(const std::vector<std::string>& folders) {
  int folder = AT_FDCWD;
  for (const std::string& part : folders) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      CloseFolder(folder);
      errno = EPERM;
      return -1;
    }
    const int next =
        ::openat(folder, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    int error = errno;
    if (next < 0 && error == ENOTDIR) {
      // O_DIRECTORY answers a link to a folder as "not a folder": say what it is.
      struct stat info {};
      if (::fstatat(folder, part.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISLNK(info.st_mode)) {
        error = ELOOP;
      }
    }
    CloseFolder(folder);
    if (next < 0) {
      errno = error;
      return -1;
    }
    folder = next;
  }
  return folder;
}

// The file in its folder: one already there first, so that only a file made new counts as
// one the host made. O_NONBLOCK: a pipe planted under the name must not hold the program
// waiting for a reader.
int OpenInFolder(int folder, const std::string& name, bool append, HostWrites* writes,
                 bool* made) {
  const int flags = O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK |
                    (append ? O_APPEND : 0);
  *made = false;
  int fd = ::openat(folder, name.c_str(), flags);
  if (fd >= 0 || errno != ENOENT || append) return fd;
  if (writes != nullptr && !writes->MayMakeFile()) {
    errno = EDQUOT;
    return -1;
  }
  fd = ::openat(folder, name.c_str(), flags | O_CREAT | O_EXCL, 0666);
  if (fd >= 0) {
    *made = true;
    return fd;
  }
  // Made by someone else meanwhile: opened as one already there, by the same checks.
  return errno == EEXIST ? ::openat(folder, name.c_str(), flags) : -1;
}

// The checks on the file opened; 0 or the error. An existing file is truncated only here.
int CheckOpened(int fd, const struct stat& info, bool append, bool made) {
  if (S_ISDIR(info.st_mode)) return EISDIR;
  if (!S_ISREG(info.st_mode)) return EINVAL;
  if (info.st_nlink > 1) return EMLINK;
  // An executable the host wrote would run its text as commands.
  if (!made && (info.st_mode & kExecutable) != 0) return EACCES;
  if (!append && ::ftruncate(fd, 0) != 0) return ErrorNumber();
  if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) return ErrorNumber();
  return 0;
}

}  // namespace

// ---------------------------------------------------------------- HostWrites

void HostWrites::SetNotices(HostWriteNotices* notices) {
  notices_ = notices != nullptr ? notices : &noNotices_;
}

std::optional<std::string> HostWrites::FolderPrefix() const {
  if (homeFolder_.empty()) return std::string();
  std::error_code error;
  const fs::path home = fs::canonical(homeFolder_, error);
  if (error) return std::string();  // no home folder on this machine: nothing to keep apart
  const fs::path here = fs::canonical(fs::current_path(error), error);
  if (error) return std::nullopt;
  const fs::path relative = home.lexically_relative(here);
  if (relative.empty() || *relative.begin() == "..") return std::string();
  const std::string prefix =
      relative == "." ? std::string(kHostFolder) + "/"
                      : relative.string() + "/" + kHostFolder + "/";
  if (!PlainPrefix(prefix)) return std::nullopt;
  return prefix;
}

void HostWrites::MakeFolder() const {
  const std::optional<std::string> prefix = FolderPrefix();
  if (!prefix || prefix->empty()) return;
  // Only the last step is made: the folders above it are the user's.
  ::mkdir(prefix->substr(0, prefix->size() - 1).c_str(), 0700);
}

void HostWrites::StartSession() {
  filesMade_ = 0;
  bytes_ = 0;
  stopped_ = false;
}

bool HostWrites::MayMakeFile() {
  if (stopped_) return false;
  if (filesMade_ < MaxFiles()) return true;
  Stop("Host files stopped: " + std::to_string(MaxFiles()) + " files made (HOSTMAXFILES).");
  return false;
}

bool HostWrites::MayWrite(std::size_t bytes) {
  if (stopped_) return false;
  if (bytes_ + static_cast<std::int64_t>(bytes) <= MaxBytes()) {
    bytes_ += static_cast<std::int64_t>(bytes);
    return true;
  }
  Stop("Host files stopped: " + std::to_string(MaxBytes() / kMegabyte) +
       " MB written (HOSTMAXMB).");
  return false;
}

void HostWrites::Opened(dev_t device, ino_t inode, bool made) {
  if (made) ++filesMade_;
  written_.insert({device, inode});
}

void HostWrites::Stop(const std::string& text) {
  stopped_ = true;
  // Short enough for the error window; the rest of the session writes nothing for the host.
  notices_->HostWritesStopped(text + " Yours go on.");
}

bool HostWrites::Wrote(const std::string& name) const {
  if (written_.empty() || name.empty()) return false;
  struct stat info {};
  if (::stat(SystemFileName(NativeFileName(name)).c_str(), &info) != 0) return false;
  return written_.count({info.st_dev, info.st_ino}) != 0;
}

// ---------------------------------------------------------------- the confined open

int OpenConfinedForWriting(const std::string& path, bool append, HostWrites* writes) {
  if (path.empty() || path[0] == '/') {
    errno = EPERM;
    return -1;
  }
  std::vector<std::string> parts = SplitAt(path, '/');
  const std::string fileName = parts.back();
  parts.pop_back();
  if (fileName.empty() || fileName == "." || fileName == "..") {
    errno = EISDIR;
    return -1;
  }
  const int folder = OpenFolders(parts);
  if (folder == -1) return -1;
  bool made = false;
  const int fd = OpenInFolder(folder, fileName, append, writes, &made);
  const int openError = errno;
  CloseFolder(folder);
  if (fd < 0) {
    errno = openError;
    return -1;
  }
  struct stat info {};
  const int error = ::fstat(fd, &info) != 0 ? ErrorNumber() : CheckOpened(fd, info, append, made);
  if (error != 0) {
    ::close(fd);
    errno = error;
    return -1;
  }
  if (writes != nullptr) writes->Opened(info.st_dev, info.st_ino, made);
  return fd;
}

}  // namespace zel
