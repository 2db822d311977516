// The file transfer in the whole program over the fake platform: a host's %S and %R go
// through the host-file rule in force (a refused name is told to the host and leaves the
// folder as it was), a download replaces a file only at its end, the records never reach the
// screen, and the menu starts the local-key transfers.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "app/program_object.h"
#include "support/fake_lines.h"
#include "support/fake_platform.h"
#include "support/file_text.h"
#include "support/folder_snapshot.h"
#include "support/temporary_directory.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

using test::FileText;
using test::WriteFile;

// The program on a raw network line in a working folder of its own, with a folder outside it
// that links lead to.
class ProgramTransfer : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(here.Made() && outside.Made());
    WriteFile("zel.scr", "sendcr user\r\n");
    WriteFile("notes.txt", "the user's notes\n");
    WriteFile(outside.Path() / "secret.txt", "secret\n");
    WriteFile(".secret.txt", "secret\n");
    fs::create_symlink(outside.Path() / "secret.txt", "link.txt");
    program.parts.InitialiseWindowModule();
    program.parts.SetSessionDefaults();
    program.receive.emulation().SetTerminalType(terminal_types::kVt100, false);
    program.screen.ApplyBufferSize();
    program.lineSettings.currentPort = kPortNetwork;
    program.lineSettings.hostName = "10.1.2.3";
    program.lineSettings.hostPort = 4000;
    ASSERT_TRUE(program.port.OpenWithDialogs());
  }
  void HostSends(const std::string& bytes) {
    test::HostDelivers(fake.lines.peer, fake.windows, bytes);
    for (int i = 0; i < 20; ++i) {
      fake.clock.now += 60;
      program.mainLoop.Cycle();
    }
  }
  std::string Folders() const {
    return test::FolderSnapshot(here.Path()) + "outside:\n" + test::FolderSnapshot(outside.Path());
  }
  std::string Screen() {
    std::string text;
    for (int line = 1; line <= program.screen.TerminalLines(); ++line) {
      text += program.screen.GetLineText(line);
    }
    return text;
  }

  test::TemporaryDirectory here{test::TemporaryDirectory::Enter::Yes};
  test::TemporaryDirectory outside;
  test::FakePlatform fake;
  Program program{fake.platform, {}};
};

TEST_F(ProgramTransfer, AHostsDownloadGoesToItsFileAndNotToTheScreen) {
  HostSends("before \x1B%SF got.txt\x01" "record one\rrecord two\r!F\rafter");
  EXPECT_EQ(FileText("got.txt"), "record one\nrecord two\n");
  EXPECT_EQ(Screen().find("record"), std::string::npos) << Screen();
  EXPECT_NE(Screen().find("before after"), std::string::npos) << Screen();
  EXPECT_EQ(program.transfer.LastEnd(), transfer::TransferEnd::Complete);
}

TEST_F(ProgramTransfer, AHostsUploadSendsTheFile) {
  HostSends("\x1B%RF notes.txt\x01");
  fake.clock.now += 1000;
  HostSends("");
  EXPECT_NE(fake.lines.peer.sent.find("the user's notes\r!F\r"), std::string::npos)
      << fake.lines.peer.sent;
}

// A host's name that the rule refuses: nothing read or written, the host told.
struct RefusedCase {
  const char* name;
  std::string bytes;
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

const RefusedCase kRefusedCases[] = {
    {"ADownloadOverAScript", "\x1B%SF zel.scr\x01" "evil\r!F\r"},
    {"ADownloadThroughALink", "\x1B%SF link.txt\x01" "evil\r!F\r"},
    {"ADownloadOutsideTheFolder", "\x1B%SF ../far.txt\x01" "evil\r!F\r"},
    {"ADownloadToAnAbsoluteName", "\x1B%SF /tmp/zel-far.txt\x01" "evil\r!F\r"},
    {"ADownloadOfANewSettingsFile", "\x1B%SF ZelDeflt.zel\x01" "evil\r!F\r"},
    {"AnUploadFromOutsideTheFolder", "\x1B%RF ../x.txt\x01"},
    {"AnUploadThroughALinkOutside", "\x1B%RF link.txt\x01"},
    {"ADownloadToAHiddenName", "\x1B%SF .profile\x01" "evil\r!F\r"},
    {"AnUploadOfAHiddenFile", "\x1B%RF .secret.txt\x01"},
    {"AnUploadOfAScript", "\x1B%RF zel.scr\x01"},
};

class ProgramTransferRefused : public ProgramTransfer,
                               public testing::WithParamInterface<RefusedCase> {};

TEST_P(ProgramTransferRefused, TheFolderStaysAndTheHostIsTold) {
  const std::string before = Folders();
  HostSends(GetParam().bytes);
  fake.clock.now += 1000;
  HostSends("");
  EXPECT_EQ(Folders(), before);
  EXPECT_NE(fake.lines.peer.sent.find("\r!!\r"), std::string::npos) << fake.lines.peer.sent;
  EXPECT_EQ(fake.lines.peer.sent.find("secret"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(HostNames, ProgramTransferRefused, testing::ValuesIn(kRefusedCases),
                         [](const testing::TestParamInfo<RefusedCase>& param) {
                           return std::string(param.param.name);
                         });

TEST_F(ProgramTransfer, TheHostsAbortLeavesTheUsersFile) {
  HostSends("\x1B%SF notes.txt\x01" "overwritten\r!!\r");
  EXPECT_EQ(FileText("notes.txt"), "the user's notes\n");
  EXPECT_EQ(FileText("notes.txt.partial"), "overwritten\n");
  EXPECT_EQ(program.transfer.LastEnd(), transfer::TransferEnd::Failed);
}

// Zel in the home folder: the host's download goes to the host's own folder, its partial file
// too, and the user's file of that name stays.
TEST_F(ProgramTransfer, InTheHomeFolderAHostsDownloadGoesToItsOwnFolder) {
  program.hostWrites.SetHomeFolder(here.Path().string());
  HostSends("\x1B%SF notes.txt\x01" "from the host\r!F\r");
  EXPECT_EQ(FileText("notes.txt"), "the user's notes\n");
  EXPECT_EQ(FileText("ZelHost/notes.txt"), "from the host\n");
  EXPECT_FALSE(fs::exists("ZelHost/notes.txt.partial"));
  EXPECT_TRUE(program.hostFiles.WrittenByHost("ZelHost/notes.txt")) << "recorded as the host's";
}

// A host's download counts against the host's limit: at the limit the download fails, the
// user hears it once, and no file of that name appears.
TEST_F(ProgramTransfer, AHostsDownloadStopsAtItsLimit) {
  program.hostWrites.maxMegabytes = 1;
  std::string records;
  const std::string line = std::string(200, 'd') + "\r";
  for (int i = 0; i < 6000; ++i) records += line;  // 1.2 MB
  HostSends("\x1B%SF big.txt\x01" + records + "!F\r");
  EXPECT_FALSE(fs::exists("big.txt"));
  EXPECT_LE(fs::file_size("big.txt.partial"), static_cast<std::uintmax_t>(HostWrites::kMegabyte));
  EXPECT_EQ(program.transfer.LastEnd(), transfer::TransferEnd::Failed);
  ASSERT_EQ(fake.dialogs.notices.size(), 2u) << fake.dialogs.notices.size();
  EXPECT_NE(fake.dialogs.notices[0].text.find("HOSTMAXMB"), std::string::npos);
  EXPECT_EQ(fake.dialogs.notices[1].text, "Cannot write to file");
}

TEST_F(ProgramTransfer, TheMenuStartsTheLocalKeyTransfers) {
  program.parts.LoadMenus();
  program.commands.UpdateMenuStates();
  EXPECT_TRUE(program.menus.Find(103)->enabled);
  EXPECT_TRUE(program.menus.Find(104)->enabled);
  program.commands.DispatchCommand(104);
  ASSERT_FALSE(fake.dialogs.dialogsRun.empty());
  EXPECT_EQ(fake.dialogs.dialogsRun.back().dialog->name, "XFER_HOSTTOPC");
  program.commands.DispatchCommand(103);
  EXPECT_EQ(fake.dialogs.dialogsRun.back().dialog->name, "XFER_PCTOHOST");
}

TEST_F(ProgramTransfer, TheLocalKeysDoNothingInFormsState) {
  program.receive.emulation().SetTerminalType(terminal_types::kVip7800, false);
  program.receive.emulation().state.blockState = block_states::kForm;
  program.keys.ExtendedKey(0x13);
  program.keys.ExtendedKey(0x1F);
  EXPECT_TRUE(fake.dialogs.dialogsRun.empty());
  program.receive.emulation().state.blockState = block_states::kChar;
  program.keys.ExtendedKey(0x1F);
  EXPECT_EQ(fake.dialogs.dialogsRun.size(), 1u);
}

}  // namespace
}  // namespace zel
