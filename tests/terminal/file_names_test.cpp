/*
 * Checks the helpers that build and resolve file names, lock files and ask the user for a name.
 * Asking tries the system's file dialog first and falls back to the program's own dialog, run
 * through DialogRunner, only when the system has none to offer. Fake files and queued answers
 * replace the disk and the user. Backslashes count as folder separators, and resolved names come
 * back with forward slashes.
 */
#include "terminal/file_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_platform.h"
#include "terminal/dialog_runner.h"

namespace zel {
namespace {

using Texts = std::vector<std::pair<int, std::string>>;

// Only a dot in the last part of the path starts an extension, so "my.dir/Book" gets one added and
// "d.e.f" loses just ".f". A leading star in the new extension is dropped, which lets callers pass
// a pattern such as "*.BUT".
TEST(FileNames, ChangeExtension) {
  struct Case {
    std::string name, extension, expected;
  };
  const std::vector<Case> cases = {
      {"Book.txt", ".PHN", "Book.PHN"},
      {"Book", "*.BUT", "Book.BUT"},
      {"my.dir/Book", ".ARG", "my.dir/Book.ARG"},
      {"a\\b.c\\d.e.f", ".scr", "a\\b.c\\d.e.scr"},
      {"", ".PHN", ".PHN"},
      // Names are paths here and are not cut to the 80 characters of a name field.
      {std::string(78, 'n') + ".x", ".LONG", std::string(78, 'n') + ".LONG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChangeExtension(c.name, c.extension), c.expected);
  }
}

// The text before the bar is shown to the user and the part after it does the matching. Each
// pattern is cut to 8 characters, so "*.TOOLONG1" becomes "*.TOOLON".
TEST(FileNames, FilterJoinsThePatterns) {
  EXPECT_EQ(FileFilter({"*.SCR", "*.DOC"}), "*.SCR and *.DOC|*.SCR;*.DOC");
  EXPECT_EQ(FileFilter({"*.PHN"}), "*.PHN|*.PHN");
  EXPECT_EQ(FileFilter({"*.TOOLONG1"}), "*.TOOLON|*.TOOLON");
  EXPECT_EQ(FileFilter({}), "");
}

TEST(FileNames, FullPathReadsBackslashesAsFolders) {
  test::FakeFiles files;
  EXPECT_EQ(FullPath(files, "Sub\\ZelDeflt.ZEL"), "/work/Sub/ZelDeflt.ZEL");
  // A long path stays whole: cut to a name field's 80 characters it would name another file.
  const std::string deep = "/abs/" + std::string(100, 'a');
  EXPECT_EQ(FullPath(files, deep), deep);
}

// FileInUse gives -1 for a missing file, 0 for a free one and 1 for one in use.
TEST(FileNames, InUseAndLocks) {
  test::FakeFiles files;
  files.existing = {"/s/free.zel", "/s/other.zel"};
  files.inUse = {"/s/other.zel"};
  EXPECT_EQ(FileInUse(files, "/s/missing.zel"), -1);
  EXPECT_EQ(FileInUse(files, "/s/free.zel"), 0);
  EXPECT_EQ(FileInUse(files, "\\s\\other.zel"), 1);

  // The program's own lock counts as use too, so a second lock on the file fails until
  // CloseLocked. Locking does not create a missing file.
  const int lock = OpenLocked(files, "\\s\\free.zel");
  ASSERT_GE(lock, 0);
  EXPECT_EQ(FileInUse(files, "/s/free.zel"), 1);
  EXPECT_EQ(OpenLocked(files, "/s/free.zel"), -1);
  CloseLocked(files, lock);
  EXPECT_EQ(FileInUse(files, "/s/free.zel"), 0);
  EXPECT_EQ(OpenLocked(files, "/s/missing.zel"), -1);
  EXPECT_EQ(OpenLocked(files, "/s/other.zel"), -1);
}

class AskFileTest : public ::testing::Test {
 protected:
  test::FakePlatform fake;
  DialogRunner runner{fake.dialogs, fake.windows};
};

TEST_F(AskFileTest, TheSystemDialogAnswers) {
  fake.dialogs.fileAnswers = {
      {FileDialogStatus::Chosen, "/home/u/" + std::string(90, 'f')},
      {FileDialogStatus::Cancelled, "ignored"},
  };
  const FileChoice chosen =
      AskInputFile(runner, fake.files, "Open a script file", "dir\\start.scr", {"*.SCR", "*.DOC"});
  EXPECT_TRUE(chosen.chosen);
  EXPECT_EQ(chosen.reserved, 0);
  EXPECT_EQ(chosen.name, "/home/u/" + std::string(90, 'f'));
  const FileDialogRequest& request = fake.dialogs.fileDialogs.at(0);
  EXPECT_EQ(request.kind, FileDialogKind::Open);
  EXPECT_EQ(request.title, "Open a script file");
  EXPECT_EQ(request.initialName, "dir/start.scr");
  EXPECT_EQ(request.filter, "*.SCR and *.DOC|*.SCR;*.DOC");
  EXPECT_EQ(request.filterIndex, 1);

  const FileChoice cancelled = AskOutputFile(runner, fake.files, "", "ZelDeflt.arg", {"*.ARG"});
  EXPECT_FALSE(cancelled.chosen);
  EXPECT_EQ(cancelled.name, "");
  EXPECT_EQ(fake.dialogs.fileDialogs.at(1).kind, FileDialogKind::Save);
  // Cancelling is an answer, so it does not bring up the program's own dialog.
  EXPECT_TRUE(fake.dialogs.dialogsRun.empty());
}

// The list shows the first pattern given, else the initial name if that is a bare pattern like
// "*.BUT", else "*.*". A relative answer is joined to the folder left in control 502: "b.scr" and
// "/home/u" give "/home/u/b.scr". A name with a drive or an absolute path stands by itself.
TEST_F(AskFileTest, WithoutSystemDialogTheProgramsOwnRuns) {
  struct Case {
    const char* what;
    bool open;
    std::string initial;
    std::vector<std::string> patterns;
    std::string pattern;  // listed in 301
    DialogResponse answer;
    FileChoice choice;
  };
  const std::vector<Case> cases = {
      {"relative name", true, "start.scr", {"*.SCR", "*.DOC"}, "*.SCR",
       {1, {{201, "b.scr"}, {502, "/home/u"}}, {}}, {true, 0, "/home/u/b.scr"}},
      {"name with folder", false, "*.BUT", {}, "*.BUT",
       {1, {{201, "c:\\x\\y.but"}}, {}}, {true, 0, "c:/x/y.but"}},
      {"absolute name", true, "a\\*.BUT", {}, "*.*",
       {1, {{201, "/etc/zel.but"}}, {}}, {true, 0, "/etc/zel.but"}},
      {"cancelled", true, "name.txt", {}, "*.*", {2, {{201, "x"}}, {}}, {false, 0, ""}},
      {"closed", false, "", {}, "*.*", {-1, {}, {}}, {false, 0, ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake.dialogs.fileAnswers = {{FileDialogStatus::Unavailable, ""}};
    fake.dialogs.dialogAnswers = {c.answer};
    // Presets left by another caller must not reach this dialog; the exact comparison of the texts
    // below would show 999.
    runner.PresetItemText(999, "left over from another dialog");
    const FileChoice choice =
        c.open ? AskInputFile(runner, fake.files, "Get phonebook file", c.initial, c.patterns)
               : AskOutputFile(runner, fake.files, "Get phonebook file", c.initial, c.patterns);
    EXPECT_EQ(choice.chosen, c.choice.chosen);
    EXPECT_EQ(choice.name, c.choice.name);

    const DialogRequest& request = fake.dialogs.dialogsRun.back();
    EXPECT_EQ(request.dialog->name, c.open ? "OPENINFILE" : "OPENOUTFILE");
    // Control 201 gets the initial name as passed, backslashes included, unlike the name given to
    // the system dialog.
    EXPECT_EQ(request.texts, (Texts{{501, "Get phonebook file"},
                                    {201, c.initial},
                                    {502, fake.files.FullPath(".")}}));
    ASSERT_EQ(request.directoryLists.size(), 1u);
    const DirectoryListPreset& list = request.directoryLists[0];
    EXPECT_EQ(list.listControl, 301);
    EXPECT_EQ(list.pathControl, 502);
    EXPECT_EQ(list.editControl, 201);
    EXPECT_EQ(list.pattern, c.pattern);
  }
}

}  // namespace
}  // namespace zel
