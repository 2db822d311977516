#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/text_source.h"

namespace zel::transfer {

// A control file drives a series of transfers, one a line: upload lines name the PC file and
// the host file, download lines add a third word, "Y" (its first letter, in any case) for a
// hex transfer. Empty lines and lines whose first character is "*" are skipped; words are
// separated by blanks, commas or semicolons, trailing blanks go, and a word has at most 80
// characters.
inline constexpr std::size_t kMaxControlWord = 80;

// True for a line the control file skips.
bool SkippedControlLine(std::string_view line);
// The words of a control-file line, in order.
std::vector<std::string> ControlLineWords(std::string_view line);

// The control file in use and its current line (ControlFile, ControlFileActive).
class ControlFile {
 public:
  ControlFile() = default;
  ControlFile(const ControlFile&) = delete;
  ControlFile& operator=(const ControlFile&) = delete;

  // Opens the file for reading; false (and not active) when it cannot be read.
  bool Open(const std::string& name);
  bool Active() const { return active_; }
  void Close();

  // NextControlEntry: with newLine, reads lines until one that is not skipped (the end of the
  // file or a read error closes the file, ends it and answers false); then the next word of
  // the current line, empty when it has no more.
  bool NextEntry(bool newLine, std::string* word);

 private:
  TextSource source_;
  bool active_ = false;
  std::vector<std::string> words_;
  std::size_t next_ = 0;
};

}  // namespace zel::transfer
