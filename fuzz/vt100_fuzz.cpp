// Random host bytes through the receive path into the VT100 emulation (with colours when the
// second byte is odd; CSI ? 2 h takes it on to the VT52).
#include "emulation_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace tt = zel::terminal_types;
  const int type = size > 1 && (data[1] & 1) != 0 ? tt::kVt100Colour : tt::kVt100;
  return zel::fuzz::RunEmulation(type, data, size);
}
