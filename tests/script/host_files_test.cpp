// The rule on the file names a host gives, over a real working folder with real links.

#include "script/host_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "support/temporary_directory.h"
#include "terminal/host_writes.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

TEST(HostFilesTest, HiddenNamesAnywhereOnThePath) {
  for (const char* name : {".bashrc", ".ssh/id_ed25519", ".ssh\\authorized_keys",
                           ".config/autostart/x.desktop", "sub/.xsessionrc", "./.profile",
                           " .hidden", "keep.fil;.secret", "..x"}) {
    EXPECT_TRUE(HasHiddenPart(name)) << name;
  }
  for (const char* name : {"keep.fil", "./keep.fil", "sub/./x", "a.b/c.d", "x.", ""}) {
    EXPECT_FALSE(HasHiddenPart(name)) << name;
  }
}

TEST(HostFilesTest, CommandFilesByTheirNameInAnyCase) {
  for (const char* name :
       {"x.zel", "ZelDeflt.ZEL", "a.set", "start.scr", "sub\\LOGIN.SCR", "notes.doc", "b.rec",
        "ZelDeflt.but", "swe.nat", "swe.PNA", "ZelDeflt.phn", "ZelDeflt.arg", "k.mac",
        "ZELMacra.mac", "zelmacr. 13", "ZEL.BAT", "zel.bat", "sub/Zel.Bat", "Play.fil",
        "PLAY.FIL", " zel.scr ", "ZelDump", "NETDUMP"}) {
    EXPECT_TRUE(IsCommandFileName(name)) << name;
  }
  for (const char* name : {"keep.fil", "notes.txt", "zel.bat.txt", "scr", "zel.scr.txt",
                           "zelbat", "macros.txt", "sub.scr/keep.fil", ""}) {
    EXPECT_FALSE(IsCommandFileName(name)) << name;
  }
}

// The names this session has in force, as the program would give them.
class FixedNames final : public CommandFileNames {
 public:
  std::vector<std::string> NamesInForce() const override { return names; }
  std::string MacroPrefix() const override { return prefix; }
  // Set by the fixture before a rule is built on this object; the rule receives only its address,
  // so the object must outlive the rule.
  std::vector<std::string> names;
  // The start of a path, not a whole name: every file whose path begins with it is meant.
  std::string prefix;
};

// One question to the rule and its answer. The name becomes the last part of the test's name, so
// it must be unique and made of letters and digits. The file "<outside>" is a marker that the test
// body replaces.
struct RuleCase {
  const char* name;
  std::string file;
  HostFileUse use;
  HostFileVerdict verdict;
};

// GoogleTest finds this by argument lookup and shows the case's name on a failure, where it would
// otherwise print the bytes of the struct.
void PrintTo(const RuleCase& c, std::ostream* out) { *out << c.name; }

using Use = HostFileUse;
using Verdict = HostFileVerdict;

// In the working folder: the user's files, a folder, links inside and out, a second hard
// link of a file outside, a pipe.
class HostFileRuleTest : public testing::TestWithParam<RuleCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(here_.Made() && outside_.Made());
    fs::create_directories("sub");
    fs::create_directories("macros");
    for (const char* file : {"keep.fil", "start.txt", "keys", "sub/in.txt", "run.sh"}) {
      std::ofstream(file) << "x";
    }
    fs::permissions("run.sh", fs::perms::owner_exec, fs::perm_options::add);
    std::ofstream(outside_.Path() / "target.txt") << "outside";
    fs::create_symlink(outside_.Path() / "target.txt", "out.fil");
    fs::create_symlink("keep.fil", "inner.fil");
    fs::create_symlink(outside_.Path(), "outdir");
    fs::create_symlink("sub", "subdir");
    fs::create_hard_link(outside_.Path() / "target.txt", "hard.fil");
    ASSERT_EQ(::mkfifo("pipe.fil", 0600), 0);
    names_.names = {"start.txt", (here_.Path() / "keys").string(), "", "sub/buttons"};
    names_.prefix = "macros/Mine";
  }

  test::TemporaryDirectory here_{test::TemporaryDirectory::Enter::Yes};
  // Not entered, so it stands for a place outside the working folder.
  test::TemporaryDirectory outside_;
  FixedNames names_;
};

TEST_P(HostFileRuleTest, Verdict) {
  const RuleCase& c = GetParam();
  const HostFileRule rule(&names_);
  // The path of the outside folder is known only at run time, while the cases are built without
  // the fixture; hence the marker.
  const std::string file = c.file == "<outside>" ? (outside_.Path() / "x").string() : c.file;
  // Comparing the texts makes a failure show the verdicts in words.
  EXPECT_EQ(VerdictText(rule.Check(file, c.use)), VerdictText(c.verdict));
}

INSTANTIATE_TEST_SUITE_P(
    Names, HostFileRuleTest,
    testing::Values(
        RuleCase{"WriteANewFile", "new.fil", Use::Write, Verdict::Allowed},
        RuleCase{"WriteAPlainFile", "keep.fil", Use::Write, Verdict::Allowed},
        RuleCase{"WriteInAFolder", "sub\\new.fil", Use::Write, Verdict::Allowed},
        RuleCase{"WriteInAFolderNotThereYet", "gone/new.fil", Use::Write, Verdict::Allowed},
        RuleCase{"WriteAScript", "zel.scr", Use::Write, Verdict::CommandFile},
        RuleCase{"WriteZelBat", "ZEL.BAT", Use::Write, Verdict::CommandFile},
        RuleCase{"WriteTheStartScriptInForce", "start.txt", Use::Write, Verdict::CommandFile},
        RuleCase{"WriteANameInForceInAnotherCase", "START.TXT", Use::Write,
                 Verdict::CommandFile},
        RuleCase{"WriteANameInForceWithADot", "./start.txt", Use::Write, Verdict::CommandFile},
        RuleCase{"WriteANameInForceGivenWhole", "keys", Use::Write, Verdict::CommandFile},
        RuleCase{"WriteANameInForceInAFolder", "sub/buttons", Use::Write, Verdict::CommandFile},
        RuleCase{"WriteANameInForceThroughALinkedFolder", "subdir/buttons", Use::Write,
                 Verdict::ThroughLink},
        RuleCase{"WriteAMacroFileOfThePrefixInForce", "macros/Mine1.txt", Use::Write,
                 Verdict::CommandFile},
        RuleCase{"WriteAMacroFileOfTheDefaultPrefix", "ZELMacr.123", Use::Write,
                 Verdict::CommandFile},
        RuleCase{"WriteBesideThePrefix", "macros/Other", Use::Write, Verdict::Allowed},
        RuleCase{"WriteThroughALinkOutside", "out.fil", Use::Write, Verdict::ThroughLink},
        RuleCase{"WriteThroughALinkInside", "inner.fil", Use::Write, Verdict::ThroughLink},
        RuleCase{"WriteInALinkedFolder", "outdir/new.fil", Use::Write, Verdict::ThroughLink},
        RuleCase{"WriteASecondHardLink", "hard.fil", Use::Write, Verdict::ThroughLink},
        RuleCase{"WriteAPipe", "pipe.fil", Use::Write, Verdict::NotPlainFile},
        RuleCase{"WriteAFolder", "sub", Use::Write, Verdict::NotPlainFile},
        RuleCase{"WriteAnAbsoluteName", "<outside>", Use::Write, Verdict::OutsideFolder},
        RuleCase{"WriteAboveTheFolder", "../x.fil", Use::Write, Verdict::OutsideFolder},
        RuleCase{"WriteAShellStartFile", ".bashrc", Use::Write, Verdict::HiddenName},
        RuleCase{"WriteAnAuthorizedKey", ".ssh/authorized_keys", Use::Write,
                 Verdict::HiddenName},
        RuleCase{"WriteADesktopStartFile", ".config/autostart/x.desktop", Use::Write,
                 Verdict::HiddenName},
        RuleCase{"WriteOverAnExecutable", "run.sh", Use::Write, Verdict::Executable},
        RuleCase{"WriteTheDataDump", "ZelDump", Use::Write, Verdict::CommandFile},
        RuleCase{"ReadAPlainFile", "keep.fil", Use::Read, Verdict::Allowed},
        RuleCase{"ReadAScript", "zel.scr", Use::Read, Verdict::CommandFile},
        RuleCase{"ReadANameInForce", "start.txt", Use::Read, Verdict::CommandFile},
        RuleCase{"ReadAMacroFileOfThePrefixInForce", "macros/Mine1.txt", Use::Read,
                 Verdict::CommandFile},
        RuleCase{"ReadTheDataDump", "ZelDump", Use::Read, Verdict::CommandFile},
        RuleCase{"ReadAPrivateKey", ".ssh/id_ed25519", Use::Read, Verdict::HiddenName},
        RuleCase{"ReadInAHiddenFolderOfAFolder", "sub/.git/config", Use::Read,
                 Verdict::HiddenName},
        RuleCase{"ReadAnExecutable", "run.sh", Use::Read, Verdict::Allowed},
        RuleCase{"ReadAMissingFile", "gone/x.fil", Use::Read, Verdict::Allowed},
        RuleCase{"ReadThroughALinkInside", "inner.fil", Use::Read, Verdict::Allowed},
        RuleCase{"ReadThroughALinkedFolderInside", "subdir/in.txt", Use::Read,
                 Verdict::Allowed},
        RuleCase{"ReadThroughALinkOutside", "out.fil", Use::Read, Verdict::OutsideFolder},
        RuleCase{"ReadInALinkedFolderOutside", "outdir/target.txt", Use::Read,
                 Verdict::OutsideFolder},
        RuleCase{"ReadANewFileInALinkedFolderOutside", "outdir/new.fil", Use::Read,
                 Verdict::OutsideFolder},
        RuleCase{"ReadResourceNamesAfterTheFile", "keep.fil;RES1;RES2", Use::Read,
                 Verdict::Allowed},
        RuleCase{"ReadALinkOutsideAmongTheParts", "keep.fil;out.fil", Use::Read,
                 Verdict::OutsideFolder},
        RuleCase{"ReadAnAbsoluteName", "<outside>", Use::Read, Verdict::OutsideFolder},
        RuleCase{"ReadAboveTheFolder", "sub/../../x", Use::Read, Verdict::OutsideFolder}),
    [](const testing::TestParamInfo<RuleCase>& param) { return std::string(param.param.name); });

// Without a source of names, the fixed endings and names alone decide, and an empty name passes.
TEST(HostFilesTest, WithoutNamesInForceTheExtensionsStillCount) {
  const test::TemporaryDirectory here(test::TemporaryDirectory::Enter::Yes);
  const HostFileRule rule;
  EXPECT_EQ(rule.Check("ZelDeflt.zel", HostFileUse::Write), HostFileVerdict::CommandFile);
  EXPECT_EQ(rule.Check("ZELMacra.mac", HostFileUse::Write), HostFileVerdict::CommandFile);
  EXPECT_EQ(rule.Check("keep.fil", HostFileUse::Write), HostFileVerdict::Allowed);
  EXPECT_EQ(rule.Check("", HostFileUse::Write), HostFileVerdict::Allowed) << "nothing named";
  // The system would take "zel.scr" alone.
  EXPECT_EQ(rule.Check(std::string("zel.scr\0x", 9), HostFileUse::Write),
            HostFileVerdict::NotAName);
  // The length 9 counts seven letters, the zero byte and the "x"; without it the string would end
  // at the zero byte. Reading is refused as well, although a plain "zel.scr" may be read.
  EXPECT_EQ(rule.Check(std::string("zel.scr\0x", 9), HostFileUse::Read),
            HostFileVerdict::NotAName);
}

// Zel run in the home folder, or above it: the host's names are taken in a folder of their own.
TEST(HostFilesTest, InTheHomeFolderTheHostHasAFolderOfItsOwn) {
  const test::TemporaryDirectory here(test::TemporaryDirectory::Enter::Yes);
  std::ofstream("notes.txt") << "the user's";
  HostWrites writes;
  writes.SetHomeFolder(here.Path().string());
  const HostFileRule rule(nullptr, &writes);
  EXPECT_EQ(rule.HostName("notes.txt"), "ZelHost/notes.txt");
  EXPECT_EQ(rule.Check("notes.txt", HostFileUse::Read), HostFileVerdict::Allowed);
  EXPECT_FALSE(fs::exists("ZelHost")) << "a read makes no folder";
  EXPECT_EQ(rule.Check("notes.txt", HostFileUse::Write), HostFileVerdict::Allowed);
  ASSERT_TRUE(fs::is_directory("ZelHost"));
  EXPECT_EQ(fs::status("ZelHost").permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(rule.Check("../notes.txt", HostFileUse::Read), HostFileVerdict::OutsideFolder);

  fs::create_directory("user");
  writes.SetHomeFolder((here.Path() / "user").string());
  EXPECT_EQ(rule.HostName("x.txt"), "user/ZelHost/x.txt");
  writes.SetHomeFolder((here.Path() / "elsewhere").string());
  EXPECT_EQ(rule.HostName("x.txt"), "x.txt") << "a home folder that is not there";
  writes.SetHomeFolder("");
  EXPECT_EQ(rule.HostName("x.txt"), "x.txt");
}

}  // namespace
}  // namespace zel
