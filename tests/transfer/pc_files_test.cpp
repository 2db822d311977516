// The PC files of a transfer: an upload reads a plain file only; a download writes beside the
// file it replaces, and moves it into place only at a normal end.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "transfer/pc_files.h"
#include "transfer_rig.h"

namespace zel {
namespace {

namespace fs = std::filesystem;
using transfer::PcFileReader;
using transfer::PcFileWriter;

TEST(PcFileReader, ReadsLinesWithEitherEndAndBlocksWithEverything) {
  test::TemporaryDirectory here{test::TemporaryDirectory::Enter::Yes};
  test::WriteFile("f.txt", "a\r\nb\n\nc\rd");
  PcFileReader reader;
  ASSERT_TRUE(reader.Open("f.txt"));
  EXPECT_EQ(reader.Size(), 9);
  std::string record;
  std::vector<std::string> lines;
  while (reader.NextRecord(0, &record)) lines.push_back(record);
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "", "c\rd"}));
  EXPECT_EQ(reader.Position(), 9);

  ASSERT_TRUE(reader.Open("f.txt"));
  std::vector<std::string> blocks;
  while (reader.NextRecord(4, &record)) blocks.push_back(record);
  EXPECT_EQ(blocks, (std::vector<std::string>{"a\r\nb", "\n\nc\r", "d"}));
}

TEST(PcFileReader, APipeOrAFolderIsNoFileToSend) {
  test::TemporaryDirectory here{test::TemporaryDirectory::Enter::Yes};
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  fs::create_directory("folder");
  PcFileReader reader;
  EXPECT_FALSE(reader.Open("pipe")) << "and the open did not wait for a writer";
  EXPECT_FALSE(reader.Open("folder"));
  EXPECT_FALSE(reader.Open("missing"));
}

TEST(PcFileWriter, ANormalEndReplacesTheFileAndKeepsItsPermissions) {
  test::TemporaryDirectory here{test::TemporaryDirectory::Enter::Yes};
  test::WriteFile("f.txt", "old\n");
  fs::permissions("f.txt", fs::perms::owner_read | fs::perms::owner_write);
  PcFileWriter writer;
  ASSERT_EQ(writer.Create("f.txt", WriteRule::AsNamed, nullptr), 0);
  EXPECT_EQ(writer.WritingName(), "f.txt.partial");
  EXPECT_EQ(test::FileText("f.txt"), "old\n") << "the old file stays while the data comes";
  ASSERT_TRUE(writer.Write("new\n"));
  ASSERT_TRUE(writer.Commit());
  EXPECT_EQ(test::FileText("f.txt"), "new\n");
  EXPECT_FALSE(fs::exists("f.txt.partial"));
  EXPECT_EQ(fs::status("f.txt").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST(PcFileWriter, AnAbandonedDownloadKeepsItsDataUnderThePartialName) {
  test::TemporaryDirectory here{test::TemporaryDirectory::Enter::Yes};
  test::WriteFile("f.txt", "old\n");
  {
    PcFileWriter writer;
    ASSERT_EQ(writer.Create("f.txt", WriteRule::Confined, nullptr), 0);
    writer.Write("half");
    writer.Abandon();
  }
  EXPECT_EQ(test::FileText("f.txt"), "old\n");
  EXPECT_EQ(test::FileText("f.txt.partial"), "half");
  {
    PcFileWriter writer;
    ASSERT_EQ(writer.Create("g.txt", WriteRule::AsNamed, nullptr), 0);
  }
  EXPECT_FALSE(fs::exists("g.txt.partial")) << "nothing came: nothing kept";
  EXPECT_FALSE(fs::exists("g.txt"));
}

TEST(PcFileWriter, TheUsersLinkLeadsToTheFileReplaced) {
  test::TemporaryDirectory here{test::TemporaryDirectory::Enter::Yes};
  fs::create_directory("real");
  test::WriteFile("real/f.txt", "old\n");
  fs::create_symlink("real/f.txt", "link.txt");
  PcFileWriter writer;
  ASSERT_EQ(writer.Create("link.txt", WriteRule::AsNamed, nullptr), 0);
  writer.Write("new\n");
  ASSERT_TRUE(writer.Commit());
  EXPECT_TRUE(fs::is_symlink("link.txt"));
  EXPECT_EQ(test::FileText("real/f.txt"), "new\n");
}

TEST(PcFileWriter, ADeviceIsWrittenAsItIs) {
  PcFileWriter writer;
  ASSERT_EQ(writer.Create("/dev/null", WriteRule::AsNamed, nullptr), 0);
  EXPECT_FALSE(writer.Partial());
  EXPECT_TRUE(writer.Write("gone\n"));
  EXPECT_TRUE(writer.Commit());
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST(PcFileWriter, AHostsNameIsWrittenConfined) {
  test::TemporaryDirectory here{test::TemporaryDirectory::Enter::Yes};
  test::TemporaryDirectory outside;
  fs::create_directory_symlink(outside.Path(), "out");
  PcFileWriter writer;
  EXPECT_NE(writer.Create("out/f.txt", WriteRule::Confined, nullptr), 0);
  EXPECT_FALSE(fs::exists(outside.Path() / "f.txt.partial"));
}

}  // namespace
}  // namespace zel
