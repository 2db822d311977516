// Random host bytes through the receive path into the 5250 emulation.
#include "emulation_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return zel::fuzz::RunEmulation(zel::terminal_types::k5250, data, size);
}
