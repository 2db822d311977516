#include "transfer/control_file.h"

namespace zel::transfer {
namespace {

bool IsSeparator(char c) { return c == ' ' || c == ',' || c == ';'; }

}  // namespace

bool SkippedControlLine(std::string_view line) {
  const std::size_t end = line.find_last_not_of(' ');
  return end == std::string_view::npos || line[0] == '*';
}

std::vector<std::string> ControlLineWords(std::string_view line) {
  std::vector<std::string> words;
  if (SkippedControlLine(line)) return words;
  line = line.substr(0, line.find_last_not_of(' ') + 1);
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsSeparator(line[i])) ++i;
    if (i == line.size()) break;
    const std::size_t start = i;
    while (i < line.size() && !IsSeparator(line[i])) ++i;
    words.emplace_back(line.substr(start, std::min(i - start, kMaxControlWord)));
  }
  return words;
}

bool ControlFile::Open(const std::string& name) {
  Close();
  active_ = OpenTextSource(name, source_) == 0 && !source_.FromResources();
  if (!active_) CloseTextSource(source_);
  return active_;
}

void ControlFile::Close() {
  CloseTextSource(source_);
  active_ = false;
  words_.clear();
  next_ = 0;
}

bool ControlFile::NextEntry(bool newLine, std::string* word) {
  word->clear();
  if (!active_) return false;
  if (newLine) {
    words_.clear();
    next_ = 0;
    while (words_.empty()) {
      const std::string line = ReadLine(source_);
      if (source_.AtEnd() && line.empty()) {
        Close();
        return false;
      }
      words_ = ControlLineWords(line);
    }
  }
  if (next_ < words_.size()) *word = words_[next_++];
  return true;
}

}  // namespace zel::transfer
