#include "comm/telnet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comm/data_dump.h"

namespace zel {
namespace {

struct ReplyRecorder final : TelnetReplies {
  void SendOptionReply(std::uint8_t verb, std::uint8_t option) override {
    sent += {static_cast<char>(255), static_cast<char>(verb), static_cast<char>(option)};
  }
  std::string sent;
};

struct TelnetCase {
  const char* name;
  std::string input;
  std::string delivered;  // the non-zero bytes handed on
  std::string replies;
};

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (const int v : values) s.push_back(static_cast<char>(v));
  return s;
}

TEST(TelnetLayer, RefusesEveryOptionPassesDataAndDropsOtherCommands) {
  const std::vector<TelnetCase> cases = {
      {"DO is refused with WONT", Bytes({255, 253, 24}), "", Bytes({255, 252, 24})},
      {"DO 0 too", Bytes({255, 253, 0}), "", Bytes({255, 252, 0})},
      {"WILL is refused with DONT", Bytes({255, 251, 1}), "", Bytes({255, 254, 1})},
      {"DONT gets no answer", Bytes({255, 254, 3}), "", ""},
      {"WONT gets no answer", Bytes({255, 252, 3}), "", ""},
      {"IAC IAC is one data byte", Bytes({'a', 255, 255, 'b'}), Bytes({'a', 255, 'b'}), ""},
      {"subnegotiation bytes arrive as data", Bytes({255, 250, 24, 1, 255, 240}),
       Bytes({24, 1}), ""},
      {"NOP and GA are dropped", Bytes({'x', 255, 241, 255, 249, 'y'}), "xy", ""},
      {"the option byte after DO is never data", Bytes({255, 253, 255, 'z'}), "z",
       Bytes({255, 252, 255})},
      {"the byte after WONT is skipped even when it is IAC", Bytes({255, 252, 255, 'q'}), "q",
       ""},
      {"negotiation inside text", Bytes({'l', 255, 251, 3, 'o', 255, 253, 31, 'g'}), "log",
       Bytes({255, 254, 3, 255, 252, 31})},
  };
  for (const TelnetCase& c : cases) {
    NetTrace trace(nullptr);
    TelnetLayer telnet(trace);
    ReplyRecorder replies;
    std::string delivered;
    for (const char b : c.input) {
      const std::uint8_t out = telnet.HandleRead(static_cast<std::uint8_t>(b), replies);
      if (out != 0) delivered.push_back(static_cast<char>(out));
    }
    EXPECT_EQ(delivered, c.delivered) << c.name;
    EXPECT_EQ(replies.sent, c.replies) << c.name;
  }
}

TEST(TelnetLayer, ConsumedBytesComeBackAsZeroOneForOne) {
  NetTrace trace(nullptr);
  TelnetLayer telnet(trace);
  ReplyRecorder replies;
  std::vector<int> out;
  for (const int b : std::initializer_list<int>{'a', 255, 253, 1, 'b'}) {
    out.push_back(telnet.HandleRead(static_cast<std::uint8_t>(b), replies));
  }
  EXPECT_EQ(out, (std::vector<int>{'a', 0, 0, 0, 'b'}));
}

TEST(TelnetLayer, ResetForgetsAHalfCommand) {
  NetTrace trace(nullptr);
  TelnetLayer telnet(trace);
  ReplyRecorder replies;
  telnet.HandleRead(255, replies);
  telnet.HandleRead(253, replies);
  telnet.Reset();
  EXPECT_EQ(telnet.HandleRead('A', replies), 'A');
  EXPECT_EQ(replies.sent, "");
}

}  // namespace
}  // namespace zel
