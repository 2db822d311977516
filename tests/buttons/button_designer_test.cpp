// The button design form's work: a new button on the selection, an existing one edited,
// moved, copied or erased, its script lines through the script editor form, and the
// select-buttons mode it leaves behind.

#include "buttons/button_designer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "buttons/button_rig.h"
#include "terminal/terminal_window.h"

namespace zel {
namespace {

using Press = test::FakeDialogs::ButtonFormStep::Press;
using Step = test::FakeDialogs::ButtonFormStep;
using Lines = std::vector<std::string>;

ButtonFormFields Fields(std::string text, std::string altKey = {}, bool atLoad = false,
                        bool keepSelecting = false) {
  return ButtonFormFields{std::move(text), std::move(altKey), atLoad, keepSelecting};
}

class ButtonDesignerTest : public testing::Test {
 protected:
  void Presses(std::vector<Step> steps) { rig.fake.dialogs.buttonFormPresses.push_back(steps); }
  const test::FakeDialogs::ButtonFormRun& LastForm() const {
    return rig.fake.dialogs.buttonFormsRun.back();
  }
  // An existing button with a line and the Alt key B.
  int Existing() {
    const int id = rig.Add({1, 1, 6, 2}, "Bye");
    rig.buttons.List().SetAltKey(id, 'B');
    rig.buttons.List().AddLine(id, "SEND bye");
    return id;
  }
  const ButtonDef& Button(int id) const { return *rig.buttons.List().Find(id); }

  test::ButtonRig rig;
};

TEST_F(ButtonDesignerTest, ANewButtonCoversTheSelectionWithItsTextInAFramedFace) {
  rig.session.selection = CellRect{10, 4, 15, 5};  // six columns by two lines
  rig.session.scriptAnswers.push_back(Lines{"SENDCR user", "", "SENDCR pass"});
  Presses({{Press::Script, {}}, {Press::Ok, Fields("Logon", "l", true)}});
  rig.designer.DefineButton();

  const test::FakeDialogs::ButtonFormRun& form = LastForm();
  EXPECT_FALSE(form.request.existing);
  EXPECT_TRUE(form.request.selectionExists);
  EXPECT_EQ(form.request.colour, ButtonDef::kDefaultColour);
  EXPECT_EQ(form.request.fields, ButtonFormFields{});
  EXPECT_TRUE(form.closedByHandler);
  EXPECT_EQ(rig.session.scriptsEdited, std::vector<Lines>{Lines{}});
  ASSERT_EQ(rig.buttons.List().Count(), 1);
  const ButtonDef made = rig.buttons.List().All().front();
  EXPECT_EQ(made.rect, (CellRect{10, 4, 15, 5}));
  EXPECT_EQ(made.flags, 0x121);  // framed, text inside, run at load
  EXPECT_EQ(made.text, "&Logon");
  EXPECT_EQ(made.altKey, 'L');
  EXPECT_EQ(made.script, (Lines{"SENDCR user", "SENDCR pass"}));  // no empty line
  EXPECT_EQ(rig.Control(made.id).rect, rig.window.grid.ControlRect({10, 4, 15, 5}));
  EXPECT_EQ(rig.Control(made.id).normal.Texts(), Lines{"&Logon"});
  EXPECT_TRUE(rig.buttons.ButtonsChanged());
  EXPECT_FALSE(rig.session.selection.has_value());  // the highlight went
}

TEST_F(ButtonDesignerTest, NoSelectionNoNewButton) {
  rig.designer.DefineButton();
  EXPECT_TRUE(rig.fake.dialogs.buttonFormsRun.empty());
  EXPECT_EQ(rig.window.beeps, 1);
}

TEST_F(ButtonDesignerTest, AnExistingButtonShowsItsFieldsAndTakesTheNewOnes) {
  const int id = Existing();
  Presses({{Press::Ok, Fields("Bye now", "", true)}});
  rig.buttons.ClickButton(id, kClickRight);
  const ButtonFormRequest& shown = LastForm().request;
  EXPECT_TRUE(shown.existing);
  EXPECT_FALSE(shown.selectionExists);
  EXPECT_EQ(shown.fields, Fields("Bye", "B"));
  EXPECT_EQ(Button(id).text, "Bye now");
  EXPECT_EQ(Button(id).altKey, 0);  // the Alt key cleared in the form is gone
  EXPECT_EQ(rig.buttons.List().FindByAltKey('B'), 0);
  EXPECT_EQ(Button(id).flags, 0x121);
  EXPECT_EQ(Button(id).script, Lines{"SEND bye"});
}

TEST_F(ButtonDesignerTest, EraseAsksAndACancelKeepsTheButtonAndTheForm) {
  const int id = Existing();
  DialogResponse cancel;
  cancel.result = 2;
  DialogResponse yes;
  yes.result = 1;
  rig.fake.dialogs.dialogAnswers = {cancel, yes};
  Presses({{Press::Erase, {}}, {Press::Erase, {}}});
  rig.designer.EditButton(id);
  EXPECT_EQ(LastForm().answers, (std::vector<bool>{false, true}));
  EXPECT_TRUE(LastForm().closedByHandler);
  EXPECT_TRUE(rig.buttons.List().Empty());
  EXPECT_TRUE(rig.Controls().controls.empty());
}

TEST_F(ButtonDesignerTest, CopyNeedsASelectionAndClosesTheForm) {
  const int id = Existing();
  Presses({{Press::Copy, {}}, {Press::Cancel, {}}});
  rig.designer.EditButton(id);
  EXPECT_EQ(LastForm().answers, std::vector<bool>{false});
  EXPECT_EQ(rig.buttons.List().Count(), 1);

  rig.session.selection = CellRect{20, 10, 25, 11};
  Presses({{Press::Copy, {}}});
  rig.designer.EditButton(id);
  EXPECT_TRUE(LastForm().closedByHandler);
  ASSERT_EQ(rig.buttons.List().Count(), 2);
  const ButtonDef copy = rig.buttons.List().All()[1];
  EXPECT_EQ(copy.rect, (CellRect{20, 10, 25, 11}));
  EXPECT_EQ(copy.script, Lines{"SEND bye"});
  EXPECT_EQ(copy.text, "&Bye");
}

TEST_F(ButtonDesignerTest, MoveLeavesTheFormOpenAndStaysWhenItIsCancelled) {
  const int id = Existing();
  rig.session.selection = CellRect{30, 3, 33, 3};
  Presses({{Press::Move, {}}, {Press::Move, {}}, {Press::Cancel, {}}});
  rig.designer.EditButton(id);
  EXPECT_EQ(LastForm().answers, (std::vector<bool>{true, false}));  // the selection is gone
  EXPECT_FALSE(LastForm().closedByHandler);
  EXPECT_EQ(Button(id).rect, (CellRect{30, 3, 33, 3}));
  EXPECT_EQ(rig.Control(id).rect, rig.window.grid.ControlRect({30, 3, 33, 3}));
}

TEST_F(ButtonDesignerTest, TheScriptAndTheColourTakeEffectOnOk) {
  const int id = Existing();
  rig.session.colourAnswer = 0x00FFFF;
  rig.session.scriptAnswers = {std::nullopt, Lines{"SEND new"}};
  Presses({{Press::Colour, {}}, {Press::Script, {}}, {Press::Script, {}}, {Press::Ok, {}}});
  rig.designer.EditButton(id);
  EXPECT_EQ(rig.session.coloursOffered, std::vector<Rgb>{ButtonDef::kDefaultColour});
  EXPECT_EQ(rig.session.scriptsEdited, (std::vector<Lines>{{"SEND bye"}, {"SEND bye"}}));
  EXPECT_EQ(Button(id).colour, 0x00FFFFu);
  EXPECT_EQ(Button(id).script, Lines{"SEND new"});
}

TEST_F(ButtonDesignerTest, ACancelledScriptEditorLeavesTheButtonsChanged) {
  const int id = Existing();
  rig.buttons.SetChanged();
  Presses({{Press::Script, {}}, {Press::Cancel, {}}});
  rig.designer.EditButton(id);
  EXPECT_TRUE(rig.buttons.ButtonsChanged());
}

TEST_F(ButtonDesignerTest, LinesTheUserAcceptedInTheEditorAreTheUsers) {
  const int id = Existing();
  rig.buttons.List().SetFromHost(id, true);
  Presses({{Press::Ok, {}}});
  rig.designer.EditButton(id);
  EXPECT_TRUE(Button(id).fromHost);  // OK alone keeps the host's lines the host's
  rig.session.scriptAnswers = {Lines{"SEND mine"}};
  Presses({{Press::Script, {}}, {Press::Ok, {}}});
  rig.designer.EditButton(id);
  EXPECT_FALSE(Button(id).fromHost);
}

TEST_F(ButtonDesignerTest, ContinueSelectingLeavesTheSelectButtonsMode) {
  const int id = Existing();
  const int other = rig.Add({10, 1, 12, 2}, "Other");
  Presses({{Press::Ok, Fields("Bye", "B", false, true)}});
  rig.designer.EditButton(id);
  EXPECT_TRUE(rig.buttons.SelectButtonsMode());
  EXPECT_TRUE(rig.Control(other).arranging);
  EXPECT_TRUE(rig.window.cross);

  // Opened in the mode, the form shows it checked; kept, the mode stays.
  Presses({{Press::Ok, {}}});
  rig.buttons.ClickButton(id, kClickLeft);
  EXPECT_TRUE(LastForm().request.fields.keepSelecting);
  EXPECT_TRUE(rig.buttons.SelectButtonsMode());

  Presses({{Press::Ok, Fields("Bye", "B", false, false)}});
  rig.designer.EditButton(id);
  EXPECT_FALSE(rig.buttons.SelectButtonsMode());
  EXPECT_FALSE(rig.Control(other).arranging);
}

}  // namespace
}  // namespace zel
