#include "comm/seen_bytes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace zel {
namespace {

// Runs marked whole against the same bytes marked one at a time: the flags must agree for every
// value, whatever the run's length (the 16-byte steps and the bytes after them), wherever the
// first occurrence of a value falls, and across runs.
struct RunCase {
  std::string name;
  std::vector<std::vector<std::uint8_t>> runs;
};

void PrintTo(const RunCase& c, std::ostream* out) { *out << c.name; }

std::vector<std::uint8_t> Random(std::size_t count, unsigned seed, int lowest, int highest) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> value(lowest, highest);
  std::vector<std::uint8_t> bytes(count);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(value(random));
  return bytes;
}

// A block of 32 bytes (one step): 31 times one value, then another.
std::vector<std::uint8_t> Block(std::uint8_t fill, std::uint8_t last) {
  std::vector<std::uint8_t> bytes(31, fill);
  bytes.push_back(last);
  return bytes;
}

std::vector<std::uint8_t> Text(std::size_t count, std::uint8_t last) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < count; ++i) bytes.push_back(static_cast<std::uint8_t>('a' + i % 26));
  bytes.push_back(last);
  return bytes;
}

class SeenBytesRuns : public testing::TestWithParam<RunCase> {};

TEST_P(SeenBytesRuns, AgreeWithBytesMarkedOneAtATime) {
  SeenBytes whole;
  std::array<bool, 256> single{};
  for (const auto& run : GetParam().runs) {
    whole.MarkRun(run.data(), run.size());
    for (const std::uint8_t b : run) single[b] = true;
    for (int v = 0; v < 256; ++v) {
      ASSERT_EQ(whole.Seen(static_cast<std::uint8_t>(v)), single[static_cast<std::size_t>(v)])
          << "value " << v;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SeenBytesRuns,
    testing::Values(
        RunCase{"empty", {{}}},
        RunCase{"shorter than a step", {{1, 2, 255}}},
        RunCase{"a new value after text seen before", {Text(64, 'a'), Text(64, 0xE9)}},
        RunCase{"a new value in the bytes after the last step", {Text(40, 'a'), Text(40, 0x1B)}},
        RunCase{"every value once, high ones last",
                {Random(5000, 1, 0, 127), Random(5000, 2, 0, 255)}},
        // Values told apart by their high nibble only: each must be found new.
        RunCase{"values that share a low nibble",
                {Block(0x01, 0x01), Block(0x01, 0x11), Block(0x11, 0x81), Block(0x81, 0xF1),
                 Block(0x71, 0x61), Block(0xF1, 0xE1), Block(0x72, 0x72), Block(0x01, 0xF2),
                 Block(0x84, 0x84), Block(0x01, 0x04)}},
        RunCase{"one value in each row of the table",
                {{0x00, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90, 0xA0, 0xB0, 0xC0,
                  0xD0, 0xE0, 0xF0, 0x0F, 0x8F}}},
        RunCase{"printable text, then a byte of each missing value",
                {Random(100000, 3, 0x20, 0x7E), Random(33, 4, 0, 0x1F),
                 Random(129, 5, 0x7F, 255)}}));

TEST(SeenBytes, ClearForgetsEveryValue) {
  SeenBytes seen;
  const std::vector<std::uint8_t> bytes = Random(1000, 6, 0, 255);
  seen.MarkRun(bytes.data(), bytes.size());
  seen.Clear();
  const std::vector<std::uint8_t> again = Text(100, 'z');
  seen.MarkRun(again.data(), again.size());
  for (int v = 0; v < 256; ++v) {
    EXPECT_EQ(seen.Seen(static_cast<std::uint8_t>(v)), v >= 'a' && v <= 'z') << "value " << v;
  }
}

}  // namespace
}  // namespace zel
