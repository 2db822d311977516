#include "emulation/xterm_parser.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "emulation/xterm_family.h"
#include "support/emulation_fixture.h"
#include "terminal/unicode_cells.h"

namespace zel {
namespace {

namespace tt = terminal_types;
namespace uc = unicode_cells;
using test::EmulationRig;

// A line of the screen as UTF-8 without its trailing blanks.
std::string Utf8Line(const EmulationRig& rig, int line) {
  std::string text = rig.screen.UnicodeText(line, 1, rig.screen.TerminalColumns());
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

struct PenAt {
  int column;
  int line;
  uc::PenColour fore;
  uc::PenColour back;
};

struct StyleAt {
  int column;
  int line;
  std::uint8_t style;  // the cell's style bits
  std::uint8_t attr;   // and its display attribute
};

// Host bytes in; the screen's lines as UTF-8, pens, styles, cursor and the answers out. Only
// what a case sets is checked.
struct XtermCase {
  std::string_view name;
  std::string in;
  std::vector<std::pair<int, std::string_view>> lines = {};
  std::optional<CellPosition> cursor = std::nullopt;
  std::optional<std::string_view> sent = std::nullopt;
  std::vector<PenAt> pens = {};
  std::vector<StyleAt> styles = {};
  int columns = 80;
  int rows = 24;
};

void RunXtermCases(std::initializer_list<XtermCase> cases) {
  for (const XtermCase& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    EmulationRig rig(tt::kXterm, c.columns, c.rows);
    rig.Feed(c.in);
    for (const auto& [number, text] : c.lines) {
      EXPECT_EQ(Utf8Line(rig, number), text) << "line " << number;
    }
    if (c.cursor) {
      EXPECT_EQ(rig.Cursor().column, c.cursor->column) << "cursor column";
      EXPECT_EQ(rig.Cursor().line, c.cursor->line) << "cursor line";
    }
    if (c.sent) {
      EXPECT_EQ(rig.line.sent, *c.sent) << "sent back";
    }
    for (const PenAt& p : c.pens) {
      const uc::Pen pen = rig.screen.GetCellPen(p.column, p.line);
      EXPECT_EQ(uc::ForeOf(pen), p.fore) << "foreground at " << p.column << "," << p.line;
      EXPECT_EQ(uc::BackOf(pen), p.back) << "background at " << p.column << "," << p.line;
    }
    for (const StyleAt& s : c.styles) {
      EXPECT_EQ(int{rig.screen.GetCellStyle(s.column, s.line)}, int{s.style})
          << "style at " << s.column << "," << s.line;
      EXPECT_EQ(int{rig.Attr(s.column, s.line)}, int{s.attr})
          << "attr at " << s.column << "," << s.line;
    }
  }
}

constexpr uc::PenColour kDefault = uc::kDefaultColour;
constexpr uc::PenColour Pal(int n) { return uc::Palette(n); }

TEST(XtermTypeTest, ItsProfileNamesItAndTellsTelnetXterm256color) {
  const EmulationRig rig;
  const TerminalProfile& profile = rig.em.Families().Profile(tt::kXterm, false);
  EXPECT_EQ(profile.displayName, "xterm");
  EXPECT_EQ(profile.titleLabel, "xterm:");
  EXPECT_EQ(profile.telnetName, "xterm-256color");
  EXPECT_TRUE(profile.display.unicodeCells);
  EXPECT_EQ(rig.em.Families().ProfileForKeyword("XTERM"), &profile);
}

TEST(XtermTypeTest, EnteringGivesUnicodeCellsAndLeavingGivesThemUpKeepingTheText) {
  EmulationRig rig(tt::kVt100);
  rig.Feed("caf\xe9");  // Windows-1252 on the VT100
  rig.em.SelectTerminalType(tt::kXterm);
  EXPECT_TRUE(rig.screen.UnicodeCells());
  EXPECT_EQ(Utf8Line(rig, 1), "caf\xc3\xa9");
  rig.Feed("\r\n\xe2\x9c\x93");
  rig.em.SelectTerminalType(tt::kVt100);
  EXPECT_FALSE(rig.screen.UnicodeCells());
  EXPECT_EQ(rig.Text(1), "caf\xe9");
  EXPECT_EQ(rig.Text(2), "?");  // a character without a Windows-1252 form
}

const std::string kRow80(80, 'x');

TEST(XtermUtf8Test, TextDecodesIntoUnicodeCells) {
  RunXtermCases({
      {.name = "two- and three-byte characters", .in = "h\xc3\xa9llo \xe2\x9c\x93",
       .lines = {{1, "h\xc3\xa9llo \xe2\x9c\x93"}}, .cursor = CellPosition{8, 1}},
      {.name = "a four-byte character", .in = "\xf0\x9f\x98\x80!",
       .lines = {{1, "\xf0\x9f\x98\x80!"}}, .cursor = CellPosition{4, 1}},
      {.name = "a wide character takes two cells", .in = "\xe4\xb8\xad\xe6\x96\x87x",
       .lines = {{1, "\xe4\xb8\xad\xe6\x96\x87x"}}, .cursor = CellPosition{6, 1}},
      {.name = "a combining mark joins the character before it", .in = "e\xcc\x81x",
       .lines = {{1, "e\xcc\x81x"}}, .cursor = CellPosition{3, 1}},
      {.name = "a combining mark at the start of the screen is dropped", .in = "\xcc\x81x",
       .lines = {{1, "x"}}, .cursor = CellPosition{2, 1}},
      {.name = "a mark after a character in the last column joins it",
       .in = std::string(79, ' ') + "e\xcc\x81",
       .lines = {{1, std::string(79, ' ') + "e\xcc\x81"}}, .cursor = CellPosition{80, 1}},
      {.name = "a bad byte is U+FFFD and the next byte is read afresh", .in = "a\xff" "b",
       .lines = {{1, "a\xef\xbf\xbd" "b"}}},
      {.name = "a broken sequence is one U+FFFD, the breaking byte kept", .in = "\xe2\x9c" "b",
       .lines = {{1, "\xef\xbf\xbd" "b"}}},
      {.name = "a broken sequence before an escape keeps the escape",
       .in = "\xe2\x1b[2Cx", .lines = {{1, "\xef\xbf\xbd  x"}}},
      {.name = "an overlong form is refused byte by byte", .in = "\xc0\xaf" "b",
       .lines = {{1, "\xef\xbf\xbd\xef\xbf\xbd" "b"}}},
      {.name = "a surrogate's encoding is refused", .in = "\xed\xa0\x80" "b",
       .lines = {{1, "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd" "b"}}},
      {.name = "a C1 control in UTF-8 is not shown", .in = "a\xc2\x9b" "b", .lines = {{1, "ab"}}},
      {.name = "a wide character that does not fit wraps whole",
       .in = std::string(79, '.') + "\xe4\xb8\xad",
       .lines = {{1, std::string(79, '.')}, {2, "\xe4\xb8\xad"}}, .cursor = CellPosition{3, 2}},
      {.name = "a wide character without autowrap writes over the last two columns",
       .in = "\x1b[?7l" + std::string(80, '.') + "\xe4\xb8\xad",
       .lines = {{1, std::string(78, '.') + "\xe4\xb8\xad"}}, .cursor = CellPosition{80, 1}},
      {.name = "writing over half a wide character blanks the other half",
       .in = "\xe4\xb8\xad\xe6\x96\x87\x1b[2Gx",
       .lines = {{1, " x\xe6\x96\x87"}}},
      {.name = "a full line wraps at the next character", .in = kRow80 + "y",
       .lines = {{1, kRow80}, {2, "y"}}, .cursor = CellPosition{2, 2}},
  });
}

TEST(XtermUtf8Test, ACharacterSplitAcrossReadsIsWhole) {
  const std::string text = "\xe2\x9c\x93\xe4\xb8\xad\xf0\x9f\x98\x80";
  for (std::size_t cut = 1; cut < text.size(); ++cut) {
    SCOPED_TRACE(cut);
    EmulationRig rig(tt::kXterm);
    rig.Feed(text.substr(0, cut));
    rig.Feed(text.substr(cut));
    EXPECT_EQ(Utf8Line(rig, 1), text);
  }
}

TEST(XtermUtf8Test, WrappedLinesAreMarkedAndErasedLinesAreNot) {
  EmulationRig rig(tt::kXterm);
  rig.Feed(kRow80 + "yz\r\nshort");
  EXPECT_TRUE(rig.screen.LineWraps(1));
  EXPECT_FALSE(rig.screen.LineWraps(2));
  rig.Feed("\x1b[1;1H\x1b[K");
  EXPECT_FALSE(rig.screen.LineWraps(1));
}

TEST(XtermSequenceTest, ColoursAndRendition) {
  RunXtermCases({
      {.name = "the eight colours", .in = "\x1b[31;42mA",
       .pens = {{1, 1, Pal(1), Pal(2)}}},
      {.name = "bold keeps its colour", .in = "\x1b[1;34mA",
       .pens = {{1, 1, Pal(4), kDefault}}, .styles = {{1, 1, 0, kAttrHigh}}},
      {.name = "the bright colours", .in = "\x1b[91;102mA\x1b[97;107mB",
       .pens = {{1, 1, Pal(9), Pal(10)}, {2, 1, Pal(15), Pal(15)}}},
      {.name = "256 colours", .in = "\x1b[38;5;208;48;5;17mA",
       .pens = {{1, 1, Pal(208), Pal(17)}}},
      {.name = "24-bit colours", .in = "\x1b[38;2;1;2;3;48;2;250;251;252mA",
       .pens = {{1, 1, uc::Direct(1, 2, 3), uc::Direct(250, 251, 252)}}},
      {.name = "colon forms", .in = "\x1b[38:2::10:20:30;48:5:99mA",
       .pens = {{1, 1, uc::Direct(10, 20, 30), Pal(99)}}},
      {.name = "a colour part missing sets nothing", .in = "\x1b[31m\x1b[38;5mA",
       .pens = {{1, 1, Pal(1), kDefault}}},
      {.name = "default colours", .in = "\x1b[31;41m\x1b[39;49mA",
       .pens = {{1, 1, kDefault, kDefault}}},
      {.name = "reset", .in = "\x1b[1;3;9;31m\x1b[mA",
       .pens = {{1, 1, kDefault, kDefault}}, .styles = {{1, 1, 0, 0}}},
      {.name = "italic and strike-out", .in = "\x1b[3mA\x1b[9mB\x1b[23;29mC",
       .styles = {{1, 1, uc::kStyleItalic, 0},
                  {2, 1, uc::kStyleItalic | uc::kStyleStrike, 0},
                  {3, 1, 0, 0}}},
      {.name = "underline, reverse, blink", .in = "\x1b[4;7;5mA",
       .styles = {{1, 1, 0, kAttrUnderline | kAttrReverse | kAttrDim}}},
      {.name = "an erasure takes the background", .in = "\x1b[44m\x1b[2J",
       .pens = {{40, 12, kDefault, Pal(4)}}},
      {.name = "erasing characters takes the background", .in = "abc\x1b[41m\x1b[1G\x1b[2X",
       .lines = {{1, "  c"}}, .pens = {{1, 1, kDefault, Pal(1)}, {3, 1, kDefault, kDefault}}},
  });
}

TEST(XtermSequenceTest, CursorMovesAndEditing) {
  RunXtermCases({
      {.name = "CUP", .in = "\x1b[5;10Hx", .lines = {{5, "         x"}}},
      {.name = "VPA keeps the column", .in = "\x1b[1;7H\x1b[9dx", .lines = {{9, "      x"}}},
      {.name = "HPA keeps the line", .in = "\x1b[3;1H\x1b[12Gx", .lines = {{3, "           x"}}},
      {.name = "HPA with a backquote", .in = "\x1b[4`x", .lines = {{1, "   x"}}},
      {.name = "CHT", .in = "\x1b[2Ix", .cursor = CellPosition{18, 1}},
      {.name = "CBT", .in = "\x1b[1;30H\x1b[2Zx", .cursor = CellPosition{18, 1}},
      {.name = "CBT stops at column 1", .in = "\x1b[1;5H\x1b[9Zx", .cursor = CellPosition{2, 1}},
      {.name = "ECH erases without moving", .in = "abcdef\x1b[1G\x1b[3X",
       .lines = {{1, "   def"}}, .cursor = CellPosition{1, 1}},
      {.name = "ECH stops at the line's end", .in = "\x1b[1;79H\x1b[9Xab", .lines = {{2, ""}}},
      {.name = "REP repeats the last character", .in = "ab\x1b[3b", .lines = {{1, "abbbb"}}},
      {.name = "REP of a wide character", .in = "\xe4\xb8\xad\x1b[2b",
       .lines = {{1, "\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad"}}, .cursor = CellPosition{7, 1}},
      {.name = "SU scrolls up and leaves the cursor", .in = "1\r\n2\r\n3\x1b[2S",
       .lines = {{1, "3"}, {2, ""}}, .cursor = CellPosition{2, 3}},
      {.name = "SD scrolls down", .in = "1\r\n2\x1b[1T", .lines = {{1, ""}, {2, "1"}, {3, "2"}}},
      {.name = "SU within the region", .in = "1\r\n2\r\n3\r\n4\x1b[2;3r\x1b[1S",
       .lines = {{1, "1"}, {2, "3"}, {3, ""}, {4, "4"}}},
      {.name = "ICH with wide characters", .in = "a\xe4\xb8\xad" "b\x1b[1G\x1b[1@",
       .lines = {{1, " a\xe4\xb8\xad" "b"}}},
      {.name = "DCH through a wide character blanks it", .in = "a\xe4\xb8\xad" "b\x1b[1;3H\x1b[1P",
       .lines = {{1, "a b"}}},
  });
}

TEST(XtermSequenceTest, AlternateScreens) {
  RunXtermCases({
      {.name = "1049 saves the cursor, clears, and brings both back",
       .in = "main\x1b[?1049h\x1b[2;2Halt\x1b[?1049l!",
       .lines = {{1, "main!"}, {2, ""}}, .cursor = CellPosition{6, 1}},
      {.name = "1049's screen starts blank", .in = "main\x1b[?1049h",
       .lines = {{1, ""}}},
      {.name = "47 keeps the cursor where it is", .in = "main\x1b[?47h\x1b[3;3Hx\x1b[?47l!",
       .lines = {{1, "main"}, {3, "   !"}}},
      {.name = "1047 the same", .in = "ab\x1b[?1047hzz\x1b[?1047l", .lines = {{1, "ab"}}},
      {.name = "switching twice is switching once", .in = "a\x1b[?1049h\x1b[?1049hb\x1b[?1049l",
       .lines = {{1, "a"}}},
      {.name = "the mode is reported", .in = "\x1b[?1049h\x1b[?1049$p",
       .sent = "\x1b[?1049;1$y"},
  });
}

TEST(XtermSequenceTest, Answers) {
  RunXtermCases({
      {.name = "DA", .in = "\x1b[c", .sent = "\x1b[?64;1;2;6;9;15;18;22c"},
      {.name = "DA with 0", .in = "\x1b[0c", .sent = "\x1b[?64;1;2;6;9;15;18;22c"},
      {.name = "DA2", .in = "\x1b[>c", .sent = "\x1b[>41;379;0c"},
      {.name = "DSR", .in = "\x1b[5n", .sent = "\x1b[0n"},
      {.name = "CPR", .in = "\x1b[3;7H\x1b[6n", .sent = "\x1b[3;7R"},
      {.name = "the window's size", .in = "\x1b[18t", .sent = "\x1b[8;24;80t"},
      {.name = "no answer to a window move", .in = "\x1b[3;10;10t", .sent = ""},
      {.name = "DECRQM of an unknown mode", .in = "\x1b[?4242$p", .sent = "\x1b[?4242;0$y"},
      {.name = "bracketed paste reported", .in = "\x1b[?2004h\x1b[?2004$p",
       .sent = "\x1b[?2004;1$y"},
  });
}

TEST(XtermSequenceTest, ModesAreKept) {
  struct Case {
    std::string_view name;
    std::string_view in;
    bool XtermModes::*flag;
  };
  const Case cases[] = {
      {"bracketed paste", "\x1b[?2004h", &XtermModes::bracketedPaste},
      {"focus events", "\x1b[?1004h", &XtermModes::focusEvents},
      {"application cursor keys", "\x1b[?1h", &XtermModes::cursorKeysApplication},
      {"application keypad", "\x1b=", &XtermModes::keypadApplication},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    EmulationRig rig(tt::kXterm);
    const XtermModes& modes = rig.receive.families().Xterm().parser().Modes();
    rig.Feed(c.in);
    EXPECT_TRUE(modes.*c.flag);
  }
  EmulationRig rig(tt::kXterm);
  const XtermModes& modes = rig.receive.families().Xterm().parser().Modes();
  rig.Feed("\x1b[?1002h\x1b[?1006h");
  EXPECT_EQ(modes.mouse, MouseTracking::Drags);
  EXPECT_EQ(modes.encoding, MouseEncoding::Sgr);
  rig.Feed("\x1b[?1000h");
  EXPECT_EQ(modes.mouse, MouseTracking::Buttons);
  rig.Feed("\x1b[?1000l");
  EXPECT_EQ(modes.mouse, MouseTracking::Off);
  rig.Feed("\x1b[5 q");
  EXPECT_EQ(modes.cursorStyle, 5);
}

TEST(XtermSequenceTest, TitlesAreKeptWithoutControlsAndNeverPrinted) {
  EmulationRig rig(tt::kXterm);
  const XtermParser& parser = rig.receive.families().Xterm().parser();
  rig.Feed("\x1b]0;h\xc3\xa9llo\x07" "a\x1b]2;second\x1b\\b");
  EXPECT_EQ(parser.Title(), "second");
  EXPECT_EQ(Utf8Line(rig, 1), "ab");
  rig.Feed("\x1b]2;x\x1b[31my\x07");  // ESC ends the string and starts its escape
  EXPECT_EQ(parser.Title(), "x");
  rig.Feed("\x1b]2;" + std::string(1000, 't') + "\x07");
  EXPECT_EQ(parser.Title().size(), XtermParser::kMaxTitle);
  // The status line shows it in its bytes, cut short.
  rig.Feed("\x1b]2;caf\xc3\xa9 \xe2\x9c\x93\x07");
  std::string words;
  rig.receive.families().Xterm().StatusWords(words);
  EXPECT_EQ(words, "caf\xe9 ?");
  rig.Feed("\x1b]2;" + std::string(100, 'x') + "\x07");
  words.clear();
  rig.receive.families().Xterm().StatusWords(words);
  EXPECT_EQ(words, std::string(40, 'x'));
}

// The clipboard write of OSC 52 reaches the link; the link decides whether the user allows it.
TEST(XtermSequenceTest, Osc52WritesGoToTheLinkAndAQueryIsNeverAnswered) {
  struct ClipboardLinks final : XtermLinks {
    std::vector<std::string> written;
    void WriteClipboard(std::string_view text) override { written.emplace_back(text); }
  } links;
  EmulationRig rig(tt::kXterm);
  rig.receive.families().Xterm().SetLinks(&links);
  rig.Feed("\x1b]52;c;aGVsbG8=\x07\x1b]52;c;?\x07");
  EXPECT_EQ(links.written, (std::vector<std::string>{"hello"}));
  EXPECT_EQ(rig.line.sent, "");
}

TEST(XtermSequenceTest, SavedCursorKeepsThePenAndTheCharacterSet) {
  RunXtermCases({
      {.name = "DECSC and DECRC", .in = "\x1b[32m\x1b(0\x1b" "7\x1b[m\x1b(B\x1b[5;5H\x1b" "8q",
       .lines = {{1, "\xe2\x94\x80"}}, .pens = {{1, 1, Pal(2), kDefault}}},
      {.name = "DEC graphics in Unicode", .in = "\x1b(0lqk\x1b(Bx",
       .lines = {{1, "\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90x"}}},
  });
}

}  // namespace
}  // namespace zel
