// Hostile and slow hosts against the program's own objects over the real Qt platform: the
// main cycle carries a Telnet negotiation burst and the text after it to the screen, and a
// script's lines to a host that stops reading for a while all arrive.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/program_object.h"
#include "line_rig.h"
#include "platform/platform.h"
#include "platform/qt/posix_processes.h"
#include "platform/qt/qt_clipboard.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_files.h"
#include "platform/qt/qt_help_viewer.h"
#include "platform/qt/qt_line_devices.h"
#include "platform/qt/qt_sound.h"
#include "platform/qt/qt_window_system.h"
#include "platform/qt/steady_clock.h"
#include "support/redirecting_devices.h"

namespace zel {
namespace {

class LineFaultsTest : public ::testing::Test {
 protected:
  // The program on a VT100 session with the test host: on its Telnet port (through the
  // redirection) or as raw TCP on its own port.
  void Connect(const std::string& trace, bool telnet,
               const std::vector<std::string>& hostOptions = {}) {
    host = std::make_unique<test::TestHost>(trace, telnet, hostOptions);
    ASSERT_GT(host->port, 0);
    lines = std::make_unique<test::RedirectingDevices>(realLines, host->port);
    platform = std::make_unique<Platform>(
        Platform{clock, windows, dialogs, clipboard, files, *lines, processes, sound, help});
    program = std::make_unique<Program>(*platform, std::vector<std::string>{});
    program->parts.InitialiseWindowModule();
    program->parts.SetSessionDefaults();
    program->receive.emulation().SetTerminalType(6, false);
    program->screen.ApplyBufferSize();
    program->lineSettings.currentPort = kPortNetwork;
    program->lineSettings.hostName = "127.0.0.1";
    program->lineSettings.hostPort = telnet ? 23 : host->port;
    program->lineSettings.exitWhenPortClosed = true;
    ASSERT_TRUE(program->port.OpenWithDialogs());
  }
  // Runs the main cycle until the host has played its trace; its exit status.
  int RunHost(int timeoutMs) {
    const int status = host->Finish(timeoutMs, [&] {
      if (!program->mainLoop.SessionOver()) program->mainLoop.Cycle();
    });
    for (int i = 0; i < 50 && !program->mainLoop.SessionOver(); ++i) program->mainLoop.Cycle();
    return status;
  }
  void TearDown() override {
    if (program) program->port.Close();
    if (!scriptDir.empty()) {
      std::remove((scriptDir + "/lines.scr").c_str());
      rmdir(scriptDir.c_str());
    }
  }

  SteadyClock clock;
  QtWindowSystem windows{true};
  QtDialogs dialogs{true, &windows};
  QtClipboard clipboard;
  QtFiles files;
  PosixProcesses processes;
  QtSound sound{true};
  QtHelpViewer help{true};
  QtLineDevices realLines{windows};
  std::unique_ptr<test::TestHost> host;
  std::unique_ptr<test::RedirectingDevices> lines;
  std::unique_ptr<Platform> platform;
  std::unique_ptr<Program> program;
  std::string scriptDir;
};

TEST_F(LineFaultsTest, ANegotiationBurstIsAnsweredAndTheTextAfterItIsShown) {
  // 100,000 requests for an option the terminal refuses, each answered anew.
  Connect("repeat 100000 \"\\xff\\xfd\\xc8\"\n"
          "send \"\\e[2J\\e[Hafter the burst\"\n"
          "expectcount 100000 \"\\xff\\xfc\\xc8\" 20000\n"
          "wait 300\n"
          "close\n",
          true);
  EXPECT_EQ(RunHost(30000), 0) << "the host did not get every answer";
  EXPECT_EQ(program->screen.GetLineText(1).substr(0, 15), "after the burst");
}

TEST_F(LineFaultsTest, AScriptsLinesAllReachAHostThatStopsReadingForAWhile) {
  // More than the system's buffers hold while the host does not read.
  constexpr int kLines = 2000;
  std::string trace = "send \"$ \"\nstopreading 3000\n";
  std::string script;
  for (int i = 1; i <= kLines; ++i) {
    std::string text = "line " + std::to_string(i) + " ";
    text.resize(72, 'x');
    script += "sendcr " + text + "\n";
    trace += "expect \"" + text + "\\r\" 20000\n";
  }
  trace += "send \"done\\r\\n\"\nwait 300\nclose\n";
  char dir[] = "/tmp/zel-lines-XXXXXX";
  scriptDir = mkdtemp(dir);
  std::ofstream(scriptDir + "/lines.scr") << "wait for $\n" << script << "wait for done\n";
  Connect(trace, false, {"--receive-buffer", "4096"});
  program->script.RunScriptFile(scriptDir + "/lines.scr");
  EXPECT_EQ(RunHost(40000), 0) << "lines were lost";
  EXPECT_EQ(program->screen.GetLineText(1).substr(0, 6), "$ done");
}

}  // namespace
}  // namespace zel
