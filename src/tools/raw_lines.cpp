#include "tools/raw_lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/windows1252.h"
#include "terminal/file_names.h"

namespace zel {
namespace {

// Opens a plain file for reading without waiting: O_NONBLOCK keeps a FIFO from holding the
// open, and anything but a plain file is refused.
int OpenPlainFile(const std::string& name, std::FILE** file) {
  *file = nullptr;
  if (name.empty() || name.find('\0') != std::string::npos) return EINVAL;
  const std::string path = SystemFileName(NativeFileName(name));
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return errno != 0 ? errno : EIO;
  struct stat info {};
  int error = 0;
  if (::fstat(fd, &info) != 0) {
    error = errno != 0 ? errno : EIO;
  } else if (S_ISDIR(info.st_mode)) {
    error = EISDIR;
  } else if (!S_ISREG(info.st_mode)) {
    error = EINVAL;
  }
  if (error == 0 && ::fcntl(fd, F_SETFL, O_RDONLY) != 0) error = errno != 0 ? errno : EIO;
  if (error == 0) {
    *file = ::fdopen(fd, "rb");
    if (*file == nullptr) error = errno != 0 ? errno : EIO;
  }
  if (error != 0) ::close(fd);
  return error;
}

}  // namespace

int RawLineReader::Open(const std::string& name) {
  Close();
  return OpenPlainFile(name, &file_);
}

void RawLineReader::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

std::optional<std::string> RawLineReader::NextLine() {
  if (file_ == nullptr) return std::nullopt;
  std::string line;
  for (;;) {
    const int c = std::getc(file_);
    if (c == EOF) {
      if (line.empty()) return std::nullopt;
      return line;
    }
    if (c == '\n') return line;
    if (c == '\r') {
      const int next = std::getc(file_);
      if (next != '\n' && next != EOF) std::ungetc(next, file_);
      return line;
    }
    line.push_back(static_cast<char>(c));
    if (line.size() >= kMaxPiece) return line;
  }
}

std::optional<std::string> ReadFirstLine(const std::string& name, std::size_t maxBytes) {
  std::FILE* file = nullptr;
  if (OpenPlainFile(name, &file) != 0) return std::nullopt;
  std::string line;
  for (int c = std::getc(file); c != EOF && c != '\n' && c != '\r'; c = std::getc(file)) {
    if (line.size() >= maxBytes) break;
    line.push_back(static_cast<char>(c));
  }
  std::fclose(file);
  return line;
}

std::optional<std::vector<std::uint8_t>> ReadPlainFileBytes(const std::string& name,
                                                            std::size_t maxBytes) {
  std::FILE* file = nullptr;
  if (OpenPlainFile(name, &file) != 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  std::uint8_t block[65536];
  bool fits = true;
  for (std::size_t got; fits && (got = std::fread(block, 1, sizeof block, file)) > 0;) {
    fits = bytes.size() + got <= maxBytes;
    if (fits) bytes.insert(bytes.end(), block, block + got);
  }
  std::fclose(file);
  if (!fits) return std::nullopt;
  return bytes;
}

}  // namespace zel
