/*
 * Checks EditArguments from the variables it shows to the variables and file it leaves behind.
 * Each test queues the editor's answer in the fake dialogs where it needs one, runs EditArguments,
 * and then looks at the recorded requests, the variable table and the written file. The fixture's
 * four variables are assigned out of order, so sorted display and table order can be told apart.
 */
#include "app/arguments_editor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "script/script_arguments.h"
#include "script/script_variables.h"
#include "support/fake_platform.h"
#include "support/temporary_directory.h"
#include "terminal/dialog_runner.h"

namespace zel {
namespace {

// Binary mode keeps the "\r\n" line ends that the tests compare. A file that cannot be opened
// reads as an empty string.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class ArgumentsEditorTest : public testing::Test {
 protected:
  // Table order is zeta 0, Beta 1, ALPHA 2, beta 3; the tests index All() by these positions. The
  // two spellings of beta are separate variables.
  void SetUp() override {
    ASSERT_TRUE(dir.Made());
    for (const char* name : {"zeta", "Beta", "ALPHA", "beta"}) {
      ASSERT_TRUE(variables.Assign(name, std::string("value of ") + name));
    }
    variables.SetInformation(0, "last letter");
  }
  // Must be called before EditArguments, which takes the answer while it runs.
  void Answer(std::vector<ArgumentEntry> entries, bool modified) {
    fake.dialogs.argumentsEditorAnswers.push_back(
        ArgumentsEditorAnswer{std::move(entries), modified});
  }
  // The marker keeps a missing variable apart from one with an empty value.
  std::string Value(const char* name) const { return variables.Value(name).value_or("<none>"); }

  // Members are built in this order, so the fakes, runner and variables exist before arguments
  // refers to them.
  test::TemporaryDirectory dir;
  test::FakePlatform fake;
  DialogRunner runner{fake.dialogs, fake.windows};
  ScriptVariables variables{fake.windows};
  ScriptArguments arguments{variables, runner, fake.files, fake.windows};
};

TEST_F(ArgumentsEditorTest, ShowsTheVariablesSortedWithTheFileAtItsPlacement) {
  arguments.SetArgsFileName("session.arg");
  runner.dialogPlacement = kPlaceCentred;
  EditArguments(runner, arguments);
  ASSERT_EQ(fake.dialogs.argumentsEditorsRun.size(), 1u);
  const ArgumentsEditorRequest& request = fake.dialogs.argumentsEditorsRun[0];
  const std::vector<ArgumentEntry> expected = {{"ALPHA", "value of ALPHA", ""},
                                               {"Beta", "value of Beta", ""},
                                               {"beta", "value of beta", ""},
                                               {"zeta", "value of zeta", "last letter"}};
  EXPECT_EQ(request.entries, expected);
  EXPECT_EQ(request.fileName, "session.arg");
  EXPECT_EQ(request.placement, kPlaceCentred);
  // The placement holds for one dialog and is back at its default afterwards.
  EXPECT_EQ(runner.dialogPlacement, kDefaultPlacement);
  EXPECT_EQ(SortedVariableNames(variables),
            (std::vector<std::string>{"ALPHA", "Beta", "beta", "zeta"}));
}

TEST_F(ArgumentsEditorTest, WithoutModifyNothingChangesAndNothingIsWritten) {
  arguments.SetArgsFileName(dir.Path("x.arg"));
  // The answer holds both a changed value and a new name, so neither may slip through when
  // modified is false.
  Answer({{"ALPHA", "edited but not modified", ""}, {"NEW", "1", ""}}, false);
  EditArguments(runner, arguments);
  EXPECT_EQ(Value("ALPHA"), "value of ALPHA");
  EXPECT_EQ(variables.FindVariable("NEW"), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(dir.Path("x.arg")));
}

TEST_F(ArgumentsEditorTest, ModifiedEntriesAreSetNewNamesAddedAndTheFileWritten) {
  const std::string path = dir.Path("x.arg");
  arguments.SetArgsFileName(path);
  // beta is left out, and the last entry has no name. A left-out variable stays and a nameless
  // entry is skipped, so the table ends with 4 + 1 = 5 variables.
  Answer({{"ALPHA", "changed", "now with information"},
          {"Beta", "value of Beta", ""},
          {"zeta", "value of zeta", ""},
          {"NEW", "fresh", "added by the editor"},
          {"", "no name", ""}},
         true);
  EditArguments(runner, arguments);
  EXPECT_EQ(Value("ALPHA"), "changed");
  EXPECT_EQ(variables.All()[2].information, "now with information");
  // Empty information replaces the old text: zeta had "last letter".
  EXPECT_EQ(variables.All()[0].information, "");
  ASSERT_EQ(variables.All().size(), 5u);
  EXPECT_EQ(variables.All()[4].name, "NEW");
  EXPECT_EQ(variables.All()[4].value, "fresh");
  EXPECT_EQ(variables.All()[4].information, "added by the editor");
  EXPECT_TRUE(fake.dialogs.fileDialogs.empty());
  const std::string written = ReadWhole(path);
  // rfind from position 0 matches at the start or not at all. zeta comes first, so the file
  // follows table order and not the sorted order of the editor.
  EXPECT_EQ(written.rfind("TP-ARGSFILE\r\n01zeta\r\n", 0), 0u);
  EXPECT_NE(written.find("01NEW\r\n02fresh\r\n03added by the editor\r\n"), std::string::npos);
}

TEST_F(ArgumentsEditorTest, WithoutAFileTheSaveDialogAsks) {
  Answer({{"ALPHA", "changed", ""}}, true);
  fake.dialogs.fileAnswers.push_back(FileDialogAnswer{FileDialogStatus::Chosen, dir.Path("new")});
  EditArguments(runner, arguments);
  ASSERT_EQ(fake.dialogs.fileDialogs.size(), 1u);
  EXPECT_EQ(fake.dialogs.fileDialogs[0].kind, FileDialogKind::Save);
  EXPECT_EQ(fake.dialogs.fileDialogs[0].initialName, "ZelDeflt.arg");
  // The chosen name had no extension, so ".ARG" was added before the name was kept and the file
  // written.
  EXPECT_EQ(arguments.ArgsFileName(), dir.Path("new.ARG"));
  EXPECT_NE(ReadWhole(dir.Path("new.ARG")).find("02changed"), std::string::npos);

  // Cancelled: the change stays, nothing is written.
  Answer({{"ALPHA", "again", ""}}, true);
  arguments.SetArgsFileName("");
  EditArguments(runner, arguments);
  // The count includes the dialog of the first half, so one more was shown.
  EXPECT_EQ(fake.dialogs.fileDialogs.size(), 2u);
  EXPECT_EQ(Value("ALPHA"), "again");
  EXPECT_EQ(arguments.ArgsFileName(), "");
}

TEST_F(ArgumentsEditorTest, ANewNameInAFullTableBeepsAndTheRestIsSet) {
  while (variables.All().size() < ScriptVariables::kMaxVariables) {
    // The size grows with each assignment, so the names V4, V5 and so on are all new.
    ASSERT_TRUE(variables.Assign("V" + std::to_string(variables.All().size()), "x"));
  }
  arguments.SetArgsFileName(dir.Path("full.arg"));
  // The refused name comes first, so ALPHA being set shows that the loop goes on after the beep.
  Answer({{"NEW", "1", ""}, {"ALPHA", "set", ""}}, true);
  EditArguments(runner, arguments);
  EXPECT_EQ(fake.windows.beeps, 1);
  EXPECT_EQ(variables.FindVariable("NEW"), std::nullopt);
  EXPECT_EQ(Value("ALPHA"), "set");
  EXPECT_TRUE(std::filesystem::exists(dir.Path("full.arg")));
}

}  // namespace
}  // namespace zel
