#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace zel {

// A picture in memory: its pixels row by row from the top, each an Rgb (0x00BBGGRR). The
// serial tells pictures apart for the platform's caches: a picture with another serial has
// other pixels.
struct PictureImage {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;
  std::uint64_t serial = 0;

  bool Empty() const { return width <= 0 || height <= 0; }
  Rgb At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

// The toolkit's image reader: pictures of the formats it knows (BMP of every depth, PNG, ...),
// within bounds of size.
class PictureReader {
 public:
  // Larger files and pictures are not read.
  static constexpr std::int64_t kMaxFileBytes = 64 << 20;
  static constexpr std::int64_t kMaxPixels = 16 << 20;

  virtual ~PictureReader() = default;
  // The picture a file's bytes hold; nullopt when they are none the toolkit reads, or one of
  // more than kMaxPixels.
  virtual std::optional<PictureImage> DecodePicture(std::span<const std::uint8_t> bytes) = 0;
};

}  // namespace zel
