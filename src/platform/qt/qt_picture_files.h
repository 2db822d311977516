#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>

#include <QByteArray>
#include <QDateTime>
#include <QImage>

#include "platform/pictures.h"

namespace zel {

// The one reader of picture files for the whole program: the on-screen buttons' bitmap faces
// and the background picture. Whatever the toolkit reads (BMP of every depth, PNG, ...), from
// plain files (a pipe or a device under the name gives nothing and never holds the program),
// within PictureReader's bounds: the size of the file, and the picture's pixels, asked of the
// reader before it decodes.
class QtPictureFiles final : public PictureReader {
 public:
  // PictureReader: the bytes the core read.
  std::optional<PictureImage> DecodePicture(std::span<const std::uint8_t> bytes) override;

  // The picture of a file (a name as the core gives it), read once and again only when the
  // file changed; nullptr when it is none.
  const QImage* ReadFile(const std::string& fileName);

  // The bytes as a picture; a null image when they are none, or one too large.
  static QImage Decode(const QByteArray& bytes);

 private:
  struct CachedPicture {
    QDateTime modified;
    qint64 size = 0;
    QImage image;
  };
  std::map<std::string, CachedPicture> pictures_;
};

}  // namespace zel
