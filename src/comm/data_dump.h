#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

namespace zel {

// Creates a text file anew by name; nullptr when it cannot be created. The default creates it
// in the working directory.
using DumpFileOpener = std::function<std::unique_ptr<std::ostream>(const std::string& name)>;
std::unique_ptr<std::ostream> CreateInWorkingDirectory(const std::string& name);

// The data dump "ZelDump": every byte received from and sent to the line, in arrival order
// and without a mark of direction, plus the network's event lines. Write errors are ignored.
class DataDump {
 public:
  static constexpr const char* kFileName = "ZelDump";
  static constexpr int kMaxColumn = 120;

  explicit DataDump(DumpFileOpener opener = CreateInWorkingDirectory);
  ~DataDump();
  DataDump(const DataDump&) = delete;
  DataDump& operator=(const DataDump&) = delete;

  // On even when the file could not be created (then nothing is written).
  bool On() const { return on_; }
  void Start();
  // Ends the file with the line of the byte total and closes it.
  void Stop();

  // A byte of 32 or more as itself, ESC as "<esc>", LF as "<lf>", CR as "<cr>" and a line
  // end, any other as "<" decimal ">"; a line end once the column passes 120.
  void Byte(std::uint8_t byte);
  // A line of its own, after a line end when the current line has bytes.
  void EventLine(std::string_view text);
  // A line end when the current line has bytes.
  void EndStartedLine();

  std::uint32_t ByteCount() const { return bytes_; }

 private:
  void LineEnd();

  DumpFileOpener opener_;
  std::unique_ptr<std::ostream> file_;
  bool on_ = false;
  int column_ = 0;
  std::uint32_t bytes_ = 0;
};

// The network trace "NetDump": one text line per traced step of the network line.
class NetTrace {
 public:
  static constexpr const char* kFileName = "NetDump";

  explicit NetTrace(DumpFileOpener opener = CreateInWorkingDirectory);
  ~NetTrace();
  NetTrace(const NetTrace&) = delete;
  NetTrace& operator=(const NetTrace&) = delete;

  bool Open() const { return file_ != nullptr; }
  void Start();
  void Stop();
  void Line(std::string_view text);
  // Bytes from 32 to 240 as themselves, others as "<" decimal ">"; with breakEvery above 0 a
  // line end after every breakEvery bytes and after the last, otherwise one line.
  void Bytes(const std::uint8_t* bytes, std::size_t count, int breakEvery);

 private:
  DumpFileOpener opener_;
  std::unique_ptr<std::ostream> file_;
};

}  // namespace zel
