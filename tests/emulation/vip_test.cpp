#include "emulation/vip_parser.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/emulation_cases.h"
#include "support/emulation_fixture.h"
#include "support/vip_forms.h"

namespace zel {
namespace {

namespace tt = terminal_types;
namespace bs = block_states;
using test::AttrAt;
using test::EmulationCase;
using test::EmulationRig;
using test::vip::At;
using test::vip::Field;
using test::vip::kFormState;
using test::vip::Text;

constexpr int kVip7200 = tt::kVip7200;
constexpr int kVip7800 = tt::kVip7800;
constexpr std::uint16_t kU = kFieldUnprotected;
constexpr std::uint16_t kDimField = kFieldUnprotected | kFieldDim;
constexpr std::uint8_t kD = kAttrUnderline;

// The VIP7800's answer to ENQ, ESC ENQ and ESC Z with local echo off.
constexpr std::string_view kVip7800Id = "\x1b[y7800    C";

// The field word of a cell.
struct FieldWordAt {
  int column;
  int line;
  std::uint16_t word;
};

// A case: host bytes in, then the screen, the field plane, what was sent, and the modes.
struct VipCase {
  std::string name;
  std::string in;
  // Cases that say nothing about the type run on the VIP7800.
  int type = kVip7800;
  std::vector<std::pair<int, std::string>> lines = {};
  std::optional<CellPosition> cursor = std::nullopt;
  std::optional<std::string> sent = std::nullopt;
  std::vector<AttrAt> attrs = {};
  std::vector<FieldWordAt> fields = {};
  std::optional<int> blockState = std::nullopt;
  std::optional<bool> locked = std::nullopt;
  std::optional<bool> insert = std::nullopt;
  std::optional<bool> echo = std::nullopt;
  std::optional<bool> roll = std::nullopt;
  std::optional<CellPosition> fieldCursor = std::nullopt;
  std::optional<int> beeps = std::nullopt;
};

void RunVipCases(const std::vector<VipCase>& cases) {
  for (const VipCase& c : cases) {
    SCOPED_TRACE(c.name);
    EmulationRig rig(c.type);
    rig.Feed(c.in);
    // These views point into the strings of the case, which outlives them; only the container
    // changes, to the form that EmulationCase takes.
    std::vector<std::pair<int, std::string_view>> lines;
    for (const auto& [number, text] : c.lines) lines.emplace_back(number, text);
    EmulationCase base{.name = c.name, .in = c.in, .type = c.type, .lines = lines,
                       .cursor = c.cursor, .attrs = c.attrs};
    // Without an expected answer the member keeps the default that EmulationCase gives it.
    if (c.sent) base.sent = *c.sent;
    test::CheckCase(base, rig);
    for (const FieldWordAt& f : c.fields) {
      EXPECT_EQ(rig.screen.GetFieldWord(f.column, f.line), f.word) << "field word at " << f.column << "," << f.line;
    }
    const EmulationState& st = rig.em.state;
    if (c.blockState) {
      EXPECT_EQ(st.blockState, *c.blockState) << "block state";
    }
    if (c.locked) {
      EXPECT_EQ(st.keyboardLocked, *c.locked) << "keyboard locked";
    }
    if (c.insert) {
      EXPECT_EQ(st.insertMode, *c.insert) << "insert mode";
    }
    if (c.echo) {
      EXPECT_EQ(st.localEcho, *c.echo) << "local echo";
    }
    if (c.roll) {
      EXPECT_EQ(st.rollMode, *c.roll) << "roll mode";
    }
    if (c.fieldCursor) {
      EXPECT_EQ(rig.receive.families().Vip().fieldCursor, *c.fieldCursor) << "field cursor";
    }
    if (c.beeps) {
      EXPECT_EQ(rig.fake.windows.beeps, *c.beeps) << "beeps";
    }
  }
}

// Leading blanks have to be spelled out in expected lines. Trailing ones do not: a line holding
// only "top" is expected as "top", and an empty line as "".
std::string Spaces(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

TEST(VipParserTest, CursorAddressing) {
  RunVipCases({
      {.name = "ESC f with two blanks homes", .in = "abc\x1b" "f  X", .lines = {{1, "Xbc"}},
       .cursor = CellPosition{2, 1}},
      {.name = "column byte first: 0x2A 0x21 is column 11, line 2", .in = "\x1b" "f*!X",
       .lines = {{2, Spaces(10) + "X"}}, .cursor = CellPosition{12, 2}},
      {.name = "bytes below 0x20 give 1", .in = "\x1b" "f\x05\x06X", .lines = {{1, "X"}}},
      {.name = "values past the screen give 1", .in = "\x1b" "f\x7f\x7fX", .lines = {{1, "X"}}},
      {.name = "a column past the screen alone", .in = "\x1b" "f\x7f%X", .lines = {{6, "X"}}},
      {.name = "no byte abandons the address", .in = "\x1b" "f\x1b\x18X",
       .cursor = CellPosition{2, 1}},
      {.name = "the last cell of the screen wraps and rolls", .in = At(80, 24) + "X",
       .lines = {{23, Spaces(79) + "X"}, {24, ""}}},
      {.name = "in FORM state the last cell of the screen does not roll: the cursor goes home",
       .in = "top" + std::string(kFormState) + At(78, 24) + "XYZ",
       .lines = {{1, "top"}, {24, Spaces(77) + "XYZ"}}, .cursor = CellPosition{1, 1}},
      {.name = "nor does a byte shown as a character there",
       .in = "top" + std::string(kFormState) + At(79, 24) + "\x1bx",
       .lines = {{1, "top"}, {24, Spaces(78) + "\x1bx"}}, .cursor = CellPosition{1, 1}},
      {.name = "nor does it in a run that starts on the line above",
       .in = "top" + std::string(kFormState) + At(75, 23) + std::string(10, 'a'),
       .lines = {{1, "top"}, {23, Spaces(74) + "aaaaaa"}, {24, "aaaa"}}, .cursor = CellPosition{5, 24}},
      {.name = "the VIP7200 addresses the same way", .in = At(40, 12) + "X", .type = kVip7200,
       .lines = {{12, Spaces(39) + "X"}}},
  });
}

TEST(VipParserTest, ControlBytes) {
  // The identification has four places between the model and the final C; local echo puts a D in
  // the third. The tab case starts at column 1, and the first default stop is column 9, which
  // leaves eight blanks. Four backspaces after "ab" stop at column 1 and do not go back to another
  // line.
  RunVipCases({
      {.name = "ENQ on a VIP7200 answers ETX", .in = "\x05", .type = kVip7200, .sent = "\x03"},
      {.name = "ENQ on a VIP7800 answers its identification", .in = "\x05",
       .sent = std::string(kVip7800Id)},
      {.name = "the identification says D with local echo on", .in = "\x1bl\x05",
       .sent = "\x1b[y7800  D C"},
      {.name = "EOT, SO, SI, FF and VT do nothing", .in = "a\x04\x0e\x0f\x0c\x0b" "b",
       .lines = {{1, "ab"}}},
      {.name = "US and DEL are shown as characters", .in = "a\x1f\x7f" "b",
       .lines = {{1, "a\x1f\x7f" "b"}}},
      {.name = "BEL beeps", .in = "\x07", .beeps = 1},
      {.name = "BS stops at column 1", .in = "ab\b\b\b\bX", .lines = {{1, "Xb"}}},
      {.name = "HT goes to the next tab stop", .in = "\tX", .lines = {{1, Spaces(8) + "X"}}},
      {.name = "CR and LF", .in = "ab\r\ncd", .lines = {{1, "ab"}, {2, "cd"}}},
      {.name = "LF on the last line rolls the screen", .in = At(1, 24) + "x\n",
       .lines = {{23, "x"}, {24, ""}}},
      {.name = "LF on the last line without roll stays", .in = "\x1bq" + At(1, 24) + "x\ny",
       .lines = {{24, "xy"}}},
      {.name = "LF on the last line in FORM state stays",
       .in = std::string(kFormState) + At(1, 24) + "x\ny", .lines = {{24, "xy"}}},
      {.name = "a VIP7200 in FORM state still rolls",
       .in = std::string(kFormState) + At(1, 24) + "x\n", .type = kVip7200,
       .lines = {{23, "x"}, {24, ""}}},
      {.name = "a full line wraps", .in = std::string(80, 'a') + "X", .lines = {{2, "X"}}},
  });
}

TEST(VipParserTest, EscapeCommands) {
  RunVipCases({
      {.name = "commands without effect",
       .in = "\x1b\x02\x1b\x03\x1b \x1bI\x1bM\x1bX\x1bY\x1b" "a\x1b" "b\x1b" "d\x1bp\x1bt\x1bzok",
       .lines = {{1, "ok"}}, .sent = ""},
      {.name = "ESC Z and ESC ENQ identify a VIP7800", .in = "\x1bZ\x1b\x05",
       .sent = std::string(kVip7800Id) + std::string(kVip7800Id)},
      {.name = "ESC Z and ESC ENQ identify a VIP7200", .in = "\x1bZ\x1b\x05", .type = kVip7200,
       .sent = "\x03\x03"},
      {.name = "renditions on and off",
       .in = "\x1b" "4\x1b" "5A\x1b" "6\x1b" "7B\x1b" "3C\x1b" "4D\x1b" "eE",
       .attrs = {{1, 1, kAttrHigh | kAttrReverse},
                 {2, 1, kAttrHigh | kAttrReverse | kAttrDim | kAttrUnderline},
                 {3, 1, 0},
                 {4, 1, kAttrHigh},
                 {5, 1, 0}}},
      {.name = "ESC F and ESC G switch line graphics", .in = "\x1b" "FA\x1bGA",
       .attrs = {{1, 1, kAttrLineGraphics}, {2, 1, 0}}},
      {.name = "ESC A on line 1 goes to the last line", .in = At(5, 1) + "\x1b" "A",
       .cursor = CellPosition{5, 24}},
      {.name = "ESC B on the last line goes to line 1", .in = At(80, 24) + "\x1b" "B",
       .cursor = CellPosition{80, 1}},
      {.name = "ESC C on the last column goes to the next line", .in = At(80, 3) + "\x1b" "C",
       .cursor = CellPosition{1, 4}},
      {.name = "ESC D on column 1 goes to the end of the line above", .in = At(1, 3) + "\x1b" "D",
       .cursor = CellPosition{80, 2}},
      {.name = "ESC D at home goes to the last cell", .in = "\x1b" "D",
       .cursor = CellPosition{80, 24}},
      {.name = "ESC H homes", .in = "abc\x1bHX", .lines = {{1, "Xbc"}}},
      {.name = "ESC H in FORM state goes on to the first field",
       .in = std::string(kFormState) + Field(10, 3, 4) + At(50, 10) + "\x1bH",
       .cursor = CellPosition{10, 3}},
      {.name = "ESC J in CHAR state erases to the end of the screen",
       .in = "abc\r\ndef" + At(2, 1) + "\x1bJ", .lines = {{1, "a"}, {2, ""}},
       .cursor = CellPosition{2, 1}},
      {.name = "ESC K in CHAR state erases to the end of the line",
       .in = "abc\r\ndef" + At(2, 1) + "\x1bK", .lines = {{1, "a"}, {2, "def"}}},
      {.name = "ESC ` clears, homes and leaves attribute 0", .in = "\x1b" "4abc\x1b`X",
       .lines = {{1, "X"}}, .cursor = CellPosition{2, 1}, .attrs = {{1, 1, 0}, {2, 1, 0}}},
      {.name = "ESC ` ends insert mode", .in = "\x1b[I\x1b`", .insert = false},
      {.name = "ESC c resets the modes and clears the screen",
       .in = std::string(kFormState) + "\x1b[X\x1bl\x1b" "abc\x1b" "c", .lines = {{1, ""}},
       .cursor = CellPosition{1, 1}, .blockState = bs::kChar, .locked = false},
      {.name = "unknown commands are shown", .in = "\x1bxA\x1b" "1", .lines = {{1, "\x1bxA\x1b" "1"}}},
      {.name = "ESC n reports the cursor", .in = At(37, 15) + "\x1bn", .sent = "\x1b" "fD."},
      {.name = "ESC k, ESC l, ESC m, ESC q and ESC r",
       .in = std::string(kFormState) + "\x1bk\x1bl\x1bq", .blockState = bs::kChar, .echo = true,
       .roll = false},
      {.name = "ESC m and ESC r", .in = "\x1bl\x1bq\x1bm\x1br", .echo = false, .roll = true},
  });
}

TEST(VipParserTest, StatusWrite) {
  RunVipCases({
      {.name = "ESC w writes into the status line until ESC O",
       .in = "\x1bwHELLO\x1bOx", .lines = {{1, "x"}, {26, "HELLO"}}},
      {.name = "ESC v ends it too", .in = "\x1bwAB\x1bvx", .lines = {{1, "x"}, {26, "AB"}}},
  });
  EmulationRig rig(kVip7800);
  rig.Feed("\x1bwAB\x1bO");
  EXPECT_EQ(rig.em.state.statusWriteText, " AB");
  rig.Feed("\x1bv");
  EXPECT_EQ(rig.em.state.statusWriteText, "");
}

// After ESC [ the parser skips bytes that are no command, at most nine, and acts on the first that
// is one. The 1 in ESC [ 1 M is therefore not a count, and an ESC or CR inside the sequence is
// swallowed without its usual effect. A tenth such byte ends the sequence, and the M after it is
// ordinary text.
TEST(VipParserTest, CsiCommands) {
  const std::string top = "top\r\nsecond";
  // ESC [ Q works on the whole line and does not clear the last column: a "z" in column 80 is
  // copied to 79 and stays in 80, so it appears twice. The cells that move get attribute 0, while
  // column 80 keeps its own. ESC [ W always unlocks in these cases, but only in FORM state does it
  // also store the cursor as the field cursor; in CHAR state that stays at 1,1.
  RunVipCases({
      {.name = "ESC [ 8 answers ETX on a VIP7800", .in = "\x1b[8", .sent = "\x03"},
      {.name = "ESC [ 8 answers nothing on a VIP7200", .in = "\x1b[8", .type = kVip7200, .sent = ""},
      {.name = "ESC [ y identifies a VIP7800", .in = "\x1b[y", .sent = "\x1b[y7801  T C"},
      {.name = "ESC [ y answers nothing on a VIP7200", .in = "\x1b[y", .type = kVip7200, .sent = ""},
      {.name = "accepted commands without effect",
       .in = "\x1b[A\x1b[B\x1b[d\x1b[e\x1b[i\x1b[j\x1b[xok", .lines = {{1, "ok"}}, .sent = ""},
      {.name = "ESC [ F, ESC [ h, ESC [ E: BLCK, FORM, CHAR", .in = "\x1b[F", .blockState = bs::kBlck},
      {.name = "ESC [ h is FORM", .in = "\x1b[F\x1b[h", .blockState = bs::kForm},
      {.name = "ESC [ E is CHAR", .in = "\x1b[h\x1b[E", .blockState = bs::kChar},
      {.name = "ESC [ l is TEXT with local echo", .in = "\x1b[l", .blockState = bs::kText,
       .echo = true},
      {.name = "ESC [ H homes", .in = "abc\x1b[HX", .lines = {{1, "Xbc"}}},
      {.name = "ESC [ I and ESC [ J switch insert mode", .in = "\x1b[I", .insert = true},
      {.name = "ESC [ J ends insert mode", .in = "\x1b[I\x1b[J", .insert = false},
      {.name = "ESC [ L inserts a line", .in = top + At(1, 1) + "\x1b[L",
       .lines = {{1, ""}, {2, "top"}, {3, "second"}}},
      {.name = "ESC [ M deletes a line", .in = top + At(1, 1) + "\x1b[M",
       .lines = {{1, "second"}, {2, ""}}},
      {.name = "ESC [ 1 M: the 1 is skipped, M deletes one line", .in = top + At(1, 1) + "\x1b[1M",
       .lines = {{1, "second"}, {2, ""}}},
      {.name = "no byte abandons a CSI", .in = top + At(1, 1) + "\x1b[\x1b\rM",
       .lines = {{1, "second"}}, .cursor = CellPosition{1, 1}},
      {.name = "nine bytes before the command", .in = top + At(1, 1) + "\x1b[111111111M",
       .lines = {{1, "second"}}},
      {.name = "after ten bytes without a command the CSI is dropped",
       .in = "\x1b[1111111111M", .lines = {{1, "M"}}},
      {.name = "ESC [ g clears the tab stops, HT then goes to the last column",
       .in = "\x1b[g\tX", .lines = {{1, Spaces(79) + "X"}}},
      {.name = "ESC [ N sets the default stops again", .in = "\x1b[g\x1b[N\tX",
       .lines = {{1, Spaces(8) + "X"}}},
      {.name = "ESC [ p sets a stop", .in = "\x1b[g" + At(5, 1) + "\x1b[p" + At(1, 1) + "\tX",
       .lines = {{1, "    X"}}},
      {.name = "ESC [ Z goes back to the previous stop", .in = At(12, 1) + "\x1b[ZX",
       .lines = {{1, Spaces(8) + "X"}}},
      {.name = "ESC [ Q deletes a character: the line moves left, the last column stays",
       .in = "abcdef" + At(80, 1) + "z" + At(2, 1) + "\x1b[Q",
       .lines = {{1, "acdef" + Spaces(73) + "zz"}}, .cursor = CellPosition{2, 1}},
      {.name = "ESC [ Q writes what moves with attribute 0",
       .in = "\x1b" "4abc" + At(80, 1) + "z\x1b" "3" + At(1, 1) + "\x1b[Q",
       .lines = {{1, "bc" + Spaces(76) + "zz"}},
       .attrs = {{1, 1, 0}, {2, 1, 0}, {79, 1, 0}, {80, 1, kAttrHigh}}},
      {.name = "ESC [ X locks, ESC [ W unlocks the keyboard", .in = "\x1b[X", .locked = true},
      {.name = "ESC [ W unlocks", .in = "\x1b[X\x1b[W", .locked = false,
       .fieldCursor = CellPosition{1, 1}},
      {.name = "ESC [ W in FORM state keeps the cursor as the field cursor",
       .in = std::string(kFormState) + At(30, 5) + "\x1b[W", .fieldCursor = CellPosition{30, 5}},
      {.name = "ESC [ W in CHAR state leaves the field cursor", .in = At(30, 5) + "\x1b[W",
       .fieldCursor = CellPosition{1, 1}},
  });
}

// ESC s and a letter change the run of cells that starts at the cursor and ends at the end of the
// line or before the first cell with another attribute. That is how Field(10, 2, 5) can end after
// column 14, with column 15 back at 0. The cursor and the characters stay as they are.
TEST(VipParserTest, FieldAttributes) {
  RunVipCases({
      {.name = "ESC s D underlines the run up to the end of the line", .in = "\x1bsD",
       .attrs = {{1, 1, kD}, {80, 1, kD}, {1, 2, 0}}},
      {.name = "each letter's bit",
       .in = At(1, 1) + "\x1bsd" + At(1, 2) + "\x1bs_" + At(1, 3) + "\x1bsH" + At(1, 4) + "\x1bsi" +
             At(1, 5) + "\x1bsJ" + At(1, 6) + "\x1bsl" + At(1, 7) + "\x1bsu",
       .attrs = {{1, 1, kD}, {1, 2, kD}, {1, 3, kAttrInvisible}, {1, 4, kAttrReverse},
                 {1, 5, kAttrDim2}, {1, 6, kAttrHigh}, {1, 7, 0}},
       .fields = {{1, 4, 0}, {1, 5, kFieldDim}, {1, 7, kU}, {80, 7, kU}}},
      {.name = "the run ends at a cell with another attribute", .in = Field(10, 2, 5),
       .attrs = {{9, 2, 0}, {10, 2, 0}, {15, 2, 0}, {80, 2, 0}},
       .fields = {{9, 2, 0}, {10, 2, kU}, {14, 2, kU}, {15, 2, 0}, {80, 2, 0}}},
      {.name = "letters add up", .in = Field(10, 2, 5, "UDJ"),
       .attrs = {{10, 2, kD | kAttrDim2}, {14, 2, kD | kAttrDim2}, {15, 2, 0}},
       .fields = {{10, 2, kDimField}, {14, 2, kDimField}, {15, 2, 0}}},
      {.name = "P, R and r clear every bit",
       .in = Field(10, 2, 5, "UD") + At(10, 2) + "\x1bsP" + Field(10, 3, 5, "UD") + At(10, 3) +
             "\x1bsR" + Field(10, 4, 5, "UD") + At(10, 4) + "\x1bsr",
       .attrs = {{10, 2, 0}, {10, 3, 0}, {10, 4, 0}},
       .fields = {{10, 2, 0}, {14, 2, 0}, {10, 3, 0}, {10, 4, 0}}},
      {.name = "another letter changes nothing and is not shown", .in = "\x1bsQ",
       .lines = {{1, ""}}, .attrs = {{1, 1, 0}}},
      {.name = "the cursor stays", .in = At(10, 2) + "\x1bsU", .cursor = CellPosition{10, 2}},
      {.name = "text keeps its characters", .in = "abc" + At(1, 1) + "\x1bsL", .lines = {{1, "abc"}},
       .attrs = {{1, 1, kAttrHigh}, {3, 1, kAttrHigh}}},
      {.name = "after ESC [ h, ESC s U makes a field that HT moves to",
       .in = std::string(kFormState) + Field(20, 5, 4) + At(1, 1) + "\t",
       .cursor = CellPosition{20, 5}},
      {.name = "text written into a field keeps the field",
       .in = std::string(kFormState) + Field(20, 5, 4, "UD") + At(20, 5) + "ab",
       .lines = {{5, Spaces(19) + "ab"}}, .attrs = {{20, 5, kD}, {21, 5, kD}},
       .fields = {{20, 5, kU}, {21, 5, kU}, {23, 5, kU}, {24, 5, 0}}},
  });
}

// What the screen draws while ESC s changes attributes.
class DrawnSpans final : public ScreenEvents {
 public:
  // The screen reports from 0; the spans are kept from 1 like the other positions in these tests.
  void ShowSpan(int row, int first, int last, bool) override {
    spans.push_back({row + 1, first + 1, last + 1});
  }
  bool ReadyForText() override { return true; }
  void ScrollPicture(int, int, bool) override {}
  void CancelSelection() override {}
  void ResetView() override {}
  void RepaintCells(int, int, int, int) override {}
  void RepaintWindow() override {}
  void CursorMoved() override {}
  void TextWritten() override {}
  void Beep() override {}
  std::uint16_t DefaultColourWord() const override { return 0; }
  bool BeforeResize() override { return false; }
  void AfterResize(bool) override {}
  void ScreenApplied() override {}
  struct Span {
    int line, first, last;
  };
  std::vector<Span> spans;
};

// drawn tells whether the change must reach the display at all, not which cells it covers.
struct RedrawCase {
  const char* name;
  std::string setup;   // host bytes before the change
  std::string change;  // the ESC s at the cursor
  bool drawn;
};

// A change is drawn only if it can be seen. On blanks that holds for reverse and underline, set or
// cleared, but not for high, dim, invisible or the field bit; on text a change to high shows too.
TEST(VipParserTest, FieldAttributesRedrawWhatTheyChangeOnTheScreen) {
  const RedrawCase cases[] = {
      {"the field bit alone is only stored", "", "\x1bsU", false},
      {"high intensity on blanks is only stored", "", "\x1bsL", false},
      {"dim and invisible on blanks are only stored", "\x1bsJ", "\x1bsH", false},
      {"high intensity on text is drawn", "text" + At(1, 1), "\x1bsL", true},
      {"reverse on blanks is drawn", "", "\x1bsI", true},
      // A blank shows its underline: a form's empty fields show where they are.
      {"underline on blanks is drawn", "", "\x1bsD", true},
      {"clearing an underline on blanks is drawn", "\x1bsD", "\x1bsP", true},
  };
  for (const RedrawCase& c : cases) {
    SCOPED_TRACE(c.name);
    EmulationRig rig(kVip7800);
    rig.Feed(c.setup);
    DrawnSpans drawn;
    // Attached after the setup bytes, so that only the drawing caused by the change is recorded.
    rig.screen.SetEvents(&drawn);
    rig.Feed(c.change);
    EXPECT_EQ(!drawn.spans.empty(), c.drawn);
    // The recorder is declared after the rig and destroyed before it, so the screen must let go of
    // the pointer here.
    rig.screen.SetEvents(nullptr);
  }
}

TEST(VipParserTest, FieldAttributesOnTheLastLineRedrawWithoutRolling) {
  EmulationRig rig(kVip7800);
  rig.Feed(Text(1, 24, "bottom") + Text(1, 1, "top") + At(1, 24) + "\x1bsL");
  EXPECT_EQ(rig.Text(1), "top");
  EXPECT_EQ(rig.Text(24), "bottom");
  EXPECT_EQ(rig.Attr(80, 24), kAttrHigh);
  EXPECT_EQ(rig.Cursor(), (CellPosition{1, 24}));
}

// In FORM state on a VIP7800 the erase and delete commands work on fields and keep the attributes
// and field words of the cells they blank. The field ends where the field word changes, so a dim
// field directly behind a normal one is a separate field: from column 10, ESC K clears columns 10
// to 12 and leaves "DEF" in 13 to 15.
TEST(VipParserTest, FormEditing) {
  const std::string form = std::string(kFormState) + Field(10, 3, 6, "UD");
  const std::string twoFields = std::string(kFormState) + Field(10, 3, 6) + Field(10, 5, 6) +
                                Text(10, 3, "ABCDEF") + Text(10, 5, "GHIJ") + Text(2, 3, "N:") +
                                Text(17, 3, "kept") + Text(2, 5, "M:");
  RunVipCases({
      {.name = "ESC K clears the field under the cursor and the cursor returns",
       .in = form + Text(10, 3, "ABC") + At(12, 3) + "\x1bK", .lines = {{3, ""}},
       .cursor = CellPosition{12, 3}, .attrs = {{10, 3, kD}, {15, 3, kD}, {16, 3, 0}},
       .fields = {{10, 3, kU}, {15, 3, kU}, {16, 3, 0}}},
      {.name = "ESC K on a protected cell does nothing",
       .in = form + Text(1, 3, "keep") + Text(10, 3, "ABC") + At(2, 3) + "\x1bK",
       .lines = {{3, "keep     ABC"}}},
      {.name = "ESC K clears one field, not its neighbour of the other dim",
       .in = std::string(kFormState) + Field(10, 3, 6) + Text(10, 3, "ABCDEF") +
             Field(13, 3, 3, "J") + At(10, 3) + "\x1bK",
       .lines = {{3, Spaces(12) + "DEF"}}},
      {.name = "ESC K on a VIP7200 in FORM state erases the line",
       .in = form + Text(1, 3, "keep") + Text(10, 3, "ABC") + At(2, 3) + "\x1bK", .type = kVip7200,
       .lines = {{3, "k"}}},
      {.name = "ESC J clears the fields from the cursor on, not the protected text",
       .in = twoFields + At(12, 3) + "\x1bJ", .lines = {{3, " N:      AB     kept"}, {5, " M:"}},
       .cursor = CellPosition{12, 3}},
      {.name = "ESC J on a protected cell clears the fields after it",
       .in = twoFields + At(1, 4) + "\x1bJ", .lines = {{3, " N:      ABCDEF kept"}, {5, " M:"}}},
      {.name = "ESC [ P deletes in the field, a blank enters at its end",
       .in = form + Text(10, 3, "ABCDEF") + Text(16, 3, "|") + At(11, 3) + "\x1b[P",
       .lines = {{3, Spaces(9) + "ACDEF |"}}, .cursor = CellPosition{11, 3},
       .attrs = {{15, 3, kD}, {16, 3, 0}}, .fields = {{15, 3, kU}, {16, 3, 0}}},
      {.name = "ESC [ P on a protected cell does nothing",
       .in = form + Text(1, 3, "keep") + At(2, 3) + "\x1b[P", .lines = {{3, "keep"}}},
      {.name = "ESC [ P outside FORM state does nothing",
       .in = form + Text(10, 3, "ABC") + "\x1b[E" + At(10, 3) + "\x1b[P", .lines = {{3, Spaces(9) + "ABC"}}},
  });
}

TEST(VipParserTest, InsertModeInAField) {
  // The field covers columns 10 to 14, and the bar in column 15 shows whether anything is pushed
  // out of it. X and Y put into "ABCDE" give "XYABC": D and E drop at the field's end and the bar
  // does not move. At column 14 nothing is left to shift, so X simply replaces E.
  const std::string form = std::string(kFormState) + Field(10, 3, 5, "UD") + Text(15, 3, "|");
  RunVipCases({
      {.name = "the character goes in, the rest of the field moves right",
       .in = form + Text(10, 3, "ABCD") + At(11, 3) + "\x1b[IX",
       .lines = {{3, Spaces(9) + "AXBCD|"}}, .cursor = CellPosition{12, 3},
       .attrs = {{11, 3, kD}, {14, 3, kD}, {15, 3, 0}},
       .fields = {{11, 3, kU}, {14, 3, kU}, {15, 3, 0}}},
      {.name = "the last character of the field drops",
       .in = form + Text(10, 3, "ABCDE") + At(10, 3) + "\x1b[IXY",
       .lines = {{3, Spaces(9) + "XYABC|"}}, .cursor = CellPosition{12, 3}},
      {.name = "at the field's last cell the character replaces it",
       .in = form + Text(10, 3, "ABCDE") + At(14, 3) + "\x1b[IX",
       .lines = {{3, Spaces(9) + "ABCDX|"}}, .cursor = CellPosition{15, 3}},
      {.name = "a protected cell is written over",
       .in = form + "\x1b[I" + Text(1, 3, "abc") + At(1, 3) + "X", .lines = {{3, "Xbc" + Spaces(11) + "|"}}},
      {.name = "outside FORM state the character writes over",
       .in = "\x1b[Iabc" + At(1, 1) + "X", .lines = {{1, "Xbc"}}},
      {.name = "a VIP7200 writes over",
       .in = form + Text(10, 3, "ABCD") + At(11, 3) + "\x1b[IX", .type = kVip7200,
       .lines = {{3, Spaces(9) + "AXCD |"}}},
      {.name = "after ESC [ J the character writes over",
       .in = form + Text(10, 3, "ABCD") + "\x1b[I\x1b[J" + At(11, 3) + "X",
       .lines = {{3, Spaces(9) + "AXCD |"}}},
  });
}

// Each change alters something the status line shows, so the parser has to ask for a refresh. ESC
// 3 and ESC e belong here because clearing the renditions also ends line graphics.
TEST(VipParserTest, ModeChangesRefreshTheStatusLine) {
  struct Change {
    std::string before;  // host bytes first
    std::string change;  // the change the status line shows
  };
  const Change changes[] = {
      {"", "\x1b[h"}, {"", "\x1b[F"}, {"\x1b[h", "\x1b[E"}, {"", "\x1b[l"}, {"\x1b[h", "\x1bk"},
      {"", "\x1bl"}, {"\x1bl", "\x1bm"}, {"", "\x1bq"}, {"\x1bq", "\x1br"}, {"", "\x1b[X"},
      {"\x1b[X", "\x1b[W"}, {"", "\x1b[I"}, {"\x1b[I", "\x1b[J"}, {"\x1b[I", "\x1b`"},
      {"", "\x1b" "F"}, {"\x1b" "F", "\x1bG"}, {"\x1b" "F", "\x1b" "3"}, {"\x1b" "F", "\x1b" "e"},
      {"\x1b[h\x1b[X", "\x1b" "c"},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(test::vip::Readable(c.before + c.change));
    EmulationRig rig(kVip7800);
    rig.Feed(c.before);
    // Setup commands ask for refreshes too; without this the check would pass on theirs.
    rig.links.events.clear();
    rig.Feed(c.change);
    EXPECT_TRUE(rig.links.Saw("RefreshStatusLine"));
  }
}

// The answer comes after the terminal's pause; nothing waits for it meanwhile (the host's
// next bytes are taken), and a host that asks again before then gets one answer: where the
// cursor was at its latest request.
TEST(VipParserTest, CursorReportIsOwedForItsPauseWithoutWaiting) {
  EmulationRig rig(kVip7800);
  const std::int64_t before = rig.fake.clock.now;
  rig.Send("\x1bn\x1b" "f\x22\x21\x1bn\x1b" "f\x23\x22\x1bnAB");
  EXPECT_EQ(rig.fake.clock.now, before) << "the pause blocked the receive path";
  EXPECT_EQ(rig.line.sent, "");
  rig.fake.clock.now += VipParser::kReportPauseMs - 1;
  rig.receive.ReceiveStep();
  EXPECT_EQ(rig.line.sent, "");
  rig.fake.clock.now += 1;
  rig.receive.ReceiveStep();
  EXPECT_EQ(rig.line.sent, "\x1b" "f\x23\x22") << "one answer, at the latest request's cursor";
  rig.fake.clock.now += 10 * VipParser::kReportPauseMs;
  rig.receive.ReceiveStep();
  EXPECT_EQ(rig.line.sent, "\x1b" "f\x23\x22");
}

// ESC % collects text up to the byte 0x01 and passes it on as an action instead of showing it. The
// "ok" after it starts at column 1, so the marker has moved nothing on the screen.
TEST(VipParserTest, ActionMarker) {
  EmulationRig rig(kVip7800);
  rig.Feed("\x1b%HELLO\x01ok");
  ASSERT_EQ(rig.links.markedActions.size(), 1u);
  EXPECT_EQ(rig.links.markedActions[0].first, "HELLO");
  EXPECT_EQ(rig.Text(1), "ok");
}

}  // namespace
}  // namespace zel
