// The IPC server over the fake channel and a script engine: what requests queue and
// answer, the names it serves, and the clients it does not let hold it up: another user's,
// one that stalls, one that floods, one that never reads its answers.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ipc/ipc_protocol.h"
#include "ipc/script_server.h"
#include "script/script_rig.h"

namespace zel {
namespace {

class ScriptServerTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(server.Start(), std::nullopt); }

  // The lines the engine runs next, with their origins.
  std::vector<std::string> QueuedLines() {
    std::vector<std::string> lines;
    for (std::string line = rig.engine.ScriptStep(); !line.empty();
         line = rig.engine.ScriptStep()) {
      EXPECT_EQ(rig.engine.TakeStepOrigin(), LineOrigin::User) << line;
      lines.push_back(line);
    }
    return lines;
  }

  // A client of the program's plain name that has sent the bytes, after the server's pass.
  std::shared_ptr<test::FakeIpcClient> ClientSending(const std::string& bytes) {
    auto client = ipc().ConnectToProgram("zel");
    ipc().ClientSends(client, bytes);
    server.HandleEvent(1);
    return client;
  }

  static std::string Execute(const std::string& data) {
    return FormatRequest({IpcVerb::Execute, "ZelScript", "-", data});
  }

  test::FakeIpcChannels& ipc() { return rig.fake.ipc; }

  test::ScriptRig rig;
  IpcScriptServer server{&rig.fake.ipc, rig.engine, rig.fake.clock};
};

TEST_F(ScriptServerTest, AnExecuteWithThreeLinesQueuesThreeCommandsAndLeavesOk) {
  auto client = ClientSending(Execute("SEND one\r\nSEND two\nSEND three"));
  EXPECT_EQ(client->fromServer, "ZELIPC/1 OK 2\nOK");
  EXPECT_EQ(rig.engine.CommandsQueued(), 3u);
  EXPECT_EQ(server.ItemText(), "OK");
  EXPECT_TRUE(rig.engine.ScriptRunning());
  EXPECT_EQ(QueuedLines(), (std::vector<std::string>{"SEND one", "SEND two", "SEND three"}));
}

TEST_F(ScriptServerTest, APokeQueuesItsLinesAndARequestReadsTheItem) {
  auto client = ClientSending(
      FormatRequest({IpcVerb::Poke, "ZelScript", "AddZelScript", "SEND a\r\nSEND b\r\n"}) +
      FormatRequest({IpcVerb::Request, "zelscript", "addzelscript", ""}) + Execute("BEEP") +
      FormatRequest({IpcVerb::Request, "ZelScript", "AddZelScript", ""}));
  EXPECT_EQ(client->fromServer,
            "ZELIPC/1 OK 0\n"
            "ZELIPC/1 OK 16\nSEND a\r\nSEND b\r\n"
            "ZELIPC/1 OK 2\nOK"
            "ZELIPC/1 OK 2\nOK");
  EXPECT_EQ(QueuedLines(), (std::vector<std::string>{"SEND a", "SEND b", "BEEP"}));
  EXPECT_FALSE(client->serverClosed) << "one connection carries many requests";
}

struct RefusedCase {
  const char* name;
  IpcRequest request;
  IpcStatus status;
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

std::string Lines(int count) {
  std::string data;
  for (int i = 0; i < count; ++i) data += "BEEP\r\n";
  return data;
}

class ScriptServerRefusals : public ScriptServerTest,
                             public testing::WithParamInterface<RefusedCase> {};

TEST_P(ScriptServerRefusals, QueueNothingAndLeaveTheItem) {
  const RefusedCase& c = GetParam();
  const IpcAnswer answer = server.Handle(c.request);
  EXPECT_EQ(answer.status, c.status);
  EXPECT_FALSE(answer.data.empty()) << "a refusal says why";
  EXPECT_EQ(rig.engine.CommandsQueued(), 0u);
  EXPECT_EQ(server.ItemText(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Requests, ScriptServerRefusals,
    testing::Values(
        RefusedCase{"AnotherTopic", {IpcVerb::Execute, "System", "-", "BEEP"}, IpcStatus::NoTopic},
        RefusedCase{"ConnectToAnotherTopic", {IpcVerb::Connect, "System", "-", ""},
                    IpcStatus::NoTopic},
        RefusedCase{"PokeToAnotherItem", {IpcVerb::Poke, "ZelScript", "Other", "BEEP"},
                    IpcStatus::NoItem},
        RefusedCase{"RequestOfAnotherItem", {IpcVerb::Request, "ZelScript", "-", ""},
                    IpcStatus::NoItem},
        RefusedCase{"TooManyLines", {IpcVerb::Execute, "ZelScript", "-", Lines(101)},
                    IpcStatus::TooManyLines},
        RefusedCase{"NulInALine", {IpcVerb::Execute, "ZelScript", "-", std::string("BE\0EP", 5)},
                    IpcStatus::BadRequest}),
    [](const testing::TestParamInfo<RefusedCase>& param) { return std::string(param.param.name); });

TEST_F(ScriptServerTest, AHundredLinesAreTakenAndAFullQueueRefusesTheWholeRequest) {
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(server.Handle({IpcVerb::Execute, "ZelScript", "-", Lines(100)}).status,
              IpcStatus::Ok);
  }
  EXPECT_EQ(rig.engine.CommandsQueued(), IpcScriptServer::kMaxQueuedLines);
  EXPECT_EQ(server.Handle({IpcVerb::Execute, "ZelScript", "-", "BEEP"}).status, IpcStatus::Busy);
  EXPECT_EQ(rig.engine.CommandsQueued(), IpcScriptServer::kMaxQueuedLines);
}

TEST_F(ScriptServerTest, ServesThePlainNameAndTheOneWithTheProcessId) {
  EXPECT_EQ(server.ServedNames(), (std::vector<std::string>{"zel", "zel-4242"}));
  EXPECT_TRUE(server.Serves("ZEL-4242"));
  server.Stop();
  EXPECT_FALSE(ipc().Serving("zel"));
  EXPECT_FALSE(ipc().Serving("zel-4242"));
}

TEST_F(ScriptServerTest, ASecondCopyServesTheNameWithItsProcessId) {
  server.Stop();
  ipc().takenNames = {"zel"};
  EXPECT_EQ(server.Start(), std::nullopt);
  EXPECT_EQ(server.ServedNames(), (std::vector<std::string>{"zel-4242"}));
}

TEST_F(ScriptServerTest, TheServiceIsTheProgramsFileNameWithoutItsExtension) {
  server.Stop();
  ipc().programFile = "ZelBeta.bin";
  server.Start();
  EXPECT_EQ(server.ServedNames(), (std::vector<std::string>{"zelbeta", "zelbeta-4242"}));
}

TEST_F(ScriptServerTest, NoPrivateFolderIsTold) {
  server.Stop();
  ipc().unavailable = true;
  EXPECT_EQ(server.Start(), std::optional<std::string>("no private folder"));
  EXPECT_TRUE(server.ServedNames().empty());
}

TEST_F(ScriptServerTest, AnotherUsersConnectionIsClosedUnread) {
  auto stranger = ipc().ConnectToProgram("zel", 65534);
  ipc().ClientSends(stranger, Execute("DO PROGRAM rm -rf ~"));
  server.HandleEvent(1);
  EXPECT_TRUE(stranger->serverClosed);
  EXPECT_EQ(stranger->fromServer, "");
  EXPECT_EQ(stranger->toServer, Execute("DO PROGRAM rm -rf ~"));
  EXPECT_EQ(rig.engine.CommandsQueued(), 0u);
  EXPECT_EQ(server.ForeignRefused(), 1);
}

TEST_F(ScriptServerTest, GarbageIsRefusedAndTheConnectionClosed) {
  auto client = ClientSending("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(client->fromServer.rfind("ZELIPC/1 BADREQUEST ", 0), 0u) << client->fromServer;
  EXPECT_TRUE(client->serverClosed);
}

TEST_F(ScriptServerTest, TenMegabytesAreRefusedAfterTheHeaderWithoutBeingRead) {
  const std::string flood = "ZELIPC/1 EXECUTE ZelScript - 10485760\n" +
                            std::string(10 * 1024 * 1024, 'x');
  auto client = ClientSending(flood);
  EXPECT_EQ(client->fromServer.rfind("ZELIPC/1 TOOLARGE ", 0), 0u) << client->fromServer;
  EXPECT_TRUE(client->serverClosed);
  EXPECT_GT(client->toServer.size(), flood.size() - IpcScriptServer::kReadPerPass);
  EXPECT_EQ(rig.engine.CommandsQueued(), 0u);
}

TEST_F(ScriptServerTest, TenMegabytesOfRequestsAreReadAFewAtATime) {
  std::string requests;
  while (requests.size() < 10 * 1024 * 1024) requests += Execute(std::string(60000, 'x'));
  auto client = ClientSending(requests);
  EXPECT_LE(requests.size() - client->toServer.size(), IpcScriptServer::kReadPerPass);
  EXPECT_FALSE(client->serverClosed);
}

TEST_F(ScriptServerTest, AClientThatStallsInARequestIsClosedAndASilentOneStays) {
  auto stalled = ClientSending("ZELIPC/1 EXECUTE ZelScript - 10\nSEND");
  auto silent = ipc().ConnectToProgram("zel");
  server.HandleEvent(1);
  rig.fake.clock.now += IpcScriptServer::kStallMs - 1;
  server.HandleEvent(1);
  EXPECT_FALSE(stalled->serverClosed);
  rig.fake.clock.now += 1;
  server.HandleEvent(1);
  EXPECT_TRUE(stalled->serverClosed);
  EXPECT_FALSE(silent->serverClosed) << "a link open between requests costs nothing";
  EXPECT_EQ(rig.engine.CommandsQueued(), 0u);
}

TEST_F(ScriptServerTest, AStalledClientIsClosedWithoutAnyEventToo) {
  auto stalled = ClientSending("ZELIPC/1 EXECUTE ZelScript - 10\nSEND");
  rig.fake.clock.now += IpcScriptServer::kStallMs + IpcScriptServer::kServiceIntervalMs;
  server.ServiceIfDue();
  EXPECT_TRUE(stalled->serverClosed);
}

TEST_F(ScriptServerTest, AClientThatReadsNoAnswersGetsNothingMoreReadAndIsClosed) {
  auto client = ipc().ConnectToProgram("zel");
  client->room = 3;
  ipc().ClientSends(client, Execute("SEND one") + Execute("SEND two"));
  server.HandleEvent(1);
  EXPECT_EQ(client->fromServer, "ZEL");
  EXPECT_EQ(rig.engine.CommandsQueued(), 2u) << "both came in one read";
  ipc().ClientSends(client, Execute("SEND three"));
  server.HandleEvent(1);
  EXPECT_EQ(rig.engine.CommandsQueued(), 2u);
  rig.fake.clock.now += IpcScriptServer::kStallMs;
  server.ServiceIfDue();
  EXPECT_TRUE(client->serverClosed);
}

TEST_F(ScriptServerTest, IdleLinksMakeRoomForNewcomersButBusyOnesKeepTheirPlace) {
  std::vector<std::shared_ptr<test::FakeIpcClient>> clients;
  for (std::size_t i = 0; i < IpcScriptServer::kMaxConnections; ++i) {
    clients.push_back(ClientSending("ZELIPC/1 CONN"));  // each in the middle of a request
    rig.fake.clock.now += 10;
  }
  auto refused = ClientSending(Execute("BEEP"));
  EXPECT_TRUE(refused->serverClosed);
  for (auto& client : clients) ipc().ClientSends(client, "ECT ZelScript - 0\n");
  server.HandleEvent(1);
  auto newcomer = ClientSending(Execute("BEEP"));
  EXPECT_EQ(newcomer->fromServer, "ZELIPC/1 OK 2\nOK");
  EXPECT_TRUE(clients.front()->serverClosed) << "the one idle longest went";
  EXPECT_FALSE(clients.back()->serverClosed);
  EXPECT_EQ(server.Connections(), IpcScriptServer::kMaxConnections);
}

TEST_F(ScriptServerTest, AClientThatClosesIsLetGo) {
  auto client = ClientSending(Execute("BEEP"));
  ipc().ClientCloses(client);
  server.HandleEvent(1);
  EXPECT_TRUE(client->serverClosed);
  EXPECT_EQ(server.Connections(), 0u);
}

TEST_F(ScriptServerTest, AnEventLostInAFullQueueIsMadeUpWithinASecond) {
  auto client = ipc().ConnectToProgram("zel");
  ipc().ClientSends(client, Execute("BEEP"));
  server.ServiceIfDue();
  EXPECT_EQ(client->fromServer, "");
  rig.fake.clock.now += IpcScriptServer::kServiceIntervalMs;
  server.ServiceIfDue();
  EXPECT_EQ(client->fromServer, "ZELIPC/1 OK 2\nOK");
}

}  // namespace
}  // namespace zel
