#include "tools/built_in_pictures.h"

#include <cmath>
#include <functional>

#include "terminal/text_helpers.h"

namespace zel {
namespace {

constexpr int kSize = kBuiltInPictureSize;

PictureImage Painted(const std::function<Rgb(int x, int y)>& pixel) {
  PictureImage picture;
  picture.width = kSize;
  picture.height = kSize;
  picture.pixels.reserve(kSize * kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) picture.pixels.push_back(pixel(x, y));
  }
  return picture;
}

// A dark question mark on a light tile with a frame: the hook is a ring's upper part and its
// right side down to the middle, then the stem, then the dot.
Rgb What(int x, int y) {
  constexpr Rgb kTile = MakeRgb(0xE8, 0xE8, 0xE0);
  constexpr Rgb kFrame = MakeRgb(0x80, 0x80, 0x80);
  constexpr Rgb kMark = MakeRgb(0x20, 0x30, 0x80);
  if (x < 2 || y < 2 || x >= kSize - 2 || y >= kSize - 2) return kFrame;
  const double dx = x - 32.0;
  const double dy = y - 22.0;
  const double ring = std::hypot(dx, dy);
  const bool onRing = ring >= 8.0 && ring <= 14.0 && (dy <= 0.0 || dx >= 0.0) && !(dx < 0 && dy > -2);
  const bool stem = x >= 29 && x <= 35 && y >= 34 && y <= 44 && !(y < 36 && x < 31);
  const bool dot = std::hypot(x - 32.0, y - 52.0) <= 4.0;
  return onRing || stem || dot ? kMark : kTile;
}

Rgb Sky(int, int y) {
  const unsigned shade = 0x90 + static_cast<unsigned>(y) * 0x60 / kSize;
  return MakeRgb(shade, shade + (0xFF - shade) / 3, 0xFF);
}

Rgb Paper(int x, int y) {
  if (y % 8 == 7) return MakeRgb(0xC8, 0xD8, 0xF0);
  if (x == 6) return MakeRgb(0xF0, 0xC0, 0xC0);
  return MakeRgb(0xFC, 0xF8, 0xEC);
}

struct BuiltIn {
  const char* name;
  Rgb (*pixel)(int, int);
};

constexpr BuiltIn kBuiltIns[] = {{"WHAT", What}, {"SKY", Sky}, {"PAPER", Paper}};

}  // namespace

std::optional<PictureImage> BuiltInPicture(std::string_view name) {
  const std::string upper = UpperCase(std::string(name));
  for (const BuiltIn& builtIn : kBuiltIns) {
    if (upper == builtIn.name) return Painted(builtIn.pixel);
  }
  return std::nullopt;
}

std::vector<std::string> BuiltInPictureNames() {
  std::vector<std::string> names;
  for (const BuiltIn& builtIn : kBuiltIns) names.emplace_back(builtIn.name);
  return names;
}

}  // namespace zel
