/*
 * Turns raw bytes into printable text by looking control bytes up in a table indexed by their
 * value. A "<" in the input is copied as it is, so the result cannot be turned back into the bytes
 * with certainty.
 */
#include "readable.h"

#include <array>
#include <cstdio>

namespace zel::gcoshost {

std::string Readable(std::string_view bytes) {
  static constexpr std::array<std::string_view, 32> kNames = {
      "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",
      "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
      "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    // Where char is signed, a byte such as 0x9B would be negative and miss the 0x80 test; with the
    // cast it prints as <x9B>.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < kNames.size()) {
      out += '<';
      out += kNames[byte];
      out += '>';
    } else if (byte == 0x7F) {
      out += "<DEL>";
    } else if (byte >= 0x80) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<x%02X>", byte);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace zel::gcoshost
