#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/text_source.h"

namespace zel {

class HostFileRule;
class HostWrites;

namespace transfer {

// The PC file an upload sends, record by record: text lines (LF or CR LF ends, the end not
// part of the record), or in block mode pieces of a fixed length, line ends and all. Only a
// plain file is read, so that a pipe or a device named instead never holds the program.
class PcFileReader {
 public:
  static constexpr std::size_t kBufferSize = 65536;

  PcFileReader() = default;
  ~PcFileReader() { Close(); }
  PcFileReader(const PcFileReader&) = delete;
  PcFileReader& operator=(const PcFileReader&) = delete;

  // name: Windows-1252, "\" or "/" between folders. False when it cannot be read as a plain
  // file.
  bool Open(const std::string& name);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  std::int64_t Size() const { return size_; }
  // The bytes of the file taken so far, line ends included.
  std::int64_t Position() const { return taken_; }
  // The next record: blockLength 0 reads a text line (a line longer than the longest record
  // comes in pieces), otherwise that many bytes (fewer at the end). False at the end of the
  // file or when a read fails (Failed).
  bool NextRecord(std::size_t blockLength, std::string* record);
  bool Failed() const { return failed_; }

 private:
  // The next byte, or -1 at the end or on a failure.
  int NextByte();
  int PeekByte();
  bool Fill();

  int fd_ = -1;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t fill_ = 0;
  bool failed_ = false;
  std::int64_t size_ = 0;
  std::int64_t taken_ = 0;
};

// The PC file a download writes. The records go to a file beside it whose name says that it
// is not complete (the name and ".partial"), and only a download that ends normally moves it
// into place: a failed or cancelled download leaves a file of that name as it was, and the
// data that came is kept under the partial name (an empty one is removed). A name that is a
// device or a pipe of the user's is written as it is.
class PcFileWriter {
 public:
  static constexpr const char* kPartialSuffix = ".partial";
  static constexpr std::size_t kBufferSize = 65536;

  PcFileWriter() = default;
  ~PcFileWriter();
  PcFileWriter(const PcFileWriter&) = delete;
  PcFileWriter& operator=(const PcFileWriter&) = delete;

  // name: Windows-1252. rule Confined: a host's name as the host-file rule placed it (in the
  // host folder), whose partial file must pass the rule as well; hostRule may be null then
  // (no names in force). 0, or the system's error number (-1 when the rule refused the
  // partial name).
  int Create(const std::string& name, WriteRule rule, const HostFileRule* hostRule);
  // The host's limits and record for the files made with WriteRule::Confined (null: none).
  void SetHostWrites(HostWrites* writes) { source_.SetHostWrites(writes); }
  bool IsOpen() const { return source_.IsOpen(); }
  // Appends bytes (kept in a buffer and written in pieces); false when a write failed.
  bool Write(std::string_view bytes);
  // The normal end: everything written, the file closed and moved into place. False when
  // that failed (the data then stays under the partial name).
  bool Commit();
  // Any other end: what came is written and closed under the partial name (removed when
  // nothing came).
  void Abandon();
  // The name the data is written under now, Windows-1252.
  const std::string& WritingName() const { return writing_; }
  // The name a complete download has.
  const std::string& Target() const { return target_; }
  bool Partial() const { return partial_; }
  std::int64_t BytesWritten() const { return written_; }

 private:
  bool FlushBuffer();
  // The file the partial file replaces: the name, or for the user's symbolic link the file
  // it leads to (its name must read back as it was made).
  std::string TargetName(const std::string& name, WriteRule rule) const;

  TextSource source_;
  std::string target_;   // Windows-1252
  std::string writing_;  // Windows-1252
  bool partial_ = false;
  std::string buffer_;
  std::int64_t written_ = 0;
  bool failed_ = false;
};

}  // namespace transfer
}  // namespace zel
