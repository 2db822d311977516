#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace zel {

// What the host's writing tells the user: once, when it reaches a limit.
class HostWriteNotices {
 public:
  virtual ~HostWriteNotices() = default;
  virtual void HostWritesStopped(const std::string& /*text*/) {}
};

// Where the host's files go, what the host has written and how much it may still write.
//
// Place: the host's file names are taken in the working folder, except when that is the
// user's home folder or a folder that holds it: then in a folder of their own, "ZelHost" in
// the home folder, so that no host reaches the home folder's own files.
//
// Limits: in a session the host makes at most `maxFiles` files and writes at most
// `maxMegabytes` megabytes, in all the files it writes (kept lines, script files, downloads,
// the print file). At either limit the host's writing stops for the rest of the session and
// the user is told once; the user's own files and writing are not counted and go on.
//
// Record: every file the host opened for writing in this run of the program (by its device
// and inode), so that none is ever read as settings, keys, buttons or macros, and a script
// file the host wrote runs as the host's, whoever starts it.
class HostWrites {
 public:
  static constexpr int kDefaultMaxFiles = 1000;
  static constexpr int kDefaultMaxMegabytes = 100;
  static constexpr std::int64_t kMegabyte = 1024 * 1024;
  static constexpr const char* kHostFolder = "ZelHost";

  // The settings "HOSTMAXFILES" and "HOSTMAXMB"; 0 or less: the default.
  int maxFiles = 0;
  int maxMegabytes = 0;

  // Null: nobody is told.
  void SetNotices(HostWriteNotices* notices);
  // The user's home folder (empty: none is known).
  void SetHomeFolder(std::string folder) { homeFolder_ = std::move(folder); }

  // --- place
  // What goes before a host's file name, relative to the working folder: empty in an
  // ordinary working folder, "ZelHost/" in the home folder, "user/ZelHost/" (and so on) in a
  // folder above it. nullopt when the host folder cannot be named plainly from here (a path
  // that is not plain ASCII): the host then has no files.
  std::optional<std::string> FolderPrefix() const;
  // Makes the host folder (for the user alone) when the prefix names one that is missing.
  void MakeFolder() const;

  // --- limits
  int MaxFiles() const { return maxFiles > 0 ? maxFiles : kDefaultMaxFiles; }
  std::int64_t MaxBytes() const {
    return static_cast<std::int64_t>(maxMegabytes > 0 ? maxMegabytes : kDefaultMaxMegabytes) *
           kMegabyte;
  }
  // A new session: files and bytes are counted afresh. The record stays.
  void StartSession();
  // False at the file limit, or once the host's writing has stopped (the user told once).
  bool MayMakeFile();
  // Counts the bytes; false, and nothing counted, when they would pass the byte limit or the
  // host's writing has stopped.
  bool MayWrite(std::size_t bytes);
  // A file opened for the host's writing (made new or already there): recorded, and counted
  // when made.
  void Opened(dev_t device, ino_t inode, bool made);
  bool Stopped() const { return stopped_; }
  int FilesMade() const { return filesMade_; }
  std::int64_t BytesWritten() const { return bytes_; }

  // --- record
  // True when the file a name opens (a name of the program's world, relative to the
  // working folder or absolute) is one the host wrote in this run of the program.
  bool Wrote(const std::string& name) const;

 private:
  void Stop(const std::string& text);

  HostWriteNotices noNotices_;
  HostWriteNotices* notices_ = &noNotices_;
  std::string homeFolder_;
  int filesMade_ = 0;
  std::int64_t bytes_ = 0;
  bool stopped_ = false;
  std::set<std::pair<dev_t, ino_t>> written_;
};

// Opens a relative path for the host's writing without following a link anywhere on the
// way: each folder is opened from the one before with O_NOFOLLOW, then the file in the last
// one. An existing file must be a plain file with one name and no execute permission; it is
// truncated only after those checks. With `writes`, a file is made new only while the host
// may make one (EDQUOT otherwise), and the file opened is recorded. The descriptor, or -1
// with errno set: ELOOP for a link, EMLINK for a file with other names, EACCES for an
// executable, EPERM for a name that leaves the folder.
int OpenConfinedForWriting(const std::string& path, bool append, HostWrites* writes);

}  // namespace zel
