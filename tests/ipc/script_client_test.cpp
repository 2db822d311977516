// The client behind DDEOPEN, DDESEND and DDECLOSE over the fake channel: the link it keeps
// or replaces, what goes over it, and each of its messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ipc/ipc_protocol.h"
#include "ipc/script_client.h"
#include "ipc/script_server.h"
#include "script/script_rig.h"
#include "terminal/terminal_window.h"

namespace zel {
namespace {

class ScriptClientTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(server.Start(), std::nullopt); }

  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const MessageBoxRequest& box : rig.fake.dialogs.shown) texts.push_back(box.text);
    return texts;
  }
  test::FakeIpcService& Service(const std::string& name) { return rig.fake.ipc.services[name]; }

  test::ScriptRig rig;
  TerminalWindow window{rig.screen, rig.fake.windows, rig.fake.clock};
  IpcScriptServer server{&rig.fake.ipc, rig.engine, rig.fake.clock};
  IpcScriptClient client{IpcClientParts{&rig.fake.ipc, server, rig.fake.dialogs,
                                        rig.fake.processes, rig.fake.clock, window}};
};

TEST_F(ScriptClientTest, SendWithoutALinkSaysSo) {
  EXPECT_FALSE(client.SendData("BEEP"));
  EXPECT_EQ(Messages(), (std::vector<std::string>{"DDE link is not open"}));
  EXPECT_EQ(rig.fake.dialogs.shown[0].buttons, MessageButtons::Ok);
  EXPECT_EQ(rig.fake.dialogs.shown[0].caption, "Zel for Win32");
}

TEST_F(ScriptClientTest, TheLinkCarriesEachSendAsAnExecuteRequest) {
  test::FakeIpcService& other = Service("other");
  ASSERT_TRUE(client.OpenLink("Other", "ZelScript", ""));
  EXPECT_TRUE(client.SendData("SENDCR hello"));
  EXPECT_TRUE(client.SendData("DO SCRIPT nightly.scr"));
  const std::vector<IpcRequest> expected{
      {IpcVerb::Connect, "ZelScript", "-", ""},
      {IpcVerb::Execute, "ZelScript", "-", "SENDCR hello"},
      {IpcVerb::Execute, "ZelScript", "-", "DO SCRIPT nightly.scr"}};
  EXPECT_EQ(other.requests, expected);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(client.LinkService(), "Other");
}

TEST_F(ScriptClientTest, TheSameLinkInAnotherCaseIsKept) {
  test::FakeIpcService& other = Service("other");
  ASSERT_TRUE(client.OpenLink("other", "ZelScript", ""));
  ASSERT_TRUE(client.OpenLink("OTHER", "ZELSCRIPT", ""));
  EXPECT_EQ(other.connects, 1);
  EXPECT_EQ(other.closes, 0);
  EXPECT_TRUE(client.SendData("BEEP"));
  EXPECT_EQ(other.requests.size(), 2u) << "one CONNECT, then the send on the same link";
}

TEST_F(ScriptClientTest, AnotherTopicClosesTheOldLinkFirst) {
  test::FakeIpcService& other = Service("other");
  other.topics.insert("SYSTEM");
  ASSERT_TRUE(client.OpenLink("other", "ZelScript", ""));
  ASSERT_TRUE(client.OpenLink("other", "System", ""));
  EXPECT_EQ(other.connects, 2);
  EXPECT_EQ(other.closes, 1);
  EXPECT_EQ(client.LinkTopic(), "System");
  client.SendData("BEEP");
  EXPECT_EQ(other.requests.back(), (IpcRequest{IpcVerb::Execute, "System", "-", "BEEP"}));
}

TEST_F(ScriptClientTest, ALinkThatCannotBeSetOrOpenedSaysWhich) {
  Service("deaf").answers = false;
  EXPECT_FALSE(client.OpenLink("no/such", "ZelScript", ""));
  EXPECT_FALSE(client.OpenLink("other", "", ""));
  EXPECT_FALSE(client.OpenLink("nobody", "ZelScript", ""));
  Service("other");
  EXPECT_FALSE(client.OpenLink("other", "Unknown", ""));
  const std::int64_t before = rig.fake.clock.now;
  EXPECT_FALSE(client.OpenLink("deaf", "ZelScript", ""));
  EXPECT_GE(rig.fake.clock.now - before, IpcScriptClient::kAnswerWaitMs)
      << "a program that never answers is waited for as long as the limit, no longer";
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Could not set link", "Could not set link",
                                                  "Could not open link", "Could not open link",
                                                  "Could not open link"}));
  EXPECT_FALSE(client.LinkOpen());
}

TEST_F(ScriptClientTest, TheApplicationIsStartedWhenNobodyServesTheService) {
  Service("later").refusals = 3;
  rig.fake.processes.programs["later-app"] = {};
  ASSERT_TRUE(client.OpenLink("later", "ZelScript", "later-app --quiet"));
  EXPECT_EQ(rig.fake.processes.starts,
            (std::vector<std::vector<std::string>>{{"later-app", "--quiet"}}));
  EXPECT_EQ(rig.fake.processes.released.size(), 1u) << "it runs on by itself";
  EXPECT_EQ(client.LinkApplication(), "later-app --quiet");
  client.CloseLink();
  EXPECT_EQ(client.LinkApplication(), "");
}

TEST_F(ScriptClientTest, AnApplicationThatNeverServesIsWaitedForAsLongAsTheLimit) {
  Service("never").refusals = 1'000'000;
  rig.fake.processes.programs["never-app"] = {};
  const std::int64_t before = rig.fake.clock.now;
  EXPECT_FALSE(client.OpenLink("never", "ZelScript", "never-app"));
  EXPECT_GE(rig.fake.clock.now - before, IpcScriptClient::kApplicationWaitMs);
  EXPECT_LT(rig.fake.clock.now - before, IpcScriptClient::kApplicationWaitMs + 1000);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Could not open link"}));
}

TEST_F(ScriptClientTest, AFailedSendSaysSoAndClosesTheLink) {
  test::FakeIpcService& other = Service("other");
  ASSERT_TRUE(client.OpenLink("other", "ZelScript", ""));
  other.sendFails = true;
  EXPECT_FALSE(client.SendData("SENDCR lost"));
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Could not send data [SENDCR lost]"}));
  EXPECT_FALSE(client.LinkOpen());
  EXPECT_EQ(other.closes, 1);
}

TEST_F(ScriptClientTest, ALinkToThisProgramsOwnNameGoesStraightToItsServer) {
  ASSERT_TRUE(client.OpenLink("ZEL", "ZelScript", ""));
  EXPECT_TRUE(client.SendData("SEND to myself"));
  EXPECT_TRUE(rig.fake.ipc.connectAttempts.empty());
  EXPECT_EQ(rig.engine.CommandsQueued(), 1u);
  EXPECT_EQ(server.ItemText(), "OK");
  EXPECT_FALSE(client.OpenLink("zel-4242", "Other", ""));
}

TEST_F(ScriptClientTest, CloseLinkClosesIt) {
  test::FakeIpcService& other = Service("other");
  ASSERT_TRUE(client.OpenLink("other", "ZelScript", ""));
  client.CloseLink();
  EXPECT_FALSE(client.LinkOpen());
  EXPECT_EQ(other.closes, 1);
  EXPECT_FALSE(client.SendData("BEEP"));
  client.CloseLink();  // nothing open: nothing happens
  EXPECT_EQ(Messages(), (std::vector<std::string>{"DDE link is not open"}));
}

}  // namespace
}  // namespace zel
