/*
 * Saves a table of script variables to an arguments file and loads it back, checking the bytes on
 * disk, the table, the remembered file name, the dialogs and the beeps. Each test fills the table,
 * or writes a file by hand, and then calls the arguments object, which works on that same table.
 * Dialog answers have to be queued before the command that asks for them. A load or save that
 * succeeds replaces the remembered name, and one that fails leaves it alone.
 */
#include "script/script_arguments.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "script/script_variables.h"
#include "support/fake_platform.h"
#include "support/temporary_directory.h"
#include "terminal/dialog_runner.h"

namespace zel {
namespace {

using test::TemporaryDirectory;

// Binary mode keeps the CR LF pairs visible to the comparisons. A file that cannot be opened gives
// an empty string, the same as an empty file.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The unnamed stream is closed at the end of the statement, so the text is on disk before the next
// call reads it. An older file of that name is replaced.
void WriteWhole(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

FileDialogAnswer Chosen(const std::string& name) {
  return FileDialogAnswer{FileDialogStatus::Chosen, name};
}

// Members are built in the order they are declared. The runner and the table use parts of the fake
// platform, and the arguments object uses all three, so it must stay last.
class ScriptArgumentsTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.Made()); }

  // Adding gives the place in the table, or nothing if it failed; the information text is set
  // through that place. ASSERT needs a function that returns void, and here it leaves only the
  // helper, not the test.
  void AddVariable(const char* name, const char* value, const char* information) {
    const std::optional<std::size_t> index = variables.AddVariable(name, value);
    ASSERT_TRUE(index);
    variables.SetInformation(*index, information);
  }
  std::string Value(const char* name) const { return variables.Value(name).value_or("<none>"); }

  TemporaryDirectory dir;
  test::FakePlatform fake;
  DialogRunner runner{fake.dialogs, fake.windows};
  ScriptVariables variables{fake.windows};
  ScriptArguments arguments{variables, runner, fake.files, fake.windows};
};

// Each variable takes three lines: 01 with the name, 02 with the value, 03 with the information.
// Empty texts still get their line, and leading blanks of a value survive the way out and back.
TEST_F(ScriptArgumentsTest, WritesTheFileAndReadsItBack) {
  AddVariable("USER", "jones", "the login name");
  AddVariable("EMPTY", "", "");
  AddVariable("HOST", "  gcos 8", "leading blanks stay");
  const std::string path = dir.Path("session.arg");
  ASSERT_TRUE(arguments.SaveArguments(path));
  EXPECT_EQ(arguments.ArgsFileName(), path);
  EXPECT_TRUE(fake.dialogs.fileDialogs.empty());
  EXPECT_EQ(ReadWhole(path),
            "TP-ARGSFILE\r\n"
            "01USER\r\n02jones\r\n03the login name\r\n"
            "01EMPTY\r\n02\r\n03\r\n"
            "01HOST\r\n02  gcos 8\r\n03leading blanks stay\r\n");

  // The second table already holds OTHER and USER, to show that loading merges. USER keeps place 1
  // and changes from "smith" to "jones", EMPTY and HOST are added behind it, and OTHER is
  // untouched: four variables, with HOST at place 3.
  ScriptVariables loaded(fake.windows);
  ASSERT_TRUE(loaded.AddVariable("OTHER", "kept"));
  ASSERT_TRUE(loaded.AddVariable("USER", "smith"));
  ScriptArguments reader(loaded, runner, fake.files, fake.windows);
  ASSERT_TRUE(reader.LoadArguments(path));
  EXPECT_EQ(reader.ArgsFileName(), path);
  ASSERT_EQ(loaded.All().size(), 4u);
  EXPECT_EQ(loaded.Value("OTHER"), "kept");
  EXPECT_EQ(loaded.Value("USER"), "jones");
  EXPECT_EQ(loaded.All()[1].information, "the login name");
  EXPECT_EQ(loaded.Value("EMPTY"), "");
  EXPECT_EQ(loaded.Value("HOST"), "  gcos 8");
  EXPECT_EQ(loaded.All()[3].information, "leading blanks stay");
  // Both arguments objects share this fake, so the count covers the save and the load.
  EXPECT_EQ(fake.windows.beeps, 0);
}

// Each line end character becomes one blank, so CR LF gives two and a lone LF gives one. Written
// as they are, they would split the text into lines that the reader takes for new codes.
TEST_F(ScriptArgumentsTest, ALineEndInsideATextIsWrittenAsABlank) {
  AddVariable("X", "two\r\nlines", "a\nb");
  const std::string path = dir.Path("x.arg");
  ASSERT_TRUE(arguments.SaveArguments(path));
  EXPECT_EQ(ReadWhole(path), "TP-ARGSFILE\r\n01X\r\n02two  lines\r\n03a b\r\n");
}

// A variable comes into being at its 02 line, under the name from the last 01 line; 03 only adds
// to one that exists. So the orphans at the top do nothing, and B, which has no 02 line, is never
// made. Unknown codes, empty lines and lines too short for a code are passed over without a beep.
// Line ends may be LF or CR LF, and the first line need only begin with the tag.
TEST_F(ScriptArgumentsTest, ReadingFollowsTheCodes) {
  const std::string path = dir.Path("rules.arg");
  WriteWhole(path,
             "TP-ARGSFILE and more\n"
             "02orphan value\n"  // no name yet
             "03orphan information\n"
             "\n"
             "   01A\n"  // leading blanks are dropped by the reader
             "03information before the value\n"
             "02" +
                 std::string(100, 'v') +
                 "\n"
                 "03" +
                 std::string(100, 'i') +
                 "\n"
                 "99ignored\n"
                 "x\n"
                 "01ABCDEFGHIJKLMNOPQRSTU\n"
                 "02long name\n"
                 "01B\r\n"
                 "03only information\r\n");
  ASSERT_TRUE(arguments.LoadArguments(path));
  ASSERT_EQ(variables.All().size(), 2u);
  EXPECT_EQ(variables.All()[0].name, "A");
  // The line has 2 + 100 characters, is cut to 80, and loses the two of its code: 78 are left.
  EXPECT_EQ(variables.All()[0].value, std::string(78, 'v'));  // lines cut to 80
  EXPECT_EQ(variables.All()[0].information, std::string(78, 'i'));
  // The 21 letters of the name are cut to 16, which ends it at P.
  EXPECT_EQ(variables.All()[1].name, "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(Value("ABCDEFGHIJKLMNOP"), "long name");
  EXPECT_EQ(variables.FindVariable("B"), std::nullopt);  // "03" does not create
  EXPECT_EQ(fake.windows.beeps, 0);
}

// The first line is checked before anything is changed, so a refused file leaves the table and the
// remembered name as they were.
TEST_F(ScriptArgumentsTest, AFileThatCannotBeReadIsRefusedWithABeep) {
  struct Case {
    const char* what;
    const char* content;  // nullptr: no file
  };
  const std::vector<Case> cases = {
      {"missing", nullptr},
      {"empty", ""},
      {"another first line", "TP-BUTTONSFILE\n01A\n02new\n"},
      {"the tag cut short", "TP-ARGSFIL\n01A\n02new\n"},
      {"the tag in lower case", "tp-argsfile\n01A\n02new\n"},
  };
  AddVariable("A", "old", "info");
  arguments.SetArgsFileName("before.arg");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.Path("refused.arg");
    // All cases use one path, so what an earlier case wrote must go first; otherwise a case
    // without a file would find one.
    std::filesystem::remove(path);
    if (c.content != nullptr) WriteWhole(path, c.content);
    // The fake counts beeps over the whole test, so each case compares with the count before it.
    const int beeps = fake.windows.beeps;
    EXPECT_FALSE(arguments.LoadArguments(path));
    EXPECT_EQ(fake.windows.beeps, beeps + 1);
    EXPECT_EQ(variables.All().size(), 1u);
    EXPECT_EQ(Value("A"), "old");
    EXPECT_EQ(arguments.ArgsFileName(), "before.arg");
  }
}

// The parent folder does not exist, so the file cannot be opened for writing.
TEST_F(ScriptArgumentsTest, AFileThatCannotBeCreatedBeepsAndKeepsTheName) {
  AddVariable("A", "1", "");
  arguments.SetArgsFileName("before.arg");
  EXPECT_FALSE(arguments.SaveArguments(dir.Path("no-such-folder/x.arg")));
  EXPECT_EQ(fake.windows.beeps, 1);
  EXPECT_EQ(arguments.ArgsFileName(), "before.arg");
}

// With no variables there is nothing to save, which is not an error: false, but no beep and no
// dialog, even when no name is given. The file named earlier keeps its old content at the end of
// the session too.
TEST_F(ScriptArgumentsTest, AnEmptyTableWritesNothing) {
  arguments.SetArgsFileName(dir.Path("kept.arg"));
  WriteWhole(dir.Path("kept.arg"), "old content");
  EXPECT_FALSE(arguments.SaveArguments(dir.Path("new.arg")));
  EXPECT_FALSE(arguments.SaveArguments(""));
  arguments.SaveAtEndOfSession();
  EXPECT_TRUE(fake.dialogs.fileDialogs.empty());
  EXPECT_FALSE(std::filesystem::exists(dir.Path("new.arg")));
  EXPECT_EQ(ReadWhole(dir.Path("kept.arg")), "old content");
  EXPECT_EQ(arguments.ArgsFileName(), dir.Path("kept.arg"));
  EXPECT_EQ(fake.windows.beeps, 0);
}

// The save dialog's answer "mine.txt" becomes "mine.ARG": the extension is replaced, not added.
// With no file used yet, the dialog offers the default name.
TEST_F(ScriptArgumentsTest, WithoutANameTheDialogsAskAndTheSavedNameGetsTheExtension) {
  AddVariable("A", "1", "");
  fake.dialogs.fileAnswers.push_back(Chosen(dir.Path("mine.txt")));
  arguments.SaveCommand();
  ASSERT_EQ(fake.dialogs.fileDialogs.size(), 1u);
  const FileDialogRequest& save = fake.dialogs.fileDialogs[0];
  EXPECT_EQ(save.kind, FileDialogKind::Save);
  EXPECT_EQ(save.title, "");
  EXPECT_EQ(save.initialName, "ZelDeflt.arg");
  EXPECT_EQ(save.filter, "*.ARG|*.ARG");
  EXPECT_EQ(arguments.ArgsFileName(), dir.Path("mine.ARG"));
  EXPECT_TRUE(std::filesystem::exists(dir.Path("mine.ARG")));

  // The open dialog starts at the file last used; the chosen name is read as it is.
  WriteWhole(dir.Path("other.arg"), "TP-ARGSFILE\r\n01B\r\n022\r\n");
  fake.dialogs.fileAnswers.push_back(Chosen(dir.Path("other.arg")));
  arguments.LoadCommand();
  ASSERT_EQ(fake.dialogs.fileDialogs.size(), 2u);
  const FileDialogRequest& open = fake.dialogs.fileDialogs[1];
  EXPECT_EQ(open.kind, FileDialogKind::Open);
  EXPECT_EQ(open.title, "");
  EXPECT_EQ(open.initialName, dir.Path("mine.ARG"));
  EXPECT_EQ(open.filter, "*.ARG|*.ARG");
  EXPECT_EQ(Value("B"), "2");
  EXPECT_EQ(arguments.ArgsFileName(), dir.Path("other.arg"));
}

// No answer is queued, and the fake then behaves as if the user had cancelled. Both dialogs are
// still asked for.
TEST_F(ScriptArgumentsTest, CancelledDialogsChangeNothing) {
  AddVariable("A", "1", "");
  arguments.SaveCommand();
  arguments.LoadCommand();
  EXPECT_EQ(fake.dialogs.fileDialogs.size(), 2u);
  EXPECT_EQ(arguments.ArgsFileName(), "");
  EXPECT_EQ(variables.All().size(), 1u);
  EXPECT_EQ(fake.windows.beeps, 0);
}

// Switching on asks for a file and works only if one is chosen; switching off asks nothing. That
// makes two dialogs for three toggles, the cancelled one and the answered one.
TEST_F(ScriptArgumentsTest, SaveAtEndIsOnWhileAFileIsNamed) {
  AddVariable("A", "1", "");
  EXPECT_FALSE(arguments.SaveAtEndChecked());
  arguments.ToggleSaveAtEnd();  // cancelled: stays off
  EXPECT_FALSE(arguments.SaveAtEndChecked());

  fake.dialogs.fileAnswers.push_back(Chosen(dir.Path("end")));
  arguments.ToggleSaveAtEnd();
  EXPECT_TRUE(arguments.SaveAtEndChecked());
  EXPECT_EQ(arguments.ArgsFileName(), dir.Path("end.ARG"));

  ASSERT_TRUE(variables.Assign("A", "changed"));
  arguments.SaveAtEndOfSession();
  // This also proves that the file is there, without which the later search for "not written"
  // would succeed on an empty text.
  EXPECT_NE(ReadWhole(dir.Path("end.ARG")).find("02changed\r\n"), std::string::npos);

  arguments.ToggleSaveAtEnd();
  EXPECT_FALSE(arguments.SaveAtEndChecked());
  ASSERT_TRUE(variables.Assign("A", "not written"));
  arguments.SaveAtEndOfSession();
  EXPECT_EQ(ReadWhole(dir.Path("end.ARG")).find("not written"), std::string::npos);
  EXPECT_EQ(fake.dialogs.fileDialogs.size(), 2u);
}

// The loop leaves one free place. NEW1 takes it, NEW2 and NEW3 beep once each, and the 03 line
// after NEW2 adds no beep. V0 exists already, so it needs no place and gets its new value even
// after the failures. The load as a whole still succeeds.
TEST_F(ScriptArgumentsTest, AFullTableBeepsForEachVariableAndReadsOn) {
  for (std::size_t i = 0; i + 1 < ScriptVariables::kMaxVariables; ++i) {
    ASSERT_TRUE(variables.AddVariable("V" + std::to_string(i), "x"));
  }
  const std::string path = dir.Path("full.arg");
  WriteWhole(path, "TP-ARGSFILE\n01NEW1\n021\n01NEW2\n022\n03no place\n01NEW3\n023\n01V0\n02y\n");
  EXPECT_TRUE(arguments.LoadArguments(path));
  EXPECT_EQ(Value("NEW1"), "1");
  EXPECT_EQ(variables.FindVariable("NEW2"), std::nullopt);
  EXPECT_EQ(variables.FindVariable("NEW3"), std::nullopt);
  EXPECT_EQ(Value("V0"), "y");
  EXPECT_EQ(fake.windows.beeps, 2);
}

}  // namespace
}  // namespace zel
