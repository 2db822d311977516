#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Copies count bytes between buffers that do not overlap, in 16-byte moves with an overlapping
// last move. Text runs from the host are short; for a copy of bounded size the compiler may
// otherwise pick string instructions, whose start-up costs more than such a copy.
inline void CopyShortRun(void* to, const void* from, std::size_t count) {
  auto* d = static_cast<unsigned char*>(to);
  const auto* s = static_cast<const unsigned char*>(from);
  if (count >= 16) {
    for (std::size_t i = 0; i + 16 < count; i += 16) std::memcpy(d + i, s + i, 16);
    std::memcpy(d + count - 16, s + count - 16, 16);
  } else if (count >= 8) {
    std::memcpy(d, s, 8);
    std::memcpy(d + count - 8, s + count - 8, 8);
  } else if (count >= 4) {
    std::memcpy(d, s, 4);
    std::memcpy(d + count - 4, s + count - 4, 4);
  } else {
    for (std::size_t i = 0; i < count; ++i) d[i] = s[i];
  }
}

// Sets count bytes to value in the same manner as CopyShortRun copies them (a library call
// or string instruction costs more than the whole fill at these sizes).
inline void FillShortRun(void* to, std::uint8_t value, std::size_t count) {
  auto* d = static_cast<unsigned char*>(to);
  const std::uint64_t word = 0x0101010101010101ull * value;
  if (count >= 16) {
    unsigned char block[16];
    std::memcpy(block, &word, 8);
    std::memcpy(block + 8, &word, 8);
    for (std::size_t i = 0; i + 16 < count; i += 16) std::memcpy(d + i, block, 16);
    std::memcpy(d + count - 16, block, 16);
  } else if (count >= 8) {
    std::memcpy(d, &word, 8);
    std::memcpy(d + count - 8, &word, 8);
  } else if (count >= 4) {
    std::memcpy(d, &word, 4);
    std::memcpy(d + count - 4, &word, 4);
  } else {
    for (std::size_t i = 0; i < count; ++i) d[i] = value;
  }
}

// True when some byte of the first count is not 0: 16 bytes at a time where the processor
// can, else eight, the last block overlapping the one before.
inline bool AnyNonZero(const void* bytes, std::size_t count) {
  const auto* b = static_cast<const unsigned char*>(bytes);
#if defined(__SSE2__)
  if (count >= 16) {
    __m128i any = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + count - 16));
    for (std::size_t i = 0; i + 16 < count; i += 16) {
      any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)));
    }
    return _mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) != 0xFFFF;
  }
#endif
  if (count < 8) {
    unsigned any = 0;
    for (std::size_t i = 0; i < count; ++i) any |= b[i];
    return any != 0;
  }
  std::uint64_t any = 0;
  for (std::size_t i = 0; i + 8 < count; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, b + i, 8);
    any |= word;
  }
  std::uint64_t last;
  std::memcpy(&last, b + count - 8, 8);
  return (any | last) != 0;
}

// A fill of any length: long ones (whole lines) go to memset, which is faster there.
inline void FillRun(void* to, std::uint8_t value, std::size_t count) {
  if (count > 64) {
    std::memset(to, value, count);
  } else {
    FillShortRun(to, value, count);
  }
}

// The index of the first flagged byte of a nonzero AnyBelow/AnyEqual result: the borrow
// that may flag a later byte falsely never reaches an earlier one.
inline std::size_t FirstFlagged(std::uint64_t flags) {
  return static_cast<std::size_t>(__builtin_ctzll(flags)) / 8;
}

// How many of the first count bytes come before the first byte below low or equal to except
// (low at most 128); 16 bytes at a time where the processor has the vector compares.
inline std::size_t LeadingRunBelowOrEqual(const std::uint8_t* bytes, std::size_t count,
                                          std::uint8_t low, int except) {
  std::size_t length = 0;
#if defined(__SSE2__)
  const __m128i lowVector = _mm_set1_epi8(static_cast<char>(low));
  // Without an except byte (-1) the equality bits are masked out.
  const __m128i exceptVector = _mm_set1_epi8(static_cast<char>(except));
  const unsigned exceptMask = except >= 0 ? 0xFFFFu : 0;
  while (length + 16 <= count) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + length));
    const __m128i atLeastLow = _mm_cmpeq_epi8(_mm_max_epu8(v, lowVector), v);
    const unsigned stops =
        (~static_cast<unsigned>(_mm_movemask_epi8(atLeastLow)) & 0xFFFFu) |
        (static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, exceptVector))) & exceptMask);
    if (stops != 0) return length + static_cast<std::size_t>(__builtin_ctz(stops));
    length += 16;
  }
#endif
  while (length + 8 <= count) {
    std::uint64_t word;
    std::memcpy(&word, bytes + length, sizeof word);
    std::uint64_t flags = byte_runs::AnyBelow(word, low);
    if (except >= 0) flags |= byte_runs::AnyEqual(word, static_cast<std::uint8_t>(except));
    if (flags != 0) return length + FirstFlagged(flags);
    length += 8;
  }
  while (length < count && bytes[length] >= low && static_cast<int>(bytes[length]) != except) {
    ++length;
  }
  return length;
}

// How many of the first count bytes come before the first byte below low (low at most 128).
inline std::size_t LeadingRun(const std::uint8_t* bytes, std::size_t count, std::uint8_t low) {
  return LeadingRunBelowOrEqual(bytes, count, low, -1);
}

// The same, stopping also at a byte equal to except.
inline std::size_t LeadingRun(const std::uint8_t* bytes, std::size_t count, std::uint8_t low,
                              std::uint8_t except) {
  return LeadingRunBelowOrEqual(bytes, count, low, except);
}

}  // namespace zel
