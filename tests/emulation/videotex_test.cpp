#include "emulation/videotex_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "print/translation_tables.h"
#include "support/emulation_cases.h"
#include "support/emulation_fixture.h"

namespace zel {
namespace {

namespace tt = terminal_types;
using test::AttrAt;
using test::ColourAt;
using test::EmulationCase;
using test::EmulationRig;

constexpr int kVtex = tt::kVideotex;
constexpr Rgb kWhite = MakeRgb(255, 255, 255);
constexpr Rgb kBlack = MakeRgb(0, 0, 0);
constexpr Rgb kRed = MakeRgb(255, 0, 0);
constexpr Rgb kGreen = MakeRgb(0, 255, 0);
constexpr Rgb kYellow = MakeRgb(255, 255, 0);
constexpr Rgb kBlue = MakeRgb(0, 0, 255);
constexpr Rgb kDarkBlue = MakeRgb(0, 0, 128);
constexpr Rgb kMagenta = MakeRgb(255, 0, 255);

// A Videotex case on its own 40 x 24 page.
EmulationCase Page(EmulationCase c) {
  c.type = kVtex;
  c.columns = 40;
  c.rows = 24;
  return c;
}

void RunPages(std::initializer_list<EmulationCase> cases) {
  std::vector<EmulationCase> pages;
  for (const EmulationCase& c : cases) pages.push_back(Page(c));
  test::RunCases(pages);
}

const std::string kRow40 = std::string(40, 'x');

TEST(VideotexTest, ControlBytesMoveRoundThePageWithoutScrolling) {
  RunPages({
      {.name = "CR and LF", .in = "ab\r\ncd", .lines = {{1, "ab"}, {2, "cd"}}},
      {.name = "LF keeps the column", .in = "ab\ncd", .lines = {{2, "  cd"}}},
      {.name = "BS at the top left goes to the end of the last row", .in = "\b",
       .cursor = CellPosition{40, 24}},
      {.name = "BS at column 1 goes to the end of the row above", .in = "\r\n\b",
       .cursor = CellPosition{40, 1}},
      {.name = "HT on the last column goes to the next row", .in = "\x1f\x40\x67\t",
       .cursor = CellPosition{1, 2}},
      {.name = "LF on the last row goes to the first", .in = "\x1f\x57\x45\nX",
       .lines = {{1, "     X"}}, .cursor = CellPosition{7, 1}},
      {.name = "VT on the first row goes to the last", .in = "ab\x0bZ",
       .lines = {{24, "  Z"}}},
      {.name = "RS homes", .in = "abc\x1e" "X", .lines = {{1, "Xbc"}}},
      {.name = "CAN erases to the end of the row", .in = "abcdef\x08\x08\x08\x18",
       .lines = {{1, "abc"}}, .cursor = CellPosition{4, 1}},
      {.name = "FF clears and homes", .in = "abc\r\ndef\x0c" "X",
       .lines = {{1, "X"}, {2, ""}}},
      {.name = "GS is the full block, as if the host sent it", .in = "a\x1d" "b",
       .lines = {{1, "a\x7f" "b"}}},
      {.name = "DEL is a character", .in = "a\x7f" "b", .lines = {{1, "a\x7f" "b"}}},
      {.name = "other control bytes do nothing", .in = "a\x01\x05\x0e\x0f\x13\x15\x1c" "b",
       .lines = {{1, "ab"}}, .sent = ""},
      {.name = "a row written to its end goes on at the next", .in = kRow40 + "y",
       .lines = {{1, kRow40}, {2, "y"}}, .cursor = CellPosition{2, 2}},
      // The page's last cell written: the first row follows, nothing scrolls.
      {.name = "the last row written to its end goes on at the first",
       .in = "\x1f\x56\x40keep\x1f\x57\x40" + kRow40 + "y",
       .lines = {{1, "y"}, {23, "keep"}, {24, kRow40}}, .cursor = CellPosition{2, 1}},
  });
}

// US row column: 0x40 the first row and column; a byte below 0x40, or a place past the page,
// is the first.
TEST(VideotexTest, UsAddressesTheCursor) {
  RunPages({
      {.name = "0x40 0x40 is the top left", .in = "abc\x1f\x40\x40X", .lines = {{1, "Xbc"}}},
      {.name = "0x41 0x41 is the second row and column", .in = "\x1f\x41\x41X",
       .lines = {{2, " X"}}},
      {.name = "the last row and column", .in = "\x1f\x57\x67X",
       .lines = {{24, std::string(39, ' ') + "X"}}},
      {.name = "row 25 and column 41 lie past the page", .in = "ab\x1f\x58\x68X",
       .lines = {{1, "Xb"}}},
      {.name = "a row byte below 0x40 is the first row", .in = "\x1f\x30\x45X",
       .lines = {{1, "     X"}}},
      {.name = "a column byte below 0x40 is the first column", .in = "\x1f\x43\x20X",
       .lines = {{4, "X"}}},
      // No byte abandons the sequence: ESC and CR are its row and column here.
      {.name = "control bytes are address bytes", .in = "\x1f\x1b\x0dX",
       .lines = {{1, "X"}}, .cursor = CellPosition{2, 1}},
  });
}

TEST(VideotexTest, RepeatsAndNationalLetters) {
  RunPages({
      {.name = "DC2 repeats the last character (n and 0x0F) times", .in = "ab\x12\x43" "c",
       .lines = {{1, "abbbbc"}}},
      {.name = "DC2 with 0 repeats nothing", .in = "ab\x12\x40", .lines = {{1, "ab"}}},
      {.name = "DC2 repeats the full block of GS", .in = "\x1d\x12\x42",
       .lines = {{1, "\x7f\x7f\x7f"}}},
      {.name = "DC2 repeats a national letter", .in = "\x19" "E\x12\x41",
       .lines = {{1, "\xC9\xC9"}}},
      {.name = "DC2 runs on at the next row", .in = std::string(38, 'x') + "y\x12\x44",
       .lines = {{1, std::string(38, 'x') + "yy"}, {2, "yyy"}}},
      {.name = "EM E", .in = "\x19" "E", .lines = {{1, "\xC9"}}},
      {.name = "EM e", .in = "\x19" "e", .lines = {{1, "\xE9"}}},
      {.name = "EM A is the ring", .in = "\x19" "A\x19" "a", .lines = {{1, "\xC5\xE5"}}},
      {.name = "EM J A is the diaeresis", .in = "\x19JA\x19Ja", .lines = {{1, "\xC4\xE4"}}},
      {.name = "EM B and H are accents too", .in = "\x19" "BA\x19Ho", .lines = {{1, "\xC5\xF6"}}},
      {.name = "EM O U o u", .in = "\x19O\x19U\x19o\x19u", .lines = {{1, "\xD6\xDC\xF6\xFC"}}},
      {.name = "EM & and (", .in = "\x19&\x19(", .lines = {{1, "#o"}}},
      {.name = "an accent is the sequence's own", .in = "\x19JA\x19" "A",
       .lines = {{1, "\xC4\xC5"}}},
      {.name = "an unknown letter is the full block", .in = "\x19Z\x19JJ",
       .lines = {{1, "\x7f\x7f"}}},
  });
}

// ESC and a letter: the attribute takes its cell (a blank, the gap) and holds to the end of
// the row, up to the next attribute of its kind; the next row starts as the page is.
TEST(VideotexTest, SerialAttributesHoldToTheEndOfTheirRow) {
  RunPages({
      {.name = "ESC A: a gap and red text; the next row starts white",
       .in = "\x1b" "AHello\r\nWorld",
       .lines = {{1, " Hello"}, {2, "World"}},
       .colours = {{1, 1, kRed, kBlack}, {2, 1, kRed, kBlack}, {40, 1, kRed, kBlack},
                   {1, 2, kWhite, kBlack}}},
      {.name = "the seven text colours",
       .in = "\x1b" "Aa\x1b" "Bb\x1b" "Cc\x1b" "Dd\x1b" "Ee\x1b" "Ff\x1bGg",
       .lines = {{1, " a b c d e f g"}},
       .attrs = {{2, 1, 0}},
       .colours = {{2, 1, kRed, kBlack}, {4, 1, kGreen, kBlack}, {6, 1, kYellow, kBlack},
                   {8, 1, kBlue, kBlack}, {10, 1, kDarkBlue, kBlack}, {12, 1, kMagenta, kBlack},
                   {14, 1, kWhite, kBlack}}},
      {.name = "a mosaic colour writes mosaics, a text colour text again",
       .in = "\x1bQ\x7f\x30\x1b" "Bab",
       .lines = {{1, " \x7f" "0 ab"}},
       .attrs = {{2, 1, kAttrLineGraphics}, {3, 1, kAttrLineGraphics}, {5, 1, 0}},
       .colours = {{2, 1, kRed, kBlack}, {5, 1, kGreen, kBlack}}},
      {.name = "the attribute cell of a row written over is a blank",
       .in = "xxxxx\r\x1b" "Ayy", .lines = {{1, " yyxx"}}},
      {.name = "a colour stops at the next attribute of its kind",
       .in = "\x1f\x40\x49\x1b" "B\x1f\x40\x40\x1b" "Aabc",
       .colours = {{4, 1, kRed, kBlack}, {9, 1, kRed, kBlack}, {10, 1, kGreen, kBlack},
                   {40, 1, kGreen, kBlack}}},
      {.name = "text written over a coloured row keeps each cell's colour",
       .in = "\x1f\x40\x45\x1b" "B\r" + std::string(10, 'z'),
       .colours = {{5, 1, kWhite, kBlack}, {7, 1, kGreen, kBlack}}},
      {.name = "a row wrap ends the colours' rendition: the next row is plain text",
       .in = "\x1bQ" + std::string(39, '\x7f') + "\x30",
       .lines = {{2, "0"}}, .attrs = {{40, 1, kAttrLineGraphics}, {1, 2, 0}},
       .colours = {{40, 1, kRed, kBlack}, {1, 2, kWhite, kBlack}}},
      {.name = "an address to another row ends the rendition", .in = "\x1bQ\x1f\x45\x41#",
       .lines = {{6, " #"}}, .attrs = {{2, 6, 0}}},
      {.name = "blink is on between ESC H and ESC I only", .in = "\x1bHab\x1bIcd",
       .lines = {{1, " ab cd"}},
       .attrs = {{2, 1, kAttrDim}, {3, 1, kAttrDim}, {4, 1, 0}, {5, 1, 0}}},
      {.name = "conceal holds to the next escape sequence", .in = "\x1bXsecret\x1b" "Zopen",
       .lines = {{1, " secret open"}},
       .attrs = {{2, 1, kAttrInvisible}, {7, 1, kAttrInvisible}, {9, 1, 0}}},
      {.name = "ESC \\ is the black background", .in = "\x1b]\x1b\\x",
       .colours = {{3, 1, kWhite, kBlack}}},
      {.name = "a new background reverses the whole row, and text after it",
       .in = "ab\x1b]cd\r\nef",
       .lines = {{1, "ab cd"}, {2, "ef"}},
       .attrs = {{1, 1, kAttrReverse}, {3, 1, kAttrReverse}, {4, 1, kAttrReverse},
                 {40, 1, kAttrReverse}, {1, 2, 0}}},
      {.name = "the unknown attributes take their cell", .in = "\x1bLa\x1bMb\x1bYc",
       .lines = {{1, " a b c"}}},
      {.name = "an attribute in the last column goes on at the next row",
       .in = "\x1f\x40\x67\x1b" "Ax", .lines = {{2, "x"}}, .cursor = CellPosition{2, 2}},
  });
}

TEST(VideotexTest, FfBringsBackWhiteOnBlack) {
  EmulationRig rig(kVtex, 40, 24);
  rig.Feed("\x1b" "A\x1bQ\x1b]text\x0c");
  EXPECT_EQ(rig.CellRgb(3, 1), (std::pair<Rgb, Rgb>{kWhite, kBlack}));
  EXPECT_EQ(rig.Attr(3, 1), 0);
  EXPECT_FALSE(rig.em.state.rendition.Has(Rendition::kGraphics));
  // The serial attributes' marks went with the page.
  EXPECT_EQ(rig.screen.GetFieldWord(1, 1), 0);
}

// A national table changes what the host's text bytes show, never a mosaic; a DEL it makes a
// control byte shows as "?".
TEST(VideotexTest, MosaicBytesStayAsReceivedUnderANationalTable) {
  ReceiveTable table;
  table.bytes['#'] = 0xA3;
  table.bytes['`'] = 0xE9;
  table.bytes['b'] = 'x';
  table.bytes['@'] = 0xC9;
  table.bytes[0x7F] = 0x01;
  for (const bool runs : {true, false}) {
    SCOPED_TRACE(runs ? "in runs" : "a byte a step");
    EmulationRig rig(kVtex, 40, 24);
    rig.line.offerRuns = runs;
    rig.receive.SetReceiveTable(&table);
    rig.Feed("\x1bQ#`b@\x1b" "A#`b\x7f");
    EXPECT_EQ(rig.Text(1), " #`b\xC9 \xA3\xE9x?");
    for (int column = 2; column <= 5; ++column) {
      EXPECT_EQ(rig.Attr(column, 1), kAttrLineGraphics) << column;
    }
    EXPECT_EQ(rig.Attr(7, 1), 0);
    EXPECT_EQ(rig.receive.families().Videotex().parser().LastShownByte(), '?');
  }
}

TEST(VideotexTest, TheActionMarkerTakesNoCell) {
  EmulationRig rig(kVtex, 40, 24);
  rig.Feed("ab\x1b%Q\x01" "cd");
  ASSERT_EQ(rig.links.markedActions.size(), 1u);
  EXPECT_EQ(rig.links.markedActions[0].first, "Q");
  EXPECT_EQ(rig.Text(1), "abcd");
}

// DC4 turns the caret off until DC1 turns it on: text in between does not bring it back, and
// an idle session does not wake for it.
TEST(VideotexTest, TheHostTurnsTheCaretOffAndOn) {
  EmulationRig rig(kVtex, 40, 24);
  rig.links.caretShows = 0;
  auto idle = [&rig](int ms) {
    for (int passed = 0; passed < ms; passed += 10) {
      rig.fake.clock.now += 10;
      rig.receive.ReceiveStep();
    }
  };
  rig.Feed("\x14");
  rig.Send("page text");
  idle(1000);
  EXPECT_EQ(rig.links.caretShows, 0);
  EXPECT_TRUE(rig.em.caretOff);
  rig.Send("\x11");
  idle(50);
  EXPECT_EQ(rig.links.caretShows, 1);
  rig.Send("\x14");
  // Leaving the type gives the caret back.
  rig.em.SelectTerminalType(tt::kVt100);
  EXPECT_FALSE(rig.em.caretOff);
}

TEST(VideotexTest, EnteringMakesTheColourPageAndLeavingGivesItBack) {
  EmulationRig rig(tt::kVt100);
  rig.Feed("vt100 text");
  EXPECT_EQ(rig.em.SelectTerminalType(kVtex), (ScreenSize{24, 40}));
  EXPECT_EQ(rig.screen.TerminalColumns(), 40);
  EXPECT_TRUE(rig.screen.ColourMode());
  EXPECT_EQ(rig.Text(1), "");
  // The page is cleared in its own colours after it was made.
  EXPECT_EQ(rig.CellRgb(40, 24), (std::pair<Rgb, Rgb>{kWhite, kBlack}));
  EXPECT_EQ(rig.links.display.glyphs, GlyphSet::Mosaic);
  EXPECT_EQ(rig.links.display.pageEdge.column, 41);
  EXPECT_EQ(rig.em.SelectTerminalType(tt::kVt100), (ScreenSize{24, 80}));
  EXPECT_FALSE(rig.screen.ColourMode());
}

// A step takes what the line offers as one run; the outcome must be the one of taking the
// same bytes one a step.
TEST(VideotexTest, RunsOfBytesGiveWhatSingleBytesGive) {
  std::string longText;
  for (int i = 0; i < 700; ++i) longText += static_cast<char>(' ' + i % 96);
  const std::pair<const char*, std::string> cases[] = {
      {"text round the page", longText + "\r\n" + longText},
      {"mosaics and colours", "\x0c\x1bQ" + longText.substr(0, 80) + "\x1b" "A" + longText},
      {"attributes, addresses and repeats",
       "\x1b]ab\x1f\x45\x50\x1bHx\x12\x49\x1bIy\x1b\\z\x1f\x41\x41" + longText},
      {"national letters and GS", "\x19JA\x19" "e\x1d" + longText.substr(0, 50) + "\x19Zq"},
      {"sequences cut by the run and NUL bytes",
       std::string("\x1f\0\x41\0\x42k\x12\0\x43\x19\0J\0a", 14) + longText},
      {"the caret off and on, erasing",
       "\x14" + longText.substr(0, 60) + "\x18\x11\x0c" + longText},
      {"an action marker stops the run", "before\x1b%after" + longText.substr(0, 50)},
      {"text up to the last column before a control byte",
       "\x1f\x40\x62" "abcdef\r\x1f\x41\x62" "abcdefg\x18" + longText.substr(0, 41) + "~x"},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    ReceiveTable table;
    table.bytes['~'] = 0x01;  // a text byte shown as a control byte
    table.bytes['#'] = 0xA3;
    for (const bool heldFromTheStart : {true, false}) {
      const auto [runs, single] =
          test::RunAndSingleByteStates(kVtex, 40, 24, bytes, table, heldFromTheStart);
      EXPECT_EQ(runs, single);
    }
  }
}

}  // namespace
}  // namespace zel
