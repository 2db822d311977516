// The working folder a command line asks for: where the user's data folder is, and how a
// folder is made, entered and given the examples.

#include "app/working_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <string>

#include "support/temporary_directory.h"

namespace zel {
namespace {

namespace fs = std::filesystem;
using test::TemporaryDirectory;

struct DataFolderCase {
  const char* name;
  std::map<std::string, std::string> environment;
  std::optional<std::string> folder;
};

void PrintTo(const DataFolderCase& c, std::ostream* out) { *out << c.name; }

class UserDataFolderCases : public testing::TestWithParam<DataFolderCase> {};

TEST_P(UserDataFolderCases, FollowsTheXdgRule) {
  const DataFolderCase& c = GetParam();
  const auto environment = [&c](const char* name) -> const char* {
    const auto found = c.environment.find(name);
    return found == c.environment.end() ? nullptr : found->second.c_str();
  };
  EXPECT_EQ(UserDataFolder(environment), c.folder);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UserDataFolderCases,
    testing::Values(
        DataFolderCase{"DataHome", {{"XDG_DATA_HOME", "/d"}, {"HOME", "/h"}}, "/d/zel"},
        DataFolderCase{"HomeDefault", {{"HOME", "/home/u"}}, "/home/u/.local/share/zel"},
        DataFolderCase{"EmptyDataHome", {{"XDG_DATA_HOME", ""}, {"HOME", "/h"}},
                       "/h/.local/share/zel"},
        DataFolderCase{"RelativeDataHome", {{"XDG_DATA_HOME", "data"}, {"HOME", "/h"}},
                       "/h/.local/share/zel"},
        DataFolderCase{"NeitherSet", {}, std::nullopt},
        DataFolderCase{"RelativeHome", {{"HOME", "home"}}, std::nullopt}),
    [](const testing::TestParamInfo<DataFolderCase>& param) { return param.param.name; });

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Every test runs in a folder of its own, which is the working folder again afterwards.
class EnterWorkingFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(start.Made());
    fs::create_directories("shipped/examples/tables");
    WriteFile("shipped/examples/login.scr", "wait for login:\n");
    WriteFile("shipped/examples/tables/german.nat", "5B/\xc4\n");
  }

  static fs::perms Rights(const fs::path& path) {
    return fs::status(path).permissions() & fs::perms::all;
  }

  const TemporaryDirectory start{TemporaryDirectory::Enter::Yes};
};

TEST_F(EnterWorkingFolderTest, AMissingFolderIsMadePrivateWithTheExamples) {
  // Both names are relative to the folder the program started in.
  const EnteredFolder entered = EnterWorkingFolder("data/zel", "shipped/examples");
  EXPECT_TRUE(entered.entered) << entered.problem;
  EXPECT_TRUE(entered.made);
  EXPECT_EQ(entered.examplesProblem, "");
  const fs::path made = start.Path() / "data" / "zel";
  EXPECT_EQ(fs::current_path(), made);
  EXPECT_EQ(Rights(start.Path() / "data"), fs::perms::owner_all) << "a parent made too";
  EXPECT_EQ(Rights(made), fs::perms::owner_all);
  EXPECT_EQ(FileText(made / "examples" / "login.scr"), "wait for login:\n");
  EXPECT_EQ(FileText(made / "examples" / "tables" / "german.nat"), "5B/\xc4\n");
}

TEST_F(EnterWorkingFolderTest, AnExistingFolderIsEnteredAsItIs) {
  fs::create_directories("work");
  fs::permissions("work", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  WriteFile("work/ZelDeflt.zel", "7\r\n");
  const EnteredFolder entered = EnterWorkingFolder("work", "shipped/examples");
  EXPECT_TRUE(entered.entered) << entered.problem;
  EXPECT_FALSE(entered.made);
  EXPECT_EQ(fs::current_path(), start.Path() / "work");
  EXPECT_FALSE(fs::exists("examples")) << "the user's folder gets nothing of its own";
  EXPECT_EQ(FileText("ZelDeflt.zel"), "7\r\n");
  EXPECT_EQ(Rights("."), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

TEST_F(EnterWorkingFolderTest, AFolderThatCannotBeWorkedInIsNotEntered) {
  WriteFile("file", "x");
  for (const char* folder : {"file", "file/below"}) {
    SCOPED_TRACE(folder);
    const EnteredFolder entered = EnterWorkingFolder(folder, "shipped/examples");
    EXPECT_FALSE(entered.entered);
    EXPECT_NE(entered.problem, "");
    EXPECT_EQ(fs::current_path(), start.Path());
  }
  EXPECT_EQ(FileText("file"), "x");
}

TEST_F(EnterWorkingFolderTest, MissingExamplesAreSaidAndTheFolderIsStillEntered) {
  const EnteredFolder entered = EnterWorkingFolder("new", "no/such/examples");
  EXPECT_TRUE(entered.entered);
  EXPECT_TRUE(entered.made);
  EXPECT_NE(entered.examplesProblem.find("no/such/examples"), std::string::npos);
  EXPECT_EQ(fs::current_path(), start.Path() / "new");
  EXPECT_FALSE(fs::exists("examples"));
}

TEST_F(EnterWorkingFolderTest, NoExamplesFolderNamedCopiesNothing) {
  const EnteredFolder entered = EnterWorkingFolder("new", "");
  EXPECT_TRUE(entered.entered);
  EXPECT_EQ(entered.examplesProblem, "");
  EXPECT_TRUE(fs::is_empty("."));
}

}  // namespace
}  // namespace zel
