// Where buttons stand on the character grid: the cells of a selection, a control's pixels,
// the cells a dragged control lands on, the tidy flow and which button a cell shows.

#include "buttons/button_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace zel {
namespace {

constexpr CellGrid kGrid{Point{20, 10}, Size{8, 16}};

TEST(ButtonLayout, ASelectionGivesItsCellsWithTheCornersOrdered) {
  EXPECT_EQ(CellsOfSelection(Rect{3, 2, 8, 3}), (CellRect{3, 2, 8, 3}));
  EXPECT_EQ(CellsOfSelection(Rect{8, 3, 3, 2}), (CellRect{3, 2, 8, 3}));
}

TEST(ButtonLayout, AControlCoversItsCellsLessAPixel) {
  // Six columns by two lines from column 3, line 2.
  EXPECT_EQ(kGrid.CellsToPixels({3, 2, 8, 3}), (Rect{36, 26, 84, 58}));
  EXPECT_EQ(kGrid.ControlRect({3, 2, 8, 3}), (Rect{36, 26, 83, 57}));
  // The view scrolled two columns: the grid's origin moves left, the cells with it.
  const CellGrid scrolled{Point{4, 10}, Size{8, 16}};
  EXPECT_EQ(scrolled.ControlRect({3, 2, 8, 3}).left, 20);
}

TEST(ButtonLayout, ADraggedControlTakesTheCellsWhoseCornersItCovers) {
  struct Case {
    Rect pixels;
    CellRect cells;
  };
  const Case cases[] = {
      {kGrid.ControlRect({3, 2, 8, 3}), {3, 2, 8, 3}},   // as placed
      {Rect{37, 27, 84, 58}, {4, 3, 8, 3}},              // a pixel past the corner of 3,2
      {Rect{33, 20, 60, 40}, {3, 2, 5, 2}},              // the corners of 3..5 and line 2
      {Rect{40, 30, 42, 33}, {4, 3, 4, 3}},              // smaller than a cell: its corner's
      {Rect{4, -6, 19, 9}, {-1, 0, 0, 0}},               // left of and above cell 1,1
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kGrid.CellsIn(c.pixels), c.cells)
        << c.pixels.left << "," << c.pixels.top << " " << c.pixels.right << "," << c.pixels.bottom;
  }
}

TEST(ButtonLayout, TheTidyFlowWrapsWhenTheNextButtonWouldPassTheRightEdge) {
  // Texts of 24, 40, 64 and 8 pixels in cells of 8: 5, 7, 10 and 3 columns with the two added.
  const std::vector<Size> texts{{24, 16}, {40, 16}, {64, 32}, {8, 16}};
  const std::vector<CellRect> placed = FlowLayout(texts, Size{8, 16}, 27, 20);
  ASSERT_EQ(placed.size(), 4u);
  EXPECT_EQ(placed[0], (CellRect{1, 27, 5, 27}));
  EXPECT_EQ(placed[1], (CellRect{7, 27, 13, 27}));  // one free column between
  EXPECT_EQ(placed[2], (CellRect{1, 28, 10, 29}));  // 15..24 would pass column 20
  EXPECT_EQ(placed[3], (CellRect{12, 28, 14, 28}));
  // The next row starts under the lowest button of the row before.
  const std::vector<CellRect> more =
      FlowLayout({{64, 32}, {8, 16}, {100, 16}}, Size{8, 16}, 27, 20);
  EXPECT_EQ(more[2], (CellRect{1, 29, 14, 29}));
}

TEST(ButtonLayout, AButtonWiderThanTheRowStillGetsARowOfItsOwn) {
  const std::vector<CellRect> placed = FlowLayout({{16, 16}, {400, 16}}, Size{8, 16}, 27, 20);
  EXPECT_EQ(placed[1], (CellRect{1, 28, 52, 28}));
}

TEST(ButtonLayout, ACellShowsTheLastMadeOfTheButtonsOverIt) {
  const std::vector<CellRect> buttons{{1, 1, 10, 2}, {5, 2, 8, 4}, {30, 1, 32, 1}};
  EXPECT_EQ(ButtonAtCell(buttons, 1, 1), 0u);
  EXPECT_EQ(ButtonAtCell(buttons, 6, 2), 1u);  // both cover it; the second is on top
  EXPECT_EQ(ButtonAtCell(buttons, 10, 2), 0u);
  EXPECT_EQ(ButtonAtCell(buttons, 8, 4), 1u);
  EXPECT_EQ(ButtonAtCell(buttons, 32, 1), 2u);
  EXPECT_FALSE(ButtonAtCell(buttons, 11, 1).has_value());
  EXPECT_FALSE(ButtonAtCell(buttons, 9, 4).has_value());
}

}  // namespace
}  // namespace zel
