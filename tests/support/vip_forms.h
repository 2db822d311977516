#pragma once

// Host bytes for VIP forms, as a GCOS host writes them: cursor addresses, field attributes
// and fields. Free of the test framework (the fuzz targets and benchmarks use it too).

#include <string>
#include <string_view>

namespace zel::test::vip {

inline constexpr std::string_view kFormState = "\x1b[h";
inline constexpr std::string_view kCharState = "\x1b[E";
inline constexpr std::string_view kBlockState = "\x1b[F";
inline constexpr std::string_view kTextState = "\x1b[l";
inline constexpr std::string_view kTransmit = "\x1bi";
inline constexpr std::string_view kLock = "\x1b[X";
inline constexpr std::string_view kUnlock = "\x1b[W";
inline constexpr std::string_view kClear = "\x1b`";

// ESC f: column and line, each 31 above its value.
inline std::string At(int column, int line) {
  return std::string("\x1b" "f") + static_cast<char>(column + 31) + static_cast<char>(line + 31);
}

// ESC s and a letter at the cursor.
inline std::string Attribute(char letter) { return std::string("\x1bs") + letter; }

// length cells from (column, line) get the letters: ESC s changes the run of cells with the
// cursor cell's attribute up to the end of the line, so the cell after the field is first
// given another attribute (L) and cleared again afterwards (P). On an 80-column screen.
inline std::string Field(int column, int line, int length, std::string_view letters = "U",
                         int columns = 80) {
  std::string bytes;
  const int after = column + length;
  if (after <= columns) bytes += At(after, line) + Attribute('L');
  for (const char letter : letters) bytes += At(column, line) + Attribute(letter);
  if (after <= columns) bytes += At(after, line) + Attribute('P');
  return bytes;
}

// The bytes with control bytes named, for messages: "<ESC>[h".
inline std::string Readable(std::string_view bytes) {
  static constexpr const char* kNames[] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL",
                                           "BS",  "HT",  "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
                                           "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
                                           "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20) {
      text += std::string("<") + kNames[byte] + ">";
    } else if (byte == 0x7F) {
      text += "<DEL>";
    } else {
      text += c;
    }
  }
  return text;
}

// Text at a cell.
inline std::string Text(int column, int line, std::string_view text) {
  return At(column, line) + std::string(text);
}

}  // namespace zel::test::vip
