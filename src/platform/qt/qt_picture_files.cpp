#include "platform/qt/qt_picture_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

#include "platform/windows1252.h"

namespace zel {
namespace {

// The bytes of a plain file of a bounded size; opening never waits (a pipe planted under the
// name would), and a folder, a device or a larger file gives nothing.
std::optional<QByteArray> PlainFileBytes(const std::string& path, qint64 limit) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > limit) {
    ::close(fd);
    return std::nullopt;
  }
  QByteArray bytes;
  bytes.resize(static_cast<qsizetype>(info.st_size));
  qsizetype done = 0;
  while (done < bytes.size()) {
    const auto left = static_cast<std::size_t>(bytes.size() - done);
    const ssize_t got = ::read(fd, bytes.data() + done, left);
    if (got <= 0) break;
    done += got;
  }
  ::close(fd);
  bytes.resize(done);
  return bytes;
}

Rgb ToRgb(QRgb pixel) {
  return MakeRgb(static_cast<unsigned>(qRed(pixel)), static_cast<unsigned>(qGreen(pixel)),
                 static_cast<unsigned>(qBlue(pixel)));
}

}  // namespace

QImage QtPictureFiles::Decode(const QByteArray& bytes) {
  if (bytes.size() > PictureReader::kMaxFileBytes) return {};
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // The size first: a small file may announce a picture of gigabytes.
  const QSize size = reader.size();
  if (!size.isValid() || static_cast<qint64>(size.width()) * size.height() > PictureReader::kMaxPixels) {
    return {};
  }
  QImage image = reader.read();
  if (image.isNull()) return {};
  // A picture drawn behind text or on a button face is opaque.
  return image.convertToFormat(QImage::Format_RGB32);
}

std::optional<PictureImage> QtPictureFiles::DecodePicture(std::span<const std::uint8_t> bytes) {
  const QImage image = Decode(QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                         static_cast<qsizetype>(bytes.size())));
  if (image.isNull()) return std::nullopt;
  PictureImage picture;
  picture.width = image.width();
  picture.height = image.height();
  picture.pixels.reserve(static_cast<std::size_t>(picture.width) *
                         static_cast<std::size_t>(picture.height));
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) picture.pixels.push_back(ToRgb(line[x]));
  }
  return picture;
}

const QImage* QtPictureFiles::ReadFile(const std::string& fileName) {
  const std::string path = SystemFileName(fileName);
  const QFileInfo info(QString::fromStdString(path));
  if (!info.isFile()) return nullptr;
  const auto cached = pictures_.find(path);
  if (cached != pictures_.end() && cached->second.modified == info.lastModified() &&
      cached->second.size == info.size()) {
    return cached->second.image.isNull() ? nullptr : &cached->second.image;
  }
  CachedPicture picture;
  picture.modified = info.lastModified();
  picture.size = info.size();
  if (const std::optional<QByteArray> bytes = PlainFileBytes(path, PictureReader::kMaxFileBytes)) {
    picture.image = Decode(*bytes);
  }
  CachedPicture& kept = pictures_[path] = std::move(picture);
  return kept.image.isNull() ? nullptr : &kept.image;
}

}  // namespace zel
