#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zel {

// The entry of a screen table that leaves its byte as it is.
inline constexpr std::uint8_t kUntranslated = 0x20;

// A screen table (host byte to shown byte, or typed byte to host byte). A blank entry leaves
// the byte as it is, so no byte can be translated into a blank.
struct BlankRuleTable {
  std::array<std::uint8_t, 256> bytes;

  BlankRuleTable() { Clear(); }
  void Clear() { bytes.fill(kUntranslated); }
  std::uint8_t Translate(std::uint8_t byte) const {
    const std::uint8_t translated = bytes[byte];
    return translated == kUntranslated ? byte : translated;
  }
  // True when no entry changes its byte.
  bool LeavesAllBytes() const {
    // The receive path asks once per run of host bytes; a table left blank is the common case
    // and is seen a word at a time.
    constexpr std::uint64_t kBlankWord = 0x0101010101010101ull * kUntranslated;
    bool allBlank = true;
    for (std::size_t b = 0; b < bytes.size(); b += sizeof(std::uint64_t)) {
      std::uint64_t word;
      std::memcpy(&word, bytes.data() + b, sizeof word);
      allBlank &= word == kBlankWord;
    }
    if (allBlank) return true;
    for (std::size_t b = 0; b < bytes.size(); ++b) {
      if (bytes[b] != kUntranslated && bytes[b] != b) return false;
    }
    return true;
  }
};

using ReceiveTable = BlankRuleTable;  // host byte to shown byte
using SendTable = BlankRuleTable;     // typed byte to host byte

// Shown byte to printer byte; every entry is its own byte until a table says otherwise.
struct PrinterTable {
  std::array<std::uint8_t, 256> bytes;

  PrinterTable() { Reset(); }
  void Reset() {
    for (std::size_t b = 0; b < bytes.size(); ++b) bytes[b] = static_cast<std::uint8_t>(b);
  }
  std::uint8_t Translate(std::uint8_t byte) const { return bytes[byte]; }
};

}  // namespace zel
