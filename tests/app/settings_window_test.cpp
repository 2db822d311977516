// The settings window's logic over the fake platform: what it shows, what OK applies (the
// line switched or re-configured, the type selected again, the sizes held to their ranges)
// and writes, what Cancel leaves, and the line question's way into it.

#include "app/settings_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "app/program_object.h"
#include "emulation/terminal_type.h"
#include "support/fake_lines.h"
#include "support/fake_platform.h"
#include "support/temporary_directory.h"

namespace zel {
namespace {

namespace tt = terminal_types;
using Control = SettingsWindowControl;

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool HasLines(const std::string& text, const std::string& lines) {
  return ("\r\n" + text).find("\r\n" + lines + "\r\n") != std::string::npos;
}

Control* Find(std::vector<Control>& controls, const std::string& name) {
  for (Control& c : controls) {
    if (c.objectName == name) return &c;
  }
  ADD_FAILURE() << "no control " << name;
  static Control none;
  return &none;
}

// An answer made of the controls as shown with some changed.
using Change = std::function<void(std::vector<Control>&)>;
test::FakeDialogs::SettingsWindowPlay Answer(Change change,
                                             SettingsWindowEnd end = SettingsWindowEnd::Ok) {
  return [change, end](const SettingsWindowRequest& request) {
    SettingsWindowAnswer answer{end, request.controls};
    change(answer.controls);
    return answer;
  };
}

class SettingsWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(here.Made());
    fake.lines.serialPorts["/dev/ttyS0"];
    program.parts.InitialiseWindowModule();
    program.parts.SetSessionDefaults();
    program.parts.LoadMenus();
    program.receive.emulation().SetTerminalType(tt::kVt100, false);
    program.screen.ApplyBufferSize();
    program.session.settingsFileName = "mine.zel";
  }
  void OpenNetwork(const std::string& host, int port) {
    fake.lines.names[host] = 0x7F000001;
    program.lineSettings.currentPort = kPortNetwork;
    program.lineSettings.hostName = host;
    program.lineSettings.hostPort = port;
    ASSERT_TRUE(program.port.OpenWithDialogs());
  }
  void RunWindow(Change change, SettingsWindowEnd end = SettingsWindowEnd::Ok) {
    fake.dialogs.settingsWindowAnswers.push_back(Answer(std::move(change), end));
    program.commands.DispatchCommand(991);
  }
  const SettingsWindowRequest& Shown() const { return fake.dialogs.settingsWindowsRun.back(); }

  test::TemporaryDirectory here{test::TemporaryDirectory::Enter::Yes};
  test::FakePlatform fake;
  Program program{fake.platform, {}};
};

TEST_F(SettingsWindowTest, ShowsTheSettingsInForceOnItsThreePages) {
  OpenNetwork("10.1.2.3", 23);
  program.printing.SetPrinterCopies(2);
  RunWindow([](std::vector<Control>&) {}, SettingsWindowEnd::Cancel);
  SettingsWindowRequest shown = Shown();
  EXPECT_EQ(shown.caption, "Zel settings");
  EXPECT_EQ(shown.pages,
            (std::vector<std::string>{"&Terminal specific", "&Communications line", "&Printer"}));
  std::vector<Control>& c = shown.controls;
  EXPECT_EQ(Find(c, "CBTermType")->items[static_cast<std::size_t>(Find(c, "CBTermType")->index)],
            "Digital Vt100/101");
  EXPECT_EQ(Find(c, "CBPort")->index, 0);
  EXPECT_EQ(Find(c, "CBPort")->items[1], "Com1 (/dev/ttyS0)");
  EXPECT_EQ(Find(c, "EHostName")->text, "10.1.2.3");
  EXPECT_EQ(Find(c, "EHostName")->lines, PortBit(kPortNetwork));
  EXPECT_EQ(Find(c, "CBHostPort")->text, "telnet");
  EXPECT_EQ(Find(c, "CBSpeed")->text, "9600");
  EXPECT_EQ(Find(c, "CBSpeed")->lines, PortBit(1) | PortBit(2) | PortBit(3) | PortBit(4));
  EXPECT_EQ(Find(c, "ELocalCommand")->lines, PortBit(kPortLocal));
  EXPECT_EQ(Find(c, "ESshHost")->lines, PortBit(kPortSsh));
  EXPECT_EQ(Find(c, "CBExitOnClose")->lines,
            PortBit(kPortNetwork) | PortBit(kPortLocal) | PortBit(kPortSsh));
  EXPECT_EQ(Find(c, "CBPort")->items[5], "Local shell");
  EXPECT_EQ(Find(c, "CBPort")->items[6], "SSH");
  EXPECT_EQ(Find(c, "RGDataBits")->items, (std::vector<std::string>{"&7-bits", "&8-bits"}));
  EXPECT_EQ(Find(c, "RGDataBits")->index, 1);
  EXPECT_EQ(Find(c, "RGParity")->index, 2);  // none
  EXPECT_EQ(Find(c, "ELines")->text, "24");
  EXPECT_EQ(Find(c, "ETopMargin")->text, "10");
  EXPECT_EQ(Find(c, "ECopies")->text, "2");
  EXPECT_EQ(Find(c, "EScrollBackLines")->enabledBy, Find(c, "CBScrollBack")->id);
  EXPECT_EQ(Find(c, "ECopies")->page, 2);
}

TEST_F(SettingsWindowTest, AnotherHostClosesTheConnectionAndConnectsThere) {
  OpenNetwork("10.1.2.3", 23);
  fake.lines.names["host.example"] = 0x0A000002;
  const std::size_t connects = fake.lines.peer.connects.size();
  RunWindow([](std::vector<Control>& c) {
    Find(c, "EHostName")->text = "host.example";
    Find(c, "CBHostPort")->text = "2323";
    Find(c, "CBProtocol")->index = kNetTelnet;
  });
  EXPECT_EQ(program.lineSettings.hostName, "host.example");
  EXPECT_EQ(program.lineSettings.hostPort, 2323);
  ASSERT_EQ(fake.lines.peer.connects.size(), connects + 1);
  EXPECT_EQ(fake.lines.peer.connects.back().second, 2323);
  EXPECT_EQ(program.port.Mode(), ConnectionMode::Telnet) << "Telnet on another port";
  // Kept: the settings file in use holds the new line.
  const std::string file = FileText("mine.zel");
  EXPECT_TRUE(HasLines(file, "NETHOST\r\nhost.example\r\nNETPORT\r\n2323\r\nNETTELNET")) << file;
}

TEST_F(SettingsWindowTest, TheLocalShellOrAnotherCommandIsSwitchedToAndKept) {
  OpenNetwork("10.1.2.3", 23);
  RunWindow([](std::vector<Control>& c) {
    Find(c, "CBPort")->index = kPortLocal;
    Find(c, "ELocalCommand")->text = "top";
  });
  EXPECT_EQ(program.port.Mode(), ConnectionMode::Program);
  ASSERT_EQ(fake.lines.pty.starts.size(), 1u);
  EXPECT_EQ(fake.lines.pty.starts.back().arguments.back(), "top");
  EXPECT_TRUE(HasLines(FileText("mine.zel"), "LOCALCOMMAND\r\ntop"));
  // Another command on the same line is another line: the program is started again.
  RunWindow([](std::vector<Control>& c) { Find(c, "ELocalCommand")->text = "htop"; });
  ASSERT_EQ(fake.lines.pty.starts.size(), 2u);
  EXPECT_EQ(fake.lines.pty.starts.back().arguments.back(), "htop");
}

TEST_F(SettingsWindowTest, AnSshDestinationTooLongToKeepWholeIsNotTaken) {
  program.lineSettings.sshDestination = "alice@gw";
  RunWindow([](std::vector<Control>& c) {
    Find(c, "ESshHost")->text = "alice@gw" + std::string(kSettingsSshHostWidth, 'x');
  });
  EXPECT_EQ(program.lineSettings.sshDestination, "alice@gw");
}

TEST_F(SettingsWindowTest, OnlyTheSpeedReconfiguresTheLineInUse) {
  program.lineSettings.currentPort = kPortCom1;
  ASSERT_TRUE(program.port.OpenWithDialogs());
  RunWindow([](std::vector<Control>& c) { Find(c, "CBSpeed")->text = "19200"; });
  test::FakeSerialPort& com1 = fake.lines.serialPorts["/dev/ttyS0"];
  EXPECT_EQ(com1.log, (std::vector<std::string>{"open"}));
  EXPECT_EQ(com1.state.bitRate, 19200u);
  EXPECT_EQ(program.lineSettings.lineSpeed, 8u);
}

TEST_F(SettingsWindowTest, AnotherPortsDeviceOrTheHostLeaveTheSerialLineInUse) {
  program.lineSettings.currentPort = kPortCom1;
  ASSERT_TRUE(program.port.OpenWithDialogs());
  RunWindow([](std::vector<Control>& c) {
    Find(c, "ECom3Device")->text = "/dev/ttyUSB3";
    Find(c, "EHostName")->text = "some.host";
  });
  EXPECT_EQ(fake.lines.serialPorts["/dev/ttyS0"].log, (std::vector<std::string>{"open"}));
  EXPECT_EQ(program.port.serialPaths.settings[2], "/dev/ttyUSB3");
  // Its own device is another line.
  fake.lines.serialPorts["/dev/ttyUSB0"];
  RunWindow([](std::vector<Control>& c) { Find(c, "ECom1Device")->text = "/dev/ttyUSB0"; });
  EXPECT_EQ(fake.lines.serialPorts["/dev/ttyS0"].log.back(), "close");
  EXPECT_TRUE(fake.lines.serialPorts["/dev/ttyUSB0"].open);
}

TEST_F(SettingsWindowTest, OkWithoutChangesSelectsTheTypeAgainAndLeavesTheLine) {
  OpenNetwork("10.1.2.3", 23);
  const std::size_t connects = fake.lines.peer.connects.size();
  program.receive.emulation().state.blockState = 1;
  RunWindow([](std::vector<Control>&) {});
  EXPECT_EQ(fake.lines.peer.connects.size(), connects);
  EXPECT_TRUE(fake.lines.peer.open);
  EXPECT_EQ(program.receive.emulation().TerminalType(), tt::kVt100);
}

TEST_F(SettingsWindowTest, TheValuesAreHeldToTheirRanges) {
  const struct {
    const char* name;
    const char* control;
    const char* text;
    std::function<int(Program&)> value;
    int expected;
  } kCases[] = {
      {"max lines 3 is 5", "EScrollBackLines", "3",
       [](Program& p) { return p.settings.scrollBack.lines; }, 5},
      {"max lines above 10000", "EScrollBackLines", "20000",
       [](Program& p) { return p.settings.scrollBack.lines; }, 10000},
      {"port telnet", "CBHostPort", "telnet",
       [](Program& p) { return p.lineSettings.hostPort; }, 23},
      {"port 2323", "CBHostPort", "2323", [](Program& p) { return p.lineSettings.hostPort; }, 2323},
      {"100 lines are 80", "ELines", "100",
       [](Program& p) { return p.screen.TerminalLines(); }, 80},
      {"a margin below 0", "ETopMargin", "-5", [](Program& p) { return p.window.margins.top; }, 0},
      {"not a number", "EInqThresh", "many", [](Program& p) { return p.receive.inqThreshold; }, 0},
      {"a speed not listed", "CBSpeed", "57600",
       [](Program& p) { return static_cast<int>(p.lineSettings.lineSpeed); }, 57600},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    RunWindow([&c](std::vector<Control>& controls) {
      Find(controls, "CBScrollBack")->checked = true;
      Find(controls, c.control)->text = c.text;
    });
    EXPECT_EQ(c.value(program), c.expected);
  }
}

TEST_F(SettingsWindowTest, TheChecksTheTypeTheTablesAndThePrinter) {
  RunWindow([](std::vector<Control>& c) {
    Find(c, "CBKeyClick")->checked = true;
    Find(c, "CBLocalEcho")->checked = true;
    Find(c, "CBAltKeys")->checked = true;
    Find(c, "CBBlockCursor")->checked = true;
    Control* type = Find(c, "CBTermType");
    type->index = static_cast<int>(
        std::find(type->items.begin(), type->items.end(), "Bull Vip7800") - type->items.begin());
    Control* language = Find(c, "CBLanguage");
    language->index = static_cast<int>(
        std::find(language->items.begin(), language->items.end(), "DOS") - language->items.begin());
    Find(c, "RGOrientation")->index = 1;
  });
  EXPECT_TRUE(program.keyboard.keyClick);
  EXPECT_TRUE(program.receive.emulation().state.localEcho);
  EXPECT_TRUE(program.keys.sendAltSequences);
  EXPECT_TRUE(program.window.blockCaret);
  EXPECT_EQ(program.receive.emulation().TerminalType(), tt::kVip7800);
  EXPECT_NE(program.tables.ScreenTableNumber(), 0);
  EXPECT_EQ(program.printing.PrinterOrientation(), 2);
}

TEST_F(SettingsWindowTest, CancelChangesNothingAndWritesNothing) {
  OpenNetwork("10.1.2.3", 23);
  RunWindow([](std::vector<Control>& c) { Find(c, "EHostName")->text = "elsewhere"; },
            SettingsWindowEnd::Cancel);
  EXPECT_EQ(program.lineSettings.hostName, "10.1.2.3");
  EXPECT_FALSE(std::filesystem::exists("mine.zel"));
}

TEST_F(SettingsWindowTest, SaveAsKeepsTheSettingsUnderTheNameChosen) {
  fake.dialogs.fileAnswers.push_back({FileDialogStatus::Chosen, "office"});
  RunWindow([](std::vector<Control>& c) { Find(c, "EHostName")->text = "office.example"; },
            SettingsWindowEnd::SaveAs);
  EXPECT_TRUE(HasLines(FileText("office.ZEL"), "NETHOST\r\noffice.example")) << "a .ZEL file";
  EXPECT_NE(program.session.settingsFileName.find("office.ZEL"), std::string::npos);
}

TEST_F(SettingsWindowTest, TheLineQuestionLeadsToTheWindowAndItsLineIsOpened) {
  fake.lines.names["host.example"] = 0x0A000002;
  fake.dialogs.dialogAnswers.push_back({PortDialogs::kSettingsButton, {}, {}});
  fake.dialogs.settingsWindowAnswers.push_back(Answer([](std::vector<Control>& c) {
    Find(c, "CBPort")->index = 0;
    Find(c, "EHostName")->text = "host.example";
    Find(c, "CBHostPort")->text = "2323";
  }));
  ASSERT_TRUE(program.port.OpenWithDialogs(true));
  EXPECT_EQ(program.port.Mode(), ConnectionMode::RawTcp);
  ASSERT_EQ(fake.lines.peer.connects.size(), 1u) << "opened once, by the question's caller";
  EXPECT_EQ(fake.lines.peer.connects.back().second, 2323);
}

TEST_F(SettingsWindowTest, TheWindowCancelledAsksTheLineQuestionAgain) {
  fake.dialogs.dialogAnswers.push_back({PortDialogs::kSettingsButton, {}, {}});
  fake.dialogs.dialogAnswers.push_back({PortDialogs::kCom1Button, {}, {}});
  ASSERT_TRUE(program.port.OpenWithDialogs(true));
  EXPECT_EQ(fake.dialogs.settingsWindowsRun.size(), 1u);
  EXPECT_EQ(program.port.Mode(), ConnectionMode::Serial);
}

TEST_F(SettingsWindowTest, SetupInfoNamesTheFilesInUse) {
  program.session.requests.buttonsFile = "Mine.but";
  program.commands.DispatchCommand(902);
  ASSERT_FALSE(fake.dialogs.dialogsRun.empty());
  const DialogRequest& info = fake.dialogs.dialogsRun.back();
  EXPECT_EQ(info.dialog->name, "SETUPINFO");
  auto text = [&](int id) {
    for (const auto& [control, value] : info.texts) {
      if (control == id) return value;
    }
    return std::string("(none)");
  };
  EXPECT_EQ(text(201), "mine.zel");
  EXPECT_EQ(text(202), "Mine.but");
  EXPECT_EQ(text(205), std::filesystem::current_path().string());
}

}  // namespace
}  // namespace zel
