// Random host bytes through the receive path into the Videotex emulation; with an odd second
// byte through a national table that changes text bytes (mosaics must not change) and makes
// DEL a control byte.
#include "emulation_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const zel::ReceiveTable kNational = [] {
    zel::ReceiveTable table;
    table.bytes['#'] = 0xA3;
    table.bytes['@'] = 0xC9;
    table.bytes['['] = 0xC4;
    table.bytes['`'] = 0xE9;
    table.bytes['{'] = 0xE4;
    table.bytes[0x7F] = 0x01;
    return table;
  }();
  const bool national = size > 1 && (data[1] & 1) != 0;
  return zel::fuzz::RunEmulation(zel::terminal_types::kVideotex, data, size,
                                 national ? &kNational : nullptr);
}
