#include "emulation/vt100_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "support/emulation_cases.h"
#include "support/emulation_fixture.h"

namespace zel {
namespace {

namespace tt = terminal_types;
using test::AttrAt;
using test::ColourAt;
using test::EmulationCase;
using test::EmulationRig;
using test::kDefaultColour;

// What the colour tests expect to find in the cells. Normal and bright codes share these values:
// 31 and 91 both give kRed, 42 and 102 both give kGreen.
constexpr Rgb kRed = MakeRgb(255, 0, 0);
constexpr Rgb kGreen = MakeRgb(0, 255, 0);
constexpr Rgb kWhite = MakeRgb(255, 255, 255);
constexpr Rgb kBlack = MakeRgb(0, 0, 0);

// 80 columns of text, ending in "0".
const std::string kFullLine = [] {
  std::string line;
  // Column i holds the last digit of i, so a shifted or overwritten cell can be located by reading
  // the line: column 5 holds 5, column 79 holds 9 and column 80 holds 0.
  for (int i = 1; i <= 80; ++i) line += static_cast<char>('0' + i % 10);
  return line;
}();
// The same line with its last character replaced.
std::string FullLineEndingIn(char last) { return kFullLine.substr(0, 79) + last; }
const std::string kFullLineThenX = kFullLine + "X";
const std::string kFullLineCrX = kFullLine + "\rX";
const std::string kFullLineBsX = kFullLine + "\bX";
const std::string kFullLineLfX = kFullLine + "\nX";
const std::string kFullLineCupX = kFullLine + "\x1b[1;5HX";
const std::string kFullLineCpr = kFullLine + "\x1b[6n";
const std::string kNoWrapXyz = "\x1b[?7l" + kFullLine + "XYZ";
const std::string kWrapThenNoWrap = kFullLine + "\x1b[?7l" + "AB";
// Expected lines (the case tables hold views of them).
const std::string kXOverLine = "X" + kFullLine.substr(1);
const std::string kXBeforeLast = kFullLine.substr(0, 78) + "X0";
const std::string kXInColumn5 = "1234X" + kFullLine.substr(5);
const std::string kLineEndingInZ = FullLineEndingIn('Z');
const std::string kLineEndingInB = FullLineEndingIn('B');
std::string InLastColumn(char c) { return std::string(79, ' ') + c; }
const std::string kXLast = InLastColumn('X');
const std::string kZLast = InLastColumn('Z');
const std::string kALast = InLastColumn('a');
const std::string kBThenALast = "b" + std::string(78, ' ') + "a";
const std::string kAThenXLast = "A" + std::string(78, ' ') + "x";
const std::string kAllE(80, 'E');
const std::string kCapitalALast = InLastColumn('A');
const std::string kALast132 = std::string(131, ' ') + 'A';
// A line with "left" and "right" in its right half (from column 41).
const std::string kLeftRight = "left" + std::string(36, ' ') + "right";
const std::string kXeftRight = "Xeft" + std::string(36, ' ') + "right";
const std::string kRightHalf = std::string(40, ' ') + "right";

TEST(Vt100Test, CursorMovesAndAddressing) {
  const EmulationCase cases[] = {
      {.name = "CUP line first", .in = "\x1b[10;5H", .cursor = CellPosition{5, 10}},
      {.name = "CUP past the screen stops at its last line and column", .in = "\x1b[5;5H\x1b[99;99H",
       .cursor = CellPosition{80, 24}},
      {.name = "CUP column past the screen only", .in = "\x1b[10;99H", .cursor = CellPosition{80, 10}},
      {.name = "CUP without parameters", .in = "\x1b[5;5H\x1b[H", .cursor = CellPosition{1, 1}},
      {.name = "CUP with an empty line is line 1", .in = "\x1b[5;5H\x1b[;10H", .cursor = CellPosition{10, 1}},
      {.name = "CUP with zeros is 1,1", .in = "\x1b[5;5H\x1b[0;0H", .cursor = CellPosition{1, 1}},
      {.name = "f and t address too", .in = "\x1b[3;4fa\x1b[6;7tb",
       .lines = {{3, "   a"}, {6, "      b"}}},
      {.name = "CUU 0, none and 1 each move one line", .in = "\x1b[10;5H\x1b[0A\x1b[A\x1b[1A",
       .cursor = CellPosition{5, 7}},
      {.name = "CUU at line 1 stays", .in = "\x1b[5A", .cursor = CellPosition{1, 1}},
      {.name = "CUD stops on the last line", .in = "\x1b[99B", .cursor = CellPosition{1, 24}},
      {.name = "a huge count costs nothing", .in = "\x1b[99999999B\x1b[99999999C",
       .cursor = CellPosition{80, 24}},
      {.name = "CUF stops on the last column", .in = "\x1b[200C", .cursor = CellPosition{80, 1}},
      {.name = "CUB", .in = "\x1b[1;10H\x1b[3D", .cursor = CellPosition{7, 1}},
      {.name = "BS at column 1 stays", .in = "\b\b", .cursor = CellPosition{1, 1}},
      {.name = "ESC D index keeps the column", .in = "ab\x1b" "Dc", .lines = {{2, "  c"}}},
      {.name = "ESC E next line", .in = "ab\x1b" "Ec", .lines = {{2, "c"}}},
      {.name = "save and restore cursor with rendition",
       .in = "\x1b[5;5H\x1b[1m\x1b" "7\x1b[1;1H\x1b[0m\x1b" "8X",
       .cursor = CellPosition{6, 5}, .attrs = {{5, 5, kAttrHigh}}},
      {.name = "restore without save goes home", .in = "\x1b[5;5H\x1b" "8X", .lines = {{1, "X"}}},
      {.name = "restore brings back a pending wrap", .in = "\x1b[1;80HA\x1b" "7\x1b[5;5H\x1b" "8B",
       .lines = {{1, kCapitalALast}, {2, "B"}}, .cursor = CellPosition{2, 2}},
  };
  test::RunCases(cases);
}

// A character written in column 80 leaves the cursor there with a wrap pending. The next printable
// character carries the wrap out before it is stored, while CR, BS, LF or a cursor move drops it.
// This is what lets a host fill the bottom-right cell without losing the top line.
TEST(Vt100Test, PendingWrapAtTheLastColumn) {
  const EmulationCase cases[] = {
      {.name = "the last column keeps the cursor on it", .in = kFullLine,
       .lines = {{1, kFullLine}, {2, ""}}, .cursor = CellPosition{80, 1}},
      {.name = "the next character wraps", .in = kFullLineThenX,
       .lines = {{1, kFullLine}, {2, "X"}}, .cursor = CellPosition{2, 2}},
      {.name = "CR clears the wrap", .in = kFullLineCrX, .lines = {{1, kXOverLine}, {2, ""}},
       .cursor = CellPosition{2, 1}},
      {.name = "BS clears the wrap and moves left", .in = kFullLineBsX,
       .lines = {{1, kXBeforeLast}}, .cursor = CellPosition{80, 1}},
      {.name = "LF clears the wrap and keeps the column", .in = kFullLineLfX,
       .lines = {{2, kXLast}}, .cursor = CellPosition{80, 2}},
      {.name = "a cursor move clears the wrap", .in = kFullLineCupX, .lines = {{1, kXInColumn5}}},
      {.name = "the position report gives the last column", .in = kFullLineCpr, .sent = "\x1b[1;80R"},
      {.name = "the bottom-right cell does not scroll by itself", .in = "top\x1b[24;80HZ",
       .lines = {{1, "top"}, {24, kZLast}}, .cursor = CellPosition{80, 24}},
      {.name = "the character after the bottom-right cell scrolls", .in = "top\x1b[24;80HZa",
       .lines = {{1, ""}, {23, kZLast}, {24, "a"}}, .cursor = CellPosition{2, 24}},
      {.name = "without autowrap the last column is written over", .in = kNoWrapXyz,
       .lines = {{1, kLineEndingInZ}, {2, ""}}, .cursor = CellPosition{80, 1}},
      {.name = "autowrap off after a full line writes over its end", .in = kWrapThenNoWrap,
       .lines = {{1, kLineEndingInB}, {2, ""}}},
      {.name = "the wrap at the region's bottom scrolls the region",
       .in = "L1\x1b[2;3r\x1b[3;80Hab",
       .lines = {{1, "L1"}, {2, kALast}, {3, "b"}}},
      {.name = "a wrap below the region stays on the last line",
       .in = "L1\x1b[2;3r\x1b[24;80Hab",
       .lines = {{1, "L1"}, {24, kBThenALast}}},
  };
  test::RunCases(cases);
}

// Setting a region homes the cursor, so the cases address a line again after ESC [ r. Text placed
// outside the region, such as L1 and L5, shows that scrolling, IL and DL leave the other lines
// alone.
TEST(Vt100Test, ScrollingRegionAndOriginMode) {
  const EmulationCase cases[] = {
      {.name = "LF at the region's bottom scrolls the region",
       .in = "L1\x1b[5;1HL5\x1b[2;4r\x1b[2;1Ha\r\nb\r\nc\r\nd",
       .lines = {{1, "L1"}, {2, "b"}, {3, "c"}, {4, "d"}, {5, "L5"}}},
      {.name = "LF below the region moves down and stays on the last line",
       .in = "L1\x1b[2;4r\x1b[23;1Hx\n\ny",
       .lines = {{1, "L1"}, {23, "x"}, {24, " y"}}},
      {.name = "RI at the region's top scrolls it down", .in = "\x1b[3;5r\x1b[3;1Hx\x1bMy",
       .lines = {{3, " y"}, {4, "x"}}},
      {.name = "RI above the region stops on line 1", .in = "\x1b[3;5r\x1b[2;1Hx\x1bM\x1bMy",
       .lines = {{1, " y"}, {2, "x"}}},
      {.name = "NEL at the region's bottom scrolls it", .in = "\x1b[2;3r\x1b[3;5Hx\x1b" "Ey",
       .lines = {{2, "    x"}, {3, "y"}}},
      {.name = "CUU stops at the top margin", .in = "\x1b[5;10r\x1b[7;1H\x1b[9A", .cursor = CellPosition{1, 5}},
      {.name = "CUU above the region goes to line 1", .in = "\x1b[5;10r\x1b[3;1H\x1b[9A",
       .cursor = CellPosition{1, 1}},
      {.name = "CUD stops at the bottom margin", .in = "\x1b[5;10r\x1b[7;1H\x1b[20B",
       .cursor = CellPosition{1, 10}},
      {.name = "CUD below the region goes to the last line", .in = "\x1b[5;10r\x1b[12;1H\x1b[30B",
       .cursor = CellPosition{1, 24}},
      {.name = "IL inside the region pushes its bottom line out",
       .in = "L1\r\nL2\r\nL3\r\nL4\r\nL5\x1b[2;4r\x1b[3;3H\x1b[L",
       .lines = {{2, "L2"}, {3, ""}, {4, "L3"}, {5, "L5"}}, .cursor = CellPosition{1, 3}},
      {.name = "IL outside the region does nothing", .in = "L1\r\nL2\x1b[3;5r\x1b[1;1H\x1b[L",
       .lines = {{1, "L1"}, {2, "L2"}}},
      {.name = "DL inside the region brings a blank line in at its bottom",
       .in = "L1\r\nL2\r\nL3\r\nL4\r\nL5\x1b[2;4r\x1b[2;1H\x1b[M",
       .lines = {{2, "L3"}, {3, "L4"}, {4, ""}, {5, "L5"}}},
      {.name = "DL more lines than the region holds", .in = "L1\r\nL2\r\nL3\r\nL4\r\nL5\x1b[2;4r\x1b[2;1H\x1b[99M",
       .lines = {{1, "L1"}, {2, ""}, {4, ""}, {5, "L5"}}},
      {.name = "DECSTBM homes the cursor", .in = "\x1b[5;5H\x1b[3;9r", .cursor = CellPosition{1, 1}},
      {.name = "an invalid region is ignored", .in = "\x1b[5;10r\x1b[3;3H\x1b[8;4r\x1b[7;1H\x1b[9A",
       .cursor = CellPosition{1, 5}},
      {.name = "a one-line region is ignored and the cursor stays", .in = "\x1b[3;3H\x1b[6;6r",
       .cursor = CellPosition{3, 3}},
      {.name = "a bottom past the screen is its last line", .in = "\x1b[20;99r\x1b[22;1H\x1b[9B",
       .cursor = CellPosition{1, 24}},
      {.name = "origin mode addresses inside the region", .in = "\x1b[5;10r\x1b[?6h\x1b[1;1HX",
       .lines = {{5, "X"}}},
      {.name = "origin mode stops at the region's bottom", .in = "\x1b[5;10r\x1b[?6h\x1b[99;1H",
       .cursor = CellPosition{1, 10}},
      {.name = "origin mode reports from the region's top", .in = "\x1b[5;10r\x1b[?6h\x1b[2;3H\x1b[6n",
       .cursor = CellPosition{3, 6}, .sent = "\x1b[2;3R"},
      {.name = "setting origin mode homes to the region", .in = "\x1b[5;10r\x1b[9;9H\x1b[?6h",
       .cursor = CellPosition{1, 5}},
      {.name = "leaving origin mode homes to the screen", .in = "\x1b[5;10r\x1b[?6h\x1b[3;3H\x1b[?6l",
       .cursor = CellPosition{1, 1}},
      {.name = "DECSTBM in origin mode homes to the region", .in = "\x1b[?6h\x1b[5;10r",
       .cursor = CellPosition{1, 5}},
      {.name = "save and restore keep origin mode", .in = "\x1b[5;10r\x1b[?6h\x1b" "7\x1b[?6l\x1b" "8\x1b[1;1HX",
       .lines = {{5, "X"}}},
  };
  test::RunCases(cases);
}

TEST(Vt100Test, EditingTheLine) {
  const int c = tt::kVt100Colour;
  const EmulationCase cases[] = {
      {.name = "insert mode shifts the line right", .in = "abcdef\x1b[1;3H\x1b[4hXY",
       .lines = {{1, "abXYcdef"}}, .cursor = CellPosition{5, 1}},
      {.name = "replace mode again", .in = "\x1b[4h\x1b[4labc\x1b[1;1HX", .lines = {{1, "Xbc"}}},
      {.name = "insert mode pushes characters off the end", .in = "\x1b[1;79Hxy\x1b[1;1H\x1b[4hA",
       .lines = {{1, kAThenXLast}}},
      {.name = "ICH", .in = "abcdef\x1b[1;2H\x1b[2@", .lines = {{1, "a  bcdef"}}, .cursor = CellPosition{2, 1}},
      {.name = "ICH of one without a count", .in = "abc\x1b[1;1H\x1b[@", .lines = {{1, " abc"}}},
      {.name = "DCH", .in = "abcdef\x1b[1;2H\x1b[2P", .lines = {{1, "adef"}}, .cursor = CellPosition{2, 1}},
      {.name = "DCH past the end", .in = "abcdef\x1b[1;3H\x1b[99P", .lines = {{1, "ab"}}},
      {.name = "DCH brings blanks of the current colours", .in = "\x1b[42mabc\x1b[1;1H\x1b[P", .type = c,
       .lines = {{1, "bc"}}, .colours = {{80, 1, kDefaultColour, kGreen}}},
      {.name = "ECH", .in = "abcdef\x1b[1;2H\x1b[3X", .lines = {{1, "a   ef"}}, .cursor = CellPosition{2, 1}},
      {.name = "ECH of one without a count", .in = "abc\x1b[1;2H\x1b[X", .lines = {{1, "a c"}}},
      {.name = "ECH stops at the end of the line", .in = "ab\x1b[1;80Hz\x1b[1;80H\x1b[9X",
       .lines = {{1, "ab"}, {2, ""}}},
      {.name = "EL 0", .in = "abcdef\x1b[1;3H\x1b[K", .lines = {{1, "ab"}}},
      {.name = "EL 1 erases the cursor's cell too", .in = "abcdef\x1b[1;3H\x1b[1K", .lines = {{1, "   def"}},
       .cursor = CellPosition{3, 1}},
      {.name = "EL 2", .in = "abcdef\x1b[1;3H\x1b[2K", .lines = {{1, ""}}, .cursor = CellPosition{3, 1}},
      {.name = "ED 0", .in = "abc\r\ndef\x1b[1;2H\x1b[J", .lines = {{1, "a"}, {2, ""}}},
      {.name = "ED 1 erases the cursor's cell too", .in = "abc\r\ndef\x1b[2;2H\x1b[1J",
       .lines = {{1, ""}, {2, "  f"}}},
      {.name = "ED 2 leaves the cursor where it was", .in = "abc\r\ndef\x1b[2J",
       .lines = {{1, ""}, {2, ""}}, .cursor = CellPosition{4, 2}},
      {.name = "erased cells lose their rendition", .in = "\x1b[7mabc\x1b[1;2H\x1b[1K",
       .lines = {{1, "  c"}}, .attrs = {{1, 1, 0}, {2, 1, 0}, {3, 1, kAttrReverse}}},
      {.name = "a double-width line single again shows its right half",
       .in = "\x1b[1;1Hleft\x1b[1;41Hright\x1b[1;1H\x1b#6\x1b#5", .lines = {{1, kLeftRight}},
       .cursor = CellPosition{1, 1}},
      {.name = "text written while double keeps the right half",
       .in = "\x1b[1;1Hleft\x1b[1;41Hright\x1b[1;1H\x1b#6X\x1b#5", .lines = {{1, kXeftRight}},
       .cursor = CellPosition{2, 1}},
      {.name = "a double-width line moved by IL keeps its right half",
       .in = "\x1b[1;41Hright\x1b[1;1H\x1b#6\x1b[1;1H\x1b[L\x1b[2;1H\x1b#5",
       .lines = {{1, ""}, {2, kRightHalf}}, .cursor = CellPosition{1, 2}},
  };
  test::RunCases(cases);
}

TEST(Vt100Test, ErasingInsertingAndScrolling) {
  const EmulationCase cases[] = {
      {.name = "IL at the cursor line", .in = "a\r\nb\r\nc\x1b[2;1H\x1b[L",
       .lines = {{1, "a"}, {2, ""}, {3, "b"}, {4, "c"}}},
      {.name = "DL", .in = "a\r\nb\r\nc\x1b[1;1H\x1b[2M", .lines = {{1, "c"}, {2, ""}}},
      {.name = "IL works inside the region only", .in = "a\r\nb\r\nc\x1b[1;2r\x1b[L",
       .lines = {{1, ""}, {2, "a"}, {3, "c"}}},
      {.name = "LF at the region bottom scrolls the region", .in = "\x1b[2;3ra\r\nb\r\nc\r\nd",
       .lines = {{1, "a"}, {2, "c"}, {3, "d"}, {4, ""}}},
      {.name = "ESC M at the region top moves the region down", .in = "\x1b[2;3r\x1b[2;1Hx\x1bM",
       .lines = {{2, ""}, {3, "x"}}, .cursor = CellPosition{2, 2}},
      {.name = "HT to the default stop", .in = "\tx", .lines = {{1, "        x"}}},
      {.name = "HTS sets a stop", .in = "\x1b[1;5H\x1bH\x1b[1;1H\tx", .lines = {{1, "    x"}}},
      {.name = "TBC 0 clears the stop at the cursor", .in = "\x1b[1;9H\x1b[g\x1b[1;1H\tx",
       .lines = {{1, "                x"}}},
      {.name = "TBC 3: no stop left goes to the last column", .in = "\x1b[3g\t",
       .cursor = CellPosition{80, 1}},
      {.name = "TBC 3 clears the stops of 132 columns too", .in = "\x1b[?3h\x1b[3g\r\tA",
       .lines = {{1, kALast132}}, .cursor = CellPosition{132, 1}},
      {.name = "HT on the last column stays", .in = "\x1b[1;80H\t", .cursor = CellPosition{80, 1}},
  };
  test::RunCases(cases);
}

// A sequence must be taken in to its final character even when it is unknown, malformed or too
// long, otherwise its tail would show up as text. Controls met on the way are carried out at once
// and the sequence then goes on. CAN and SUB are the exception: they abandon it, so that the m
// that follows is printed.
TEST(Vt100Test, ParametersAndControlsInsideSequences) {
  // BS inside CUF shows the order: from column 10 it steps back to 9, then the move by 2 ends in
  // column 11. In the overlong SGR the closing 7 lies beyond the parameters kept, so bold is set
  // and reverse is not. The case with NUL passes its length of 8, since the literal would
  // otherwise be taken to end at the NUL.
  const EmulationCase cases[] = {
      {.name = "more parameters than kept are consumed",
       .in = "\x1b[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;7mX",
       .lines = {{1, "X"}}, .attrs = {{1, 1, kAttrHigh}}},
      {.name = "many digits are consumed and capped", .in = "\x1b[0000000000000000000000000000000003;0000000000005HX",
       .lines = {{3, "    X"}}},
      {.name = "a huge value is capped", .in = "\x1b[99999999999999999999999999BX", .lines = {{24, "X"}}},
      {.name = "an unknown final ends the sequence", .in = "\x1b[1Gxy", .lines = {{1, "xy"}}},
      {.name = "intermediates and an unknown final are consumed", .in = "\x1b[1 qok", .lines = {{1, "ok"}}},
      {.name = "a colon makes the sequence one to ignore", .in = "\x1b[4:3mX", .attrs = {{1, 1, 0}}},
      {.name = "a marker after a parameter makes it one to ignore", .in = "\x1b[1?7mX", .attrs = {{1, 1, 0}}},
      {.name = "BS inside a sequence acts where it is", .in = "\x1b[2;10H\x1b[2\bC", .cursor = CellPosition{11, 2}},
      {.name = "CR inside a sequence acts where it is", .in = "abc\x1b[\r2Cx", .lines = {{1, "abx"}}},
      {.name = "VT inside a sequence acts where it is", .in = "\x1b[3;5H\x1b[\x0b" "2Cx", .lines = {{4, "      x"}}},
      {.name = "LF inside an escape acts where it is", .in = "ab\x1b\n" "Dc", .lines = {{1, "ab"}, {3, "  c"}}},
      {.name = "a control in a designation acts and the designation follows", .in = "a\x1b(\r0q",
       .lines = {{1, "q"}}, .attrs = {{1, 1, kAttrLineGraphics}}},
      {.name = "DEL inside a sequence is dropped", .in = "\x1b[1\x7f;5Hx", .lines = {{1, "    x"}}},
      {.name = "NUL inside a sequence is skipped", .in = std::string_view("\x1b[1\0;5Hx", 8),
       .lines = {{1, "    x"}}},
      {.name = "CAN abandons a sequence", .in = "\x1b[1\x18mX", .lines = {{1, "mX"}}, .attrs = {{1, 1, 0}}},
      {.name = "SUB abandons a sequence", .in = "\x1b[7\x1amX", .lines = {{1, "mX"}}},
      {.name = "ESC in a sequence starts a new escape", .in = "\x1b[1\x1b[7mX",
       .lines = {{1, "X"}}, .attrs = {{1, 1, kAttrReverse}}},
      {.name = "unknown escapes and their intermediates are consumed", .in = "\x1bqA\x1b/xB\x1b#9C\x1b NDok",
       .lines = {{1, "ABCDok"}}},
      {.name = "DEL is dropped", .in = "a\x7f" "b", .lines = {{1, "ab"}}},
  };
  test::RunCases(cases);
}

// SGR adds to what is already on until 0 or an empty parameter clears it, and 0 leaves the
// character set as it was. Blink is stored as kAttrDim.
TEST(Vt100Test, SelectRendition) {
  // The numbers that belong to an extended colour have to be consumed together with 38 or 48. In
  // 38;5;1;48;2;1;4;5 the 5, 1 and 4 would otherwise be read as blink, bold and underline, and the
  // case expects no attribute at all.
  const EmulationCase cases[] = {
      {.name = "1;4 bold and underline", .in = "\x1b[1;4mX", .attrs = {{1, 1, kAttrHigh | kAttrUnderline}}},
      {.name = "1;7 bold and reverse", .in = "\x1b[1;7mX", .attrs = {{1, 1, kAttrHigh | kAttrReverse}}},
      {.name = "5 blink", .in = "\x1b[5mX", .attrs = {{1, 1, kAttrDim}}},
      {.name = "blink with bold and reverse", .in = "\x1b[1;5;7mX",
       .attrs = {{1, 1, kAttrDim | kAttrHigh | kAttrReverse}}},
      {.name = "8 invisible has no effect", .in = "\x1b[8mX", .attrs = {{1, 1, 0}}},
      {.name = "22 turns bold off", .in = "\x1b[1;22mX", .attrs = {{1, 1, 0}}},
      {.name = "24, 25 and 27", .in = "\x1b[4;5;7m\x1b[24;25;27mX", .attrs = {{1, 1, 0}}},
      {.name = "10 is no rendition", .in = "\x1b[7m\x1b[10mX", .attrs = {{1, 1, kAttrReverse}}},
      {.name = "01 is 1", .in = "\x1b[7m\x1b[01mX", .attrs = {{1, 1, kAttrHigh | kAttrReverse}}},
      {.name = "empty is 0", .in = "\x1b[1m\x1b[mX", .attrs = {{1, 1, 0}}},
      {.name = "an empty parameter is 0", .in = "\x1b[7m\x1b[;1mX", .attrs = {{1, 1, kAttrHigh}}},
      {.name = "colours without colours are ignored", .in = "\x1b[31;42mX", .attrs = {{1, 1, 0}}},
      {.name = "extended colours are no renditions", .in = "\x1b[38;5;1;48;2;1;4;5mX", .attrs = {{1, 1, 0}}},
      {.name = "SGR 0 keeps the character set", .in = "\x1b(0\x1b[1m\x1b[0mq",
       .attrs = {{1, 1, kAttrLineGraphics}}},
      {.name = "runs keep their own rendition", .in = "\x1b[1mA\x1b[0mB\x1b[7mC",
       .lines = {{1, "ABC"}}, .attrs = {{1, 1, kAttrHigh}, {2, 1, 0}, {3, 1, kAttrReverse}}},
      {.name = "the limited VT220 renders alike", .in = "\x1b[1;4mX", .type = tt::kRequestVt220Limited,
       .attrs = {{1, 1, kAttrHigh | kAttrUnderline}}},
  };
  test::RunCases(cases);
}

TEST(Vt100Test, ColoursOfTheVt100WithColours) {
  const int c = tt::kVt100Colour;
  const EmulationCase cases[] = {
      {.name = "31;42 red on green", .in = "\x1b[31;42mX", .type = c,
       .attrs = {{1, 1, 0}}, .colours = {{1, 1, kRed, kGreen}}},
      {.name = "35 is dark yellow and 46 magenta", .in = "\x1b[35;46mX", .type = c,
       .colours = {{1, 1, MakeRgb(128, 128, 0), MakeRgb(255, 0, 255)}}},
      {.name = "37;40 white on black", .in = "\x1b[37;40mX", .type = c, .colours = {{1, 1, kWhite, kBlack}}},
      {.name = "4 underlines here too", .in = "\x1b[4mX", .type = c, .attrs = {{1, 1, kAttrUnderline}}},
      {.name = "SGR 0 restores the default colours", .in = "\x1b[31;42m\x1b[0mX", .type = c,
       .colours = {{1, 1, kDefaultColour, kDefaultColour}}},
      {.name = "an empty SGR restores the default colours", .in = "\x1b[31;42m\x1b[mX", .type = c,
       .colours = {{1, 1, kDefaultColour, kDefaultColour}}},
      {.name = "39 is the default foreground", .in = "\x1b[31;42m\x1b[39mX", .type = c,
       .colours = {{1, 1, kDefaultColour, kGreen}}},
      {.name = "49 is the default background", .in = "\x1b[31;42m\x1b[49mX", .type = c,
       .colours = {{1, 1, kRed, kDefaultColour}}},
      {.name = "ls --color does not bleed", .in = "\x1b[0m\x1b[01;34mdir\x1b[0m file", .type = c,
       .lines = {{1, "dir file"}}, .attrs = {{1, 1, kAttrHigh}, {5, 1, 0}},
       .colours = {{1, 1, MakeRgb(0, 0, 255), kDefaultColour}, {5, 1, kDefaultColour, kDefaultColour}}},
      {.name = "bright colours as the table's", .in = "\x1b[91;102mX", .type = c, .colours = {{1, 1, kRed, kGreen}}},
      {.name = "the first 16 indexed colours as the table's", .in = "\x1b[38;5;9;48;5;2mX", .type = c,
       .colours = {{1, 1, kRed, kGreen}}},
      {.name = "38 without a colour kind changes nothing", .in = "\x1b[38;1mX", .type = c,
       .attrs = {{1, 1, kAttrHigh}}, .colours = {{1, 1, kDefaultColour, kDefaultColour}}},
      {.name = "palette a and b", .in = "\x1b[5a\x1b[9bX", .type = c,
       .colours = {{1, 1, kRed, MakeRgb(0, 255, 255)}}},
      {.name = "palette 11 and 18 leave the colour", .in = "\x1b[5a\x1b[11a\x1b[18aX", .type = c,
       .colours = {{1, 1, kRed, kDefaultColour}}},
      {.name = "palette 0 is the default", .in = "\x1b[5a\x1b[a\x1b[4b\x1b[0bX", .type = c,
       .colours = {{1, 1, kDefaultColour, kDefaultColour}}},
      {.name = "palette 17 is the window background", .in = "\x1b[17bX", .type = c,
       .colours = {{1, 1, kDefaultColour, kWhite}}},
      {.name = "full reset gives the default colours", .in = "\x1b[31m\x1b" "cX", .type = c,
       .colours = {{1, 1, kDefaultColour, kDefaultColour}}},
      {.name = "a and b need colours", .in = "\x1b[5aX", .colours = {{1, 1, kDefaultColour, kDefaultColour}}},
      {.name = "cleared cells take the current colour", .in = "\x1b[42m\x1b[K", .type = c,
       .colours = {{80, 1, kDefaultColour, kGreen}}},
      {.name = "a line scrolled in takes the current colour", .in = "\x1b[24;1H\x1b[42m\n", .type = c,
       .colours = {{1, 24, kDefaultColour, kGreen}, {80, 24, kDefaultColour, kGreen},
                   {1, 23, kDefaultColour, kDefaultColour}}},
      {.name = "a line scrolled into the region takes the current colour",
       .in = "\x1b[5;10r\x1b[10;1H\x1b[42m\n", .type = c,
       .colours = {{1, 10, kDefaultColour, kGreen}, {1, 11, kDefaultColour, kDefaultColour}}},
      {.name = "RI at the top brings in a line of the current colour", .in = "\x1b[42m\x1bM",
       .type = c, .colours = {{1, 1, kDefaultColour, kGreen}, {1, 2, kDefaultColour, kDefaultColour}}},
      {.name = "IL inserts lines of the current colour", .in = "\x1b[42m\x1b[L", .type = c,
       .colours = {{1, 1, kDefaultColour, kGreen}, {1, 2, kDefaultColour, kDefaultColour}}},
      {.name = "DL brings in lines of the current colour", .in = "\x1b[42m\x1b[M", .type = c,
       .colours = {{1, 24, kDefaultColour, kGreen}, {1, 23, kDefaultColour, kDefaultColour}}},
      {.name = "save and restore keep the colours", .in = "\x1b[31m\x1b" "7\x1b[32m\x1b" "8X", .type = c,
       .colours = {{1, 1, kRed, kDefaultColour}}},
  };
  test::RunCases(cases);
}

// An answer is compared with the exact bytes, and several requests in one input are answered in
// their order. An empty expected text stands for silence, which matters as much: a host would take
// an unwanted answer for typed input.
TEST(Vt100Test, AnswersToTheHost) {
  // The first number of the DECREQTPARM answer is the request's parameter plus 2: 0 or nothing
  // gives 2, and 1 gives 3. The cursor report after abc has to say column 4, so text that is still
  // held back must be counted before the answer is made.
  const EmulationCase cases[] = {
      {.name = "DA by ESC Z", .in = "\x1bZ", .sent = "\x1b[?1;0c"},
      {.name = "DA by CSI c", .in = "\x1b[c\x1b[0c", .sent = "\x1b[?1;0c\x1b[?1;0c"},
      {.name = "DA of the limited VT220", .in = "\x1b[c", .type = tt::kRequestVt220Limited,
       .sent = "\x1b[?1;0c"},
      {.name = "secondary DA as a VT100 gives it", .in = "\x1b[>c\x1b[>0c",
       .sent = "\x1b[>0;10;0c\x1b[>0;10;0c"},
      {.name = "no answer to what a VT100 does not answer", .in = "\x1b[1c\x1b[>1c\x1b[=c\x1b[?c\x1b[2x",
       .sent = ""},
      {.name = "DECREQTPARM, unsolicited reports allowed", .in = "\x1b[x\x1b[0x",
       .sent = "\x1b[2;1;1;128;128;1;0x\x1b[2;1;1;128;128;1;0x"},
      {.name = "DECREQTPARM, on request only", .in = "\x1b[1x", .sent = "\x1b[3;1;1;128;128;1;0x"},
      {.name = "DSR 5", .in = "\x1b[5n", .sent = "\x1b[0n"},
      {.name = "CPR line first", .in = "\x1b[10;5H\x1b[6n", .sent = "\x1b[10;5R"},
      {.name = "CPR counts text still held back", .in = "abc\x1b[6n", .sent = "\x1b[1;4R"},
      {.name = "printer status", .in = "\x1b[?15n", .sent = "\x1b[?13n"},
      {.name = "UDK status", .in = "\x1b[?25n", .sent = "\x1b[?20n"},
      {.name = "keyboard status", .in = "\x1b[?26n", .sent = "\x1b[?27;0n"},
      {.name = "other status requests", .in = "\x1b[7n\x1b[55n\x1b[?99n\x1b[?155n", .sent = ""},
      {.name = "printer control 15", .in = "\x1b[15i", .sent = "\x1b[?10i"},
      {.name = "answerback of the VT100 on request", .in = "\x05", .sent = ""},
  };
  test::RunCases(cases);
}

// Line graphics are not translated: the cell keeps the letter q and gets kAttrLineGraphics. The UK
// set works the other way round and stores a different character, 0xA3 for #, with no attribute.
TEST(Vt100Test, CharacterSets) {
  // A designation for G1 shows no effect until SO (0x0e) selects it, and SI (0x0f) goes back to
  // G0. Designations of G2 and G3 must be consumed without touching G0: after ESC ( 0, an ESC * B
  // still leaves q a line glyph.
  const EmulationCase cases[] = {
      {.name = "ESC ( 0 then q is a line glyph, ESC ( B ends it", .in = "\x1b(0q\x1b(Bq",
       .lines = {{1, "qq"}}, .attrs = {{1, 1, kAttrLineGraphics}, {2, 1, 0}}},
      {.name = "ESC ( 2 is graphics too", .in = "\x1b(2q", .attrs = {{1, 1, kAttrLineGraphics}}},
      {.name = "ESC ( A is the UK set", .in = "\x1b(A#a\x1b(B#", .lines = {{1, "\xa3" "a#"}},
       .attrs = {{1, 1, 0}}},
      {.name = "the UK set in G1", .in = "\x1b)A#\x0e#\x0f#", .lines = {{1, "#\xa3#"}}},
      {.name = "ESC ( 1 is ASCII", .in = "\x1b(0\x1b(1q", .attrs = {{1, 1, 0}}},
      {.name = "G2 and G3 designations are consumed", .in = "\x1b*0\x1b+Aok\x1b(0\x1b*Bq",
       .lines = {{1, "okq"}}, .attrs = {{3, 1, kAttrLineGraphics}}},
      {.name = "SO without G1 graphics stays normal", .in = "\x0eq", .attrs = {{1, 1, 0}}},
      {.name = "SO to G1 graphics and SI back", .in = "\x1b)0\x0eq\x0fq",
       .attrs = {{1, 1, kAttrLineGraphics}, {2, 1, 0}}},
      {.name = "ESC ) 0 on G0 waits for SO", .in = "\x1b)0q", .attrs = {{1, 1, 0}}},
      {.name = "graphics with bold", .in = "\x1b(0\x1b[1mx", .attrs = {{1, 1, kAttrLineGraphics | kAttrHigh}}},
      {.name = "save and restore keep the character sets", .in = "\x1b(0\x1b" "7\x1b(B\x1b" "8q",
       .attrs = {{1, 1, kAttrLineGraphics}}},
  };
  test::RunCases(cases);
}

TEST(Vt100Test, ModesAndResets) {
  // In new-line mode LF returns to column 1 by itself, so CR LF must still give one new line and
  // not two. After DECSTR the q overwrites x without graphics, bold or insertion, while y and z
  // keep the attributes they were stored with.
  const EmulationCase cases[] = {
      {.name = "new-line mode: CR LF gives one new line", .in = "\x1b[20hab\r\ncd",
       .lines = {{1, "ab"}, {2, "cd"}, {3, ""}}, .cursor = CellPosition{3, 2}},
      {.name = "new-line mode: LF, VT and FF return too", .in = "\x1b[20ha\nb\x0b" "c\x0c" "d",
       .lines = {{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}}},
      {.name = "new-line mode: CR alone stays on the line", .in = "\x1b[20habc\rX", .lines = {{1, "Xbc"}}},
      {.name = "VT and FF are line feeds", .in = "a\x0b" "b\x0c" "c", .lines = {{2, " b"}, {3, "  c"}}},
      {.name = "modes in one sequence all act", .in = "\x1b[20;4hab\rcd", .lines = {{1, "cdab"}}},
      {.name = "ESC c resets and clears", .in = "abc\x1b[1m\x1b[4h\x1b[5;9r\x1b" "cX\x1b[24;1H\n",
       .lines = {{1, ""}, {23, ""}}},
      {.name = "CSI p resets and clears", .in = "abc\x1b(0\x1b[pq", .lines = {{1, "q"}}, .attrs = {{1, 1, 0}}},
      {.name = "DECSTR resets the modes and keeps the screen",
       .in = "\x1b[4h\x1b[?7l\x1b[1m\x1b(0xyz\x1b[1;1H\x1b[!pq",
       .lines = {{1, "qyz"}}, .cursor = CellPosition{2, 1},
       .attrs = {{1, 1, 0}, {2, 1, kAttrLineGraphics | kAttrHigh}}},
      {.name = "DECSTR turns autowrap on again", .in = "\x1b[?7l\x1b[!p\x1b[1;80Hab", .lines = {{2, "b"}}},
      {.name = "DECALN fills the screen with E", .in = "abc\x1b[5;9H\x1b#8",
       .lines = {{1, kAllE}, {24, kAllE}}, .cursor = CellPosition{1, 1}},
  };
  test::RunCases(cases);
}

TEST(Vt100Test, AHostDrawsAFormWithLineGraphicsAndAsksForTheCursor) {
  test::EmulationCase form{
      .name = "form",
      .in = "\x1b[2J\x1b[H"
            "\x1b(0lqqqqk\x1b(B\r\n"
            "\x1b(0x\x1b(BName\x1b(0x\x1b(B\r\n"
            "\x1b(0mqqqqj\x1b(B"
            "\x1b[2;2H\x1b[6n",
      .lines = {{1, "lqqqqk"}, {2, "xNamex"}, {3, "mqqqqj"}},
      .cursor = CellPosition{2, 2},
      .sent = "\x1b[2;2R",
      .attrs = {{1, 1, kAttrLineGraphics}, {6, 1, kAttrLineGraphics}, {1, 2, kAttrLineGraphics},
                {2, 2, 0}, {5, 2, 0}, {6, 2, kAttrLineGraphics}, {3, 3, kAttrLineGraphics}},
  };
  // The case is passed as a pointer and a count, a table of one row.
  test::RunCases({&form, 1});
}

TEST(Vt100Test, ModesAndKeypad) {
  EmulationRig rig;
  EmulationState& st = rig.em.state;
  const DecModes& dec = rig.receive.families().Dec();
  rig.Feed("\x1b[?1h\x1b[2h\x1b[4h\x1b[20h\x1b=\x1b[?7l");
  EXPECT_TRUE(dec.cursorKeysApplication);
  EXPECT_TRUE(st.keyboardLocked);
  EXPECT_TRUE(st.insertMode);
  EXPECT_TRUE(st.newLineMode);
  EXPECT_TRUE(dec.returnSendsCrLf);
  EXPECT_TRUE(dec.keypadApplication);
  EXPECT_FALSE(rig.receive.vt100().Modes().autoWrap);
  EXPECT_TRUE(rig.links.Saw("RefreshMenuChecks"));
  rig.Feed("\x1b[?1l\x1b[2l\x1b[4l\x1b[20l\x1b>\x1b[?1;7h");
  EXPECT_TRUE(dec.cursorKeysApplication);  // ?1;7h sets both
  EXPECT_TRUE(rig.receive.vt100().Modes().autoWrap);
  EXPECT_FALSE(st.keyboardLocked);
  EXPECT_FALSE(st.insertMode);
  EXPECT_FALSE(st.newLineMode);
  EXPECT_FALSE(dec.returnSendsCrLf);
  EXPECT_FALSE(dec.keypadApplication);
  // Smooth scrolling, auto-repeat and interlace are accepted and change nothing shown.
  rig.Feed("\x1b[?4;8;9hok");
  EXPECT_EQ(rig.Text(1), "ok");
  // SRM: reset, the terminal echoes its keys itself (xterm does); set, it does not.
  rig.Feed("\x1b[12l");
  EXPECT_TRUE(st.localEcho);
  rig.Feed("\x1b[12h");
  EXPECT_FALSE(st.localEcho);
}

TEST(Vt100Test, ScrollingRegionRules) {
  struct Case {
    std::string_view in;
    int top, bottom;
  };
  const Case cases[] = {
      {"\x1b[r", 1, 24}, {"\x1b[5;10r", 5, 10}, {"\x1b[5;2r", 0, 0}, {"\x1b[0;99r", 1, 24},
      {"\x1b[30;3r", 0, 0}, {"\x1b[;7r", 1, 7}, {"\x1b[23r", 23, 24}, {"\x1b[24r", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.in.substr(2)));
    EmulationRig rig;
    rig.screen.GotoXY(5, 5);
    rig.Feed(c.in);
    EXPECT_EQ(rig.receive.vt100().Modes().region, (ScrollRegion{c.top, c.bottom}));
    // A region that is set homes the cursor; an ignored one leaves it.
    EXPECT_EQ(rig.Cursor(), c.top == 0 ? (CellPosition{5, 5}) : (CellPosition{1, 1}));
  }
}

TEST(Vt100Test, TheVt52ModeAndTheWayBack) {
  EmulationRig rig;
  rig.Feed("\x1b[3;9r\x1b[1m\x1b[?2h");
  EXPECT_EQ(rig.em.TerminalType(), tt::kVt100);  // ANSI mode set: nothing to do
  rig.Feed("\x1b[?2l");
  EXPECT_EQ(rig.em.TerminalType(), tt::kVt52);
  EXPECT_FALSE(rig.em.state.rendition.Has(Rendition::kBold));
  EXPECT_TRUE(rig.links.Saw("RefreshStatusLine"));
  // Now VT52 sequences work and VT100 ones are shown.
  rig.Feed("\x1bY%(X\x1b[A");
  EXPECT_EQ(rig.Text(6), "        X\x1b[A");
  // ESC < goes back to the VT100, whose region survived.
  rig.Feed("\x1b<\x1b[1;1HY");
  EXPECT_EQ(rig.em.TerminalType(), tt::kVt100);
  EXPECT_EQ(rig.Text(1), "Y");
  EXPECT_EQ(rig.receive.vt100().Modes().region, (ScrollRegion{3, 9}));
}

TEST(Vt100Test, TheVt52ModeGoesBackToTheTypeItCameFrom) {
  // The type the terminal starts with, the type reported after ESC <, and whether it is then still
  // the limited VT220.
  struct Case {
    int type;
    int back;
    bool vt220;
  };
  // The limited VT220 is asked for by a request value. Afterwards the terminal reports itself as
  // kVt100 with the Vt220Limited flag set, so the way back is checked on both.
  for (const Case c : {Case{tt::kVt100Colour, tt::kVt100Colour, false},
                       Case{tt::kRequestVt220Limited, tt::kVt100, true}}) {
    SCOPED_TRACE(c.type);
    EmulationRig rig(c.type);
    rig.Feed("\x1b[?2l");
    EXPECT_EQ(rig.em.TerminalType(), tt::kVt52);
    rig.Feed("\x1b<");
    EXPECT_EQ(rig.em.TerminalType(), c.back);
    EXPECT_EQ(rig.em.Vt220Limited(), c.vt220);
  }
  // The VT52 chosen as such has no VT100 to go back to.
  EmulationRig vt52(tt::kVt52);
  vt52.Feed("\x1b<ok");
  EXPECT_EQ(vt52.em.TerminalType(), tt::kVt52);
  EXPECT_EQ(vt52.Text(1), "ok");
}

TEST(Vt100Test, Mode3SwitchesBetween80And132ColumnsAndTheUsersSizeStays) {
  EmulationRig rig;
  rig.Feed("hello\x1b[5;9r\x1b[5;5H\x1b[?3h");
  EXPECT_EQ(rig.screen.TerminalColumns(), 132);
  EXPECT_EQ(rig.screen.BufferColumns(), 132);
  EXPECT_EQ(rig.screen.TerminalLines(), 24);
  EXPECT_EQ(rig.screen.UserColumns(), 80);
  EXPECT_EQ(rig.Text(1), "");
  EXPECT_EQ(rig.Cursor(), (CellPosition{1, 1}));
  EXPECT_EQ(rig.receive.vt100().Modes().region, ScrollRegion{});
  rig.Feed("\x1b[1;120Hwide\x1b[?3h");
  EXPECT_EQ(rig.Text(1), "");  // set again: cleared again
  rig.Feed("\x1b[1;120Hwide\x1b[?3l");
  EXPECT_EQ(rig.screen.TerminalColumns(), 80);
  EXPECT_EQ(rig.Text(1), "");
  // A full reset brings back the user's own width.
  rig.Feed("\x1b[?3h\x1b" "c");
  EXPECT_EQ(rig.screen.TerminalColumns(), 80);
}

TEST(Vt100Test, AHostWidthIsNotTheUsersWidth) {
  // The user has chosen 100 columns, a width that mode 3 cannot give. ?3l therefore means 80 and
  // not the user's size, and only the reset restores 100.
  EmulationRig rig(tt::kVt100, 100);
  rig.Feed("\x1b[?3l");
  EXPECT_EQ(rig.screen.TerminalColumns(), 80);
  EXPECT_EQ(rig.screen.UserColumns(), 100);
  rig.Feed("\x1b" "c");
  EXPECT_EQ(rig.screen.TerminalColumns(), 100);
}

TEST(Vt100Test, ScreenReverseVideo) {
  EmulationRig rig;
  rig.Feed("\x1b[?5h");
  EXPECT_TRUE(rig.screen.ScreenReverse());
  rig.Feed("\x1b[?5l");
  EXPECT_FALSE(rig.screen.ScreenReverse());
  // Reverse video is switched on once more to show that a full reset ends it too.
  rig.Feed("\x1b[?5h\x1b" "c");
  EXPECT_FALSE(rig.screen.ScreenReverse());
}

TEST(Vt100Test, DoubleSizeLines) {
  EmulationRig rig;
  const std::string forty(40, 'w');
  rig.Feed("\x1b[1;41Hright\x1b[1;1H\x1b#6" + forty + "X");
  EXPECT_EQ(rig.screen.GetLineSize(1), LineSize::DoubleWidth);
  EXPECT_EQ(rig.screen.ShownLineText(1), forty + std::string(40, ' '));  // the right half is hidden
  EXPECT_EQ(rig.Text(2), "X");    // the line wraps after 40 columns
  rig.Feed("\x1b[1;1H\x1b[99C");
  EXPECT_EQ(rig.Cursor(), (CellPosition{40, 1}));
  rig.Feed("\x1b[1;70H");
  EXPECT_EQ(rig.Cursor(), (CellPosition{40, 1}));
  rig.Feed("\x1b[3;60H\x1b#3\x1b[4;1H\x1b#4");
  EXPECT_EQ(rig.Cursor(), (CellPosition{1, 4}));
  EXPECT_EQ(rig.screen.GetLineSize(3), LineSize::DoubleHeightTop);
  EXPECT_EQ(rig.screen.GetLineSize(4), LineSize::DoubleHeightBottom);
  rig.Feed("\x1b[3;60H");
  EXPECT_EQ(rig.Cursor(), (CellPosition{40, 3}));
  rig.Feed("\x1b#5");
  EXPECT_EQ(rig.screen.GetLineSize(3), LineSize::Single);
  // Sizes scroll with their lines; a line scrolled in is single.
  rig.Feed("\x1b[24;1H\n");
  EXPECT_EQ(rig.screen.GetLineSize(3), LineSize::DoubleHeightBottom);
  EXPECT_EQ(rig.screen.GetLineSize(24), LineSize::Single);
  // Erasing the whole display makes every line single.
  rig.Feed("\x1b[2J");
  EXPECT_EQ(rig.screen.GetLineSize(3), LineSize::Single);
  rig.Feed("\x1b[5;1H\x1b#6\x1b[1;1H\x1b#8");
  EXPECT_EQ(rig.screen.GetLineSize(5), LineSize::Single);
}

TEST(Vt100Test, BlinkIsStoredWithTheOtherAttributes) {
  EmulationRig rig;
  // Turning blink off with 25 removes kAttrDim and must leave reverse on.
  rig.Feed("\x1b[5;7mA\x1b[25mB");
  EXPECT_EQ(rig.Attr(1, 1), kAttrDim | kAttrReverse);
  EXPECT_EQ(rig.Attr(2, 1), kAttrReverse);
}

TEST(Vt100Test, BelBeeps) {
  EmulationRig rig;
  // Compared with the count before the Feed, so that beeps made while setting up the rig would not
  // matter. BEL takes no cell either: a and b stay side by side.
  const int before = rig.fake.windows.beeps;
  rig.Feed("a\ab");
  EXPECT_EQ(rig.fake.windows.beeps, before + 1);
  EXPECT_EQ(rig.Text(1), "ab");
}

// ---------------------------------------------------------------- transparent printing

TEST(Vt100Test, TransparentPrintingCollectsUntilTheEndSequence) {
  struct Case {
    std::string_view in;
    std::string_view printed;
    std::string_view shown;
  };
  // Between the start and end sequences the bytes go to the printer as they are, so the SGR in the
  // last case is printed and not carried out. The start and end are taken with or without the
  // question mark. A print with nothing in it is still started and stopped.
  const Case cases[] = {
      {"\x1b[5iHello\r\n\x1b[4iAfter", "Hello\r\n", "After"},
      {"\x1b[?5iTwo\x1b[?4iX", "Two", "X"},
      {"\x1b[5i\x1b[4iY", "", "Y"},
      {"\x1b[5iA\x1b[1mB\x1b[4i", "A\x1b[1mB", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.printed));
    EmulationRig rig;
    rig.Feed(c.in);
    std::string printed;
    // The text may come in several pieces, so they are joined before the comparison.
    for (const std::string& piece : rig.links.printed) printed += piece;
    EXPECT_EQ(printed, c.printed);
    EXPECT_EQ(rig.Text(1), c.shown);
    EXPECT_FALSE(rig.receive.vt100().TransparentPrinting());
    EXPECT_TRUE(rig.links.Saw("StartHostPrint"));
    EXPECT_TRUE(rig.links.Saw("StopHostPrint"));
  }
}

TEST(Vt100Test, ALongTransparentPrintIsCutIntoPiecesAndTheEndIsFoundAcrossTheCut) {
  // The lengths 227, 228 and 229 shift the end sequence by one byte at a time against the place
  // where the buffer is cut, and 300 needs more than one piece in any case. The two end sequences
  // differ in length, 4 and 5 bytes, which shifts the cut once more.
  for (const std::size_t length : {std::size_t{300}, std::size_t{227}, std::size_t{228}, std::size_t{229}}) {
    for (const std::string_view end : {std::string_view("\x1b[4i"), std::string_view("\x1b[?4i")}) {
      SCOPED_TRACE(std::to_string(length) + " " + std::string(end.substr(1)));
      EmulationRig rig;
      std::string text;
      // The letters run through the alphabet, so a lost, doubled or swapped byte at a cut shows in
      // the comparison.
      for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
      rig.Feed("\x1b[5i" + text + std::string(end) + "shown");
      std::string printed;
      for (const std::string& piece : rig.links.printed) {
        // No piece may be longer than 255 bytes.
        EXPECT_LE(piece.size(), 255u);
        printed += piece;
      }
      // Equal to the text alone: no part of the end sequence may have been printed, even when a
      // cut went through it. What follows it has to reach the screen again.
      EXPECT_EQ(printed, text);
      EXPECT_EQ(rig.Text(1), "shown");
    }
  }
}

TEST(Vt100Test, TransparentPrintingShowsNothingMeanwhile) {
  EmulationRig rig;
  rig.links.hostPrintDeadline = rig.fake.clock.now + 10000;
  rig.Feed("\x1b[5iabc\x1b[2J");
  EXPECT_TRUE(rig.receive.vt100().TransparentPrinting());
  EXPECT_EQ(rig.receive.vt100().PrintBuffer(), "abc\x1b[2J");
  EXPECT_EQ(rig.Text(1), "");
}

TEST(Vt100Test, PrinterControlZeroPrintsTheScreen) {
  EmulationRig rig;
  // Three requests, of which the first two print the screen.
  rig.Feed("\x1b[0i\x1b[i\x1b[?0i");
  // No parameter is 0 as well; the private form is no screen print.
  EXPECT_EQ(std::count(rig.links.events.begin(), rig.links.events.end(), "PrintScreen"), 2);
}

}  // namespace
}  // namespace zel
