// The walk runner's readers: xterm's print file, the records, the walk file.
#include <gtest/gtest.h>

#include "screen_record.h"
#include "walk.h"
#include "xterm_print.h"

namespace zel::screenwalk {
namespace {

// xterm gives each cell with a rendition its own SGR and none to a cell without one: a
// rendition must not run on into the blanks after it.
TEST(XtermPrint, ARenditionHoldsForTheOneCellItPrecedes) {
  // The blank after c has a reverse rendition of its own, while the two after d have none and must
  // stay plain. The last SGR has no cell after it and adds nothing.
  const std::vector<ScreenRow> rows =
      ParseXtermPrint("\x1b#5\x1b[0mab\x1b[0;1mc\x1b[0;7m \x1b[0;4md  e\x1b[0m\r\n");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].text, U"abc d  e");
  const std::vector<std::uint8_t> expected = {0, 0, kBold, kReverse, kUnderline, 0, 0, 0};
  EXPECT_EQ(rows[0].renditions, expected);
}

// Print mode 2 adds the colours, -1 for the default one: 4-1 is no underline.
TEST(XtermPrint, ColoursAreNotRenditions) {
  // Only the 7 before x counts. Reading 4-1 as a 4 would underline both cells.
  const std::vector<ScreenRow> rows = ParseXtermPrint("\x1b#5\x1b[0;7;3-1;4-1mx\x1b[0;3-1;4-1my\r\n");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].text, U"xy");
  const std::vector<std::uint8_t> expected = {kReverse, 0};
  EXPECT_EQ(rows[0].renditions, expected);
}

// A line with nothing on it, not even a size sequence, still makes a row, so that row numbers keep
// matching screen lines. The byte 1E must come back as the pound sign.
TEST(XtermPrint, LineSizesTheUkPoundAndBlankLines) {
  const std::vector<ScreenRow> rows =
      ParseXtermPrint("\x1b#6\x1b[0mwide\r\n\r\n\x1b#3\x1b[0mtop\r\n\x1b#5\x1b[0m\x1e\r\n");
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].size, LineSize::DoubleWidth);
  EXPECT_EQ(rows[1].text, U"");
  EXPECT_EQ(rows[2].size, LineSize::DoubleTop);
  EXPECT_EQ(rows[3].text, U"\u00A3");
}

TEST(ScreenRecords, WrittenAndReadBackTheSame) {
  ScreenRecord record;
  record.name = "8.6";
  record.title = "right column staggered";
  record.cursorLine = 5;
  record.cursorColumn = 23;
  record.background = 'l';
  record.rows.resize(3);
  record.rows[0].text = U"AAAAAAAAAAAA";
  record.rows[0].size = LineSize::DoubleWidth;
  record.rows[1].text = U"\u250C\u2500\u2510 bold";
  // Five renditions for eight characters: only the b of "bold" is marked.
  record.rows[1].renditions = {0, 0, 0, 0, kBold | kReverse};
  record.Normalise(20);  // a double-width line shows 10 of 20 columns
  const std::vector<ScreenRecord> back = ParseRecords("# a comment\n" + FormatRecord(record));
  ASSERT_EQ(back.size(), 1u);
  // Twelve letters went in; Normalise cut them to the ten that fit.
  EXPECT_EQ(back[0].rows[0].text, U"AAAAAAAAAA");
  EXPECT_TRUE(Differences(record, back[0]).empty());
  ScreenRecord other = back[0];
  other.rows[1].renditions[4] = kBold;
  other.cursorColumn = 24;
  // One difference for the changed row, where the b lost its reverse, and one for the cursor
  // column, 23 against 24.
  EXPECT_EQ(Differences(record, other).size(), 2u);
}

// Settings make no steps of their own: they are carried by the steps after them, and env and quiet
// work even when given before the first program. Each program line opens a new part.
TEST(WalkFile, CommandsAndSettingsReachTheirSteps) {
  const Walk walk = ParseWalk(
      "env TERM=vt100\nquiet 150\nprogram sh -c \"echo hi\"\nkeygap 40\n"
      "keys \"ab\" Ctrl+c Return\nlines 2-3\ncursor off\nscreen one The first\n"
      "program vttest\nsettle\n");
  ASSERT_TRUE(walk.error.empty()) << walk.error;
  ASSERT_EQ(walk.parts.size(), 2u);
  const WalkPart& first = walk.parts[0];
  EXPECT_EQ(first.program.words, (std::vector<std::string>{"sh", "-c", "echo hi"}));
  EXPECT_EQ(first.program.environment, (std::vector<std::string>{"TERM=vt100"}));
  ASSERT_EQ(first.steps.size(), 2u);
  // Typed text keeps its quotes, by which TypeKeys tells it from a key name; the quotes in the
  // program line are removed.
  EXPECT_EQ(first.steps[0].keys, (std::vector<std::string>{"\"ab\"", "Ctrl+c", "Return"}));
  // The keygap of 40 becomes the pause TypeKeys makes after each key.
  EXPECT_EQ(first.steps[0].milliseconds, 40);
  const WalkStep& screen = first.steps[1];
  EXPECT_EQ(screen.name, "one");
  EXPECT_EQ(screen.title, "The first");
  EXPECT_EQ(screen.quietMs, 150);
  EXPECT_FALSE(screen.askCursor);
  EXPECT_EQ(screen.firstLine, 2);
  EXPECT_EQ(screen.lastLine, 3);
  EXPECT_EQ(walk.parts[1].steps[0].kind, WalkStep::Kind::Settle);
  // Keys need a program to go to, so a walk that starts with them must report an error.
  EXPECT_FALSE(ParseWalk("keys Return\n").error.empty()) << "keys before any program";
}

}  // namespace
}  // namespace zel::screenwalk
