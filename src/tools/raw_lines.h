#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace zel {

// A line reader that hands out every byte of a line as it stands: leading blanks and empty
// lines are data here (a recording of host data, the keys of a macro), where TextSource, the
// reader of the program's text formats, drops them. A line ends at LF, CR LF or a lone CR.
// Only a plain file opens (a pipe or a device would hold the program), and a line longer than
// kMaxPiece is handed out in pieces, so that no read fills the memory.
class RawLineReader {
 public:
  static constexpr std::size_t kMaxPiece = 65536;

  RawLineReader() = default;
  ~RawLineReader() { Close(); }
  RawLineReader(const RawLineReader&) = delete;
  RawLineReader& operator=(const RawLineReader&) = delete;

  // 0, or the system's error number (ENOENT, EISDIR, EINVAL for a pipe or a device, ...).
  int Open(const std::string& name);
  bool IsOpen() const { return file_ != nullptr; }
  void Close();
  // The next line without its end; nullopt at the end of the file. A file that ends without a
  // line end has its last line all the same.
  std::optional<std::string> NextLine();

 private:
  std::FILE* file_ = nullptr;
};

// The first line of a plain file as it stands, at most maxBytes of it; nullopt when the file
// does not open as a plain file. An empty file gives the empty line.
std::optional<std::string> ReadFirstLine(const std::string& name, std::size_t maxBytes);

// Every byte of a plain file; nullopt when it does not open as one or is longer than maxBytes.
std::optional<std::vector<std::uint8_t>> ReadPlainFileBytes(const std::string& name,
                                                            std::size_t maxBytes);

}  // namespace zel
