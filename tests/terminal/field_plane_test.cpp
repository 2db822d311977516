#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "terminal/screen_buffer.h"

namespace zel {

void PrintTo(const FieldSpan& f, std::ostream* os) {
  *os << "field at " << f.column << "," << f.line << " length " << f.length << " trailing "
      << f.trailingBlanks << " word " << f.word;
}

namespace {

constexpr std::uint16_t kInput = kFieldUnprotected;
constexpr std::uint16_t kDimInput = kFieldUnprotected | kFieldDim;

// A 24 x 80 screen with a small form: line 2 has "AB  " in columns 5..8 and "CD" in 11..12
// (two fields), line 3 a dim field "X " at 1..2 directly followed by a plain one "YZ" at 3..4,
// line 4 a field from column 79 that runs on over line 5's columns 1..3 ("PQRST").
class FieldPlaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen.ApplyBufferSize();
    Put(5, 2, "AB  ", kInput);
    Put(11, 2, "CD", kInput);
    Put(1, 3, "X ", kDimInput);
    Put(3, 3, "YZ", kInput);
    Put(79, 4, "PQ", kInput);
    Put(1, 5, "RST", kInput);
  }
  void Put(int column, int line, const std::string& text, std::uint16_t word) {
    screen.GotoXY(column, line);
    screen.WriteString(text);
    screen.WriteFieldRun(word, column, line, static_cast<int>(text.size()));
  }
  std::string Words(int line, int from, int to) const {
    std::string words;
    for (int column = from; column <= to; ++column) {
      words += std::to_string(screen.GetFieldWord(column, line) & 0xF);
    }
    return words;
  }

  ScreenBuffer screen;
};

TEST_F(FieldPlaneTest, FieldAtGivesTheWholeFieldFromAnyOfItsCells) {
  for (int column = 5; column <= 8; ++column) {
    const FieldSpan field = screen.FieldAt(column, 2, FieldReach::Line);
    EXPECT_EQ(field, (FieldSpan{5, 2, 4, 2, kInput})) << "column " << column;
  }
  EXPECT_EQ(screen.FieldAt(4, 2, FieldReach::Line).length, 0);  // protected
  EXPECT_EQ(screen.FieldAt(12, 2, FieldReach::Line), (FieldSpan{11, 2, 2, 0, kInput}));
}

TEST_F(FieldPlaneTest, AFieldEndsWhereTheDimBitChangesOrANewFieldStarts) {
  EXPECT_EQ(screen.FieldAt(2, 3, FieldReach::Line), (FieldSpan{1, 3, 2, 1, kDimInput}));
  EXPECT_EQ(screen.FieldAt(3, 3, FieldReach::Line), (FieldSpan{3, 3, 2, 0, kInput}));
  // Two fields of the same kind side by side are apart only by the start bit.
  Put(21, 6, "ab", kInput);
  Put(23, 6, "cd", kInput);
  EXPECT_EQ(screen.FieldAt(23, 6, FieldReach::Line).length, 4);
  screen.ChangeFieldBits(kFieldStart, true, 23, 6, 1);
  EXPECT_EQ(screen.FieldAt(24, 6, FieldReach::Line), (FieldSpan{23, 6, 2, 0, kInput | kFieldStart}));
  EXPECT_EQ(screen.FieldAt(21, 6, FieldReach::Line).length, 2);
}

TEST_F(FieldPlaneTest, AFieldAtTheLineEndRunsOnOnlyWithScreenReach) {
  EXPECT_EQ(screen.FieldAt(80, 4, FieldReach::Line), (FieldSpan{79, 4, 2, 0, kInput}));
  EXPECT_EQ(screen.FieldAt(1, 5, FieldReach::Line), (FieldSpan{1, 5, 3, 0, kInput}));
  const FieldSpan across{79, 4, 5, 0, kInput};
  EXPECT_EQ(screen.FieldAt(80, 4, FieldReach::Screen), across);
  EXPECT_EQ(screen.FieldAt(2, 5, FieldReach::Screen), across);
  EXPECT_EQ(screen.FieldText(across), "PQRST");
  // The last terminal line's field stops at the screen's end.
  Put(79, 24, "zz", kInput);
  EXPECT_EQ(screen.FieldAt(79, 24, FieldReach::Screen).length, 2);
}

TEST_F(FieldPlaneTest, FieldsInWalksTheRangeInReadingOrder) {
  const std::vector<FieldSpan> all = screen.FieldsIn(1, 1, 80, 24, FieldReach::Screen);
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(all[0], (FieldSpan{5, 2, 4, 2, kInput}));
  EXPECT_EQ(all[1], (FieldSpan{11, 2, 2, 0, kInput}));
  EXPECT_EQ(all[2], (FieldSpan{1, 3, 2, 1, kDimInput}));
  EXPECT_EQ(all[3], (FieldSpan{3, 3, 2, 0, kInput}));
  EXPECT_EQ(all[4], (FieldSpan{79, 4, 5, 0, kInput}));
  EXPECT_EQ(screen.FieldsIn(1, 1, 80, 24, FieldReach::Line).size(), 6u);
}

TEST_F(FieldPlaneTest, ARangeStartingInAFieldTakesItFromThereAndTheLastFieldWhole) {
  const std::vector<FieldSpan> some = screen.FieldsIn(7, 2, 11, 2, FieldReach::Line);
  ASSERT_EQ(some.size(), 2u);
  EXPECT_EQ(some[0], (FieldSpan{7, 2, 2, 2, kInput}));
  EXPECT_EQ(some[1], (FieldSpan{11, 2, 2, 0, kInput}));  // past the range's end
  EXPECT_TRUE(screen.FieldsIn(1, 1, 80, 1, FieldReach::Line).empty());
  EXPECT_TRUE(screen.FieldsIn(13, 2, 80, 2, FieldReach::Line).empty());
}

TEST_F(FieldPlaneTest, WritingTextLeavesTheFieldWords) {
  screen.GotoXY(5, 2);
  screen.WriteString("xyzw");
  EXPECT_EQ(screen.FieldAt(5, 2, FieldReach::Line), (FieldSpan{5, 2, 4, 0, kInput}));
  EXPECT_EQ(screen.GetCellAttr(5, 2), 0);  // the display attributes are apart
}

TEST_F(FieldPlaneTest, ChangeFieldBitsSetsAndClearsOnlyTheBitsGiven) {
  screen.ChangeFieldBits(kFieldModified, true, 5, 2, 4);
  EXPECT_EQ(Words(2, 4, 9), "099990");
  screen.ChangeFieldBits(kFieldModified, false, 6, 2, 2);
  EXPECT_EQ(Words(2, 4, 9), "091190");
  // A run is cut at the row's end.
  screen.ChangeFieldBits(kFieldModified, true, 79, 4, 10);
  EXPECT_EQ(Words(4, 79, 80), "99");
  EXPECT_EQ(Words(5, 1, 1), "1");
}

TEST_F(FieldPlaneTest, FieldWordsScrollWithTheirLinesAndScrolledInLinesHaveNone) {
  screen.ScrollRegion(1, 24);  // up: line 2 becomes line 1
  EXPECT_EQ(screen.FieldAt(5, 1, FieldReach::Line), (FieldSpan{5, 1, 4, 2, kInput}));
  EXPECT_EQ(screen.FieldAt(5, 2, FieldReach::Line).length, 0);
  screen.WriteFieldRun(kInput, 1, 24, 80);
  screen.ScrollRegion(24, 1);  // down: the last line goes, a blank line 1 comes in
  EXPECT_EQ(Words(1, 1, 80), std::string(80, '0'));
  EXPECT_EQ(screen.FieldAt(5, 2, FieldReach::Line), (FieldSpan{5, 2, 4, 2, kInput}));
  screen.ScrollRegion(1, 24);
  EXPECT_EQ(Words(24, 1, 80), std::string(80, '0'));
}

TEST_F(FieldPlaneTest, InsertedAndDeletedCellsMoveTheFieldWords) {
  screen.GotoXY(3, 2);
  screen.InsertCells(2);  // the fields of line 2 move two columns right
  EXPECT_EQ(screen.FieldAt(7, 2, FieldReach::Line), (FieldSpan{7, 2, 4, 2, kInput}));
  EXPECT_EQ(screen.FieldAt(13, 2, FieldReach::Line), (FieldSpan{13, 2, 2, 0, kInput}));
  EXPECT_EQ(Words(2, 3, 4), "00");  // the inserted cells are protected
  screen.GotoXY(1, 2);
  screen.DeleteCells(3);
  EXPECT_EQ(screen.FieldAt(4, 2, FieldReach::Line), (FieldSpan{4, 2, 4, 2, kInput}));
  EXPECT_EQ(Words(2, 78, 80), "000");
  // Cells pushed past the line's end are lost.
  screen.GotoXY(1, 4);
  screen.InsertCells(1);
  EXPECT_EQ(Words(4, 79, 80), "01");
}

TEST_F(FieldPlaneTest, ClearedCellsLoseTheirFieldWordsButAFieldFillKeepsThem) {
  screen.GotoXY(6, 2);
  screen.ClearChars(2);
  EXPECT_EQ(Words(2, 5, 8), "1001");
  screen.GotoXY(1, 3);
  screen.FillChars(4, 0x08);  // clearing a field's text in its own attribute
  EXPECT_EQ(Words(3, 1, 4), "3311");
  screen.GotoXY(3, 3);
  screen.ClearToEndOfLine();
  EXPECT_EQ(Words(3, 1, 4), "3300");
  screen.ClearScreen();
  EXPECT_TRUE(screen.FieldsIn(1, 1, 80, 24, FieldReach::Screen).empty());
}

TEST_F(FieldPlaneTest, ANewBufferSizeStartsWithoutFields) {
  screen.SetBufferSize(24, 132);
  EXPECT_TRUE(screen.FieldsIn(1, 1, 132, 24, FieldReach::Screen).empty());
  EXPECT_EQ(screen.GetFieldWord(200, 1), 0);  // outside the buffer
}

}  // namespace
}  // namespace zel
