/*
 * Checks how the program arrives at the name of a settings file: by listing a folder, by an open
 * or save dialog, or by the chooser window that combines the list with browsing. The files are
 * real ones in a temporary folder, while the dialogs are fakes that play queued answers and record
 * each request. The two dialog functions return nothing when no name was chosen; the chooser
 * returns an empty string instead.
 */
#include "app/settings_chooser.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/fake_platform.h"

namespace zel {
namespace {

namespace fs = std::filesystem;
using test::FakeDialogs;

// Owns a real folder for the life of a test and removes it with its contents at the end. The path
// stays empty if the folder could not be made, so tests check it before they rely on the files.
// Copying is barred because two owners would remove the same folder.
class TempDir {
 public:
  TempDir() {
    // mkdtemp overwrites the six X's in place, so it needs a writable string and not a literal.
    std::string pattern = (fs::temp_directory_path() / "zel-chooser-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempDir() {
    // With an error code remove_all reports a failure there and does not throw a filesystem error
    // out of the destructor.
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The temporary stream is closed at the end of the statement, so the file is complete before
  // anything lists the folder.
  void File(const std::string& name) const { std::ofstream(path_ + "/" + name) << "x"; }
  void Folder(const std::string& name) const { fs::create_directory(path_ + "/" + name); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

TEST(ListSettingsFiles, TakesZelAndSetFilesInAnyCaseSorted) {
  const TempDir dir;
  ASSERT_FALSE(dir.Path().empty());
  // The near misses matter as much as the matches: "zel" and "set" are whole names without an
  // extension, "x.zelx" only begins with the right one, and "arch.zel.bak" has it in the middle.
  for (const char* name : {"b.SET", "a.zel", "C.Zel", "ZelDeflt.zel", "notes.txt", "x.zelx",
                           "zel", "set", "arch.zel.bak", "tools.BUT", "d.sEt"}) {
    dir.File(name);
  }
  // A folder is left out even when its name ends in .zel.
  dir.Folder("folder.zel");
  // The order ignores case. Sorted by byte value, "C.Zel" and "ZelDeflt.zel" would both come
  // before "a.zel".
  const std::vector<std::string> expected = {"a.zel", "b.SET", "C.Zel", "d.sEt", "ZelDeflt.zel"};
  EXPECT_EQ(ListSettingsFiles(dir.Path()), expected);
}

TEST(ListSettingsFiles, EmptyForAFolderWithoutSettingsOrNoFolder) {
  const TempDir dir;
  dir.File("readme.txt");
  // No match, a missing folder and a path that names a file all give an empty list, not an error.
  EXPECT_TRUE(ListSettingsFiles(dir.Path()).empty());
  EXPECT_TRUE(ListSettingsFiles(dir.Path() + "/missing").empty());
  EXPECT_TRUE(ListSettingsFiles(dir.Path() + "/readme.txt").empty());
}

// The open and the save dialog ask the same way.
void ExpectSettingsFileRequest(const FileDialogRequest& request, FileDialogKind kind,
                               const std::string& initialName) {
  EXPECT_EQ(request.kind, kind);
  EXPECT_EQ(request.title, "Name of settings file");
  EXPECT_EQ(request.filter, "*.ZEL|*.ZEL|*.SET|*.SET");
  EXPECT_EQ(request.filterIndex, 1);
  EXPECT_EQ(request.initialName, initialName);
}

TEST(ChooseSettingsFileName, OpenDialogGivesTheChosenNameOrNothing) {
  struct Case {
    FileDialogAnswer answer;
    std::optional<std::string> expected;
  };
  // A dialog that is unavailable counts the same as one the user cancelled.
  const std::vector<Case> cases = {
      {{FileDialogStatus::Chosen, "/home/u/My.set"}, "/home/u/My.set"},
      {{FileDialogStatus::Cancelled, ""}, std::nullopt},
      {{FileDialogStatus::Unavailable, ""}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer.name + " status " + std::to_string(static_cast<int>(c.answer.status)));
    FakeDialogs dialogs;
    dialogs.fileAnswers.push_back(c.answer);
    // The backslash in the old name is turned into a slash before the dialog gets it as its
    // initial name.
    EXPECT_EQ(ChooseSettingsFileName(dialogs, "sub\\Old.zel"), c.expected);
    ASSERT_EQ(dialogs.fileDialogs.size(), 1u);
    ExpectSettingsFileRequest(dialogs.fileDialogs[0], FileDialogKind::Open, "sub/Old.zel");
  }
}

TEST(AskSaveSettingsName, AddsZelOnlyToANameWithoutExtension) {
  struct Case {
    std::string chosen;
    std::string expected;
  };
  // Any extension is kept, even .txt; only a name without one gets .ZEL.
  const std::vector<Case> cases = {
      {"/home/u/work", "/home/u/work.ZEL"},
      {"/home/u/work.set", "/home/u/work.set"},
      {"/home/u/work.zel", "/home/u/work.zel"},
      {"/home/u/work.txt", "/home/u/work.txt"},
      {"/home/u.d/work", "/home/u.d/work.ZEL"},  // a dot in a folder is no extension
      {"/home/u/.zelrc", "/home/u/.zelrc.ZEL"},   // nor the dot that starts a hidden name
      {"plain", "plain.ZEL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    FakeDialogs dialogs;
    dialogs.fileAnswers.push_back({FileDialogStatus::Chosen, c.chosen});
    EXPECT_EQ(AskSaveSettingsName(dialogs, "/home/u/current.zel"), c.expected);
    ASSERT_EQ(dialogs.fileDialogs.size(), 1u);
    ExpectSettingsFileRequest(dialogs.fileDialogs[0], FileDialogKind::Save, "/home/u/current.zel");
  }

  // No answer is queued here, which the fake plays as a cancelled dialog.
  FakeDialogs cancelled;
  EXPECT_EQ(AskSaveSettingsName(cancelled, "x.zel"), std::nullopt);
}

class SettingsChooserTest : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running without its folder.
    ASSERT_FALSE(dir.Path().empty());
    dir.File("One.zel");
    dir.File("Two.SET");
    dir.File("other.txt");
  }

  TempDir dir;
  FakeDialogs dialogs;
};

TEST_F(SettingsChooserTest, OffersTheListedFiles) {
  // With no answer queued the window closes at once; only the recorded request counts here.
  RunSettingsChooser(dialogs, dir.Path());
  ASSERT_EQ(dialogs.choosersRun.size(), 1u);
  EXPECT_EQ(dialogs.choosersRun[0].files, (std::vector<std::string>{"One.zel", "Two.SET"}));
  EXPECT_TRUE(dialogs.choosersRun[0].browse);
}

TEST_F(SettingsChooserTest, EachWayOutGivesItsName) {
  struct Case {
    const char* what;
    std::vector<SettingsChooserAnswer> answers;  // Browsed without name: the browse button
    std::vector<FileDialogAnswer> fileAnswers;
    std::string expected;
  };
  // A selected name is joined to the folder, but the default is returned bare. Cancelling the file
  // dialog leads back to the chooser, which then takes its next answer: in the last case the first
  // browse gives nothing and the second gives "/b/Second.set".
  const std::vector<Case> cases = {
      {"selected", {{SettingsChoice::UseSelected, "Two.SET"}}, {}, dir.Path() + "/Two.SET"},
      {"default", {{SettingsChoice::UseDefault, ""}}, {}, "ZelDeflt.zel"},
      {"cancel", {{SettingsChoice::Cancel, ""}}, {}, ""},
      {"closed without answer", {}, {}, ""},
      {"browsed",
       {{SettingsChoice::Browsed, ""}},
       {{FileDialogStatus::Chosen, "/elsewhere/Mine.zel"}},
       "/elsewhere/Mine.zel"},
      {"browse cancelled, then default",
       {{SettingsChoice::Browsed, ""}, {SettingsChoice::UseDefault, ""}},
       {{FileDialogStatus::Cancelled, ""}},
       "ZelDeflt.zel"},
      {"browse cancelled, then browsed again",
       {{SettingsChoice::Browsed, ""}, {SettingsChoice::Browsed, ""}},
       {{FileDialogStatus::Cancelled, ""}, {FileDialogStatus::Chosen, "/b/Second.set"}},
       "/b/Second.set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeDialogs fake;
    fake.chooserAnswers.assign(c.answers.begin(), c.answers.end());
    fake.fileAnswers.assign(c.fileAnswers.begin(), c.fileAnswers.end());
    EXPECT_EQ(RunSettingsChooser(fake, dir.Path()), c.expected);
    // One window, however often the user browsed in it.
    EXPECT_EQ(fake.choosersRun.size(), 1u);
    // Each queued file answer must match one dialog shown, so a browse that opened no dialog, or
    // one too many, fails.
    EXPECT_EQ(fake.fileDialogs.size(), c.fileAnswers.size());
    for (const FileDialogRequest& request : fake.fileDialogs) {
      ExpectSettingsFileRequest(request, FileDialogKind::Open, "");
    }
  }
}

TEST_F(SettingsChooserTest, AListedFileOfTheWorkingFolderKeepsItsBareName) {
  // An empty folder and "." both mean the working folder, so nothing is put before the name.
  for (const std::string folder : {"", "."}) {
    SCOPED_TRACE("folder '" + folder + "'");
    FakeDialogs fake;
    fake.chooserAnswers.push_back({SettingsChoice::UseSelected, "One.zel"});
    EXPECT_EQ(RunSettingsChooser(fake, folder), "One.zel");
  }
  dialogs.chooserAnswers.push_back({SettingsChoice::UseSelected, "One.zel"});
  // The slash already at the end of the folder is not doubled.
  EXPECT_EQ(RunSettingsChooser(dialogs, dir.Path() + "/"), dir.Path() + "/One.zel");
}

}  // namespace
}  // namespace zel
