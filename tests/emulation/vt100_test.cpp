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

constexpr Rgb kRed = MakeRgb(255, 0, 0);
constexpr Rgb kGreen = MakeRgb(0, 255, 0);
constexpr Rgb kWhite = MakeRgb(255, 255, 255);
constexpr Rgb kBlack = MakeRgb(0, 0, 0);

TEST(Vt100Test, CursorMovesAndAddressing) {
  const EmulationCase cases[] = {
      {.name = "CUP line first", .in = "\x1b[10;5H", .cursor = CellPosition{5, 10}},
      {.name = "CUP out of range goes to 1,1", .in = "\x1b[5;5H\x1b[99;99H", .cursor = CellPosition{1, 1}},
      {.name = "CUP column out of range only", .in = "\x1b[10;99H", .cursor = CellPosition{1, 10}},
      {.name = "CUP without parameters", .in = "\x1b[5;5H\x1b[H", .cursor = CellPosition{1, 1}},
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
      {.name = "text past the last column wraps",
       .in = "12345678901234567890123456789012345678901234567890123456789012345678901234567890X",
       .lines = {{2, "X"}}, .cursor = CellPosition{2, 2}},
      {.name = "save and restore cursor with rendition",
       .in = "\x1b[5;5H\x1b[1m\x1b" "7\x1b[1;1H\x1b[0m\x1b" "8X",
       .cursor = CellPosition{6, 5}, .attrs = {{5, 5, kAttrHigh}}},
  };
  test::RunCases(cases);
}

TEST(Vt100Test, ErasingInsertingAndScrolling) {
  const EmulationCase cases[] = {
      {.name = "ED 2 leaves the cursor where it was", .in = "abc\r\ndef\x1b[2J",
       .lines = {{1, ""}, {2, ""}}, .cursor = CellPosition{4, 2}},
      {.name = "ED 0", .in = "abc\r\ndef\x1b[1;2H\x1b[J", .lines = {{1, "a"}, {2, ""}}},
      {.name = "ED 1", .in = "abc\r\ndef\x1b[2;2H\x1b[1J", .lines = {{1, ""}, {2, " ef"}}},
      {.name = "EL 0", .in = "abcdef\x1b[1;3H\x1b[K", .lines = {{1, "ab"}}},
      {.name = "EL 1", .in = "abcdef\x1b[1;3H\x1b[1K", .lines = {{1, "  cdef"}}, .cursor = CellPosition{3, 1}},
      {.name = "EL 2", .in = "abcdef\x1b[1;3H\x1b[2K", .lines = {{1, ""}}, .cursor = CellPosition{3, 1}},
      {.name = "IL at the cursor line", .in = "a\r\nb\r\nc\x1b[2;1H\x1b[L",
       .lines = {{1, "a"}, {2, ""}, {3, "b"}, {4, "c"}}},
      {.name = "DL", .in = "a\r\nb\r\nc\x1b[1;1H\x1b[2M", .lines = {{1, "c"}, {2, ""}}},
      {.name = "IL works on the whole screen, not the region", .in = "a\r\nb\r\nc\x1b[1;2r\x1b[L",
       .lines = {{1, ""}, {2, "a"}, {3, "b"}, {4, "c"}}},
      {.name = "LF at the region bottom scrolls the region", .in = "\x1b[2;3ra\r\nb\r\nc\r\nd",
       .lines = {{1, "a"}, {2, "c"}, {3, "d"}, {4, ""}}},
      {.name = "ESC M at the region top moves the region down", .in = "\x1b[2;3r\x1b[2;1Hx\x1bM",
       .lines = {{2, ""}, {3, "x"}}, .cursor = CellPosition{2, 2}},
      {.name = "new-line mode: CR LF gives one new line", .in = "\x1b[20hab\r\ncd",
       .lines = {{1, "ab"}, {2, "cd"}, {3, ""}}, .cursor = CellPosition{3, 2}},
      {.name = "combined mode parameters match nothing", .in = "\x1b[20;4hab\rcd",
       .lines = {{1, "cd"}}},
      {.name = "HT to the default stop", .in = "\tx", .lines = {{1, "        x"}}},
      {.name = "HTS sets a stop", .in = "\x1b[1;5H\x1bH\x1b[1;1H\tx", .lines = {{1, "    x"}}},
      {.name = "TBC 0 clears the stop at the cursor", .in = "\x1b[1;9H\x1b[g\x1b[1;1H\tx",
       .lines = {{1, "                x"}}},
      {.name = "TBC 3: no stop left goes to the last column", .in = "\x1b[3g\t",
       .cursor = CellPosition{80, 1}},
      {.name = "HT on the last column stays", .in = "\x1b[1;80H\t", .cursor = CellPosition{80, 1}},
  };
  test::RunCases(cases);
}

TEST(Vt100Test, SelectRenditionByteByByte) {
  const EmulationCase cases[] = {
      {.name = "1;4 bold and underline", .in = "\x1b[1;4mX", .attrs = {{1, 1, kAttrHigh | kAttrUnderline}}},
      {.name = "1;7 bold and reverse", .in = "\x1b[1;7mX", .attrs = {{1, 1, kAttrHigh | kAttrReverse}}},
      {.name = "5 blink is drawn dim", .in = "\x1b[5mX", .attrs = {{1, 1, kAttrDim}}},
      {.name = "8 invisible has no effect", .in = "\x1b[8mX", .attrs = {{1, 1, 0}}},
      {.name = "22 turns bold off", .in = "\x1b[1;22mX", .attrs = {{1, 1, 0}}},
      {.name = "24, 25 and 27", .in = "\x1b[4;5;7m\x1b[24;25;27mX", .attrs = {{1, 1, 0}}},
      {.name = "10 is bold then all off", .in = "\x1b[7m\x1b[10mX", .attrs = {{1, 1, 0}}},
      {.name = "01 is all off then bold", .in = "\x1b[7m\x1b[01mX", .attrs = {{1, 1, kAttrHigh}}},
      {.name = "empty is 0", .in = "\x1b[1m\x1b[mX", .attrs = {{1, 1, 0}}},
      {.name = "a leading ; is all off", .in = "\x1b[7m\x1b[;1mX", .attrs = {{1, 1, kAttrHigh}}},
      {.name = "31;42 without colours skips 31 and underlines", .in = "\x1b[31;42mX",
       .attrs = {{1, 1, kAttrUnderline}}},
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
      {.name = "4 alone is no underline here", .in = "\x1b[4mX", .type = c, .attrs = {{1, 1, 0}}},
      {.name = "3 with no digit changes nothing", .in = "\x1b[38;1mX", .type = c,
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
  };
  test::RunCases(cases);
}

TEST(Vt100Test, AnswersToTheHost) {
  const EmulationCase cases[] = {
      {.name = "DA by ESC Z", .in = "\x1bZ", .sent = "\x1b[?1;0c"},
      {.name = "DA by CSI c", .in = "\x1b[c\x1b[0c", .sent = "\x1b[?1;0c\x1b[?1;0c"},
      {.name = "DA of the limited VT220", .in = "\x1b[c", .type = tt::kRequestVt220Limited,
       .sent = "\x1b[?1;0c"},
      {.name = "DSR 5", .in = "\x1b[5n", .sent = "\x1b[0n"},
      {.name = "CPR line first", .in = "\x1b[10;5H\x1b[6n", .sent = "\x1b[10;5R"},
      {.name = "CPR counts text still held back", .in = "abc\x1b[6n", .sent = "\x1b[1;4R"},
      {.name = "printer status", .in = "\x1b[?15n", .sent = "\x1b[?13n"},
      {.name = "UDK status", .in = "\x1b[?25n", .sent = "\x1b[?20n"},
      {.name = "keyboard status", .in = "\x1b[?26n", .sent = "\x1b[?27;0n"},
      {.name = "other status requests", .in = "\x1b[7n\x1b[?99n", .sent = ""},
      {.name = "printer control 15", .in = "\x1b[15i", .sent = "\x1b[?10i"},
      {.name = "answerback of the VT100 on request", .in = "\x05", .sent = ""},
  };
  test::RunCases(cases);
}

TEST(Vt100Test, CharacterSetsAndSequenceRules) {
  const EmulationCase cases[] = {
      {.name = "ESC ( 0 then q is a line glyph, ESC ( B ends it", .in = "\x1b(0q\x1b(Bq",
       .lines = {{1, "qq"}}, .attrs = {{1, 1, kAttrLineGraphics}, {2, 1, 0}}},
      {.name = "ESC ( 2 is graphics too", .in = "\x1b(2q", .attrs = {{1, 1, kAttrLineGraphics}}},
      {.name = "ESC ( A is normal", .in = "\x1b(0\x1b(Aq", .attrs = {{1, 1, 0}}},
      {.name = "SO without G1 graphics stays normal", .in = "\x0eq", .attrs = {{1, 1, 0}}},
      {.name = "SO to G1 graphics and SI back", .in = "\x1b)0\x0eq\x0fq",
       .attrs = {{1, 1, kAttrLineGraphics}, {2, 1, 0}}},
      {.name = "ESC ) 0 on G0 waits for SO", .in = "\x1b)0q", .attrs = {{1, 1, 0}}},
      {.name = "graphics with bold", .in = "\x1b(0\x1b[1mx", .attrs = {{1, 1, kAttrLineGraphics | kAttrHigh}}},
      {.name = "CAN abandons a sequence", .in = "\x1b[1\x18mX", .lines = {{1, "mX"}}, .attrs = {{1, 1, 0}}},
      {.name = "SUB abandons a sequence", .in = "\x1b[7\x1amX", .lines = {{1, "mX"}}},
      {.name = "ESC in a sequence starts a new escape", .in = "\x1b[1\x1b[7mX",
       .lines = {{1, "X"}}, .attrs = {{1, 1, kAttrReverse}}},
      {.name = "unknown escapes are ignored", .in = "\x1bqA\x1b/B\x1b#8C", .lines = {{1, "ABC"}}},
      {.name = "a CSI without final is dropped after 10 bytes", .in = "\x1b[1Gxxxxxxxxzz",
       .lines = {{1, "zz"}}},
      {.name = "DEL is dropped", .in = "a\x7f" "b", .lines = {{1, "ab"}}},
      {.name = "ESC c resets and clears", .in = "abc\x1b[1m\x1b" "cX",
       .lines = {{1, "X"}}, .cursor = CellPosition{2, 1}, .attrs = {{1, 1, 0}}},
      {.name = "CSI p resets and clears", .in = "abc\x1b(0\x1b[pq", .lines = {{1, "q"}}, .attrs = {{1, 1, 0}}},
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
  test::RunCases({&form, 1});
}

TEST(Vt100Test, ModesAndKeypad) {
  EmulationRig rig;
  EmulationState& st = rig.em.state;
  rig.Feed("\x1b[?1h\x1b[2h\x1b[4h\x1b[20h\x1b=\x1b[?7l");
  EXPECT_TRUE(st.cursorKeysApplication);
  EXPECT_TRUE(st.keyboardLocked);
  EXPECT_TRUE(st.insertMode);
  EXPECT_TRUE(st.newLineMode);
  EXPECT_TRUE(st.returnSendsCrLf);
  EXPECT_TRUE(st.keypadApplication);
  EXPECT_TRUE(rig.links.Saw("RefreshMenuChecks"));
  rig.Feed("\x1b[?1l\x1b[2l\x1b[4l\x1b[20l\x1b>\x1b[?1;7h");
  EXPECT_FALSE(st.cursorKeysApplication);
  EXPECT_FALSE(st.keyboardLocked);
  EXPECT_FALSE(st.insertMode);
  EXPECT_FALSE(st.newLineMode);
  EXPECT_FALSE(st.returnSendsCrLf);
  EXPECT_FALSE(st.keypadApplication);
}

TEST(Vt100Test, ScrollingRegionRules) {
  struct Case {
    std::string_view in;
    int top, bottom;
  };
  const Case cases[] = {
      {"\x1b[r", 1, 24}, {"\x1b[5;10r", 5, 10}, {"\x1b[5;2r", 5, 24}, {"\x1b[0;99r", 1, 24},
      {"\x1b[30;3r", 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.in.substr(2)));
    EmulationRig rig;
    rig.screen.GotoXY(5, 5);
    rig.Feed(c.in);
    EXPECT_EQ(rig.em.state.scrollTop, c.top);
    EXPECT_EQ(rig.em.state.scrollBottom, c.bottom);
    EXPECT_EQ(rig.Cursor(), (CellPosition{1, 1}));
  }
}

TEST(Vt100Test, Mode2SwitchesToVt52AndTheUserSwitchesBack) {
  EmulationRig rig;
  rig.Feed("\x1b[3;9r\x1b[1m\x1b[?2h");
  EXPECT_EQ(rig.em.TerminalType(), tt::kVt52);
  EXPECT_FALSE(rig.em.state.rendition.bold);
  EXPECT_TRUE(rig.links.Saw("RefreshStatusLine"));
  // Now VT52 sequences work and VT100 ones are shown.
  rig.Feed("\x1bY%(X\x1b[A");
  EXPECT_EQ(rig.Text(6), "        X\x1b[A");
  rig.Feed("\x1b<");
  EXPECT_EQ(rig.em.TerminalType(), tt::kVt52);
  // The VT52 has no way back; the user selects the VT100 again, and the region survives.
  rig.em.SelectTerminalType(tt::kVt100);
  rig.Feed("\x1b[1;1HY");
  EXPECT_EQ(rig.Text(1), "Y");
  EXPECT_EQ(rig.em.state.scrollTop, 3);
  EXPECT_EQ(rig.em.state.scrollBottom, 9);
  // ?2l switches to the VT52 as well.
  rig.Feed("\x1b[?2l");
  EXPECT_EQ(rig.em.TerminalType(), tt::kVt52);
}

TEST(Vt100Test, Mode3WidensTheScreenTo132Columns) {
  EmulationRig rig;
  rig.Feed("hello\x1b[5;5H\x1b[?3h");
  EXPECT_EQ(rig.screen.TerminalColumns(), 132);
  EXPECT_EQ(rig.screen.BufferColumns(), 132);
  EXPECT_EQ(rig.screen.TerminalLines(), 24);
  EXPECT_EQ(rig.Text(1), "");
  EXPECT_EQ(rig.Cursor(), (CellPosition{1, 1}));
  rig.Feed("\x1b[1;120Hwide\x1b[?3h");
  EXPECT_EQ(rig.Text(1).substr(119), "wide");  // already 132: nothing happens
  rig.Feed("\x1b[?3l");
  EXPECT_EQ(rig.Text(1), "");
  EXPECT_EQ(rig.screen.TerminalColumns(), 132);
}

TEST(Vt100Test, BelBeeps) {
  EmulationRig rig;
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
    for (const std::string& piece : rig.links.printed) printed += piece;
    EXPECT_EQ(printed, c.printed);
    EXPECT_EQ(rig.Text(1), c.shown);
    EXPECT_FALSE(rig.receive.vt100().TransparentPrinting());
    EXPECT_TRUE(rig.links.Saw("StartHostPrint"));
    EXPECT_TRUE(rig.links.Saw("StopHostPrint"));
  }
}

TEST(Vt100Test, ALongTransparentPrintIsCutIntoPiecesAndTheEndIsFoundAcrossTheCut) {
  for (const std::size_t length : {std::size_t{300}, std::size_t{227}, std::size_t{228}, std::size_t{229}}) {
    for (const std::string_view end : {std::string_view("\x1b[4i"), std::string_view("\x1b[?4i")}) {
      SCOPED_TRACE(std::to_string(length) + " " + std::string(end.substr(1)));
      EmulationRig rig;
      std::string text;
      for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
      rig.Feed("\x1b[5i" + text + std::string(end) + "shown");
      std::string printed;
      for (const std::string& piece : rig.links.printed) {
        EXPECT_LE(piece.size(), 255u);
        printed += piece;
      }
      EXPECT_EQ(printed, text);
      EXPECT_EQ(rig.Text(1), "shown");
    }
  }
}

TEST(Vt100Test, TransparentPrintingShowsNothingMeanwhile) {
  EmulationRig rig;
  rig.Feed("\x1b[5iabc\x1b[2J");
  EXPECT_TRUE(rig.receive.vt100().TransparentPrinting());
  EXPECT_EQ(rig.receive.vt100().PrintBuffer(), "abc\x1b[2J");
  EXPECT_EQ(rig.Text(1), "");
}

TEST(Vt100Test, PrinterControlZeroPrintsTheScreen) {
  EmulationRig rig;
  rig.Feed("\x1b[0i\x1b[i");
  EXPECT_EQ(std::count(rig.links.events.begin(), rig.links.events.end(), "PrintScreen"), 1);
}

}  // namespace
}  // namespace zel
