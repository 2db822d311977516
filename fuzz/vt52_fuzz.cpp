// Random host bytes through the receive path into the VT52 emulation.
#include "emulation_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return zel::fuzz::RunEmulation(zel::terminal_types::kVt52, data, size);
}
