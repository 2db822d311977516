// The settings file as the program uses it: the owners' values written, read back into a
// fresh program, written again byte for byte; the lock between two programs; the menu's
// save and open commands.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "app/program_object.h"
#include "settings/settings_file.h"
#include "support/fake_platform.h"
#include "support/flock_files.h"
#include "support/temporary_directory.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

class ProgramSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.Made()); }
  std::string Path(const char* name) const { return dir_.Path(name); }
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // A program over the fake platform, but with real files and locks.
  struct Rig {
    test::FakePlatform fake;
    test::FlockFiles files;
    Platform platform{fake.clock, fake.windows,   fake.dialogs, fake.clipboard, files,
                      fake.lines, fake.processes, fake.sound,   fake.help,      fake.printer};
    Program program{platform, {}};
  };

  test::TemporaryDirectory dir_;
};

TEST_F(ProgramSettingsTest, WrittenSettingsReadBackIntoTheirOwnersAndWriteTheSameBytes) {
  Rig first;
  Program& a = first.program;
  a.receive.emulation().SetTerminalType(5, false);
  a.lineSettings.currentPort = 0;
  a.lineSettings.hostName = "host.example";
  a.lineSettings.hostPort = 2323;
  a.lineSettings.telnetRefuseAll = true;
  a.keys.texts.SetText(KeyGroup::Pf, 3, "sendcr hello");
  a.keys.texts.SetText(KeyGroup::Alt, 26, "sendcr bye");
  a.keys.backspace = BackspaceChoice::Del;
  a.receive.inqThreshold = 123;
  a.menus.StoreMenuStyle(Menus::kShortStyle);
  a.selection.smartCopy = true;
  a.session.mdValue = 2000;
  a.window.blockCaret = true;
  a.screen.SetTerminalSize(132, 30);
  a.settings.buttonType = 7;  // an item no module owns is written back as it was
  a.settings.winsockPath = "c:\\net\\winsock.dll";
  const std::string written = Path("first.zel");
  a.parts.WriteSettingsFile(written);
  ASSERT_TRUE(fs::exists(written));

  Rig second;
  Program& b = second.program;
  ASSERT_EQ(b.parts.ReadSettingsFile(written, nullptr), SettingsReadResult::Read);
  EXPECT_EQ(b.receive.emulation().TerminalType(), 5);
  EXPECT_EQ(b.lineSettings.currentPort, PortKind{0});
  EXPECT_EQ(b.lineSettings.hostName, "host.example");
  EXPECT_EQ(b.lineSettings.hostPort, 2323);
  EXPECT_TRUE(b.lineSettings.telnetRefuseAll);
  EXPECT_EQ(b.keys.texts.Text(KeyGroup::Pf, 3), "sendcr hello");
  EXPECT_EQ(b.keys.texts.Text(KeyGroup::Alt, 26), "sendcr bye");
  EXPECT_EQ(b.keys.backspace, BackspaceChoice::Del);
  EXPECT_EQ(b.keys.BackspaceByte(), 0x7F) << "DEL on the VT52 as chosen";
  EXPECT_EQ(b.receive.inqThreshold, 123);
  EXPECT_EQ(b.menus.MenuStyle(), Menus::kShortStyle);
  EXPECT_TRUE(b.selection.smartCopy);
  EXPECT_EQ(b.session.mdValue, 2000);
  EXPECT_TRUE(b.window.blockCaret);
  EXPECT_EQ(b.screen.TerminalColumns(), 132);
  EXPECT_EQ(b.screen.TerminalLines(), 30);

  // The reader holds the lock: the first program now sees the file in use.
  EXPECT_TRUE(a.parts.SettingsFileInUse(written));
  EXPECT_EQ(a.parts.ReadSettingsFile(written, nullptr), SettingsReadResult::InUse);

  const std::string again = Path("again.zel");
  b.parts.WriteSettingsFile(again);
  EXPECT_EQ(Contents(again), Contents(written));
}

// The host switches the screen to 132 columns and back to 80; the settings keep the width the
// user chose.
TEST_F(ProgramSettingsTest, AHostsColumnSwitchIsNotWrittenAsTheScreenSize) {
  Rig rig;
  Program& p = rig.program;
  p.screen.SetTerminalSize(100, 24);
  p.screen.ApplyBufferSize();
  for (const std::string_view switchTo : {std::string_view("\x1b[?3h"), std::string_view("\x1b[?3l")}) {
    for (const char c : switchTo) {
      p.receive.vt100().ParseByte(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c));
    }
    const std::string name = Path("size.zel");
    p.parts.WriteSettingsFile(name);
    Rig other;
    ASSERT_EQ(other.program.parts.ReadSettingsFile(name, nullptr), SettingsReadResult::Read);
    EXPECT_EQ(other.program.screen.TerminalColumns(), 100) << switchTo.substr(1);
  }
  EXPECT_EQ(p.screen.TerminalColumns(), 80);
}

// A settings file written before Backspace could be chosen leaves it to the terminal type,
// also in a program that had a choice from the file it read before.
TEST_F(ProgramSettingsTest, AFileWithoutABackspaceChoiceLeavesItToTheTerminalType) {
  const struct {
    int type;
    std::uint8_t sent;
  } kCases[] = {{6, 0x7F}, {11, 0x7F}, {5, 0x08}, {1, 0x08}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.type);
    const std::string name = Path("old.zel");
    std::ofstream(name, std::ios::binary)
        << "7\r\nTERM\r\n" << c.type << "\r\nSENDALTSEQ\r\nSCREENSIZE\r\n640\r\n480\r\n";
    Rig rig;
    Program& p = rig.program;
    p.keys.backspace = c.sent == 0x7F ? BackspaceChoice::Bs : BackspaceChoice::Del;
    ASSERT_EQ(p.parts.ReadSettingsFile(name, nullptr), SettingsReadResult::Read);
    EXPECT_EQ(p.keys.backspace, BackspaceChoice::ByTerminalType);
    EXPECT_EQ(p.keys.BackspaceByte(), c.sent);
    // Written back, the file still names no choice.
    p.parts.WriteSettingsFile(name);
    EXPECT_EQ(Contents(name).find("BACKSPACE"), std::string::npos);
  }
}

// AutoTab is on unless the file says NOAUTOTAB: a file that names neither (the demo GCOS
// host's, for one) leaves it on and is written back with AUTOTAB.
TEST_F(ProgramSettingsTest, AutoTabIsOnUnlessTheFileTurnsItOff) {
  const struct {
    const char* keyword;  // the file's AutoTab line, or none
    bool on;
    const char* written;
  } kCases[] = {{"", true, "\r\nAUTOTAB\r\n"},
                {"AUTOTAB\r\n", true, "\r\nAUTOTAB\r\n"},
                {"NOAUTOTAB\r\n", false, "\r\nNOAUTOTAB\r\n"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.keyword);
    const std::string name = Path("gcos.zel");
    std::ofstream(name, std::ios::binary)
        << "7\r\nTERM\r\n2\r\nPORTNET\r\nNETHOST\r\n127.0.0.1\r\nNETPORT\r\n7800\r\n"
        << c.keyword;
    Rig rig;
    Program& p = rig.program;
    ASSERT_EQ(p.parts.ReadSettingsFile(name, nullptr), SettingsReadResult::Read);
    EXPECT_EQ(p.keys.autoTab, c.on);
    p.parts.WriteSettingsFile(name);
    EXPECT_NE(Contents(name).find(c.written), std::string::npos);
  }
}

// A file's margins too wide for any window (a host's SET the file kept, or a hand edit) are
// held to the largest margin, and written back so.
TEST_F(ProgramSettingsTest, MarginsTooWideForAnyWindowAreHeld) {
  const std::string name = Path("wide.zel");
  std::ofstream(name, std::ios::binary)
      << "7\r\nTERMMARG\r\n2000000000\r\n-5\r\n2147483647\r\n1000\r\n";
  Rig rig;
  Program& p = rig.program;
  ASSERT_EQ(p.parts.ReadSettingsFile(name, nullptr), SettingsReadResult::Read);
  EXPECT_EQ(p.window.margins.top, Margins::kLargest);
  EXPECT_EQ(p.window.margins.left, 0);
  EXPECT_EQ(p.window.margins.right, Margins::kLargest);
  EXPECT_EQ(p.window.margins.bottom, 1000);
  p.parts.WriteSettingsFile(name);
  EXPECT_NE(Contents(name).find("TERMMARG\r\n1000\r\n0\r\n1000\r\n1000\r\n"),
            std::string::npos) << Contents(name);
}

// A window size no desktop has (a damaged or hand-made file) would make pictures of
// gigabytes: the window is made at most the largest size a desktop shows.
TEST_F(ProgramSettingsTest, AStoredWindowSizeNoDesktopHasIsHeld) {
  const std::string name = Path("huge.zel");
  std::ofstream(name, std::ios::binary) << "7\r\nSCREENSIZE\r\n2000000000\r\n-3\r\n";
  Rig rig;
  Program& p = rig.program;
  ASSERT_EQ(p.parts.ReadSettingsFile(name, nullptr), SettingsReadResult::Read);
  p.window.CreateTerminalWindow();
  ASSERT_EQ(rig.fake.windows.created.size(), 1u);
  EXPECT_EQ(rig.fake.windows.created[0].width, TerminalWindow::kLargestStoredSize);
  EXPECT_EQ(rig.fake.windows.created[0].height, 1);
}

TEST_F(ProgramSettingsTest, SaveAsWritesTheChosenFileAndMakesItTheSettingsFile) {
  Rig rig;
  Program& p = rig.program;
  p.session.settingsFileName.clear();
  FileDialogAnswer answer;
  answer.status = FileDialogStatus::Chosen;
  answer.name = Path("chosen");  // no extension: ".ZEL" is added
  rig.fake.dialogs.fileAnswers.push_back(answer);
  p.commands.DispatchCommand(202);  // Save with no file named is Save as
  EXPECT_TRUE(fs::exists(Path("chosen.ZEL")));
  EXPECT_EQ(p.session.settingsFileName, Path("chosen.ZEL"));
}

TEST_F(ProgramSettingsTest, OpenWritesTheCurrentFileAndRestartsOnTheChosenOne) {
  Rig rig;
  Program& p = rig.program;
  p.session.settingsFileName = Path("current.zel");
  FileDialogAnswer answer;
  answer.status = FileDialogStatus::Chosen;
  answer.name = Path("other.zel");
  rig.fake.dialogs.fileAnswers.push_back(answer);
  p.commands.DispatchCommand(201);
  EXPECT_TRUE(fs::exists(Path("current.zel")));
  EXPECT_EQ(p.session.restartSettingsFile, Path("other.zel"));
  EXPECT_TRUE(p.session.endSession);
}

}  // namespace
}  // namespace zel
