/*
 * Writes two diagnostic text files: a byte-by-byte dump of line traffic and a line-oriented
 * network trace. Both classes get their stream from an opener at Start and release it at Stop;
 * with no stream, writes do nothing. The dump also tracks its column, so that event lines never
 * run into bytes already on a line.
 */
#include "comm/data_dump.h"

#include <fstream>
#include <ostream>

namespace zel {
namespace {

// Text files here end their lines with LF alone, as the system's text files do.
constexpr char kLineEnd = '\n';

void PutDecimal(std::ostream& out, unsigned value) {
  out << '<' << value << '>';
}

}  // namespace

std::unique_ptr<std::ostream> CreateInWorkingDirectory(const std::string& name) {
  // Binary mode keeps bytes and line ends from being translated.
  auto file = std::make_unique<std::ofstream>(name, std::ios::binary | std::ios::trunc);
  if (!file->is_open()) return nullptr;
  return file;
}

// ---------------------------------------------------------------- DataDump

DataDump::DataDump(DumpFileOpener opener) : opener_(std::move(opener)) {}

DataDump::~DataDump() = default;

void DataDump::Start() {
  file_ = opener_ ? opener_(kFileName) : nullptr;
  on_ = true;
  column_ = 0;
  // The total stays readable after Stop, until the next Start clears it.
  bytes_ = 0;
}

void DataDump::Stop() {
  if (file_ != nullptr) {
    *file_ << kLineEnd << "L\xE4ste totalt " << bytes_ << " tecken" << kLineEnd;
    file_->flush();
    file_.reset();
  }
  on_ = false;
}

// Needs an open file; callers test file_ first.
void DataDump::LineEnd() {
  // Each finished line reaches the file at once, so the dump can be followed while it grows.
  file_->put(kLineEnd);
  file_->flush();
  column_ = 0;
}

void DataDump::Byte(std::uint8_t byte) {
  if (file_ == nullptr) return;
  ++bytes_;
  switch (byte) {
    case 27:
      *file_ << "<esc>";
      break;
    case 10:
      *file_ << "<lf>";
      break;
    case 13:
      *file_ << "<cr>";
      LineEnd();
      // Returning here skips the column count, so the new line starts at 0 and not at 1.
      return;
    default:
      if (byte >= 32) {
        file_->put(static_cast<char>(byte));
      } else {
        PutDecimal(*file_, byte);
      }
  }
  // The column counts bytes, not characters written: "<esc>" counts as one. The 121st byte on a
  // line brings the end.
  if (++column_ > kMaxColumn) LineEnd();
}

void DataDump::EventLine(std::string_view text) {
  if (file_ == nullptr) return;
  if (column_ > 0) LineEnd();
  file_->write(text.data(), static_cast<std::streamsize>(text.size()));
  LineEnd();
}

void DataDump::EndStartedLine() {
  if (file_ != nullptr && column_ > 0) LineEnd();
}

// ---------------------------------------------------------------- NetTrace

NetTrace::NetTrace(DumpFileOpener opener) : opener_(std::move(opener)) {}

NetTrace::~NetTrace() = default;

void NetTrace::Start() { file_ = opener_ ? opener_(kFileName) : nullptr; }

void NetTrace::Stop() {
  if (file_ != nullptr) file_->flush();
  file_.reset();
}

void NetTrace::Line(std::string_view text) {
  if (file_ == nullptr) return;
  file_->write(text.data(), static_cast<std::streamsize>(text.size()));
  file_->put(kLineEnd);
  file_->flush();
}

void NetTrace::Bytes(const std::uint8_t* bytes, std::size_t count, int breakEvery) {
  if (file_ == nullptr) return;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t byte = bytes[i];
    if (byte >= 32 && byte <= 240) {
      file_->put(static_cast<char>(byte));
    } else {
      PutDecimal(*file_, byte);
    }
    if (breakEvery > 0 && (i + 1) % static_cast<std::size_t>(breakEvery) == 0) {
      file_->put(kLineEnd);
    }
  }
  // Closes a last line that the loop left open. With breakEvery 50, 120 bytes give lines of 50, 50
  // and 20, while 100 bytes end in the loop and get no extra blank line. Testing breakEvery <= 0
  // first avoids a division by zero.
  if (count > 0 && (breakEvery <= 0 || count % static_cast<std::size_t>(breakEvery) != 0)) {
    file_->put(kLineEnd);
  }
  file_->flush();
}

}  // namespace zel
