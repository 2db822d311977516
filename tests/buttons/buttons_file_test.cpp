// The buttons file: its lines read into buttons and written back, the relative rows under the
// terminal area, and the automatic place of a rectangle the window cannot take.

#include "buttons/buttons_file.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace zel {
namespace {

using Lines = std::vector<std::string>;

ButtonsFileGeometry Geometry(int terminalLines = 24) {
  // 80 columns and 7 spare rows; margins of two columns left and one right.
  return ButtonsFileGeometry{terminalLines, 80, terminalLines + 7, 2, 0, 1, 0};
}

std::vector<ButtonDef> Parse(const Lines& lines, int terminalLines = 24) {
  const std::optional<std::vector<ButtonDef>> buttons =
      ParseButtonsFile(lines, Geometry(terminalLines));
  EXPECT_TRUE(buttons.has_value());
  return buttons.value_or(std::vector<ButtonDef>{});
}

// One group of lines for a button of these cells.
Lines Group(const std::string& text, int left, int right, int top, int bottom,
            const Lines& more = {}) {
  Lines lines = {"01" + text,  "02",
                 "03" + std::to_string(left), "04" + std::to_string(right),
                 "05" + std::to_string(top),  "06" + std::to_string(bottom),
                 "0733"};
  lines.insert(lines.end(), more.begin(), more.end());
  lines.push_back("90");
  lines.push_back("99");
  return lines;
}

Lines File(std::initializer_list<Lines> groups) {
  Lines lines{"TP-BUTTONSFILE"};
  for (const Lines& group : groups) lines.insert(lines.end(), group.begin(), group.end());
  return lines;
}

ButtonDef Button(const std::string& text, CellRect rect) {
  ButtonDef button;
  button.text = text;
  button.rect = rect;
  return button;
}

TEST(ButtonsFile, WrittenButtonsReadBackTheSame) {
  ButtonDef plain = Button("&Logon", {1, 1, 6, 2});
  plain.flags = 0x121;
  plain.colour = 16776960;
  plain.altKey = 'L';
  plain.script = {"SENDCR user", "WAIT 2", "SENDCR secret"};
  plain.group = "login";
  ButtonDef bitmap = Button("Picture", {10, 26, 14, 29});  // in the spare rows
  bitmap.flags = 0x802;
  bitmap.pictureName = "pics\\face.bmp";
  ButtonDef icon = Button("", {70, 3, 74, 5});
  icon.flags = 0x40;
  icon.pictureName = "ZEL_3";
  ButtonDef flat = Button("Flat", {1, 10, 4, 10});
  flat.flags = 0x221;
  flat.pictureName = "unused.bmp";  // no picture face: not written, read back as the default
  const std::vector<ButtonDef> written{plain, bitmap, icon, flat};

  const std::vector<ButtonDef> read = Parse(FormatButtonsFile(written, 24));
  ASSERT_EQ(read.size(), written.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    SCOPED_TRACE(written[i].text);
    EXPECT_EQ(read[i].text, written[i].text);
    EXPECT_EQ(read[i].rect, written[i].rect);
    EXPECT_EQ(read[i].flags, written[i].flags);
    EXPECT_EQ(read[i].colour, written[i].colour);
    EXPECT_EQ(read[i].altKey, written[i].altKey);
    EXPECT_EQ(read[i].script, written[i].script);
    EXPECT_EQ(read[i].group, written[i].group);
    EXPECT_FALSE(read[i].fromHost);
  }
  EXPECT_EQ(read[1].pictureName, "pics\\face.bmp");
  EXPECT_EQ(read[2].pictureName, "ZEL_3");
  EXPECT_EQ(read[3].pictureName, ButtonDef::kDefaultPicture);
}

TEST(ButtonsFile, TheWrittenLinesFollowTheFormat) {
  ButtonDef button = Button("Send", {3, 26, 8, 27});
  button.flags = 0x21;
  button.colour = 0xC0C0C0;
  button.script = {"SEND x"};
  EXPECT_EQ(FormatButtonsFile({button}, 24),
            (Lines{"TP-BUTTONSFILE", "01Send", "02", "033", "048", "051002", "061003", "0733",
                   "0812632256", "90", "91SEND x", "99"}));
}

TEST(ButtonsFile, RowsUnderTheTerminalLinesStayUnderThemWhenTheLinesChange) {
  // Written with 24 terminal lines, a button on line 26; read with 30 lines it is on line 32.
  const Lines lines = FormatButtonsFile({Button("Bar", {1, 26, 5, 27})}, 24);
  const std::vector<ButtonDef> read = Parse(lines, 30);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].rect, (CellRect{1, 32, 5, 33}));
  // A button in the terminal area keeps its lines.
  EXPECT_EQ(Parse(FormatButtonsFile({Button("In", {1, 20, 5, 21})}, 24), 30)[0].rect,
            (CellRect{1, 20, 5, 21}));
}

struct PlacementCase {
  const char* name;
  CellRect asRead;
  CellRect placed;
};

void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.name; }

class ButtonsFilePlacement : public testing::TestWithParam<PlacementCase> {};

// A rectangle the window cannot take gets the next automatic place: three columns wide and
// two lines high, from column 4 on.
TEST_P(ButtonsFilePlacement, ARectangleIsTakenOrPlacedAutomatically) {
  const PlacementCase& c = GetParam();
  const std::vector<ButtonDef> read =
      Parse(File({Group("b", c.asRead.left, c.asRead.right, c.asRead.top, c.asRead.bottom)}));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].rect, c.placed);
}

constexpr CellRect kFirstAutomatic{4, 1, 6, 2};

INSTANTIATE_TEST_SUITE_P(
    Rectangles, ButtonsFilePlacement,
    testing::Values(
        PlacementCase{"Inside", {5, 3, 9, 4}, {5, 3, 9, 4}},
        PlacementCase{"InTheLeftMargin", {-2, 3, 0, 3}, {-2, 3, 0, 3}},
        PlacementCase{"InTheSpareRows", {1, 30, 4, 31}, {1, 30, 4, 31}},
        PlacementCase{"RightLeftOfLeft", {9, 3, 5, 4}, kFirstAutomatic},
        PlacementCase{"BottomAboveTop", {5, 4, 9, 3}, kFirstAutomatic},
        PlacementCase{"AllZero", {0, 0, 0, 0}, {0, 0, 0, 0}},
        PlacementCase{"PastTheLeftMargin", {-3, 3, 2, 3}, kFirstAutomatic},
        PlacementCase{"LeftPastTheRightEdge", {84, 3, 86, 3}, kFirstAutomatic},
        // A Right without bound, or rows past the window, would ask for a control of
        // thousands of cells.
        PlacementCase{"RightFarPastTheEdge", {1, 3, 100000, 3}, kFirstAutomatic},
        PlacementCase{"BottomFarBelow", {1, 3, 4, 900}, kFirstAutomatic},
        PlacementCase{"RelativeBottomUnderAnAbsoluteTop", {1, 3, 4, 1005}, kFirstAutomatic},
        PlacementCase{"RelativeRowsPastTheBuffer", {1, 1002, 4, 1040}, kFirstAutomatic},
        PlacementCase{"RelativeRows", {1, 1002, 4, 1003}, {1, 26, 4, 27}}));

TEST(ButtonsFile, AutomaticPlacesRunAcrossAndThenARowPairLower) {
  Lines lines{"TP-BUTTONSFILE"};
  for (int i = 0; i < 27; ++i) {
    const Lines group = Group("b" + std::to_string(i), 9, 1, 1, 1);
    lines.insert(lines.end(), group.begin(), group.end());
  }
  const std::vector<ButtonDef> read = Parse(lines);
  ASSERT_EQ(read.size(), 27u);
  EXPECT_EQ(read[0].rect, (CellRect{4, 1, 6, 2}));
  EXPECT_EQ(read[1].rect, (CellRect{7, 1, 9, 2}));
  EXPECT_EQ(read[24].rect, (CellRect{76, 1, 78, 2}));
  EXPECT_EQ(read[25].rect, (CellRect{1, 3, 3, 4}));  // 79..81 would pass column 80
  EXPECT_EQ(read[26].rect, (CellRect{4, 3, 6, 4}));
}

TEST(ButtonsFile, EachCodeIsReadByItsRule) {
  const std::vector<ButtonDef> read = Parse(
      {"TP-BUTTONSFILE and more", "91lost, no button yet", "01First", "02bar", "031", "042",
       "051", "061", "071", "0816776960.6", "09kx", "10ignored.bmp", "xx", "5", "90",
       "91SEND a", "99", "91SEND b", "01Second", "0365536 not a number", "04x", "051", "061",
       "07nothing", "08-5", "90"});
  ASSERT_EQ(read.size(), 2u);
  const ButtonDef& first = read[0];
  EXPECT_EQ(first.text, "First");
  EXPECT_EQ(first.group, "bar");
  EXPECT_EQ(first.flags, 0x21);  // one text place alone gets the frame
  EXPECT_EQ(first.colour, 16776961u);  // a real number, rounded
  EXPECT_EQ(first.altKey, 'k');  // the first character as read
  EXPECT_EQ(first.pictureName, "ignored.bmp");
  EXPECT_EQ(first.script, (Lines{"SEND a", "SEND b"}));  // "99" ends no button
  const ButtonDef& second = read[1];
  EXPECT_EQ(second.flags, 0);
  EXPECT_EQ(second.colour, 0u);
  EXPECT_EQ(second.pictureName, ButtonDef::kDefaultPicture);  // "01" starts afresh
  EXPECT_TRUE(second.script.empty());
  EXPECT_EQ(second.rect, (CellRect{0, 1, 0, 1}));  // numbers that are none are 0
}

TEST(ButtonsFile, ValuesAreCutToTheirLengths) {
  const std::string longText(300, 'x');
  const std::vector<ButtonDef> read =
      Parse({"TP-BUTTONSFILE", "01" + longText, "031", "041", "051", "061", "90", "91" + longText});
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].text.size(), ButtonDef::kMaxText);
  EXPECT_EQ(read[0].script.at(0).size(), ButtonDef::kMaxLine);
}

TEST(ButtonsFile, AFileWithoutItsFirstLineIsNone) {
  EXPECT_FALSE(ParseButtonsFile({}, Geometry()).has_value());
  EXPECT_FALSE(ParseButtonsFile({"TP-BUTTONSFIL", "01x", "90"}, Geometry()).has_value());
  EXPECT_FALSE(ParseButtonsFile({"01x", "TP-BUTTONSFILE", "90"}, Geometry()).has_value());
}

TEST(ButtonsFile, AFileKeepsAtMostTheButtonsThatCanLive) {
  Lines lines{"TP-BUTTONSFILE", "01b", "031", "041", "051", "061"};
  for (int i = 0; i < 300; ++i) {
    lines.push_back("90");
    lines.push_back("91line");
  }
  const std::vector<ButtonDef> read = Parse(lines);
  EXPECT_EQ(read.size(), buttons_file::kMaxButtons);
  EXPECT_EQ(read.back().script, (Lines{"line"}));
}

}  // namespace
}  // namespace zel
