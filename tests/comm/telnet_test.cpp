#include "comm/telnet.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "comm/data_dump.h"
#include "support/fixed_telnet_terminal.h"

namespace zel {
namespace {

// Kept as int rather than as bytes so that they can stand in the int lists that Bytes takes, next
// to characters and plain numbers.
constexpr int kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251, kSb = 250,
              kSe = 240;
constexpr int kEcho = 1, kSga = 3, kTtype = 24, kNaws = 31;

struct ReplyRecorder final : TelnetReplies {
  // Replies are raw bytes that may contain 0, so they are appended by count and not as a
  // terminated string.
  void SendCommand(const std::uint8_t* bytes, std::size_t count) override {
    sent.append(reinterpret_cast<const char*>(bytes), count);
  }
  std::string sent;
};

// Builds the string byte by byte, because a string made from a literal would end at the first 0,
// and window sizes and option 0 need that byte.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (const int v : values) s.push_back(static_cast<char>(v));
  return s;
}

// The layer over a fixed terminal, fed the host's bytes.
struct TelnetRig {
  explicit TelnetRig(TelnetPolicy policy = TelnetPolicy::Negotiate) {
    telnet.SetTerminal(&terminal);
    telnet.Reset(policy);
  }
  // The data bytes handed on (consumed bytes, which come back as 0, left out).
  std::string Feed(const std::string& bytes) {
    std::string delivered;
    for (const char b : bytes) {
      const std::uint8_t out = telnet.HandleRead(static_cast<std::uint8_t>(b), replies);
      // HandleRead gives 0 for a byte it consumed, so a data byte 0 from the host would vanish
      // here as well. Expected data in the cases therefore never contains a 0.
      if (out != 0) delivered.push_back(static_cast<char>(out));
    }
    return delivered;
  }
  // Returns the replies since the last call and empties the recorder, so each check sees just the
  // answers to its own step.
  std::string TakeSent() { return std::exchange(replies.sent, std::string()); }

  // Must stay declared before telnet, which takes it in its constructor: members are built in the
  // order of declaration.
  NetTrace trace{nullptr};
  TelnetLayer telnet{trace};
  test::FixedTelnetTerminal terminal;
  ReplyRecorder replies;
};

// ---------------------------------------------------------------- negotiation table

struct NegotiationCase {
  // Also becomes the last part of the test's name, so it has to be unique within the table and
  // made of letters, digits and underscores.
  const char* name;
  TelnetPolicy policy;
  std::string hostSends;
  std::string delivered;  // the data bytes handed on
  std::string answer;     // everything the terminal sent back
};

// The test framework finds this overload by the argument's type and prints the case name instead
// of the raw contents of the struct.
void PrintTo(const NegotiationCase& c, std::ostream* out) { *out << c.name; }

// Columns and lines each take two bytes, high byte first: 0, 80 and 0, 24. It must be defined
// above the table, whose entries copy it while the file's globals are set up in order.
const std::string kWindowSize80x24 = Bytes({kIac, kSb, kNaws, 0, 80, 0, 24, kIac, kSe});

const NegotiationCase kNegotiationCases[] = {
    // What an interactive client accepts.
    {"WillEchoIsAccepted", TelnetPolicy::Negotiate, Bytes({kIac, kWill, kEcho}), "",
     Bytes({kIac, kDo, kEcho})},
    {"WillSuppressGoAheadIsAccepted", TelnetPolicy::Negotiate, Bytes({kIac, kWill, kSga}), "",
     Bytes({kIac, kDo, kSga})},
    {"DoSuppressGoAheadIsAccepted", TelnetPolicy::Negotiate, Bytes({kIac, kDo, kSga}), "",
     Bytes({kIac, kWill, kSga})},
    {"DoTerminalTypeIsAccepted", TelnetPolicy::Negotiate, Bytes({kIac, kDo, kTtype}), "",
     Bytes({kIac, kWill, kTtype})},
    {"DoNawsIsAcceptedAndTheSizeSentAtOnce", TelnetPolicy::Negotiate,
     Bytes({kIac, kDo, kNaws}), "", Bytes({kIac, kWill, kNaws}) + kWindowSize80x24},
    {"TerminalTypeSendIsAnsweredWithTheName", TelnetPolicy::Negotiate,
     Bytes({kIac, kDo, kTtype, kIac, kSb, kTtype, 1, kIac, kSe}), "",
     Bytes({kIac, kWill, kTtype, kIac, kSb, kTtype, 0}) + "VT100" + Bytes({kIac, kSe})},
    {"EachTerminalTypeSendIsAnswered", TelnetPolicy::Negotiate,
     Bytes({kIac, kDo, kTtype, kIac, kSb, kTtype, 1, kIac, kSe, kIac, kSb, kTtype, 1, kIac,
            kSe}),
     "",
     Bytes({kIac, kWill, kTtype}) + Bytes({kIac, kSb, kTtype, 0}) + "VT100" +
         Bytes({kIac, kSe}) + Bytes({kIac, kSb, kTtype, 0}) + "VT100" + Bytes({kIac, kSe})},
    {"TerminalTypeSendBeforeDoIsIgnored", TelnetPolicy::Negotiate,
     Bytes({kIac, kSb, kTtype, 1, kIac, kSe}), "", ""},
    // Everything else is refused.
    {"WillOfAnotherOptionIsRefused", TelnetPolicy::Negotiate, Bytes({kIac, kWill, 0}), "",
     Bytes({kIac, kDont, 0})},
    {"TheHostsTerminalTypeIsRefused", TelnetPolicy::Negotiate, Bytes({kIac, kWill, kTtype}),
     "", Bytes({kIac, kDont, kTtype})},
    {"DoEchoIsRefused", TelnetPolicy::Negotiate, Bytes({kIac, kDo, kEcho}), "",
     Bytes({kIac, kWont, kEcho})},
    {"DoOfAnotherOptionIsRefused", TelnetPolicy::Negotiate, Bytes({kIac, kDo, 0}), "",
     Bytes({kIac, kWont, 0})},
    {"ARefusalIsRepeatedForEachRequest", TelnetPolicy::Negotiate,
     Bytes({kIac, kDo, 39, kIac, kDo, 39}), "", Bytes({kIac, kWont, 39, kIac, kWont, 39})},
    // No loops: a request that confirms the state in force gets no answer.
    {"WillEchoAgainIsNotAnswered", TelnetPolicy::Negotiate,
     Bytes({kIac, kWill, kEcho, kIac, kWill, kEcho}), "", Bytes({kIac, kDo, kEcho})},
    {"DoNawsAgainIsNotAnswered", TelnetPolicy::Negotiate,
     Bytes({kIac, kDo, kNaws, kIac, kDo, kNaws}), "",
     Bytes({kIac, kWill, kNaws}) + kWindowSize80x24},
    {"WontOfAnOptionOffIsNotAnswered", TelnetPolicy::Negotiate, Bytes({kIac, kWont, kEcho}),
     "", ""},
    {"DontOfAnOptionOffIsNotAnswered", TelnetPolicy::Negotiate, Bytes({kIac, kDont, kNaws}),
     "", ""},
    {"WontAfterWillIsConfirmedOnce", TelnetPolicy::Negotiate,
     Bytes({kIac, kWill, kEcho, kIac, kWont, kEcho, kIac, kWont, kEcho}), "",
     Bytes({kIac, kDo, kEcho, kIac, kDont, kEcho})},
    {"DontAfterDoIsConfirmedOnce", TelnetPolicy::Negotiate,
     Bytes({kIac, kDo, kTtype, kIac, kDont, kTtype, kIac, kDont, kTtype}), "",
     Bytes({kIac, kWill, kTtype, kIac, kWont, kTtype})},
    {"AnOptionTurnedOffCanBeTurnedOnAgain", TelnetPolicy::Negotiate,
     Bytes({kIac, kWill, kSga, kIac, kWont, kSga, kIac, kWill, kSga}), "",
     Bytes({kIac, kDo, kSga, kIac, kDont, kSga, kIac, kDo, kSga})},
    {"TerminalTypeSendAfterDontIsIgnored", TelnetPolicy::Negotiate,
     Bytes({kIac, kDo, kTtype, kIac, kDont, kTtype, kIac, kSb, kTtype, 1, kIac, kSe}), "",
     Bytes({kIac, kWill, kTtype, kIac, kWont, kTtype})},
    // Commands and data.
    {"IacIacIsOneDataByte", TelnetPolicy::Negotiate, Bytes({'a', kIac, kIac, 'b'}),
     Bytes({'a', kIac, 'b'}), ""},
    {"SubnegotiationIsNotData", TelnetPolicy::Negotiate,
     Bytes({'a', kIac, kSb, 99, 1, 2, kIac, kSe, 'b'}), "ab", ""},
    {"IacIacInsideSubnegotiationDoesNotEndIt", TelnetPolicy::Negotiate,
     Bytes({kIac, kSb, 99, kIac, kIac, kSe, 1, kIac, kSe, 'x'}), "x", ""},
    // The option code after SB is taken as it comes, 255 (extended options) too: no IAC.
    {"OptionCode255OfASubnegotiationIsNoIac", TelnetPolicy::Negotiate,
     Bytes({'a', kIac, kSb, kIac, kSe, kIac, kIac, kIac, kSe, 'b'}), "ab", ""},
    {"OptionCode255AndItsDataAreNotData", TelnetPolicy::Negotiate,
     Bytes({'a', kIac, kSb, kIac, 'x', 'y', kIac, kSe, 'b'}), "ab", ""},
    {"ACommandInsideSubnegotiationEndsItAndIsActedOn", TelnetPolicy::Negotiate,
     Bytes({kIac, kSb, kTtype, 1, kIac, kWill, kEcho, 'x'}), "x", Bytes({kIac, kDo, kEcho})},
    {"NopAndGoAheadAreDropped", TelnetPolicy::Negotiate, Bytes({'x', kIac, 241, kIac, 249, 'y'}),
     "xy", ""},
    {"TheOptionByteIsNeverData", TelnetPolicy::Negotiate, Bytes({kIac, kDo, kIac, 'z'}), "z",
     Bytes({kIac, kWont, kIac})},
    {"NegotiationInsideText", TelnetPolicy::Negotiate,
     Bytes({'l', kIac, kWill, kEcho, 'o', kIac, kDo, 39, 'g'}), "log",
     Bytes({kIac, kDo, kEcho, kIac, kWont, 39})},
    // Refusing everything, as before negotiation was built.
    {"RefuseAllRefusesWillEcho", TelnetPolicy::RefuseAll, Bytes({kIac, kWill, kEcho}), "",
     Bytes({kIac, kDont, kEcho})},
    {"RefuseAllRefusesWillSuppressGoAhead", TelnetPolicy::RefuseAll, Bytes({kIac, kWill, kSga}),
     "", Bytes({kIac, kDont, kSga})},
    {"RefuseAllRefusesDoTerminalType", TelnetPolicy::RefuseAll, Bytes({kIac, kDo, kTtype}), "",
     Bytes({kIac, kWont, kTtype})},
    {"RefuseAllRefusesDoNaws", TelnetPolicy::RefuseAll, Bytes({kIac, kDo, kNaws}), "",
     Bytes({kIac, kWont, kNaws})},
    {"RefuseAllRefusesDoZero", TelnetPolicy::RefuseAll, Bytes({kIac, kDo, 0}), "",
     Bytes({kIac, kWont, 0})},
    {"RefuseAllRefusesEachRequest", TelnetPolicy::RefuseAll,
     Bytes({kIac, kWill, kEcho, kIac, kWill, kEcho}), "",
     Bytes({kIac, kDont, kEcho, kIac, kDont, kEcho})},
    {"RefuseAllAnswersNoDontOrWont", TelnetPolicy::RefuseAll,
     Bytes({kIac, kDont, kSga, kIac, kWont, kSga}), "", ""},
    {"RefuseAllPassesSubnegotiationBytesAsData", TelnetPolicy::RefuseAll,
     Bytes({kIac, kSb, kTtype, 1, kIac, kSe}), Bytes({kTtype, 1}), ""},
    {"RefuseAllSkipsTheByteAfterWontEvenWhenItIsIac", TelnetPolicy::RefuseAll,
     Bytes({kIac, kWont, kIac, 'q'}), "q", ""},
};

class TelnetNegotiation : public testing::TestWithParam<NegotiationCase> {};

TEST_P(TelnetNegotiation, HostSequenceInTerminalAnswerOut) {
  const NegotiationCase& c = GetParam();
  // The rig is made here and not in the fixture, because the policy comes from the case.
  TelnetRig rig(c.policy);
  EXPECT_EQ(rig.Feed(c.hostSends), c.delivered);
  EXPECT_EQ(rig.replies.sent, c.answer);
}

INSTANTIATE_TEST_SUITE_P(Table, TelnetNegotiation, testing::ValuesIn(kNegotiationCases),
                         [](const testing::TestParamInfo<NegotiationCase>& param) {
                           return std::string(param.param.name);
                         });

// ---------------------------------------------------------------- state and size

TEST(TelnetLayer, ConsumedBytesComeBackAsZeroOneForOne) {
  TelnetRig rig;
  std::vector<int> out;
  // Calls HandleRead directly, since Feed would drop the zeros that matter here. Twelve bytes go
  // in and twelve come out: three zeros for the DO command, six for the subnegotiation, and the
  // letters in their own places.
  for (const int b : std::initializer_list<int>{'a', kIac, kDo, 1, 'b', kIac, kSb, 24, 1, kIac,
                                               kSe, 'c'}) {
    out.push_back(rig.telnet.HandleRead(static_cast<std::uint8_t>(b), rig.replies));
  }
  EXPECT_EQ(out, (std::vector<int>{'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0, 0, 'c'}));
}

TEST(TelnetLayer, ASubnegotiationIsACommandUntilItsEnd) {
  TelnetRig rig;
  // Without the open subnegotiation the x would be data; here it is payload, and the layer stays
  // in the command until the end pair.
  rig.Feed(Bytes({kIac, kSb, 99, 'x'}));
  EXPECT_TRUE(rig.telnet.InCommand());
  rig.Feed(Bytes({kIac, kSe}));
  EXPECT_FALSE(rig.telnet.InCommand());
  // A long one is read to its end and dropped.
  EXPECT_EQ(rig.Feed(Bytes({kIac, kSb, kTtype}) + std::string(500, '\x01') +
                     Bytes({kIac, kSe}) + "ok"),
            "ok");
  // The long payload starts with 1, like a real request for the terminal type, but the host never
  // sent DO for that option, so nothing is answered.
  EXPECT_EQ(rig.replies.sent, "");
}

TEST(TelnetLayer, ResetForgetsAHalfCommandAndEveryOption) {
  TelnetRig rig;
  // Ends in the middle of a DO, with the option byte still to come.
  rig.Feed(Bytes({kIac, kWill, kEcho, kIac, kDo, kNaws, kIac, kDo}));
  EXPECT_TRUE(rig.telnet.HostOption(kEcho));
  EXPECT_TRUE(rig.telnet.TerminalOption(kNaws));
  rig.TakeSent();
  rig.telnet.Reset(TelnetPolicy::Negotiate);
  EXPECT_FALSE(rig.telnet.HostOption(kEcho));
  EXPECT_FALSE(rig.telnet.TerminalOption(kNaws));
  // If the half command had survived the reset, the A would be taken as its option and refused
  // instead of being handed on.
  EXPECT_EQ(rig.Feed("A"), "A");
  // The next host's offer is answered afresh, and the size goes only after its DO NAWS.
  rig.terminal.columns = 100;
  // The width has changed, but the reset turned the size option off. The reply checked two lines
  // below holds only the echo answer, which shows that no size went out.
  rig.telnet.SendWindowSizeIfChanged(rig.replies);
  EXPECT_EQ(rig.Feed(Bytes({kIac, kWill, kEcho})), "");
  EXPECT_EQ(rig.TakeSent(), Bytes({kIac, kDo, kEcho}));
  rig.telnet.Reset(TelnetPolicy::RefuseAll);
  rig.Feed(Bytes({kIac, kWill, kEcho}));
  // The same offer that was just accepted is now refused, so the policy given to Reset replaces
  // the earlier one.
  EXPECT_EQ(rig.TakeSent(), Bytes({kIac, kDont, kEcho}));
}

TEST(TelnetLayer, TheWindowSizeIsSentAgainWhenItChanges) {
  TelnetRig rig;
  rig.telnet.SendWindowSizeIfChanged(rig.replies);
  EXPECT_EQ(rig.TakeSent(), "") << "no size before the host asked for it";
  rig.Feed(Bytes({kIac, kDo, kNaws}));
  EXPECT_EQ(rig.TakeSent(), Bytes({kIac, kWill, kNaws}) + kWindowSize80x24);
  rig.telnet.SendWindowSizeIfChanged(rig.replies);
  EXPECT_EQ(rig.TakeSent(), "") << "the same size is not sent again";
  // Both dimensions change before the next call, and one message carries them together. The layer
  // compares with the size it last sent, so the repeated call after it stays silent.
  rig.terminal.columns = 132;
  rig.terminal.lines = 30;
  rig.telnet.SendWindowSizeIfChanged(rig.replies);
  EXPECT_EQ(rig.TakeSent(), Bytes({kIac, kSb, kNaws, 0, 132, 0, 30, kIac, kSe}));
  rig.telnet.SendWindowSizeIfChanged(rig.replies);
  EXPECT_EQ(rig.TakeSent(), "");
  rig.Feed(Bytes({kIac, kDont, kNaws}));
  EXPECT_EQ(rig.TakeSent(), Bytes({kIac, kWont, kNaws}));
  // A new size alone is not enough: the option must also be on, and the host has just turned it
  // off.
  rig.terminal.columns = 40;
  rig.telnet.SendWindowSizeIfChanged(rig.replies);
  EXPECT_EQ(rig.TakeSent(), "") << "not after the host said DONT";
}

TEST(TelnetLayer, AByte255InTheWindowSizeIsDoubled) {
  const struct {
    int columns;
    int lines;
    std::string sent;
  } kCases[] = {
      {255, 24, Bytes({kIac, kSb, kNaws, 0, kIac, kIac, 0, 24, kIac, kSe})},
      {80, 255, Bytes({kIac, kSb, kNaws, 0, 80, 0, kIac, kIac, kIac, kSe})},
      {256, 200, Bytes({kIac, kSb, kNaws, 1, 0, 0, 200, kIac, kSe})},
      {0xFFFF, 0x1FF, Bytes({kIac, kSb, kNaws, kIac, kIac, kIac, kIac, 1, kIac, kIac, kIac, kSe})},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.lines));
    TelnetRig rig;
    rig.terminal.columns = c.columns;
    rig.terminal.lines = c.lines;
    rig.Feed(Bytes({kIac, kDo, kNaws}));
    EXPECT_EQ(rig.TakeSent(), Bytes({kIac, kWill, kNaws}) + c.sent);
  }
}

TEST(TelnetLayer, TheTerminalTypeIsTheOneInForceWhenTheHostAsks) {
  TelnetRig rig;
  const std::string send = Bytes({kIac, kSb, kTtype, 1, kIac, kSe});
  // Builds the expected answer: the 0 marks a reply that carries the name, as the 1 in the request
  // asks for it.
  const auto is = [](const std::string& name) {
    return Bytes({kIac, kSb, kTtype, 0}) + name + Bytes({kIac, kSe});
  };
  rig.Feed(Bytes({kIac, kDo, kTtype}));
  // Throws away the acceptance of the option, so that the checks below see only the names.
  rig.TakeSent();
  // The name changes without a new DO, and the next request must already get the new one, so it is
  // looked up for each answer and not kept from the negotiation.
  rig.terminal.name = "VT52";
  rig.Feed(send);
  EXPECT_EQ(rig.TakeSent(), is("VT52"));
  rig.terminal.name = "DUMB";
  rig.Feed(send);
  EXPECT_EQ(rig.TakeSent(), is("DUMB"));
  rig.terminal.name = std::string(50, 'N');
  rig.Feed(send);
  EXPECT_EQ(rig.TakeSent(), is(std::string(40, 'N'))) << "cut to 40 characters";
}

TEST(TelnetLayer, WithoutATerminalTheTypeIsUnknownAndTheSize80x24) {
  NetTrace trace(nullptr);
  // Neither SetTerminal nor Reset is called, so this also shows that a new layer negotiates from
  // the start: it answers WILL to both requests, with fixed values in place of the terminal's.
  TelnetLayer telnet(trace);
  ReplyRecorder replies;
  for (const int b : {kIac, kDo, kTtype, kIac, kSb, kTtype, 1, kIac, kSe, kIac, kDo, kNaws}) {
    telnet.HandleRead(static_cast<std::uint8_t>(b), replies);
  }
  EXPECT_EQ(replies.sent, Bytes({kIac, kWill, kTtype, kIac, kSb, kTtype, 0}) + "UNKNOWN" +
                              Bytes({kIac, kSe, kIac, kWill, kNaws}) + kWindowSize80x24);
}

}  // namespace
}  // namespace zel
