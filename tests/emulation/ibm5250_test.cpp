#include "emulation/ibm5250_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "print/translation_tables.h"
#include "support/emulation_cases.h"
#include "support/emulation_fixture.h"

namespace zel {
namespace {

namespace tt = terminal_types;
using C = ColourSlots;
using test::EmulationCase;
using test::EmulationRig;

constexpr int k5250 = tt::k5250;

void Run5250(std::initializer_list<EmulationCase> cases) {
  std::vector<EmulationCase> all;
  for (EmulationCase c : cases) {
    c.type = k5250;
    all.push_back(c);
  }
  test::RunCases(all);
}

TEST(Ibm5250Test, CursorAddressingAndErasing) {
  Run5250({
      {.name = "CSI line;column H", .in = "\x1b[5;10HX", .lines = {{5, "         X"}}},
      {.name = "CSI H alone homes", .in = "abc\x1b[HX", .lines = {{1, "Xbc"}}},
      {.name = "a missing column is the first", .in = "\x1b[3HX", .lines = {{3, "X"}}},
      {.name = "0 is the first", .in = "\x1b[0;0HX", .lines = {{1, "X"}}},
      {.name = "a line past the screen is the first", .in = "\x1b[30;5HX",
       .lines = {{1, "    X"}}},
      {.name = "a column past the screen is the first", .in = "\x1b[2;81HX", .lines = {{2, "X"}}},
      {.name = "CSI J erases to the end of the screen",
       .in = "abcdef\r\nline 2\x1b[1;4H\x1b[J", .lines = {{1, "abc"}, {2, ""}},
       .cursor = CellPosition{4, 1}},
      {.name = "CSI T does nothing", .in = "ab\x1b[5Tc", .lines = {{1, "abc"}}},
  });
}

// CAN and SUB abandon a sequence; ESC abandons it and begins another; ten bytes without a
// final byte drop it.
TEST(Ibm5250Test, SequencesAbandonedAndDropped) {
  Run5250({
      {.name = "CAN abandons", .in = "\x1b[5\x18;7HX", .lines = {{1, ";7HX"}}},
      {.name = "SUB abandons", .in = "\x1b[5;\x1a" "7HX", .lines = {{1, "7HX"}}},
      {.name = "ESC abandons and begins", .in = "\x1b[5\x1b[2;3HX", .lines = {{2, "  X"}}},
      {.name = "nine parameter bytes still end", .in = "\x1b[2;2;3;4;5HX", .lines = {{2, " X"}}},
      {.name = "ten are dropped", .in = "\x1b[2;2;3;4;5;HX", .lines = {{1, "HX"}}},
      {.name = "a control byte is a parameter byte", .in = "\x1b[2\r;3HX", .lines = {{2, "  X"}}},
      {.name = "ESC and anything but [ or % is ignored", .in = "a\x1bZb\x1b(c",
       .lines = {{1, "abc"}}},
  });
}

TEST(Ibm5250Test, ControlBytes) {
  Run5250({
      {.name = "ACK and BS go left", .in = "abc\x06\x08X", .lines = {{1, "aXc"}}},
      {.name = "BS at the top left wraps to the end of the last line", .in = "\b",
       .cursor = CellPosition{80, 24}},
      {.name = "FF goes right", .in = "a\x0c\x0c" "b", .lines = {{1, "a  b"}}},
      {.name = "HT to the next stop", .in = "\tx", .lines = {{1, "        x"}}},
      {.name = "CR LF", .in = "ab\r\ncd", .lines = {{1, "ab"}, {2, "cd"}}},
      {.name = "LF scrolls on the last line", .in = "top\x1b[24;1Hend\n", .lines = {{23, "end"}}},
      {.name = "DEL and US are shown", .in = "a\x7f\x1f" "b", .lines = {{1, "a\x7f\x1f" "b"}}},
      {.name = "other control bytes do nothing", .in = "a\x01\x02\x0e\x11\x16" "b",
       .lines = {{1, "ab"}}, .sent = ""},
      {.name = "text wraps at the last column", .in = "\x1b[1;79Habc",
       .lines = {{1, std::string(78, ' ') + "ab"}, {2, "c"}}},
  });
}

TEST(Ibm5250Test, NewLineModeTakesLineFeedsOut) {
  EmulationRig rig(k5250);
  rig.em.state.newLineMode = true;
  rig.Feed("ab\ncd");
  EXPECT_EQ(rig.Text(1), "abcd");
}

// The first parameter byte's bits: 0x01 keyboard wait, 0x02 insert mode, 0x04 message; the
// status line is marked only when one changed.
TEST(Ibm5250Test, IndicatorsAndTheStatusLine) {
  struct Case {
    const char* name;
    std::string in;
    bool wait, insert, message;
    std::string words;
  };
  const Case cases[] = {
      {"CSI 3 Q: wait and insert", "\x1b[3Q", true, true, false, "   \xA4 Insert "},
      {"CSI 4 Q: message", "\x1b[4Q", false, false, true, "*   "},
      {"CSI 7 Q: all", "\x1b[7Q", true, true, true, "* \xA4 Insert "},
      {"CSI Q: none", "\x1b[7Q\x1b[Q", false, false, false, "     "},
      {"only the first byte counts", "\x1b[04Q", false, false, false, "     "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmulationRig rig(k5250);
    rig.Feed(c.in);
    const Ibm5250Parser& parser = rig.receive.families().Ibm5250().parser();
    EXPECT_EQ(parser.KeyboardWaitIndicator(), c.wait);
    EXPECT_EQ(rig.em.state.insertMode, c.insert);
    EXPECT_EQ(parser.MessageIndicator(), c.message);
    std::string words;
    rig.em.Family().StatusWords(words);
    EXPECT_EQ(words, c.words);
  }
  EmulationRig rig(k5250);
  rig.Feed("\x1b[1Q");
  EXPECT_TRUE(rig.links.Saw("MarkStatusLine"));
  rig.links.events.clear();
  rig.Feed("\x1b[1Q");
  EXPECT_FALSE(rig.links.Saw("MarkStatusLine"));
}

// The colours of the display attributes on each background: the normal text colour, the
// first rule (1) and the second (2 to 6), the background itself (8).
TEST(Ibm5250Test, DisplayAttributeColoursFollowTheBackground) {
  struct Case {
    const char* name;
    C::Base background;
    std::string in;
    C::Base text;
    std::uint8_t attr = 0;
  };
  const Case cases[] = {
      {"black: normal green", C::kBlack, "\x1b[0mX", C::kGreen},
      {"black: none is 0", C::kBlack, "\x1b[1m\x1b[mX", C::kGreen},
      {"black: 1 white", C::kBlack, "\x1b[1mX", C::kWhite},
      {"black: 2 cyan", C::kBlack, "\x1b[2mX", C::kLightBlue},
      {"black: 4 cyan underlined", C::kBlack, "\x1b[4mX", C::kLightBlue, kAttrUnderline},
      {"black: 6 underlined, 3 not", C::kBlack, "\x1b[63mX", C::kLightBlue},
      {"black: 5 keeps the underline", C::kBlack, "\x1b[45mX", C::kLightBlue, kAttrUnderline},
      {"black: 7 reverse", C::kBlack, "\x1b[7mX", C::kGreen, kAttrReverse},
      {"black: 8 black on black", C::kBlack, "\x1b[8mX", C::kBlack},
      {"black: 0 after a colour change gives green again", C::kBlack, "\x1b[1m\x1b[0mX",
       C::kGreen},
      {"a first ; is 0", C::kBlack, "\x1b[7m\x1b[;1mX", C::kWhite},
      {"a later ; and 9 do nothing", C::kBlack, "\x1b[1;9:mX", C::kWhite},
      {"0 takes the rendition off", C::kBlack, "\x1b[47m\x1b[0mX", C::kGreen},
      {"dark red: normal green", C::kDarkRed, "\x1b[0mX", C::kGreen},
      {"white: normal dark green", C::kWhite, "\x1b[0mX", C::kDarkGreen},
      {"white: 1 black", C::kWhite, "\x1b[1mX", C::kBlack},
      {"white: 2 dark blue", C::kWhite, "\x1b[2mX", C::kDarkBlue},
      {"cyan: 1 black", C::kLightBlue, "\x1b[1mX", C::kBlack},
      {"light grey: normal black", C::kLightGrey, "\x1b[0mX", C::kBlack},
      {"light grey: 1 dark red", C::kLightGrey, "\x1b[1mX", C::kDarkRed},
      {"light grey: 2 dark blue", C::kLightGrey, "\x1b[2mX", C::kDarkBlue},
      {"dark blue: normal yellow", C::kDarkBlue, "\x1b[0mX", C::kYellow},
      {"dark blue: 1 white", C::kDarkBlue, "\x1b[1mX", C::kWhite},
      {"dark yellow: normal dark blue", C::kDarkYellow, "\x1b[0mX", C::kDarkBlue},
      {"dark yellow: 2 black", C::kDarkYellow, "\x1b[2mX", C::kBlack},
      {"grey: normal green", C::kGrey, "\x1b[0mX", C::kGreen},
      {"the window colour: 1 and 2 black", C::kWindowBackground, "\x1b[1mX\x1b[2mX", C::kBlack},
      {"blue: normal black", C::kBlue, "\x1b[0mX", C::kBlack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmulationRig rig(k5250);
    rig.colours.SetRole(C::kDefaultBack, rig.colours.BaseSlot(c.background));
    rig.em.FullReset();
    rig.Feed(c.in);
    const auto [fore, back] = rig.CellRgb(1, 1);
    EXPECT_EQ(fore, rig.colours.ColourOf(rig.colours.BaseSlot(c.text)));
    EXPECT_EQ(back, test::kDefaultColour);  // the window's background, whatever it is
    EXPECT_EQ(int{rig.Attr(1, 1)}, int{c.attr});
  }
}

TEST(Ibm5250Test, ResetAndClearBringTheNormalTextColour) {
  EmulationRig rig(k5250);
  rig.colours.SetRole(C::kDefaultBack, rig.colours.BaseSlot(C::kDarkBlue));
  rig.Feed("\x1b[1m");
  rig.em.ClearAndHome();
  rig.Feed("X");
  EXPECT_EQ(rig.CellRgb(1, 1).first, rig.colours.ColourOf(rig.colours.BaseSlot(C::kYellow)));
  EXPECT_EQ(rig.CellRgb(80, 24).first, rig.colours.ColourOf(rig.colours.BaseSlot(C::kYellow)));
}

// CSI 5 i: the host's bytes go to the printing part and are not shown, until ESC [ 4 i.
TEST(Ibm5250Test, TransparentPrintGoesToThePrinterNotTheScreen) {
  EmulationRig rig(k5250);
  rig.Feed("\x1b[5iabc\r\n\x1b[2J\x1b[1;1HX\x1b[4iY");
  EXPECT_EQ(rig.links.printed, (std::vector<std::string>{"abc\r\n\x1b[2J\x1b[1;1HX"}));
  EXPECT_EQ(rig.Text(1), "Y");
  EXPECT_TRUE(rig.links.Saw("StartHostPrint"));
  EXPECT_TRUE(rig.links.Saw("StopHostPrint"));
  EXPECT_FALSE(rig.receive.families().Ibm5250().parser().TransparentPrinting());
  // The end sequence of the VT100's private form does not end it here.
  EmulationRig other(k5250);
  other.Feed("\x1b[5ia\x1b[?4ib");
  EXPECT_TRUE(other.receive.families().Ibm5250().parser().TransparentPrinting());
  EXPECT_EQ(other.Text(1), "");
}

TEST(Ibm5250Test, ALongPrintoutGoesInPiecesAndItsEndIsSeenAcrossACut) {
  EmulationRig rig(k5250);
  const std::string text(TransparentPrint::kPieceLimit - 1, 'p');
  rig.Feed("\x1b[5i" + text + "\x1b[4i");
  std::string printed;
  for (const std::string& piece : rig.links.printed) printed += piece;
  EXPECT_EQ(printed, text);
  EXPECT_GE(rig.links.printed.size(), 2u);
  EXPECT_FALSE(rig.receive.families().Ibm5250().parser().TransparentPrinting());
  EXPECT_EQ(rig.Text(1), "");
}

TEST(Ibm5250Test, TheActionMarkerIsHandedOn) {
  EmulationRig rig(k5250);
  rig.Feed("ab\x1b%Q\x01" "cd");
  ASSERT_EQ(rig.links.markedActions.size(), 1u);
  EXPECT_EQ(rig.links.markedActions[0].first, "Q");
  EXPECT_EQ(rig.Text(1), "abcd");
}

TEST(Ibm5250Test, TheTypesRulesReachTheKeyboardAndTheColourDialog) {
  EmulationRig rig(tt::kVt100);
  rig.em.SelectTerminalType(k5250);
  EXPECT_EQ(rig.links.display.ctrlKeys.rightOrRepeat, 250);
  EXPECT_EQ(rig.links.display.ctrlKeys.left, 251);
  EXPECT_TRUE(rig.links.display.zeroIsDefaultColour);
  ASSERT_NE(rig.links.display.textForBackground, nullptr);
  EXPECT_EQ(rig.links.display.textForBackground(rig.colours, rig.colours.BaseSlot(C::kBlack)),
            rig.colours.BaseSlot(C::kGreen));
  EXPECT_TRUE(rig.screen.ColourMode());
}

// A step takes what the line offers as one run; the outcome must be the one of taking the
// same bytes one a step.
TEST(Ibm5250Test, RunsOfBytesGiveWhatSingleBytesGive) {
  std::string longText;
  for (int i = 0; i < 700; ++i) longText += static_cast<char>('!' + i % 94);
  const std::pair<const char*, std::string> cases[] = {
      {"text wrapping at the last column", longText + "\r\n" + longText},
      {"addressed and coloured text",
       "\x1b[3;4Hab\x1b[1mcd\x1b[0m\x1b[5;1H" + longText + "\x1b[J\x1b[2;2Hx\x1b[8my"},
      {"indicators and dropped sequences",
       "\x1b[3Qa\x1b[7\x18" "b\x1b[1;2;3;4;5;Hc\x1b[2\x1b[4Q" + longText},
      {"transparent printing mid-run", "ab\x1b[5i" + longText + "\x1b[4icd" + longText},
      {"controls", "ab\x06\x0c\tc\x7f\x1f\r\n~x" + longText},
      {"an action marker stops the run", "before\x1b%after" + longText.substr(0, 50)},
      {"NUL bytes inside text and sequences",
       std::string("ab\0c\x1b[\0" "5;7H\0xy\x1b[\0" "1m!!z", 22) + longText},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    ReceiveTable table;
    table.bytes['~'] = 0x01;  // a text byte shown as a control byte
    for (const bool heldFromTheStart : {true, false}) {
      const auto [runs, single] =
          test::RunAndSingleByteStates(k5250, 80, 24, bytes, table, heldFromTheStart);
      EXPECT_EQ(runs, single);
    }
  }
}

}  // namespace
}  // namespace zel
