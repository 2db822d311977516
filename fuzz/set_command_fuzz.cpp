// Reads arbitrary bytes as the text of a SET command (the first byte chooses the options and
// the origin) over settings that a second settings text gives: the pending values must stay
// in their ranges, a host's command must leave the port as it was, and the word reader must
// end with words of at most 80 characters that hold no separator.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

#include "settings/set_command.h"
#include "settings/settings_file.h"

namespace {

void CheckWords(std::string_view text) {
  zel::SetWordReader words(text);
  std::size_t count = 0;
  while (std::optional<std::string> word = words.Next()) {
    if (word->size() > zel::SetWordReader::kMaxWord) std::abort();
    if (word->find_first_of(" ,;") != std::string::npos) std::abort();
    if (++count > text.size() + 1) std::abort();  // every word takes at least one character
  }
}

// What the command changed is in range.
void CheckRanges(const zel::SettingsRecord& before, const zel::SettingsRecord& p) {
  if (p.terminalLines != before.terminalLines || p.terminalColumns != before.terminalColumns) {
    if (p.terminalLines < 1 || p.terminalColumns < 1 || p.terminalColumns > 255) std::abort();
    if (static_cast<long long>(p.terminalLines) * p.terminalColumns >= 32768) std::abort();
  }
  for (const auto member : {&zel::SettingsMargins::top, &zel::SettingsMargins::left,
                            &zel::SettingsMargins::right, &zel::SettingsMargins::bottom}) {
    if (p.margins.*member != before.margins.*member && p.margins.*member < 0) std::abort();
  }
  if (p.fontPoints != before.fontPoints && (p.fontPoints < 1 || p.fontPoints > 24)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  // Text after a NUL is the settings the command starts from.
  zel::SettingsRecord before;
  if (const std::size_t nul = bytes.find('\0'); nul != std::string_view::npos) {
    zel::ParseSettingsText(bytes.substr(nul + 1), before);
    bytes = bytes.substr(0, nul);
  }
  CheckWords(bytes);
  zel::SetOnlySwitches switches;
  const zel::SetOptions options{(mode & 1) != 0, (mode & 2) != 0};
  const bool fromHost = (mode & 4) != 0;
  const zel::SetOutcome outcome = zel::ReadSetCommand(bytes, options, before, switches, fromHost);
  CheckRanges(before, outcome.pending);
  if (fromHost && outcome.pending.currentPort != before.currentPort) std::abort();
  return 0;
}
