// The wire format: what a writer makes a reader gives back whole, however the bytes are cut;
// a stream that is not the format fails at once with the refusal to answer, without being
// kept; the limits hold.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ipc/ipc_protocol.h"

namespace zel {

// A request in a failure message: its header without the data, which may be large.
void PrintTo(const IpcRequest& r, std::ostream* out) {
  *out << VerbWord(r.verb) << " " << r.topic << " " << r.item << " (" << r.data.size()
       << " bytes)";
}

namespace {

// Feeds the bytes in pieces of the given size; the requests read, then the reader's state.
std::vector<IpcRequest> ReadRequests(IpcRequestReader& reader, const std::string& bytes,
                                     std::size_t piece) {
  std::vector<IpcRequest> requests;
  for (std::size_t at = 0; at < bytes.size() && reader.State() != IpcReadState::Failed;) {
    std::string_view chunk = std::string_view(bytes).substr(at, piece);
    while (!chunk.empty() && reader.State() == IpcReadState::Partial) {
      const std::size_t used = reader.Feed(chunk);
      chunk.remove_prefix(used);
      at += used;
      if (reader.State() == IpcReadState::Complete) requests.push_back(reader.Take());
    }
  }
  return requests;
}

class RequestRoundTrip : public testing::TestWithParam<IpcRequest> {};

TEST_P(RequestRoundTrip, ReadsBackWholeInAnyPieces) {
  const IpcRequest& request = GetParam();
  const std::string bytes = FormatRequest(request) + FormatRequest(request);
  for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, bytes.size()}) {
    SCOPED_TRACE(piece);
    IpcRequestReader reader;
    const std::vector<IpcRequest> read = ReadRequests(reader, bytes, piece);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0], request);
    EXPECT_EQ(read[1], request);
    EXPECT_FALSE(reader.Started());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Requests, RequestRoundTrip,
    testing::Values(IpcRequest{IpcVerb::Connect, "ZelScript", "-", ""},
                    IpcRequest{IpcVerb::Execute, "ZelScript", "-", "SEND a\r\nSEND b\r\nSEND c"},
                    IpcRequest{IpcVerb::Poke, "ZelScript", "AddZelScript", "BEEP\n"},
                    IpcRequest{IpcVerb::Request, "other", "AddZelScript", ""},
                    IpcRequest{IpcVerb::Execute, "ZelScript", "-",
                               std::string("\xE5\xE4\xF6 \x01\n\xFF", 8)},
                    IpcRequest{IpcVerb::Execute, "ZelScript", "-", std::string(kIpcMaxData, 'x')}),
    [](const testing::TestParamInfo<IpcRequest>& param) {
      return std::string(VerbWord(param.param.verb)) + std::to_string(param.index);
    });

TEST(IpcFormat, TheHeaderIsTheDocumentedLine) {
  EXPECT_EQ(FormatRequest({IpcVerb::Execute, "ZelScript", "-", "BEEP"}),
            "ZELIPC/1 EXECUTE ZelScript - 4\nBEEP");
  EXPECT_EQ(FormatAnswer({IpcStatus::Ok, "OK"}), "ZELIPC/1 OK 2\nOK");
  EXPECT_EQ(FormatAnswer({IpcStatus::Busy, ""}), "ZELIPC/1 BUSY 0\n");
}

TEST(IpcFormat, AHeaderMayEndWithCarriageReturnAndLineFeed) {
  IpcRequestReader reader;
  reader.Feed("ZELIPC/1 EXECUTE ZelScript - 4\r\nBEEP");
  ASSERT_EQ(reader.State(), IpcReadState::Complete);
  EXPECT_EQ(reader.Take().data, "BEEP");
}

struct BadStream {
  const char* name;
  std::string bytes;
  IpcStatus status;
};

void PrintTo(const BadStream& c, std::ostream* out) { *out << c.name; }

class BadRequestStream : public testing::TestWithParam<BadStream> {};

TEST_P(BadRequestStream, FailsWithItsRefusal) {
  IpcRequestReader reader;
  ReadRequests(reader, GetParam().bytes, 1);
  ASSERT_EQ(reader.State(), IpcReadState::Failed);
  EXPECT_EQ(reader.Failure().status, GetParam().status);
  EXPECT_FALSE(reader.Failure().data.empty()) << "a refusal says why";
  EXPECT_EQ(reader.Feed("ZELIPC/1 CONNECT ZelScript - 0\n"), 0u) << "a failed stream stays failed";
}

INSTANTIATE_TEST_SUITE_P(
    Streams, BadRequestStream,
    testing::Values(
        BadStream{"AnotherProtocol", "GET / HTTP/1.1\r\n", IpcStatus::BadRequest},
        BadStream{"AnotherVersion", "ZELIPC/2 EXECUTE ZelScript - 0\n", IpcStatus::Version},
        BadStream{"NoVersion", "ZELIPC/ EXECUTE ZelScript - 0\n", IpcStatus::BadRequest},
        BadStream{"TooMuchData", "ZELIPC/1 EXECUTE ZelScript - 65537\n", IpcStatus::TooLarge},
        BadStream{"TenMegabytes", "ZELIPC/1 EXECUTE ZelScript - 10485760\n", IpcStatus::TooLarge},
        BadStream{"ElevenDigitLength", "ZELIPC/1 EXECUTE ZelScript - 00000000001\n",
                  IpcStatus::BadRequest},
        BadStream{"LengthNotANumber", "ZELIPC/1 EXECUTE ZelScript - 1e3\n", IpcStatus::BadRequest},
        BadStream{"VerbInLowerCase", "ZELIPC/1 execute ZelScript - 0\n", IpcStatus::BadRequest},
        BadStream{"UnknownVerb", "ZELIPC/1 DELETE ZelScript - 0\n", IpcStatus::BadRequest},
        BadStream{"NoItem", "ZELIPC/1 EXECUTE ZelScript 0\n", IpcStatus::BadRequest},
        BadStream{"TwoBlanks", "ZELIPC/1 EXECUTE  ZelScript - 0\n", IpcStatus::BadRequest},
        BadStream{"TrailingBlank", "ZELIPC/1 EXECUTE ZelScript - 0 \n", IpcStatus::BadRequest},
        BadStream{"NulInTheHeader", std::string("ZELIPC/1 EXECUTE Zel\0 - 0\n", 26),
                  IpcStatus::BadRequest},
        BadStream{"CarriageReturnInside", "ZELIPC/1 EXECUTE Zel\rScript - 0\n",
                  IpcStatus::BadRequest},
        BadStream{"TopicTooLong", "ZELIPC/1 EXECUTE " + std::string(65, 'T') + " - 0\n",
                  IpcStatus::BadRequest},
        BadStream{"EndlessHeader", "ZELIPC/1 EXECUTE " + std::string(300, 'T'),
                  IpcStatus::BadRequest},
        BadStream{"EmptyLine", "\n", IpcStatus::BadRequest}));

TEST(IpcFormat, GarbageFailsAtItsFirstByteWhateverFollows) {
  IpcRequestReader reader;
  const std::string flood(10 * 1024 * 1024, 'x');
  EXPECT_EQ(reader.Feed(flood), 1u);
  EXPECT_EQ(reader.State(), IpcReadState::Failed);
}

TEST(IpcFormat, AHeaderOfTheLimitIsReadAndOneByteMoreIsNot) {
  const std::string head = "ZELIPC/1 EXECUTE ZelScript ";
  const std::string tail = " 0\n";
  const std::string item(kIpcMaxHeader - head.size() - tail.size(), 'i');
  // The item is longer than a name may be, so the header is refused for that, not its size.
  IpcRequestReader atLimit;
  atLimit.Feed(head + item + tail);
  EXPECT_EQ(atLimit.Failure().data, "malformed topic or item");
  IpcRequestReader over;
  over.Feed(head + item + "i" + tail);
  EXPECT_EQ(over.Failure().data, "a header line is at most 256 bytes");
}

TEST(IpcFormat, ReadingStopsAtTheEndOfARequest) {
  IpcRequestReader reader;
  const std::string first = FormatRequest({IpcVerb::Execute, "ZelScript", "-", "ONE"});
  EXPECT_EQ(reader.Feed(first + "ZELIPC/1 ..."), first.size());
  EXPECT_EQ(reader.State(), IpcReadState::Complete);
}

TEST(IpcFormat, AnAnswerReadsBackAndAnUnknownStatusFails) {
  IpcAnswerReader reader;
  reader.Feed(FormatAnswer({IpcStatus::NoTopic, "the topic served is ZelScript"}));
  ASSERT_EQ(reader.State(), IpcReadState::Complete);
  EXPECT_EQ(reader.Take(), (IpcAnswer{IpcStatus::NoTopic, "the topic served is ZelScript"}));
  reader.Feed("ZELIPC/1 MAYBE 0\n");
  EXPECT_EQ(reader.State(), IpcReadState::Failed);
  reader.Reset();
  reader.Feed("ZELIPC/1 OK 0\n");
  EXPECT_EQ(reader.State(), IpcReadState::Complete);
}

struct LinesCase {
  const char* name;
  std::string data;
  std::vector<std::string> lines;
};

void PrintTo(const LinesCase& c, std::ostream* out) { *out << c.name; }

class IpcLines : public testing::TestWithParam<LinesCase> {};

TEST_P(IpcLines, SplitAtEveryLineEnd) {
  EXPECT_EQ(SplitIpcLines(GetParam().data), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Data, IpcLines,
    testing::Values(LinesCase{"Empty", "", {}},
                    LinesCase{"OneWithoutEnd", "BEEP", {"BEEP"}},
                    LinesCase{"OneWithEnd", "BEEP\r\n", {"BEEP"}},
                    LinesCase{"EveryEnd", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
                    LinesCase{"EmptyLinesKept", "\n\r\n", {"", ""}},
                    LinesCase{"CarriageReturnsApart", "a\r\rb", {"a", "", "b"}}),
    [](const testing::TestParamInfo<LinesCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace zel
