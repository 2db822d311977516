#include "comm/seen_bytes.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZEL_SEEN_BYTES_AVX2 1
#endif

namespace zel {

void SeenBytes::Clear() {
  seen_.fill(false);
  lowRows_.fill(0);
  highRows_.fill(0);
}

void SeenBytes::Add(std::uint8_t byte) {
  seen_[byte] = true;
  const int row = byte >> 4;
  auto& rows = row < 8 ? lowRows_ : highRows_;
  const auto bit = static_cast<std::uint8_t>(1u << (row & 7));
  rows[byte & 15] |= bit;
  rows[16 + (byte & 15)] |= bit;
}

void SeenBytes::MarkRun(const std::uint8_t* bytes, std::size_t count) {
  if (!MarkInSteps(bytes, count)) MarkEach(bytes, count);
}

#ifdef ZEL_SEEN_BYTES_AVX2
namespace {

constexpr std::size_t kStep = 32;

// Which of 32 bytes are values already seen: a mask of 32 bits. Each byte's low nibble picks
// its row of flags (from the high table when its high nibble is 8 or more), its high nibble
// the bit in that row.
__attribute__((target("avx2"))) std::uint32_t SeenMask(__m256i bytes, __m256i lowRows,
                                                      __m256i highRows) {
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i bitOfRow =
      _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16,
                       32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
  const __m256i low = _mm256_and_si256(bytes, nibble);
  const __m256i high = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble);
  const __m256i bit = _mm256_shuffle_epi8(bitOfRow, high);
  // The blend takes the high table where a byte's top bit is set, which its high nibble
  // moved up by four is.
  const __m256i rows = _mm256_blendv_epi8(_mm256_shuffle_epi8(lowRows, low),
                                          _mm256_shuffle_epi8(highRows, low),
                                          _mm256_slli_epi16(high, 4));
  return static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(rows, bit), bit)));
}

}  // namespace

__attribute__((target("avx2"))) bool SeenBytes::MarkInSteps(const std::uint8_t* bytes,
                                                            std::size_t count) {
  static const bool usable = __builtin_cpu_supports("avx2");
  if (!usable) return false;
  constexpr std::uint32_t kAllSeen = 0xFFFFFFFFu;
  std::size_t i = 0;
  while (i + kStep <= count) {
    const __m256i lowRows = _mm256_load_si256(reinterpret_cast<const __m256i*>(lowRows_.data()));
    const __m256i highRows =
        _mm256_load_si256(reinterpret_cast<const __m256i*>(highRows_.data()));
    for (; i + kStep <= count; i += kStep) {
      const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i));
      if (SeenMask(block, lowRows, highRows) != kAllSeen) break;
    }
    if (i + kStep > count) break;
    // A step with a new value: marked byte by byte, and the rows read again.
    MarkEach(bytes + i, kStep);
    i += kStep;
  }
  MarkEach(bytes + i, count - i);
  return true;
}
#else
bool SeenBytes::MarkInSteps(const std::uint8_t*, std::size_t) { return false; }
#endif

}  // namespace zel
