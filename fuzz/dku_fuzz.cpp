// Random host bytes through the receive path into the DKU emulation (the DKU7001 when the
// second byte is odd; CSI ? = h and CSI ? = l switch between the two).
#include "emulation_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace tt = zel::terminal_types;
  const int type = size > 1 && (data[1] & 1) != 0 ? tt::kDku7001 : tt::kDku7102;
  return zel::fuzz::RunEmulation(type, data, size);
}
