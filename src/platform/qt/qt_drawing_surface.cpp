#include "platform/qt/qt_drawing_surface.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>
#include <QPen>
#include <QRegion>
#include <QWidget>

#include "platform/windows1252.h"

namespace zel {
namespace {

constexpr int kBytesPerPixel = 4;  // Format_RGB32
constexpr qint64 kFrameMs = 15;  // the window is shown at most this often
// Drawn character cells kept for reuse: about 16 MB, some hundred pairs of colours.
constexpr std::size_t kMaxCellPixels = std::size_t{4} << 20;

// Faces that stand for the window system's own fixed fonts.
constexpr std::array<const char*, 4> kSystemFixedFaces = {"Terminal", "System", "Fixedsys", "ANSI"};
// Installed monospaced faces tried, in order, for a face that is not installed.
constexpr std::array<const char*, 2> kFallbackFaces = {"Liberation Mono", "DejaVu Sans Mono"};

QRgb ToPixel(Rgb c) {
  return qRgb(static_cast<int>(RedOf(c)), static_cast<int>(GreenOf(c)), static_cast<int>(BlueOf(c)));
}
QColor ToQColor(Rgb c) { return QColor::fromRgb(ToPixel(c)); }

QRect ToQRect(const Rect& r) {
  return r.Empty() ? QRect() : QRect(r.left, r.top, r.Width(), r.Height());
}

QFont BaseFontFor(const std::string& face) {
  const QString name = QString::fromStdString(Windows1252ToUtf8(face)).trimmed();
  for (const char* fixed : kSystemFixedFaces) {
    if (name.compare(QLatin1String(fixed), Qt::CaseInsensitive) == 0) {
      return QFontDatabase::systemFont(QFontDatabase::FixedFont);
    }
  }
  // The database's own list, not hasFamily: that one also accepts fontconfig's aliases, and
  // then the alias target decides instead of the fallback order above.
  const QStringList families = QFontDatabase::families();
  auto installed = [&families](const QString& family) -> QString {
    for (const QString& f : families) {
      if (f.compare(family, Qt::CaseInsensitive) == 0) return f;
    }
    return {};
  };
  QString family = installed(name);
  for (const char* fallback : kFallbackFaces) {
    if (!family.isEmpty()) break;
    family = installed(QLatin1String(fallback));
  }
  if (family.isEmpty()) return QFontDatabase::systemFont(QFontDatabase::FixedFont);
  return QFont(family);
}

// The largest pixel size whose line height (ascent + descent) fits the requested cell height:
// a font height asked for in pixels is the height of the character cell.
int PixelSizeForCellHeight(QFont font, int cellHeight) {
  auto heightAt = [&font](int px) {
    font.setPixelSize(px);
    return QFontMetrics(font).height();
  };
  int px = std::max(1, cellHeight * cellHeight / std::max(1, heightAt(cellHeight)));
  while (px < 4 * cellHeight && heightAt(px + 1) <= cellHeight) ++px;
  while (px > 1 && heightAt(px) > cellHeight) --px;
  return px;
}

// Some faces draw the underscore (and at small sizes descenders) below their own descent, so
// that a cell of ascent + descent rows cuts them away and "a_b" shows as "a b". Such a glyph
// stands higher in its cell, as far as its own top leaves room.
int RaiseInCell(const QFontMetrics& fm, char32_t c) {
  const QRect ink = fm.tightBoundingRect(QString::fromUcs4(&c, 1));
  if (ink.isEmpty()) return 0;
  const int below = ink.bottom() - (fm.descent() - 1);  // ink rows past the cell's last row
  const int room = fm.ascent() + ink.top();             // free rows above the glyph
  return std::clamp(below, 0, std::max(room, 0));
}

}  // namespace

QFont InstalledFontFor(const std::string& face) { return BaseFontFor(face); }

QtDrawingSurface::QtDrawingSurface() : image_(640, 480, QImage::Format_RGB32) {
  frameTimer_.setSingleShot(true);
  frameTimer_.callOnTimeout([this] {
    if (widget_ != nullptr && !askedRepaint_.isEmpty()) widget_->update(askedRepaint_);
  });
  image_.fill(ToPixel(lastFill_));
  SelectFont(FontRequest{});
}

QtDrawingSurface::LoadedFont QtDrawingSurface::LoadFont(const FontRequest& request) {
  LoadedFont loaded;
  QFont font = BaseFontFor(request.face);
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  font.setBold(request.bold);
  font.setKerning(false);
  if (request.height > 0) {
    font.setPixelSize(PixelSizeForCellHeight(font, request.height));
  } else if (request.height < 0) {
    font.setPixelSize(-request.height);  // a negative height is the character height
  } else {
    font.setPixelSize(PixelSizeForCellHeight(font, FontRequest{}.height));
  }
  if (request.width > 0) {
    // Narrow or widen the glyphs to the character width asked for.
    const int natural = QFontMetrics(font).horizontalAdvance(QLatin1Char('0'));
    if (natural > 0) font.setStretch(std::clamp(request.width * 100 / natural, 1, 4000));
  }
  const QFontMetrics fm(font);
  loaded.metrics.averageWidth = fm.horizontalAdvance(QLatin1Char('0'));
  if (loaded.metrics.averageWidth <= 0) loaded.metrics.averageWidth = std::max(1, fm.averageCharWidth());
  loaded.metrics.ascent = fm.ascent();
  loaded.metrics.descent = fm.descent();
  loaded.metrics.height = fm.height();

  loaded.raw = QRawFont::fromFont(font);
  for (int b = 0; b < 256; ++b) {
    const auto index = static_cast<std::size_t>(b);
    const char32_t c = Windows1252ToUnicode(static_cast<std::uint8_t>(b));
    if (c <= 0x20 || (c >= 0x7F && c < 0xA0)) {
      loaded.kinds[index] = GlyphKind::Blank;  // blanks and control characters leave the cell empty
      continue;
    }
    quint32 glyph = 0;
    if (loaded.raw.isValid()) {
      const QList<quint32> glyphs = loaded.raw.glyphIndexesForString(QString::fromUcs4(&c, 1));
      if (!glyphs.isEmpty()) glyph = glyphs.front();
    }
    loaded.glyphs[index] = glyph;
    loaded.raise[index] = RaiseInCell(fm, c);
    loaded.kinds[index] = glyph != 0 ? GlyphKind::Glyph : GlyphKind::Fallback;
  }
  loaded.font = font;
  return loaded;
}

void QtDrawingSurface::SelectFont(const FontRequest& font) {
  const FontKey key{font.face, font.height, font.width, font.bold};
  auto it = fonts_.find(key);
  if (it == fonts_.end()) it = fonts_.emplace(key, LoadFont(font)).first;
  current_ = &it->second;
}

FontMetrics QtDrawingSurface::Metrics() const { return current_->metrics; }

QString QtDrawingSurface::FontFamily() const { return QFontInfo(current_->font).family(); }

void QtDrawingSurface::FillRect(const Rect& rect, Rgb colour) {
  lastFill_ = colour;
  const QRect r = ToQRect(rect) & image_.rect();
  if (r.isEmpty()) return;
  const QRgb pixel = ToPixel(colour);
  for (int y = r.top(); y <= r.bottom(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
    std::fill_n(line + r.left(), r.width(), pixel);
  }
  Changed(r);
}

QtDrawingSurface::CellImages& QtDrawingSurface::CellImagesFor(int cellWidth, Rgb foreground,
                                                              Rgb background) {
  const CellKey key{current_, cellWidth, foreground, background};
  auto it = cellImages_.find(key);
  if (it != cellImages_.end()) return it->second;
  if (cellPixels_ > kMaxCellPixels) {
    cellImages_.clear();
    cellPixels_ = 0;
  }
  CellImages& images = cellImages_[key];
  images.width = cellWidth;
  images.height = current_->metrics.height;
  return images;
}

// One character cell: the background, then the glyph at the cell's left on the baseline,
// cut at the cell's edges so that the grid holds whatever the face's own advance is.
const std::vector<QRgb>& QtDrawingSurface::CellImage(CellImages& images, std::uint8_t byte,
                                                     Rgb foreground, Rgb background) {
  std::vector<QRgb>& pixels = images.cells[byte];
  if (!pixels.empty()) return pixels;
  const LoadedFont& font = *current_;
  QImage cell(images.width, images.height, QImage::Format_RGB32);
  cell.fill(ToPixel(background));
  if (font.kinds[byte] != GlyphKind::Blank) {
    QPainter painter(&cell);
    painter.setPen(ToQColor(foreground));
    const QPointF origin(0, font.metrics.ascent - font.raise[byte]);
    if (font.kinds[byte] == GlyphKind::Glyph) {
      QGlyphRun run;
      run.setRawFont(font.raw);
      run.setGlyphIndexes({font.glyphs[byte]});
      run.setPositions({origin});
      painter.drawGlyphRun(QPointF(0, 0), run);
    } else {
      const char32_t c = Windows1252ToUnicode(byte);
      painter.setFont(font.font);
      painter.drawText(origin, QString::fromUcs4(&c, 1));
    }
  }
  pixels.resize(static_cast<std::size_t>(images.width) * static_cast<std::size_t>(images.height));
  for (int row = 0; row < images.height; ++row) {
    const auto* line = reinterpret_cast<const QRgb*>(cell.constScanLine(row));
    std::copy_n(line, images.width, pixels.begin() + static_cast<std::ptrdiff_t>(row * images.width));
  }
  cellPixels_ += pixels.size();
  return pixels;
}

void QtDrawingSurface::DrawTextRun(int x, int y, int cellWidth, const std::uint8_t* bytes,
                                   int count, Rgb foreground, Rgb background) {
  if (count <= 0 || bytes == nullptr) return;
  if (cellWidth <= 0) cellWidth = current_->metrics.averageWidth;
  const QRect cells(x, y, count * cellWidth, current_->metrics.height);
  const QRect visible = cells & image_.rect();
  if (visible.isEmpty()) return;
  CellImages& images = CellImagesFor(cellWidth, foreground, background);
  const int firstCell = (visible.left() - x) / cellWidth;
  const int lastCell = (visible.right() - x) / cellWidth;
  for (int i = firstCell; i <= lastCell; ++i) {
    const std::vector<QRgb>& pixels = CellImage(images, bytes[i], foreground, background);
    const int cellLeft = x + i * cellWidth;
    const int from = std::max(cellLeft, visible.left());
    const int to = std::min(cellLeft + cellWidth - 1, visible.right());
    for (int row = visible.top(); row <= visible.bottom(); ++row) {
      const QRgb* source = pixels.data() + (row - y) * cellWidth + (from - cellLeft);
      QRgb* line = reinterpret_cast<QRgb*>(image_.scanLine(row));
      std::copy_n(source, to - from + 1, line + from);
    }
  }
  Changed(visible);
}

void QtDrawingSurface::DrawScaledTextRun(int x, int y, int cellWidth, const std::uint8_t* bytes,
                                         int count, Rgb foreground, Rgb background, TextScale scale) {
  if (scale == TextScale::Normal) {
    DrawTextRun(x, y, cellWidth, bytes, count, foreground, background);
    return;
  }
  if (count <= 0 || bytes == nullptr) return;
  const int fontWidth = cellWidth > 1 ? cellWidth / 2 : current_->metrics.averageWidth;
  cellWidth = 2 * fontWidth;
  const int height = current_->metrics.height;
  const QRect cells(x, y, count * cellWidth, height);
  const QRect visible = cells & image_.rect();
  if (visible.isEmpty()) return;
  // The characters of the font's own cell, each pixel doubled across (and down).
  CellImages& images = CellImagesFor(fontWidth, foreground, background);
  const bool tall = scale != TextScale::DoubleWidth;
  const int firstSourceRow = scale == TextScale::DoubleHeightBottom ? height / 2 : 0;
  const int firstCell = (visible.left() - x) / cellWidth;
  const int lastCell = (visible.right() - x) / cellWidth;
  for (int i = firstCell; i <= lastCell; ++i) {
    const std::vector<QRgb>& pixels = CellImage(images, bytes[i], foreground, background);
    const int cellLeft = x + i * cellWidth;
    const int from = std::max(cellLeft, visible.left());
    const int to = std::min(cellLeft + cellWidth - 1, visible.right());
    for (int row = visible.top(); row <= visible.bottom(); ++row) {
      const int sourceRow = tall ? firstSourceRow + (row - y) / 2 : row - y;
      const QRgb* source = pixels.data() + sourceRow * fontWidth;
      QRgb* line = reinterpret_cast<QRgb*>(image_.scanLine(row));
      for (int px = from; px <= to; ++px) line[px] = source[(px - cellLeft) / 2];
    }
  }
  Changed(visible);
}

// The strokes of each cell as drawn on the background colour, blended over the pixels there:
// a pixel's share of the foreground is how far it stands from the background towards it.
void QtDrawingSurface::DrawTextOver(int x, int y, int cellWidth, const std::uint8_t* bytes,
                                    int count, Rgb foreground, Rgb background) {
  if (count <= 0 || bytes == nullptr) return;
  if (cellWidth <= 0) cellWidth = current_->metrics.averageWidth;
  const QRect cells(x, y, count * cellWidth, current_->metrics.height);
  const QRect visible = cells & image_.rect();
  if (visible.isEmpty()) return;
  CellImages& images = CellImagesFor(cellWidth, foreground, background);
  const int fore[3] = {static_cast<int>(RedOf(foreground)), static_cast<int>(GreenOf(foreground)),
                       static_cast<int>(BlueOf(foreground))};
  const int back[3] = {static_cast<int>(RedOf(background)), static_cast<int>(GreenOf(background)),
                       static_cast<int>(BlueOf(background))};
  // The channel where the two colours differ most tells the share best.
  int channel = 0;
  for (int c = 1; c < 3; ++c) {
    if (std::abs(fore[c] - back[c]) > std::abs(fore[channel] - back[channel])) channel = c;
  }
  const int span = fore[channel] - back[channel];
  if (span == 0) return;  // strokes in the background's own colour do not show
  auto value = [channel](QRgb p) {
    return channel == 0 ? qRed(p) : channel == 1 ? qGreen(p) : qBlue(p);
  };
  const int firstCell = (visible.left() - x) / cellWidth;
  const int lastCell = (visible.right() - x) / cellWidth;
  for (int i = firstCell; i <= lastCell; ++i) {
    const std::vector<QRgb>& pixels = CellImage(images, bytes[i], foreground, background);
    const int cellLeft = x + i * cellWidth;
    const int from = std::max(cellLeft, visible.left());
    const int to = std::min(cellLeft + cellWidth - 1, visible.right());
    for (int row = visible.top(); row <= visible.bottom(); ++row) {
      const QRgb* source = pixels.data() + (row - y) * cellWidth + (from - cellLeft);
      QRgb* line = reinterpret_cast<QRgb*>(image_.scanLine(row));
      for (int px = from; px <= to; ++px, ++source) {
        const int share = std::clamp((value(*source) - back[channel]) * 256 / span, 0, 256);
        if (share == 0) continue;
        const QRgb under = line[px];
        line[px] = qRgb(qRed(under) + (fore[0] - qRed(under)) * share / 256,
                        qGreen(under) + (fore[1] - qGreen(under)) * share / 256,
                        qBlue(under) + (fore[2] - qBlue(under)) * share / 256);
      }
    }
  }
  Changed(visible);
}

const QImage& QtDrawingSurface::Scaled(const PictureImage& picture, QSize size) {
  if (scaled_.serial == picture.serial && scaled_.size == size && !scaled_.image.isNull()) {
    return scaled_.image;
  }
  QImage original(picture.width, picture.height, QImage::Format_RGB32);
  for (int y = 0; y < picture.height; ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(original.scanLine(y));
    for (int x = 0; x < picture.width; ++x) line[x] = ToPixel(picture.At(x, y));
  }
  scaled_.serial = picture.serial;
  scaled_.size = size;
  scaled_.image = original.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(QImage::Format_RGB32);
  return scaled_.image;
}

void QtDrawingSurface::DrawPicture(const PictureImage& picture, const Rect& destination,
                                   const Rect& clip) {
  if (picture.Empty() || destination.Empty()) return;
  const QRect target = ToQRect(destination);
  const QRect visible = target & ToQRect(clip) & image_.rect();
  if (visible.isEmpty()) return;
  const QImage& scaled = Scaled(picture, target.size());
  QPainter painter(&image_);
  painter.drawImage(visible.topLeft(), scaled, visible.translated(-target.topLeft()));
  Changed(visible);
}

void QtDrawingSurface::DrawCharacter(int x, int y, int cellWidth, int cells,
                                     std::string_view utf8, Rgb foreground, Rgb background) {
  if (cellWidth <= 0) cellWidth = current_->metrics.averageWidth;
  const QRect box(x, y, std::max(cells, 1) * cellWidth, current_->metrics.height);
  const QRect visible = box & image_.rect();
  if (visible.isEmpty()) return;
  QPainter painter(&image_);
  painter.fillRect(visible, ToQColor(background));
  if (!utf8.empty() && utf8 != " ") {
    painter.setClipRect(visible);
    painter.setPen(ToQColor(foreground));
    painter.setFont(current_->font);
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    painter.drawText(QPointF(x, y + current_->metrics.ascent), text);
  }
  Changed(visible);
}

void QtDrawingSurface::DrawLine(Point from, Point to, Rgb colour, int width) {
  width = std::max(1, width);
  if (from == to) return;
  const QColor c = ToQColor(colour);
  QPainter painter(&image_);
  QRect changed;
  if (from.y == to.y || from.x == to.x) {
    // Axis-aligned lines as rectangles: the end point is not drawn, and the pen's width is
    // centred on the line the same way for every width.
    const int offset = (width - 1) / 2;
    if (from.y == to.y) {
      const int left = from.x < to.x ? from.x : to.x + 1;
      changed = QRect(left, from.y - offset, std::abs(to.x - from.x), width);
    } else {
      const int top = from.y < to.y ? from.y : to.y + 1;
      changed = QRect(from.x - offset, top, width, std::abs(to.y - from.y));
    }
    painter.fillRect(changed, c);
  } else {
    painter.setPen(QPen(c, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.drawLine(QPoint(from.x, from.y), QPoint(to.x, to.y));
    changed = QRect(QPoint(std::min(from.x, to.x), std::min(from.y, to.y)),
                    QPoint(std::max(from.x, to.x), std::max(from.y, to.y)))
                  .adjusted(-width, -width, width, width);
  }
  painter.end();
  Changed(changed & image_.rect());
}

void QtDrawingSurface::InvertRect(const Rect& rect) {
  const QRect r = ToQRect(rect) & image_.rect();
  if (r.isEmpty()) return;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
    for (int x = r.left(); x <= r.right(); ++x) line[x] ^= 0x00FFFFFFu;
  }
  Changed(r);
}

void QtDrawingSurface::ScrollArea(const Rect& area, int dx, int dy) {
  const QRect a = ToQRect(area) & image_.rect();
  if (a.isEmpty() || (dx == 0 && dy == 0)) return;
  const QRect dest = a.translated(dx, dy) & a;
  if (dest.isEmpty()) return;  // everything moved out; the uncovered area keeps its pixels
  const QRect source = dest.translated(-dx, -dy);
  const auto rowBytes = static_cast<std::size_t>(dest.width() * kBytesPerPixel);
  auto copyRow = [&](int row) {
    uchar* to = image_.scanLine(dest.top() + row) + dest.left() * kBytesPerPixel;
    const uchar* from = image_.constScanLine(source.top() + row) + source.left() * kBytesPerPixel;
    std::memmove(to, from, rowBytes);
  };
  // Rows in the order that never reads a row already overwritten.
  if (dy > 0) {
    for (int row = dest.height() - 1; row >= 0; --row) copyRow(row);
  } else {
    for (int row = 0; row < dest.height(); ++row) copyRow(row);
  }
  Changed(dest);
}

void QtDrawingSurface::SetCaret(const Rect& rect) {
  const QRect old = caret_;
  caret_ = ToQRect(rect);
  if (old == caret_) return;
  Changed(old);
  Changed(caret_);
}

void QtDrawingSurface::Attach(QWidget* widget) {
  widget_ = widget;
  askedRepaint_ = QRect();
}

void QtDrawingSurface::ResizeImage(int width, int height) {
  // An image never becomes empty: painting into a null image fails.
  width = std::max(1, width);
  height = std::max(1, height);
  if (image_.width() == width && image_.height() == height) return;
  QImage next(width, height, QImage::Format_RGB32);
  // A size no memory holds gives no image: the picture stays as it was.
  if (next.isNull()) return;
  next.fill(ToPixel(lastFill_));
  const int rows = std::min(height, image_.height());
  const auto rowBytes = static_cast<std::size_t>(std::min(width, image_.width()) * kBytesPerPixel);
  for (int y = 0; y < rows; ++y) std::memcpy(next.scanLine(y), image_.constScanLine(y), rowBytes);
  image_ = std::move(next);
  // What was asked for beyond a smaller image can never be painted: left in, it would keep the
  // request from ever being done, and no later change inside it would be asked for again.
  askedRepaint_ &= image_.rect();
}

void QtDrawingSurface::Paint(QPainter& painter, const QRegion& region) const {
  // A painting of only part of it (an expose) leaves the rest still to be asked for. What lies
  // beyond the window (a window that grows or shrinks) is not asked of it: once the window
  // is larger, the toolkit paints the new part itself.
  const QRect shown = widget_ != nullptr ? widget_->rect() & image_.rect() : image_.rect();
  if (QRegion(askedRepaint_ & shown).subtracted(region).isEmpty()) askedRepaint_ = QRect();
  sincePaint_.start();
  painter.save();
  painter.setClipRegion(region, Qt::IntersectClip);
  const QColor beyond = ToQColor(lastFill_);
  for (const QRect& r : region) {
    const QRect inside = r & image_.rect();
    if (!inside.isEmpty()) painter.drawImage(inside.topLeft(), image_, inside);
    for (const QRect& outside : QRegion(r).subtracted(image_.rect())) {
      painter.fillRect(outside, beyond);
    }
  }
  if (!caret_.isEmpty() && region.intersects(caret_)) {
    // XOR with white inverts the colour and leaves the alpha as it is.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.fillRect(caret_, Qt::white);
  }
  painter.restore();
}

void QtDrawingSurface::Changed(const QRect& rect) {
  if (widget_ == nullptr || rect.isEmpty() || askedRepaint_.contains(rect)) return;
  askedRepaint_ |= rect;
  if (frameTimer_.isActive()) return;  // it asks for the whole rectangle when it fires
  const qint64 wait = sincePaint_.isValid() ? kFrameMs - sincePaint_.elapsed() : 0;
  if (wait <= 0) {
    widget_->update(askedRepaint_);
  } else {
    frameTimer_.start(static_cast<int>(wait));
  }
}

}  // namespace zel
