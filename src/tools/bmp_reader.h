#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/pictures.h"

namespace zel {

// What the first bytes of a picture file say.
enum class BmpKind {
  // A bitmap file with the 40-byte information header and at most 8 bits a pixel: read here.
  Indexed,
  // Another bitmap file (more bits a pixel, another header): for the toolkit's reader.
  Other,
  // No bitmap file at all (too short, not "BM"): for the toolkit's reader too (a PNG, ...).
  NotABitmap,
};

BmpKind ClassifyBmp(std::span<const std::uint8_t> bytes);

// Reads an indexed bitmap file: 1, 2, 4 or 8 bits a pixel, uncompressed, its rows from the
// bottom (or from the top for a negative height), each padded to 4 bytes, the colours from its
// table (an index beyond the table is black). The table has the entries the header counts (all
// 1 << bits when it counts none), the pixels start where the file header says when that lies
// after the table. nullopt for anything else, for a picture larger than
// PictureReader::kMaxPixels, and for a file too short for its pixels.
std::optional<PictureImage> ReadIndexedBmp(std::span<const std::uint8_t> bytes);

}  // namespace zel
