// zelsend's work over the fake channel: what it sends, what it prints and its exit status
// for each outcome.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ipc/send_command.h"
#include "support/fake_platform.h"

namespace zel {
namespace {

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

class SendCommandTest : public testing::Test {
 protected:
  Outcome Send(const std::vector<std::string>& arguments) {
    Outcome run;
    run.status = RunSendCommand(arguments, fake.ipc, fake.clock, &run.out, &run.err);
    return run;
  }
  test::FakePlatform fake;
};

TEST_F(SendCommandTest, TheLinesGoAsOneExecuteAndTheAnswerIsPrinted) {
  test::FakeIpcService& zel = fake.ipc.services["zel"];
  const Outcome run = Send({"SENDCR h\xC3\xA4j", "DO SCRIPT nightly.scr"});
  EXPECT_EQ(run.status, kSendAnswered);
  EXPECT_EQ(run.out, "OK\n");
  EXPECT_EQ(run.err, "");
  ASSERT_EQ(zel.requests.size(), 1u);
  EXPECT_EQ(zel.requests[0], (IpcRequest{IpcVerb::Execute, "ZelScript", "-",
                                         "SENDCR h\xE4j\r\nDO SCRIPT nightly.scr"}))
      << "UTF-8 arguments become Windows-1252 lines";
}

TEST_F(SendCommandTest, TheServiceIsChosenInAnyCase) {
  fake.ipc.services["zel-4711"];
  EXPECT_EQ(Send({"--service", "ZEL-4711", "BEEP"}).status, kSendAnswered);
  EXPECT_EQ(Send({"--service=zel-4711", "--", "-- a comment"}).status, kSendAnswered);
  EXPECT_EQ(fake.ipc.connectAttempts, (std::vector<std::string>{"zel-4711", "zel-4711"}));
  EXPECT_EQ(fake.ipc.services["zel-4711"].requests[1].data, "-- a comment");
}

struct OutcomeCase {
  const char* name;
  std::vector<std::string> arguments;
  void (*prepare)(test::FakeIpcChannels& ipc);
  int status;
  const char* errorHas;
};

void PrintTo(const OutcomeCase& c, std::ostream* out) { *out << c.name; }

class SendCommandOutcomes : public SendCommandTest,
                            public testing::WithParamInterface<OutcomeCase> {};

TEST_P(SendCommandOutcomes, HaveTheirStatusAndMessage) {
  const OutcomeCase& c = GetParam();
  c.prepare(fake.ipc);
  const Outcome run = Send(c.arguments);
  EXPECT_EQ(run.status, c.status);
  EXPECT_NE(run.err.find(c.errorHas), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
}

const std::string kTooLong(kIpcMaxData + 1, 'x');

INSTANTIATE_TEST_SUITE_P(
    Runs, SendCommandOutcomes,
    testing::Values(
        OutcomeCase{"NoZel", {"BEEP"}, [](test::FakeIpcChannels&) {}, kSendNoAnswer,
                    "no Zel answers as \"zel\": nothing serves it"},
        OutcomeCase{"NoAnswerInTime", {"--timeout", "3", "BEEP"},
                    [](test::FakeIpcChannels& ipc) { ipc.services["zel"].answers = false; },
                    kSendNoAnswer, "did not answer within 3 s"},
        OutcomeCase{"NotSent", {"BEEP"},
                    [](test::FakeIpcChannels& ipc) { ipc.services["zel"].sendFails = true; },
                    kSendNoAnswer, "could not be sent"},
        OutcomeCase{"Refused", {"BEEP"},
                    [](test::FakeIpcChannels& ipc) { ipc.services["zel"].topics.clear(); },
                    kSendRefused, "refused the request: NOTOPIC"},
        OutcomeCase{"NoLine", {}, [](test::FakeIpcChannels&) {}, kSendBadCommand,
                    "no script line to send"},
        OutcomeCase{"UnknownOption", {"-x", "BEEP"}, [](test::FakeIpcChannels&) {},
                    kSendBadCommand, "unknown option -x"},
        OutcomeCase{"BadServiceName", {"--service", "../x", "BEEP"},
                    [](test::FakeIpcChannels&) {}, kSendBadCommand, "--service needs a name"},
        OutcomeCase{"ServiceWithoutName", {"--service"}, [](test::FakeIpcChannels&) {},
                    kSendBadCommand, "--service needs a name"},
        OutcomeCase{"BadTimeout", {"--timeout", "0", "BEEP"}, [](test::FakeIpcChannels&) {},
                    kSendBadCommand, "--timeout needs a number"},
        OutcomeCase{"TooManyLines", std::vector<std::string>(101, "BEEP"),
                    [](test::FakeIpcChannels&) {}, kSendBadCommand, "at most 100 lines"},
        OutcomeCase{"TooManyBytes", {kTooLong}, [](test::FakeIpcChannels&) {}, kSendBadCommand,
                    "65536 bytes"},
        OutcomeCase{"ListWithoutZel", {"--list"}, [](test::FakeIpcChannels&) {}, kSendNoAnswer,
                    "no Zel of this user is running"}),
    [](const testing::TestParamInfo<OutcomeCase>& param) { return std::string(param.param.name); });

TEST_F(SendCommandTest, ListHelpAndVersionAnswerWithoutSending) {
  fake.ipc.services["zel"];
  fake.ipc.services["zel-4711"];
  EXPECT_EQ(Send({"--list"}).out, "zel\nzel-4711\n");
  const Outcome help = Send({"--help"});
  EXPECT_EQ(help.status, kSendAnswered);
  EXPECT_NE(help.out.find("Usage: zelsend"), std::string::npos);
  EXPECT_EQ(Send({"--version"}).out.rfind("zelsend ", 0), 0u);
  EXPECT_TRUE(fake.ipc.connectAttempts.empty());
}

}  // namespace
}  // namespace zel
