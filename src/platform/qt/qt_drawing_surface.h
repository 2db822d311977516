#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include <QFont>
#include <QImage>
#include <QRawFont>
#include <QRect>
#include <QString>

#include "platform/drawing_surface.h"

class QPainter;
class QRegion;
class QWidget;

namespace zel {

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
  };
  using FontKey = std::tuple<std::string, int, int, bool>;

  static LoadedFont LoadFont(const FontRequest& request);
  void Changed(const QRect& rect);

  QImage image_;
  QWidget* widget_ = nullptr;
  QRect caret_;
  Rgb lastFill_ = 0;
  std::map<FontKey, LoadedFont> fonts_;
  const LoadedFont* current_ = nullptr;
};

}  // namespace zel
