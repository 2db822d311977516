#include "app/script_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/script_arguments.h"
#include "script/script_variables.h"
#include "support/fake_platform.h"
#include "terminal/dialog_runner.h"
#include "terminal/screen_buffer.h"
#include "terminal/terminal_window.h"
#include "tools/external_programs.h"

namespace zel {
namespace {

using Lines = std::vector<std::string>;

class ScriptEditorTest : public testing::Test {
 protected:
  // Queues one answer for a later Run, so it must be called before it. With argumentsClicks at 1
  // the arguments editor runs once before the form closes.
  void Play(bool accepted, Lines lines, int argumentsClicks = 0) {
    fake.dialogs.scriptFormAnswers.push_back(test::FakeDialogs::ScriptFormPlay{
        argumentsClicks, ScriptFormAnswer{accepted, std::move(lines)}});
  }
  // Runs the form once; the lines it queued.
  Lines Run() {
    // Without an answer from Play the form is still shown and recorded, which is enough for tests
    // that only look at the request.
    Lines queued;
    editor.DoScriptCommands([&](const std::string& line) { queued.push_back(line); });
    return queued;
  }
  // Needs an earlier Run, since back() on an empty list is undefined.
  const ScriptFormRequest& LastForm() const { return fake.dialogs.scriptFormsRun.back(); }

  test::FakePlatform fake;
  ScreenBuffer screen;
  TerminalWindow window{screen, fake.windows, fake.clock};
  DialogRunner runner{fake.dialogs, fake.windows};
  ExternalPrograms programs{fake.processes, fake.sound,   fake.help, window, fake.windows,
                            runner,         fake.dialogs, fake.files};
  ScriptVariables variables{fake.windows};
  ScriptArguments arguments{variables, runner, fake.files, fake.windows};
  ScriptEditor editor{runner, fake.files, arguments, programs};
};

TEST_F(ScriptEditorTest, AcceptedLinesBecomeTheLastCommandsAndTheNonEmptyOnesAreQueued) {
  // The blank middle line is kept in the last commands but dropped from the queue: three lines in,
  // two queued.
  Play(true, {"SEND hello", "", "WAIT 2"});
  EXPECT_EQ(Run(), (Lines{"SEND hello", "WAIT 2"}));
  EXPECT_EQ(editor.LastCommands(), (Lines{"SEND hello", "", "WAIT 2"}));
  EXPECT_TRUE(fake.dialogs.scriptFormsRun[0].lines.empty());  // empty at start
}

TEST_F(ScriptEditorTest, CancellingKeepsTheLastCommandsForTheNextTime) {
  // One answer is taken by each Run. The second form shows what an accept left behind, the third
  // what a cancel left, so the third Run is there only for its request.
  Play(true, {"A", "B"});
  Play(false, {"edited away"});
  Play(false, {});
  EXPECT_EQ(Run(), (Lines{"A", "B"}));
  EXPECT_TRUE(Run().empty());
  EXPECT_EQ(editor.LastCommands(), (Lines{"A", "B"}));
  Run();
  ASSERT_EQ(fake.dialogs.scriptFormsRun.size(), 3u);
  EXPECT_EQ(fake.dialogs.scriptFormsRun[1].lines, (Lines{"A", "B"}));
  EXPECT_EQ(fake.dialogs.scriptFormsRun[2].lines, (Lines{"A", "B"}));
}

TEST_F(ScriptEditorTest, TheFormListsTheVariablesSortedAtItsPlacement) {
  // The names are assigned out of order, so a list in order of assignment would fail.
  for (const char* name : {"USER", "HOST", "APP"}) ASSERT_TRUE(variables.Assign(name, "x"));
  // The placement serves one form only: the request carries it, and the runner is back at the
  // default afterwards.
  runner.dialogPlacement = kPlaceOnTerminal;
  Run();
  EXPECT_EQ(LastForm().variableNames, (Lines{"APP", "HOST", "USER"}));
  EXPECT_EQ(LastForm().placement, kPlaceOnTerminal);
  EXPECT_EQ(runner.dialogPlacement, kDefaultPlacement);
}

TEST_F(ScriptEditorTest, ArgumentsRunsTheArgumentsEditor) {
  ASSERT_TRUE(variables.Assign("USER", "old"));
  fake.dialogs.argumentsEditorAnswers.push_back(ArgumentsEditorAnswer{{{"USER", "new", ""}}, true});
  Play(true, {"SEND &USER"}, /*argumentsClicks=*/1);
  // The line is queued with &USER still in it, although the variable has its new value by then.
  EXPECT_EQ(Run(), (Lines{"SEND &USER"}));
  ASSERT_EQ(fake.dialogs.argumentsEditorsRun.size(), 1u);
  EXPECT_EQ(variables.Value("USER"), "new");
  EXPECT_EQ(fake.dialogs.fileDialogs.size(), 1u);  // modified without a file: asked, cancelled
}

TEST_F(ScriptEditorTest, EditingAScriptFileOpensTheEditorOnTheScrName) {
  // The fake must know the program before the loop, so that starting it succeeds.
  fake.processes.programs["gnome-text-editor"] =
      test::FakeProcesses::Program{StartFailure::None, 0, 100};
  struct Case {
    const char* what;
    bool isNew;
    FileDialogAnswer answer;
    Lines started;  // the editor's arguments; empty: not started
  };
  // The name handed to the editor ends in .scr whatever was chosen: Logon.doc becomes Logon.scr,
  // new becomes new.scr, and an empty name becomes Zelscrpt.scr.
  const std::vector<Case> cases = {
      {"existing .doc",
       false,
       {FileDialogStatus::Chosen, "/s/Logon.doc"},
       {"gnome-text-editor", "/s/Logon.scr"}},
      {"new without extension",
       true,
       {FileDialogStatus::Chosen, "/s/new"},
       {"gnome-text-editor", "/s/new.scr"}},
      {"an empty name",
       true,
       {FileDialogStatus::Chosen, ""},
       {"gnome-text-editor", "Zelscrpt.scr"}},
      {"cancelled", false, {FileDialogStatus::Cancelled, ""}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one fixture; without clearing, the count of one dialog and the index 0 below
    // would refer to earlier cases.
    fake.dialogs.fileDialogs.clear();
    fake.processes.starts.clear();
    fake.dialogs.fileAnswers.push_back(c.answer);
    editor.EditScriptFile(c.isNew);
    ASSERT_EQ(fake.dialogs.fileDialogs.size(), 1u);
    const FileDialogRequest& asked = fake.dialogs.fileDialogs[0];
    EXPECT_EQ(asked.kind, c.isNew ? FileDialogKind::Save : FileDialogKind::Open);
    EXPECT_EQ(asked.title, c.isNew ? "Start edit on a new script file" : "Open a script file");
    EXPECT_EQ(asked.initialName, "");
    EXPECT_EQ(asked.filter, "*.SCR and *.DOC|*.SCR;*.DOC");
    if (c.started.empty()) {
      EXPECT_TRUE(fake.processes.starts.empty());
    } else {
      ASSERT_FALSE(fake.processes.starts.empty());
      // Only the last start is compared, so other starts before it do not matter.
      EXPECT_EQ(fake.processes.starts.back(), c.started);
    }
  }
  EXPECT_EQ(fake.processes.polls, 0);  // never waited for
}

}  // namespace
}  // namespace zel
