#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zel {

// Which byte values have been received: a flag for each of the 256 values. Runs are marked
// whole: where the processor can look bytes up in 16-entry tables 32 at a time (AVX2), a run is
// compared against the values already seen 32 bytes at a time, so that a stream of values seen
// before costs a few instructions for 32 bytes instead of a store for each.
class SeenBytes {
 public:
  bool Seen(std::uint8_t byte) const { return seen_[byte]; }
  void Clear();
  void Mark(std::uint8_t byte) {
    if (!seen_[byte]) Add(byte);
  }
  void MarkRun(const std::uint8_t* bytes, std::size_t count);

 private:
  void Add(std::uint8_t byte);
  void MarkEach(const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) Mark(bytes[i]);
  }
  // The 32-byte steps; false when the processor cannot take them.
  bool MarkInSteps(const std::uint8_t* bytes, std::size_t count);

  std::array<bool, 256> seen_{};
  // The same flags by low nibble: bit h of lowRows_[l] is value 16 h + l for h 0..7, of
  // highRows_[l] value 16 (h + 8) + l; each table twice, once for each half of a step.
  alignas(32) std::array<std::uint8_t, 32> lowRows_{};
  alignas(32) std::array<std::uint8_t, 32> highRows_{};
};

}  // namespace zel
