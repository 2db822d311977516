#include "transfer/pc_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/windows1252.h"
#include "script/host_files.h"
#include "terminal/file_names.h"
#include "transfer/record_protocol.h"

namespace zel::transfer {
namespace {

namespace fs = std::filesystem;

std::string SystemName(const std::string& name) { return SystemFileName(NativeFileName(name)); }

}  // namespace

// ---------------------------------------------------------------- reading

bool PcFileReader::Open(const std::string& name) {
  Close();
  failed_ = false;
  if (name.empty() || name.find('\0') != std::string::npos) return false;
  // O_NONBLOCK: a pipe under the name must not hold the open; it is refused below.
  const int fd = ::open(SystemName(name).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  size_ = static_cast<std::int64_t>(info.st_size);
  taken_ = 0;
  buffer_.resize(kBufferSize);
  pos_ = fill_ = 0;
  return true;
}

void PcFileReader::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool PcFileReader::Fill() {
  if (fd_ < 0 || failed_) return false;
  for (;;) {
    const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failed_ = true;
    pos_ = 0;
    fill_ = n > 0 ? static_cast<std::size_t>(n) : 0;
    return fill_ > 0;
  }
}

int PcFileReader::PeekByte() {
  if (pos_ == fill_ && !Fill()) return -1;
  return static_cast<unsigned char>(buffer_[pos_]);
}

int PcFileReader::NextByte() {
  const int c = PeekByte();
  if (c >= 0) {
    ++pos_;
    ++taken_;
  }
  return c;
}

bool PcFileReader::NextRecord(std::size_t blockLength, std::string* record) {
  record->clear();
  if (PeekByte() < 0) return false;
  if (blockLength > 0) {
    while (record->size() < blockLength) {
      const int c = NextByte();
      if (c < 0) break;
      record->push_back(static_cast<char>(c));
    }
    return !failed_ || !record->empty();
  }
  bool lineEnd = false;
  while (!lineEnd && record->size() < kMaxRecord && PeekByte() >= 0) {
    // The rest of the line as it lies in the buffer, at most the room the record has left.
    const std::size_t room = std::min(fill_ - pos_, kMaxRecord - record->size());
    const char* begin = buffer_.data() + pos_;
    const auto* end = static_cast<const char*>(std::memchr(begin, '\n', room));
    const std::size_t count = end != nullptr ? static_cast<std::size_t>(end - begin) : room;
    record->append(begin, count);
    lineEnd = end != nullptr;
    const std::size_t taken = count + (lineEnd ? 1 : 0);
    pos_ += taken;
    taken_ += static_cast<std::int64_t>(taken);
  }
  // A CR LF line end: the CR is no part of the line either.
  if (lineEnd && !record->empty() && record->back() == '\r') record->pop_back();
  return true;
}

// ---------------------------------------------------------------- writing

PcFileWriter::~PcFileWriter() {
  if (IsOpen()) Abandon();
}

std::string PcFileWriter::TargetName(const std::string& name, WriteRule rule) const {
  if (rule == WriteRule::Confined) return name;
  std::error_code error;
  const fs::path path(SystemName(name));
  if (!fs::is_symlink(fs::symlink_status(path, error))) return name;
  const fs::path resolved = fs::weakly_canonical(path, error);
  if (error) return name;
  const std::string back = Utf8ToWindows1252(resolved.string());
  return SystemName(back) == resolved.string() ? back : name;
}

int PcFileWriter::Create(const std::string& name, WriteRule rule, const HostFileRule* hostRule) {
  if (IsOpen()) Abandon();
  buffer_.clear();
  written_ = 0;
  failed_ = false;
  target_ = TargetName(name, rule);
  std::error_code error;
  const fs::file_status status = fs::status(SystemName(target_), error);
  // A device or a pipe the user named takes the data as it comes; it has nothing to keep.
  partial_ = rule == WriteRule::Confined || !fs::exists(status) || fs::is_regular_file(status);
  writing_ = partial_ ? target_ + kPartialSuffix : target_;
  if (partial_ && rule == WriteRule::Confined && hostRule != nullptr) {
    // The rule takes the host's own name, before it is placed in the host folder.
    const std::string folder = hostRule->HostName("");
    const std::string hostName =
        target_.compare(0, folder.size(), folder) == 0 ? target_.substr(folder.size()) : target_;
    if (hostRule->Check(hostName + kPartialSuffix, HostFileUse::Write) !=
        HostFileVerdict::Allowed) {
      return -1;
    }
  }
  return CreateTextFile(writing_, source_, rule);
}

bool PcFileWriter::FlushBuffer() {
  if (buffer_.empty() || failed_) return !failed_;
  failed_ = WriteText(source_, buffer_) != 0;
  if (!failed_) written_ += static_cast<std::int64_t>(buffer_.size());
  buffer_.clear();
  return !failed_;
}

bool PcFileWriter::Write(std::string_view bytes) {
  if (!IsOpen() || failed_) return false;
  buffer_.append(bytes);
  return buffer_.size() < kBufferSize || FlushBuffer();
}

bool PcFileWriter::Commit() {
  if (!IsOpen()) return false;
  const bool flushed = FlushBuffer();
  const bool closed = CloseTextSource(source_) == 0;
  if (!flushed || !closed) return false;
  if (!partial_) return true;
  const std::string from = SystemName(writing_);
  const std::string to = SystemName(target_);
  std::error_code error;
  // The file replaced keeps its permissions.
  const fs::file_status old = fs::status(to, error);
  if (!error && fs::is_regular_file(old)) fs::permissions(from, old.permissions(), error);
  return std::rename(from.c_str(), to.c_str()) == 0;
}

void PcFileWriter::Abandon() {
  if (!IsOpen()) return;
  FlushBuffer();
  CloseTextSource(source_);
  if (partial_ && written_ == 0) std::remove(SystemName(writing_).c_str());
}

}  // namespace zel::transfer
