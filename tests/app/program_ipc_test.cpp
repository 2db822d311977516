// The IPC channel through the whole program over the fake platform: requests come through
// the window's event queue into the main cycle and their lines run as the user's; a
// script's DDE commands reach another program; the host cannot use the link; and clients
// that stall or flood hold up neither the keys nor the host's output.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "app/program_object.h"
#include "comm/data_dump.h"
#include "ipc/ipc_protocol.h"
#include "support/fake_lines.h"
#include "support/fake_platform.h"
#include "support/temporary_directory.h"

namespace zel {
namespace {

class ProgramIpc : public testing::Test {
 protected:
  void SetUp() override {
    program.parts.InitialiseWindowModule();
    program.parts.SetSessionDefaults();
    program.receive.emulation().SetTerminalType(terminal_types::kVt100, false);
    program.screen.ApplyBufferSize();
    program.lineSettings.currentPort = kPortNetwork;
    program.lineSettings.hostName = "10.1.2.3";
    program.lineSettings.hostPort = 23;
    ASSERT_TRUE(program.port.OpenWithDialogs());
    ASSERT_EQ(program.ipcServer.Start(), std::nullopt);
    program.port.ToggleDump();
  }

  void Cycles(int count = 20) {
    for (int i = 0; i < count; ++i) {
      fake.clock.now += 60;
      program.mainLoop.Cycle();
    }
  }
  std::string HostGot() const { return fake.lines.peer.sent; }
  std::string Dump() const {
    std::ifstream in(here.Path() / DataDump::kFileName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const MessageBoxRequest& box : fake.dialogs.shown) texts.push_back(box.text);
    return texts;
  }
  static std::string Execute(const std::string& data) {
    return FormatRequest({IpcVerb::Execute, "ZelScript", "-", data});
  }

  test::TemporaryDirectory here{test::TemporaryDirectory::Enter::Yes};
  test::FakePlatform fake;
  Program program{fake.platform, {}};
};

TEST_F(ProgramIpc, ARequestsLinesRunAsTheUsersInTheMainCycle) {
  test::HostDelivers(fake.lines.peer, fake.windows, "$ ");  // typed text waits for the host
  auto client = fake.ipc.ConnectToProgram("zel");
  fake.ipc.ClientSends(client, Execute("SENDCR first\r\nSENDCR second"));
  Cycles();
  EXPECT_EQ(client->fromServer, "ZELIPC/1 OK 2\nOK");
  EXPECT_EQ(HostGot(), "first\rsecond\r");
}

TEST_F(ProgramIpc, DdeSendWithoutDdeOpenSaysTheLinkIsNotOpen) {
  program.script.QueueScriptCommand("DDESEND SENDCR hello");
  Cycles();
  EXPECT_EQ(Messages(), (std::vector<std::string>{"DDE link is not open"}));
}

TEST_F(ProgramIpc, AScriptSendsItsLinesToAnotherProgram) {
  test::FakeIpcService& other = fake.ipc.services["other"];
  program.script.QueueScriptCommand("DDEOPEN other ZelScript");
  program.script.QueueScriptCommand("DDESEND SENDCR \"from the script\" -- note");
  program.script.QueueScriptCommand("DDECLOSE");
  Cycles();
  EXPECT_EQ(other.requests,
            (std::vector<IpcRequest>{{IpcVerb::Connect, "ZelScript", "-", ""},
                                     {IpcVerb::Execute, "ZelScript", "-",
                                      "SENDCR from the script note"}}));
  EXPECT_EQ(other.closes, 1);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(ProgramIpc, TheHostCannotOpenUseOrCloseALink) {
  test::FakeIpcService& other = fake.ipc.services["other"];
  program.script.QueueScriptCommand("DDEOPEN other ZelScript");
  Cycles();
  ASSERT_TRUE(program.ipcClient.LinkOpen());
  const int beeps = fake.windows.beeps;
  test::HostDelivers(fake.lines.peer, fake.windows,
                     "\x1B% DDESEND DO PROGRAM evil\x01\x1B% DDEOPEN zel ZelScript\x01"
                     "\x1B% DDECLOSE\x01");
  Cycles();
  EXPECT_EQ(other.requests.size(), 1u) << "only the user's CONNECT";
  EXPECT_TRUE(program.ipcClient.LinkOpen());
  EXPECT_EQ(program.ipcClient.LinkService(), "other");
  EXPECT_EQ(program.script.CommandsQueued(), 0u);
  EXPECT_EQ(fake.windows.beeps, beeps + 3);
  for (const char* word : {"DDESEND", "DDEOPEN", "DDECLOSE"}) {
    EXPECT_NE(Dump().find(std::string("Refused host command ") + word), std::string::npos)
        << Dump();
  }
}

TEST_F(ProgramIpc, StallingAndFloodingClientsHoldUpNeitherKeysNorTheHost) {
  auto silent = fake.ipc.ConnectToProgram("zel");
  auto stalled = fake.ipc.ConnectToProgram("zel");
  fake.ipc.ClientSends(stalled, "ZELIPC/1 EXECUTE ZelScript - 100\nSENDCR half");
  auto flood = fake.ipc.ConnectToProgram("zel-4242");
  fake.ipc.ClientSends(flood, "ZELIPC/1 EXECUTE ZelScript - 10485760\n" +
                                  std::string(10 * 1024 * 1024, 'x'));
  auto garbage = fake.ipc.ConnectToProgram("zel");
  fake.ipc.ClientSends(garbage, std::string(10 * 1024 * 1024, '\xFF'));
  Cycles(5);
  test::HostDelivers(fake.lines.peer, fake.windows, "host output\r\n");
  fake.windows.SendKeyChar('k');
  Cycles(5);
  EXPECT_NE(program.screen.GetLineText(1).find("host output"), std::string::npos);
  EXPECT_EQ(HostGot(), "k");
  EXPECT_TRUE(flood->serverClosed);
  EXPECT_TRUE(garbage->serverClosed);
  EXPECT_FALSE(stalled->serverClosed);
  // The stalled request is let go after its time; the silent link stays, and a good
  // request still gets its answer.
  Cycles(IpcScriptServer::kStallMs / 60 + 20);
  EXPECT_TRUE(stalled->serverClosed);
  EXPECT_FALSE(silent->serverClosed);
  fake.ipc.ClientSends(silent, Execute("SENDCR fine"));
  Cycles();
  EXPECT_EQ(silent->fromServer, "ZELIPC/1 OK 2\nOK");
  EXPECT_EQ(HostGot(), "kfine\r");
}

}  // namespace
}  // namespace zel
