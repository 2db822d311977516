#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QRawFont>
#include <QRect>
#include <QString>
#include <QTimer>

#include "platform/drawing_surface.h"

class QPainter;
class QRegion;
class QWidget;

namespace zel {

// The installed font that stands for a face: the window system's fixed fonts ("Terminal",
// "Fixedsys", ...) are the system's fixed font; a face not installed falls back to the nearest
// monospaced one.
QFont InstalledFontFor(const std::string& face);

// The drawing surface of the terminal window: a backing image the core draws into, copied
// to the window when it repaints. It lives independently of the window, so the core may draw
// before the window exists or between two windows; the window only attaches itself to have
// the changed areas repainted.
class QtDrawingSurface final : public DrawingSurface {
 public:
  // Needs a QGuiApplication (fonts). Starts with an image of 640 x 480 and the default font.
  QtDrawingSurface();

  void SelectFont(const FontRequest& font) override;
  FontMetrics Metrics() const override;

  void FillRect(const Rect& rect, Rgb colour) override;
  void DrawTextRun(int x, int y, int cellWidth, const std::uint8_t* bytes, int count,
                   Rgb foreground, Rgb background) override;
  void DrawScaledTextRun(int x, int y, int cellWidth, const std::uint8_t* bytes, int count,
                         Rgb foreground, Rgb background, TextScale scale) override;
  void DrawTextOver(int x, int y, int cellWidth, const std::uint8_t* bytes, int count,
                    Rgb foreground, Rgb background) override;
  void DrawPicture(const PictureImage& picture, const Rect& destination, const Rect& clip) override;
  void DrawCharacter(int x, int y, int cellWidth, int cells, std::string_view utf8,
                     Rgb foreground, Rgb background) override;
  void DrawLine(Point from, Point to, Rgb colour, int width) override;
  void InvertRect(const Rect& rect) override;
  void ScrollArea(const Rect& area, int dx, int dy) override;
  void SetCaret(const Rect& rect) override;

  // The window whose changed areas are repainted; nullptr detaches it.
  void Attach(QWidget* widget);
  // Resizes the image to the client size, keeping the old pixels; new area gets the last
  // fill colour.
  void ResizeImage(int width, int height);
  // Copies the region of the image to the painter, then inverts the caret over it.
  void Paint(QPainter& painter, const QRegion& region) const;

  const QImage& Image() const { return image_; }
  QRect CaretRect() const { return caret_; }
  // The family the selected font actually resolved to.
  QString FontFamily() const;

 private:
  enum class GlyphKind : std::uint8_t { Blank, Glyph, Fallback };
  struct LoadedFont {
    QFont font;
    QRawFont raw;  // the primary face, for drawing whole runs as one glyph run
    std::array<quint32, 256> glyphs{};
    std::array<GlyphKind, 256> kinds{};  // Fallback: the face lacks it, drawn with font merging
    FontMetrics metrics;
    std::array<int, 256> raise{};  // pixels a glyph stands higher so that its ink stays in the cell
  };
  using FontKey = std::tuple<std::string, int, int, bool>;
  // Drawn cells of one font, cell width and pair of colours, each made the first time it is
  // used; a text run is then copied cell by cell instead of being drawn.
  struct CellImages {
    int width = 0;
    int height = 0;
    std::array<std::vector<QRgb>, 256> cells;  // empty: not drawn yet
  };
  using CellKey = std::tuple<const LoadedFont*, int, Rgb, Rgb>;

  static LoadedFont LoadFont(const FontRequest& request);
  const std::vector<QRgb>& CellImage(CellImages& images, std::uint8_t byte, Rgb foreground,
                                     Rgb background);
  CellImages& CellImagesFor(int cellWidth, Rgb foreground, Rgb background);
  void Changed(const QRect& rect);

  // The picture stretched to the size it was last drawn at, kept while its serial and the size
  // stay: the parts a write uncovers are copied from it.
  struct ScaledPicture {
    std::uint64_t serial = 0;
    QSize size;
    QImage image;
  };
  const QImage& Scaled(const PictureImage& picture, QSize size);

  QImage image_;
  QWidget* widget_ = nullptr;
  ScaledPicture scaled_;
  QRect caret_;
  // The bounding rectangle of what changed since the window last painted: a change inside it
  // needs no new request, and the toolkit keeps one rectangle instead of a region of
  // thousands. The window is shown at most once a frame: a change within a frame of the last
  // painting is asked for when the frame is over, so a stream of host data is not copied to
  // the screen a thousand times a second.
  mutable QRect askedRepaint_;
  mutable QElapsedTimer sincePaint_;
  QTimer frameTimer_;
  Rgb lastFill_ = 0;
  std::map<FontKey, LoadedFont> fonts_;
  const LoadedFont* current_ = nullptr;
  std::map<CellKey, CellImages> cellImages_;
  std::size_t cellPixels_ = 0;  // pixels held by cellImages_, kept under a bound
};

}  // namespace zel
