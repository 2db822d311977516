// The program's own objects over the real Qt platform: a session in a real window, a
// restart with a new window, and what the painter leaves in the window's pixels.
#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "app/main_loop.h"
#include "app/program_object.h"
#include "app/session_parts.h"
#include "support/null_session_parts.h"
#include "platform/platform.h"
#include "platform/qt/qt_platform.h"
#include "pty_pair.h"
#include "settings/settings_file.h"

namespace zel {
namespace {

// Unattended: nothing is shown, dialogs are answered as cancelled.
struct HeadlessQt : QtPlatform {
  HeadlessQt() : QtPlatform(true) {}
};

Rgb PixelAt(const QImage& image, int x, int y) {
  const QColor c = image.pixelColor(x, y);
  return MakeRgb(static_cast<unsigned>(c.red()), static_cast<unsigned>(c.green()),
                 static_cast<unsigned>(c.blue()));
}

void PostClose(QtWindowSystem& windows, int afterMs) {
  QTimer::singleShot(afterMs, [&windows] {
    Message close;
    close.kind = MessageKind::Close;
    windows.PostMessage(close);
  });
}

// COM1 of the program under test is a pty of its own, never the machine's serial port.
void UsePty(Program& program, const test::Pty& pty) {
  ASSERT_FALSE(pty.path.empty());
  program.port.serialPaths.commandLine[0] = pty.path;
}

TEST(ProgramWindowTest, ASessionShowsItsWindowAndEndsWhenTheWindowIsClosed) {
  HeadlessQt qt;
  Program program(qt.platform, {"C1"});
  test::Pty pty;
  UsePty(program, pty);
  bool shown = false;
  QTimer::singleShot(300, [&] {
    shown = qt.windows.Exists() && qt.windows.Widget()->isVisible();
    Message close;
    close.kind = MessageKind::Close;
    qt.windows.PostMessage(close);
  });
  EXPECT_EQ(program.Run(), 0);
  EXPECT_TRUE(shown);
  EXPECT_FALSE(qt.windows.Exists());
  EXPECT_EQ(program.screen.TerminalColumns(), 80);
  EXPECT_EQ(program.screen.TerminalLines(), 24);
}

// One program run on a settings file, closed from the window after a moment; the window
// origin ("R") it wrote back.
Point RunAndReadWindowOrigin(const std::string& settingsFile) {
  HeadlessQt qt;
  Program program(qt.platform, {settingsFile});
  test::Pty pty;
  UsePty(program, pty);
  PostClose(qt.windows, 300);
  EXPECT_EQ(program.Run(), 0);
  std::ifstream in(settingsFile, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  SettingsRecord record;
  ParseSettingsText(text, record);
  return record.windowOrigin;
}

// The window opens where the last session left it: a session started at the "R" it saved
// saves that "R" again. A place the window cannot keep (its frame above the desktop) is
// brought onto the desktop once, not a little further at every start.
TEST(ProgramWindowTest, TheWindowKeepsItsPlaceFromSessionToSession) {
  struct Case {
    const char* name;
    Point asked;
    bool keptAsAsked;
  };
  const Case cases[] = {
      {"on the desktop", {120, 90}, true},
      {"frame above the desktop", {2, 4}, false},
      {"the window system's choice", {kUseDefault, kUseDefault}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = "place.zel";
    std::ofstream settings(file, std::ios::binary | std::ios::trunc);
    settings << "9\r\nPORT1\r\n";
    if (c.asked.x != kUseDefault) settings << "R\r\n" << c.asked.x << "\r\n" << c.asked.y << "\r\n";
    settings.close();
    const Point first = RunAndReadWindowOrigin(file);
    if (c.keptAsAsked) {
      EXPECT_EQ(first.x, c.asked.x);
      EXPECT_EQ(first.y, c.asked.y);
    }
    for (int session = 2; session <= 3; ++session) {
      const Point next = RunAndReadWindowOrigin(file);
      EXPECT_EQ(next.x, first.x) << "session " << session;
      EXPECT_EQ(next.y, first.y) << "session " << session;
    }
  }
}

// The spine over the real window, with a command that switches the settings file.
class SwitchingParts final : public test::NullSessionParts {
 public:
  explicit SwitchingParts(SessionState& session) : session_(session) {}
  void ExecuteCommand(int command) override {
    if (command != 203) return;
    session_.restartSettingsFile = "second.zel";
    session_.endSession = true;
  }
  void ReceiveStep() override { window->WaitForMessage(50); }
  TerminalWindow* window = nullptr;

 private:
  SessionState& session_;
};

TEST(ProgramWindowTest, SwitchingTheSettingsFileBuildsANewWindow) {
  HeadlessQt qt;
  Program program(qt.platform, {});
  SwitchingParts parts(program.session);
  parts.window = &program.window;
  MainLoop loop(program.session, program.screen, program.window, parts, qt.platform);
  std::vector<const QWidget*> windows;
  bool firstDestroyed = false;
  QTimer::singleShot(200, [&] {
    windows.push_back(qt.windows.Widget());
    if (windows.back() != nullptr) {
      QObject::connect(windows.back(), &QObject::destroyed, [&] { firstDestroyed = true; });
    }
    Message command;
    command.kind = MessageKind::Command;
    command.code = 203;
    qt.windows.PostMessage(command);
    QTimer::singleShot(300, [&] {
      windows.push_back(qt.windows.Widget());
      PostClose(qt.windows, 0);
    });
  });
  EXPECT_EQ(loop.RunSessions(), 0);
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_NE(windows[0], nullptr);
  EXPECT_NE(windows[1], nullptr);
  // (The new window may well take the old one's address.)
  EXPECT_TRUE(firstDestroyed);
  EXPECT_FALSE(qt.windows.Exists());
  EXPECT_NE(program.session.settingsFileName.find("second.zel"), std::string::npos);
}

// Pixels of the painter's work in the real backing image.
class PaintedPixelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program.parts.InitialiseWindowModule();
    program.parts.SetSessionDefaults();
    program.window.startMaximised = false;
    program.screen.ApplyBufferSize();
    QCoreApplication::processEvents();
  }
  void WriteAt(int column, int line, const std::string& text, std::uint8_t attr) {
    program.screen.GotoXY(column, line);
    program.screen.SetCurrentAttr(attr);
    program.screen.WriteString(text);
  }
  Point Centre(int column, int line) const {
    return Point{program.painter.CellToPixelX(column) + program.window.CharWidth() / 2,
                 program.painter.CellToPixelY(line) + program.window.CharHeight() / 2};
  }
  Rgb At(Point p) const { return PixelAt(qt.windows.BackingImage(), p.x, p.y); }
  // Lets the toolkit deliver what it holds (geometry changes come a round later) and the
  // window procedure handle the messages, as the program's pump does.
  void HandleWindowMessages() {
    for (int round = 0; round < 5; ++round) {
      QCoreApplication::processEvents();
      program.window.PumpPending();
      QThread::msleep(2);
    }
  }
  Rgb Base(ColourSlots::Base base) const { return program.colours.ColourOf(program.colours.BaseSlot(base)); }

  HeadlessQt qt;
  Program program{qt.platform, {}};
};

TEST_F(PaintedPixelsTest, RaisedVt100BoxHasLightTopLeftAndDarkBottomRightEdges) {
  program.receive.emulation().SetTerminalType(6, false);
  program.painter.SetFrameStyle(FrameStyle::Raised);
  WriteAt(3, 2, "lqqk", kAttrLineGraphics);
  WriteAt(3, 3, "x  x", kAttrLineGraphics);
  WriteAt(3, 4, "mqqj", kAttrLineGraphics);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "as written" : "after a repaint");
    EXPECT_EQ(At(Centre(4, 2)), Base(ColourSlots::kWhite));  // top edge
    EXPECT_EQ(At(Centre(3, 3)), Base(ColourSlots::kWhite));  // left edge
    EXPECT_EQ(At(Centre(4, 4)), Base(ColourSlots::kGrey));   // bottom edge
    EXPECT_EQ(At(Centre(6, 3)), Base(ColourSlots::kGrey));   // right edge
    EXPECT_EQ(At(Centre(4, 3)), Base(ColourSlots::kLightBlue));  // inside
    program.painter.WindowPaint(Rect{});
  }
}

TEST_F(PaintedPixelsTest, AttributeColoursInPixels) {
  // Reverse high intensity: HighBackColour text on a HighTextColour fill.
  WriteAt(1, 6, " ", kAttrReverse | kAttrHigh);
  EXPECT_EQ(At(Centre(1, 6)), program.colours.RoleColour(ColourSlots::kHighText));
  // Dim on black draws grey ink; on blue the normal text colour (on a GCOS terminal: the DEC
  // terminals' 0x02 is blink).
  program.receive.emulation().SetTerminalType(2, false);
  program.colours.SetRole(ColourSlots::kBack, program.colours.BaseSlot(ColourSlots::kBlack));
  WriteAt(1, 7, "HH", kAttrDim);
  program.colours.SetRole(ColourSlots::kBack, program.colours.BaseSlot(ColourSlots::kBlue));
  WriteAt(1, 8, "HH", kAttrDim);
  const QImage& image = qt.windows.BackingImage();
  // Glyphs are anti-aliased: the pixel farthest from the background is the ink.
  auto distance = [](Rgb a, Rgb b) {
    return std::abs(static_cast<int>(RedOf(a)) - static_cast<int>(RedOf(b))) +
           std::abs(static_cast<int>(GreenOf(a)) - static_cast<int>(GreenOf(b))) +
           std::abs(static_cast<int>(BlueOf(a)) - static_cast<int>(BlueOf(b)));
  };
  auto inkOf = [&](int line, Rgb back) {
    const int left = program.painter.CellToPixelX(1), top = program.painter.CellToPixelY(line);
    Rgb ink = back;
    for (int y = top; y < top + program.window.CharHeight(); ++y) {
      for (int x = left; x < left + 2 * program.window.CharWidth(); ++x) {
        if (distance(PixelAt(image, x, y), back) > distance(ink, back)) ink = PixelAt(image, x, y);
      }
    }
    return ink;
  };
  EXPECT_LT(distance(inkOf(7, Base(ColourSlots::kBlack)), Base(ColourSlots::kGrey)), 48);
  EXPECT_LT(distance(inkOf(8, Base(ColourSlots::kBlue)), Base(ColourSlots::kBlack)), 48);
}

// The DEC special graphics that are no boxes, in pixels: the diamond's middle is ink and its
// corners paper; the checkerboard alternates ink and paper; a double-width line's characters
// cover two cells each.
TEST_F(PaintedPixelsTest, DecGraphicsAndDoubleWidthLinesInPixels) {
  program.receive.emulation().SetTerminalType(6, false);
  WriteAt(1, 1, "`a", kAttrLineGraphics);
  const int cw = program.window.CharWidth(), ch = program.window.CharHeight();
  const Rgb ink = Base(ColourSlots::kBlack), paper = Base(ColourSlots::kLightBlue);
  const Point diamond = Centre(1, 1);
  EXPECT_EQ(At(diamond), ink);
  EXPECT_EQ(At(Point{program.painter.CellToPixelX(1), program.painter.CellToPixelY(1)}), paper);
  const Point board = Centre(2, 1);
  EXPECT_NE(At(board), At(Point{board.x + 1, board.y}));
  EXPECT_EQ(At(board), At(Point{board.x + 1, board.y + 1}));
  EXPECT_EQ(At(Point{board.x + 2, board.y}), At(board));

  // "HH" on a single line and on a double-width line: the ink's extent doubles.
  WriteAt(1, 3, "HH", 0);
  program.screen.SetLineSize(5, LineSize::DoubleWidth);
  WriteAt(1, 5, "HH", 0);
  auto inkColumns = [&](int line) {
    int first = -1, last = -1;
    const int top = program.painter.CellToPixelY(line);
    for (int x = program.painter.CellToPixelX(1); x < program.painter.CellToPixelX(9); ++x) {
      for (int y = top; y < top + ch; ++y) {
        if (At(Point{x, y}) == paper) continue;
        if (first < 0) first = x;
        last = x;
      }
    }
    return last - first;
  };
  const int single = inkColumns(3);
  ASSERT_GT(single, cw / 2);
  EXPECT_NEAR(inkColumns(5), 2 * single + 1, 2);
}

// The host switches the window to 132 columns and back to 80: the text written afterwards
// is drawn where its cells are.
TEST_F(PaintedPixelsTest, TextAfterTheHostsColumnSwitchesIsDrawn) {
  program.window.FitWindowToBuffer();
  HandleWindowMessages();
  // The host's bytes, and then (unless the test holds drawing itself) the idle step that
  // draws what a column switch held for its frame.
  auto feed = [&](std::string_view bytes, bool idle = true) {
    for (const char c : bytes) {
      program.receive.vt100().ParseByte(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c));
    }
    program.receive.emulation().FlushAll();
    if (idle) program.receive.ReceiveStep();
    HandleWindowMessages();
  };
  const Rgb paper = Base(ColourSlots::kLightBlue);
  auto inked = [&](int column, int line) {
    const int left = program.painter.CellToPixelX(column), top = program.painter.CellToPixelY(line);
    int ink = 0;
    for (int y = top; y < top + program.window.CharHeight(); ++y) {
      for (int x = left; x < left + program.window.CharWidth(); ++x) ink += At(Point{x, y}) != paper ? 1 : 0;
    }
    return ink;
  };
  // (A desktop narrower than 132 columns shows the wide screen's left part.)
  feed("\x1b[?3h\x1b[1;132HW");
  EXPECT_EQ(program.screen.TerminalColumns(), 132);
  feed("\x1b[?3l\x1b[22;1HPush");
  EXPECT_EQ(program.screen.TerminalColumns(), 80);
  EXPECT_EQ(program.window.OriginX(), 0);
  EXPECT_GT(inked(1, 22), 0);
  feed("\x1b[1;80HE");
  EXPECT_GT(inked(80, 1), 0);
  // The same while drawing is held for a stream of host data, and repainted at its end.
  feed("\x1b[?3h");
  program.screen.HoldScreenUpdates();
  program.screen.OweRepaint();
  feed("\x1b[?3l\x1b[5;1HHeld", false);
  program.screen.ResumeScreenUpdates();
  HandleWindowMessages();
  EXPECT_GT(inked(1, 5), 0);
}

TEST_F(PaintedPixelsTest, MosaicSextantsInPixels) {
  program.receive.emulation().SetTerminalType(8, false);
  WriteAt(1, 1, "\x7f", kAttrLineGraphics);
  WriteAt(2, 1, "\x30", kAttrLineGraphics);
  const int cw = program.window.CharWidth(), ch = program.window.CharHeight();
  const Rgb ink = Base(ColourSlots::kBlack), paper = Base(ColourSlots::kLightBlue);
  const int x1 = program.painter.CellToPixelX(1), x2 = program.painter.CellToPixelX(2);
  const int top = program.painter.CellToPixelY(1);
  for (int sx = 0; sx < 2; ++sx) {
    for (int sy = 0; sy < 3; ++sy) {
      const int px = sx * cw / 2 + cw / 4, py = sy * ch / 3 + ch / 6;
      EXPECT_EQ(At(Point{x1 + px, top + py}), ink) << "0x7F sextant " << sx << "," << sy;
      const bool bottomLeft = sx == 0 && sy == 2;
      EXPECT_EQ(At(Point{x2 + px, top + py}), bottomLeft ? ink : paper) << "0x30 sextant " << sx << "," << sy;
    }
  }
}

// A Videotex page from its host's bytes, in pixels: a row of red mosaics (a full block and the
// bottom-left sextant after the attribute's black gap), then white text; a row of red text
// whose new background turns the whole row to red with the text in black; the page's right
// edge. The same after a repaint.
TEST_F(PaintedPixelsTest, AVideotexMosaicRowAndASerialAttributeRowInPixels) {
  program.window.FitWindowToBuffer();
  HandleWindowMessages();
  Emulation& emulation = program.receive.emulation();
  emulation.SelectTerminalType(terminal_types::kVideotex);
  program.receive.ReceiveStep();  // an idle step: the switch's held frame is drawn
  HandleWindowMessages();
  ASSERT_EQ(program.screen.TerminalColumns(), 40);
  auto feed = [&](std::string_view bytes) {
    VideotexParser& parser = program.receive.families().Videotex().parser();
    for (const char c : bytes) {
      parser.ParseByte(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c));
    }
    emulation.FlushAll();
    HandleWindowMessages();
  };
  feed("\x0c\x1bQ\x7f\x30\x1bGA\r\n\x1b" "Aab\x1b]cd");
  const int cw = program.window.CharWidth(), ch = program.window.CharHeight();
  const Rgb red = MakeRgb(255, 0, 0), black = MakeRgb(0, 0, 0), white = MakeRgb(255, 255, 255);
  auto sextant = [&](int column, int line, int sx, int sy) {
    return At(Point{program.painter.CellToPixelX(column) + sx * cw / 2 + cw / 4,
                    program.painter.CellToPixelY(line) + sy * ch / 3 + ch / 6});
  };
  auto distance = [](Rgb a, Rgb b) {
    return std::abs(static_cast<int>(RedOf(a)) - static_cast<int>(RedOf(b))) +
           std::abs(static_cast<int>(GreenOf(a)) - static_cast<int>(GreenOf(b))) +
           std::abs(static_cast<int>(BlueOf(a)) - static_cast<int>(BlueOf(b)));
  };
  // The ink of a text cell (glyphs are anti-aliased): the pixel farthest from its background.
  auto inkOf = [&](int column, int line, Rgb back) {
    Rgb ink = back;
    const int left = program.painter.CellToPixelX(column);
    const int top = program.painter.CellToPixelY(line);
    for (int y = top; y < top + ch; ++y) {
      for (int x = left; x < left + cw; ++x) {
        if (distance(At(Point{x, y}), back) > distance(ink, back)) ink = At(Point{x, y});
      }
    }
    return ink;
  };
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "as written" : "after a repaint");
    for (int sx = 0; sx < 2; ++sx) {
      for (int sy = 0; sy < 3; ++sy) {
        EXPECT_EQ(sextant(1, 1, sx, sy), black) << "the attribute's gap";
        EXPECT_EQ(sextant(2, 1, sx, sy), red) << "0x7F sextant " << sx << "," << sy;
        const bool bottomLeft = sx == 0 && sy == 2;
        EXPECT_EQ(sextant(3, 1, sx, sy), bottomLeft ? red : black) << "0x30 " << sx << "," << sy;
      }
    }
    EXPECT_LT(distance(inkOf(5, 1, black), white), 48);
    // The new background: red fills every cell of the row, the text black on it.
    EXPECT_EQ(sextant(1, 2, 0, 0), red);
    EXPECT_EQ(sextant(4, 2, 1, 1), red);
    EXPECT_EQ(sextant(40, 2, 1, 2), red);
    EXPECT_LT(distance(inkOf(2, 2, red), black), 48);
    EXPECT_LT(distance(inkOf(5, 2, red), black), 48);
    // The next row is the page's own: black.
    EXPECT_EQ(sextant(1, 3, 0, 0), black);
    program.painter.WindowPaint(Rect{});
  }
  // The page's right edge, 3 pixels into the frame beyond column 40.
  const int edge = program.painter.CellToPixelX(41) + 3;
  EXPECT_EQ(At(Point{edge, program.painter.CellToPixelY(12)}),
            program.colours.RoleColour(ColourSlots::kText));
}

// The terminal rectangle (the background colour) as painted: its bounding box.
QRect PaintedTerminalArea(const QImage& image, Rgb back) {
  QRect area;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (PixelAt(image, x, y) == back) area |= QRect(x, y, 1, 1);
    }
  }
  return area;
}

// Dragging the window larger scales the font: twice the natural client area gives cells of
// about twice the size, and the terminal area fills the window as it did before.
TEST_F(PaintedPixelsTest, AWindowMadeLargerDrawsLargerCellsThatFillIt) {
  program.window.FitWindowToBuffer();
  HandleWindowMessages();
  const int naturalWidth = program.window.CharWidth();
  const int naturalHeight = program.window.CharHeight();
  const Size natural = qt.windows.ClientSize();
  ASSERT_EQ(natural, program.window.NaturalClientSize());
  const Rgb back = Base(ColourSlots::kLightBlue);
  const QRect before = PaintedTerminalArea(qt.windows.BackingImage(), back);
  WriteAt(80, 23, "W", 0);  // (on the last line it would wrap and scroll)

  qt.windows.ResizeClient(2 * natural.width, 2 * natural.height);
  HandleWindowMessages();
  ASSERT_EQ(qt.windows.ClientSize(), (Size{2 * natural.width, 2 * natural.height}));
  EXPECT_GE(program.window.CharWidth(), 2 * naturalWidth - 2);
  EXPECT_GE(program.window.CharHeight(), 2 * naturalHeight - 2);
  EXPECT_EQ(program.screen.TerminalColumns(), 80);
  EXPECT_EQ(program.screen.TerminalLines(), 24);
  const QImage& image = qt.windows.BackingImage();
  const QRect after = PaintedTerminalArea(image, back);
  EXPECT_GE(after.width(), 2 * before.width() - 2 * 80);
  EXPECT_GE(after.height(), 2 * before.height() - 2 * 24);
  EXPECT_LE(after.right(), image.width());
  // The last column's glyph is drawn, whole, inside the window.
  const Point last{program.painter.CellToPixelX(80), program.painter.CellToPixelY(23)};
  int ink = 0;
  for (int y = last.y; y < last.y + program.window.CharHeight(); ++y) {
    for (int x = last.x; x < last.x + program.window.CharWidth(); ++x) {
      if (PixelAt(image, x, y) != back) ++ink;
    }
  }
  EXPECT_GT(ink, 2 * naturalHeight);

  qt.windows.ResizeClient(natural.width, natural.height);
  HandleWindowMessages();
  EXPECT_EQ(program.window.CharWidth(), naturalWidth);
  EXPECT_EQ(program.window.CharHeight(), naturalHeight);
  EXPECT_EQ(PaintedTerminalArea(qt.windows.BackingImage(), back), before);
}

// Maximised, the window takes the desktop: the rows and columns stay, the whole buffer is in
// view with cells no smaller than the font's own, and restoring brings the natural size back.
TEST_F(PaintedPixelsTest, AMaximisedWindowKeepsItsRowsAndColumnsInView) {
  program.window.FitWindowToBuffer();
  HandleWindowMessages();
  const Size natural = qt.windows.ClientSize();
  const int naturalWidth = program.window.CharWidth();
  const int naturalHeight = program.window.CharHeight();
  program.window.ShowMaximised();
  HandleWindowMessages();
  const Size client = qt.windows.ClientSize();
  ASSERT_TRUE(program.window.startMaximised);
  EXPECT_GT(client.width, natural.width);
  EXPECT_EQ(program.window.windowSize, natural) << "the size kept is the normal window's";
  EXPECT_EQ(program.screen.TerminalColumns(), 80);
  EXPECT_EQ(program.screen.TerminalLines(), 24);
  EXPECT_GE(program.window.CharWidth(), naturalWidth);
  EXPECT_GE(program.window.CharHeight(), naturalHeight);
  EXPECT_GE(program.window.ClientColumns(), program.screen.BufferColumns());
  EXPECT_GE(program.window.ClientRows(), program.screen.BufferRows());
  EXPECT_LE(program.painter.CellToPixelX(80) + program.window.CharWidth(), client.width);

  qt.windows.Show(ShowState::Normal);
  HandleWindowMessages();
  EXPECT_FALSE(program.window.startMaximised);
  EXPECT_EQ(qt.windows.ClientSize(), natural);
  EXPECT_EQ(program.window.CharWidth(), naturalWidth);
}

TEST_F(PaintedPixelsTest, MarginsAllZeroGiveAPlainAreaAndTheSeparator) {
  program.window.margins = Margins{0, 0, 0, 0};
  program.painter.WindowPaint(Rect{});
  const int y = program.painter.CellToPixelY(24) + program.window.CharHeight();
  // The half cell below the last line belongs to the plainly filled terminal rectangle.
  EXPECT_EQ(At(Point{10, y + 4}), Base(ColourSlots::kLightBlue));
  const Painter::Pens pens = program.painter.ThreeDPens(0);
  EXPECT_EQ(At(Point{10, y}), pens.first);
  EXPECT_EQ(At(Point{10, y + 1}), pens.middle);
  EXPECT_EQ(At(Point{10, y + 2}), pens.second);
}

}  // namespace
}  // namespace zel
