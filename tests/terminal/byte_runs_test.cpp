#include "terminal/byte_runs.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace zel {
namespace {

std::size_t NaiveRun(const std::uint8_t* bytes, std::size_t count, int low, int except) {
  std::size_t length = 0;
  while (length < count && bytes[length] >= low && bytes[length] != except) ++length;
  return length;
}

// Every byte value at every place of two vectors and the words and bytes after them, on a
// background of text bytes from both halves of the table (high bytes must never look like
// low ones).
TEST(ByteRunsTest, TheRunTestsStopWhereAByteByByteScanStops) {
  for (const std::uint8_t background : {std::uint8_t{'a'}, std::uint8_t{0xE9}, std::uint8_t{0xFF}}) {
    for (int value = 0; value < 256; ++value) {
      for (std::size_t at = 0; at < 44; ++at) {
        std::array<std::uint8_t, 44> bytes;
        bytes.fill(background);
        bytes[at] = static_cast<std::uint8_t>(value);
        for (const std::size_t count : {at, at + 1, std::size_t{44}}) {
          ASSERT_EQ(LeadingRun(bytes.data(), count, 0x20, 0x7F), NaiveRun(bytes.data(), count, 0x20, 0x7F))
              << "value " << value << " at " << at << " count " << count;
          ASSERT_EQ(LeadingRun(bytes.data(), count, 14), NaiveRun(bytes.data(), count, 14, -1))
              << "value " << value << " at " << at << " count " << count;
        }
      }
    }
  }
}

// Every length up to past the largest short move and into the long ones, at every offset
// within a word: exactly the bytes asked for arrive and nothing beside them is touched.
TEST(ByteRunsTest, AShortCopyOrFillWritesExactlyItsBytes) {
  std::array<std::uint8_t, 112> source;
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(i + 1);
  for (const bool fill : {false, true}) {
    for (std::size_t offset = 0; offset < 8; ++offset) {
      for (std::size_t count = 0; count <= 80; ++count) {
        std::array<std::uint8_t, 112> target;
        target.fill(0xEE);
        if (fill) {
          FillShortRun(target.data() + offset, 0x5A, count);
        } else {
          CopyShortRun(target.data() + offset, source.data() + 3, count);
        }
        for (std::size_t i = 0; i < target.size(); ++i) {
          const bool inside = i >= offset && i < offset + count;
          const std::uint8_t want = !inside ? 0xEE : fill ? 0x5A : source[i - offset + 3];
          ASSERT_EQ(target[i], want) << (fill ? "fill" : "copy") << " offset " << offset
                                     << " count " << count << " byte " << i;
        }
      }
    }
  }
}

}  // namespace
}  // namespace zel
