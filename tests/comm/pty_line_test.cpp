// The pseudo-terminal lines (the local shell, ssh) behind the port layer, over the fake
// terminal: what is started and with what TERM and window size, bytes both ways with nothing
// of the network's Telnet handling, the window size following the screen, the program's end
// (restarted, ending the session, or ending an unattended run that failed), a program that
// floods or never reads, and destinations that must never become options.

#include "comm/pty_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comm/port_layer.h"
#include "comm/port_rig.h"
#include "support/fixed_telnet_terminal.h"

namespace zel {
namespace {

using test::PortRig;

using RecordingFailures = test::RecordingLineFailures;

class PtyLineTest : public ::testing::Test, protected PortRig {
 protected:
  PtyLineTest() {
    port.SetTelnetTerminal(&terminal);
    port.SetFailureListener(&failures);
  }
  const PtyProgram& LastStart() { return devices.pty.starts.back(); }
  std::string Term(const PtyProgram& program) {
    for (const auto& [name, value] : program.environment) {
      if (name == "TERM") return value;
    }
    return "(none)";
  }

  test::FixedTelnetTerminal terminal;
  RecordingFailures failures;
};

TEST_F(PtyLineTest, TheLocalLineStartsTheLoginShellOrTheCommandThroughTheShell) {
  ASSERT_TRUE(OpenProgram(kPortLocal));
  ASSERT_EQ(devices.pty.starts.size(), 1u);
  EXPECT_TRUE(LastStart().arguments.empty()) << "empty: the user's login shell";
  EXPECT_EQ(port.Mode(), ConnectionMode::Program);
  EXPECT_TRUE(port.IsConnected());
  EXPECT_EQ(port.LineName(), "PTY ");

  ASSERT_TRUE(OpenProgram(kPortLocal, "top -d 1"));
  EXPECT_EQ(LastStart().arguments,
            (std::vector<std::string>{"/bin/sh", "-c", "--", "top -d 1"}));
  EXPECT_EQ(devices.pty.closes, 1) << "the first program was hung up first";
}

TEST_F(PtyLineTest, TheProgramIsToldTheTerminalTypeAndTheScreenSize) {
  terminal.term = "vt52";
  terminal.columns = 132;
  terminal.lines = 43;
  ASSERT_TRUE(OpenProgram(kPortLocal));
  EXPECT_EQ(Term(LastStart()), "vt52");
  EXPECT_EQ(LastStart().columns, 132);
  EXPECT_EQ(LastStart().lines, 43);
  // The line service tells it a changed size, once.
  port.ServiceLine();
  EXPECT_TRUE(devices.pty.sizes.empty());
  terminal.columns = 80;
  terminal.lines = 24;
  port.ServiceLine();
  port.ServiceLine();
  EXPECT_EQ(devices.pty.sizes, (std::vector<std::pair<int, int>>{{80, 24}}));
}

TEST_F(PtyLineTest, BytesGoBothWaysAsTheyAreWithNoTelnetHandling) {
  ASSERT_TRUE(OpenProgram(kPortLocal));
  const std::string output = std::string("$ ") + "\xff\xfd\x18" + "\x1b[1mok\x1b[m\r\n";
  ProgramWrites(output);
  EXPECT_EQ(ReadAll(), output);
  port.WriteString("ls\r\xff");
  EXPECT_EQ(devices.pty.input, "") << "queued until the line service or a full block";
  port.ServiceLine();
  EXPECT_EQ(devices.pty.input, "ls\r\xff") << "IAC is not doubled";
  EXPECT_TRUE(fake.dialogs.shown.empty());
}

TEST_F(PtyLineTest, AFloodComesInWholeBuffersAndInOrder) {
  ASSERT_TRUE(OpenProgram(kPortLocal, "yes"));
  std::string flood;
  for (std::size_t i = 0; flood.size() < 3 * PortLayer::kReceiveBufferSize + 77; ++i) {
    flood += "line " + std::to_string(i) + "\r\n";
  }
  ProgramWrites(flood);
  std::string read;
  int polls = 0;
  for (int n = port.Available(); n > 0; n = port.Available()) {
    ++polls;
    EXPECT_LE(static_cast<std::size_t>(n), PortLayer::kReceiveBufferSize);
    const std::span<const std::uint8_t> run = port.PeekRun();
    read.append(reinterpret_cast<const char*>(run.data()), run.size());
    port.TakeRun(run.size());
  }
  EXPECT_TRUE(read == flood);
  EXPECT_EQ(polls, 4);
}

TEST_F(PtyLineTest, OutputForAProgramThatStopsReadingWaitsAndNoneIsLost) {
  ASSERT_TRUE(OpenProgram(kPortLocal, "sleep 1000"));
  devices.pty.inputRoom = 0;
  const std::int64_t start = fake.clock.now;
  std::string lines;
  for (int i = 1; i <= 2000; ++i) {
    const std::string line = "line " + std::to_string(i) + "\r";
    port.WriteString(line);
    port.ServiceLine();
    lines += line;
  }
  EXPECT_EQ(devices.pty.input, "");
  EXPECT_EQ(fake.clock.now, start) << "sending never waits for the program";
  devices.pty.inputRoom = std::numeric_limits<std::size_t>::max();
  port.ServiceLine();
  EXPECT_TRUE(devices.pty.input == lines);
  EXPECT_TRUE(fake.dialogs.shown.empty());
}

TEST_F(PtyLineTest, OutputAProgramReadsNothingOfForAMinuteIsGivenUpAndSaidSo) {
  ASSERT_TRUE(OpenProgram(kPortLocal, "sleep 1000"));
  devices.pty.inputRoom = 0;
  port.WriteString("abc");
  port.ServiceLine();
  EXPECT_EQ(port.LineServiceDueAt(), fake.clock.now + OutputQueue::kSendStallMs);
  fake.clock.now += OutputQueue::kSendStallMs;
  port.ServiceLine();
  ASSERT_EQ(fake.dialogs.shown.size(), 1u);
  EXPECT_EQ(fake.dialogs.shown[0].text,
            "Cannot write to output queue: 3 bytes not sent\r\n"
            "The program read nothing for 60 s");
}

TEST_F(PtyLineTest, TheShellsEndStartsItAgainWithANoticeAheadOfItsOutput) {
  ASSERT_TRUE(OpenProgram(kPortLocal));
  ProgramWrites("bye\r\n");
  EXPECT_EQ(ProgramEnds(0), "bye\r\n");
  ASSERT_EQ(devices.pty.starts.size(), 2u);
  EXPECT_TRUE(port.IsConnected());
  EXPECT_FALSE(listener.endSession);
  ProgramWrites("$ ");
  EXPECT_EQ(ReadAll(), "\r\n[Zel: the shell ended with status 0; restart 1 of the local shell]\r\n$ ");
}

TEST_F(PtyLineTest, WithExitOnCloseTheProgramsEndEndsTheSession) {
  settings.exitWhenPortClosed = true;
  ASSERT_TRUE(OpenProgram(kPortLocal, "make"));
  ProgramEnds(2);
  EXPECT_TRUE(listener.endSession);
  EXPECT_EQ(devices.pty.starts.size(), 1u);
  EXPECT_TRUE(failures.reasons.empty()) << "attended: the user saw it";
}

// An unattended run has nobody to read what went wrong: a program that failed ends the run
// (with its reason), one that ended well is started again as a closed host is reconnected.
struct UnattendedEndCase {
  const char* name;
  PortKind kind;
  const char* command;
  int status;
  const char* failure;  // nullptr: started again
};
void PrintTo(const UnattendedEndCase& c, std::ostream* out) { *out << c.name; }

class UnattendedProgramEndTest : public ::testing::TestWithParam<UnattendedEndCase> {};

TEST_P(UnattendedProgramEndTest, AFailureEndsTheRunAndASuccessStartsItAgain) {
  const UnattendedEndCase& c = GetParam();
  PortRig rig;
  RecordingFailures failures;
  rig.port.SetFailureListener(&failures);
  rig.port.unattended = true;
  ASSERT_TRUE(rig.OpenProgram(c.kind, c.command));
  rig.ProgramEnds(c.status);
  if (c.failure == nullptr) {
    EXPECT_TRUE(failures.reasons.empty());
    EXPECT_EQ(rig.devices.pty.starts.size(), 2u);
  } else {
    EXPECT_EQ(failures.reasons, std::vector<std::string>{c.failure});
    EXPECT_EQ(rig.devices.pty.starts.size(), 1u);
  }
  EXPECT_FALSE(rig.listener.endSession);
}

INSTANTIATE_TEST_SUITE_P(
    PtyLineTest, UnattendedProgramEndTest,
    ::testing::Values(
        UnattendedEndCase{"SshCannotConnect", kPortSsh, "gateway", 255,
                          "ssh ended with status 255"},
        UnattendedEndCase{"ACommandFails", kPortLocal, "false", 1,
                          "the program ended with status 1"},
        UnattendedEndCase{"TheShellEndsWell", kPortLocal, "", 0, nullptr},
        UnattendedEndCase{"SshEndsWell", kPortSsh, "gateway", 0, nullptr}),
    [](const ::testing::TestParamInfo<UnattendedEndCase>& param) { return param.param.name; });

TEST_F(PtyLineTest, AProgramThatCannotStartIsSaidSoAndAnotherLineIsAskedFor) {
  devices.pty.startError = 2;
  EXPECT_FALSE(OpenProgram(kPortLocal, "nosuch"));
  ASSERT_GE(fake.dialogs.shown.size(), 1u);
  EXPECT_EQ(fake.dialogs.shown[0].caption, "Communication error");
  EXPECT_EQ(fake.dialogs.shown[0].text,
            "Cannot start the program for the local command \"nosuch\"\r\n"
            "No such file or directory");
  EXPECT_EQ(portDialogs.selectShown, 1);
}

TEST_F(PtyLineTest, SshRunsTheSystemsClientWithTheDestinationAfterTheOptions) {
  ASSERT_TRUE(OpenProgram(kPortSsh, "alice@gw.example:2222"));
  EXPECT_EQ(LastStart().arguments,
            (std::vector<std::string>{"ssh", "-p", "2222", "--", "alice@gw.example"}));
  EXPECT_EQ(port.LineName(), "SSH ");
  port.unattended = true;
  ASSERT_TRUE(OpenProgram(kPortSsh, "gw"));
  EXPECT_EQ(LastStart().arguments,
            (std::vector<std::string>{"ssh", "-o", "BatchMode=yes", "-o",
                                      "StrictHostKeyChecking=yes", "--", "gw"}));
}

TEST_F(PtyLineTest, ADestinationThatWouldBeAnOptionStartsNothing) {
  EXPECT_FALSE(OpenProgram(kPortSsh, "-oProxyCommand=touch /tmp/x"));
  EXPECT_TRUE(devices.pty.starts.empty());
  ASSERT_GE(fake.dialogs.shown.size(), 1u);
  EXPECT_EQ(fake.dialogs.shown[0].text,
            "Cannot start ssh\r\nSSH destination \"-oProxyCommand=touch /tmp/x\": it starts "
            "with \"-\"");
}

TEST_F(PtyLineTest, ALongerCommandThanTheLimitIsRefusedNotCut) {
  EXPECT_FALSE(OpenProgram(kPortLocal, "echo " + std::string(kMaxLocalCommand, 'a')));
  EXPECT_TRUE(devices.pty.starts.empty());
}

TEST_F(PtyLineTest, TheLineQuestionOffersTheLocalShellAndSsh) {
  portDialogs.selectAnswers = {PortDialogs::kLocalButton};
  ASSERT_TRUE(port.OpenWithDialogs(true));
  EXPECT_EQ(settings.currentPort, kPortLocal);
  EXPECT_EQ(port.Mode(), ConnectionMode::Program);

  settings.sshDestination = "old-host";
  portDialogs.selectAnswers = {PortDialogs::kSshButton};
  portDialogs.sshAnswer = true;
  portDialogs.answerDestination = "alice@gw";
  ASSERT_TRUE(port.OpenWithDialogs(true));
  EXPECT_EQ(portDialogs.shownDestination, "old-host");
  EXPECT_EQ(settings.currentPort, kPortSsh);
  EXPECT_EQ(LastStart().arguments, (std::vector<std::string>{"ssh", "--", "alice@gw"}));

  // Cancel in the SSH question gives up, as Cancel in the host question does.
  portDialogs.selectAnswers = {PortDialogs::kSshButton};
  portDialogs.sshAnswer = false;
  EXPECT_FALSE(port.OpenWithDialogs(true));
}

TEST_F(PtyLineTest, HangupStartsTheProgramAgain) {
  ASSERT_TRUE(OpenProgram(kPortLocal));
  EXPECT_TRUE(port.Hangup());
  EXPECT_EQ(devices.pty.closes, 1);
  EXPECT_EQ(devices.pty.starts.size(), 2u);
  EXPECT_EQ(port.SendBreak(), kPortOk);
}

TEST_F(PtyLineTest, TheDumpHoldsBothDirections) {
  ASSERT_TRUE(OpenProgram(kPortLocal));
  port.ToggleDump();
  port.WriteString("ls\r");
  ProgramWrites("x\x1b");
  ReadAll();
  port.ToggleDump();
  EXPECT_EQ(files["ZelDump"], "ls<cr>\nDoUser: FD_READ event\nx<esc>\nL\xE4ste totalt 5 tecken\n");
  EXPECT_EQ(filesCreated.count("NetDump"), 0u) << "the network trace is the network's";
}

TEST_F(PtyLineTest, WhatIsTypedWhileTheProgramIsStartedAgainGoesToTheNewOne) {
  ASSERT_TRUE(OpenProgram(kPortLocal));
  ProgramEnds(0);  // started again at once
  ProgramEnds(0);  // ended again at once: the next start waits a second
  ASSERT_TRUE(port.ReconnectionDueAt().has_value());
  EXPECT_EQ(port.Mode(), ConnectionMode::Closed);
  EXPECT_FALSE(port.IsConnected());
  port.WriteString("echo hi\r");
  fake.clock.now = *port.ReconnectionDueAt();
  port.ServiceLine();
  EXPECT_EQ(devices.pty.starts.size(), 3u);
  EXPECT_EQ(devices.pty.input, "echo hi\r");
}

}  // namespace
}  // namespace zel
