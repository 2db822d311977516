// What the program tells a Telnet host of its terminal: the name of the terminal type in force
// when the host asks, and the screen size, sent again by the main cycle when it changes.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>

#include "app/program_object.h"
#include "emulation/terminal_type.h"
#include "platform/dialogs.h"
#include "support/fake_platform.h"

namespace zel {
namespace {

namespace tt = terminal_types;

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (const int v : values) s.push_back(static_cast<char>(v));
  return s;
}

std::string TerminalTypeIs(const std::string& name) {
  return Bytes({255, 250, 24, 0}) + name + Bytes({255, 240});
}

// NAWS for a size without a byte 255.
std::string WindowSize(int columns, int lines) {
  return Bytes({255, 250, 31, columns >> 8, columns & 0xFF, lines >> 8, lines & 0xFF, 255, 240});
}

struct TerminalCase {
  const char* name;
  int requested;  // the type chosen after the host's DO, before it asks
  std::string telnetName;
  int columns;
  int lines;
};

void PrintTo(const TerminalCase& c, std::ostream* out) { *out << c.name; }

const TerminalCase kTerminalCases[] = {
    {"Vt52", tt::kVt52, "VT52", 80, 24},
    {"Vt100", tt::kVt100, "VT100", 80, 24},
    {"Vt220Limited", tt::kRequestVt220Limited, "VT100", 80, 24},
    {"Vt100WithColours", tt::kVt100Colour, "VT100", 80, 24},
    {"Tty", tt::kTty, "DUMB", 80, 24},
    {"Videotex", tt::kVideotex, "VIDEOTEX", 40, 24},
    {"Vip7800", tt::kVip7800, "VIP7800", 80, 24},
    {"Xterm", tt::kXterm, "xterm-256color", 80, 24},
};

// The program over the fake platform, its VT100 session on a Telnet line.
class ProgramTelnet : public testing::TestWithParam<TerminalCase> {
 protected:
  void SetUp() override {
    program.parts.InitialiseWindowModule();
    program.parts.SetSessionDefaults();
    program.receive.emulation().SetTerminalType(tt::kVt100, false);
    program.screen.ApplyBufferSize();
    program.lineSettings.currentPort = kPortNetwork;
    program.lineSettings.hostName = "10.1.2.3";
    program.lineSettings.hostPort = 23;
    ASSERT_TRUE(program.port.OpenWithDialogs());
    ASSERT_EQ(program.port.Mode(), ConnectionMode::Telnet);
  }
  // The host's bytes arrive with their read event; the main cycle runs until they are taken.
  void HostSends(const std::string& bytes) {
    test::HostDelivers(fake.lines.peer, fake.windows, bytes);
    Cycles();
  }
  void Cycles() {
    for (int i = 0; i < 5; ++i) program.mainLoop.Cycle();
  }
  std::string TakeSent() { return std::exchange(fake.lines.peer.sent, std::string()); }

  test::FakePlatform fake;
  Program program{fake.platform, {}};
};

TEST_P(ProgramTelnet, TheHostLearnsTheTypeInForceAndEveryNewSize) {
  const TerminalCase& c = GetParam();
  HostSends(Bytes({255, 253, 24, 255, 253, 31}));
  EXPECT_EQ(TakeSent(), Bytes({255, 251, 24, 255, 251, 31}) + WindowSize(80, 24));

  program.receive.emulation().SelectTerminalType(c.requested);
  Cycles();
  EXPECT_EQ(TakeSent(), c.columns == 80 ? "" : WindowSize(c.columns, c.lines))
      << "a changed size is sent by the next cycle";
  HostSends(Bytes({255, 250, 24, 1, 255, 240}));
  EXPECT_EQ(TakeSent(), TerminalTypeIs(c.telnetName));
}

INSTANTIATE_TEST_SUITE_P(Types, ProgramTelnet, testing::ValuesIn(kTerminalCases),
                         [](const testing::TestParamInfo<TerminalCase>& param) {
                           return std::string(param.param.name);
                         });

using ProgramTelnetSize = ProgramTelnet;

TEST_F(ProgramTelnetSize, TheScreenSizeDialogsNewSizeReachesTheHost) {
  HostSends(Bytes({255, 253, 31}));
  EXPECT_EQ(TakeSent(), Bytes({255, 251, 31}) + WindowSize(80, 24));
  DialogResponse answer;
  answer.result = 1;
  answer.texts = {{201, "255"}, {202, "30"}};
  fake.dialogs.dialogAnswers.push_back(answer);
  program.commands.DispatchCommand(879);  // Screen size...
  Cycles();
  EXPECT_EQ(TakeSent(), Bytes({255, 250, 31, 0, 255, 255, 0, 30, 255, 240})) << "255 doubled";
}

// The xterm's window grown by ten columns and four lines of the font's cells: the host is told
// the new size.
TEST_F(ProgramTelnetSize, TheXtermsWindowSizeReachesTheHost) {
  program.receive.emulation().SelectTerminalType(tt::kXterm);
  HostSends(Bytes({255, 253, 31}));
  EXPECT_EQ(TakeSent(), Bytes({255, 251, 31}) + WindowSize(80, 24));
  const Size natural = program.window.NaturalClientSize();
  Message size;
  size.kind = MessageKind::Size;
  size.x = natural.width + 10 * program.window.CharWidth();
  size.y = natural.height + 4 * program.window.CharHeight();
  program.window.HandleMessage(size);
  Cycles();
  EXPECT_EQ(TakeSent(), WindowSize(90, 28));
}

}  // namespace
}  // namespace zel
