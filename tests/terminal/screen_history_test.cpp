// The lines the terminal window keeps and its view over them: what is kept (the top of the
// whole screen only, in order, within the bound), the view that host output leaves in place,
// the painting of the scrolled view, the keys and the wheel that move it, the selection and
// copy of what it shows, and the text saved to a file.

#include "terminal/screen_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_platform.h"
#include "support/terminal_rig.h"

namespace zel {
namespace {

constexpr std::uint32_t kVkPageUp = 0x21, kVkPageDown = 0x22, kVkEnd = 0x23, kVkHome = 0x24,
                        kVkUp = 0x26;
constexpr KeyModifiers kShift{true, false, false};

// A 4-line screen of 60 columns, its kept lines and the window over them.
class ScreenHistoryTest : public ::testing::Test, protected test::TerminalRig {
 protected:
  void SetUp() override {
    colours.Initialise();
    screen.SetTerminalSize(60, 4);
    screen.ApplyBufferSize();
    history.SetCapacity(100);
    display.SetHistory(&history);
    window.CreateTerminalWindow();
  }
  // Lines written as a host writes them at the bottom of the screen: each scrolls one up.
  void WriteLines(int first, int count) {
    for (int i = first; i < first + count; ++i) screen.WriteString("line " + std::to_string(i) + "\r");
  }
  std::vector<std::string> Kept() const {
    std::vector<std::string> lines;
    for (int i = 0; i < history.Size(); ++i) lines.push_back(history.KeptLineText(i));
    return lines;
  }
  std::string Shown(int line) const {
    std::string text = history.ShownLineText(line);
    return text.erase(text.find_last_not_of(' ') + 1);
  }
  test::FakeSurface& surface() { return fake.windows.surface; }
  // The texts drawn on a terminal line (1-based), left to right as they were drawn.
  std::string DrawnOn(int line) {
    std::string text;
    for (const test::FakeSurface::TextRun& run : surface().runs) {
      if (run.y == painter.CellToPixelY(line)) text += run.text;
    }
    return text;
  }
  void Key(std::uint32_t key, KeyModifiers modifiers = kShift) {
    fake.windows.Send(test::KeyDownMessage(key, modifiers));
    window.PumpPending();
  }

  ScreenHistory history{screen};
};

TEST_F(ScreenHistoryTest, LinesLeavingTheTopOfTheWholeScreenAreKeptInOrder) {
  WriteLines(1, 7);  // four lines stay on the screen (the last is the empty cursor line)
  EXPECT_EQ(Kept(), (std::vector<std::string>{"line 1", "line 2", "line 3", "line 4"}));
  EXPECT_EQ(screen.GetLineText(1).substr(0, 6), "line 5");
}

TEST_F(ScreenHistoryTest, AScrollingRegionOrAReverseScrollKeepsNothing) {
  screen.GotoXY(1, 1);
  screen.WriteString("top");
  screen.ScrollRegion(2, 4);
  screen.ScrollRegion(2, 3);
  EXPECT_EQ(history.Size(), 0);
  screen.ScrollRegion(4, 1);
  EXPECT_EQ(history.Size(), 0);
  screen.ScrollRegion(1, 4);
  screen.ScrollRegion(1, 4);
  EXPECT_EQ(Kept(), (std::vector<std::string>{"", "top"}));
}

TEST_F(ScreenHistoryTest, TheBoundDropsTheOldestAndANewBoundKeepsTheNewest) {
  history.SetCapacity(3);
  WriteLines(1, 8);
  EXPECT_EQ(Kept(), (std::vector<std::string>{"line 3", "line 4", "line 5"}));
  history.SetCapacity(2);
  EXPECT_EQ(Kept(), (std::vector<std::string>{"line 4", "line 5"}));
  history.SetCapacity(0);
  WriteLines(9, 2);
  EXPECT_EQ(history.Size(), 0) << "none kept";
}

TEST_F(ScreenHistoryTest, KeptLinesKeepTheirCellsAndLoseOnlyTrailingBlanks) {
  screen.SetCurrentAttr(kAttrReverse);
  screen.WriteString("ab  ");
  screen.SetCurrentAttr(0);
  screen.WriteString("c   \r");
  screen.SetCurrentAttr(kAttrLineGraphics);
  const std::uint8_t corner[] = {1, 9, 2};  // glyph codes of a box's top
  screen.WriteInLine(corner, 3);
  screen.SetCurrentAttr(0);
  screen.WriteString("\r\r\r\r");
  ASSERT_EQ(history.Size(), 2);
  EXPECT_EQ(history.KeptLineText(0), "ab  c");
  EXPECT_EQ(history.KeptLineText(1), "+-+");
  history.ScrollBy(2);
  const ShownRowCells row = history.ShownRow(0);
  EXPECT_EQ(row.attrs[0], kAttrReverse);
  EXPECT_EQ(row.attrs[3], kAttrReverse) << "a reversed blank is shown";
  EXPECT_EQ(row.attrs[4], 0);
  EXPECT_EQ(row.chars[59], ' ');
}

// Coloured lines kept before and after the terminal's width changes, through the ring's growth
// and once it is full and wraps: each keeps its text and its colours, the newest lines stay.
TEST_F(ScreenHistoryTest, ColouredLinesKeepTheirColoursAcrossAWidthChangeAndTheRingsGrowth) {
  history.SetCapacity(600);
  screen.SetColourCells(true);
  screen.SetCurrentColour(0x0305);
  WriteLines(1, 8);
  screen.SetTerminalSize(132, 4);
  screen.ApplyBufferSize();
  WriteLines(9, 700);
  ASSERT_EQ(history.Size(), 600);
  const std::vector<std::string> kept = Kept();
  for (int i : {0, 100, 300, 599}) {
    EXPECT_EQ(kept[static_cast<std::size_t>(i)], "line " + std::to_string(i + 106)) << i;
  }
  history.ToOldest();
  for (int row = 0; row < 4; ++row) {
    const ShownRowCells cells = history.ShownRow(row);
    ASSERT_NE(cells.colours, nullptr);
    EXPECT_EQ(cells.colours[0], 0x0305) << "row " << row;
  }
  history.ScrollBy(-300);
  EXPECT_EQ(history.ShownRow(0).colours[2], 0x0305) << "a line kept between width and growth";
}

TEST_F(ScreenHistoryTest, TheViewShowsKeptLinesAboveTheScreen) {
  WriteLines(1, 9);
  ASSERT_EQ(history.Size(), 6);
  EXPECT_FALSE(history.ScrollBy(-1)) << "live already";
  EXPECT_TRUE(history.ScrollBy(2));
  EXPECT_EQ(Shown(1), "line 5");
  EXPECT_EQ(Shown(2), "line 6");
  EXPECT_EQ(Shown(3), "line 7");
  EXPECT_EQ(history.ScreenRowAt(2), 0);
  EXPECT_TRUE(history.ToOldest());
  EXPECT_EQ(history.Offset(), 6);
  EXPECT_EQ(Shown(1), "line 1");
  EXPECT_FALSE(history.ScrollBy(1)) << "nothing older";
  EXPECT_TRUE(history.ToLive());
  EXPECT_EQ(Shown(1), "line 7");
}

TEST_F(ScreenHistoryTest, HostOutputWhileScrolledBackKeepsTheViewAndSaysMoreArrived) {
  WriteLines(1, 9);
  history.ScrollBy(3);
  const std::vector<std::string> before = {Shown(1), Shown(2), Shown(3), Shown(4)};
  EXPECT_FALSE(history.MoreArrived());
  WriteLines(10, 5);
  EXPECT_EQ((std::vector<std::string>{Shown(1), Shown(2), Shown(3), Shown(4)}), before);
  EXPECT_EQ(history.Offset(), 8);
  EXPECT_TRUE(history.MoreArrived());
  history.ToLive();
  EXPECT_FALSE(history.MoreArrived());
}

TEST_F(ScreenHistoryTest, AFullHistoryPushesTheViewOnlyWhenItShowsTheOldestLine) {
  history.SetCapacity(4);
  WriteLines(1, 10);
  history.ScrollBy(2);
  const std::string top = Shown(1);
  WriteLines(11, 1);
  EXPECT_EQ(Shown(1), top) << "the line shown is still kept";
  EXPECT_EQ(history.Offset(), 3);
  history.ToOldest();
  ASSERT_EQ(Shown(1), "line 5");
  WriteLines(12, 1);
  EXPECT_EQ(history.Offset(), 4);
  EXPECT_EQ(Shown(1), "line 6") << "the oldest line shown has gone";
}

// The painter draws the kept lines above the screen while scrolled back; the screen's writes
// are drawn where the view shows them, and a kept line moves no picture.
TEST_F(ScreenHistoryTest, TheScrolledViewIsPaintedAndHostOutputDoesNotMoveIt) {
  WriteLines(1, 9);
  display.ScrollView(2);
  EXPECT_NE(DrawnOn(1).find("line 5"), std::string::npos);
  EXPECT_NE(DrawnOn(1).find("Scrolled back 2 lines"), std::string::npos);
  EXPECT_NE(DrawnOn(3).find("line 7"), std::string::npos);
  surface().Reset();
  screen.WriteString("typed");  // on the screen's fourth line: out of view
  EXPECT_EQ(DrawnOn(4), "") << "a line out of view is not drawn";
  screen.WriteString("\r");
  EXPECT_TRUE(surface().scrolls.empty()) << "the picture stays";
  EXPECT_NE(DrawnOn(1).find("more below, Shift+End"), std::string::npos);
  surface().Reset();
  screen.GotoXY(1, 1);
  screen.WriteString("X");
  EXPECT_EQ(DrawnOn(4).substr(0, 1), "X") << "the screen's first line stands fourth";
}

TEST_F(ScreenHistoryTest, ShiftKeysAndTheWheelMoveTheViewAndATypedKeyReturnsToLive) {
  WriteLines(1, 20);
  Key(kVkPageUp);
  EXPECT_EQ(history.Offset(), 3);
  Key(kVkUp);
  EXPECT_EQ(history.Offset(), 4);
  Key(kVkPageDown);
  EXPECT_EQ(history.Offset(), 1);
  Key(kVkHome);
  EXPECT_EQ(history.Offset(), history.Size());
  EXPECT_EQ(window.KeysBuffered(), 0) << "the view's keys type nothing";
  Message wheel;
  wheel.kind = MessageKind::MouseWheel;
  wheel.code = -120;
  fake.windows.Send(wheel);
  window.PumpPending();
  EXPECT_EQ(history.Offset(), history.Size() - 3);
  Key(kVkEnd);
  EXPECT_EQ(history.Offset(), 0) << "Shift+End: the live screen";
  EXPECT_EQ(window.KeysBuffered(), 0);
  Key(kVkEnd);
  EXPECT_EQ(window.KeysBuffered(), 2) << "live, Shift+End is the terminal's key";
  Key(kVkPageUp);
  fake.windows.Send(test::CharMessage('x'));
  window.PumpPending();
  EXPECT_EQ(history.Offset(), 0) << "a typed key brings the live screen back";
  EXPECT_EQ(window.KeysBuffered(), 3);
}

TEST_F(ScreenHistoryTest, ASelectionCopiesWhatTheScrolledViewShows) {
  WriteLines(1, 9);
  display.ScrollView(3);
  selection.SetSelection(1, 6, 1, 2);
  selection.CopySelection(false, true);
  EXPECT_EQ(fake.clipboard.text, "line 4\r\nline 5");
  WriteLines(10, 2);
  EXPECT_TRUE(selection.SelectionExists()) << "host output leaves the selection on what it shows";
  selection.CopySelection(false, true);
  EXPECT_EQ(fake.clipboard.text, "line 4\r\nline 5");
}

TEST_F(ScreenHistoryTest, TheSavedTextIsTheKeptLinesThenTheScreen) {
  WriteLines(1, 6);
  screen.WriteString("last");
  EXPECT_EQ(KeptLinesAndScreen(history, screen),
            (std::vector<std::string>{"line 1", "line 2", "line 3", "line 4", "line 5",
                                      "line 6", "last"}));
  screen.WriteString("\r\r\r\r\r");
  EXPECT_EQ(KeptLinesAndScreen(history, screen).back(), "last") << "no blank lines at the end";
}

}  // namespace
}  // namespace zel
