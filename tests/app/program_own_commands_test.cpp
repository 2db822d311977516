// The user's own commands and keys through the whole program over the fake platform: the host
// leaves the parser of each terminal type in the middle of a sequence, in its print mode or
// in a type without escape sequences, and the user's script commands still act at once; a
// script's keys that wait for a host that greets late all reach it, byte for byte.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "app/program_object.h"
#include "support/fake_lines.h"
#include "support/fake_platform.h"
#include "support/temporary_directory.h"

namespace zel {
namespace {

namespace tt = terminal_types;

constexpr int kCycleMs = 10;

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The program on a raw network line, in a working folder of its own, with the terminal type
// of the case.
class ProgramOwnCommands : public testing::Test {
 protected:
  void Open(int type) {
    ASSERT_TRUE(here.Made());
    program.parts.InitialiseWindowModule();
    program.parts.SetSessionDefaults();
    program.receive.emulation().SetTerminalType(type, false);
    program.receive.emulation().FullReset();
    program.screen.ApplyBufferSize();
    program.lineSettings.currentPort = kPortNetwork;
    program.lineSettings.hostName = "10.1.2.3";
    program.lineSettings.hostPort = 2000;
    ASSERT_TRUE(program.port.OpenWithDialogs());
  }
  void HostSends(const std::string& bytes) {
    test::HostDelivers(fake.lines.peer, fake.windows, bytes);
    Cycles(20);
  }
  void Cycles(int count) {
    for (int i = 0; i < count; ++i) {
      fake.clock.now += kCycleMs;
      program.mainLoop.Cycle();
    }
  }
  // Main cycles until done() holds, at most limitMs of the clock; the time it took.
  template <typename Done>
  int MsUntil(Done done, int limitMs) {
    int spent = 0;
    while (!done() && spent < limitMs) {
      Cycles(1);
      spent += kCycleMs;
    }
    return spent;
  }

  test::TemporaryDirectory here{test::TemporaryDirectory::Enter::Yes};
  test::FakePlatform fake;
  Program program{fake.platform, {}};
};

// What a host leaves the parser in: a sequence it never ends, a type without escape
// sequences, a type without a parser.
struct HostStateCase {
  const char* name;
  int type;
  std::string bytes;
};

void PrintTo(const HostStateCase& c, std::ostream* out) { *out << c.name; }

const HostStateCase kHostStates[] = {
    {"Vip7800AddressWithoutItsPosition", tt::kVip7800, "text\x1B" "f"},
    {"Vip7800AttributeWithoutItsLetter", tt::kVip7800, "\x1Bs"},
    {"Vip7800BracketWithoutItsEnd", tt::kVip7800, "\x1B["},
    {"Vip7200AddressHalfGiven", tt::kVip7200, "\x1B" "f!"},
    {"Dku7102AddressWithoutItsPosition", tt::kDku7102, "\x1B" "f"},
    {"Dku7102PWithoutItsRest", tt::kDku7102, "\x1BP"},
    {"Dku7102ControlSequenceWithoutItsEnd", tt::kDku7102, "\x1B[12;"},
    {"Vt52AddressWithoutItsPosition", tt::kVt52, "\x1BY"},
    {"Vt100ControlSequenceWithoutItsEnd", tt::kVt100, "\x1B[12;"},
    {"Vt100CommandWithoutItsEnd", tt::kVt100, "\x1B%A kee"},
    {"Tty", tt::kTty, "login: "},
    {"NoTerminalZero", tt::kNone, "x"},
    {"NoTerminalNine", tt::kNoTerminal, "x"},
};

class ProgramOwnCommandsAfterTheHost : public ProgramOwnCommands,
                                       public testing::WithParamInterface<HostStateCase> {};

TEST_P(ProgramOwnCommandsAfterTheHost, DelayAndWaitActAtOnceAndDrawNothing) {
  const HostStateCase& c = GetParam();
  Open(c.type);
  HostSends(c.bytes);
  const std::string screenBefore = program.screen.GetLineText(1) + program.screen.GetLineText(2);
  program.script.QueueScriptCommand("DELAY 30 S");
  EXPECT_LE(MsUntil([&] { return program.script.WaitUntil() != 0; }, 1000), 50);
  EXPECT_EQ(program.script.WaitUntil(), program.script.TimeStampNow() + 30);
  program.script.StopScriptAndWaits();
  program.script.QueueScriptCommand("WAIT FOR ready");
  EXPECT_LE(MsUntil([&] { return program.script.StringWaiting(); }, 1000), 50);
  EXPECT_EQ(program.script.WaitString(1), "READY");
  EXPECT_EQ(program.screen.GetLineText(1) + program.screen.GetLineText(2), screenBefore)
      << "nothing of the commands is drawn";
}

TEST_P(ProgramOwnCommandsAfterTheHost, DisconnectEndsTheSessionAtOnce) {
  const HostStateCase& c = GetParam();
  Open(c.type);
  HostSends(c.bytes);
  program.script.QueueScriptCommand("DISCONNECT");
  EXPECT_LE(MsUntil([&] { return program.session.endSession; }, 20000), 50);
  EXPECT_TRUE(program.session.endSession);
  EXPECT_TRUE(program.session.restartSettingsFile.empty());
}

INSTANTIATE_TEST_SUITE_P(States, ProgramOwnCommandsAfterTheHost, testing::ValuesIn(kHostStates),
                         [](const testing::TestParamInfo<HostStateCase>& param) {
                           return std::string(param.param.name);
                         });

// The host's sequence is not cut by the user's command in its middle: its rest arrives later
// and acts as the host meant it.
TEST_F(ProgramOwnCommands, TheHostsSequenceGoesOnAfterTheUsersCommand) {
  Open(tt::kVt100);
  HostSends("\x1B[5;");
  program.script.QueueScriptCommand("DELAY 30 S");
  EXPECT_LE(MsUntil([&] { return program.script.WaitUntil() != 0; }, 1000), 50);
  HostSends("7HX");
  EXPECT_EQ(program.screen.GetCellChar(7, 5), 'X');
}

// In the host's print mode what the host sends goes to the printer; the user's command does
// not.
TEST_F(ProgramOwnCommands, DisconnectInTheHostsPrintModeIsNotPrinted) {
  Open(tt::kVt100);
  program.printing.printToFile = true;
  HostSends("\x1B[5iprinted line\r\n");
  program.script.QueueScriptCommand("DISCONNECT");
  EXPECT_LE(MsUntil([&] { return program.session.endSession; }, 1000), 50);
  program.parts.ClosePrinter();
  const std::string printed = FileText(here.Path() / Printing::kPrintFileName);
  EXPECT_NE(printed.find("printed line"), std::string::npos) << printed;
  EXPECT_EQ(printed.find('%'), std::string::npos) << printed;
  EXPECT_EQ(printed.find('\x1B'), std::string::npos) << printed;
}

// A script that sends 2,000 lines of 64 bytes to a host that greets after 3 s: the keys wait
// for the host's first byte (the WAIT default) and the script waits for room, so every line
// reaches the host, in order, byte for byte, once it has greeted.
TEST_F(ProgramOwnCommands, EveryLineAScriptSendsReachesAHostThatGreetsLate) {
  Open(tt::kVt100);
  ASSERT_FALSE(program.port.hostActivity);
  std::string script;
  std::string expected;
  for (int n = 0; n < 2000; ++n) {
    std::string line = "line " + std::to_string(n) + " ";
    line += std::string(64 - 1 - line.size(), static_cast<char>('a' + n % 26));
    script += "SENDCR " + line + "\r\n";
    expected += line + "\r";
  }
  std::ofstream("many.scr", std::ios::binary) << script;
  program.script.RunScriptFile("many.scr");
  Cycles(300);  // 3 s without a word from the host
  EXPECT_EQ(fake.lines.peer.sent, "");
  EXPECT_TRUE(program.script.ScriptRunning()) << "waiting for room";
  EXPECT_LE(program.port.pendingKeys.size(), PortLayer::kScriptKeysRoom + 64);
  HostSends("Welcome\r\n");
  const int ms = MsUntil([&] { return !program.script.ScriptRunning(); }, 60000);
  Cycles(5);
  EXPECT_FALSE(program.script.ScriptRunning());
  EXPECT_EQ(fake.lines.peer.sent.size(), expected.size());
  EXPECT_TRUE(fake.lines.peer.sent == expected) << "the lines differ";
  // One script step a main cycle: the lines end within a cycle each.
  EXPECT_LE(ms, 2100 * kCycleMs);
}

}  // namespace
}  // namespace zel
