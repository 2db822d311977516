#include "tools/bmp_reader.h"

#include <algorithm>

namespace zel {
namespace {

constexpr std::size_t kFileHeader = 14;
constexpr std::uint32_t kInfoHeader = 40;
constexpr std::size_t kHeaders = kFileHeader + kInfoHeader;
constexpr std::uint32_t kUncompressed = 0;
constexpr std::int64_t kMaxWidth = 32768;

std::uint32_t Word32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::uint16_t Word16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

std::int32_t Signed32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::int32_t>(Word32(b, at));
}

// The index of pixel x in a row of packed indices.
unsigned IndexAt(const std::uint8_t* row, int x, int bits) {
  const auto bit = static_cast<std::size_t>(x) * static_cast<std::size_t>(bits);
  const unsigned byte = row[bit / 8];
  const unsigned shift = 8 - bits - static_cast<unsigned>(bit % 8);
  return (byte >> shift) & ((1u << bits) - 1);
}

}  // namespace

BmpKind ClassifyBmp(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kHeaders || bytes[0] != 'B' || bytes[1] != 'M') return BmpKind::NotABitmap;
  return Word32(bytes, 14) == kInfoHeader && Word16(bytes, 28) <= 8 ? BmpKind::Indexed
                                                                    : BmpKind::Other;
}

std::optional<PictureImage> ReadIndexedBmp(std::span<const std::uint8_t> bytes) {
  if (ClassifyBmp(bytes) != BmpKind::Indexed) return std::nullopt;
  const int bits = Word16(bytes, 28);
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8) return std::nullopt;
  if (Word32(bytes, 30) != kUncompressed) return std::nullopt;
  const std::int64_t width = Signed32(bytes, 18);
  const std::int64_t rawHeight = Signed32(bytes, 22);
  const bool topDown = rawHeight < 0;
  const std::int64_t height = topDown ? -rawHeight : rawHeight;
  if (width < 1 || height < 1 || width > kMaxWidth || width * height > PictureReader::kMaxPixels) {
    return std::nullopt;
  }
  // The colour table: as many entries as the header counts, at most 1 << bits.
  const std::uint32_t counted = Word32(bytes, 46);
  const std::size_t colours = counted == 0 || counted > (1u << bits) ? std::size_t{1} << bits
                                                                      : counted;
  const std::size_t tableEnd = kHeaders + colours * 4;
  if (bytes.size() < tableEnd) return std::nullopt;
  std::vector<Rgb> table(std::size_t{1} << bits, 0);
  for (std::size_t i = 0; i < colours; ++i) {
    const std::size_t at = kHeaders + i * 4;  // blue, green, red, unused
    table[i] = MakeRgb(bytes[at + 2], bytes[at + 1], bytes[at]);
  }
  const std::uint32_t offset = Word32(bytes, 10);
  const std::size_t pixelsAt = offset >= tableEnd && offset < bytes.size() ? offset : tableEnd;
  const auto stride = static_cast<std::size_t>((width * bits + 31) / 32 * 4);
  const auto rows = static_cast<std::size_t>(height);
  if (bytes.size() - pixelsAt < stride * rows) return std::nullopt;

  PictureImage picture;
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  picture.pixels.resize(static_cast<std::size_t>(width) * rows);
  for (std::size_t y = 0; y < rows; ++y) {
    const std::size_t stored = topDown ? y : rows - 1 - y;
    const std::uint8_t* row = bytes.data() + pixelsAt + stored * stride;
    Rgb* out = picture.pixels.data() + y * static_cast<std::size_t>(width);
    for (int x = 0; x < picture.width; ++x) out[x] = table[IndexAt(row, x, bits)];
  }
  return picture;
}

}  // namespace zel
