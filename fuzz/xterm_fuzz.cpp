// Random host bytes through the receive path into the xterm emulation: UTF-8 cut anywhere,
// sequences, strings and the alternate screen; runs and single bytes must end alike.
#include "emulation_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return zel::fuzz::RunEmulation(zel::terminal_types::kXterm, data, size);
}
