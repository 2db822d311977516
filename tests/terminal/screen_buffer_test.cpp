#include "terminal/screen_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zel {
namespace {

// Records the drawing requests the buffer makes.
class RecordingEvents final : public ScreenEvents {
 public:
  struct Span { int row, first, last; };
  // A refusal here makes the buffer drop the write altogether, which the test of a closing window
  // relies on.
  bool ReadyForText() override {
    if (going) return false;
    ++ensured;
    return true;
  }
  void ShowSpan(int row, int first, int last, bool draw) override {
    (draw ? spans : heldSpans).push_back({row, first, last});
  }
  // Reuses Span with other meanings: row holds the top, first the bottom, and last is 1 for a
  // scroll upwards and 0 for one downwards.
  void ScrollPicture(int top, int bottom, bool up) override {
    scrolls.push_back({top, bottom, up ? 1 : 0});
  }
  void CancelSelection() override { ++selectionCancels; }
  void ResetView() override { ++viewResets; }
  void RepaintCells(int, int, int, int) override { ++repaints; }
  void RepaintWindow() override { ++windowRepaints; }
  void CursorMoved() override {}
  void TextWritten() override {}
  void Beep() override { ++beeps; }
  std::uint16_t DefaultColourWord() const override { return defaultColour; }
  bool BeforeResize() override { return false; }
  void AfterResize(bool) override { ++resizes; }
  void ScreenApplied() override {}

  bool going = false;
  int ensured = 0, selectionCancels = 0, viewResets = 0, repaints = 0, windowRepaints = 0;
  int beeps = 0, resizes = 0;
  // Differs from 0 so that a cell cleared to the default colour can be told from one whose colour
  // is 0.
  std::uint16_t defaultColour = 0x0207;
  std::vector<Span> spans;
  std::vector<Span> heldSpans;  // shown while updates were held: not to be drawn
  std::vector<Span> scrolls;
};

class ScreenBufferTest : public ::testing::Test {
 protected:
  // Sizing the buffer may report spans of its own, so they are discarded and a test can count just
  // those from its own writes.
  void SetUp() override {
    screen.SetEvents(&events);
    screen.ApplyBufferSize();
    events.spans.clear();
  }
  // Passes the length explicitly, so a NUL inside the text reaches the buffer instead of ending
  // it.
  void Write(const std::string& text) {
    screen.WriteText(reinterpret_cast<const std::uint8_t*>(text.data()),
                     static_cast<int>(text.size()));
  }
  std::string Line(int line) const { return screen.GetLineText(line); }
  // The text must not exceed 80 characters: the subtraction is unsigned and would wrap round to a
  // huge count.
  static std::string Padded(const std::string& text) {
    return text + std::string(80 - text.size(), ' ');
  }
  // Marks each line with its number so that moves are visible.
  void NumberLines(int from, int to) {
    for (int line = from; line <= to; ++line) {
      screen.GotoXY(1, line);
      Write(std::to_string(line));
    }
  }

  // Declared before the buffer, and so destroyed after it, because the buffer is given a pointer
  // to it.
  RecordingEvents events;
  ScreenBuffer screen;
};

TEST_F(ScreenBufferTest, SizesFollowTheTerminalWithSpareRowsAndStatusLine) {
  EXPECT_EQ(screen.BufferColumns(), 80);
  // The 24 terminal lines are followed by 7 further rows, just as 50 lines make 57 rows in the
  // resize test.
  EXPECT_EQ(screen.BufferRows(), 31);
  EXPECT_EQ(screen.StatusLine(), 26);
  EXPECT_EQ(screen.WhereX(), 1);
  EXPECT_EQ(screen.WhereY(), 1);
  EXPECT_EQ(Line(1), std::string(80, ' '));
}

TEST_F(ScreenBufferTest, WriteTextControlBytes) {
  struct Case {
    const char* name;
    std::string input;
    int column, line;  // cursor after
    std::string line1;
    int beeps;
  };
  // Carriage return does the work of both controls and line feed does none, so a CR LF pair
  // advances one line. The NUL case gives its length of 6 because the literal would otherwise stop
  // at the NUL.
  const std::vector<Case> cases = {
      {"plain", "abc", 4, 1, "abc", 0},
      {"lone line feed does nothing", "ab\ncd", 5, 1, "abcd", 0},
      {"carriage return starts the next line", "ab\rc", 2, 2, "ab", 0},
      {"backspace blanks the cell before", "abc\bd", 4, 1, "abd", 0},
      {"backspace at column 1 does nothing", "\bx", 2, 1, "x", 0},
      {"bell beeps and writes nothing", "a\ab", 3, 1, "ab", 1},
      {"NUL, tab, VT and FF are ignored", std::string("a\0\t\v\fb", 6), 3, 1, "ab", 0},
      {"other control bytes are stored", "\x01\x1b", 3, 1, "\x01\x1b", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screen.ClearScreen();
    events.beeps = 0;
    Write(c.input);
    EXPECT_EQ(screen.WhereX(), c.column);
    EXPECT_EQ(screen.WhereY(), c.line);
    EXPECT_EQ(Line(1), Padded(c.line1));
    EXPECT_EQ(events.beeps, c.beeps);
  }
}

TEST_F(ScreenBufferTest, WritingIntoTheLastColumnWraps) {
  screen.GotoXY(80, 3);
  Write("x");
  EXPECT_EQ(screen.GetCellChar(80, 3), 'x');
  // The wrap happens as soon as column 80 is filled, without waiting for another character.
  EXPECT_EQ(screen.WhereX(), 1);
  EXPECT_EQ(screen.WhereY(), 4);
}

TEST_F(ScreenBufferTest, WrapOnTheLastTerminalLineScrollsTheTerminalAreaOnly) {
  NumberLines(1, 24);
  screen.GotoXY(1, 26);
  Write("status");
  screen.GotoXY(80, 24);
  Write("z");
  EXPECT_EQ(screen.WhereY(), 24);
  EXPECT_EQ(screen.WhereX(), 1);
  EXPECT_EQ(Line(1), Padded("2"));
  EXPECT_EQ(screen.GetCellChar(80, 23), 'z');
  EXPECT_EQ(Line(24), std::string(80, ' '));
  EXPECT_EQ(Line(26), Padded("status"));
}

TEST_F(ScreenBufferTest, WriteDrawsOnlyTheChangedSpan) {
  screen.GotoXY(5, 2);
  Write("abc");
  ASSERT_EQ(events.spans.size(), 1u);
  EXPECT_EQ(events.spans[0].row, 1);
  EXPECT_EQ(events.spans[0].first, 4);
  EXPECT_EQ(events.spans[0].last, 6);
}

TEST_F(ScreenBufferTest, ScrollRegionMovesOnlyItsLines) {
  struct Case {
    int top, bottom;
    std::vector<std::string> expected;  // lines 4..11
  };
  const std::vector<Case> cases = {
      {5, 10, {"4", "6", "7", "8", "9", "10", "", "11"}},
      {10, 5, {"4", "", "5", "6", "7", "8", "9", "11"}},
      {7, 7, {"4", "5", "6", "", "8", "9", "10", "11"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.top << ".." << c.bottom);
    screen.ClearScreen();
    NumberLines(1, 24);
    screen.ScrollRegion(c.top, c.bottom);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Line(4 + i), Padded(c.expected[static_cast<std::size_t>(i)]));
  }
}

TEST_F(ScreenBufferTest, ScrollMovesAllThreePlanesAndClearsWithDefaultColours) {
  screen.SetColourCells(true);
  screen.SetCurrentAttr(kAttrReverse);
  screen.SetCurrentColour(0x0304);
  screen.GotoXY(1, 2);
  Write("x");
  screen.ScrollRegion(1, 24);
  EXPECT_EQ(screen.GetCellChar(1, 1), 'x');
  EXPECT_EQ(screen.GetCellAttr(1, 1), kAttrReverse);
  EXPECT_EQ(screen.GetCellColour(1, 1), 0x0304);
  // The line scrolled in takes neither the current attribute nor the current colour, though both
  // are set above.
  EXPECT_EQ(screen.GetCellAttr(1, 24), 0);
  EXPECT_EQ(screen.GetCellColour(1, 24), events.defaultColour);
  ASSERT_EQ(events.scrolls.size(), 1u);
  EXPECT_EQ(events.scrolls[0].row, 0);
  EXPECT_EQ(events.scrolls[0].first, 23);
  EXPECT_EQ(events.scrolls[0].last, 1);
}

TEST_F(ScreenBufferTest, ColourWordsRoundTripWithTopBitsCleared) {
  screen.WriteColourRun(0x1E05, 3, 4, 2);
  EXPECT_EQ(screen.GetCellColour(3, 4), 0x1E05);
  EXPECT_EQ(screen.GetCellColour(4, 4), 0x1E05);
  EXPECT_EQ(screen.GetCellColour(5, 4), 0);
  // The top bit of each byte is dropped: 0x81 becomes 0x01 and 0x82 becomes 0x02.
  screen.WriteColourRun(0x8182, 1, 1, 1);
  EXPECT_EQ(screen.GetCellColour(1, 1), 0x0102);
}

TEST_F(ScreenBufferTest, ColourPlaneIsWrittenOnlyInColourMode) {
  screen.SetCurrentColour(0x0203);
  Write("a");
  EXPECT_EQ(screen.GetCellColour(1, 1), 0);
  screen.SetColourTerminal(true);
  Write("b");
  EXPECT_EQ(screen.GetCellColour(2, 1), 0x0203);
}

TEST_F(ScreenBufferTest, ClearingOperations) {
  screen.SetColourCells(true);
  screen.SetCurrentColour(0x0506);
  screen.SetCurrentAttr(kAttrHigh);
  Write("abcdefgh");
  screen.GotoXY(3, 1);
  // Blanks cells 3 and 4 in place: the rest of the line doesn't shift and the cursor stays. The
  // attribute goes to 0, but the cells take the current colour, unlike those cleared to the end of
  // the line below.
  screen.ClearChars(2);
  EXPECT_EQ(Line(1), Padded("ab  efgh"));
  EXPECT_EQ(screen.GetCellAttr(3, 1), 0);
  EXPECT_EQ(screen.GetCellColour(3, 1), 0x0506);
  EXPECT_EQ(screen.WhereX(), 3);
  // A count of zero or less changes nothing.
  screen.ClearChars(0);
  screen.ClearChars(-4);
  EXPECT_EQ(Line(1), Padded("ab  efgh"));

  screen.GotoXY(6, 1);
  screen.ClearToEndOfLine();
  EXPECT_EQ(Line(1), Padded("ab  e"));
  EXPECT_EQ(screen.GetCellColour(6, 1), 0);
  EXPECT_EQ(screen.GetCellAttr(80, 1), 0);

  screen.ClearScreen();
  EXPECT_EQ(screen.CurrentAttr(), 0);
  EXPECT_EQ(screen.GetCellColour(1, 1), 0);
  EXPECT_EQ(Line(1), std::string(80, ' '));
  EXPECT_GE(events.selectionCancels, 1);
  EXPECT_GE(events.viewResets, 1);
}

TEST_F(ScreenBufferTest, FillCharsKeepsItsAttributeForTheTextAfter) {
  // Sets the attribute of cells 1 to 3 without moving the cursor, so the x lands in the first of
  // them.
  screen.FillChars(3, kAttrReverse);
  Write("x");
  EXPECT_EQ(screen.CurrentAttr(), kAttrReverse);
  EXPECT_EQ(screen.GetCellAttr(1, 1), kAttrReverse);
  EXPECT_EQ(screen.GetCellAttr(3, 1), kAttrReverse);
  EXPECT_EQ(screen.GetCellAttr(4, 1), 0);
  EXPECT_EQ(screen.WhereX(), 2);
}

TEST_F(ScreenBufferTest, RunsAndReadsOutsideTheBufferAreSafe) {
  screen.WriteAttrRun(kAttrUnderline, 79, 1, 10);
  EXPECT_EQ(screen.GetCellAttr(80, 1), kAttrUnderline);
  EXPECT_EQ(screen.GetCellAttr(1, 2), 0);
  screen.WriteAttrRun(kAttrUnderline, 0, 1, 5);
  screen.WriteColourRun(1, 1, 32, 5);
  EXPECT_EQ(screen.GetCellChar(81, 1), ' ');
  EXPECT_EQ(screen.GetCellChar(1, 0), ' ');
  EXPECT_EQ(Line(0), "");
  EXPECT_EQ(Line(32), "");
  EXPECT_EQ(screen.GetLineAttrs(31).size(), 80u);
  screen.GotoXY(500, -3);
  EXPECT_EQ(screen.WhereX(), 80);
  EXPECT_EQ(screen.WhereY(), 1);
  // The limit is the last buffer row, 31, not the last terminal line, 24, so the cursor can reach
  // the status line.
  screen.GotoXY(1, 500);
  EXPECT_EQ(screen.WhereY(), 31);
  screen.ScrollRegion(-5, 900);
}

TEST_F(ScreenBufferTest, HeldUpdatesDrawNothingAndRepaintOnceOnResume) {
  screen.HoldScreenUpdates();
  const int repaintsBefore = events.repaints;
  Write("hello\rworld");
  screen.ScrollRegion(1, 24);
  // While held, spans are still reported but marked as not to be drawn, whereas scrolls aren't
  // reported at all.
  EXPECT_TRUE(events.spans.empty());
  EXPECT_FALSE(events.heldSpans.empty());
  EXPECT_TRUE(events.scrolls.empty());
  screen.ResumeScreenUpdates();
  EXPECT_EQ(events.repaints, repaintsBefore + 1);
  // A second resume without a new hold must not repaint again.
  screen.ResumeScreenUpdates();
  EXPECT_EQ(events.repaints, repaintsBefore + 1);
}

// Whole repaints and the window's following of new sizes are owed as well while updates are
// held: a host that switches sizes a thousand times gets one of each.
TEST_F(ScreenBufferTest, HeldUpdatesOweRepaintsAndResizesOnce) {
  screen.HoldScreenUpdates();
  const int repaintsBefore = events.repaints;
  for (int i = 0; i < 1000; ++i) {
    screen.SetHostColumns(i % 2 == 0 ? 132 : 80);
    screen.RepaintTerminalArea();
  }
  EXPECT_EQ(events.repaints, repaintsBefore);
  EXPECT_EQ(events.resizes, 0);
  EXPECT_EQ(screen.TerminalColumns(), 80) << "the buffer itself follows at once";
  screen.ResumeScreenUpdates();
  EXPECT_EQ(events.resizes, 1);
  EXPECT_EQ(events.repaints, repaintsBefore + 1);
}

TEST_F(ScreenBufferTest, WritesWhileTheWindowGoesAreDropped) {
  events.going = true;
  Write("lost");
  screen.ClearChars(3);
  events.going = false;
  EXPECT_EQ(Line(1), std::string(80, ' '));
}

TEST_F(ScreenBufferTest, SetBufferSizeKeepsTheCursorAndResizes) {
  screen.GotoXY(10, 5);
  // Takes lines before columns, the reverse of GotoXY.
  screen.SetBufferSize(50, 132);
  EXPECT_EQ(screen.TerminalColumns(), 132);
  EXPECT_EQ(screen.TerminalLines(), 50);
  EXPECT_EQ(screen.BufferRows(), 57);
  EXPECT_EQ(screen.GetLineText(1).size(), 132u);
  EXPECT_EQ(screen.WhereX(), 10);
  EXPECT_EQ(screen.WhereY(), 5);
  EXPECT_EQ(events.resizes, 1);
  // The painter draws no line wider than 256 cells, so the buffer never grows past it.
  screen.SetBufferSize(24, 400);
  EXPECT_EQ(screen.BufferColumns(), 256);
  // Column 256 is still usable, and writing there wraps as column 80 does at the usual width.
  screen.GotoXY(256, 1);
  Write("x");
  EXPECT_EQ(screen.WhereY(), 2);
}

TEST_F(ScreenBufferTest, FreedPlanesReadAsEmptyAndAreRemadeOnWrite) {
  screen.Free();
  EXPECT_EQ(Line(1), "");
  EXPECT_EQ(screen.GetCellChar(1, 1), ' ');
  // Scrolling must cope with the planes being gone; the write after it allocates them again.
  screen.ScrollRegion(1, 24);
  Write("x");
  EXPECT_EQ(screen.GetCellChar(1, 1), 'x');
}

}  // namespace
}  // namespace zel
