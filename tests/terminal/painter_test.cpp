#include "terminal/painter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_platform.h"
#include "support/terminal_rig.h"
#include "terminal/colour_slots.h"
#include "terminal/keyboard_input.h"
#include "terminal/screen_buffer.h"
#include "terminal/terminal_display.h"
#include "terminal/terminal_window.h"

namespace zel {
namespace {

using C = ColourSlots;

class PainterTest : public ::testing::Test, protected test::TerminalRig {
 protected:
  void SetUp() override {
    colours.Initialise();
    colours.SetRole(C::kBack, colours.BaseSlot(C::kLightBlue));
    screen.ApplyBufferSize();
    surface().Reset();
  }
  test::FakeSurface& surface() { return fake.windows.surface; }
  Rgb Base(C::Base base) const { return colours.ColourOf(colours.BaseSlot(base)); }
  void WriteAt(int column, int line, const std::string& text, std::uint8_t attr) {
    screen.GotoXY(column, line);
    screen.SetCurrentAttr(attr);
    screen.WriteString(text);
  }
  std::vector<int> Codes(int column, int line, int count) const {
    std::vector<int> codes;
    for (int i = 0; i < count; ++i) codes.push_back(screen.GetCellChar(column + i, line));
    return codes;
  }
  int LinesIn(Rgb colour) const {
    int n = 0;
    for (const auto& l : fake.windows.surface.lines) n += l.colour == colour ? 1 : 0;
    return n;
  }

};

TEST_F(PainterTest, CellColoursByAttribute) {
  struct Case {
    const char* name;
    std::uint8_t attr;
    int back;  // background slot role
    Rgb text, fill;
  };
  const Rgb black = Base(C::kBlack), white = Base(C::kWhite), grey = Base(C::kGrey);
  const Rgb lightBlue = Base(C::kLightBlue), blue = Base(C::kBlue);
  const std::vector<Case> cases = {
      {"normal", 0, C::kLightBlue, black, lightBlue},
      {"reverse", kAttrReverse, C::kLightBlue, lightBlue, black},
      {"high", kAttrHigh, C::kLightBlue, white, black},
      {"reverse high", kAttrReverse | kAttrHigh, C::kLightBlue, black, white},
      {"dim on black", kAttrDim, C::kBlack, grey, black},
      {"dim 0x80 on white", kAttrDim2, C::kWhite, grey, white},
      {"dim on blue keeps the text colour", kAttrDim, C::kBlue, black, blue},
      {"invisible", kAttrInvisible, C::kLightBlue, lightBlue, lightBlue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    colours.SetRole(C::kBack, colours.BaseSlot(static_cast<C::Base>(c.back)));
    const CellColours got = painter.SelectCellColours(c.attr, 0);
    EXPECT_EQ(got.text, c.text);
    EXPECT_EQ(got.back, c.fill);
  }
}

TEST_F(PainterTest, ColourWordsChooseSlotsInColourMode) {
  screen.SetColourCells(true);
  const CellColours red = painter.SelectCellColours(0, static_cast<std::uint16_t>(
      colours.BaseSlot(C::kRed) << 8 | colours.BaseSlot(C::kYellow)));
  EXPECT_EQ(red.text, Base(C::kRed));
  EXPECT_EQ(red.back, Base(C::kYellow));
  const CellColours defaults = painter.SelectCellColours(0, 0);
  EXPECT_EQ(defaults.text, Base(C::kBlack));
  EXPECT_EQ(defaults.back, Base(C::kLightBlue));
  // A slot beyond the ones in use: black text, white background.
  const CellColours unused = painter.SelectCellColours(0, 0x1D1D);
  EXPECT_EQ(unused.text, 0x000000u);
  EXPECT_EQ(unused.back, 0xFFFFFFu);
}

TEST_F(PainterTest, VipHighIntensityKeepsTheBackgroundButVt100FillsHighBack) {
  for (int type : {2, 6}) {
    SCOPED_TRACE(type);
    painter.terminalType = type;
    surface().Reset();
    WriteAt(1, 1, "H", kAttrHigh);
    ASSERT_EQ(surface().runs.size(), 1u);
    EXPECT_EQ(surface().runs[0].foreground, Base(C::kWhite));
    EXPECT_EQ(surface().runs[0].background, type == 6 ? Base(C::kBlack) : Base(C::kLightBlue));
  }
}

TEST_F(PainterTest, Vt100LineGraphicsBecomeGlyphCodesAndRepaintTheSame) {
  painter.terminalType = 6;
  WriteAt(1, 1, "lqqqk", kAttrLineGraphics);
  EXPECT_EQ(Codes(1, 1, 5), (std::vector<int>{1, 9, 9, 9, 2}));
  const auto firstDrawing = surface().lines.size();
  EXPECT_EQ(firstDrawing, 2u + 3u + 2u);
  surface().Reset();
  painter.WindowPaint(Rect{});
  EXPECT_EQ(Codes(1, 1, 5), (std::vector<int>{1, 9, 9, 9, 2}));
  EXPECT_GE(surface().lines.size(), firstDrawing);
}

TEST_F(PainterTest, HeldUpdatesStillMapLineGraphics) {
  painter.terminalType = 6;
  screen.HoldScreenUpdates();
  WriteAt(1, 2, "lqk", kAttrLineGraphics);
  EXPECT_TRUE(surface().lines.empty());
  EXPECT_EQ(Codes(1, 2, 3), (std::vector<int>{1, 9, 2}));
}

TEST_F(PainterTest, RaisedBoxGetsLightTopLeftAndDarkBottomRightEdges) {
  painter.terminalType = 6;
  painter.SetFrameStyle(FrameStyle::Raised);
  WriteAt(3, 2, "lqqk", kAttrLineGraphics);
  WriteAt(3, 3, "x  x", kAttrLineGraphics);
  WriteAt(3, 4, "mqqj", kAttrLineGraphics);
  EXPECT_EQ(Codes(3, 2, 4), (std::vector<int>{1, 19, 19, 2}));
  EXPECT_EQ(screen.GetCellChar(3, 3), 17);
  EXPECT_EQ(screen.GetCellChar(6, 3), 18);
  EXPECT_EQ(Codes(3, 4, 4), (std::vector<int>{3, 20, 20, 4}));

  auto edgeColours = [this](int row) {
    // The horizontal strokes drawn through the middle of the given line.
    const int cy = painter.CellToPixelY(row) + window.CharHeight() / 2;
    std::vector<Rgb> found;
    for (const auto& l : surface().lines) {
      if (l.from.y == cy && l.to.y == cy) found.push_back(l.colour);
    }
    return found;
  };
  const std::vector<Rgb> top = edgeColours(2);
  const std::vector<Rgb> bottom = edgeColours(4);
  ASSERT_FALSE(top.empty());
  ASSERT_FALSE(bottom.empty());
  for (Rgb c : top) EXPECT_EQ(c, Base(C::kWhite));
  for (std::size_t i = 1; i + 1 < bottom.size(); ++i) EXPECT_EQ(bottom[i], Base(C::kGrey));

  surface().Reset();
  painter.WindowPaint(Rect{});
  EXPECT_EQ(Codes(3, 2, 4), (std::vector<int>{1, 19, 19, 2}));
  EXPECT_EQ(Codes(3, 4, 4), (std::vector<int>{3, 20, 20, 4}));
  for (Rgb c : edgeColours(2)) EXPECT_EQ(c, Base(C::kWhite));
}

TEST_F(PainterTest, EdgeListsKeepTenEntriesWithoutDuplicates) {
  painter.terminalType = 6;
  painter.SetFrameStyle(FrameStyle::Raised);
  for (int line = 1; line <= 12; ++line) WriteAt(1, line, "l", kAttrLineGraphics);
  WriteAt(1, 1, "l", kAttrLineGraphics);
  EXPECT_EQ(painter.OpenLeftEdges().size(), 10u);
  painter.ClearEdgeLists();
  EXPECT_TRUE(painter.OpenLeftEdges().empty());
}

TEST_F(PainterTest, VideotexMosaicFillsItsSextants) {
  painter.terminalType = 8;
  struct Case {
    std::uint8_t byte;
    int sextants;
  };
  for (const Case& c : {Case{0x7F, 6}, Case{0x30, 1}, Case{0x21, 1}, Case{0x41, 0}}) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    surface().Reset();
    WriteAt(1, 1, std::string(1, static_cast<char>(c.byte)), kAttrLineGraphics);
    int foreground = 0;
    for (Rgb colour : surface().fillColours) foreground += colour == Base(C::kBlack) ? 1 : 0;
    EXPECT_EQ(foreground, c.sextants);
    EXPECT_EQ(screen.GetCellChar(1, 1), c.byte);
  }
  // 0x30: the bottom-left sextant only.
  surface().Reset();
  WriteAt(2, 1, "0", kAttrLineGraphics);
  const Rect cell{painter.CellToPixelX(2), painter.CellToPixelY(1), 0, 0};
  ASSERT_FALSE(surface().fills.empty());
  const Rect sextant = surface().fills.back();
  EXPECT_EQ(sextant.left, cell.left);
  EXPECT_GT(sextant.top, cell.top + window.CharHeight() / 2);
}

TEST_F(PainterTest, MarginsAllZeroFillTheTerminalPlainlyWithTheThreeLineSeparator) {
  window.margins = Margins{0, 0, 0, 0};
  surface().Reset();
  painter.WindowPaint(Rect{});
  const Rect frame = painter.TerminalFrame();
  bool filled = false;
  for (std::size_t i = 0; i < surface().fills.size(); ++i) {
    filled |= surface().fills[i] == frame && surface().fillColours[i] == Base(C::kLightBlue);
  }
  EXPECT_TRUE(filled);
  const int y = painter.CellToPixelY(24) + window.CharHeight();
  int separators = 0;
  for (const auto& l : surface().lines) separators += (l.from.y >= y && l.from.y <= y + 2) ? 1 : 0;
  EXPECT_EQ(separators, 3);
  EXPECT_EQ(surface().lines.size(), 3u);
}

TEST_F(PainterTest, StatusLineIsDrawnInBorderColours) {
  screen.GotoXY(1, screen.StatusLine());
  surface().Reset();
  screen.WriteString("status");
  ASSERT_EQ(surface().runs.size(), 1u);
  EXPECT_EQ(surface().runs[0].foreground, colours.RoleColour(C::kBorderText));
  EXPECT_EQ(surface().runs[0].background, colours.RoleColour(C::kBorderBack));
  // The spare rows below are not shown.
  surface().Reset();
  screen.GotoXY(1, screen.StatusLine() + 1);
  screen.WriteString("hidden");
  EXPECT_TRUE(surface().runs.empty());
}

TEST_F(PainterTest, RepaintDrawsRunsOfEqualAttribute) {
  WriteAt(1, 1, "ab", 0);
  WriteAt(3, 1, "cd", kAttrReverse);
  WriteAt(5, 1, "e", kAttrUnderline);
  surface().Reset();
  painter.WindowPaint(Rect{});
  std::vector<std::string> firstLine;
  for (const auto& run : surface().runs) {
    if (run.y == painter.CellToPixelY(1)) firstLine.push_back(run.text);
  }
  ASSERT_EQ(firstLine.size(), 4u);
  EXPECT_EQ(firstLine[0], "ab");
  EXPECT_EQ(firstLine[1], "cd");
  EXPECT_EQ(firstLine[2], "e");
  EXPECT_EQ(firstLine[3].size(), 75u);
}

TEST_F(PainterTest, PixelsAndCellsConvertBothWays) {
  EXPECT_EQ(painter.CellToPixelX(1), 20);
  EXPECT_EQ(painter.CellToPixelY(2), 26);
  EXPECT_EQ(painter.PixelToCell(20, 10), (Point{1, 1}));
  EXPECT_EQ(painter.PixelToCell(35, 41), (Point{2, 2}));
  EXPECT_EQ(painter.PixelToCell(19, 9), (Point{0, 0}));
}

TEST(ColourSlotsTest, SlotsRolesAndExhaustion) {
  ColourSlots slots;
  slots.Initialise();
  EXPECT_EQ(slots.ColourCount(), 17);
  EXPECT_EQ(slots.BaseSlot(C::kLightBlue), 7);
  EXPECT_EQ(slots.ColourOf(7), 0xFFFF00u);
  EXPECT_EQ(slots.FindOrAddColour(0x0000FF), slots.BaseSlot(C::kRed));
  for (Rgb rgb = 1; rgb <= 13; ++rgb) EXPECT_NE(slots.FindOrAddColour(0x101010 + rgb), 0);
  EXPECT_EQ(slots.ColourCount(), 30);
  EXPECT_EQ(slots.FindOrAddColour(0x123456), 0);
  EXPECT_FALSE(slots.SetRole(C::kText, 0));
  EXPECT_FALSE(slots.SetRole(C::kText, 31));
  slots.FreeColour(30);
  EXPECT_FALSE(slots.InUse(30));
  EXPECT_FALSE(slots.SetRole(C::kBack, 30));
  EXPECT_EQ(slots.FindOrAddColour(0x123456), 30);
  // The text and background slots are never freed.
  slots.FreeColour(slots.RoleSlot(C::kText));
  EXPECT_TRUE(slots.InUse(slots.RoleSlot(C::kText)));
  slots.FreeColoursDownTo(20);
  EXPECT_EQ(slots.ColourCount(), 20);
  EXPECT_EQ(slots.ColourOf(0), 0u);
}

}  // namespace
}  // namespace zel
