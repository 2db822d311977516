#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zel {

// Word-at-a-time tests for the long runs of text bytes in host data: eight bytes are tested
// together and only a word that holds a stop byte is looked at byte by byte.
namespace byte_runs {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// Nonzero when some byte of word is below limit (limit at most 128).
constexpr std::uint64_t AnyBelow(std::uint64_t word, std::uint8_t limit) {
  return (word - kOnes * limit) & ~word & kHighBits;
}
// Nonzero when some byte of word equals value.
constexpr std::uint64_t AnyEqual(std::uint64_t word, std::uint8_t value) {
  return AnyBelow(word ^ (kOnes * value), 1);
}

}  // namespace byte_runs

// How many of the first count bytes come before the first byte below low (low at most 128).
inline std::size_t LeadingRun(const std::uint8_t* bytes, std::size_t count, std::uint8_t low) {
  std::size_t length = 0;
  while (length + 8 <= count) {
    std::uint64_t word;
    std::memcpy(&word, bytes + length, sizeof word);
    if (byte_runs::AnyBelow(word, low) != 0) break;
    length += 8;
  }
  while (length < count && bytes[length] >= low) ++length;
  return length;
}

// The same, stopping also at a byte equal to except.
inline std::size_t LeadingRun(const std::uint8_t* bytes, std::size_t count, std::uint8_t low,
                              std::uint8_t except) {
  std::size_t length = 0;
  while (length + 8 <= count) {
    std::uint64_t word;
    std::memcpy(&word, bytes + length, sizeof word);
    if ((byte_runs::AnyBelow(word, low) | byte_runs::AnyEqual(word, except)) != 0) break;
    length += 8;
  }
  while (length < count && bytes[length] >= low && bytes[length] != except) ++length;
  return length;
}

}  // namespace zel
