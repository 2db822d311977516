// Reads arbitrary bytes as a settings text, writes the record, reads that text back and
// writes it again: the two written texts must be the same (reading and writing reach a
// fixed point), with either reading option.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "settings/settings_file.h"

namespace {

std::string ReadAndWrite(std::string_view text, const zel::SettingsReadOptions& options) {
  zel::SettingsRecord record;
  zel::ParseSettingsText(text, record, options);
  return zel::FormatSettingsText(record);
}

void CheckFixedPoint(std::string_view bytes, bool buttonsFileOnCommandLine) {
  const zel::SettingsReadOptions options{buttonsFileOnCommandLine};
  const std::string first = ReadAndWrite(bytes, options);
  const std::string second = ReadAndWrite(first, options);
  if (first != second) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckFixedPoint(bytes, false);
  CheckFixedPoint(bytes, true);
  return 0;
}
