// Trace files of every shape through the test host's trace parser: no crash, and what it
// accepts has whole commands.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "trace.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<zel::testhost::TraceCommand> commands;
  std::string error;
  if (!zel::testhost::ParseTrace(text, &commands, &error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  for (const auto& command : commands) {
    if (command.line < 1 || command.timeoutMs < 0 || command.count < 0) std::abort();
  }
  return 0;
}
