/*
 * Drives TextSource, which reads lines either from a run of string resources or from a file, and
 * also writes files. OpenTextSource first tries the name as a resource number and then as a file;
 * ReadLine hands out lines until a read finds nothing, and only then does AtEnd turn true. File
 * tests work in a temporary folder that is made the working folder, so relative names resolve
 * there. The confined tests add a second folder outside it and compare snapshots of both, to show
 * that a refused write changed nothing in either.
 */
#include "terminal/text_source.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/folder_snapshot.h"
#include "support/temporary_directory.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

// A fresh folder that is also the working folder while the test runs.
class TextSourceTest : public ::testing::Test {
 protected:
  // mkdtemp replaces the X characters inside the string itself, so the pattern must be a
  // modifiable copy. The old working folder is noted before the switch, because TearDown has to go
  // back to it.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zel-text-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    previous_ = fs::current_path();
    fs::current_path(dir_);
  }
  // The test leaves the folder before deleting it, so that the process does not stay in a removed
  // working folder. The error_code overload keeps a failed removal from throwing.
  void TearDown() override {
    fs::current_path(previous_);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The end shows only after a read that found nothing, so AtEnd is asked again after ReadLine and
  // that last empty result is dropped. The guard stops after 100 reads, so a source that fails to
  // reach its end cannot hang the test.
  static std::vector<std::string> ReadAll(TextSource& source) {
    std::vector<std::string> lines;
    for (int guard = 0; guard < 100 && !source.AtEnd(); ++guard) {
      std::string line = ReadLine(source);
      if (!source.AtEnd()) lines.push_back(line);
    }
    return lines;
  }

  fs::path dir_;
  fs::path previous_;
};

using Lines = std::vector<std::string>;

// A string of the form "/next,last" announces which ids to read. Resource 10 announces 11 to 19:
// the empty 12 and the absent 14 to 18 are skipped, and 20 is beyond the run. With last 0, as in
// 30, the first number becomes the end and reading starts at 31. With first 0, as in 40, or with
// no announcement, as in 50, the string itself is the first line and the run stops at the first
// absent id.
constexpr StringResource kTable[] = {
    {0, "zero"},
    {10, "/00011,00019    Start of of initial script"},
    {11, "first"},
    {12, ""},
    {13, "second"},
    {19, "last"},
    {20, "beyond the run"},
    {30, "/00033,00000 only the first number"},
    {31, "a"},
    {33, "c"},
    {34, "d"},
    {40, "/00000,00045 no first number"},
    {41, "b"},
    {50, "plain start"},
    {51, "continued"},
    {60, "/00061,00062"},
    {62, "long"},
};

TEST_F(TextSourceTest, ResourceNumbersReadTheRunTheirStringAnnounces) {
  struct Case {
    std::string name;
    Lines lines;
  };
  const std::vector<Case> cases = {
      {"10", {"first", "second", "last"}},
      {"00010", {"first", "second", "last"}},
      {"30", {"a", "c"}},                                     // n+1 to f
      {"40", {"/00000,00045 no first number", "b"}},         // n on, to a gap
      {"50", {"plain start", "continued"}},                   // n on, to a gap
      {"60", {"long"}},
  };
  const StringResources resources(kTable);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextSource source(resources);
    ASSERT_EQ(OpenTextSource(c.name, source), 0);
    EXPECT_TRUE(source.IsOpen());
    EXPECT_TRUE(source.FromResources());
    EXPECT_EQ(ReadAll(source), c.lines);
    // Reading on after the end gives nothing more.
    EXPECT_EQ(ReadLine(source), "");
    EXPECT_TRUE(source.AtEnd());
  }
}

TEST_F(TextSourceTest, TheInitialScriptOfTheProgramSetsItsVariables) {
  TextSource source;
  ASSERT_EQ(OpenTextSource("00010", source), 0);
  // Nothing has been read yet: opening alone takes 11 and 19 from the announcement in resource 10.
  EXPECT_EQ(source.NextId(), 11);
  EXPECT_EQ(source.LastId(), 19);
  EXPECT_EQ(ReadAll(source), (Lines{"Move 10000 to telephonescript", "move 10000 to ring",
                                    "move 10020 to calldirect"}));
}

TEST_F(TextSourceTest, NamesThatAreNoResourceNumberAreFiles) {
  Write("0", "from file zero\n");
  Write("abc", "from file abc\n");
  Write("12", "from file twelve\n");  // resource 12 is empty
  Write("-10", "from file minus ten\n");
  const StringResources resources(kTable);
  // Ids 0 and 12 are in the table, yet both names open files: 0 does not count as a resource
  // number, and the string of 12 is empty. A minus sign also makes the name a file name.
  for (const char* name : {"0", "abc", "12", "-10"}) {
    SCOPED_TRACE(name);
    TextSource source(resources);
    ASSERT_EQ(OpenTextSource(name, source), 0);
    EXPECT_FALSE(source.FromResources());
    EXPECT_EQ(ReadLine(source).substr(0, 9), "from file");
  }
  TextSource missing(resources);
  EXPECT_EQ(OpenTextSource("99", missing), ENOENT);
  EXPECT_FALSE(missing.IsOpen());
  // The error from opening stays readable until the next read. Reading a source that is not open
  // then sets the end and replaces ENOENT with -1.
  EXPECT_EQ(missing.LastError(), ENOENT);
  EXPECT_EQ(ReadLine(missing), "");
  EXPECT_TRUE(missing.AtEnd());
  EXPECT_EQ(missing.LastError(), -1);
}

TEST_F(TextSourceTest, FileLinesComeWithoutBlankLinesAndLeadingBlanks) {
  struct Case {
    const char* what;
    std::string bytes;
    Lines lines;
  };
  // Only blanks at the start of a line are removed; "second " keeps its trailing one. The explicit
  // lengths 5 and 4 are needed because a string built from a plain literal would stop at the NUL
  // after "a".
  const std::vector<Case> cases = {
      {"cr lf", "  first\r\n\r\n\t second \r\n\r\n   \r\nthird", {"first", "second ", "third"}},
      {"lf", "one\n\n  two\n", {"one", "two"}},
      {"lone cr", "one\rtwo\r", {"one", "two"}},
      {"only blanks", " \t\r\n \n", {}},
      {"bytes kept", std::string("a\0b\xE9\n", 5), {std::string("a\0b\xE9", 4)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("lines.txt", c.bytes);
    TextSource source;
    ASSERT_EQ(OpenTextSource("lines.txt", source), 0);
    EXPECT_EQ(ReadAll(source), c.lines);
    // After the last line, -1 stands for the end of the file, not for a system error.
    EXPECT_EQ(source.LastError(), -1);
    CloseTextSource(source);
  }
}

TEST_F(TextSourceTest, TheLastLineComesBeforeTheEndIsSeen) {
  Write("two.txt", "a\nb");
  TextSource source;
  ASSERT_EQ(OpenTextSource("two.txt", source), 0);
  EXPECT_EQ(ReadLine(source), "a");
  EXPECT_EQ(ReadLine(source), "b");
  // The final "b" has no line end, but it is still a full result with error 0. A caller that
  // checks AtEnd after each read therefore does not lose it.
  EXPECT_FALSE(source.AtEnd());
  EXPECT_EQ(source.LastError(), 0);
  EXPECT_EQ(ReadLine(source), "");
  EXPECT_TRUE(source.AtEnd());

  Write("empty.txt", "");
  TextSource empty;
  ASSERT_EQ(OpenTextSource("empty.txt", empty), 0);
  // An empty file is at its end as soon as it is opened, without the extra read that "two.txt"
  // needed.
  EXPECT_TRUE(empty.AtEnd());
}

TEST_F(TextSourceTest, FoldersAndBackslashNames) {
  fs::create_directory(dir_ / "sub");
  Write("sub/inner.txt", "inner\n");
  TextSource source;
  ASSERT_EQ(OpenTextSource("sub\\inner.txt", source), 0);
  EXPECT_EQ(ReadLine(source), "inner");
  // The same source still had inner.txt open. A failed open does not fall back to that file but
  // leaves the source closed.
  EXPECT_EQ(OpenTextSource("sub", source), EISDIR);
  EXPECT_FALSE(source.IsOpen());
}

// A long path is the file it names, not another one cut from it.
TEST_F(TextSourceTest, LongNamesOpenTheFileTheyName) {
  // The name comes to 60 + 1 + 60 + 4 = 125 characters, with each part short enough for usual file
  // systems. Only a name longer than kNameLength is refused, and with an error rather than a cut.
  const std::string folder = std::string(60, 'd');
  fs::create_directory(dir_ / folder);
  const std::string name = folder + "/" + std::string(60, 'f') + ".txt";
  TextSource out;
  ASSERT_EQ(CreateTextFile(name, out), 0);
  WriteLine(out, "kept");
  CloseTextSource(out);
  EXPECT_TRUE(fs::exists(dir_ / name));
  TextSource in;
  ASSERT_EQ(OpenTextSource(name, in), 0);
  EXPECT_EQ(ReadLine(in), "kept");
  EXPECT_EQ(OpenTextSource(std::string(TextSource::kNameLength + 1, 'n'), in), ENAMETOOLONG);
}

// A NUL inside a name would make the system open the file named by the part before it.
TEST_F(TextSourceTest, NamesWithANulOpenNothing) {
  Write("zel.scr", "user\n");
  // The length 9 covers "zel.scr", the NUL and the "x"; without it the string would end at the NUL
  // and be an ordinary name.
  const std::string name("zel.scr\0x", 9);
  for (const WriteRule rule : {WriteRule::AsNamed, WriteRule::Confined}) {
    TextSource out;
    EXPECT_EQ(CreateTextFile(name, out, rule), EINVAL);
    EXPECT_EQ(AppendTextFile(name, out, rule), EINVAL);
  }
  TextSource in;
  EXPECT_EQ(OpenTextSource(name, in), EINVAL);
  // The content is intact, so the refusal came before any create could empty the file that the
  // shortened name points to.
  EXPECT_EQ(Read("zel.scr"), "user\n");
}

// A name with national letters, as a script or a dialog gives it, opens the file of that name.
TEST_F(TextSourceTest, NationalLettersInNamesOpenTheirFile) {
  Write("\xC3\x96verf\xC3\xB6ring.txt", "hej\n");  // the name on disk, in UTF-8
  TextSource source;
  // The name arrives with one byte per letter and is converted for the disk: 0xD6 becomes C3 96,
  // and 0xF6 becomes C3 B6.
  ASSERT_EQ(OpenTextSource("\xD6verf\xF6ring.txt", source), 0);
  EXPECT_EQ(ReadLine(source), "hej");
}

// A file without line ends comes in pieces; every read returns.
TEST_F(TextSourceTest, EndlessLinesComeInPieces) {
  const std::size_t piece = TextSource::kMaxLineLength;
  // The first line splits into a full piece and 10 more characters. The second has piece + 5
  // blanks before its "y": the first piece is all blanks and shrinks to an empty string, the next
  // is 5 blanks and "y". An empty result thus does not prove the end; AtEnd must be asked.
  Write("long.txt", std::string(piece + 10, 'x') + "\n" + std::string(piece + 5, ' ') + "y\n");
  TextSource source;
  ASSERT_EQ(OpenTextSource("long.txt", source), 0);
  EXPECT_EQ(ReadLine(source), std::string(piece, 'x'));
  EXPECT_EQ(ReadLine(source), std::string(10, 'x'));
  EXPECT_EQ(ReadLine(source), "") << "a run of blanks as long as a piece";
  EXPECT_EQ(ReadLine(source), "y");
}

TEST_F(TextSourceTest, WrittenLinesEndWithCrLf) {
  TextSource out;
  ASSERT_EQ(CreateTextFile("out.txt", out), 0);
  EXPECT_EQ(WriteLine(out, "one"), 0);
  EXPECT_EQ(WriteText(out, "two"), 0);
  EXPECT_EQ(Read("out.txt"), "one\r\ntwo");  // WriteText flushes
  // An empty line adds just CR LF, which here completes the "two" left open by WriteText.
  EXPECT_EQ(WriteLine(out, ""), 0);
  EXPECT_EQ(CloseTextSource(out), 0);
  EXPECT_FALSE(out.IsOpen());
  EXPECT_EQ(Read("out.txt"), "one\r\ntwo\r\n");

  ASSERT_EQ(AppendTextFile("out.txt", out), 0);
  WriteLine(out, "three");
  CloseTextSource(out);
  EXPECT_EQ(Read("out.txt"), "one\r\ntwo\r\nthree\r\n");

  ASSERT_EQ(CreateTextFile("out.txt", out), 0);
  CloseTextSource(out);
  EXPECT_EQ(Read("out.txt"), "");

  // Appending needs the file to exist.
  EXPECT_EQ(AppendTextFile("none.txt", out), ENOENT);
  // A failed append must not leave an empty file behind.
  EXPECT_FALSE(fs::exists(dir_ / "none.txt"));
}

TEST_F(TextSourceTest, WritingWhereNothingCanBeWrittenFails) {
  Write("in.txt", "x\n");
  TextSource closed;
  TextSource resources;
  ASSERT_EQ(OpenTextSource("10", resources), 0);
  // Neither source has a file to write to, so both give -1 and are marked as at their end. A file
  // opened for reading, checked below, gives a positive error number instead.
  for (TextSource* source : {&closed, &resources}) {
    EXPECT_EQ(WriteLine(*source, "x"), -1);
    EXPECT_TRUE(source->AtEnd());
    EXPECT_EQ(source->LastError(), -1);
  }
  TextSource reading;
  ASSERT_EQ(OpenTextSource("in.txt", reading), 0);
  EXPECT_GT(WriteText(reading, "x"), 0);
  EXPECT_EQ(CloseTextSource(closed), 0);
}

TEST_F(TextSourceTest, ExistsOpensFilesAndResourceRuns) {
  Write("here.txt", "");
  EXPECT_TRUE(TextSourceExists("here.txt"));
  EXPECT_FALSE(TextSourceExists("gone.txt"));
  EXPECT_TRUE(TextSourceExists("10"));
  // Resource 12 is there but empty, and the folder has no file "12", so neither way of opening
  // works.
  EXPECT_FALSE(TextSourceExists("12", StringResources(kTable)));
}

// ---------------------------------------------------------------- confined writes

struct ConfinedCase {
  const char* name;
  const char* file;
  bool append;
  int error;  // 0: written
};

// GoogleTest finds this by argument type and prints the case name in failures instead of the raw
// bytes of the struct.
void PrintTo(const ConfinedCase& c, std::ostream* out) { *out << c.name; }

// The working folder holds a plain file, links of every kind into a folder outside, a second
// hard link of a file outside, a pipe and a folder.
class ConfinedWriteTest : public TextSourceTest, public testing::WithParamInterface<ConfinedCase> {
 protected:
  // The base set-up must run first: it makes the working folder in which the relative names below
  // are created.
  void SetUp() override {
    TextSourceTest::SetUp();
    ASSERT_TRUE(outside_.Made());
    Write("plain.txt", "old\r\n");
    fs::create_directory("sub");
    std::ofstream(outside_.Path() / "target.txt") << "outside\n";
    std::ofstream(outside_.Path() / "hard.txt") << "hard\n";
    fs::create_symlink(outside_.Path() / "target.txt", "link.txt");
    fs::create_symlink("plain.txt", "inner.txt");
    fs::create_symlink(outside_.Path() / "none.txt", "dangling.txt");
    fs::create_symlink(outside_.Path(), "linkdir");
    // Hard links cannot cross file systems, so both temporary folders must lie on the same one.
    fs::create_hard_link(outside_.Path() / "hard.txt", "hard.txt");
    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  }
  std::string Folders() const {
    return test::FolderSnapshot(dir_) + "outside:\n" + test::FolderSnapshot(outside_.Path());
  }

  test::TemporaryDirectory outside_;
};

TEST_P(ConfinedWriteTest, WritesOnlyPlainFilesReachedWithoutALink) {
  const ConfinedCase& c = GetParam();
  const std::string before = Folders();
  // (Opened for reading, the pipe would wait for a writer.)
  const std::string old = fs::is_regular_file(fs::symlink_status(c.file)) ? Read(c.file) : "";
  TextSource file;
  const int error = c.append ? AppendTextFile(c.file, file, WriteRule::Confined)
                             : CreateTextFile(c.file, file, WriteRule::Confined);
  EXPECT_EQ(error, c.error) << std::strerror(error);
  EXPECT_EQ(file.IsOpen(), c.error == 0);
  // This runs even when opening failed, so the snapshot comparison also proves that writing
  // through a refused source touches nothing.
  WriteLine(file, "new");
  CloseTextSource(file);
  if (c.error != 0) {
    EXPECT_EQ(Folders(), before) << "nothing written, nothing made, nothing emptied";
  } else {
    EXPECT_EQ(Read(c.file), (c.append ? old : std::string()) + "new\r\n");
  }
}

// Any link on the way gives ELOOP, even one that stays inside, and a file with a second hard link
// gives EMLINK because its other name may lie outside. The pipe must fail with ENXIO at once; an
// open that waited for a reader would hang the test. "sub/./new.txt" is accepted, while
// "sub/../../x.txt" climbs above the working folder and is refused like an absolute name.
INSTANTIATE_TEST_SUITE_P(
    Names, ConfinedWriteTest,
    testing::Values(ConfinedCase{"ANewFile", "new.txt", false, 0},
                    ConfinedCase{"ANewFileInAFolder", "sub/./new.txt", false, 0},
                    ConfinedCase{"APlainFileWrittenAnew", "plain.txt", false, 0},
                    ConfinedCase{"APlainFileAppended", "plain.txt", true, 0},
                    ConfinedCase{"ALinkToAFileOutside", "link.txt", false, ELOOP},
                    ConfinedCase{"ALinkToAFileOutsideAppended", "link.txt", true, ELOOP},
                    ConfinedCase{"ALinkToAFileInside", "inner.txt", false, ELOOP},
                    ConfinedCase{"ADanglingLink", "dangling.txt", false, ELOOP},
                    ConfinedCase{"AFolderThatIsALink", "linkdir/new.txt", false, ELOOP},
                    ConfinedCase{"ASecondHardLink", "hard.txt", false, EMLINK},
                    ConfinedCase{"ASecondHardLinkAppended", "hard.txt", true, EMLINK},
                    ConfinedCase{"APipeWithoutAReader", "pipe", false, ENXIO},
                    ConfinedCase{"AFolder", "sub", false, EISDIR},
                    ConfinedCase{"AFolderNamedWithItsSlash", "sub/", false, EISDIR},
                    ConfinedCase{"AnAbsoluteName", "/tmp/zel-confined.txt", false, EPERM},
                    ConfinedCase{"ANameThatClimbsOut", "sub/../../x.txt", false, EPERM}),
    [](const testing::TestParamInfo<ConfinedCase>& param) {
      return std::string(param.param.name);
    });

TEST_F(TextSourceTest, WritesAsNamedFollowLinks) {
  test::TemporaryDirectory outside;
  // The target does not exist yet, so this write also has to create it through the link, which the
  // confined rule refuses for "dangling.txt".
  fs::create_symlink(outside.Path() / "target.txt", "link.txt");
  TextSource file;
  ASSERT_EQ(CreateTextFile("link.txt", file), 0);
  WriteLine(file, "user");
  CloseTextSource(file);
  EXPECT_EQ(Read("link.txt"), "user\r\n") << "the user's own writes go where the link points";
}

TEST(StringResources, LookupInAnyTable) {
  // The ids are out of order on purpose: a lookup that relied on sorted ids could miss one of
  // them.
  constexpr StringResource unsorted[] = {{7, "seven"}, {3, "three"}};
  const StringResources table(unsorted);
  EXPECT_EQ(table.Text(3), "three");
  EXPECT_EQ(table.Text(5), "");
  const StringResources builtIn;
  EXPECT_EQ(builtIn.Text(10), "/00011,00019    Start of of initial script");
  EXPECT_EQ(builtIn.Text(502), "do script &calldirect  ");
  EXPECT_EQ(builtIn.Text(3014), "As Windows background");
  EXPECT_FALSE(builtIn.Has(9));
}

}  // namespace
}  // namespace zel
