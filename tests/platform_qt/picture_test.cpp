// Pictures through the toolkit: the one reader of picture files (bitmaps of every depth, PNG,
// within bounds), the picture stretched into the backing image and clipped, and the text drawn
// over it with the picture showing between the strokes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include "platform/qt/qt_drawing_surface.h"
#include "platform/qt/qt_picture_files.h"

namespace zel {
namespace {

QByteArray Saved(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

std::optional<PictureImage> Decoded(QtPictureFiles& files, const QByteArray& bytes) {
  return files.DecodePicture(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::size_t>(bytes.size())));
}

QImage TwoColours(QImage::Format format) {
  QImage image(3, 2, format);
  image.fill(QColor(0, 128, 255));
  image.setPixelColor(0, 0, QColor(255, 0, 0));
  return image;
}

TEST(PictureFiles, BitmapsOfEveryDepthAndPngAreRead) {
  QtPictureFiles files;
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  const std::vector<Case> cases = {
      {"24 bits", Saved(TwoColours(QImage::Format_RGB888), "BMP")},
      {"32 bits", Saved(TwoColours(QImage::Format_ARGB32), "BMP")},
      {"PNG", Saved(TwoColours(QImage::Format_RGB32), "PNG")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<PictureImage> picture = Decoded(files, c.bytes);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 3);
    EXPECT_EQ(picture->height, 2);
    EXPECT_EQ(picture->At(0, 0), MakeRgb(255, 0, 0));
    EXPECT_EQ(picture->At(2, 1), MakeRgb(0, 128, 255));
  }
}

TEST(PictureFiles, WhatIsNoPictureOrTooLargeIsNotRead) {
  QtPictureFiles files;
  EXPECT_FALSE(Decoded(files, QByteArray("not a picture at all")));
  EXPECT_FALSE(Decoded(files, QByteArray()));
  // A PNG header that announces 20000 by 20000 pixels.
  QByteArray png = Saved(TwoColours(QImage::Format_RGB32), "PNG");
  png.truncate(33);
  png[16] = 0;
  png[17] = 0;
  png[18] = '\x4E';
  png[19] = '\x20';
  png[20] = 0;
  png[21] = 0;
  png[22] = '\x4E';
  png[23] = '\x20';
  EXPECT_FALSE(Decoded(files, png));
}

class PictureSurface : public ::testing::Test {
 protected:
  PictureSurface() {
    surface.SelectFont(FontRequest{"Courier New", 16, false});
    surface.FillRect(Rect{0, 0, 640, 480}, kBack);
    picture.width = 2;
    picture.height = 1;
    picture.pixels = {kLeft, kRight};
    picture.serial = 1;
  }
  Rgb PixelAt(int x, int y) const {
    const QRgb p = surface.Image().pixel(x, y);
    return MakeRgb(static_cast<unsigned>(qRed(p)), static_cast<unsigned>(qGreen(p)),
                   static_cast<unsigned>(qBlue(p)));
  }

  static constexpr Rgb kBack = MakeRgb(0, 0, 160);
  static constexpr Rgb kLeft = MakeRgb(200, 40, 40);
  static constexpr Rgb kRight = MakeRgb(40, 200, 40);
  QtDrawingSurface surface;
  PictureImage picture;
};

TEST_F(PictureSurface, ThePictureIsStretchedOverItsRectangleAndDrawnWithinTheClip) {
  const Rect whole{100, 100, 300, 200};
  surface.DrawPicture(picture, whole, Rect{100, 100, 150, 200});
  EXPECT_EQ(PixelAt(110, 150), kLeft);
  EXPECT_EQ(PixelAt(160, 150), kBack) << "outside the clip";
  surface.DrawPicture(picture, whole, whole);
  EXPECT_EQ(PixelAt(290, 190), kRight) << "stretched: the right half is the second pixel";
  EXPECT_EQ(PixelAt(300, 150), kBack) << "the right edge is outside";
}

TEST_F(PictureSurface, TextOverThePictureLetsItShowBetweenTheStrokes) {
  const Rect whole{0, 0, 640, 480};
  surface.DrawPicture(picture, whole, whole);
  const FontMetrics m = surface.Metrics();
  const std::uint8_t text[] = {'H', 'H', 'H', 'H'};
  constexpr Rgb kText = MakeRgb(255, 255, 0);
  surface.DrawTextOver(10, 20, m.averageWidth, text, 4, kText, kBack);
  int ink = 0, picturePixels = 0;
  for (int y = 20; y < 20 + m.height; ++y) {
    for (int x = 10; x < 10 + 4 * m.averageWidth; ++x) {
      const Rgb p = PixelAt(x, y);
      ink += p == kText ? 1 : 0;
      picturePixels += p == kLeft ? 1 : 0;
    }
  }
  EXPECT_GT(ink, 0) << "the strokes";
  EXPECT_GT(picturePixels, ink) << "the picture between them";
  EXPECT_EQ(PixelAt(10, 20 + m.height + 2), kLeft);
  surface.DrawTextOver(10, 60, m.averageWidth, text, 4, kBack, kBack);
  EXPECT_EQ(PixelAt(10 + m.averageWidth / 2, 60 + m.height / 2), kLeft)
      << "strokes in the background colour show nothing";
}

}  // namespace
}  // namespace zel
