// Drawing into the terminal window's backing image, the caret over it, and fonts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QFontDatabase>
#include <QFontInfo>
#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QThread>
#include <QWidget>

#include "platform/qt/qt_drawing_surface.h"
#include "test_util.h"

namespace zel {
namespace {

// Draws through a QtDrawingSurface and reads the pixels back from its image. Most of the surface
// tests compare pixels with a fixed colour, with another part of the same picture, or with the
// result of a fresh surface given the same calls. The window tests instead record which regions
// the widget is asked to paint, since a right backing image does not prove that the screen was
// updated. The Surface fixture starts from a solid blue picture, so a pixel of another colour
// shows where drawing went. References taken from Image() are read again after later drawing, so
// they must keep showing the current picture.
constexpr Rgb kBlue = MakeRgb(0, 0, 160);
constexpr Rgb kWhite = MakeRgb(255, 255, 255);
// The same blue as kBlue in the form QImage::pixel() returns, with alpha 255. The two must be
// changed together.
const QRgb kBluePixel = qRgb(0, 0, 160);

// Pixels of the rectangle [left, right) x [top, bottom) that differ from the colour.
int PixelsNotOf(const QImage& image, const QRect& r, QRgb colour) {
  // QRect's right() and bottom() name the last pixel inside, hence the <= in both loops. An empty
  // rectangle gives 0. The rectangle must lie inside the image, as pixel() has no valid answer
  // beyond it.
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) n += image.pixel(x, y) != colour ? 1 : 0;
  }
  return n;
}

class Surface : public ::testing::Test {
 protected:
  // A new fixture is built for each test, so fonts and pixels left by one test do not reach the
  // next.
  Surface() {
    surface.SelectFont(FontRequest{"Courier New", 16, false});
    surface.FillRect(Rect{0, 0, 640, 480}, kBlue);
  }
  QtDrawingSurface surface;
};

TEST_F(Surface, FillRectUsesTheColourByteOrderAndStaysInside) {
  // Covers columns 10 to 29 and rows 20 to 24. Three different channel values make a swap of red
  // and blue visible, which a grey or white would hide.
  surface.FillRect(Rect{10, 20, 30, 25}, MakeRgb(0x12, 0x34, 0x56));
  const QImage& image = surface.Image();
  EXPECT_EQ(image.pixel(10, 20), qRgb(0x12, 0x34, 0x56));
  EXPECT_EQ(image.pixel(29, 24), qRgb(0x12, 0x34, 0x56));
  EXPECT_EQ(image.pixel(30, 24), kBluePixel);  // right and bottom edges are outside
  EXPECT_EQ(image.pixel(29, 25), kBluePixel);
  // Only columns 630 to 639 and rows 470 to 479 of this rectangle exist in the 640 x 480 picture.
  surface.FillRect(Rect{630, 470, 700, 500}, kWhite);  // cut at the image edge
  EXPECT_EQ(image.pixel(639, 479), qRgb(255, 255, 255));
}

TEST_F(Surface, TextRunFillsItsCellsAndDrawsOneGlyphPerCell) {
  const FontMetrics m = surface.Metrics();
  // With an average width of 10 the cell is 16 wide and the W cell starts at 36. The strip checked
  // further down is then 47 to 51, which ends just before the next cell at 52.
  const int cell = m.averageWidth + 6;  // wider than the face's advance: the grid still holds
  // Bytes are read as Windows-1252: 0x80 is a visible character there, while in Latin-1 it would
  // be a control code.
  const std::uint8_t bytes[] = {' ', 'W', '\x01', 0x80, 0xE9};
  const int x = 20;
  const int y = 30;
  surface.DrawTextRun(x, y, cell, bytes, 5, kWhite, MakeRgb(0, 100, 0));
  const QImage& image = surface.Image();
  const QRgb green = qRgb(0, 100, 0);
  // The pixel rectangle of cell i. Height comes from the font metrics, so these checks also
  // require the background to fill the full cell height, even behind a blank.
  auto cellRect = [&](int i) { return QRect(x + i * cell, y, cell, m.height); };
  EXPECT_EQ(PixelsNotOf(image, cellRect(0), green), 0) << "a blank is background only";
  EXPECT_GT(PixelsNotOf(image, cellRect(1), green), 0) << "W";
  EXPECT_EQ(PixelsNotOf(image, cellRect(2), green), 0) << "a control byte draws nothing";
  EXPECT_GT(PixelsNotOf(image, cellRect(3), green), 0) << "0x80 is the euro sign";
  EXPECT_GT(PixelsNotOf(image, cellRect(4), green), 0) << "e acute";
  // Glyphs sit at their cell's left: the spare right part of the W cell stays empty.
  EXPECT_EQ(PixelsNotOf(image, QRect(x + cell + m.averageWidth + 1, y, 5, m.height), green), 0);
  // Nothing outside the run's cells.
  EXPECT_EQ(PixelsNotOf(image, QRect(x, y - 4, 5 * cell, 4), kBluePixel), 0);
  // Strips four pixels deep around the run must still have the fixture's blue, which catches glyph
  // parts or background spilling over an edge.
  EXPECT_EQ(PixelsNotOf(image, QRect(x, y + m.height, 5 * cell, 4), kBluePixel), 0);
  EXPECT_EQ(PixelsNotOf(image, QRect(x + 5 * cell, y, 4, m.height), kBluePixel), 0);
}

// Drawn cells are kept for reuse; what is reused must still be the cell asked for.
TEST_F(Surface, TextRunsDrawTheSameWhetherTheirCellsAreNewOrReused) {
  // The cell is exactly the average width here, so neighbouring glyphs have no spare room between
  // them.
  const int cell = surface.Metrics().averageWidth;
  const std::uint8_t text[] = {'A', 'B', 0xE9, ' '};
  const Rgb green = MakeRgb(0, 100, 0);
  struct Draw {
    int x;
    Rgb fore;
    Rgb back;
    bool bold;
  };
  // The order matters: the second entry changes only the colours, the third only the weight
  // relative to the first, and the fourth repeats the first. A kept cell looked up without its
  // colours or weight would show up as a wrong picture.
  const std::vector<Draw> draws = {
      {10, kWhite, green, false}, {10, kBlue, kWhite, false}, {10, kWhite, green, true},
      {10, kWhite, green, false}, {-cell - 2, kWhite, green, false},  // cut at the left edge
      {640 - 2 * cell - 3, kBlue, kWhite, false},                     // cut at the right edge
  };
  // The fixture's surface lives through all the draws and can reuse cells, while a new surface in
  // each round has none from earlier rounds. Equal pixels mean that reuse changed nothing.
  for (const Draw& d : draws) {
    SCOPED_TRACE(testing::Message() << "x " << d.x << (d.bold ? " bold" : ""));
    surface.SelectFont(FontRequest{"Courier New", 16, d.bold});
    surface.DrawTextRun(d.x, 40, cell, text, 4, d.fore, d.back);
    QtDrawingSurface fresh;
    fresh.SelectFont(FontRequest{"Courier New", 16, d.bold});
    fresh.FillRect(Rect{0, 0, 640, 480}, kBlue);
    fresh.DrawTextRun(d.x, 40, cell, text, 4, d.fore, d.back);
    // Two of the runs leave the picture, so the comparison is limited to the visible part. With a
    // cell of 10 the left run starts at -12, hiding one cell and two columns of the next; the
    // right run starts at 617, leaving two cells and three columns.
    const QRect cells = QRect(d.x, 40, 4 * cell, surface.Metrics().height) & surface.Image().rect();
    EXPECT_EQ(surface.Image().copy(cells), fresh.Image().copy(cells));
  }
}

// Double-size characters are the font's own cells enlarged pixel by pixel: twice as wide,
// and for double height twice as high, the top or the bottom half in the one cell row.
TEST_F(Surface, ScaledTextRunsDoubleThePixelsOfTheFontsCells) {
  const FontMetrics m = surface.Metrics();
  const int w = m.averageWidth;
  const int h = m.height;
  const std::uint8_t text[] = {'H', 'g'};
  const Rgb green = MakeRgb(0, 100, 0);
  // This normal-size run in the top left corner is the source that each scaled run is compared
  // with, so it must stay untouched until the loop ends.
  surface.DrawTextRun(0, 0, w, text, 2, kWhite, green);
  struct Case {
    const char* name;
    TextScale scale;
    int top;
    // Gives the row of the normal run that must appear in a row of the scaled one. For the bottom
    // half at height 16, row 5 comes from 8 + 2 = 10.
    int (*sourceRow)(int row, int height);
  };
  const Case cases[] = {
      {"double width", TextScale::DoubleWidth, 100, [](int row, int) { return row; }},
      {"double height, top half", TextScale::DoubleHeightTop, 200, [](int row, int) { return row / 2; }},
      {"double height, bottom half", TextScale::DoubleHeightBottom, 300,
       [](int row, int height) { return height / 2 + row / 2; }},
  };
  const QImage& image = surface.Image();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cell width passed is the doubled one, so two characters cover 4 * w pixels. The height
    // stays one row even for double height, which is why top and bottom halves are separate calls.
    surface.DrawScaledTextRun(0, c.top, 2 * w, text, 2, kWhite, green, c.scale);
    int mismatches = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < 4 * w; ++x) {
        // Each source column appears twice: columns 6 and 7 both come from column 3.
        mismatches += image.pixel(x, c.top + y) != image.pixel(x / 2, c.sourceRow(y, h)) ? 1 : 0;
      }
    }
    EXPECT_EQ(mismatches, 0);
    // Two blank areas would also match, so some glyph pixels must be present.
    EXPECT_GT(PixelsNotOf(image, QRect(0, c.top, 4 * w, h), qRgb(0, 100, 0)), 0);
    // Nothing beyond its cells.
    EXPECT_EQ(PixelsNotOf(image, QRect(4 * w, c.top, 4, h), kBluePixel), 0);
    EXPECT_EQ(PixelsNotOf(image, QRect(0, c.top + h, 4 * w, 4), kBluePixel), 0);
  }
}

TEST_F(Surface, InvertRectInvertsAndASecondInversionRestores) {
  surface.FillRect(Rect{0, 0, 8, 8}, MakeRgb(0x12, 0x34, 0x56));
  surface.InvertRect(Rect{2, 2, 6, 6});
  const QImage& image = surface.Image();
  // Each channel becomes 255 minus its value: 0x12 gives 0xED, 0x34 gives 0xCB and 0x56 gives
  // 0xA9.
  EXPECT_EQ(image.pixel(2, 2), qRgb(0xED, 0xCB, 0xA9));
  EXPECT_EQ(image.pixel(6, 6), qRgb(0x12, 0x34, 0x56));
  surface.InvertRect(Rect{2, 2, 6, 6});
  EXPECT_EQ(image.pixel(2, 2), qRgb(0x12, 0x34, 0x56));
}

TEST_F(Surface, ScrollAreaMovesPixelsInsideTheAreaOnly) {
  // Rows 0..9 of the area [0,10) x [0,10) each get their own colour.
  for (int row = 0; row < 10; ++row) {
    // Red is row * 20, from 0 to 180, so the red value at a probe tells which row it came from.
    surface.FillRect(Rect{0, row, 10, row + 1}, MakeRgb(static_cast<unsigned>(row * 20), 0, 0));
  }
  surface.FillRect(Rect{0, 10, 10, 11}, kWhite);  // below the area
  struct Case {
    const char* name;
    int dx, dy;
    QPoint probe;
    int expectedRow;  // the row whose colour ends at probe
  };
  // Moving up by three puts row 3 (red 60) at row 0, and moving down by two puts row 7 (red 140)
  // at row 9. Rows that receive nothing are not cleared: they keep their old pixels until the
  // caller paints them.
  const std::vector<Case> cases = {
      {"up by three", 0, -3, {4, 0}, 3},
      {"the uncovered bottom keeps its pixels", 0, -3, {4, 9}, 9},
      {"down by two", 0, 2, {4, 9}, 7},
      {"the uncovered top keeps its pixels", 0, 2, {4, 0}, 0},
  };
  const QImage original = surface.Image().copy();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Scrolling changes the picture, so each case rebuilds the eleven rows, including the white
    // one below the area, on its own surface.
    QtDrawingSurface fresh;
    fresh.FillRect(Rect{0, 0, 640, 480}, kBlue);
    for (int row = 0; row < 11; ++row) {
      const QRgb p = original.pixel(0, row);
      fresh.FillRect(Rect{0, row, 10, row + 1},
                     MakeRgb(static_cast<unsigned>(qRed(p)), static_cast<unsigned>(qGreen(p)),
                             static_cast<unsigned>(qBlue(p))));
    }
    fresh.ScrollArea(Rect{0, 0, 10, 10}, c.dx, c.dy);
    EXPECT_EQ(fresh.Image().pixel(c.probe), qRgb(c.expectedRow * 20, 0, 0));
    EXPECT_EQ(fresh.Image().pixel(4, 10), qRgb(255, 255, 255)) << "outside the area";
  }

  surface.FillRect(Rect{0, 0, 10, 1}, kWhite);
  // Column 9 takes its pixel from column 5.
  surface.ScrollArea(Rect{0, 0, 10, 1}, 4, 0);  // sideways: column 0..3 keep, 4.. are moved
  EXPECT_EQ(surface.Image().pixel(9, 0), qRgb(255, 255, 255));
}

// A size no memory holds: the toolkit gives no image, and the surface keeps the one it has
// instead of copying into nothing.
TEST_F(Surface, AnImageTooLargeToMakeLeavesThePictureAsItWas) {
  surface.ResizeImage(640, 480);
  surface.FillRect(Rect{0, 0, 640, 480}, kBlue);
  surface.ResizeImage(2000000000, 2000000000);
  const QImage& image = surface.Image();
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(640, 480));
  EXPECT_EQ(image.pixel(639, 479), kBluePixel);
  surface.FillRect(Rect{0, 0, 10, 10}, kWhite);
  EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255));
}

// Which end is left out follows the direction: 10 to 20 draws columns 10 to 19, while 20 to 10
// draws 20 down to 11. A width of three around row 50 covers rows 49 to 51.
TEST(SurfaceLines, DrawLineLeavesOutTheEndPoint) {
  struct Case {
    const char* name;
    Point from, to;
    int width;
    std::vector<QPoint> drawn, untouched;
  };
  const std::vector<Case> cases = {
      {"rightwards", {10, 50}, {20, 50}, 1, {{10, 50}, {19, 50}}, {{20, 50}, {9, 50}, {15, 49}, {15, 51}}},
      {"leftwards", {20, 50}, {10, 50}, 1, {{20, 50}, {11, 50}}, {{10, 50}, {21, 50}}},
      {"downwards", {30, 55}, {30, 60}, 1, {{30, 55}, {30, 59}}, {{30, 60}, {29, 57}, {31, 57}}},
      {"upwards", {30, 60}, {30, 55}, 1, {{30, 60}, {30, 56}}, {{30, 55}, {30, 61}}},
      {"three wide, centred", {10, 50}, {20, 50}, 3, {{10, 49}, {10, 51}, {19, 50}},
       {{10, 48}, {10, 52}, {20, 50}}},
      {"slanted", {10, 10}, {20, 20}, 1, {{10, 10}, {15, 15}}, {{10, 20}, {20, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A surface per case keeps an earlier line from satisfying or spoiling the checks of a later
    // one, as several share coordinates.
    QtDrawingSurface surface;
    surface.FillRect(Rect{0, 0, 100, 100}, kBlue);
    surface.DrawLine(c.from, c.to, kWhite, c.width);
    for (const QPoint& p : c.drawn) EXPECT_EQ(surface.Image().pixel(p), qRgb(255, 255, 255)) << p.x() << "," << p.y();
    for (const QPoint& p : c.untouched) EXPECT_EQ(surface.Image().pixel(p), kBluePixel) << p.x() << "," << p.y();
  }
}

TEST_F(Surface, CaretIsInvertedOverThePictureNotInIt) {
  // Covers columns 8 to 15 and rows 12 and 13.
  surface.SetCaret(Rect{8, 12, 16, 14});
  EXPECT_EQ(surface.Image().pixel(8, 12), kBluePixel);

  QImage screen(640, 480, QImage::Format_RGB32);
  {
    // The inner scope ends this painter before another is opened on the same image; Qt allows one
    // active painter per image.
    QPainter painter(&screen);
    surface.Paint(painter, QRegion(0, 0, 640, 480));
  }
  // Inverting blue (0, 0, 160) gives (255, 255, 95).
  EXPECT_EQ(screen.pixel(8, 12), qRgb(255, 255, 95));
  EXPECT_EQ(screen.pixel(15, 13), qRgb(255, 255, 95));
  EXPECT_EQ(screen.pixel(16, 13), kBluePixel);
  EXPECT_EQ(screen.pixel(8, 14), kBluePixel);

  // An empty rectangle means no caret. The next Paint must then bring back the plain picture where
  // the caret stood.
  surface.SetCaret(Rect{});
  {
    QPainter painter(&screen);
    surface.Paint(painter, QRegion(0, 0, 640, 480));
  }
  EXPECT_EQ(screen.pixel(8, 12), kBluePixel);
}

TEST(SurfaceOnWindow, TheWindowShowsThePictureWithTheCaret) {
  test::ShownWindow w(200, 100);
  DrawingSurface& surface = w.windows.Surface();
  surface.FillRect(Rect{0, 0, 200, 100}, kBlue);
  surface.SetCaret(Rect{20, 30, 28, 32});
  // grab() makes the widget render itself, so this goes through its real paint handling instead of
  // calling Paint directly.
  const QImage shown = w.windows.Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(shown.pixel(50, 50), kBluePixel);
  EXPECT_EQ(shown.pixel(20, 30), qRgb(255, 255, 95));
  EXPECT_EQ(w.windows.BackingImage().pixel(20, 30), kBluePixel);
}

// The window is shown at most once a frame; whatever changed in between must still reach
// it, also when a painting of part of the window (an expose) came first.
TEST(SurfaceOnWindow, EveryChangeReachesTheWindowThoughPaintingIsHeldToFrames) {
  test::ShownWindow w(200, 100);
  QtDrawingSurface& surface = w.windows.QtSurface();
  QRegion painted;
  // Watches the widget's paint events and adds up their regions. Returning false lets each event
  // go on to the widget, so recording does not stop the painting.
  class PaintRecorder : public QObject {
   public:
    explicit PaintRecorder(QRegion& painted) : painted_(painted) {}
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) painted_ += static_cast<QPaintEvent*>(event)->region();
      return false;
    }
   private:
    QRegion& painted_;
  } recorder(painted);
  w.windows.Widget()->installEventFilter(&recorder);
  const QRect first(0, 0, 10, 10);
  const QRect second(150, 80, 10, 10);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    painted = QRegion();
    // QRect's right() is the last column inside, while Rect's right edge is outside, hence the +
    // 1: a width of 10 from 0 gives right() 9 and an edge of 10.
    surface.FillRect(Rect{first.left(), first.top(), first.right() + 1, first.bottom() + 1}, kWhite);
    surface.FillRect(Rect{second.left(), second.top(), second.right() + 1, second.bottom() + 1},
                     round == 2 ? kWhite : kBlue);
    // This paints into a separate image, which the event filter cannot see, so the area is added
    // to the record by hand. The second area was not part of it and must still arrive by a paint
    // event.
    if (round == 1) {  // an expose of the first area only
      QImage screen(200, 100, QImage::Format_RGB32);
      QPainter painter(&screen);
      surface.Paint(painter, QRegion(first));
      painted += first;
    }
    // The first drain handles what is due now, the sleep lets a painting held back for the next
    // frame become due, and the second drain delivers it.
    test::Drain(w.windows);
    QThread::msleep(40);
    test::Drain(w.windows);
    // Nothing of the area may be left after taking away what was painted. Painting more than the
    // changed area is allowed.
    EXPECT_TRUE(QRegion(first).subtracted(painted).isEmpty());
    EXPECT_TRUE(QRegion(second).subtracted(painted).isEmpty());
  }
}

// A window made smaller (a host switching from 132 columns back to 80) while a change beyond
// its new size waited to be shown, or a picture made larger before its window (132 columns
// drawn before the window has grown): later changes are still shown.
TEST(SurfaceOnWindow, ChangesReachTheWindowAfterItShrankOrGrew) {
  test::ShownWindow w(400, 100);
  QtDrawingSurface& surface = w.windows.QtSurface();
  QRegion painted;
  class PaintRecorder : public QObject {
   public:
    explicit PaintRecorder(QRegion& painted) : painted_(painted) {}
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) painted_ += static_cast<QPaintEvent*>(event)->region();
      return false;
    }
   private:
    QRegion& painted_;
  } recorder(painted);
  w.windows.Widget()->installEventFilter(&recorder);
  surface.FillRect(Rect{0, 0, 400, 100}, kBlue);
  // The full blue fill is shown first, so that the change made next is the one still waiting when
  // the window shrinks.
  test::Drain(w.windows);
  QThread::msleep(40);
  test::Drain(w.windows);
  surface.FillRect(Rect{300, 50, 310, 60}, kWhite);  // asked for, not shown yet
  // Columns 300 to 309 no longer exist in a window 200 wide, so that waiting change cannot be
  // painted. It must not hold up the changes that follow.
  w.windows.ResizeClient(200, 100);
  test::Drain(w.windows);
  QThread::msleep(40);
  test::Drain(w.windows);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    painted = QRegion();
    // Two rounds, at columns 10 and 30: the second shows that painting goes on after the first one
    // got through.
    const QRect change(10 + 20 * round, 10, 10, 10);
    surface.FillRect(Rect{change.left(), change.top(), change.right() + 1, change.bottom() + 1}, kWhite);
    test::Drain(w.windows);
    QThread::msleep(40);
    test::Drain(w.windows);
    EXPECT_TRUE(QRegion(change).subtracted(painted).isEmpty());
  }
  // The picture is now 400 wide in a window of 200, so the fill at 300 again lies where no paint
  // event can reach.
  surface.ResizeImage(400, 100);  // the window follows later
  surface.FillRect(Rect{300, 50, 310, 60}, kWhite);
  test::Drain(w.windows);
  QThread::msleep(40);
  test::Drain(w.windows);
  for (int round = 0; round < 2; ++round) {
    // Numbered on from the loop above, so that a failure names rounds 2 and 3 for the grown
    // picture.
    SCOPED_TRACE(round + 2);
    painted = QRegion();
    const QRect change(60 + 20 * round, 10, 10, 10);
    surface.FillRect(Rect{change.left(), change.top(), change.right() + 1, change.bottom() + 1}, kBlue);
    test::Drain(w.windows);
    QThread::msleep(40);
    test::Drain(w.windows);
    EXPECT_TRUE(QRegion(change).subtracted(painted).isEmpty());
  }
}

TEST(SurfaceOnWindow, DrawingWorksBeforeAnyWindowExists) {
  QtWindowSystem windows(true);
  windows.Surface().FillRect(Rect{0, 0, 2, 2}, kWhite);
  const std::uint8_t text[] = {'A'};
  // No font has been selected at this point, so text must be drawable with whatever font the
  // surface starts with.
  windows.Surface().DrawTextRun(0, 0, 8, text, 1, kBlue, kWhite);
  EXPECT_FALSE(windows.BackingImage().isNull());
  EXPECT_GT(PixelsNotOf(windows.BackingImage(), QRect(0, 0, 8, 16), qRgb(255, 255, 255)), 0);
}

bool Installed(const char* family) {
  return QFontDatabase::families().contains(QLatin1String(family), Qt::CaseInsensitive);
}

TEST(Fonts, FacesResolveToInstalledMonospacedFamilies) {
  // QFontInfo gives the family really used, which can differ from the name the system font asks
  // for.
  const QString systemFixed = QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family();
  const QString courier = Installed("Courier New")        ? QStringLiteral("Courier New")
                          : Installed("Liberation Mono") ? QStringLiteral("Liberation Mono")
                                                          : QStringLiteral("DejaVu Sans Mono");
  // An unknown face does not fall back to Courier New even when that is installed, so this chain
  // starts one step later than the one for courier.
  const QString firstFallback =
      Installed("Liberation Mono") ? QStringLiteral("Liberation Mono") : QStringLiteral("DejaVu Sans Mono");
  struct Case {
    std::string face;
    QString family;
  };
  const std::vector<Case> cases = {
      {"Courier New", courier},     {"courier new", courier},   {"No Such Face", firstFallback},
      {"Terminal", systemFixed},    {"System", systemFixed},    {"Fixedsys", systemFixed},
      {"ANSI", systemFixed},        {"DejaVu Sans Mono", QStringLiteral("DejaVu Sans Mono")},
  };
  QtDrawingSurface surface;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face);
    // The same surface is used for each face, so a selection must fully replace the one before it.
    surface.SelectFont(FontRequest{c.face, 16, false});
    EXPECT_EQ(surface.FontFamily(), c.family);
  }
}

// Glyphs that reach to the bottom of the face (the underscore, descenders) must stay inside
// the cell, or they are cut away: "a_b" showed as "a b".
TEST(Fonts, TheUnderscoreAndDescendersAreDrawnInsideTheirCell) {
  QtDrawingSurface surface;
  for (const char* face : {"Courier New", "Terminal", "System"}) {
    for (const int height : {12, 14, 16, 17, 20, 24, 31}) {
      SCOPED_TRACE(testing::Message() << face << " " << height);
      surface.SelectFont(FontRequest{face, height, false});
      const FontMetrics m = surface.Metrics();
      surface.FillRect(Rect{0, 0, 640, 480}, kBlue);
      const std::uint8_t bytes[] = {'_', 'g', 'y'};
      surface.DrawTextRun(0, 0, m.averageWidth, bytes, 3, kWhite, kBlue);
      const QImage& image = surface.Image();
      for (int i = 0; i < 3; ++i) {
        EXPECT_GT(PixelsNotOf(image, QRect(i * m.averageWidth, 0, m.averageWidth, m.height),
                              kBluePixel), 0) << bytes[i];
      }
    }
  }
}

TEST(Fonts, HeightIsTheCellHeight) {
  QtDrawingSurface surface;
  for (const int height : {8, 12, 16, 20, 28}) {
    for (const bool bold : {false, true}) {
      SCOPED_TRACE(testing::Message() << height << (bold ? " bold" : ""));
      surface.SelectFont(FontRequest{"Courier New", height, bold});
      const FontMetrics m = surface.Metrics();
      // The height asked for is that of the whole cell, ascent plus descent, not of the letters
      // alone. A request for 16 may give 14 to 16 but never more, as a taller cell would not fit
      // its row.
      EXPECT_LE(m.height, height);
      EXPECT_GE(m.height, height - 2);
      EXPECT_EQ(m.ascent + m.descent, m.height);
      EXPECT_GT(m.averageWidth, 0);
      EXPECT_LT(m.averageWidth, m.height);
    }
  }
}

}  // namespace
}  // namespace zel
