#include "comm/seen_bytes.h"

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#define ZEL_SEEN_BYTES_SSSE3 1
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
  rows[byte & 15] = static_cast<std::uint8_t>(rows[byte & 15] | (1u << (row & 7)));
}

void SeenBytes::MarkRun(const std::uint8_t* bytes, std::size_t count) {
  if (!MarkInSteps(bytes, count)) MarkEach(bytes, count);
}

#ifdef ZEL_SEEN_BYTES_SSSE3
namespace {

// Which of 16 bytes are values already seen: a mask of 16 bits. Each byte's low nibble picks
// its row of flags, its high nibble the bit in that row.
__attribute__((target("ssse3"))) int SeenMask(__m128i bytes, __m128i lowRows, __m128i highRows) {
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i bitOfRow = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
  const __m128i low = _mm_and_si128(bytes, nibble);
  const __m128i high = _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble);
  const __m128i bit = _mm_shuffle_epi8(bitOfRow, high);
  const __m128i upper = _mm_cmpgt_epi8(high, _mm_set1_epi8(7));
  const __m128i rows = _mm_or_si128(_mm_andnot_si128(upper, _mm_shuffle_epi8(lowRows, low)),
                                    _mm_and_si128(upper, _mm_shuffle_epi8(highRows, low)));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(rows, bit), bit));
}

}  // namespace

__attribute__((target("ssse3"))) bool SeenBytes::MarkInSteps(const std::uint8_t* bytes,
                                                             std::size_t count) {
  static const bool usable = __builtin_cpu_supports("ssse3");
  if (!usable) return false;
  constexpr int kAllSeen = 0xFFFF;
  std::size_t i = 0;
  while (i + 16 <= count) {
    __m128i lowRows = _mm_load_si128(reinterpret_cast<const __m128i*>(lowRows_.data()));
    __m128i highRows = _mm_load_si128(reinterpret_cast<const __m128i*>(highRows_.data()));
    for (; i + 16 <= count; i += 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
      if (SeenMask(block, lowRows, highRows) != kAllSeen) break;
    }
    if (i + 16 > count) break;
    // A block with a new value: marked byte by byte, and the rows read again.
    MarkEach(bytes + i, 16);
    i += 16;
  }
  MarkEach(bytes + i, count - i);
  return true;
}
#else
bool SeenBytes::MarkInSteps(const std::uint8_t*, std::size_t) { return false; }
#endif

}  // namespace zel
