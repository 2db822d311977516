// SET through the whole program over the fake platform: the user's script commands and
// action commands and the host's ESC % F, the settings they change, the line re-configured or
// switched, the terminal type the host then talks to, and what a host may not set.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/program_object.h"
#include "app/settings_binding.h"
#include "comm/data_dump.h"
#include "emulation/terminal_type.h"
#include "support/fake_lines.h"
#include "support/fake_platform.h"
#include "settings/settings_file.h"
#include "support/temporary_directory.h"

namespace zel {
namespace {

namespace tt = terminal_types;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class ProgramSet : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(here.Made());
    fake.lines.serialPorts["/dev/ttyS0"];
    fake.lines.serialPorts["/dev/ttyS1"];
    program.parts.InitialiseWindowModule();
    program.parts.SetSessionDefaults();
    program.parts.LoadMenus();
    program.receive.emulation().SetTerminalType(tt::kVt100, false);
    program.screen.ApplyBufferSize();
  }

  void OpenSerial() {
    program.lineSettings.currentPort = kPortCom1;
    ASSERT_TRUE(program.port.OpenWithDialogs());
    ASSERT_EQ(program.port.Mode(), ConnectionMode::Serial);
  }
  void OpenNetwork() {
    program.lineSettings.currentPort = kPortNetwork;
    program.lineSettings.hostName = "10.1.2.3";
    program.lineSettings.hostPort = 23;
    ASSERT_TRUE(program.port.OpenWithDialogs());
    ASSERT_EQ(program.port.Mode(), ConnectionMode::Telnet);
  }
  test::FakeSerialPort& Com(int n) {
    return fake.lines.serialPorts["/dev/ttyS" + std::to_string(n - 1)];
  }

  // The user's SET as the script command SET hands it on.
  void UserSet(const std::string& words) {
    program.actions.RunActionCommand("%F " + words, LineOrigin::User);
  }
  void HostSends(const std::string& bytes) {
    test::HostDelivers(fake.lines.peer, fake.windows, bytes);
    Cycles();
  }
  void Cycles() {
    for (int i = 0; i < 10; ++i) {
      fake.clock.now += 60;
      program.mainLoop.Cycle();
    }
  }
  // The checks the switch items show.
  std::map<int, bool> Checks() { return program.settingsChanges.MenuChecks(); }

  test::TemporaryDirectory here{test::TemporaryDirectory::Enter::Yes};
  test::FakePlatform fake;
  Program program{fake.platform, {}};
};

TEST_F(ProgramSet, LineSettingsAreAppliedTogetherToTheLineInUse) {
  OpenSerial();
  const int writes = Com(1).stateWrites;
  UserSet("19200BPS EVEN 7DATA XON ON");
  EXPECT_EQ(Com(1).stateWrites, writes + 1) << "all line settings at once, after the last word";
  EXPECT_EQ(program.lineSettings.lineSpeed, 8u);
  EXPECT_EQ(program.lineSettings.lineParity, 2);
  EXPECT_EQ(program.lineSettings.lineDataBits, 2);
  EXPECT_EQ(program.lineSettings.lineXon, 1);
  EXPECT_EQ(Com(1).state.bitRate, 19200u);
  EXPECT_EQ(Com(1).state.dataBits, 7);
  EXPECT_EQ(Com(1).state.parity, SerialParity::Even);
  // Re-configured, not opened again.
  EXPECT_EQ(Com(1).log, (std::vector<std::string>{"open"}));
}

TEST_F(ProgramSet, AnotherPortClosesTheLineAndOpensTheOther) {
  OpenSerial();
  UserSet("COM2");
  EXPECT_EQ(Com(1).log.back(), "close");
  EXPECT_TRUE(Com(2).open);
  EXPECT_EQ(program.lineSettings.currentPort, 2);
  EXPECT_EQ(program.settings.currentPort, 2);
}

TEST_F(ProgramSet, FromTheNetworkToASerialPort) {
  OpenNetwork();
  UserSet("COM1 8DATA");
  EXPECT_FALSE(fake.lines.peer.open);
  EXPECT_TRUE(Com(1).open);
  EXPECT_EQ(program.port.Mode(), ConnectionMode::Serial);
}

TEST_F(ProgramSet, TheTerminalAreaTheFontAndTheSwitches) {
  // A command's text is at most 40 characters.
  UserSet("LINES +2 COLUMNS 100 TM 3");
  EXPECT_EQ(program.screen.TerminalLines(), 26);
  EXPECT_EQ(program.screen.TerminalColumns(), 100);
  EXPECT_EQ(program.window.margins.top, 3);
  UserSet("KEYCLICK ON SA ON BACKSPACEDEL OFF");
  EXPECT_TRUE(program.keyboard.keyClick);
  EXPECT_TRUE(program.keys.sendAltSequences);
  EXPECT_EQ(program.keys.backspace, BackspaceChoice::Bs);
  EXPECT_TRUE(Checks()[861]);
  EXPECT_FALSE(Checks()[862]);
  UserSet("BACKSPACEDEL FLIP KEYCLICK FLIP LR");
  EXPECT_EQ(program.keys.backspace, BackspaceChoice::Del);
  EXPECT_FALSE(program.keyboard.keyClick);
  EXPECT_EQ(program.settings.statusDirection, -1);
  // The font size in points takes the font of the free size.
  UserSet("FONTSIZE 30");
  EXPECT_EQ(program.settings.fontPoints, 24);
  EXPECT_EQ(program.painter.ScreenFont(), 12);
  EXPECT_EQ(program.painter.customFontSize, 24);
}

TEST_F(ProgramSet, TheScriptCommandsSetOnAndOff) {
  OpenNetwork();
  program.parts.QueueScriptCommand("SETON KEYCLICK BUTTONCLICK");
  Cycles();
  EXPECT_TRUE(program.keyboard.keyClick);
  EXPECT_TRUE(program.selection.buttonClick);
  program.parts.QueueScriptCommand("SETOFF KEYCLICK BUTTONCLICK");
  Cycles();
  EXPECT_FALSE(program.keyboard.keyClick);
  EXPECT_FALSE(program.selection.buttonClick);
  program.parts.QueueScriptCommand("SET TERMMODE FORM");
  Cycles();
  EXPECT_EQ(program.receive.emulation().state.blockState, 2);
}

TEST_F(ProgramSet, TheHostTalksToTheTerminalTypeSet) {
  OpenNetwork();
  HostSends("\x1B[c");
  EXPECT_TRUE(Has(fake.lines.peer.sent, "\x1B[?1;")) << "a VT100 answers its attributes";
  fake.lines.peer.sent.clear();
  program.parts.QueueScriptCommand("SET VT52");
  Cycles();
  EXPECT_EQ(program.receive.emulation().TerminalType(), tt::kVt52);
  HostSends("\x1BZ");
  EXPECT_TRUE(Has(fake.lines.peer.sent, "\x1B/Z")) << "a VT52 identifies itself";
  // The host's own SET of a terminal type is allowed.
  HostSends("\x1B%F VT100\x01");
  EXPECT_EQ(program.receive.emulation().TerminalType(), tt::kVt100);
  EXPECT_EQ(program.settings.terminalType, tt::kVt100);
}

TEST_F(ProgramSet, AHostSetsWhatTheUserMayLetItButNeverTheLineElsewhereNorAFile) {
  OpenNetwork();
  program.port.ToggleDump();
  const int beeps = fake.windows.beeps;
  HostSends("\x1B%F COM1 KEYCLICK ON LINES 30\x01");
  EXPECT_EQ(program.lineSettings.currentPort, kPortNetwork);
  EXPECT_TRUE(fake.lines.peer.open);
  EXPECT_FALSE(Com(1).open);
  EXPECT_TRUE(program.keyboard.keyClick);
  EXPECT_EQ(program.screen.TerminalLines(), 30);
  EXPECT_GT(fake.windows.beeps, beeps);
  // A table file is no host's to name (the settings file would keep its name); a listed
  // table is.
  std::ofstream("host.nat") << "65 66\r\n";
  HostSends("\x1B%F LA host.nat\x01");
  EXPECT_EQ(program.tables.ScreenTableFile(), "");
  HostSends("\x1B%F LA DOS\x01");
  EXPECT_NE(program.tables.ScreenTableNumber(), 0);
  program.port.ToggleDump();
  std::ifstream dump(DataDump::kFileName);
  const std::string text((std::istreambuf_iterator<char>(dump)), {});
  EXPECT_TRUE(Has(text, "Refused host SET <COM1>")) << text;
  EXPECT_TRUE(Has(text, "Refused host SET <LANGUAGE host.nat>")) << text;
}

// What a host sets holds for the session; the settings file keeps the user's values, so that
// the next start is the user's. A row the user changes afterwards is the user's again.
TEST_F(ProgramSet, AHostsSettingsAreNotWrittenForTheNextStart) {
  OpenNetwork();
  UserSet("LINES 26");
  HostSends("\x1B%F KEYCLICK ON LINES 30 COLUMNS 100\x01");
  HostSends("\x1B%F LINES 31\x01");
  ASSERT_TRUE(program.keyboard.keyClick);
  ASSERT_EQ(program.screen.TerminalLines(), 31);
  const auto written = [&] {
    program.parts.WriteSettingsFile("next.zel");
    std::ifstream file("next.zel", std::ios::binary);
    SettingsRecord record;
    ParseSettingsText(std::string((std::istreambuf_iterator<char>(file)), {}), record);
    return record;
  };
  SettingsRecord next = written();
  EXPECT_FALSE(next.keyClick);
  EXPECT_EQ(next.terminalLines, 26) << "the user's value from before the host's first change";
  EXPECT_EQ(next.terminalColumns, 80);
  EXPECT_EQ(program.screen.TerminalLines(), 31) << "the session keeps what the host set";
  program.commands.DispatchCommand(862);  // Key click off, then on
  program.commands.DispatchCommand(861);
  next = written();
  EXPECT_TRUE(next.keyClick) << "toggled by the user, the row is the user's";
  EXPECT_EQ(next.terminalLines, 26);
}

// Margins wider than any screen: the window they asked for would need more memory than there
// is (and their sums overflow). They are held to the largest margin, whoever set them.
TEST_F(ProgramSet, MarginsAreHeldToWhatAWindowCanShow) {
  OpenNetwork();
  HostSends("\x1B%F TM 2000000000 LM 2000000000\x01");
  EXPECT_EQ(program.window.margins.top, Margins::kLargest);
  EXPECT_EQ(program.window.margins.left, Margins::kLargest);
  EXPECT_LT(fake.windows.client.width, 3 * Margins::kLargest);
  EXPECT_LT(fake.windows.client.height, 3 * Margins::kLargest);
  UserSet("RM 2147483647 BM 2147483647");
  EXPECT_EQ(program.window.margins.right, Margins::kLargest);
  EXPECT_EQ(program.window.margins.bottom, Margins::kLargest);
  EXPECT_LT(fake.windows.client.width, 3 * Margins::kLargest);
  EXPECT_LT(fake.windows.client.height, 3 * Margins::kLargest);
}

TEST_F(ProgramSet, TheUsersTableFileIsLoaded) {
  std::ofstream("mine.nat") << "65 66\r\n";
  UserSet("LA mine.nat");
  EXPECT_EQ(program.tables.ScreenTableFile(), "mine.nat");
}

TEST_F(ProgramSet, TheSwitchItemsOfTheMenuGoThroughTheirRows) {
  const bool autoTab = program.keys.autoTab;
  program.commands.DispatchCommand(871);
  EXPECT_EQ(program.keys.autoTab, !autoTab);
  EXPECT_EQ(Checks()[871], !autoTab);
  program.commands.DispatchCommand(874);
  EXPECT_EQ(program.session.mdValue, 2000);
  EXPECT_TRUE(Checks()[874]);
  program.commands.DispatchCommand(863);
  EXPECT_TRUE(program.selection.buttonClick);
  EXPECT_TRUE(Checks()[863]);
  EXPECT_FALSE(Checks()[864]);
}

}  // namespace
}  // namespace zel
