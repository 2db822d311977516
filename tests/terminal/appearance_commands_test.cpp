#include "terminal/appearance_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/emulation_fixture.h"
#include "support/terminal_rig.h"
#include "terminal/dialog_runner.h"
#include "terminal/string_resources.h"

namespace zel {
namespace {

using C = ColourSlots;

// The rig is a base class so that its screen, painter and colours exist before the members.
// `commands` comes last because it is constructed from the runner and the strings too.
class AppearanceCommandsTest : public ::testing::Test, protected test::TerminalRig {
 protected:
  void SetUp() override {
    colours.Initialise();
    colours.SetRole(C::kBack, colours.BaseSlot(C::kLightBlue));
    screen.ApplyBufferSize();
  }
  // The dialog ends with `result`, its edit controls holding `texts`.
  void Answer(int result, std::vector<std::pair<int, std::string>> texts = {}) {
    DialogResponse response;
    response.result = result;
    response.texts = std::move(texts);
    fake.dialogs.dialogAnswers.push_back(response);
  }
  std::string PresetText(std::size_t run, int control) const {
    for (const auto& [id, text] : fake.dialogs.dialogsRun.at(run).texts) {
      if (id == control) return text;
    }
    return "<none>";
  }

  DialogRunner runner{fake.dialogs, fake.windows};
  StringResources strings;
  AppearanceCommands commands{screen, window, painter, colours, runner, fake.dialogs, strings};
};

TEST_F(AppearanceCommandsTest, WindowColoursFromThePaletteFillTheColourPlane) {
  Answer(22);  // background from the palette
  fake.dialogs.pickerAnswers.push_back(0x00FF00);
  Answer(1);
  screen.GotoXY(5, 6);
  commands.ColourDialog(838);
  ASSERT_EQ(fake.dialogs.dialogsRun.size(), 2u);
  EXPECT_EQ(PresetText(0, 301), "Black");
  EXPECT_EQ(PresetText(0, 302), "Light blue");
  EXPECT_EQ(PresetText(1, 302), "Green");
  EXPECT_EQ(fake.dialogs.pickerInitial.at(0), 0xFFFF00u);
  EXPECT_EQ(fake.dialogs.pickerCustom[0], colours.ColourOf(15));
  const int green = colours.BaseSlot(C::kGreen);
  EXPECT_EQ(colours.RoleSlot(C::kBack), green);
  EXPECT_EQ(colours.RoleSlot(C::kDefaultBack), green);
  // The cell's colour word has the text slot in the high byte and the background slot in the low
  // one: slots 3 and 5 would give 0x0305.
  EXPECT_EQ(screen.GetCellColour(80, 24), colours.RoleSlot(C::kText) << 8 | green);
  EXPECT_EQ(screen.WhereX(), 5);
  EXPECT_EQ(screen.WhereY(), 6);
}

TEST_F(AppearanceCommandsTest, CancelKeepsTheColoursAndNewColoursGetSlots) {
  Answer(21);
  fake.dialogs.pickerAnswers.push_back(0x123456);
  Answer(2);
  commands.ColourDialog(839);
  EXPECT_EQ(colours.RoleSlot(C::kHighText), colours.BaseSlot(C::kWhite));
  EXPECT_EQ(PresetText(1, 301), "--No name--");
  // The table starts with 17 colours, as thirteen additions make 30 in the next test, so the first
  // new one gets slot 18. That holds whether the cancelled dialog had added it or this call does.
  EXPECT_EQ(colours.FindOrAddColour(0x123456), 18);
}

TEST_F(AppearanceCommandsTest, AFullPaletteFreesSlotThirtyForTheChosenColour) {
  for (Rgb rgb = 1; rgb <= 13; ++rgb) colours.FindOrAddColour(0x200000 + rgb);
  ASSERT_EQ(colours.ColourCount(), 30);
  Answer(21);
  fake.dialogs.pickerAnswers.push_back(0x0A0B0C);
  Answer(1);
  commands.ColourDialog(840);
  // With no slot left the choice takes over slot 30, which held 0x20000D, the last colour added
  // above.
  EXPECT_EQ(colours.RoleSlot(C::kBorderText), 30);
  EXPECT_EQ(colours.ColourOf(30), 0x0A0B0Cu);
}

// The 5250 gives text its own colour on each background: only the background is chosen, and
// the text takes the normal text colour for it (dark green on red, yellow on dark blue).
TEST_F(AppearanceCommandsTest, The5250ChoosesOnlyTheBackgroundStraightFromThePalette) {
  painter.SetDisplayRules(test::DisplayRulesOf(10));
  fake.dialogs.pickerAnswers.push_back(0x0000FF);
  commands.ColourDialog(838);
  EXPECT_TRUE(fake.dialogs.dialogsRun.empty());
  EXPECT_EQ(colours.RoleSlot(C::kBack), colours.BaseSlot(C::kRed));
  EXPECT_EQ(colours.RoleSlot(C::kText), colours.BaseSlot(C::kDarkGreen));
  EXPECT_EQ(colours.RoleSlot(C::kDefaultText), colours.BaseSlot(C::kDarkGreen));
  fake.dialogs.pickerAnswers.push_back(0x800000);
  commands.ColourDialog(838);
  EXPECT_EQ(colours.RoleSlot(C::kBack), colours.BaseSlot(C::kDarkBlue));
  EXPECT_EQ(colours.RoleSlot(C::kText), colours.BaseSlot(C::kYellow));
  // Another type chooses both in the dialog.
  painter.SetDisplayRules(test::DisplayRulesOf(6));
  commands.ColourDialog(838);
  EXPECT_EQ(fake.dialogs.dialogsRun.size(), 1u);
}

TEST_F(AppearanceCommandsTest, FontSizeDialogLimitsTheSize) {
  struct Case {
    std::string entered;
    int size;
  };
  // Sizes are held to 8..72, and text that is no number ends at the lower limit, as a negative
  // size does.
  for (const Case& c : {Case{"100", 72}, Case{"-3", 8}, Case{"abc", 8}, Case{"14", 14}}) {
    SCOPED_TRACE(c.entered);
    Answer(1, {{201, c.entered}});
    EXPECT_TRUE(commands.FontSizeDialog());
    EXPECT_EQ(painter.customFontSize, c.size);
  }
  Answer(2);
  EXPECT_FALSE(commands.FontSizeDialog());
  // The loop made runs 0 to 3, so the cancelled one is run 4. Its preset is the last accepted
  // size.
  EXPECT_EQ(PresetText(4, 201), "14");
}

TEST_F(AppearanceCommandsTest, ScreenFontCommandsSelectTheirSlotAndFitTheWindow) {
  commands.ScreenFontCommand(826);
  EXPECT_EQ(painter.ScreenFont(), 6);
  EXPECT_EQ(fake.windows.surface.selected.face, "Courier New");
  EXPECT_EQ(fake.windows.surface.selected.height, 15);
  EXPECT_EQ(fake.windows.surface.selected.width, 9);
  // The custom size always asks first; 0.6 of the height is its width.
  Answer(1, {{201, "30"}});
  commands.ScreenFontCommand(832);
  EXPECT_EQ(painter.ScreenFont(), 12);
  EXPECT_EQ(fake.windows.surface.selected.height, 30);
  EXPECT_EQ(fake.windows.surface.selected.width, 18);
  EXPECT_TRUE(fake.windows.surface.selected.bold);
}

TEST_F(AppearanceCommandsTest, MarginsAndScreenSize) {
  // Negative and non-numeric margins both become 0.
  Answer(1, {{201, "5"}, {202, "-2"}, {203, "x"}, {204, "7"}});
  commands.MarginsDialog();
  EXPECT_EQ(window.margins.left, 5);
  EXPECT_EQ(window.margins.top, 0);
  EXPECT_EQ(window.margins.right, 0);
  EXPECT_EQ(window.margins.bottom, 7);

  Answer(1, {{201, "300"}, {202, "50"}});
  screen.GotoXY(9, 9);
  commands.LineColumnDialog();
  EXPECT_EQ(PresetText(1, 201), "80");
  EXPECT_EQ(screen.TerminalColumns(), 255);
  EXPECT_EQ(screen.TerminalLines(), 50);
  EXPECT_EQ(screen.WhereX(), 1);
}

TEST_F(AppearanceCommandsTest, FrameStyleCommands) {
  commands.FrameStyleCommand(894);
  EXPECT_EQ(painter.frameStyle(), FrameStyle::Raised);
  commands.FrameStyleCommand(892);
  EXPECT_EQ(painter.frameStyle(), FrameStyle::Dip);
  // An id without a frame style leaves the current one, here the Dip set by 892.
  commands.FrameStyleCommand(999);
  EXPECT_EQ(painter.frameStyle(), FrameStyle::Dip);
}

}  // namespace
}  // namespace zel
