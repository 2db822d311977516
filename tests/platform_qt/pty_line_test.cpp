// The pseudo-terminal line on the real platform: programs started on a terminal of their own
// (their session, their controlling terminal), the TERM and window size they see, a resize,
// bytes both ways, a flood, a program that never reads, its end and its status, and the
// hang-up of a program that would rather not end.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "line_rig.h"
#include "platform/qt/qt_pty_device.h"

namespace zel {
namespace {

using test::QtPortRig;

using RecordingFailures = test::RecordingLineFailures;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

bool OpenLocal(QtPortRig& rig, const std::string& command) {
  rig.settings.currentPort = kPortLocal;
  rig.settings.localCommand = command;
  return rig.port.OpenWithDialogs();
}

TEST(PtyLine, TheProgramHasATerminalOfItsOwnWithTheTerminalsTypeAndSize) {
  QtPortRig rig;
  rig.terminal.term = "vt52";
  rig.terminal.columns = 132;
  rig.terminal.lines = 43;
  ASSERT_TRUE(OpenLocal(rig,
                        "echo \"TERM=$TERM size=$(stty size)\"; "
                        "[ \"$(ps -o sid= -p $$ | tr -d ' ')\" = \"$$\" ] && echo own-session; "
                        "[ \"$(ps -o tty= -p $$ | tr -d ' ')\" != '?' ] && echo has-terminal; "
                        "read line; echo \"got:$line\""));
  EXPECT_EQ(rig.port.Mode(), ConnectionMode::Program);
  ASSERT_TRUE(rig.RunUntil([&] { return Has(rig.received, "has-terminal"); }))
      << rig.received;
  EXPECT_TRUE(Has(rig.received, "TERM=vt52 size=43 132\r\n")) << rig.received;
  EXPECT_TRUE(Has(rig.received, "own-session")) << rig.received;
  rig.port.WriteString("hello \xff\r");
  ASSERT_TRUE(rig.RunUntil([&] { return rig.listener.endSession; })) << rig.received;
  EXPECT_TRUE(Has(rig.received, "got:hello \xff\r\n")) << rig.received;
  EXPECT_TRUE(rig.dialogs.shown.empty());
}

TEST(PtyLine, AResizeReachesTheProgram) {
  QtPortRig rig;
  ASSERT_TRUE(OpenLocal(rig, "trap 'echo \"now $(stty size)\"' WINCH; echo ready; "
                             "while :; do sleep 0.05; done"));
  ASSERT_TRUE(rig.RunUntil([&] { return Has(rig.received, "ready"); })) << rig.received;
  rig.terminal.columns = 100;
  rig.terminal.lines = 30;
  EXPECT_TRUE(rig.RunUntil([&] { return Has(rig.received, "now 30 100"); })) << rig.received;
  const auto start = std::chrono::steady_clock::now();
  rig.port.Close();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2))
      << "the hang-up ends the loop";
}

TEST(PtyLine, TheProgramsLastOutputComesBeforeItsEndAndAFailureEndsAnUnattendedRun) {
  QtPortRig rig;
  RecordingFailures failures;
  rig.port.SetFailureListener(&failures);
  rig.port.unattended = true;
  ASSERT_TRUE(OpenLocal(rig, "printf 'last words'; exit 7"));
  ASSERT_TRUE(rig.RunUntil([&] { return !failures.reasons.empty(); })) << rig.received;
  EXPECT_EQ(rig.received, "last words");
  EXPECT_EQ(failures.reasons, std::vector<std::string>{"the program ended with status 7"});
}

TEST(PtyLine, TheLoginShellStartsWhenNoCommandIsGiven) {
  QtPortRig rig;
  ASSERT_TRUE(OpenLocal(rig, ""));
  rig.port.WriteString("echo zel-$((6*7))\r");
  ASSERT_TRUE(rig.RunUntil([&] { return Has(rig.received, "zel-42"); })) << rig.received;
  rig.port.WriteString("exit\r");
  EXPECT_TRUE(rig.RunUntil([&] { return rig.listener.endSession; })) << rig.received;
}

TEST(PtyLine, AFloodArrivesWholeAndInOrder) {
  QtPortRig rig;
  constexpr int kLines = 400000;  // some 2.7 MB: more than the reader's buffer holds
  ASSERT_TRUE(OpenLocal(rig, "stty -onlcr; seq 1 " + std::to_string(kLines)));
  ASSERT_TRUE(rig.RunUntil([&] { return rig.listener.endSession; }, 60000));
  std::string expected;
  for (int i = 1; i <= kLines; ++i) expected += std::to_string(i) + "\n";
  EXPECT_EQ(rig.received.size(), expected.size());
  EXPECT_TRUE(rig.received == expected);
}

TEST(PtyLine, AProgramThatNeverReadsHoldsUpNothing) {
  QtPortRig rig;
  ASSERT_TRUE(OpenLocal(rig, "stty raw -echo; echo ready; sleep 1000"));
  ASSERT_TRUE(rig.RunUntil([&] { return Has(rig.received, "ready"); })) << rig.received;
  const auto start = std::chrono::steady_clock::now();
  const std::string block(1 << 20, 'x');
  for (int i = 0; i < 3; ++i) {
    rig.port.WriteString(block);
    rig.Cycle(0);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5))
      << "sending waits for nobody";
  EXPECT_TRUE(rig.dialogs.shown.empty());
  rig.port.Close();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
}

TEST(PtyDevice, AProgramThatIgnoresTheHangupIsKilled) {
  QtWindowSystem windows{true};
  QtPtyDevice device(windows);
  PtyProgram program;
  program.arguments = {"sh", "-c", "trap '' HUP; sleep 1000"};
  int error = 0;
  ASSERT_TRUE(device.Start(program, &error)) << error;
  const pid_t pid = device.ProcessId();
  ASSERT_GT(pid, 0);
  usleep(200 * 1000);  // the trap is set
  device.Close();
  EXPECT_EQ(kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH) << "killed and collected";
}

TEST(PtyDevice, AMissingProgramFailsAtOnce) {
  QtWindowSystem windows{true};
  QtPtyDevice device(windows);
  PtyProgram program;
  program.arguments = {"/nonexistent/zel-no-such-program"};
  int error = 0;
  EXPECT_FALSE(device.Start(program, &error));
  EXPECT_EQ(error, ENOENT);
}

}  // namespace
}  // namespace zel
