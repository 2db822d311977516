#include "settings/settings_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <span>
#include <string>
#include <system_error>
#include <utility>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/windows1252.h"
#include "terminal/text_helpers.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

// Gives the same first line as SettingsLines::Next would, but without moving a cursor, so that the
// line can be looked at and then still be read.
std::string_view FirstLine(std::string_view text) {
  return text.substr(0, std::min(text.find_first_of("\r\n"), text.size()));
}

// A number line as the reader takes it: optional leading blanks and sign, then digits only.
bool IsSettingsNumber(std::string_view line) {
  // Only spaces count as leading blanks, and nothing may follow the digits: "  -12" passes, while
  // "9600 " with a trailing space, a lone "+" and a line of blanks do not.
  std::size_t i = line.find_first_not_of(' ');
  if (i == std::string_view::npos) return false;
  if (line[i] == '-' || line[i] == '+') ++i;
  if (i >= line.size()) return false;
  return std::all_of(line.begin() + static_cast<std::ptrdiff_t>(i), line.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

// --- files

// The name whole, as the file system takes it; a name longer than any path opens nothing.
std::string CutName(const std::string& name) {
  // The length is measured on the name as given, before SystemFileName converts it.
  return name.size() > SettingsFile::kMaxName ? std::string() : SystemFileName(name);
}

std::string SystemReason(int error) { return std::generic_category().message(error); }

// Why a file cannot be a settings file as it is on disk, empty when it can: only a regular
// file of reasonable size is read (a FIFO or a device could block or never end).
std::string UnusableFileReason(const std::string& path) {
  std::error_code error;
  // This follows symbolic links, so a link to a regular file is accepted. The error is tested
  // first, because a failed call tells nothing useful about the type.
  const fs::file_status status = fs::status(path, error);
  if (error) return SystemReason(error.value());
  if (fs::is_directory(status)) return "it is a folder";
  if (!fs::is_regular_file(status)) return "it is not a regular file";
  const std::uintmax_t size = fs::file_size(path, error);
  if (error) return SystemReason(error.value());
  if (size > SettingsFile::kMaxFileBytes) return "it is larger than 16 MB";
  return {};
}

// The whole of the file, or why not.
std::string ReadWholeFile(const std::string& path, std::string& text) {
  // Returns an empty string on success and the reason otherwise. After a failed read the text may
  // hold a part of the file, so callers must look at the result first.
  if (std::string why = UnusableFileReason(path); !why.empty()) return why;
  // The path may have changed since the check. O_NONBLOCK keeps the open from waiting on a FIFO,
  // and O_NOCTTY keeps a terminal from becoming the controlling one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return SystemReason(errno);
  text.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    // A signal interrupted the read before any data came; it is simply tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // Saved before the close, which may set errno itself.
      const int readError = errno;
      ::close(fd);
      return SystemReason(readError);
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    // The size checked earlier can be out of date if the file grows while it is read, so the limit
    // is applied again to what has arrived.
    if (text.size() > SettingsFile::kMaxFileBytes) {
      ::close(fd);
      return "it is larger than 16 MB";
    }
  }
  ::close(fd);
  return {};
}

// The file a write replaces: through a symbolic link its target, so that the link stays.
fs::path ReplacedFile(const std::string& path) {
  std::error_code error;
  if (!fs::is_symlink(path, error)) return path;
  // The weak form also resolves a link whose target does not exist yet, so the target is created
  // and the link kept. If it cannot be resolved, the path itself is used.
  const fs::path target = fs::weakly_canonical(path, error);
  return error ? fs::path(path) : target;
}

void RemoveIfFile(const fs::path& path) {
  std::error_code error;
  // Looks at the entry itself and not through a link, so a link is removed and its target left
  // alone. Folders and other kinds of entry stay.
  const fs::file_status status = fs::symlink_status(path, error);
  if (fs::is_regular_file(status) || fs::is_symlink(status)) fs::remove(path, error);
}

// The old file's permissions, which the new file is made with from the start, so that a
// private settings file is never readable by others, not even for a moment.
std::optional<mode_t> OldFileMode(const fs::path& old) {
  struct stat status {};
  // The mask drops the file type bits and keeps the permissions with the set-id and sticky bits. A
  // file that does not exist gives nullopt, which WriteWholeFile takes as a new file.
  if (::stat(old.c_str(), &status) == 0) return status.st_mode & 07777;
  return std::nullopt;
}

// A write may take only part of the data: of 10 bytes the first call may take 4, and the next one
// starts at byte 4 with 6 left. A result of 0 counts as failure, since repeating it could go on
// forever.
bool WriteAll(int fd, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

// The new text in a file of its own, on the disk before it is renamed over the old one, so
// that a crash leaves either the old file or the whole new one.
bool WriteWholeFile(const fs::path& path, const std::string& text,
                    std::optional<mode_t> oldMode) {
  // Has to come before the open, because O_EXCL refuses a name that already exists.
  RemoveIfFile(path);  // a stale file or link of an earlier attempt
  // A new file gets the usual permissions of new files (the creation mask applies).
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        oldMode.value_or(0666));
  if (fd < 0) return false;
  // The creation mask cut the mode asked for; the old file's own permissions are kept whole.
  if (oldMode) ::fchmod(fd, *oldMode);
  const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
  // The close stands first so that it is done even when writing failed; its own error also makes
  // the result false.
  return ::close(fd) == 0 && written;
}

bool RenameOver(const fs::path& from, const fs::path& to) {
  std::error_code error;
  fs::rename(from, to, error);
  if (error) return false;
  // The rename itself reaches the disk with the folder.
  const fs::path folder = to.has_parent_path() ? to.parent_path() : fs::path(".");
  // Syncing the folder is done as far as possible and does not change the result, because by now
  // the new file is already in place.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  return true;
}

}  // namespace

void ParseSettingsText(std::string_view text, SettingsRecord& record,
                       const SettingsReadOptions& options) {
  record.maximised = false;
  record.minimised = false;
  record.scrollBars = false;
  record.backspace = kBackspaceByTerminalType;
  // What a host may do is each file's own: a file that does not name it has the defaults.
  record.hostMaxFiles = 0;
  record.hostMaxMegabytes = 0;
  record.hostClipboard = false;
  // So are the connection's protocol and the serial devices.
  record.netProtocol = kNetByPort;
  record.serialDevices = {};
  // The scroll-back window collects, and shows at start, only when the file says so.
  record.scrollBack.enabled = false;
  record.scrollBack.shownAtStart = false;
  SettingsLines lines(text);
  if (lines.AtEnd()) return;
  ReadContext context{lines, record, options};
  // A file that lost its first line starts with a keyword: that keyword is read as such, and
  // the line speed stays as it was (the writer puts the proper first line back).
  if (!FindSettingsKeyword(FirstLine(text))) record.lineSpeed = context.Number();
  while (!lines.AtEnd()) {
    int which = 0;
    if (const SettingRow* row = FindSettingsKeyword(lines.Next(), &which)) {
      row->read(context, which);
    }
  }
}

bool LooksLikeSettingsText(std::string_view text) {
  if (text.empty()) return true;  // an empty file is filled at the end of the session
  const std::string_view first = FirstLine(text);
  return FindSettingsKeyword(first) != nullptr || IsSettingsNumber(first);
}

std::string FormatSettingsText(const SettingsRecord& record, const KeptRowTexts& kept) {
  SettingsWriter writer;
  writer.Number(record.lineSpeed);
  std::string text = writer.Take();
  const std::span<const SettingRow> rows = SettingsTable();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto found = kept.find(i);
    text += found != kept.end() ? found->second : RowText(rows[i], record);
  }
  return text;
}

// On success the lock stays held until Release or the next Read or Write. On failure no lock is
// left, and the record is untouched, as parsing starts only after the last check. The reason goes
// to problem when that is not null.
bool SettingsFile::Read(const std::string& name, SettingsRecord& record,
                        const SettingsReadOptions& options, std::string* problem) {
  const std::string path = CutName(name);
  const auto fail = [&](std::string why) {
    Release();
    if (problem != nullptr) *problem = std::move(why);
    return false;
  };
  Release();
  // Looked at before it is opened: opening a FIFO or a device could do anything.
  if (std::string why = UnusableFileReason(path); !why.empty()) return fail(std::move(why));
  // Locked before the text is loaded, so that the lock already covers the content that is parsed.
  if (!TakeLock(path)) return fail(kLockedReason);
  std::string text;
  if (std::string why = ReadWholeFile(path, text); !why.empty()) return fail(std::move(why));
  if (!LooksLikeSettingsText(text)) return fail(kNotSettingsReason);
  ParseSettingsText(text, record, options);
  return true;
}

bool SettingsFile::Write(const std::string& name, const SettingsRecord& record,
                         const KeptRowTexts& kept) {
  const std::string path = CutName(name);
  if (InUse(path)) return false;
  const fs::path target = ReplacedFile(path);
  fs::path fresh = target;
  fresh += std::string(kNewFileSuffix);
  if (!WriteWholeFile(fresh, FormatSettingsText(record, kept), OldFileMode(target))) {
    RemoveIfFile(fresh);
    return false;
  }
  // The lock guards the old file only; after the rename it is taken on the new one.
  const bool relock = Locked();
  const std::string previousLock = lockedPath_;
  Release();
  if (!RenameOver(fresh, target)) {
    RemoveIfFile(fresh);
    if (relock) TakeLock(previousLock);
    return false;
  }
  if (relock) TakeLock(path);
  return true;
}

// The own lock is checked first, and files_ is asked only when this object does not hold the file
// itself.
bool SettingsFile::InUse(const std::string& name) const {
  const std::string path = CutName(name);
  return !HoldsLockOn(path) && files_.InUse(path);
}

// May be called with nothing held: lock_ is then below 0 and nothing is closed. Setting it to -1
// keeps a second call from closing the same lock again.
void SettingsFile::Release() {
  if (lock_ >= 0) files_.CloseLocked(lock_);
  lock_ = -1;
  lockedPath_.clear();
}

// Gives up the earlier lock first, so one object holds at most one, and a failed attempt leaves it
// with none. The full path is kept for HoldsLockOn to compare with.
bool SettingsFile::TakeLock(const std::string& path) {
  Release();
  lock_ = files_.OpenLocked(path, nullptr);
  lockedPath_ = lock_ >= 0 ? files_.FullPath(path) : std::string();
  return lock_ >= 0;
}

bool SettingsFile::HoldsLockOn(const std::string& path) const {
  return Locked() && files_.FullPath(path) == lockedPath_;
}

}  // namespace zel
