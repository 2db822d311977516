#include "terminal/unicode_cells.h"

#include <array>

namespace zel::unicode_cells {
namespace {

#include "terminal/unicode_width_table.inc"

// xterm's sixteen colours: the normal eight, then the bright eight.
constexpr std::array<Rgb, 16> kSixteen = {
    MakeRgb(0, 0, 0),       MakeRgb(205, 0, 0),     MakeRgb(0, 205, 0),     MakeRgb(205, 205, 0),
    MakeRgb(0, 0, 238),     MakeRgb(205, 0, 205),   MakeRgb(0, 205, 205),   MakeRgb(229, 229, 229),
    MakeRgb(127, 127, 127), MakeRgb(255, 0, 0),     MakeRgb(0, 255, 0),     MakeRgb(255, 255, 0),
    MakeRgb(92, 92, 255),   MakeRgb(255, 0, 255),   MakeRgb(0, 255, 255),   MakeRgb(255, 255, 255)};

// The cube's six levels of each primary.
constexpr std::array<unsigned, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

}  // namespace

Rgb PaletteRgb(int index) {
  index &= 0xFF;
  if (index < 16) return kSixteen[static_cast<std::size_t>(index)];
  if (index < 232) {
    const int cube = index - 16;
    return MakeRgb(kCubeLevels[static_cast<std::size_t>(cube / 36)],
                   kCubeLevels[static_cast<std::size_t>(cube / 6 % 6)],
                   kCubeLevels[static_cast<std::size_t>(cube % 6)]);
  }
  const auto grey = static_cast<unsigned>(8 + (index - 232) * 10);
  return MakeRgb(grey, grey, grey);
}

Rgb PenRgb(PenColour colour, Rgb defaultColour) {
  switch (colour & kKindMask) {
    case kPaletteKind: return PaletteRgb(static_cast<int>(colour & 0xFF));
    case kDirectKind: return MakeRgb((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
    default: return defaultColour;
  }
}

int CharacterWidth(char32_t c) {
  if (c < 0x300) return 1;
  if (c > 0x10FFFF) return 1;
  const std::uint8_t block = kWidthBlockOf[c >> 8];
  const std::uint8_t packed = kWidthBlocks[block][(c & 0xFF) >> 2];
  return (packed >> ((c & 3) * 2)) & 3;
}

}  // namespace zel::unicode_cells
