// The settings window of a whole program over the real Qt platform, worked in its real
// widgets: a change kept in the settings file by OK, nothing by Cancel, and a first start
// whose line is picked in the window: a Telnet host on a port of its own (Debian's telnetd),
// where the shell answers what the program sends.

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>

#include <QApplication>

#include "app/program_object.h"
#include "forms/settings_form.h"
#include "platform/qt/qt_platform.h"
#include "platform_qt/program_watch.h"
#include "platform_qt/pty_pair.h"
#include "platform_qt/telnetd_session.h"
#include "support/temporary_directory.h"

namespace zel {
namespace {

using test::Contents;
using test::HasLine;
using test::Host;
using test::PostCommand;
using test::Watch;
using test::WriteNetworkSettings;

constexpr int kKeyClickCheck = 103;
constexpr int kLinesEdit = 105;
constexpr int kPortList = 201;
constexpr int kHostEdit = 207;
constexpr int kHostPortList = 208;
constexpr int kProtocolList = 209;

TEST(ProgramSettingsWindowTest, OkKeepsTheChangeInTheSettingsFileAndCancelKeepsNothing) {
  const test::TemporaryDirectory here(test::TemporaryDirectory::Enter::Yes);
  Host host;
  WriteNetworkSettings("mine.zel", host.listener.port);
  QtPlatform qt(false);
  ScriptedDialogAnswer change;
  change.checks = {{kKeyClickCheck, true}};
  change.texts = {{kLinesEdit, "30"}};
  ScriptedDialogAnswer cancelled;
  cancelled.texts = {{kLinesEdit, "40"}, {kHostEdit, "elsewhere.example"}};
  cancelled.end = 2;
  qt.dialogs.ScriptAnswers({change, cancelled});
  Program program(qt.platform, {"mine.zel"});
  int step = 0;
  std::string afterOk;
  std::string afterCancel;
  int lines = 0;
  Watch watch(qt.windows, [&] {
    host.Poll();
    if (host.accepted != 1 || QApplication::activeModalWidget() != nullptr) return;
    if (step == 0) {
      PostCommand(qt.windows, MessageKind::Command, 991);
    } else if (step == 10) {
      afterOk = Contents("mine.zel");
      lines = program.screen.TerminalLines();
      PostCommand(qt.windows, MessageKind::Command, 991);
    } else if (step == 20) {
      afterCancel = Contents("mine.zel");
      PostCommand(qt.windows, MessageKind::Close);
    }
    ++step;
  });
  EXPECT_EQ(program.Run(), 0);
  EXPECT_FALSE(watch.gaveUp);
  EXPECT_TRUE(HasLine(afterOk, "KEYCLICK")) << afterOk;
  EXPECT_TRUE(afterOk.find("SCRSIZE\r\n30\r\n80\r\n") != std::string::npos) << afterOk;
  EXPECT_EQ(lines, 30);
  EXPECT_EQ(afterCancel, afterOk);
  EXPECT_EQ(host.accepted, 1) << "the line was left as it was";
}

using test::kTelnetd;
using test::TelnetdSession;

std::string ScreenText(const Program& program) {
  std::string text;
  for (int line = 1; line <= program.screen.TerminalLines(); ++line) {
    text += program.screen.GetLineText(line) + "\n";
  }
  return text;
}

// A first start: the line question's "&Settings..." leads to the window, where the network,
// a host, its port and Telnet are picked; the program connects, the host's shell takes what
// a script sends, and the settings file keeps the host for the next start.
TEST(ProgramSettingsWindowTest, AFirstStartPicksATelnetHostInTheWindowAndWorksOnIt) {
  ASSERT_EQ(access(kTelnetd, X_OK), 0) << "scripts/setup.sh installs inetutils-telnetd";
  const test::TemporaryDirectory here(test::TemporaryDirectory::Enter::Yes);
  TelnetdSession telnetd;
  bool started = false;
  QtPlatform qt(false);
  ScriptedDialogAnswer question;
  question.end = PortDialogs::kSettingsButton;
  ScriptedDialogAnswer window;
  window.picks = {{kPortList, "Network"}, {kProtocolList, "Telnet"}};
  window.texts = {{kHostEdit, "127.0.0.1"},
                  {kHostPortList, std::to_string(telnetd.port)}};
  qt.dialogs.ScriptAnswers({question, window});
  Program program(qt.platform, {});
  bool sent = false;
  bool answered = false;
  std::string screen;
  Watch watch(qt.windows, [&] {
    if (!started && telnetd.Waiting()) started = telnetd.Start();
    if (!started) return;
    screen = ScreenText(program);
    if (!sent && program.port.Mode() == ConnectionMode::Telnet) {
      program.parts.QueueScriptCommand("SENDCR echo zel-$((6*7))");
      sent = true;
    }
    if (screen.find("zel-42") != std::string::npos && !answered) {
      answered = true;
      PostCommand(qt.windows, MessageKind::Close);
    }
  });
  EXPECT_EQ(program.Run(), 0);
  EXPECT_FALSE(watch.gaveUp) << screen;
  EXPECT_TRUE(answered) << screen;
  const std::string kept = Contents("ZelDeflt.zel");
  EXPECT_TRUE(HasLine(kept, "PORTNET")) << kept;
  EXPECT_TRUE(HasLine(kept, "NETTELNET")) << kept;
  EXPECT_TRUE(HasLine(kept, std::to_string(telnetd.port))) << kept;
}

// SET on real serial lines (two pty pairs for COM1 and COM2): the line settings re-applied to
// the line in use, then the other port opened, whose host the program then reads.
TEST(ProgramSetOnPtysTest, TheLineIsReconfiguredThenSwitched) {
  const test::TemporaryDirectory here(test::TemporaryDirectory::Enter::Yes);
  test::Pty com1;
  test::Pty com2;
  ASSERT_FALSE(com1.path.empty() || com2.path.empty());
  std::ofstream("mine.zel", std::ios::binary) << "7\r\nPORT1\r\nLINE\r\n0\r\n3\r\n0\r\n";
  QtPlatform qt(false);
  Program program(qt.platform, {"mine.zel"});
  program.port.serialPaths.commandLine[0] = com1.path;
  program.port.serialPaths.commandLine[1] = com2.path;
  int step = 0;
  int wrote = -1;
  std::uint32_t rate = 0;
  tcflag_t flags = 0;
  std::string screen;
  // The script lines are queued from outside the main cycle, which takes them when it wakes.
  Watch watch(qt.windows, [&] {
    if (program.port.Mode() != ConnectionMode::Serial) return;
    ++step;
    if (step == 10) program.parts.QueueScriptCommand("SET 19200BPS ODD");
    if (step > 10 && rate == 0 && program.lineSettings.lineSpeed == 8) {
      rate = com1.BitRate();
      flags = com1.Termios().c_cflag;
      program.parts.QueueScriptCommand("SET COM2");
    }
    if (wrote < 0 && program.lineSettings.currentPort == 2) {
      const std::string text = "from COM2\r\n";
      wrote = static_cast<int>(write(com2.master, text.data(), text.size()));
    }
    if (wrote > 0) screen = ScreenText(program);
    if (screen.find("from COM2") != std::string::npos) PostCommand(qt.windows, MessageKind::Close);
  });
  EXPECT_EQ(program.Run(), 0);
  EXPECT_FALSE(watch.gaveUp) << screen;
  EXPECT_EQ(rate, 19200u);
  EXPECT_NE(flags & PARODD, 0u);  // (a pty keeps its own PARENB and character size)
  EXPECT_EQ(program.lineSettings.currentPort, 2);
  EXPECT_TRUE(HasLine(Contents("mine.zel"), "PORT2"));
}

}  // namespace
}  // namespace zel
