#include "terminal/painter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/emulation_fixture.h"
#include "support/fake_platform.h"
#include "support/terminal_rig.h"
#include "terminal/colour_slots.h"
#include "terminal/keyboard_input.h"
#include "terminal/screen_buffer.h"
#include "terminal/terminal_display.h"
#include "terminal/terminal_window.h"
#include "terminal/unicode_cells.h"

namespace zel {
namespace {

using C = ColourSlots;

class PainterTest : public ::testing::Test, protected test::TerminalRig {
 protected:
  // The colour table must be filled before BaseSlot can find light blue for the background role.
  // The reset comes last, so that drawing caused by the setup does not count in a test.
  void SetUp() override {
    colours.Initialise();
    colours.SetRole(C::kBack, colours.BaseSlot(C::kLightBlue));
    screen.ApplyBufferSize();
    surface().Reset();
  }
  test::FakeSurface& surface() { return fake.windows.surface; }
  // Goes through the slot table, so expected values follow the colours in use rather than fixed
  // numbers.
  Rgb Base(C::Base base) const { return colours.ColourOf(colours.BaseSlot(base)); }
  // The attribute stays current after the call, and a later plain WriteString is written with it.
  void WriteAt(int column, int line, const std::string& text, std::uint8_t attr) {
    screen.GotoXY(column, line);
    screen.SetCurrentAttr(attr);
    screen.WriteString(text);
  }
  // Reads the codes back from the buffer, where line graphics may have been replaced by glyph
  // codes.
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
  // The text role is black throughout, while the background changes by row. Reverse swaps the two
  // colours, high shows white on black, and dim turns the text grey on black or white but leaves
  // it black on blue. Invisible draws the text in its own background colour.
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
    // SelectCellColours takes the background from the role, so the role has to be set before each
    // call.
    colours.SetRole(C::kBack, colours.BaseSlot(static_cast<C::Base>(c.back)));
    const CellColours got = painter.SelectCellColours(c.attr, 0);
    EXPECT_EQ(got.text, c.text);
    EXPECT_EQ(got.back, c.fill);
  }
}

TEST_F(PainterTest, ColourWordsChooseSlotsInColourMode) {
  screen.SetColourCells(true);
  // The high byte of the colour word names the text slot and the low byte the background slot.
  const CellColours red = painter.SelectCellColours(0, static_cast<std::uint16_t>(
      colours.BaseSlot(C::kRed) << 8 | colours.BaseSlot(C::kYellow)));
  EXPECT_EQ(red.text, Base(C::kRed));
  EXPECT_EQ(red.back, Base(C::kYellow));
  // A zero word names no slot, so both colours come from the roles.
  const CellColours defaults = painter.SelectCellColours(0, 0);
  EXPECT_EQ(defaults.text, Base(C::kBlack));
  EXPECT_EQ(defaults.back, Base(C::kLightBlue));
  // A slot beyond the ones in use: black text, white background.
  const CellColours unused = painter.SelectCellColours(0, 0x1D1D);
  // 0x1D is slot 29 in both bytes, while a freshly initialised table has 17 colours.
  EXPECT_EQ(unused.text, 0x000000u);
  EXPECT_EQ(unused.back, 0xFFFFFFu);
}

TEST_F(PainterTest, VipHighIntensityKeepsTheBackgroundButVt100FillsHighBack) {
  for (int type : {2, 6}) {
    SCOPED_TRACE(type);
    painter.SetDisplayRules(test::DisplayRulesOf(type));
    surface().Reset();
    WriteAt(1, 1, "H", kAttrHigh);
    ASSERT_EQ(surface().runs.size(), 1u);
    EXPECT_EQ(surface().runs[0].foreground, Base(C::kWhite));
    EXPECT_EQ(surface().runs[0].background, type == 6 ? Base(C::kBlack) : Base(C::kLightBlue));
  }
}

// The xterm's Unicode cells: what has a byte form goes as a text run of the bytes, the other
// characters one at a time over their cells (a wide one over two), in the pen's colours; bold
// keeps its colour, brightened.
TEST_F(PainterTest, UnicodeCellsAreDrawnAsCharactersInTheirPens) {
  painter.SetDisplayRules(test::DisplayRulesOf(terminal_types::kXterm));
  screen.SetUnicodeCells(true);
  screen.SetCurrentPen(unicode_cells::MakePen(unicode_cells::Palette(1), unicode_cells::Direct(1, 2, 3)));
  const char32_t cells[] = {U'a', 0xE9, 0x2713, 0x4E2D, unicode_cells::kWideTail, U'e'};
  screen.GotoXY(1, 1);
  surface().Reset();
  screen.WriteCellsInLine(cells, 6);
  screen.JoinMark(6, 1, 0x301);
  surface().Reset();
  painter.WindowPaint(Rect{});
  std::vector<std::pair<std::string, int>> drawn;  // text, pixel width
  for (const auto& run : surface().runs) {
    if (run.y != painter.CellToPixelY(1) || run.x > painter.CellToPixelX(6)) continue;
    drawn.emplace_back(run.text, run.cellWidth);
    EXPECT_EQ(run.foreground, unicode_cells::PaletteRgb(1)) << run.text;
    EXPECT_EQ(run.background, MakeRgb(1, 2, 3)) << run.text;
  }
  const int w = window.CharWidth();
  EXPECT_EQ(drawn, (std::vector<std::pair<std::string, int>>{
                       {"a\xe9", w}, {"\xe2\x9c\x93", w}, {"\xe4\xb8\xad", 2 * w},
                       {"e\xcc\x81", w}}));
  EXPECT_EQ(painter.PenColours(kAttrHigh, screen.GetCellPen(1, 1)).text,
            unicode_cells::PaletteRgb(9));
}

TEST_F(PainterTest, Vt100LineGraphicsBecomeGlyphCodesAndRepaintTheSame) {
  painter.SetDisplayRules(test::DisplayRulesOf(6));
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
  painter.SetDisplayRules(test::DisplayRulesOf(6));
  screen.HoldScreenUpdates();
  WriteAt(1, 2, "lqk", kAttrLineGraphics);
  EXPECT_TRUE(surface().lines.empty());
  EXPECT_EQ(Codes(1, 2, 3), (std::vector<int>{1, 9, 2}));
}

// A stream's text written within its line while drawing is held: nothing is drawn and the
// caret stays, line graphics still become glyph codes, and when drawing resumes the caret
// stands after the text.
TEST_F(PainterTest, HeldWritesWithinALineMapLineGraphicsAndTheCaretFollowsWhenTheyResume) {
  painter.SetDisplayRules(test::DisplayRulesOf(6));
  Message focus;
  focus.kind = MessageKind::SetFocus;
  window.HandleMessage(focus);
  screen.GotoXY(10, 10);
  const Rect before = surface().caret;
  ASSERT_FALSE(before.Empty());
  surface().Reset();
  screen.HoldScreenUpdates();
  screen.OweRepaint();
  screen.GotoXY(1, 3);
  screen.SetCurrentAttr(kAttrLineGraphics);
  const std::string graphics = "lqk";
  screen.WriteInLine(reinterpret_cast<const std::uint8_t*>(graphics.data()), 3);
  screen.SetCurrentAttr(0);
  const std::string text = "ab";
  screen.WriteInLine(reinterpret_cast<const std::uint8_t*>(text.data()), 2);
  EXPECT_EQ(Codes(1, 3, 3), (std::vector<int>{1, 9, 2}));
  EXPECT_TRUE(surface().runs.empty());
  EXPECT_EQ(surface().caret, before);
  screen.ResumeScreenUpdates();
  EXPECT_FALSE(surface().runs.empty()) << "the owed repaint";
  const Rect resumed = surface().caret;
  screen.GotoXY(6, 3);
  EXPECT_EQ(resumed, surface().caret);
}

TEST_F(PainterTest, RaisedBoxGetsLightTopLeftAndDarkBottomRightEdges) {
  painter.SetDisplayRules(test::DisplayRulesOf(6));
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
  painter.SetDisplayRules(test::DisplayRulesOf(6));
  painter.SetFrameStyle(FrameStyle::Raised);
  for (int line = 1; line <= 12; ++line) WriteAt(1, line, "l", kAttrLineGraphics);
  WriteAt(1, 1, "l", kAttrLineGraphics);
  EXPECT_EQ(painter.OpenLeftEdges().size(), 10u);
  painter.ClearEdgeLists();
  EXPECT_TRUE(painter.OpenLeftEdges().empty());
}

TEST_F(PainterTest, VideotexMosaicFillsItsSextants) {
  painter.SetDisplayRules(test::DisplayRulesOf(8));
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
    // One fill must match the frame exactly and have the background colour; the other fills do not
    // matter.
    filled |= surface().fills[i] == frame && surface().fillColours[i] == Base(C::kLightBlue);
  }
  EXPECT_TRUE(filled);
  const int y = painter.CellToPixelY(24) + window.CharHeight();
  int separators = 0;
  for (const auto& l : surface().lines) separators += (l.from.y >= y && l.from.y <= y + 2) ? 1 : 0;
  EXPECT_EQ(separators, 3);
  // The total equals the separator count, so no other line was drawn around the terminal.
  EXPECT_EQ(surface().lines.size(), 3u);
}

TEST_F(PainterTest, StatusLineIsDrawnInBorderColours) {
  screen.GotoXY(1, screen.StatusLine());
  // Reset after the cursor has moved, so the one run expected below comes from the write alone.
  surface().Reset();
  screen.WriteString("status");
  ASSERT_EQ(surface().runs.size(), 1u);
  EXPECT_EQ(surface().runs[0].foreground, colours.RoleColour(C::kBorderText));
  EXPECT_EQ(surface().runs[0].background, colours.RoleColour(C::kBorderBack));
  // The spare rows below are not shown.
  surface().Reset();
  screen.GotoXY(1, screen.StatusLine() + 1);
  screen.WriteString("hidden");
  // The write goes to the buffer but must not reach the surface.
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
    // Runs on one line share their y, which picks out the first line from the whole repaint.
    if (run.y == painter.CellToPixelY(1)) firstLine.push_back(run.text);
  }
  ASSERT_EQ(firstLine.size(), 4u);
  EXPECT_EQ(firstLine[0], "ab");
  EXPECT_EQ(firstLine[1], "cd");
  EXPECT_EQ(firstLine[2], "e");
  // The blanks after the five written cells form one run: 80 - 5 = 75.
  EXPECT_EQ(firstLine[3].size(), 75u);
}

// What a graphics cell was drawn with: nothing but its background, strokes (lines and fills
// in the ink), or a character of the font.
struct GlyphCase {
  std::uint8_t byte;
  int code;           // in the buffer after the write
  const char* kind;   // "blank", "strokes", "fill" or "text"
  std::uint8_t text;  // the character of a "text" glyph
};

// Turns each drawn cell into a string of its strokes, so that glyphs can be compared with each
// other as well as checked by kind. Draw checks one byte and returns the string; DrawAll runs a
// table and collects the strings of the stroke glyphs.
class SetGlyphTest : public PainterTest {
 protected:
  // Draws the byte as a graphics cell on line 1 and checks what was drawn.
  std::string Draw(const GlyphCase& c) {
    // Without the reset, the strokes of the previous glyph would be counted for this one.
    surface().Reset();
    WriteAt(1, 1, std::string(1, static_cast<char>(c.byte)), kAttrLineGraphics);
    EXPECT_EQ(screen.GetCellChar(1, 1), c.code);
    const Rgb ink = Base(C::kBlack);
    int inkFills = 0;
    // Fills in any other colour are background and say nothing about the glyph.
    for (Rgb colour : surface().fillColours) inkFills += colour == ink ? 1 : 0;
    const std::string kind = c.kind;
    if (kind == "text") {
      EXPECT_TRUE(surface().lines.empty());
      EXPECT_EQ(surface().runs.size(), 1u);
      // EXPECT_EQ does not end the function, so an empty list must be caught before the first run
      // is read.
      if (!surface().runs.empty()) {
        EXPECT_EQ(surface().runs[0].text, std::string(1, static_cast<char>(c.text)));
      }
    } else {
      EXPECT_TRUE(surface().runs.empty()) << "no character of the font";
      if (kind == "blank") {
        EXPECT_TRUE(surface().lines.empty() && inkFills == 0);
      } else if (kind == "strokes") {
        EXPECT_FALSE(surface().lines.empty());
      } else {
        EXPECT_GT(inkFills, 0);
      }
    }
    // Every stroke lies within the cell.
    const int left = painter.CellToPixelX(1), top = painter.CellToPixelY(1);
    std::string strokes;
    for (const auto& l : surface().lines) {
      EXPECT_GE(std::min(l.from.x, l.to.x), left);
      // The right and bottom limits are inclusive, so an end point may lie exactly on the cell's
      // edge.
      EXPECT_LE(std::max(l.from.x, l.to.x), left + window.CharWidth());
      EXPECT_GE(std::min(l.from.y, l.to.y), top);
      EXPECT_LE(std::max(l.from.y, l.to.y), top + window.CharHeight());
      // Positions are taken from the cell's corner. A line from (0,8) to (8,8) inside the cell
      // adds "0,8-8,8 ".
      strokes += std::to_string(l.from.x - left) + "," + std::to_string(l.from.y - top) + "-" +
                 std::to_string(l.to.x - left) + "," + std::to_string(l.to.y - top) + " ";
    }
    for (std::size_t i = 0; i < surface().fills.size(); ++i) {
      if (surface().fillColours[i] != ink) continue;
      const Rect& f = surface().fills[i];
      // Ink fills get an "f" and their top left corner, so a glyph made partly of fills still has
      // its own string.
      strokes += "f" + std::to_string(f.left - left) + "," + std::to_string(f.top - top) + " ";
    }
    return strokes;
  }
  void DrawAll(const std::vector<GlyphCase>& cases) {
    std::vector<std::string> drawn;
    for (const GlyphCase& c : cases) {
      SCOPED_TRACE(c.byte);
      const std::string strokes = Draw(c);
      // No two stroke glyphs look alike.
      if (std::string(c.kind) == "strokes") {
        // Equal strings would mean that two different bytes look the same on the screen.
        for (const std::string& other : drawn) EXPECT_NE(strokes, other);
        drawn.push_back(strokes);
      }
    }
  }
};

// The whole DEC special graphics set, from ` to ~: boxes and scan lines as the glyph codes,
// the other symbols drawn from their byte or as the font's Windows-1252 character.
TEST_F(SetGlyphTest, TheWholeDecSpecialGraphicsSetIsDrawn) {
  painter.SetDisplayRules(test::DisplayRulesOf(6));
  DrawAll({
      {0x5F, 0, "text", ' '},      {0x60, 0x60, "strokes", 0}, {0x61, 0x61, "fill", 0},
      {0x62, 0x62, "strokes", 0},  {0x63, 0x63, "strokes", 0}, {0x64, 0x64, "strokes", 0},
      {0x65, 0x65, "strokes", 0},  {0x66, 0x66, "text", 0xB0}, {0x67, 0x67, "text", 0xB1},
      {0x68, 0x68, "strokes", 0},  {0x69, 0x69, "strokes", 0}, {0x6A, 4, "strokes", 0},
      {0x6B, 2, "strokes", 0},     {0x6C, 1, "strokes", 0},    {0x6D, 3, "strokes", 0},
      {0x6E, 11, "strokes", 0},    {0x6F, 12, "strokes", 0},   {0x70, 13, "strokes", 0},
      {0x71, 9, "strokes", 0},     {0x72, 14, "strokes", 0},   {0x73, 15, "strokes", 0},
      {0x74, 7, "strokes", 0},     {0x75, 6, "strokes", 0},    {0x76, 8, "strokes", 0},
      {0x77, 5, "strokes", 0},     {0x78, 10, "strokes", 0},   {0x79, 0x79, "strokes", 0},
      {0x7A, 0x7A, "strokes", 0},  {0x7B, 0x7B, "strokes", 0}, {0x7C, 0x7C, "strokes", 0},
      {0x7D, 0x7D, "text", 0xA3},  {0x7E, 0x7E, "text", 0xB7},
  });
  // The checkerboard is every other pixel, not the whole cell.
  Draw({0x61, 0x61, "fill", 0});
  int inkFills = 0;
  for (Rgb colour : surface().fillColours) inkFills += colour == Base(C::kBlack) ? 1 : 0;
  EXPECT_EQ(inkFills, window.CharWidth() * window.CharHeight() / 2);
  // A repaint draws the same.
  const std::string first = Draw({0x62, 0x62, "strokes", 0});
  const auto lines = surface().lines.size();
  surface().Reset();
  painter.RepaintCells(0, 0, 0, 0);
  EXPECT_EQ(surface().lines.size(), lines);
}

TEST_F(SetGlyphTest, TheVt52GraphicsSetIsDrawn) {
  painter.SetDisplayRules(test::DisplayRulesOf(5));
  DrawAll({
      {0x5F, 0x5F, "blank", 0},    {0x60, 0x60, "blank", 0},    {0x61, 0x61, "fill", 0},
      {0x62, 0x62, "strokes", 0},  {0x63, 0x63, "strokes", 0},  {0x64, 0x64, "strokes", 0},
      {0x65, 0x65, "strokes", 0},  {0x66, 0x66, "text", 0xB0},  {0x67, 0x67, "text", 0xB1},
      {0x68, 0x68, "strokes", 0},  {0x69, 0x69, "text", 0x85},  {0x6A, 0x6A, "text", 0xF7},
      {0x6B, 0x6B, "strokes", 0},  {0x6C, 0x6C, "strokes", 0},  {0x6D, 0x6D, "strokes", 0},
      {0x6E, 0x6E, "strokes", 0},  {0x6F, 0x6F, "strokes", 0},  {0x70, 0x70, "strokes", 0},
      {0x71, 0x71, "strokes", 0},  {0x72, 0x72, "strokes", 0},  {0x73, 0x73, "strokes", 0},
      {0x74, 0x74, "strokes", 0},  {0x75, 0x75, "strokes", 0},  {0x76, 0x76, "strokes", 0},
      {0x77, 0x77, "strokes", 0},  {0x78, 0x78, "strokes", 0},  {0x79, 0x79, "strokes", 0},
      {0x7A, 0x7A, "strokes", 0},  {0x7B, 0x7B, "strokes", 0},  {0x7C, 0x7C, "strokes", 0},
      {0x7D, 0x7D, "strokes", 0},  {0x7E, 0x7E, "text", 0xB6},
  });
  // Other bytes stay characters of the font.
  Draw({'A', 'A', "text", 'A'});
}

TEST_F(PainterTest, DoubleWidthLinesDrawEachCellTwiceAsWide) {
  painter.SetDisplayRules(test::DisplayRulesOf(6));
  screen.SetLineSize(2, LineSize::DoubleWidth);
  surface().Reset();
  WriteAt(3, 2, "ab", 0);
  ASSERT_EQ(surface().runs.size(), 1u);
  EXPECT_EQ(surface().runs[0].x, painter.CellToPixelX(5));
  EXPECT_EQ(surface().runs[0].cellWidth, 2 * window.CharWidth());
  EXPECT_EQ(surface().runs[0].scale, TextScale::DoubleWidth);
  // The right half of the buffer line is not shown.
  surface().Reset();
  WriteAt(45, 2, "z", 0);
  EXPECT_TRUE(surface().runs.empty());
  // A repaint shows the line's 40 cells at double width, the other lines as they are.
  surface().Reset();
  painter.WindowPaint(Rect{});
  int cells = 0;
  for (const auto& run : surface().runs) {
    if (run.y == painter.CellToPixelY(2)) {
      EXPECT_EQ(run.scale, TextScale::DoubleWidth);
      cells += static_cast<int>(run.text.size());
    } else if (run.y == painter.CellToPixelY(1)) {
      EXPECT_EQ(run.scale, TextScale::Normal);
    }
  }
  EXPECT_EQ(cells, 40);
}

TEST_F(PainterTest, DoubleHeightLinesDrawTheirHalvesWithinTheirLines) {
  painter.SetDisplayRules(test::DisplayRulesOf(6));
  screen.SetLineSize(3, LineSize::DoubleHeightTop);
  screen.SetLineSize(4, LineSize::DoubleHeightBottom);
  surface().Reset();
  WriteAt(1, 3, "Hi", 0);
  WriteAt(1, 4, "Hi", 0);
  ASSERT_EQ(surface().runs.size(), 2u);
  EXPECT_EQ(surface().runs[0].scale, TextScale::DoubleHeightTop);
  EXPECT_EQ(surface().runs[1].scale, TextScale::DoubleHeightBottom);
  EXPECT_EQ(surface().runs[1].y, painter.CellToPixelY(4));
  // Box glyphs are drawn twice as large, each line keeping to its own pixel rows: the
  // horizontal stroke through the character's middle is at the seam, in the bottom half.
  for (int line : {3, 4}) {
    SCOPED_TRACE(line);
    surface().Reset();
    WriteAt(1, line, "xq", kAttrLineGraphics);
    const int top = painter.CellToPixelY(line);
    bool horizontal = false;
    for (const auto& l : surface().lines) {
      EXPECT_GE(std::min(l.from.y, l.to.y), top);
      EXPECT_LE(std::max(l.from.y, l.to.y), top + window.CharHeight());
      horizontal |= l.from.y == l.to.y;
    }
    EXPECT_EQ(horizontal, line == 4);
    for (const Rect& f : surface().fills) {
      EXPECT_GE(f.top, top);
      EXPECT_LE(f.bottom, top + window.CharHeight());
    }
  }
}

TEST_F(PainterTest, BlinkingCellsBlinkWithTheirOtherAttributes) {
  painter.SetDisplayRules(test::DisplayRulesOf(6));
  surface().Reset();
  WriteAt(1, 1, "B", kAttrDim | kAttrReverse);
  ASSERT_EQ(surface().runs.size(), 1u);
  // Reverse as without blink: the background colour on the text colour, not dimmed.
  EXPECT_EQ(surface().runs[0].foreground, Base(C::kLightBlue));
  EXPECT_EQ(surface().runs[0].background, Base(C::kBlack));
  EXPECT_TRUE(window.TimerRunning(TerminalDisplay::kBlinkTimer));
  // The off phase hides the text, the on phase shows it again.
  surface().Reset();
  EXPECT_TRUE(painter.BlinkStep());
  EXPECT_TRUE(painter.BlinkHidden());
  bool hidden = false;
  for (const auto& run : surface().runs) {
    if (run.text[0] == 'B') hidden = run.foreground == run.background && run.background == Base(C::kBlack);
  }
  EXPECT_TRUE(hidden);
  surface().Reset();
  EXPECT_TRUE(painter.BlinkStep());
  EXPECT_FALSE(painter.BlinkHidden());
  ASSERT_FALSE(surface().runs.empty());
  EXPECT_EQ(surface().runs[0].foreground, Base(C::kLightBlue));
  // No blinking cell left: the blink stops, shown.
  WriteAt(1, 1, "B", kAttrReverse);
  EXPECT_FALSE(painter.BlinkStep());
  EXPECT_FALSE(painter.BlinkHidden());
  // On the GCOS terminals 0x02 is dim and does not blink.
  window.KillTimer(TerminalDisplay::kBlinkTimer);
  painter.SetDisplayRules(test::DisplayRulesOf(2));
  WriteAt(1, 1, "D", kAttrDim);
  EXPECT_FALSE(window.TimerRunning(TerminalDisplay::kBlinkTimer));
  EXPECT_FALSE(painter.BlinkStep());
}

// The window's timer drives the blink, and only while something blinks.
TEST_F(PainterTest, TheBlinkTimerRunsOnlyWhileSomethingBlinks) {
  painter.SetDisplayRules(test::DisplayRulesOf(6));
  WriteAt(1, 1, "plain", 0);
  EXPECT_FALSE(window.TimerRunning(TerminalDisplay::kBlinkTimer));
  WriteAt(1, 2, "blink", kAttrDim);
  EXPECT_TRUE(window.TimerRunning(TerminalDisplay::kBlinkTimer));
  window.PumpWait(TerminalDisplay::kBlinkMs + 1);
  EXPECT_TRUE(painter.BlinkHidden());
  window.PumpWait(TerminalDisplay::kBlinkMs + 1);
  EXPECT_FALSE(painter.BlinkHidden());
  screen.GotoXY(1, 2);
  screen.ClearChars(80);
  window.PumpWait(TerminalDisplay::kBlinkMs + 1);
  EXPECT_FALSE(window.TimerRunning(TerminalDisplay::kBlinkTimer));
  // An idle wait then lasts its whole time: no timer wakes it.
  const std::int64_t before = fake.clock.now;
  window.WaitForMessage(1000);
  EXPECT_EQ(fake.clock.now - before, 1000);
}

TEST_F(PainterTest, AScreenInReverseVideoSwapsEveryCellsColours) {
  WriteAt(1, 1, "n", 0);
  WriteAt(2, 1, "r", kAttrReverse);
  // Set after the text is written, so the swap has to come from the repaint and not from the
  // stored attributes.
  screen.SetScreenReverse(true);
  surface().Reset();
  painter.WindowPaint(Rect{});
  std::vector<std::pair<Rgb, Rgb>> first;
  for (const auto& run : surface().runs) {
    if (run.y == painter.CellToPixelY(1)) first.push_back({run.foreground, run.background});
  }
  ASSERT_GE(first.size(), 2u);
  EXPECT_EQ(first[0], std::make_pair(Base(C::kLightBlue), Base(C::kBlack)));
  // The cell that is itself in reverse is swapped twice and so appears in the normal colours.
  EXPECT_EQ(first[1], std::make_pair(Base(C::kBlack), Base(C::kLightBlue)));
  // The terminal rectangle is filled in the text colour.
  bool filled = false;
  for (std::size_t i = 0; i < surface().fills.size(); ++i) {
    // A fill wider than 80 columns of 8 pixels cannot be a run of text, so it must be the
    // terminal's rectangle.
    filled |= surface().fillColours[i] == Base(C::kBlack) && surface().fills[i].Width() > 80 * 8;
  }
  EXPECT_TRUE(filled);
}

TEST_F(PainterTest, PixelsAndCellsConvertBothWays) {
  EXPECT_EQ(painter.CellToPixelX(1), 20);
  EXPECT_EQ(painter.CellToPixelY(2), 26);
  EXPECT_EQ(painter.PixelToCell(20, 10), (Point{1, 1}));
  EXPECT_EQ(painter.PixelToCell(35, 41), (Point{2, 2}));
  // One pixel before the text must give cell 0. Plain integer division would round -1 / 8 to zero
  // and give column 1, so the conversion has to round down.
  EXPECT_EQ(painter.PixelToCell(19, 9), (Point{0, 0}));
}

TEST(ColourSlotsTest, SlotsRolesAndExhaustion) {
  ColourSlots slots;
  slots.Initialise();
  EXPECT_EQ(slots.ColourCount(), 17);
  EXPECT_EQ(slots.BaseSlot(C::kLightBlue), 7);
  EXPECT_EQ(slots.ColourOf(7), 0xFFFF00u);
  // A colour already in the table returns its slot instead of using up another. The red value sits
  // in the low byte.
  EXPECT_EQ(slots.FindOrAddColour(0x0000FF), slots.BaseSlot(C::kRed));
  // Thirteen new colours on top of the 17 fill the table to its limit of 30.
  for (Rgb rgb = 1; rgb <= 13; ++rgb) EXPECT_NE(slots.FindOrAddColour(0x101010 + rgb), 0);
  EXPECT_EQ(slots.ColourCount(), 30);
  // Slot 0 is the answer when the table is full, so callers must not take it for a usable slot.
  EXPECT_EQ(slots.FindOrAddColour(0x123456), 0);
  // A role accepts a slot between 1 and 30 that is in use; 0, 31 and a freed slot are refused.
  EXPECT_FALSE(slots.SetRole(C::kText, 0));
  EXPECT_FALSE(slots.SetRole(C::kText, 31));
  slots.FreeColour(30);
  EXPECT_FALSE(slots.InUse(30));
  EXPECT_FALSE(slots.SetRole(C::kBack, 30));
  // The freed slot is handed out again.
  EXPECT_EQ(slots.FindOrAddColour(0x123456), 30);
  // The text and background slots are never freed.
  slots.FreeColour(slots.RoleSlot(C::kText));
  EXPECT_TRUE(slots.InUse(slots.RoleSlot(C::kText)));
  slots.FreeColoursDownTo(20);
  EXPECT_EQ(slots.ColourCount(), 20);
  // Slot 0 still has a colour to return, black.
  EXPECT_EQ(slots.ColourOf(0), 0u);
}

}  // namespace
}  // namespace zel
