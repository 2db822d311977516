/*
 * Feeds DKU byte streams to an emulation rig and checks what they leave on the screen, at the
 * cursor, in the cell attributes and on the line back to the host. Tables of EmulationCase go
 * through test::RunCases; ModeCase tables go through RunModeCases, which also compares emulation
 * state and the ordered session events before it passes the screen checks to test::CheckCase.
 * Single tests cover cell fields, the action marker and dump line breaks. The last test takes the
 * same bytes as runs and one at a time and demands equal end states.
 */
#include "emulation/dku_parser.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/emulation_cases.h"
#include "support/emulation_fixture.h"

namespace zel {
namespace {

namespace tt = terminal_types;
using test::EmulationCase;
using test::EmulationRig;

// ModeCase falls back to this type. k7001 serves for behaviour both types share and for switching
// from one to the other.
constexpr int kDku = tt::kDku7102;
constexpr int k7001 = tt::kDku7001;

// The long device attributes of an 80 x 24 screen, then the terminator twice.
const std::string kFullAttributes =
    "\x1bP<q25:1;3:4:5:6:7;1:2:20;4:=:18:<0:?=;0;0:K:5:H:L:6:Z:3:R:>:U;25:1:5:80:24:1;\x1b\\"
    "\x11\x11";
// An x in a column of line 1, as the line reads.
const std::string kXAt17 = std::string(16, ' ') + "x";
// With the stops up to column 81 cleared, HT on an 80-column screen finds none and stops in column
// 80, so 79 blanks come before the x.
const std::string kXAt80 = std::string(79, ' ') + "x";
// Default stops stand at 1, 9, 17 and so on, eight columns apart. Clearing reaches column 81,
// itself a stop (10 * 8 + 1), so on a 132-column screen the next one left is 11 * 8 + 1 = 89.
const std::string kXAt89 = std::string(88, ' ') + "x";
const std::string kFullLine = std::string(80, 'x');
const std::string kFullLineAndOne = kFullLine + "y";
// In the CSI P case Y stands in column 79 and Z in 80. Deleting the Y pulls the Z to 79, hence 78
// blanks before it.
const std::string kZAt79 = std::string(78, ' ') + "Z";

// Some literals are split after a hex escape because such an escape takes in every hex digit that
// follows. SO and then an a must be two literals, or the a would become part of the number.
TEST(DkuTest, ControlBytes) {
  const EmulationCase cases[] = {
      {.name = "CR and LF", .in = "ab\r\ncd", .type = kDku, .lines = {{1, "ab"}, {2, "cd"}}},
      {.name = "LF alone keeps the column", .in = "ab\ncd", .type = kDku, .lines = {{2, "  cd"}}},
      {.name = "HT to the next stop", .in = "\tx", .type = kDku, .lines = {{1, "        x"}}},
      {.name = "BS at column 1 goes to the end of the line above", .in = "\r\nab\r\b",
       .type = kDku, .cursor = CellPosition{80, 1}},
      {.name = "BS at the top left goes to the end of the last line", .in = "\b", .type = kDku,
       .cursor = CellPosition{80, 24}},
      {.name = "FF clears the screen and keeps the cursor's column on line 1",
       .in = "abc\r\ndefg\x0c", .type = kDku, .lines = {{1, ""}, {2, ""}},
       .cursor = CellPosition{5, 1}},
      {.name = "FF brings back the default tab stops", .in = "\x1b[2g\x0c\r\tx", .type = kDku,
       .lines = {{1, "        x"}}},
      {.name = "FF ends line graphics", .in = "\x0e\x0cq", .type = kDku,
       .attrs = {{1, 1, 0}}},
      {.name = "SO and SI switch line graphics", .in = "\x0e" "a\x0f" "b", .type = kDku,
       .attrs = {{1, 1, kAttrLineGraphics}, {2, 1, 0}}},
      {.name = "US is shown", .in = "a\x1f" "b", .type = kDku, .lines = {{1, "a\x1f" "b"}}},
      {.name = "DEL is shown", .in = "a\x7f" "b", .type = kDku, .lines = {{1, "a\x7f" "b"}}},
      {.name = "other control bytes do nothing", .in = "a\x01\x04\x05\x11\x13" "b",
       .type = kDku, .lines = {{1, "ab"}}, .sent = ""},
      {.name = "a full line wraps to the next", .in = kFullLineAndOne, .type = kDku,
       .lines = {{1, kFullLine}, {2, "y"}}},
      {.name = "DKU7001 the same", .in = "ab\r\n\tc\b\bd", .type = k7001,
       .lines = {{1, "ab"}, {2, "       dc"}}},
  };
  test::RunCases(cases);
}

// ESC commands end with their letter, except ESC f, which takes two more bytes, and the ignored
// sequences opened by ESC P, ESC 5 and ESC 0, which run until an s or until ten bytes have been
// swallowed.
TEST(DkuTest, EscapeCommands) {
  const EmulationCase cases[] = {
      {.name = "ESC A on line 1 wraps to the last line", .in = "\x1b" "A", .type = kDku,
       .cursor = CellPosition{1, 24}},
      {.name = "ESC B on the last line wraps to line 1", .in = "\x1b" "f 7\x1b" "B", .type = kDku,
       .cursor = CellPosition{1, 1}},
      {.name = "ESC C on the last column goes to the next line", .in = "\x1b" "fo \x1b" "C",
       .type = kDku, .cursor = CellPosition{1, 2}},
      {.name = "ESC D at the top left goes to the end of the last line", .in = "\x1b" "D",
       .type = kDku, .cursor = CellPosition{80, 24}},
      {.name = "ESC H homes", .in = "abc\x1bHX", .type = kDku, .lines = {{1, "Xbc"}}},
      {.name = "ESC J erases to the end of the screen", .in = "abc\r\ndef\x1b" "f\" \x1bJ",
       .type = kDku, .lines = {{1, "ab"}, {2, ""}}, .cursor = CellPosition{3, 1}},
      {.name = "ESC K erases to the end of the line", .in = "abc\r\ndef\x1b" "f\" \x1bK",
       .type = kDku, .lines = {{1, "ab"}, {2, "def"}}},
      {.name = "ESC c resets and clears", .in = "\x1b[2gabc\x1b" "c\tx", .type = kDku,
       .lines = {{1, "        x"}}},
      {.name = "ESC e ends line graphics", .in = "\x0e" "a\x1b" "eb", .type = kDku,
       .attrs = {{1, 1, kAttrLineGraphics}, {2, 1, 0}}},
      {.name = "ESC f with two blanks homes", .in = "abc\x1b" "f  X", .type = kDku,
       .lines = {{1, "Xbc"}}},
      {.name = "ESC f: column first, each 31 above", .in = "\x1b" "f*!X", .type = kDku,
       .lines = {{2, "          X"}}, .cursor = CellPosition{12, 2}},
      {.name = "ESC f: a control byte gives 1", .in = "\x1b" "f\x05*X", .type = kDku,
       .lines = {{11, "X"}}},
      {.name = "ESC f: values past the screen give 1", .in = "\x1b" "f\x7f\x7fX", .type = kDku,
       .cursor = CellPosition{2, 1}},
      {.name = "ESC n answers ETX", .in = "\x1bn", .type = kDku, .sent = "\x03"},
      {.name = "ESC ` clears and homes", .in = "abc\r\ndef\x1b`", .type = kDku,
       .lines = {{1, ""}, {2, ""}}, .cursor = CellPosition{1, 1}},
      {.name = "ignored commands", .in = "\x1b\x02\x1b\x03\x1b<\x1b" "b\x1bk\x1b\\ok", .type = kDku,
       .lines = {{1, "ok"}}},
      {.name = "unknown commands are shown", .in = "\x1bxA", .type = kDku, .lines = {{1, "\x1bxA"}}},
      {.name = "VIP field attributes are shown", .in = "\x1bsU", .type = kDku,
       .lines = {{1, "\x1bsU"}}},
      {.name = "ESC P is swallowed up to s", .in = "\x1bP1;2;3sok", .type = kDku,
       .lines = {{1, "ok"}}},
      {.name = "ESC 5 is swallowed up to s", .in = "\x1b" "5abcsok", .type = kDku,
       .lines = {{1, "ok"}}},
      {.name = "an ignored sequence ends after ten bytes", .in = "\x1bP0123456789ok",
       .type = kDku, .lines = {{1, "ok"}}},
      {.name = "control bytes inside an ignored sequence are swallowed", .in = "\x1b" "0\r\n\x1bsok",
       .type = kDku, .lines = {{1, "ok"}}, .cursor = CellPosition{3, 1}},
  };
  test::RunCases(cases);
}

// CSI parameters are not split at semicolons for the editing commands: the digits are joined into
// one number. CSI f does tell line from column, and there the line comes first, the reverse of ESC
// f.
TEST(DkuTest, ControlSequences) {
  const EmulationCase cases[] = {
      {.name = "cursor moves take one step whatever the parameter", .in = "\x1b[5B\x1b[3C",
       .type = kDku, .cursor = CellPosition{2, 2}},
      {.name = "CSI A on line 1 wraps to the last line", .in = "\x1b[A", .type = kDku,
       .cursor = CellPosition{1, 24}},
      {.name = "CSI D at column 1 goes to the line above", .in = "\r\n\x1b[D", .type = kDku,
       .cursor = CellPosition{80, 1}},
      {.name = "CSI H homes whatever the parameters", .in = "abc\x1b[5;5HX", .type = kDku,
       .lines = {{1, "Xbc"}}},
      {.name = "CSI J erases to the end of the screen", .in = "abc\r\ndef\x1b" "f\" \x1b[J",
       .type = kDku, .lines = {{1, "ab"}, {2, ""}}},
      {.name = "CSI 0 J the same", .in = "abc\r\ndef\x1b" "f\" \x1b[0J", .type = kDku,
       .lines = {{1, "ab"}, {2, ""}}},
      {.name = "CSI 2 J erases the screen and keeps the cursor",
       .in = "abc\r\ndef\x1b" "f\"!\x1b[2J", .type = kDku, .lines = {{1, ""}, {2, ""}},
       .cursor = CellPosition{3, 2}},
      {.name = "CSI 1 J does nothing", .in = "abc\r\ndef\x1b" "f\" \x1b[1J", .type = kDku,
       .lines = {{1, "abc"}, {2, "def"}}},
      {.name = "CSI N as CSI J", .in = "abc\r\ndef\x1b" "f\"!\x1b[2N", .type = kDku,
       .lines = {{1, ""}, {2, ""}}, .cursor = CellPosition{3, 2}},
      {.name = "CSI K erases to the end of the line", .in = "abcdef\x1b" "f\" \x1b[K", .type = kDku,
       .lines = {{1, "ab"}}},
      {.name = "CSI 2 K erases the line and keeps the cursor", .in = "abcdef\r\nxy\x1b" "f\" \x1b[2K",
       .type = kDku, .lines = {{1, ""}, {2, "xy"}}, .cursor = CellPosition{3, 1}},
      {.name = "CSI 1 K does nothing", .in = "abcdef\x1b" "f\" \x1b[1K", .type = kDku,
       .lines = {{1, "abcdef"}}},
      {.name = "CSI 3 L inserts three lines", .in = "a\r\nb\x1b" "f  \x1b[3L", .type = kDku,
       .lines = {{1, ""}, {3, ""}, {4, "a"}, {5, "b"}}, .cursor = CellPosition{1, 1}},
      {.name = "CSI L inserts one", .in = "a\r\nb\x1b" "f  \x1b[L", .type = kDku,
       .lines = {{1, ""}, {2, "a"}, {3, "b"}}},
      {.name = "CSI ; L inserts none", .in = "a\r\nb\x1b" "f  \x1b[;L", .type = kDku,
       .lines = {{1, "a"}, {2, "b"}}},
      {.name = "the count is made of every digit", .in = "a\x1b" "f  \x1b[1;2L", .type = kDku,
       .lines = {{12, ""}, {13, "a"}}},
      {.name = "CSI L keeps the cursor's column", .in = "abc\x1b[L", .type = kDku,
       .lines = {{2, "abc"}}, .cursor = CellPosition{4, 1}},
      {.name = "CSI 2 M deletes two lines", .in = "a\r\nb\r\nc\x1b" "f  \x1b[2M", .type = kDku,
       .lines = {{1, "c"}, {2, ""}}},
      {.name = "CSI 3 P deletes three characters", .in = "abcdefgh\x1b" "f\" \x1b[3P",
       .type = kDku, .lines = {{1, "abfgh"}}, .cursor = CellPosition{3, 1}},
      {.name = "CSI P deletes one, a blank enters at the last column",
       .in = "\x1b" "fn YZ\x1b" "fn \x1b[P", .type = kDku,
       .lines = {{1, kZAt79}}, .attrs = {{80, 1, 0}}},
      {.name = "CSI 0 P deletes none", .in = "abc\x1b" "f  \x1b[0P", .type = kDku,
       .lines = {{1, "abc"}}},
      {.name = "CSI 5;10 f: line 5, column 10", .in = "\x1b[5;10fX", .type = kDku,
       .lines = {{5, "         X"}}, .cursor = CellPosition{11, 5}},
      {.name = "CSI 0;10 f does nothing", .in = "ab\x1b[0;10fX", .type = kDku,
       .lines = {{1, "abX"}}},
      {.name = "CSI 5 f does nothing", .in = "ab\x1b[5fX", .type = kDku, .lines = {{1, "abX"}}},
      {.name = "CSI ;10 f does nothing", .in = "ab\x1b[;10fX", .type = kDku,
       .lines = {{1, "abX"}}},
      {.name = "CSI f: a line past the screen gives 1", .in = "\r\n\x1b[25;10f", .type = kDku,
       .cursor = CellPosition{10, 1}},
      {.name = "CSI f: a column past the screen gives 1", .in = "\x1b[5;81f", .type = kDku,
       .cursor = CellPosition{1, 5}},
      {.name = "CSI f: the last cell", .in = "\x1b[24;80f", .type = kDku,
       .cursor = CellPosition{80, 24}},
      {.name = "CSI g clears the stop at the cursor", .in = "\x1b" "f( \x1b[g\r\tx", .type = kDku,
       .lines = {{1, kXAt17}}},
      {.name = "CSI 0 g the same", .in = "\x1b" "f( \x1b[0g\r\tx", .type = kDku,
       .lines = {{1, kXAt17}}},
      {.name = "CSI 2 g clears every stop: HT goes to the last column", .in = "\x1b[2g\tx",
       .type = kDku, .lines = {{1, kXAt80}}},
      {.name = "CSI 1 g the same", .in = "\x1b[1g\tx", .type = kDku,
       .lines = {{1, kXAt80}}},
      {.name = "clearing every stop keeps those past column 81", .in = "\x1b[2g\tx",
       .type = kDku, .lines = {{1, kXAt89}}, .columns = 132},
      {.name = "CSI m sets no attributes", .in = "\x1b[7;1;4ma", .type = kDku,
       .lines = {{1, "a"}}, .attrs = {{1, 1, 0}}},
      {.name = "nine parameter bytes are kept", .in = "a\x1b" "f  \x1b[000000003L", .type = kDku,
       .lines = {{4, "a"}}},
      {.name = "a tenth drops the sequence and what follows is text",
       .in = "a\x1b" "f  \x1b[0000000003L", .type = kDku, .lines = {{1, "L"}, {2, ""}}},
      {.name = "a control byte inside a sequence is a parameter byte", .in = "a\x1b" "f  \x1b[\r2L",
       .type = kDku, .lines = {{1, ""}, {3, "a"}}, .cursor = CellPosition{1, 1}},
      {.name = "an unknown final is a parameter byte", .in = "\x1b[5zB", .type = kDku,
       .cursor = CellPosition{1, 2}},
  };
  test::RunCases(cases);
}

// Answers to CSI c end with the current message terminator, so these cases cover two things at
// once: which form of the attributes is sent, and which terminator byte is in force at that
// moment.
TEST(DkuTest, DeviceAttributesAndTheMessageTerminator) {
  // A rig built as a DKU still has DC1 (0x11); going through the type switch is what makes it ETX
  // (0x03). The switch replaces DC1 but not a byte set by CSI p, which is why the star survives.
  // CSI p after the switch brings DC1 back. The long form reports 80 and 24 as part of its text,
  // while CSI ? 0 c reports the size of the rig, for example 132:30.
  const EmulationCase cases[] = {
      {.name = "CSI c with the start terminator DC1", .in = "\x1b[c", .type = kDku,
       .sent = "\x1b[25c\x11"},
      {.name = "CSI 0 c", .in = "\x1b[0c", .type = kDku, .sent = "\x1b[25c\x11"},
      {.name = "CSI ? c: the long form, then the terminator twice", .in = "\x1b[?c", .type = kDku,
       .sent = kFullAttributes},
      {.name = "CSI ? 9 c the same", .in = "\x1b[?9c", .type = kDku,
       .sent = kFullAttributes},
      {.name = "CSI ? 0 c: columns and lines", .in = "\x1b[?0c", .type = kDku,
       .sent = "\x1bP<0q25:1:80:24:1\x1b\\\x11"},
      {.name = "CSI ? 0 c on a 132 x 30 screen", .in = "\x1b[?0c", .type = kDku,
       .sent = "\x1bP<0q25:1:132:30:1\x1b\\\x11", .columns = 132, .rows = 30},
      {.name = "CSI ? 1 c: the terminator only", .in = "\x1b[?1c", .type = kDku, .sent = "\x11"},
      {.name = "CSI ? 2 c: the terminator only", .in = "\x1b[?2c", .type = kDku, .sent = "\x11"},
      {.name = "other CSI c: no answer", .in = "\x1b[5c\x1b[?5c\x1b[1c", .type = kDku, .sent = ""},
      {.name = "choosing a DKU type makes DC1 ETX", .in = "\x1b[?=h\x1b[c", .type = kDku,
       .sent = "\x1b[25c\x03"},
      {.name = "the DKU7001 chosen the same", .in = "\x1b[?=l\x1b[?0c", .type = kDku,
       .sent = "\x1bP<0q25:1:80:24:1\x1b\\\x03"},
      {.name = "CSI p sets the terminator from its parameter", .in = "\x1b[!p\x1b[c\x1b[?0c",
       .type = kDku, .sent = "\x1b[25c!\x1bP<0q25:1:80:24:1\x1b\\!"},
      {.name = "CSI p without a parameter sets DC1", .in = "\x1b[?=h\x1b[p\x1b[c", .type = kDku,
       .sent = "\x1b[25c\x11"},
      {.name = "a terminator the host set survives the type switch", .in = "\x1b[*p\x1b[?=h\x1b[c",
       .type = kDku, .sent = "\x1b[25c*"},
      {.name = "ESC n answers ETX whatever the terminator", .in = "\x1b[!p\x1bn", .type = kDku,
       .sent = "\x03"},
  };
  test::RunCases(cases);
}

// The modes and the type switch: what the host's CSI h and l leave in the emulation.
struct ModeCase {
  // Goes into the failure trace, as all cases of a table share one test.
  std::string_view name;
  // A view, so the bytes must outlive the case. Literals do.
  std::string_view in;
  int type = kDku;
  // Runs on the finished rig before the input is fed. It puts state away from its start value, so
  // that a command that switches something off has something to change.
  std::function<void(EmulationRig&)> before = {};
  // For this and the other optional fields nullopt means the value is not compared, so a case
  // names just the state it is about.
  std::optional<int> typeAfter = std::nullopt;
  std::optional<bool> localEcho = std::nullopt;
  std::optional<bool> insertMode = std::nullopt;
  std::optional<bool> rollMode = std::nullopt;
  std::optional<int> blockState = std::nullopt;
  // Unlike the optional fields this list is compared in every case: left empty, it demands that
  // the input caused no call on the session.
  std::vector<std::string_view> events = {};  // calls on the session, in this order
  // Line number, counted from 1, and the text expected there.
  std::vector<std::pair<int, std::string_view>> lines = {};
  std::optional<CellPosition> cursor = std::nullopt;
  std::vector<test::AttrAt> attrs = {};
};

// Builds a new rig for each case, so modes, tab stops and recorded events cannot leak from one
// case into the next.
void RunModeCases(std::span<const ModeCase> cases) {
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    EmulationRig rig(c.type);
    // Calling an empty std::function throws, hence the test first.
    if (c.before) c.before(rig);
    rig.Feed(c.in);
    // Read after the feed, and by reference, so the checks below see the final state.
    const EmulationState& st = rig.em.state;
    if (c.typeAfter) {
      EXPECT_EQ(rig.em.TerminalType(), *c.typeAfter);
    }
    if (c.localEcho) {
      EXPECT_EQ(st.localEcho, *c.localEcho) << "local echo";
    }
    if (c.insertMode) {
      EXPECT_EQ(st.insertMode, *c.insertMode) << "insert mode";
    }
    if (c.rollMode) {
      EXPECT_EQ(st.rollMode, *c.rollMode) << "roll mode";
    }
    if (c.blockState) {
      EXPECT_EQ(st.blockState, *c.blockState) << "block state";
    }
    // The views are copied into strings because the recorded list holds std::string and the two
    // vectors need the same type. Order and number of events both count: CSI = l and then CSI = h
    // must give RefreshStatusLine twice.
    EXPECT_EQ(rig.links.events, std::vector<std::string>(c.events.begin(), c.events.end()));
    // Text, cursor and attributes are left to the common checker, which gets the rig that has
    // already been fed.
    test::CheckCase({.name = c.name, .in = c.in, .lines = c.lines, .cursor = c.cursor, .attrs = c.attrs},
                    rig);
  }
}

TEST(DkuTest, Modes) {
  // Writes the fields directly rather than through commands, so it adds no session event to the
  // list that is compared later.
  const auto locked = [](EmulationRig& rig) {
    rig.em.state.blockState = block_states::kForm;
    rig.em.state.localEcho = true;
    rig.em.state.insertMode = true;
  };
  // Some side effects are easy to miss. CSI = h also clears the tab stops, so HT goes on to column
  // 80. Both CSI 18 h and CSI 18 l set a stop. A type switch ends line graphics: the q after SO
  // and CSI ? = h has attribute 0. "12;4" does not switch on modes 12 and 4 one after the other;
  // it changes nothing and causes no event.
  const std::vector<ModeCase> cases = {
      {.name = "CSI 12 h: local echo on", .in = "\x1b[12h", .localEcho = true,
       .events = {"RefreshStatusLine"}},
      {.name = "CSI 12 l: local echo off", .in = "\x1b[12l", .before = locked, .localEcho = false,
       .events = {"RefreshStatusLine"}},
      {.name = "CSI 4 h: insert mode on, the text still overwrites", .in = "abc\r\x1b[4hX",
       .insertMode = true, .events = {"RefreshStatusLine"}, .lines = {{1, "Xbc"}}},
      {.name = "CSI 4 l: insert mode off", .in = "\x1b[4l", .before = locked, .insertMode = false,
       .events = {"RefreshStatusLine"}},
      {.name = "CSI = l: roll off, a line feed on the last line stays",
       .in = "top\x1b[=l\x1b[24;1f\n", .rollMode = false, .events = {"RefreshStatusLine"},
       .lines = {{1, "top"}}, .cursor = CellPosition{1, 24}},
      {.name = "roll on by default: a line feed on the last line scrolls",
       .in = "top\x1b[24;1f\n", .rollMode = true, .events = {"RedrawButtons 1-24"},
       .lines = {{1, ""}}, .cursor = CellPosition{1, 24}},
      {.name = "CSI = h: roll on and every stop cleared", .in = "\x1b[=l\x1b[=h\tx",
       .rollMode = true, .events = {"RefreshStatusLine", "RefreshStatusLine"},
       .lines = {{1, kXAt80}}},
      {.name = "CSI > l: CHAR state", .in = "\x1b[>l", .before = locked,
       .blockState = block_states::kChar, .events = {"RefreshStatusLine"}},
      {.name = "CSI > h: nothing", .in = "\x1b[>h", .before = locked,
       .blockState = block_states::kForm, .events = {}},
      {.name = "CSI 18 h sets a stop at the cursor", .in = "\x1b[2g\x1b[1;17f\x1b[18h\r\tx",
       .lines = {{1, kXAt17}}},
      {.name = "CSI 18 l sets one too", .in = "\x1b[2g\x1b[1;17f\x1b[18l\r\tx",
       .lines = {{1, kXAt17}}},
      {.name = "CSI ? = h: the DKU7102", .in = "\x0e\x1b[?=hq", .type = k7001,
       .typeAfter = kDku,
       .events = {"StoreType 4", "RefreshMenuChecks", "MarkStatusLine", "RefreshStatusLine"},
       .attrs = {{1, 1, 0}}},
      {.name = "CSI ? = l: the DKU7001", .in = "\x0e\x1b[?=lq", .typeAfter = k7001,
       .events = {"StoreType 3", "RefreshMenuChecks", "MarkStatusLine", "RefreshStatusLine"},
       .attrs = {{1, 1, 0}}},
      {.name = "CSI ? > h and l: accepted, no effect", .in = "\x1b[?>h\x1b[?>lok",
       .before = locked, .typeAfter = kDku, .localEcho = true, .insertMode = true,
       .rollMode = true, .blockState = block_states::kForm, .events = {}, .lines = {{1, "ok"}}},
      {.name = "other parameters change nothing", .in = "\x1b[7h\x1b[12;4h\x1b[?4l\x1b[h",
       .localEcho = false, .insertMode = false, .rollMode = true, .events = {}},
  };
  RunModeCases(cases);
}

TEST(DkuTest, TextKeepsTheCellsItIsWrittenIntoAndErasingClearsThem) {
  // An underlined input field left by a VIP form: DKU text keeps its look and its field word,
  // and adds line graphics; erasing the line takes both away.
  EmulationRig rig(kDku);
  rig.screen.WriteAttrRun(kAttrUnderline, 1, 1, 4);
  rig.screen.WriteFieldRun(kFieldUnprotected, 1, 1, 4);
  rig.screen.WriteAttrRun(kAttrUnderline, 1, 2, 4);
  rig.screen.WriteFieldRun(kFieldUnprotected, 1, 2, 4);
  rig.Feed("ab\x0e" "cd\x0f" "ef\r\n\x1b[2K");
  EXPECT_EQ(rig.Text(1), "abcdef");
  EXPECT_EQ(int{rig.Attr(1, 1)}, int{kAttrUnderline});
  // Line graphics is added to the underline already in the cell, not written over it.
  EXPECT_EQ(int{rig.Attr(3, 1)}, int{kAttrUnderline | kAttrLineGraphics});
  // Column 5 has neither: it lies outside the run, and SI ended line graphics before the e.
  EXPECT_EQ(int{rig.Attr(5, 1)}, 0);
  EXPECT_TRUE(rig.screen.Unprotected(4, 1));
  EXPECT_FALSE(rig.screen.Unprotected(5, 1));
  EXPECT_EQ(int{rig.Attr(1, 2)}, 0);
  EXPECT_FALSE(rig.screen.Unprotected(1, 2));
}

TEST(DkuTest, BelBeepsAndTheActionMarkerIsHandedOn) {
  EmulationRig rig(kDku);
  // The action text starts after ESC % and ends at the 0x01 byte. Neither the markers nor the text
  // between them reaches the screen, so the b follows the a directly.
  rig.Feed("a\a\x1b%SEND x\x01" "b");
  EXPECT_EQ(rig.fake.windows.beeps, 1);
  // ASSERT rather than EXPECT, because the next lines index element 0 and must not run on an empty
  // list.
  ASSERT_EQ(rig.links.markedActions.size(), 1u);
  EXPECT_EQ(rig.links.markedActions[0].first, "SEND x");
  EXPECT_TRUE(rig.links.markedActions[0].second);
  EXPECT_EQ(rig.Text(1), "ab");
}

TEST(DkuTest, AddressingWritesTheDataDumpLineBreak) {
  EmulationRig rig(kDku);
  rig.Feed("\x1b[3;4f\x1b[3;9f\x1b" "f!!");
  EXPECT_EQ(rig.line.dumpLineBreaks, 2);  // to line 3, then to line 2; not within line 3
}

// A step takes what the line offers as one run; the outcome must be the one of taking the
// same bytes one a step.
TEST(DkuTest, RunsOfBytesGiveWhatSingleBytesGive) {
  // The screen size is part of the case because wrapping and scrolling decide where a run has to
  // be cut.
  struct Case {
    const char* name;
    int type;
    int columns, lines;
    std::string bytes;
  };
  std::string longText;
  // Characters from the exclamation mark (33) to the tilde (126), repeated. There is no blank, ESC
  // or control code among them, so the text opens no sequence by itself. 700 characters fill eight
  // lines of 80 and 60 cells of a ninth; on the 40 x 3 screen they scroll.
  for (int i = 0; i < 700; ++i) longText += static_cast<char>('!' + i % 94);
  // The inputs mix long text with bytes at which a run may not simply continue: controls,
  // sequences, answers, a type switch, the last column. For example six letters from column 75 end
  // exactly in column 80, and a seventh has to wrap.
  const Case cases[] = {
      {"text wrapping at the last column", kDku, 80, 24, longText + "\r\n" + longText},
      {"text on a narrow screen", k7001, 40, 3, longText + "\r\nab\bc\a\x7f\x1f" + longText},
      {"addressed text and line graphics", kDku, 80, 24,
       "\x1b[3;4fab\x0e&**,\x0f\x1b" "f*!cd" + longText + "\x1b[2J\x1b[1;1ftop"},
      {"editing", kDku, 80, 24,
       longText.substr(0, 300) + "\x1b[5;1f\x1b[3L\x1b[2M\x1b[4P\x1b[K\x1b[2K\x1b[J" + longText},
      {"tabs", kDku, 80, 24, "\x1b[2g\x1b[1;20f\x1b[18h\rCode\tItem\t" + longText},
      {"ignored and dropped sequences", kDku, 80, 24,
       "\x1bPxyz\x1bs" "a\x1b" "5" + longText.substr(0, 20) + "\x1b[0123456789H" + longText},
      {"answers and the type switch mid-run", k7001, 80, 24,
       "ab\x1b[c\x1b[?=hcd\x1b[?c\x1b[?0c\x1bn\x1b[?=l" + longText},
      {"resets", kDku, 80, 24, "abc\x0c" "def\x1b" "cgh\x1b`" + longText},
      {"an action marker stops the run", kDku, 80, 24, "before\x1b%after" + longText.substr(0, 50)},
      {"NUL bytes inside text and sequences", kDku, 80, 24,
       std::string("ab\0c\x1b[\0" "5;7f\0xy\x1b" "f\0!!z", 18) + longText},
      {"text before a control byte, up to and past the last column", kDku, 80, 24,
       "\x1b[1;75fabcdef\x1b[K\x1b[2;75fabcdefg\x1b[K\x1b[3;80fz\r\n" + longText.substr(0, 81) +
           "\x1b[m~x\x7f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The tilde comes up in longText once in every 94 characters, so the table entry set below
    // interrupts long runs of text as well as short ones.
    ReceiveTable table;
    table.bytes['~'] = 0x01;  // a text byte shown as a control byte
    // Equality must hold for both values of the flag, with the same bytes, table and screen size.
    for (const bool heldFromTheStart : {true, false}) {
      const auto [runs, single] = test::RunAndSingleByteStates(c.type, c.columns, c.lines,
                                                               c.bytes, table, heldFromTheStart);
      EXPECT_EQ(runs, single);
    }
  }
}

}  // namespace
}  // namespace zel
