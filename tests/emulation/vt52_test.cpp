/*
 * Feeds byte strings to an emulation in VT52 mode and states the resulting screen text, cell
 * attributes, cursor or reply. Three tests build tables of cases, each with its own input and only
 * the expectations that matter to it, and pass them to test::RunCases. The keypad test drives an
 * EmulationRig directly, because it looks at a parser mode that leaves nothing on the screen.
 * Cursor positions and attribute entries are written column first, then line, both counted from 1.
 */
#include "emulation/vt52_parser.h"

#include <gtest/gtest.h>

#include "support/emulation_cases.h"
#include "support/emulation_fixture.h"

namespace zel {
namespace {

namespace tt = terminal_types;
using test::EmulationCase;
using test::EmulationRig;

constexpr int kVt52 = tt::kVt52;

TEST(Vt52Test, DirectCursorAddressing) {
  // Fills an 80-column line exactly: 79 blanks put the X in column 80.
  static const std::string lastColumnX = std::string(79, ' ') + "X";
  const EmulationCase cases[] = {
      {.name = "ESC Y with two blanks homes", .in = "abc\x1bY  X", .type = kVt52,
       .lines = {{1, "Xbc"}}, .cursor = CellPosition{2, 1}},
      {.name = "line first, then column, each 31 above", .in = "\x1bY%(X", .type = kVt52,
       .lines = {{6, "        X"}}, .cursor = CellPosition{10, 6}},
      {.name = "ESC f addresses too", .in = "\x1b" "f%(X", .type = kVt52, .cursor = CellPosition{10, 6}},
      {.name = "bytes below 0x20 give 1", .in = "\x1b[\x1bY\x05\x06X", .type = kVt52,
       .lines = {{1, "X["}}},
      {.name = "values beyond the screen give 1", .in = "\x1bY\x7f\x7fX", .type = kVt52,
       .cursor = CellPosition{2, 1}},
      // Writing into the last cell wraps and scrolls, as every write into the buffer does.
      {.name = "last line and column", .in = "\x1bY7oX", .type = kVt52,
       .lines = {{23, lastColumnX}, {24, ""}}},
      {.name = "no byte abandons the address", .in = "\x1bY\x1b\x18X", .type = kVt52,
       .cursor = CellPosition{2, 1}},
  };
  test::RunCases(cases);
}

TEST(Vt52Test, EscapeCommands) {
  const EmulationCase cases[] = {
      {.name = "identify", .in = "\x1bZ", .type = kVt52, .sent = "\x1b/Z"},
      {.name = "ESC A on line 1 stays", .in = "\x1b" "A", .type = kVt52, .cursor = CellPosition{1, 1}},
      {.name = "ESC B, C and D", .in = "\x1b" "B\x1b" "B\x1b" "C\x1b" "C\x1b" "D", .type = kVt52,
       .cursor = CellPosition{2, 3}},
      {.name = "ESC C on the last column stays", .in = "\x1bY o\x1b" "C", .type = kVt52,
       .cursor = CellPosition{80, 1}},
      {.name = "ESC H homes", .in = "abc\x1bHX", .type = kVt52, .lines = {{1, "Xbc"}}},
      {.name = "ESC J erases to the end of the screen", .in = "abc\r\ndef\x1bY \"\x1bJ", .type = kVt52,
       .lines = {{1, "ab"}, {2, ""}}},
      {.name = "ESC K erases to the end of the line", .in = "abc\r\ndef\x1bY \"\x1bK", .type = kVt52,
       .lines = {{1, "ab"}, {2, "def"}}},
      {.name = "ESC I on line 1 inserts a line", .in = "top\x1bI", .type = kVt52,
       .lines = {{1, ""}, {2, "top"}}, .cursor = CellPosition{4, 1}},
      {.name = "ESC I below line 1 moves up", .in = "\r\n\x1bIx", .type = kVt52, .lines = {{1, "x"}}},
      {.name = "ESC F and ESC G switch line graphics", .in = "\x1b" "Fq\x1bGq", .type = kVt52,
       .attrs = {{1, 1, kAttrLineGraphics}, {2, 1, 0}}},
      {.name = "bold, reverse, blink, underline and off", .in = "\x1b" "4\x1b" "5A\x1b" "6\x1b" "7B\x1b" "3C",
       .type = kVt52,
       .attrs = {{1, 1, kAttrHigh | kAttrReverse},
                 {2, 1, kAttrHigh | kAttrReverse | kAttrDim | kAttrUnderline},
                 {3, 1, 0}}},
      {.name = "a cell's own attribute is the starting value", .in = "\x1b" "4A\x1b" "3\x1bHB",
       .type = kVt52, .lines = {{1, "B"}}, .attrs = {{1, 1, kAttrHigh}}},
      {.name = "unknown commands are shown", .in = "\x1bxA", .type = kVt52, .lines = {{1, "\x1bxA"}}},
      {.name = "VT100 sequences are shown", .in = "\x1b[2J", .type = kVt52, .lines = {{1, "\x1b[2J"}}},
      {.name = "ignored commands", .in = "\x1b<\x1b" "1\x1b_\x1b]\x1bV\x1bW\x1bXok", .type = kVt52,
       .lines = {{1, "ok"}}},
      {.name = "keypad modes are not shown", .in = "\x1b=\x1b>ok", .type = kVt52, .lines = {{1, "ok"}}},
  };
  test::RunCases(cases);
}

TEST(Vt52Test, ControlBytes) {
  // LF moves down without returning, so "cd" starts in column 3 under "ab". SO and SI neither
  // print nor change the character set: both letters keep the line graphics that ESC F turned on.
  const EmulationCase cases[] = {
      {.name = "CR and LF", .in = "ab\r\ncd", .type = kVt52, .lines = {{1, "ab"}, {2, "cd"}}},
      {.name = "LF alone keeps the column", .in = "ab\ncd", .type = kVt52, .lines = {{2, "  cd"}}},
      {.name = "HT", .in = "\tx", .type = kVt52, .lines = {{1, "        x"}}},
      {.name = "BS at column 1 stays", .in = "\b", .type = kVt52, .cursor = CellPosition{1, 1}},
      {.name = "no SO and SI", .in = "\x1b" "F\x0e" "a\x0f" "b", .type = kVt52,
       .lines = {{1, "ab"}}, .attrs = {{1, 1, kAttrLineGraphics}, {2, 1, kAttrLineGraphics}}},
      {.name = "a full line wraps", .in = std::string_view(
           "12345678901234567890123456789012345678901234567890123456789012345678901234567890X"),
       .type = kVt52, .lines = {{2, "X"}}},
  };
  test::RunCases(cases);
}

TEST(Vt52Test, KeypadModes) {
  // One rig serves both feeds, so ESC > has to clear the flag that ESC = set; on a fresh rig the
  // second check could pass without any command being handled.
  EmulationRig rig(kVt52);
  rig.Feed("\x1b=");
  EXPECT_TRUE(rig.receive.families().Dec().keypadApplication);
  rig.Feed("\x1b>");
  EXPECT_FALSE(rig.receive.families().Dec().keypadApplication);
}

}  // namespace
}  // namespace zel
