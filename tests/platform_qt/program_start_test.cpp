// The start of a whole program over the real Qt platform, its dialogs worked in their real
// widgets: a first start that asks for the line and keeps it, the "Select settings" window
// keeping the chosen file, and a termination signal while the "Communication error" box is up.

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <QApplication>
#include <QFileDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "app/program_object.h"
#include "forms/get_settings_form.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/signal_closer.h"
#include "platform_qt/program_watch.h"
#include "support/loopback_listener.h"
#include "support/temporary_directory.h"

namespace zel {
namespace {

using test::Contents;
using test::HasLine;
using test::Host;
using test::PostCommand;
using test::Watch;
using test::WriteNetworkSettings;

// Nothing names the line: SELECTPORT and GETHOSTPORT are asked, the answer connects, and it is
// kept, so that the next start opens that line without a question. Nothing is typed to the
// host on its own.
TEST(ProgramStartTest, AFirstStartAsksForTheLineAndTheNextStartOpensItDirectly) {
  const test::TemporaryDirectory here(test::TemporaryDirectory::Enter::Yes);
  Host host;
  std::vector<std::string> asked;
  {
    QtPlatform qt(false);
    ScriptedDialogAnswer network;
    network.end = PortDialogs::kNetworkButton;
    network.inspect = [&](QDialog& d) { asked.push_back(d.windowTitle().toStdString()); };
    ScriptedDialogAnswer hostAndPort;
    hostAndPort.texts = {{PortDialogs::kHostEdit, "127.0.0.1"},
                         {PortDialogs::kPortEdit, std::to_string(host.listener.port)}};
    hostAndPort.end = PortDialogs::kOkButton;
    hostAndPort.inspect = network.inspect;
    qt.dialogs.ScriptAnswers({network, hostAndPort});
    Program program(qt.platform, {});
    int quietTicks = 0;
    Watch watch(qt.windows, [&] {
      host.Poll();
      // A while after the connection, to see that nothing comes on its own.
      if (host.accepted == 1 && ++quietTicks == 30) PostCommand(qt.windows, MessageKind::Close);
    });
    EXPECT_EQ(program.Run(), 0);
    EXPECT_FALSE(watch.gaveUp);
  }
  EXPECT_EQ(asked, (std::vector<std::string>{"Select communications port", "Define host and port"}));
  EXPECT_EQ(host.accepted, 1);
  EXPECT_EQ(host.received, "") << "no CR without a call string";
  const std::string kept = Contents("ZelDeflt.zel");
  EXPECT_TRUE(HasLine(kept, "PORTNET")) << kept;
  EXPECT_TRUE(HasLine(kept, "127.0.0.1")) << kept;
  EXPECT_TRUE(HasLine(kept, std::to_string(host.listener.port))) << kept;

  bool askedAgain = false;
  {
    QtPlatform qt(false);
    Program program(qt.platform, {});
    Watch watch(qt.windows, [&] {
      host.Poll();
      if (QWidget* modal = QApplication::activeModalWidget()) {
        askedAgain = true;
        modal->close();
      }
      if (host.accepted == 2) PostCommand(qt.windows, MessageKind::Close);
    });
    EXPECT_EQ(program.Run(), 0);
    EXPECT_FALSE(watch.gaveUp);
  }
  EXPECT_FALSE(askedAgain);
  EXPECT_EQ(host.accepted, 2);
}

// NS: the file chosen in "Select settings" is the session's settings file: the title names
// it, Save writes it without asking for a name, and the end of the session writes it.
TEST(ProgramStartTest, TheFileChosenInSelectSettingsIsTheSettingsFileOfTheSession) {
  const test::TemporaryDirectory here(test::TemporaryDirectory::Enter::Yes);
  Host host;
  WriteNetworkSettings("a.zel", 1);
  WriteNetworkSettings("b.zel", host.listener.port);
  const std::string before = Contents("b.zel");
  QtPlatform qt(false);
  Program program(qt.platform, {"NS"});
  bool chose = false;
  bool askedForAName = false;
  QString title;
  int savedTicks = -1;
  Watch watch(qt.windows, [&] {
    host.Poll();
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* form = qobject_cast<GetSettingsForm*>(modal); form != nullptr && !chose) {
      const QList<QListWidgetItem*> items =
          form->FileList()->findItems(QStringLiteral("b.zel"), Qt::MatchExactly);
      if (items.isEmpty()) return;
      chose = true;
      form->FileList()->setCurrentItem(items.front());
      form->UseSelectedButton()->click();
      return;
    }
    if (qobject_cast<QFileDialog*>(modal) != nullptr) {
      askedForAName = true;
      modal->close();
    }
    if (host.accepted == 1 && savedTicks < 0) {
      EXPECT_EQ(Contents("b.zel"), before) << "not written before Save";
      PostCommand(qt.windows, MessageKind::Command, 202);  // File, Save
      savedTicks = 0;
    } else if (savedTicks >= 0 && ++savedTicks == 20) {
      title = qt.windows.Widget()->window()->windowTitle();
      EXPECT_TRUE(HasLine(Contents("b.zel"), "SCRSIZE")) << "Save wrote the chosen file";
      PostCommand(qt.windows, MessageKind::Close);
    }
  });
  EXPECT_EQ(program.Run(), 0);
  EXPECT_FALSE(watch.gaveUp);
  EXPECT_TRUE(chose);
  EXPECT_EQ(host.accepted, 1);
  EXPECT_TRUE(title.contains(QStringLiteral("b.zel"))) << title.toStdString();
  EXPECT_FALSE(askedForAName);
  const std::string written = Contents("b.zel");
  EXPECT_NE(written, before);
  EXPECT_TRUE(HasLine(written, "SCRSIZE")) << written;
  EXPECT_TRUE(HasLine(written, std::to_string(host.listener.port))) << written;
  EXPECT_EQ(Contents("a.zel"), "7\r\nPORTNET\r\nNETHOST\r\n127.0.0.1\r\nNETPORT\r\n1\r\n");
}

// SIGTERM while the box is up: the box closes, no port dialog waits for anyone, the program
// ends with status 0 and its settings file written.
TEST(ProgramStartTest, ATerminationSignalClosesTheCommunicationErrorBoxAndEndsCleanly) {
  const test::TemporaryDirectory here(test::TemporaryDirectory::Enter::Yes);
  int refusedPort = 0;
  {
    const test::LoopbackListener closed;  // a port nothing listens on once it is gone
    refusedPort = closed.port;
  }
  WriteNetworkSettings("net.zel", refusedPort);
  QtPlatform qt(false);
  const SignalCloser closer(qt.windows, &qt.dialogs);
  ASSERT_TRUE(closer.Installed());
  Program program(qt.platform, {"SF", "net.zel"});
  std::string boxText;
  bool otherDialog = false;
  Watch watch(qt.windows, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return;
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (box != nullptr && box->windowTitle() == QStringLiteral("Communication error") &&
        boxText.empty()) {
      boxText = box->text().toStdString();
      raise(SIGTERM);
    } else if (!boxText.empty() && box == nullptr) {
      otherDialog = true;
      modal->close();
    }
  });
  testing::internal::CaptureStderr();
  const int status = program.Run();
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(watch.gaveUp) << "the box stayed up after the signal";
  EXPECT_EQ(boxText, "Cannot connect to network port 127.0.0.1:" + std::to_string(refusedPort) +
                         "\nWINSOCK error code 10061 (Connection refused)");
  EXPECT_FALSE(otherDialog);
  EXPECT_EQ(printed.find("Select communications port"), std::string::npos) << printed;
  const std::string written = Contents("net.zel");
  EXPECT_TRUE(HasLine(written, "SCRSIZE")) << "the settings were written: " << written;
  EXPECT_TRUE(HasLine(written, "PORTNET")) << written;
  EXPECT_TRUE(HasLine(written, std::to_string(refusedPort))) << written;
}

}  // namespace
}  // namespace zel
