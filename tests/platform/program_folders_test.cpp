// Where the program finds its help and examples: beside it in the build folder, or in the
// installation's data folder.

#include "platform/program_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>
#include <ostream>
#include <string>

#include "support/temporary_directory.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

struct FoldersCase {
  const char* name;
  std::vector<std::string> files;  // made under the root; a name ending in / is a folder
  const char* help;                          // expected, relative to the root; "" none
  const char* examples;
};

void PrintTo(const FoldersCase& c, std::ostream* out) { *out << c.name; }

class ProgramFoldersCases : public testing::TestWithParam<FoldersCase> {};

TEST_P(ProgramFoldersCases, AreFoundBesideOrInstalled) {
  const FoldersCase& c = GetParam();
  const test::TemporaryDirectory root;
  ASSERT_TRUE(root.Made());
  fs::create_directories(root.Path() / "usr" / "bin");
  for (const std::string& name : c.files) {
    const fs::path path = root.Path() / name;
    if (name.ends_with('/')) {
      fs::create_directories(path);
    } else {
      fs::create_directories(path.parent_path());
      std::ofstream(path) << "x";
    }
  }
  const auto expected = [&root](const char* name) {
    return *name == '\0' ? std::string() : (root.Path() / name).string();
  };
  // The program folder as the platform gives it, and the path of a bin/ under a prefix.
  const ProgramFolders folders =
      FindProgramFolders((root.Path() / "usr" / "bin").string(), "../share/zel");
  EXPECT_EQ(folders.help, expected(c.help));
  EXPECT_EQ(folders.examples, expected(c.examples));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProgramFoldersCases,
    testing::Values(
        FoldersCase{"BuildFolder", {"usr/bin/help/index.html", "usr/bin/examples/"},
                    "usr/bin/help", "usr/bin/examples"},
        FoldersCase{"Installed",
                    {"usr/share/zel/help/index.html", "usr/share/zel/examples/a.scr"},
                    "usr/share/zel/help", "usr/share/zel/examples"},
        FoldersCase{"BesideWins",
                    {"usr/bin/help/index.html", "usr/share/zel/help/index.html",
                     "usr/share/zel/examples/"},
                    "usr/bin/help", "usr/share/zel/examples"},
        // A help folder without its contents page would only show an error.
        FoldersCase{"HelpWithoutContentsPage",
                    {"usr/bin/help/other.html", "usr/share/zel/help/index.html"},
                    "usr/share/zel/help", ""},
        FoldersCase{"NothingFound", {"usr/bin/examples", "usr/share/zel/"}, "", ""}),
    [](const testing::TestParamInfo<FoldersCase>& param) { return param.param.name; });

}  // namespace
}  // namespace zel
