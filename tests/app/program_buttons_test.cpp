// On-screen buttons through the whole program over the fake platform: loaded from the menu,
// clicked and pressed by their Alt keys to send to a host on a raw TCP line, run by name and
// by the script commands, kept under the terminal lines across a change of screen size, and
// a host's buttons, which run as the host and never become the user's.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/program_object.h"
#include "app/settings_binding.h"
#include "support/fake_lines.h"
#include "support/fake_platform.h"
#include "support/temporary_directory.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A buttons file of one button: its text, cells, flags, Alt letter and script lines.
std::string OneButton(const std::string& text, int left, int right, int top, int bottom,
                      int flags, const std::string& altKey, const std::vector<std::string>& lines) {
  std::string file = "TP-BUTTONSFILE\r\n01" + text + "\r\n02\r\n03" + std::to_string(left) +
                     "\r\n04" + std::to_string(right) + "\r\n05" + std::to_string(top) +
                     "\r\n06" + std::to_string(bottom) + "\r\n07" + std::to_string(flags) +
                     "\r\n0812632256\r\n";
  if (!altKey.empty()) file += "09" + altKey + "\r\n";
  file += "90\r\n";
  for (const std::string& line : lines) file += "91" + line + "\r\n";
  return file + "99\r\n";
}

class ProgramButtons : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(here.Made());
    program.parts.InitialiseWindowModule();
    program.parts.SetSessionDefaults();
    program.receive.emulation().SetTerminalType(terminal_types::kVt100, false);
    program.screen.ApplyBufferSize();
    program.lineSettings.currentPort = kPortNetwork;
    program.lineSettings.hostName = "10.1.2.3";
    program.lineSettings.hostPort = 2000;  // raw TCP: the bytes arrive as sent
    ASSERT_TRUE(program.port.OpenWithDialogs());
    program.port.hostActivity = true;  // keys go out without waiting for the host
    program.parts.LoadMenus();
  }

  void Cycles(int passes = 20) {
    for (int i = 0; i < passes; ++i) {
      fake.clock.now += 60;
      program.mainLoop.Cycle();
    }
  }
  void HostSends(const std::string& bytes) {
    test::HostDelivers(fake.lines.peer, fake.windows, bytes);
    Cycles();
  }
  // The menu's load command with the file chosen in its dialog.
  void LoadFromMenu(const std::string& name) {
    fake.dialogs.fileAnswers.push_back({FileDialogStatus::Chosen, name});
    program.commands.DispatchCommand(132);
  }
  int OnlyId() const {
    EXPECT_EQ(program.buttons.List().Count(), 1);
    return program.buttons.List().All().at(0).id;
  }
  std::string Sent() const { return fake.lines.peer.sent; }
  // Alt and a letter, typed.
  void PressAlt(char letter) {
    Message alt;
    alt.kind = MessageKind::SysChar;
    alt.key = static_cast<std::uint8_t>(letter);
    alt.modifiers.alt = true;
    fake.windows.Send(alt);
  }
  // The question a host's program start asks first.
  int AskedToConfirm() const {
    int asked = 0;
    for (const DialogRequest& request : fake.dialogs.dialogsRun) {
      if (request.dialog != nullptr && request.dialog->name == "HOSTPROGRAM") ++asked;
    }
    return asked;
  }
  std::string StatusLine() const {
    return program.screen.GetLineText(program.screen.StatusLine());
  }

  test::TemporaryDirectory here{test::TemporaryDirectory::Enter::Yes};
  test::FakePlatform fake;
  Program program{fake.platform, {}};
};

TEST_F(ProgramButtons, AClickOnAButtonLoadedFromTheMenuSendsItsLines) {
  WriteFile("bar.but", OneButton("Hello", 1, 6, 26, 26, 0x21, "", {"SENDCR hello"}));
  LoadFromMenu("bar.but");
  const int id = OnlyId();
  Cycles();
  EXPECT_NE(StatusLine().find("op # "), std::string::npos);
  ASSERT_NE(fake.windows.controls.Find(id), nullptr);
  EXPECT_EQ(fake.windows.controls.Find(id)->normal.Texts(), std::vector<std::string>{"Hello"});

  fake.windows.Send(test::FakeChildControls::Click(id));
  Cycles();
  EXPECT_EQ(Sent(), "hello\r");
}

TEST_F(ProgramButtons, AnAltKeyPressesItsButtonAndItsMenuEntriesAct) {
  WriteFile("bar.but", OneButton("Send", 1, 6, 26, 26, 0x21, "S", {"SENDCR alt"}));
  LoadFromMenu("bar.but");
  PressAlt('s');
  Cycles();
  EXPECT_EQ(Sent(), "alt\r");
  // The menu items of the buttons are carried out now.
  for (const int command : {131, 132, 310, 311, 312, 314}) {
    EXPECT_EQ(CommandDispatcher::NotBuilt().count(command), 0u) << command;
    EXPECT_TRUE(CommandDispatcher::Handles(command)) << command;
  }
  program.commands.DispatchCommand(311);
  EXPECT_TRUE(program.buttons.SelectButtonsMode());
  EXPECT_EQ(fake.windows.cursor, MouseCursor::Cross);
  const auto checked = [this](int id) {
    for (const MenuEntry& popup : fake.windows.menuBar.popups) {
      for (const MenuEntry& item : popup.entries) {
        if (item.id == id) return item.checked;
      }
    }
    return false;
  };
  EXPECT_TRUE(checked(311));
  program.commands.DispatchCommand(311);
  EXPECT_FALSE(program.buttons.SelectButtonsMode());
  EXPECT_FALSE(checked(311));
}

TEST_F(ProgramButtons, TheScriptCommandsLoadRunSaveAndClearButtons) {
  WriteFile("bar.but", OneButton("Log on", 1, 6, 26, 26, 0x21, "", {"SENDCR user"}));
  program.parts.QueueScriptCommand("LOAD BUTTONS bar.but");
  Cycles();
  EXPECT_EQ(program.buttons.List().Count(), 1);
  program.parts.QueueScriptCommand("DO BUTTON \"log on\"");
  Cycles();
  EXPECT_EQ(Sent(), "user\r");
  program.parts.QueueScriptCommand("DISABLE BUTTON \"Log on\"");
  Cycles();
  EXPECT_FALSE(program.buttons.List().All().at(0).enabled);
  program.parts.QueueScriptCommand("SAVE BUTTONS TO copy.but");
  Cycles();
  EXPECT_NE(FileText("copy.but").find("01Log on\r\n"), std::string::npos);
  program.parts.QueueScriptCommand("CLEAR BUTTONS");
  Cycles();
  EXPECT_TRUE(program.buttons.List().Empty());
}

TEST_F(ProgramButtons, AnInvisibleButtonOverTheTextIsClickedWhereItLies) {
  WriteFile("hot.but", OneButton("Menu 1", 2, 10, 5, 5, 0x80, "", {"SENDCR 1"}));
  LoadFromMenu("hot.but");
  const int id = OnlyId();
  EXPECT_FALSE(fake.windows.controls.Find(id)->shown);
  Message press;
  press.kind = MessageKind::ButtonDown;
  press.x = program.painter.CellToPixelX(4) + 3;
  press.y = program.painter.CellToPixelY(5) + 3;
  fake.windows.Send(press);
  press.kind = MessageKind::ButtonUp;
  fake.windows.Send(press);
  Cycles();
  EXPECT_EQ(Sent(), "1\r");
  EXPECT_FALSE(program.selection.SelectionExists());
}

TEST_F(ProgramButtons, AShiftClickPutsTheButtonOnTheSelection) {
  WriteFile("bar.but", OneButton("Go", 1, 3, 26, 26, 0x21, "", {"SENDCR go"}));
  LoadFromMenu("bar.but");
  const int id = OnlyId();
  program.selection.SetSelection(10, 15, 3, 4);
  KeyModifiers shift;
  shift.shift = true;
  fake.windows.Send(test::FakeChildControls::Click(id, 0, shift));
  Cycles();
  EXPECT_EQ(program.buttons.List().Find(id)->rect, (CellRect{10, 3, 15, 4}));
  EXPECT_FALSE(program.selection.SelectionExists());
  EXPECT_EQ(Sent(), "");
}

TEST_F(ProgramButtons, AButtonUnderTheTerminalLinesStaysUnderThemWhenTheSizeChanges) {
  WriteFile("bar.but", OneButton("Bar", 1, 6, 1002, 1002, 0x21, "", {}));
  LoadFromMenu("bar.but");
  const int id = OnlyId();
  EXPECT_EQ(program.buttons.List().Find(id)->rect.top, 26);
  program.screen.SetBufferSize(30, 80);
  EXPECT_EQ(program.buttons.List().Find(id)->rect, (CellRect{1, 32, 6, 32}));
  const Rect control = fake.windows.controls.Find(id)->rect;
  EXPECT_EQ(control.top, program.painter.CellToPixelY(32));
}

TEST_F(ProgramButtons, ButtonsArrangedAreSavedAtTheEndAndTheSettingsNameTheirFile) {
  WriteFile("bar.but", OneButton("Go", 1, 3, 26, 26, 0x21, "", {"SENDCR go"}));
  LoadFromMenu("bar.but");
  program.session.requests.saveButtonsAtEnd = true;
  program.commands.DispatchCommand(314);  // the tidy flow moves it
  program.parts.SaveButtonsIfChanged();
  EXPECT_NE(FileText("bar.but").find("051003\r\n"), std::string::npos);  // line 27, relative
  SettingsRecord record;
  GatherSettings(program, record);
  EXPECT_EQ(record.buttonsFile, "bar.but");
}

// ---------------------------------------------------------------- a host's buttons

TEST_F(ProgramButtons, AFileTheHostKeptGivesButtonsThatRunAsTheHosts) {
  // The host keeps its lines in a file of its own, and its lines are a buttons file.
  HostSends("\x1B%A host.txt\x01");
  HostSends(OneButton("Calc", 1, 6, 26, 26, 0x21, "C", {"DO PROGRAM calc"}));
  HostSends("\x1B%AC\x01");
  ASSERT_NE(FileText("host.txt").find("91DO PROGRAM calc"), std::string::npos);
  LoadFromMenu("host.txt");
  const int id = OnlyId();
  EXPECT_TRUE(program.buttons.List().Find(id)->fromHost);
  EXPECT_EQ(program.buttons.ButtonsFileName(), "");  // never the file the session keeps
  fake.windows.Send(test::FakeChildControls::Click(id));
  Cycles();
  EXPECT_EQ(AskedToConfirm(), 1);  // the user's click runs the host's line as the host's
  PressAlt('c');
  Cycles();
  EXPECT_EQ(AskedToConfirm(), 2);
  program.parts.QueueScriptCommand("DO BUTTON calc");
  Cycles();
  EXPECT_EQ(AskedToConfirm(), 3);
  EXPECT_TRUE(fake.processes.starts.empty());
  EXPECT_TRUE(fake.processes.shellCommands.empty());
}

TEST_F(ProgramButtons, AHostNamesNoButtonsFileForTheSessionOrTheNextStart) {
  WriteFile("mine.but", OneButton("Mine", 1, 6, 26, 26, 0x21, "", {"SENDCR mine"}));
  WriteFile("host.txt", OneButton("Host", 1, 6, 26, 26, 0x21, "", {"SENDCR host"}));
  program.session.requests.buttonsFile = "mine.but";
  program.session.requests.saveButtonsAtEnd = true;
  program.parts.LoadRequestedPictureAndButtons();
  const std::string mine = FileText("mine.but");
  for (const char* command : {"\x1B%MR host.txt\x01", "\x1B%MRA host.txt\x01",
                              "\x1B%MR\x01", "\x1B%MRS saved.txt\x01",
                              "\x1B%MRS mine.but\x01"}) {
    HostSends(command);
  }
  ASSERT_EQ(program.buttons.List().Count(), 1);
  EXPECT_EQ(program.buttons.List().All()[0].text, "Mine");
  EXPECT_FALSE(fs::exists("saved.txt"));
  EXPECT_EQ(FileText("mine.but"), mine);
  EXPECT_EQ(program.buttons.ButtonsFileName(), "mine.but");
  SettingsRecord record;
  GatherSettings(program, record);
  EXPECT_EQ(record.buttonsFile, "mine.but");
  // A host's DISABLE does not reach the user's buttons either.
  HostSends("\x1B%#DG\x01");
  EXPECT_TRUE(program.buttons.List().All()[0].enabled);
}

TEST_F(ProgramButtons, AnAltKeyAmongThePendingKeysRunsItsButtonAsTheHosts) {
  WriteFile("mine.but", OneButton("Calc", 1, 6, 26, 26, 0x21, "C", {"DO PROGRAM calc"}));
  LoadFromMenu("mine.but");
  // The host types the key code of Alt+C into the pending keys.
  HostSends("\x1B% \"\x1B\xFF" "C\"\x01");
  EXPECT_EQ(AskedToConfirm(), 1);
  // The user's own Alt+C runs it as the user's.
  PressAlt('c');
  Cycles();
  EXPECT_EQ(AskedToConfirm(), 1);
}

// ---------------------------------------------------------------- the examples shipped

std::string Example(const char* name) {
  return (fs::path(__FILE__).parent_path() / "../../help/examples" / name).lexically_normal();
}

TEST_F(ProgramButtons, TheExampleLoginBarLogsInWithTheScriptVariables) {
  program.variables.Assign("USER", "guest");
  program.variables.Assign("PASSWORD", "secret");
  LoadFromMenu(Example("vt100_login.but"));
  EXPECT_EQ(program.buttons.List().Count(), 6);
  PressAlt('l');
  Cycles();
  EXPECT_EQ(Sent(), "");  // waiting for the prompt
  HostSends("login: ");
  EXPECT_EQ(Sent(), "guest\r");
  HostSends("\r\nPassword: ");
  EXPECT_EQ(Sent(), "guest\rsecret\r");
  const std::optional<ButtonScript> logout = program.buttons.ButtonNamed("log out");
  ASSERT_TRUE(logout.has_value());
  EXPECT_EQ(logout->lines, std::vector<std::string>{"SENDCR exit"});
}

TEST_F(ProgramButtons, TheExampleVip7800BarPressesTheKeysItNames) {
  program.receive.emulation().SetTerminalType(terminal_types::kVip7800, false);
  LoadFromMenu(Example("vip7800_keys.but"));
  EXPECT_EQ(program.buttons.List().Count(), 19);
  struct Case {
    const char* button;
    const char* keys;
  };
  for (const Case& c : {Case{"PF3", "SENDCOMM PF3"}, Case{"PF12", "SENDCOMM PF12"},
                        Case{"Xmit", "SENDCOMM XMIT"}, Case{"Clear", "SENDCOMM CLR"}}) {
    SCOPED_TRACE(c.button);
    fake.lines.peer.sent.clear();
    program.parts.QueueScriptCommand(std::string("DO BUTTON \"") + c.button + "\"");
    Cycles();
    const std::string byButton = Sent();
    fake.lines.peer.sent.clear();
    program.parts.QueueScriptCommand(c.keys);
    Cycles();
    EXPECT_FALSE(byButton.empty());
    EXPECT_EQ(byButton, Sent());
  }
  // The bar stands under the status line, which stays in sight.
  for (const ButtonDef& button : program.buttons.List().All()) {
    EXPECT_GT(button.rect.top, program.screen.StatusLine()) << button.text;
  }
}

}  // namespace
}  // namespace zel
