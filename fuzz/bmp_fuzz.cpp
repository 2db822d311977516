// Reads arbitrary bytes as a picture file: no input may crash or hang the bitmap reader or
// make it take more memory than its bound; a picture it reads has the pixels its size says;
// and the loader always ends with a picture (the file's or the fallback).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "scratch_file.h"
#include "tools/background_picture.h"
#include "tools/bmp_reader.h"

namespace {

const std::string& File() {
  static const std::string path = zel::fuzz::MakeScratchFile("zel-fuzz-bmp");
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const zel::BmpKind kind = zel::ClassifyBmp(bytes);
  const std::optional<zel::PictureImage> picture = zel::ReadIndexedBmp(bytes);
  if (picture) {
    if (kind != zel::BmpKind::Indexed) std::abort();
    if (picture->width < 1 || picture->height < 1) std::abort();
    const auto pixels = static_cast<std::int64_t>(picture->width) * picture->height;
    if (pixels > zel::PictureReader::kMaxPixels) std::abort();
    if (picture->pixels.size() != static_cast<std::size_t>(pixels)) std::abort();
  }

  if (!zel::fuzz::WriteScratchFile(File(), data, size)) return 0;
  zel::PictureLoader loader(nullptr);
  const std::optional<zel::Picture> loaded = loader.Load(File());
  if (!loaded || !loaded->image || loaded->image->Empty()) std::abort();
  if (loaded->fromFile != picture.has_value()) std::abort();
  return 0;
}
