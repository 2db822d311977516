// Reads arbitrary bytes as a text file and as a string table through the text source: no
// input may crash it, hang it, return a line with a line end, or read past the end.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/string_resources.h"
#include "terminal/text_helpers.h"
#include "terminal/text_source.h"

namespace {

// One scratch file for the whole run, rewritten by every input.
const std::string& ScratchFile() {
  static const std::string path = [] {
    std::string pattern = "/tmp/zel-fuzz-text-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd >= 0) ::close(fd);
    return pattern;
  }();
  return path;
}

void ReadToEnd(zel::TextSource& source) {
  // Every line takes at least one input byte or one string number.
  for (int guard = 0; guard < 70000 && !source.AtEnd(); ++guard) {
    const std::string line = zel::ReadLine(source);
    if (line.find_first_of("\r\n") != std::string::npos) std::abort();
    if (!source.FromResources() && !line.empty() && (line[0] == ' ' || line[0] == '\t')) {
      std::abort();
    }
  }
  if (!source.AtEnd()) std::abort();
  zel::CloseTextSource(source);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  if (std::FILE* file = std::fopen(ScratchFile().c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    zel::TextSource source;
    if (zel::OpenTextSource(ScratchFile(), source) == 0) ReadToEnd(source);
  }

  // The same bytes as a string table: entries split at NUL, each numbered by its first two
  // bytes; the first entry's text is the name opened.
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= bytes.size() && parts.size() < 64) {
    const std::size_t end = std::min(bytes.find('\0', start), bytes.size());
    parts.emplace_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  std::vector<zel::StringResource> table;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    if (parts[i].size() < 2) continue;
    const auto id = static_cast<std::uint16_t>(static_cast<std::uint8_t>(parts[i][0]) << 8 |
                                               static_cast<std::uint8_t>(parts[i][1]));
    table.push_back({id, std::string_view(parts[i]).substr(2)});
  }
  // Only names that open the table: any other name would be opened as a file.
  const zel::StringResources strings(table);
  const int number = zel::TextToNumber(parts.front());
  if (number <= 0 || number > 0xFFFF || strings.Text(number).empty()) return 0;
  zel::TextSource resources(strings);
  if (zel::OpenTextSource(parts.front(), resources) != 0 || !resources.FromResources()) {
    std::abort();
  }
  ReadToEnd(resources);
  return 0;
}
