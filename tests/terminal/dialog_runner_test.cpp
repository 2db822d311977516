#include "terminal/dialog_runner.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/fake_platform.h"

namespace zel {
namespace {

using Texts = std::vector<std::pair<int, std::string>>;
using Checks = std::vector<std::pair<int, bool>>;

class DialogRunnerTest : public ::testing::Test {
 protected:
  // Needs at least one run. Call it again after a further run, since the reference is to the
  // request that was last at the time of the call.
  const DialogRequest& LastRequest() const { return fake.dialogs.dialogsRun.back(); }
  void Answer(int result, Texts texts = {}, Checks checks = {}) {
    fake.dialogs.dialogAnswers.push_back(DialogResponse{result, std::move(texts), std::move(checks)});
  }

  test::FakePlatform fake;
  DialogRunner runner{fake.dialogs, fake.windows};
};

// Each list keeps its first entries and drops what comes after the limit: 30 texts, 24 checks, 2
// directory lists and 10 end controls. Of texts 201 to 231, for example, 231 is lost.
TEST_F(DialogRunnerTest, PresetListsKeepTheirLimits) {
  for (int i = 0; i < 31; ++i) runner.PresetItemText(201 + i, "t" + std::to_string(i));
  for (int i = 0; i < 25; ++i) runner.PresetCheck(101 + i, true);
  for (int i = 0; i < 3; ++i) runner.PresetDirList(301 + i, 502, 201, "*.*");
  for (int i = 0; i < 10; ++i) runner.AddEndControl(60 + i);
  // The text list is already full here, so replacing an entry needs no free place. The entry also
  // keeps its position at the front.
  runner.PresetItemText(201, std::string(100, 'x'));  // replaces, clipped
  runner.RunDialog("GETDATA", 99, 1);

  const DialogRequest& request = LastRequest();
  ASSERT_EQ(request.texts.size(), 30u);
  EXPECT_EQ(request.texts.front(), (std::pair<int, std::string>{201, std::string(80, 'x')}));
  EXPECT_EQ(request.texts.back().first, 230);
  ASSERT_EQ(request.checks.size(), 24u);
  EXPECT_EQ(request.checks.back().first, 124);
  ASSERT_EQ(request.directoryLists.size(), 2u);
  EXPECT_EQ(request.directoryLists.back().listControl, 302);
  // The run's own end control does not fit behind ten others.
  EXPECT_EQ(request.endControls, (std::vector<int>{60, 61, 62, 63, 64, 65, 66, 67, 68, 69}));
  // The dropped preset has no result either, and a missing result reads as empty text.
  EXPECT_EQ(runner.GetItemText(231), "");
}

TEST_F(DialogRunnerTest, RequestCarriesEveryPresetAndThePlacementWhichIsThenReset) {
  runner.PresetItemText(201, "first");
  runner.PresetItemText(202, "second");
  runner.PresetItemText(201, "replaced");
  runner.PresetCheck(101, true);
  runner.PresetDirList(301, 502, 201, "*.SCR");
  runner.PresetComboString(301, "Swedish");
  runner.PresetComboString(301, "DOS");
  runner.PresetListSelection(301, "DOS");
  runner.dialogPlacement = kPlaceCentred;
  runner.RunDialog("getdata", 7, 13);

  const DialogRequest& request = LastRequest();
  ASSERT_NE(request.dialog, nullptr);
  // Templates are found regardless of case, while LastDialogName keeps the caller's spelling.
  EXPECT_EQ(request.dialog->name, "GETDATA");
  EXPECT_EQ(request.texts, (Texts{{201, "replaced"}, {202, "second"}}));
  EXPECT_EQ(request.checks, (Checks{{101, true}}));
  ASSERT_EQ(request.directoryLists.size(), 1u);
  EXPECT_EQ(request.directoryLists[0].pathControl, 502);
  EXPECT_EQ(request.directoryLists[0].editControl, 201);
  EXPECT_EQ(request.directoryLists[0].pattern, "*.SCR");
  // Combo strings add up under one control id, where a second text for the same id replaces the
  // first.
  EXPECT_EQ(request.comboStrings, (Texts{{301, "Swedish"}, {301, "DOS"}}));
  EXPECT_EQ(request.listSelections, (Texts{{301, "DOS"}}));
  EXPECT_EQ(request.endControls, std::vector<int>{7});
  EXPECT_EQ(request.defaultResult, 13);
  EXPECT_EQ(request.placement, kPlaceCentred);
  EXPECT_EQ(runner.dialogPlacement, kDefaultPlacement);
  EXPECT_EQ(runner.LastDialogName(), "getdata");

  // The run emptied the presets.
  runner.RunDialog("GETDATA", 1, 1);
  EXPECT_TRUE(LastRequest().texts.empty());
  EXPECT_TRUE(LastRequest().comboStrings.empty());
  // End control 7 from the first run is gone as well.
  EXPECT_EQ(LastRequest().endControls, std::vector<int>{1});
}

TEST_F(DialogRunnerTest, ResultsAreThePresetsAsTheDialogLeftThem) {
  runner.PresetItemText(201, "old");
  runner.PresetItemText(202, "kept");
  runner.PresetCheck(101, false);
  runner.PresetCheck(102, true);
  // An answer can only change controls that were preset, so 999 leaves no result, and controls it
  // does not mention keep their presets. The answer is clipped to 80 characters like a preset:
  // "new " and 76 of the 90 y's remain.
  Answer(1, {{201, "new " + std::string(90, 'y')}, {999, "not preset"}}, {{101, true}});
  EXPECT_EQ(runner.RunDialog("GETLINECOL", 1, 1), 1);

  EXPECT_EQ(runner.GetItemText(201), "new " + std::string(76, 'y'));
  EXPECT_EQ(runner.GetItemText(202), "kept");
  EXPECT_EQ(runner.GetItemText(999), "");
  // Positions count from 1 in preset order; 0 and 3 lie outside the two texts and read as empty.
  EXPECT_EQ(runner.GetItemTextAt(2), "kept");
  EXPECT_EQ(runner.GetItemTextAt(0), "");
  EXPECT_EQ(runner.GetItemTextAt(3), "");
  EXPECT_TRUE(runner.GetCheck(101));
  EXPECT_TRUE(runner.GetCheck(102));
  EXPECT_FALSE(runner.GetCheck(103));
  EXPECT_EQ(fake.windows.beeps, 0);

  // Presets for the next run leave the results alone.
  runner.PresetItemText(201, "next");
  EXPECT_EQ(runner.GetItemText(202), "kept");
}

// Lets a caller handle a button such as 11 and show the same dialog again without losing what the
// user typed. The results become presets again, so the edited text and the changed check box
// return, not the values first preset.
TEST_F(DialogRunnerTest, RestorePresetsShowsTheLastRunAgainAsLeft) {
  runner.PresetItemText(201, "old");
  runner.PresetCheck(101, false);
  runner.PresetComboString(301, "a");
  runner.PresetDirList(302, 502, 201, "*.TXT");
  Answer(11, {{201, "edited"}}, {{101, true}});
  ASSERT_EQ(runner.RunDialog("PHONEBOOK", 1, 1), 11);
  runner.RestorePresets();
  EXPECT_EQ(runner.GetItemText(201), "edited");
  runner.RunDialog("PHONEBOOK", 1, 1);

  const DialogRequest& again = LastRequest();
  EXPECT_EQ(again.texts, (Texts{{201, "edited"}}));
  EXPECT_EQ(again.checks, (Checks{{101, true}}));
  EXPECT_EQ(again.comboStrings, (Texts{{301, "a"}}));
  ASSERT_EQ(again.directoryLists.size(), 1u);
  // The earlier run's end control is not carried over as a second 1.
  EXPECT_EQ(again.endControls, std::vector<int>{1});
}

// Presets waiting for the next run (202) and results of the last one (201) both go, so
// RestorePresets finds nothing to bring back.
TEST_F(DialogRunnerTest, ClearDialogStateForgetsPresetsResultsAndName) {
  runner.PresetItemText(201, "x");
  runner.RunDialog("GETDATA", 1, 1);
  runner.PresetItemText(202, "y");
  runner.ClearDialogState();
  EXPECT_EQ(runner.GetItemText(201), "");
  EXPECT_EQ(runner.LastDialogName(), "");
  runner.RestorePresets();
  runner.RunDialog("GETDATA", 1, 1);
  EXPECT_TRUE(LastRequest().texts.empty());
}

TEST_F(DialogRunnerTest, DialogsThatCannotBeShownOrAreClosedBeep) {
  // A case with `answered` false queues no response, which stands for a dialog that nobody
  // attends. The beep goes with the result -1, and the default result 1 passed to each run does
  // not replace a missing answer.
  struct Case {
    const char* name;
    bool answered;
    int answer;
    int expected;
    int beeps;
  };
  const std::vector<Case> cases = {
      {"NOSUCHDIALOG", false, 0, -1, 1},  // not asked for at all
      {"GETDATA", true, -1, -1, 1},       // closed with the close box
      {"GETDATA", false, 0, 2, 0},        // unattended: its Cancel button
      {"ABOUT", false, 0, -1, 1},         // unattended without a Cancel button
      {"GETDATA", true, 2, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fake adds up beeps and requests, so both start afresh for each case.
    fake.windows.beeps = 0;
    fake.dialogs.dialogsRun.clear();
    if (c.answered) Answer(c.answer);
    runner.PresetItemText(201, "preset");
    EXPECT_EQ(runner.RunDialog(c.name, 1, 1), c.expected);
    EXPECT_EQ(fake.windows.beeps, c.beeps);
    EXPECT_EQ(fake.dialogs.dialogsRun.empty(), std::string(c.name) == "NOSUCHDIALOG");
    // The presets can be read back even when no dialog was shown.
    EXPECT_EQ(runner.GetItemText(201), "preset");
  }
}

TEST(DialogPlacement, PlaceRectFollowsTheFlags) {
  const Rect desktop{0, 0, 1000, 800};
  const Rect terminal{100, 50, 700, 550};
  const Rect window{5, 5, 205, 105};  // 200 x 100: 800 x 700 free
  struct Case {
    int flags;
    int left, top;
  };
  const std::vector<Case> cases = {
      {0x40, 300, 250}, {0x20, 100, 50},  {0x10, 400, 350}, {0x01, 0, 116},
      {0x02, 800, 116}, {0x04, 400, 0},   {0x08, 400, 700}, {0x00, 400, 116},
      {0x05, 0, 0},     {0x0A, 800, 700}, {0x11, 0, 350},   {0x60, 100, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    EXPECT_EQ(PlaceRect(c.flags, window, terminal, desktop),
              (Rect{c.left, c.top, c.left + 200, c.top + 100}));
  }
  // Over a terminal window that reaches past the desktop's edge, the window stays on it.
  EXPECT_EQ(PlaceRect(0x40, window, Rect{900, 700, 1500, 1200}, desktop),
            (Rect{800, 700, 1000, 800}));
  EXPECT_EQ(PlaceRect(0x40, window, Rect{-600, -400, 200, 100}, desktop),
            (Rect{0, 0, 200, 100}));
  // A window as wide or as high as the desktop stays where it is.
  for (const Rect& big : {Rect{0, 0, 1000, 100}, Rect{3, 3, 203, 803}}) {
    EXPECT_EQ(PlaceRect(0x10, big, terminal, desktop), big);
  }
}

TEST_F(DialogRunnerTest, PlaceWindowGoesOverTheTerminalFrameAndResetsThePlacement) {
  fake.windows.frame.screen = {1000, 800};
  WindowCreateParams params;
  int error = 0;
  ASSERT_TRUE(fake.windows.Create(params, &error));
  fake.windows.origin = {100, 100};
  const Rect window{0, 0, 300, 200};
  // Over the middle of the terminal window's frame: the 800 x 600 client area at 100,100 with
  // the frame, caption and menu bar around it.
  EXPECT_EQ(runner.PlaceWindow(window), (Rect{350, 281, 650, 481}));
  runner.dialogPlacement = kPlaceCentred | kPlaceDesktopLeft;
  EXPECT_EQ(runner.PlaceWindow(window), (Rect{0, 300, 300, 500}));
  EXPECT_EQ(runner.dialogPlacement, kDefaultPlacement);
}

TEST(DialogTemplates, EveryTemplateIsWellFormed) {
  std::set<std::string> names;
  for (const DialogTemplate& dialog : DialogTemplates()) {
    SCOPED_TRACE(dialog.name);
    EXPECT_TRUE(names.insert(dialog.name).second) << "name twice";
    EXPECT_FALSE(dialog.caption.empty());
    std::set<int> ids;
    // One button must end the dialog with no end controls from the caller, hence the empty list
    // passed to EndsDialog; otherwise a caller that names none could leave the user without a way
    // out.
    bool canEnd = false;
    for (const DialogControl& control : dialog.controls) {
      SCOPED_TRACE(control.id);
      // Id 0 may repeat within a dialog; any other id has to be unique because presets and answers
      // find their control by it.
      EXPECT_TRUE(control.id == 0 || ids.insert(control.id).second) << "control twice";
      EXPECT_GE(control.x, 0);
      EXPECT_GE(control.y, 0);
      EXPECT_LE(control.x + control.width, dialog.width);
      // A combo box may reach below the dialog, as its height can include the list that drops
      // down. Its width is still checked.
      if (control.kind != ControlKind::ComboBox) {
        EXPECT_LE(control.y + control.height, dialog.height);
      }
      const bool button =
          control.kind == ControlKind::Button || control.kind == ControlKind::DefaultButton;
      if (button) {
        EXPECT_FALSE(control.text.empty());
        canEnd = canEnd || EndsDialog(control.id, {});
      } else if (control.kind != ControlKind::Static && control.kind != ControlKind::GroupBox) {
        // Check boxes and lists report to the dialog; below 50 they would end it.
        EXPECT_GE(control.id, 50);
      }
    }
    EXPECT_TRUE(canEnd) << "no button ends the dialog";
  }
}

TEST(DialogTemplates, CallersFindTheControlsTheyUse) {
  struct Use {
    const char* dialog;
    std::vector<int> ids;
    ControlKind kind;
  };
  const auto range = [](int first, int last) {
    std::vector<int> ids;
    for (int id = first; id <= last; ++id) ids.push_back(id);
    return ids;
  };
  const std::vector<Use> uses = {
      {"GETDATA", {201}, ControlKind::Edit},
      {"GCOS_1", {201}, ControlKind::Edit},
      {"GETLINECOL", {201, 202}, ControlKind::Edit},
      {"GETTHRESH", {201, 202}, ControlKind::Edit},
      {"GETFONTSIZE", {201}, ControlKind::Edit},
      {"GETMARGINS", range(201, 204), ControlKind::Edit},
      {"GETCOLORS2", {301, 302}, ControlKind::Static},
      {"GETHOSTPORT", {201, 202}, ControlKind::Edit},
      {"PHONEBOOK", range(201, 207), ControlKind::Edit},
      {"PHONEBOOK", range(221, 227), ControlKind::Edit},
      {"PHONEBOOK", range(21, 27), ControlKind::Button},
      {"PHONEBOOK", {2, 11, 12}, ControlKind::Button},
      {"PFKEYS", range(201, 224), ControlKind::Edit},
      {"SPECKEYS", range(201, 209), ControlKind::Edit},
      {"ALTKEYS", range(201, 226), ControlKind::Edit},
      {"SCRIPTDEBUG", {201}, ControlKind::Edit},
      {"SCRIPTDEBUG", {501}, ControlKind::Static},
      {"SCRIPTDEBUG", {2, 5, 6, 7}, ControlKind::Button},
      {"ILLEGALSCRIPT", {201}, ControlKind::Edit},
      {"ILLEGALSCRIPT", {2, 3}, ControlKind::Button},
      {"SELECTPORT", {12, 13, 14, 31, 33, 34, 2}, ControlKind::Button},
      {"GETSSHHOST", {201}, ControlKind::Edit},
      {"AREYOUSURE", {2}, ControlKind::Button},
      {"DOSCOMMAND", {201}, ControlKind::Edit},
      {"EXTERNALCH", {301}, ControlKind::ComboBox},
      {"PTREXTERNALCH", {301}, ControlKind::ComboBox},
      {"SETUPINFO", range(201, 206), ControlKind::Static},
      {"XFER_HOSTTOPC", {201, 202}, ControlKind::Edit},
      {"XFER_HOSTTOPC", {101}, ControlKind::CheckBox},
      {"XFER_PCFILE", {301}, ControlKind::DirectoryList},
      {"XFER_PCTOHOST", {301}, ControlKind::DirectoryList},
      {"XFER_PCTOHOST", {201, 202}, ControlKind::Edit},
  };
  for (const char* name : {"OPENINFILE", "OPENOUTFILE"}) {
    const DialogTemplate* dialog = FindDialogTemplate(name);
    ASSERT_NE(dialog, nullptr) << name;
    EXPECT_EQ(dialog->Control(201)->kind, ControlKind::Edit);
    EXPECT_EQ(dialog->Control(301)->kind, ControlKind::DirectoryList);
    EXPECT_EQ(dialog->Control(501)->kind, ControlKind::Static);
    EXPECT_EQ(dialog->Control(502)->kind, ControlKind::Static);
  }
  for (const Use& use : uses) {
    const DialogTemplate* dialog = FindDialogTemplate(use.dialog);
    ASSERT_NE(dialog, nullptr) << use.dialog;
    for (const int id : use.ids) {
      const DialogControl* control = dialog->Control(id);
      ASSERT_NE(control, nullptr) << use.dialog << " " << id;
      EXPECT_EQ(control->kind, use.kind) << use.dialog << " " << id;
    }
  }
  EXPECT_EQ(FindDialogTemplate("NoSuchDialog"), nullptr);
}

}  // namespace
}  // namespace zel
