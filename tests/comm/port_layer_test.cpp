#include "comm/port_layer.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "comm/port_rig.h"
#include "support/fixed_telnet_terminal.h"
#include "support/pending_keys.h"

namespace zel {
namespace {

using test::PortEventMessage;
using test::PortRig;

// Takes ints so that values above 127 and zeros can be listed without casts or escape sequences;
// each is narrowed to one char.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (const int v : values) s.push_back(static_cast<char>(v));
  return s;
}

// Recording and play-back hooks that keep what they are given and play scripted lines.
struct ScriptedHooks final : HostDataHooks {
  bool PlayingBack() const override { return playing; }
  // Running out of lines also clears playing, so the port's next question finds play-back over and
  // it can turn to the line. An empty string in lines is still a line and returns true.
  bool NextPlaybackLine(std::string* line) override {
    if (lines.empty()) {
      playing = false;
      return false;
    }
    *line = lines.front();
    lines.erase(lines.begin());
    return true;
  }
  bool Recording() const override { return recording; }
  // Keeps the byte exactly as the port hands it over, which lets a test see the form in which CR
  // and LF are recorded.
  void RecordByte(std::uint8_t byte) override { recorded.push_back(static_cast<char>(byte)); }

  bool playing = false;
  std::vector<std::string> lines;
  bool recording = false;
  std::string recorded;
};

// Inherits the rig, so port, devices, settings, fake and the dialogs are plain names in the tests.
// GoogleTest makes a new fixture for each test, so no state carries over.
class PortLayerTest : public ::testing::Test, protected PortRig {
 protected:
  // Expects a byte to be waiting. If there is none the test is marked failed but goes on, with 0
  // as the result.
  std::uint8_t Read() {
    std::uint8_t byte = 0;
    EXPECT_EQ(port.ReadChar(&byte), kPortOk);
    return byte;
  }
  // The dump's lines of the network's events, in order.
  std::vector<std::string> DumpEventLines() {
    // A line counts once its newline has been written, so unfinished text at the end is left out.
    // The test rfind(prefix, 0) == 0 means that the line starts with the prefix.
    std::vector<std::string> out;
    std::size_t start = 0;
    const std::string& dump = files["ZelDump"];
    for (std::size_t end = dump.find('\n'); end != std::string::npos;
         start = end + 1, end = dump.find('\n', start)) {
      const std::string line = dump.substr(start, end - start);
      if (line.rfind("Net: ", 0) == 0 || line.rfind("DoUser", 0) == 0) out.push_back(line);
    }
    return out;
  }
  // The added newline ties the match to the end of a line but not to its start. Indexing files
  // creates an empty entry when the trace does not exist, so a test that counts entries must do so
  // first.
  bool TraceHas(const std::string& line) {
    return files["NetDump"].find(line + "\n") != std::string::npos;
  }
};

// ---------------------------------------------------------------- injected input and counts

TEST_F(PortLayerTest, InjectedTextReadsBackWithFaAsCrAndFbAsLf) {
  port.InjectInput(Bytes({'o', 'k', 0xFA, 0xFB}));
  EXPECT_EQ(port.Available(), 4);
  EXPECT_EQ(ReadAll(), "ok\r\n");
  EXPECT_FALSE(port.LastByteFromLine());
  // The record of seen bytes holds the translated value: CR is marked as seen, and the 0xFA that
  // stood for it is not.
  EXPECT_TRUE(port.ReceivedSeen('\r'));
  EXPECT_FALSE(port.ReceivedSeen(0xFA));
  EXPECT_EQ(port.ReceivedCount(), 4u);
  EXPECT_TRUE(port.hostActivity);
}

// The user's text is kept whole however long it is; what a host's line injects goes in only
// while fewer than 255 bytes wait, so that a host cannot grow it without end.
TEST_F(PortLayerTest, InjectedTextIsTheUsersWholeAndTheHostsWithinItsBound) {
  EXPECT_EQ(port.InjectInput(std::string(200, 'a')), 0u);
  EXPECT_EQ(port.InjectInput(std::string(100, 'b')), 0u);
  port.InjectChar('c');
  EXPECT_EQ(port.InjectInput("host", true), 4u);
  EXPECT_FALSE(port.InjectCommand("Q", true));
  EXPECT_EQ(ReadAll(), std::string(200, 'a') + std::string(100, 'b') + "c");
  EXPECT_EQ(port.InjectInput(std::string(300, 'h'), true), 45u);
  EXPECT_EQ(port.Injected().Size(), 255u);
}

// A command stands where it was injected: the text before it is read first, ReadChar never
// delivers it as bytes, and the receive path takes it whole (even while the text waits
// behind a host's command, it is not held when it is next).
TEST_F(PortLayerTest, TheProgramsOwnCommandsStandInTheirPlaceAndAreNeverRead) {
  ASSERT_TRUE(OpenNetwork(2000));
  HostSends("L");
  port.InjectInput("ab");
  ASSERT_TRUE(port.InjectCommand("WS 5", false));
  port.InjectInput("cd");
  EXPECT_EQ(port.Available(), 2);
  EXPECT_FALSE(port.TakeInjectedCommand());
  EXPECT_EQ(Read(), 'a');
  EXPECT_EQ(Read(), 'b');
  std::uint8_t byte = 0;
  EXPECT_EQ(port.ReadChar(&byte), kPortNothingWaiting) << "not the line's byte before it";
  EXPECT_TRUE(port.InjectedInputWaiting());
  port.HoldInjectedInput(true);
  const std::optional<InjectedCommand> command = port.TakeInjectedCommand();
  ASSERT_TRUE(command);
  EXPECT_EQ(command->text, "WS 5");
  EXPECT_FALSE(command->fromHost);
  EXPECT_EQ(ReadAll(), "L") << "held: only the line's bytes";
  port.HoldInjectedInput(false);
  EXPECT_EQ(ReadAll(), "cd");
  EXPECT_FALSE(port.InjectedInputWaiting());
}

TEST_F(PortLayerTest, InjectedBytesAreNotDumpedRecordedNorTelnetProcessed) {
  ASSERT_TRUE(OpenNetwork(23));
  ScriptedHooks hooks;
  hooks.recording = true;
  port.SetHostDataHooks(&hooks);
  port.ToggleDump();
  port.InjectInput(Bytes({255, 253, 1, 'x'}));
  EXPECT_EQ(ReadAll(), Bytes({255, 253, 1, 'x'}));
  EXPECT_EQ(devices.peer.sent, "");
  EXPECT_EQ(hooks.recorded, "");
  port.ToggleDump();
  // The total line is preceded by a newline even when nothing was dumped, and the four injected
  // bytes are not in the total, although ReceivedCount below includes them.
  EXPECT_EQ(files["ZelDump"], "\nL\xE4ste totalt 0 tecken\n");
  EXPECT_EQ(port.ReceivedCount(), 4u);
}

TEST_F(PortLayerTest, LineBytesAreDumpedRecordedAndMarkedAsFromTheLine) {
  ASSERT_TRUE(OpenNetwork(2000));
  ScriptedHooks hooks;
  hooks.recording = true;
  port.SetHostDataHooks(&hooks);
  port.ToggleDump();
  HostSends("a\r\n");
  EXPECT_EQ(port.Available(), 3);
  EXPECT_EQ(Read(), 'a');
  EXPECT_TRUE(port.LastByteFromLine());
  EXPECT_EQ(ReadAll(), "\r\n");
  // CR and LF are recorded as 0xFA and 0xFB, the same two codes that injected text uses, so a
  // recorded line can be played back unchanged.
  EXPECT_EQ(hooks.recorded, Bytes({'a', 0xFA, 0xFB}));
  port.ToggleDump();
  EXPECT_NE(files["ZelDump"].find("a<cr>\n<lf>"), std::string::npos);
}

TEST_F(PortLayerTest, ReadingAnEmptyLineChangesNothing) {
  ASSERT_TRUE(OpenNetwork(2000));
  std::uint8_t byte = 'q';
  EXPECT_EQ(port.ReadChar(&byte), kPortNothingWaiting);
  // A failed read must leave the caller's byte alone; the q put there beforehand would show an
  // overwrite.
  EXPECT_EQ(byte, 'q');
  EXPECT_EQ(port.ReceivedCount(), 0u);
  EXPECT_FALSE(port.hostActivity);
  EXPECT_FALSE(port.ReceivedSeen(0));
}

TEST_F(PortLayerTest, ReceivedCountStopsAt524287) {
  // Injected input holds at most 255 bytes, so the loop reads after each block of 200. With the
  // limit at 524287 it makes 2623 rounds, or 524600 bytes. The limit is not a multiple of 200, so
  // the count must be cut in the middle of a block: 2621 blocks give 524200, and the next adds 87.
  for (std::uint32_t i = 0; i < PortLayer::kMaxReceivedCount + 300; i += 200) {
    port.InjectInput(std::string(200, 'z'));
    ReadAll();
  }
  EXPECT_EQ(port.ReceivedCount(), 524287u);
  port.ResetReceivedCount();
  EXPECT_EQ(port.ReceivedCount(), 0u);
}

TEST_F(PortLayerTest, ReceivedSeenIsClearedByEveryOpen) {
  port.InjectInput("A");
  ReadAll();
  ASSERT_TRUE(port.ReceivedSeen('A'));
  ASSERT_TRUE(OpenNetwork(2000));
  EXPECT_FALSE(port.ReceivedSeen('A'));
}

TEST_F(PortLayerTest, CountInBufferLooksAtTheUnreadBytesWithinItsLimits) {
  ASSERT_TRUE(OpenNetwork(2000));
  HostSends("x\na\nb\nc\n");
  port.Available();
  EXPECT_EQ(Read(), 'x');
  // After x is read, seven bytes remain: LF a LF b LF c LF. The second argument limits how many
  // bytes are looked at, and the third how many matches are counted; 0 means no limit. Three bytes
  // hold two LFs, and a cap of two stops at two of the four.
  EXPECT_EQ(port.CountInBuffer('\n', 0, 0), 4);
  EXPECT_EQ(port.CountInBuffer('\n', 0, 2), 2);
  EXPECT_EQ(port.CountInBuffer('\n', 3, 0), 2);
  EXPECT_EQ(port.CountInBuffer('q', 0, 0), 0);
}

TEST_F(PortLayerTest, PlaybackLinesReadBackBeforeTheLineAndItsEndIsNothingWaiting) {
  ASSERT_TRUE(OpenNetwork(2000));
  ScriptedHooks hooks;
  hooks.playing = true;
  hooks.lines = {Bytes({'h', 'i', 0xFA}), "", Bytes({'!', 0xFB})};
  port.SetHostDataHooks(&hooks);
  devices.peer.incoming = {'L'};
  EXPECT_EQ(Read(), 'h');
  EXPECT_EQ(port.Available(), 2);
  EXPECT_EQ(Read(), 'i');
  EXPECT_EQ(Read(), '\r');
  EXPECT_EQ(Read(), '!') << "an empty line delivers nothing";
  EXPECT_EQ(Read(), '\n');
  std::uint8_t byte = 0;
  EXPECT_EQ(port.ReadChar(&byte), kPortNothingWaiting);  // the end
  EXPECT_FALSE(hooks.playing);
  EXPECT_EQ(ReadAll(), "L");
}

// Played bytes are the host's once more: they count as received and as from the line (a
// marked command among them runs as the host's), they are offered as runs, and the line's
// own bytes wait behind them; the dump does not see them.
TEST_F(PortLayerTest, PlayedBytesCountAsHostDataAndComeAsRuns) {
  ASSERT_TRUE(OpenNetwork(2000));
  ScriptedHooks hooks;
  hooks.playing = true;
  hooks.lines = {Bytes({'a', 'b', 0xFA, 0xFB, 'c'}), "x\ny"};
  port.SetHostDataHooks(&hooks);
  port.ToggleDump();
  HostSends("L");
  port.hostActivity = false;
  const std::span<const std::uint8_t> run = port.PeekRun();
  ASSERT_EQ(std::string(run.begin(), run.end()), "ab\r\nc");
  EXPECT_EQ(port.CountInBuffer('\n', 0, 0), 1);
  port.TakeRun(3);
  EXPECT_TRUE(port.LastByteFromLine());
  EXPECT_TRUE(port.hostActivity);
  EXPECT_TRUE(port.ReceivedSeen('\r'));
  EXPECT_EQ(port.ReceivedCount(), 3u);
  EXPECT_EQ(Read(), '\n');
  EXPECT_EQ(Read(), 'c');
  EXPECT_EQ(ReadAll(), "x\ny");
  EXPECT_FALSE(hooks.playing);
  EXPECT_EQ(ReadAll(), "L") << "the line's bytes after the played ones";
  port.ToggleDump();
  EXPECT_EQ(files["ZelDump"].find('x'), std::string::npos);
}

TEST_F(PortLayerTest, StoppedPlaybackGivesUpWhatItHadNotDelivered) {
  ASSERT_TRUE(OpenNetwork(2000));
  ScriptedHooks hooks;
  hooks.playing = true;
  hooks.lines = {"played"};
  port.SetHostDataHooks(&hooks);
  HostSends("L");
  EXPECT_EQ(Read(), 'p');
  hooks.playing = false;
  EXPECT_EQ(ReadAll(), "L");
}

// ---------------------------------------------------------------- sending

TEST_F(PortLayerTest, CollectedOutputGoesToPendingKeysWhole) {
  ASSERT_TRUE(OpenNetwork(2000));
  port.collectOutput = true;
  port.WriteString(std::string(300, 'k'));
  port.Flush();
  EXPECT_EQ(port.pendingKeys, std::string(300, 'k'));
  EXPECT_EQ(devices.peer.sent, "");
}

TEST_F(PortLayerTest, AHostsKeysGoInWhileFewerThan255Wait) {
  port.AppendPendingKeys(std::string(250, 'u'));
  EXPECT_EQ(port.AppendHostPendingKeys("0123456789"), 5u);
  EXPECT_EQ(port.pendingKeys, std::string(250, 'u') + "01234");
  EXPECT_EQ(port.AppendHostPendingKeys("x"), 1u);
  port.AppendPendingKeys(std::string(5000, 'u'));
  EXPECT_EQ(port.pendingKeys.size(), 5255u) << "the user's keys are kept whole";
  EXPECT_FALSE(port.RoomForScriptKeys());
}

// The bytes a key pressed by a host's line sends wait as ESC, kHostByteCode and the byte: the
// limit leaves such a byte out whole rather than cut it (its ESC would go alone).
TEST_F(PortLayerTest, AHostsKeyBytesAreNotCutAtTheLimit) {
  const std::string keys = "ab" + test::HostBytesPending("\x04");
  const struct {
    std::size_t before;  // the keys waiting
    std::size_t taken;   // of "ab" and the marked byte
  } kCases[] = {{250, 5}, {251, 2}, {252, 2}, {253, 2}, {254, 1}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.before);
    port.pendingKeys = std::string(c.before, 'u');
    EXPECT_EQ(port.AppendHostPendingKeys(keys), keys.size() - c.taken);
    EXPECT_EQ(port.pendingKeys.substr(c.before), keys.substr(0, c.taken));
  }
}

TEST_F(PortLayerTest, IacIsDoubledOnTelnetAndSentOnceOnRawTcp) {
  ASSERT_TRUE(OpenNetwork(23));
  EXPECT_EQ(port.Mode(), ConnectionMode::Telnet);
  // 255 is the Telnet command byte IAC, so as data it must be sent twice or the host would take
  // the b after it for a command. Port 23 selects Telnet; on 2323 the same three bytes go out
  // unchanged.
  port.WriteString(Bytes({'a', 255, 'b'}));
  port.Flush();
  EXPECT_EQ(devices.peer.sent, Bytes({'a', 255, 255, 'b'}));

  devices.peer.sent.clear();
  ASSERT_TRUE(OpenNetwork(2323));
  EXPECT_EQ(port.Mode(), ConnectionMode::RawTcp);
  port.WriteString(Bytes({'a', 255, 'b'}));
  port.Flush();
  EXPECT_EQ(devices.peer.sent, Bytes({'a', 255, 'b'}));
}

TEST_F(PortLayerTest, TelnetRequestsAreAnsweredAtOnceAndRawTcpPassesThemAsData) {
  ASSERT_TRUE(OpenNetwork(23));
  // In order: a data byte, DO 24, WILL 1, DONT 3, and a doubled 255 that stands for one data byte.
  // The answers are WILL 24 and DO 1. DONT 3 gets none, since option 3 was not on and nothing
  // changes.
  HostSends(Bytes({'$', 255, 253, 24, 255, 251, 1, 255, 254, 3, 255, 255}));
  std::string data;
  // Zero bytes are left out, so the comparison covers just the dollar sign and the 255 that the
  // host sent as data.
  for (char c : ReadAll()) {
    if (c != 0) data.push_back(c);
  }
  EXPECT_EQ(data, Bytes({'$', 255}));
  EXPECT_EQ(devices.peer.sent, Bytes({255, 251, 24, 255, 253, 1}));

  devices.peer.sent.clear();
  ASSERT_TRUE(OpenNetwork(2323));
  HostSends(Bytes({255, 253, 24}));
  EXPECT_EQ(ReadAll(), Bytes({255, 253, 24}));
  EXPECT_EQ(devices.peer.sent, "");
}

TEST_F(PortLayerTest, TelnetRefuseAllRefusesEveryOptionFromTheNextOpen) {
  settings.telnetRefuseAll = true;
  ASSERT_TRUE(OpenNetwork(23));
  HostSends(Bytes({255, 253, 24, 255, 251, 1, 255, 253, 31}));
  ReadAll();
  // DO is refused with WONT (252) and WILL with DONT (254), which makes three answers of three
  // bytes each.
  EXPECT_EQ(devices.peer.sent, Bytes({255, 252, 24, 255, 254, 1, 255, 252, 31}));

  // The switch is read when the line opens; each open starts every option afresh.
  settings.telnetRefuseAll = false;
  HostSends(Bytes({255, 251, 1}));
  ReadAll();
  // The first nine bytes are the answers checked above. The new one is still a refusal, because
  // this connection opened while the switch was on.
  EXPECT_EQ(devices.peer.sent.substr(9), Bytes({255, 254, 1}));
  devices.peer.sent.clear();
  ASSERT_TRUE(OpenNetwork(23));
  HostSends(Bytes({255, 251, 1}));
  ReadAll();
  EXPECT_EQ(devices.peer.sent, Bytes({255, 253, 1}));
  EXPECT_TRUE(port.Telnet().HostOption(1));
}

TEST_F(PortLayerTest, ABurstOfRequestsIsAnsweredInFewSendsWithoutWaiting) {
  ASSERT_TRUE(OpenNetwork(23));
  constexpr int kRequests = 100000;
  std::string burst;
  std::string answers;
  for (int i = 0; i < kRequests; ++i) {
    burst += Bytes({255, 253, 200});    // DO an option the terminal refuses, each time anew
    answers += Bytes({255, 252, 200});  // WONT
  }
  const std::int64_t start = fake.clock.now;
  HostSends(burst + "END");
  std::string data;
  for (char c : ReadAll()) {
    if (c != 0) data.push_back(c);
  }
  EXPECT_EQ(data, "END");
  EXPECT_EQ(devices.peer.sent, answers);
  EXPECT_EQ(fake.clock.now, start) << "no pause between answers";
  // Sent a block at a time: when 512 bytes wait, and once per received block.
  const std::size_t blocks = (burst.size() + 3) / PortLayer::kReceiveBufferSize + 1;
  EXPECT_LE(static_cast<std::size_t>(devices.peer.sends),
            answers.size() / OutputQueue::kSendBufferSize + blocks);
}

TEST_F(PortLayerTest, TheLineServiceSendsAChangedWindowSizeToATelnetHost) {
  test::FixedTelnetTerminal terminal;
  terminal.name = "VT52";
  port.SetTelnetTerminal(&terminal);
  ASSERT_TRUE(OpenNetwork(23));
  // DO 31 asks for the window size, DO 24 for the terminal type, and the part from 250 to 240
  // requests the type's name. Agreeing to option 31 must send the size at once, as two numbers
  // with the high byte first: 0 80 is 80 columns and 0 24 is 24 rows.
  HostSends(Bytes({255, 253, 31, 255, 253, 24, 255, 250, 24, 1, 255, 240}));
  ReadAll();
  EXPECT_EQ(devices.peer.sent, Bytes({255, 251, 31, 255, 250, 31, 0, 80, 0, 24, 255, 240,
                                      255, 251, 24, 255, 250, 24, 0, 'V', 'T', '5', '2', 255,
                                      240}));
  devices.peer.sent.clear();
  // The size last sent is remembered, so a service call with nothing changed sends nothing. After
  // the change to 132 columns the whole size goes out again, without a new WILL.
  port.ServiceLine();
  EXPECT_EQ(devices.peer.sent, "");
  terminal.columns = 132;
  port.ServiceLine();
  EXPECT_EQ(devices.peer.sent, Bytes({255, 250, 31, 0, 132, 0, 24, 255, 240}));

  // Raw TCP has no Telnet layer: nothing is sent.
  devices.peer.sent.clear();
  ASSERT_TRUE(OpenNetwork(2323));
  terminal.columns = 40;
  port.ServiceLine();
  EXPECT_EQ(devices.peer.sent, "");
}

TEST_F(PortLayerTest, OutputWaitsInThe512ByteBufferUntilFullOrFlushed) {
  ASSERT_TRUE(OpenNetwork(2000));
  // Filling the buffer exactly does not send it. The b that finds no room pushes out the 512
  // bytes, and then waits with the c for Flush.
  port.WriteString(std::string(512, 'a'));
  EXPECT_EQ(devices.peer.sent, "");
  port.WriteString("bc");
  EXPECT_EQ(devices.peer.sent, std::string(512, 'a'));
  port.Flush();
  EXPECT_EQ(devices.peer.sent, std::string(512, 'a') + "bc");
}

TEST_F(PortLayerTest, OutputAHostLeavesUnreadWaitsQueuedAndNoneIsLost) {
  ASSERT_TRUE(OpenNetwork(2000));
  devices.peer.stopReading = true;  // the host stops reading while a script sends
  const std::int64_t start = fake.clock.now;
  std::string lines;
  // The lines add up to 18893 bytes, far more than the 512-byte buffer, so they must be moved to
  // the queue behind it for the writer to go on.
  for (int i = 1; i <= 2000; ++i) {
    const std::string line = "line " + std::to_string(i) + "\r";
    port.WriteString(line);
    port.ServiceLine();
    lines += line;
  }
  EXPECT_EQ(devices.peer.sent, "");
  EXPECT_EQ(fake.clock.now, start) << "sending never waits for the host";
  // It reads again; everything arrives, in order, and in pieces when the host takes less.
  devices.peer.stopReading = false;
  devices.peer.sendLimit = 1000;
  // A single service call must keep sending until the queue is empty: at 1000 bytes a time the
  // 18893 bytes need at least 19 sends.
  port.ServiceLine();
  EXPECT_EQ(devices.peer.sent, lines);
  EXPECT_TRUE(fake.dialogs.shown.empty());
}

// A host that leaves megabytes unread makes the writer wait, with the window alive; each of
// these ends the wait, and nothing written is lost.
struct RoomWaitCase {
  const char* name;
  // Called at each wait with its number, counted from 1. The cases act at the thirtieth, so the
  // time spent waiting is known exactly.
  void (*duringWait)(PortRig& rig, int waits);
  bool waitsForTheHost;  // the wait ends only because the host reads
};
// GoogleTest finds this function by its name and argument types and prints the case's name in
// place of the struct's raw bytes.
void PrintTo(const RoomWaitCase& c, std::ostream* out) { *out << c.name; }

class OutputRoomWaitTest : public ::testing::TestWithParam<RoomWaitCase> {};

TEST_P(OutputRoomWaitTest, TheWriterWaitsUntilTheHostReadsOrTheUserAsksForSomething) {
  PortRig rig;
  ASSERT_TRUE(rig.OpenNetwork(2000));
  rig.devices.peer.stopReading = true;
  const std::string block(OutputQueue::kMaxQueuedOutput, 'q');
  rig.port.WriteString(block);
  const std::int64_t start = rig.fake.clock.now;
  int waits = 0;
  rig.fake.windows.onWait = [&](int) { GetParam().duringWait(rig, ++waits); };
  rig.port.WriteChar('!');
  rig.fake.windows.onWait = nullptr;
  EXPECT_EQ(rig.fake.clock.now - start, 30 * OutputQueue::kRoomWaitMs);
  EXPECT_EQ(rig.devices.peer.sent.empty(), !GetParam().waitsForTheHost);
  rig.devices.peer.stopReading = false;
  rig.port.ServiceLine();
  EXPECT_EQ(rig.devices.peer.sent.size(), block.size() + 1);
  EXPECT_TRUE(rig.devices.peer.sent == block + "!");
  EXPECT_TRUE(rig.fake.dialogs.shown.empty());
}

// The lambdas capture nothing, which lets them convert to the plain function pointer in
// RoomWaitCase. The last argument makes the test names from the case names, so these must be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    PortLayerTest, OutputRoomWaitTest,
    ::testing::Values(
        RoomWaitCase{"TheHostReadsAgain",
                     [](PortRig& rig, int waits) {
                       if (waits == 30) rig.devices.peer.stopReading = false;
                     },
                     true},
        RoomWaitCase{"AKeyIsTyped",
                     [](PortRig& rig, int waits) {
                       if (waits == 30) rig.window.PutKey('x');
                     },
                     false},
        RoomWaitCase{"StopScriptIsPicked",
                     [](PortRig& rig, int waits) {
                       if (waits == 30) rig.window.QueueCommand(110);
                     },
                     false},
        RoomWaitCase{"TheWindowCloses",
                     [](PortRig& rig, int waits) {
                       if (waits == 30) rig.window.SetSessionEnding(true);
                     },
                     false}),
    [](const ::testing::TestParamInfo<RoomWaitCase>& param) { return param.param.name; });

TEST_F(PortLayerTest, OutputAHostTakesNothingOfForAMinuteIsGivenUpAndReported) {
  ASSERT_TRUE(OpenNetwork(2000));
  port.ToggleDump();
  devices.peer.stopReading = true;
  port.WriteString("abc");
  port.ServiceLine();
  // The program does not sleep past the moment it gives up.
  EXPECT_EQ(port.LineServiceDueAt(), fake.clock.now + OutputQueue::kSendStallMs);
  fake.clock.now += OutputQueue::kSendStallMs - 1;
  port.ServiceLine();
  EXPECT_TRUE(fake.dialogs.shown.empty());
  fake.clock.now += 1;
  port.ServiceLine();
  ASSERT_EQ(fake.dialogs.shown.size(), 1u);
  EXPECT_EQ(fake.dialogs.shown[0].caption, "Communication error");
  EXPECT_EQ(fake.dialogs.shown[0].text,
            "Cannot write to output queue: 3 bytes not sent\r\n"
            "WINSOCK error code 10060 (Connection timed out)");
  EXPECT_EQ(port.LineServiceDueAt(), std::nullopt);
  port.ToggleDump();
  EXPECT_NE(files["ZelDump"].find("\nNet: 3 chars not sent\n"), std::string::npos);
  // What comes next is sent when the host reads again.
  devices.peer.stopReading = false;
  port.WriteString("d");
  port.ServiceLine();
  EXPECT_EQ(devices.peer.sent, "d");
}

TEST_F(PortLayerTest, OutputToAConnectionThatFailedIsCountedAndReportedOnce) {
  ASSERT_TRUE(OpenNetwork(2000));
  port.WriteString(std::string(512, 'a'));
  devices.peer.sendError = 10054;
  const std::int64_t start = fake.clock.now;
  // The b finds the buffer full and forces the send that fails. The lost bytes are added up from
  // there: 512, then 1 for b and 2 for cd, which gives the 515 in the message.
  port.WriteChar('b');
  port.WriteString("cd");
  EXPECT_EQ(fake.clock.now, start);
  // Writing shows no box, so a burst of writes cannot raise a row of them. The first service call
  // reports the sum and clears it, and the second has nothing to say.
  EXPECT_TRUE(fake.dialogs.shown.empty());
  port.ServiceLine();
  port.ServiceLine();
  ASSERT_EQ(fake.dialogs.shown.size(), 1u);
  EXPECT_EQ(fake.dialogs.shown[0].caption, "Communication error");
  EXPECT_EQ(fake.dialogs.shown[0].text,
            "Cannot write to output queue: 515 bytes not sent\r\n"
            "WINSOCK error code 10054 (Connection reset by peer)");
}

TEST_F(PortLayerTest, OutputGivenUpAsTheSessionEndsIsToldWithoutHoldingTheEnd) {
  ASSERT_TRUE(OpenNetwork(2000));
  devices.peer.stopReading = true;
  port.WriteString("unsent");
  port.ServiceLine();
  window.SetSessionEnding(true);
  port.Close();
  EXPECT_TRUE(fake.dialogs.shown.empty()) << "no box waits for an answer after the window";
  ASSERT_EQ(fake.dialogs.notices.size(), 1u);
  EXPECT_EQ(fake.dialogs.notices[0].text,
            "Cannot write to output queue: 6 bytes not sent\r\n"
            "WINSOCK error code 10058 (Cannot send after socket shutdown)");
}

TEST_F(PortLayerTest, OutputStillQueuedWhenTheHostClosesIsReportedBeforeTheReconnection) {
  ASSERT_TRUE(OpenNetwork(2000));
  devices.peer.stopReading = true;
  port.WriteString("unsent");
  port.ServiceLine();
  // The close event is posted with the current tag, PumpPending moves it to the port's queue, and
  // DoUser acts on it. The six unsent bytes belong to the old connection and are reported, not
  // carried over.
  fake.windows.PostMessage(PortEventMessage(devices.peer.tag, kLineEventClose));
  window.PumpPending();
  port.DoUser();
  devices.peer.stopReading = false;
  EXPECT_EQ(devices.peer.connects.size(), 2u);
  ASSERT_EQ(fake.dialogs.shown.size(), 1u);
  EXPECT_EQ(fake.dialogs.shown[0].text,
            "Cannot write to output queue: 6 bytes not sent\r\n"
            "WINSOCK error code 10058 (Cannot send after socket shutdown)");
  port.ServiceLine();
  EXPECT_EQ(devices.peer.sent, "") << "the old connection's output is not sent to the new one";
}

TEST_F(PortLayerTest, WritingWithoutAConnectionOrADueReconnectionIsReportedAtOnce) {
  settings.currentPort = kPortNetwork;
  const std::int64_t start = fake.clock.now;
  // There is no open line and no reconnection to wait for, so the byte cannot be kept. The call
  // itself waits for kWriteFailureWaitMs and shows the box, without a service call.
  port.WriteChar('x');
  EXPECT_EQ(fake.clock.now - start, PortLayer::kWriteFailureWaitMs);
  ASSERT_EQ(fake.dialogs.shown.size(), 1u);
  EXPECT_EQ(fake.dialogs.shown[0].text, "Cannot write to output queue\r\nWINSOCK error code 99");
}

// ---------------------------------------------------------------- receiving

TEST_F(PortLayerTest, InputIsReceivedInWholeBuffersOneReceiveEach) {
  ASSERT_TRUE(OpenNetwork(2000));
  port.ToggleDump();
  constexpr std::size_t kBuffer = PortLayer::kReceiveBufferSize;
  std::string sent;
  for (std::size_t i = 0; i < 2 * kBuffer + 1000; ++i) {
    sent.push_back(static_cast<char>('a' + i % 26));
  }
  HostSends(sent);
  EXPECT_EQ(port.Available(), static_cast<int>(kBuffer));
  EXPECT_EQ(ReadAll(), sent);
  port.ToggleDump();
  std::vector<std::string> expected;
  for (const std::size_t block : {kBuffer, kBuffer, std::size_t{1000}}) {
    expected.push_back("Net: read " + std::to_string(block) + " chars");
  }
  std::vector<std::string> lines = DumpEventLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "DoUser: FD_READ event");
  lines.erase(lines.begin());
  EXPECT_EQ(lines, expected);
}

TEST_F(PortLayerTest, WithoutAReadEventTheSocketIsAskedEvery100Ms) {
  ASSERT_TRUE(OpenNetwork(2000));
  EXPECT_EQ(port.Available(), 0);
  // The byte is put straight into the peer, so no read event announces it. The first Available has
  // just asked the socket: at 50 ms it is too soon to ask again, and at 110 ms the byte is found.
  devices.peer.incoming = {'q'};
  fake.clock.now += 50;
  EXPECT_EQ(port.Available(), 0);
  fake.clock.now += 60;
  EXPECT_EQ(port.Available(), 1);
}

// ---------------------------------------------------------------- opening

TEST_F(PortLayerTest, NetworkOpenConnectsToTheHostAndSetsTheModeByPort) {
  // Gives the fake resolver an address for this name. The numeric host further down needs no
  // entry.
  devices.names["mainframe"] = 0x0A000001;
  ASSERT_TRUE(OpenNetwork(23, "mainframe"));
  ASSERT_EQ(devices.peer.connects.size(), 1u);
  EXPECT_EQ(devices.peer.connects[0], std::make_pair(0x0A000001u, 23));
  EXPECT_TRUE(port.IsConnected());
  EXPECT_EQ(port.Mode(), ConnectionMode::Telnet);
  // Opening again while a line is open replaces it, and the mode is chosen afresh: 8023 gives raw
  // TCP although 23 gave Telnet.
  ASSERT_TRUE(OpenNetwork(8023, "127.0.0.1"));
  EXPECT_EQ(devices.peer.connects.back(), std::make_pair(0x7F000001u, 8023));
  EXPECT_EQ(port.Mode(), ConnectionMode::RawTcp);
  EXPECT_EQ(port.Close(), kPortOk);
  EXPECT_EQ(port.Mode(), ConnectionMode::Closed);
}

TEST_F(PortLayerTest, ADumpStartedBeforeTheNetworkOpensTracesTheNetworkToo) {
  settings.currentPort = 1;  // the dump is started from the command line, before the line
  port.ToggleDump();
  // The trace file is not created by the toggle when the current port is serial. The open must
  // notice that the dump is already on and start the trace early enough to catch the name lookup.
  EXPECT_EQ(files.count("NetDump"), 0u);
  devices.names["mainframe"] = 0x0A000001;
  ASSERT_TRUE(OpenNetwork(8023, "mainframe"));
  port.WriteChar('x');
  port.Flush();
  EXPECT_TRUE(TraceHas("net_connect. about to gethostbyname for <mainframe>"));
  EXPECT_TRUE(TraceHas("net_send. Sending 1 characters"));
}

TEST_F(PortLayerTest, TheSocketSendsSmallWritesAtOnce) {
  ASSERT_TRUE(OpenNetwork(23));
  EXPECT_EQ(devices.peer.options[SocketOption::NoDelay], 1);
}

TEST_F(PortLayerTest, NetworkOpenWithoutInitPortClearsTheFiveLineSettings) {
  settings.lineSpeed = 7;
  settings.lineParity = 2;
  settings.lineDataBits = 3;
  settings.lineStopBits = 1;
  settings.lineXon = 1;
  port.initPort = false;
  ASSERT_TRUE(OpenNetwork(2000));
  EXPECT_EQ(settings.lineSpeed, 0u);
  EXPECT_EQ(settings.lineParity, 0);
  EXPECT_EQ(settings.lineDataBits, 0);
  EXPECT_EQ(settings.lineStopBits, 0);
  EXPECT_EQ(settings.lineXon, 0);
  // Speed 0 is displayed as 110, so lineSpeed holds a code and not the rate itself.
  EXPECT_EQ(port.SpeedDisplay(), "110");
}

TEST_F(PortLayerTest, FailedConnectionsAreReportedWithTheirWinsockNumberThenALineIsAskedFor) {
  struct Case {
    const char* host;
    int connectError;
    bool pending;
    const char* text;
  };
  const std::vector<Case> cases = {
      // The host and port, then the number with its words.
      {"nosuchhost", 0, false,
       "Cannot connect to network port nosuchhost:2000\r\nWINSOCK error code 11001 (Host not found)"},
      {"127.0.0.1", 10061, false,
       "Cannot connect to network port 127.0.0.1:2000\r\nWINSOCK error code 10061 (Connection "
       "refused)"},
      {"127.0.0.1", 0, true,
       "Cannot connect to network port 127.0.0.1:2000\r\nWINSOCK error code 10060 (Connection "
       "timed out)"},
  };
  for (const Case& c : cases) {
    // Each case gets its own rig, so the boxes, beeps and dialogs counted below come from a single
    // failure.
    PortRig rig;
    if (c.connectError != 0) rig.devices.peer.connectErrors = {c.connectError};
    // A pending connection neither succeeds nor fails by itself, so the port must end the wait. It
    // reports 10060, and exactly kConnectTimeoutMs have passed.
    rig.devices.peer.connectPending = c.pending;
    const std::int64_t start = rig.fake.clock.now;
    EXPECT_FALSE(rig.OpenNetwork(2000, c.host)) << c.host;
    ASSERT_EQ(rig.fake.dialogs.shown.size(), 1u);
    EXPECT_EQ(rig.fake.dialogs.shown[0].text, c.text);
    // No answer is scripted for the port dialog, which counts as Cancel: it is shown once and the
    // open fails.
    EXPECT_EQ(rig.portDialogs.selectShown, 1);
    EXPECT_GE(rig.fake.windows.beeps, 1);
    EXPECT_FALSE(rig.devices.peer.open);
    if (c.pending) {
      EXPECT_EQ(rig.fake.clock.now - start, NetworkLine::kConnectTimeoutMs);
    }
  }
}

TEST_F(PortLayerTest, TheNetworkButtonAsksForHostAndPort) {
  devices.names["gcos"] = 0x0A000002;
  settings.currentPort = 3;  // missing
  settings.hostName = "old";
  settings.hostPort = 23;
  // Port 3 cannot be opened, which brings up the port dialog. This answer leads on to the host
  // dialog, which must start with the old host and port.
  portDialogs.selectAnswers = {PortDialogs::kNetworkButton};
  portDialogs.hostAnswer = true;
  portDialogs.answerHost = "gcos";
  // The leading space checks that the port text is read as a number even when it is not neatly
  // typed.
  portDialogs.answerPort = " 2323";
  ASSERT_TRUE(port.OpenWithDialogs());
  EXPECT_EQ(portDialogs.shownHost, "old");
  EXPECT_EQ(portDialogs.shownPort, "23");
  EXPECT_EQ(settings.currentPort, kPortNetwork);
  EXPECT_EQ(settings.hostName, "gcos");
  EXPECT_EQ(settings.hostPort, 2323);
  EXPECT_EQ(port.Mode(), ConnectionMode::RawTcp);

  PortRig rig;
  rig.settings.currentPort = 3;
  rig.portDialogs.selectAnswers = {PortDialogs::kNetworkButton};
  EXPECT_FALSE(rig.port.OpenWithDialogs());  // Cancel in the host dialog gives up
}

TEST_F(PortLayerTest, ErrorBoxClipsTheTextAndNamesTheSerialOrWinsockCode) {
  settings.currentPort = kPortNetwork;
  port.ReportError(std::string(90, 'x'), 10054);
  settings.currentPort = 2;
  // The current port decides how a code is worded. On a serial port 9 has its own text and 42
  // falls back to its number; on the network a code without words, such as -1, is shown by number
  // alone.
  port.ReportError(" Error input q (RdChA1)", 9);
  port.ReportError("odd", 42);
  settings.currentPort = kPortNetwork;
  port.ReportError(" Cannot initiate network handling", -1);
  ASSERT_EQ(fake.dialogs.shown.size(), 4u);
  EXPECT_EQ(fake.dialogs.shown[0].text,
            std::string(80, 'x') + "\r\nWINSOCK error code 10054 (Connection reset by peer)");
  EXPECT_EQ(fake.dialogs.shown[1].text, " Error input q (RdChA1)\r\nCOM port open");
  EXPECT_EQ(fake.dialogs.shown[2].text, "odd\r\nerror 42");
  EXPECT_EQ(fake.dialogs.shown[3].text, " Cannot initiate network handling\r\nWINSOCK error code -1");
  for (const auto& box : fake.dialogs.shown) {
    EXPECT_EQ(box.caption, "Communication error");
    EXPECT_EQ(box.buttons, MessageButtons::Ok);
  }
  EXPECT_EQ(fake.windows.beeps, 4);
}

// ---------------------------------------------------------------- events

TEST_F(PortLayerTest, ConnectAndCloseEventsChangeTheConnectionFlag) {
  ASSERT_TRUE(OpenNetwork(2000));
  // With this setting a closed line ends the session and is not opened again, so the tag stays
  // valid for the connect event posted afterwards.
  settings.exitWhenPortClosed = true;
  const std::uint32_t tag = devices.peer.tag;
  fake.windows.PostMessage(PortEventMessage(tag, kLineEventClose));
  window.PumpPending();
  port.DoUser();
  EXPECT_FALSE(port.IsConnected());
  EXPECT_TRUE(listener.endSession);
  fake.windows.PostMessage(PortEventMessage(tag, kLineEventConnect));
  window.PumpPending();
  port.DoUser();
  EXPECT_TRUE(port.IsConnected());
  EXPECT_GE(listener.statusRedraws, 2);
}

// A host that closes the line or resets it: the port layer opens it again, asking for a
// line when that fails; in an unattended run nobody can answer, so the session ends (an
// attended one ends after four failed reconnections after receive errors in a row).
TEST(PortLayerCloseTest, ALostLineThatCannotBeReopenedEndsOnlyAnUnattendedSession) {
  for (const bool reset : {false, true}) {
    for (const bool unattended : {false, true}) {
      SCOPED_TRACE(std::string(reset ? "reset" : "closed") +
                   (unattended ? ", unattended" : ", attended"));
      PortRig rig;
      ASSERT_TRUE(rig.OpenNetwork(2000));
      rig.port.unattended = unattended;
      // Two refusals are lined up, so that a second attempt within the same loss would fail as
      // well.
      rig.devices.peer.connectErrors = {10061, 10061};
      if (reset) {
        rig.devices.peer.receiveError = 10054;
        // Sends no bytes, but still tells the port to read, and that read meets the receive error.
        rig.HostSends("");
        EXPECT_EQ(rig.port.Available(), 0);
      } else {
        rig.fake.windows.PostMessage(PortEventMessage(rig.devices.peer.tag, kLineEventClose));
        rig.window.PumpPending();
        rig.port.DoUser();
      }
      EXPECT_EQ(rig.port.Mode(), ConnectionMode::Closed);
      EXPECT_EQ(rig.listener.endSession, unattended);
    }
  }
}

TEST_F(PortLayerTest, EventsOfAnEarlierConnectionAreIgnored) {
  ASSERT_TRUE(OpenNetwork(2000));
  // Each open gives the socket a new tag. An event still queued for the old socket would otherwise
  // close the new connection.
  const std::uint32_t old = devices.peer.tag;
  ASSERT_TRUE(OpenNetwork(2000));
  ASSERT_NE(devices.peer.tag, old);
  fake.windows.PostMessage(PortEventMessage(old, kLineEventClose));
  window.PumpPending();
  port.DoUser();
  EXPECT_TRUE(port.IsConnected());
  // Both connections come from the two opens above; the stale close event has not caused a third.
  EXPECT_EQ(devices.peer.connects.size(), 2u);
}

TEST_F(PortLayerTest, APeerCloseReconnectsOnceTheBytesAlreadyReceivedAreRead) {
  ASSERT_TRUE(OpenNetwork(2000));
  HostSends("last words");
  EXPECT_EQ(port.Available(), 10);
  EXPECT_EQ(Read(), 'l');
  fake.windows.PostMessage(PortEventMessage(devices.peer.tag, kLineEventClose));
  window.PumpPending();
  port.DoUser();
  // Nine received bytes are still unread, so the close is put off. Reconnecting now would lose
  // them or mix them with the new connection's data. The next DoUser after they are read makes the
  // second connection.
  EXPECT_EQ(devices.peer.connects.size(), 1u);
  EXPECT_EQ(ReadAll(), "ast words");
  port.DoUser();
  EXPECT_EQ(devices.peer.connects.size(), 2u);
  EXPECT_TRUE(port.IsConnected());
  EXPECT_FALSE(listener.endSession);
  EXPECT_EQ(portDialogs.selectShown, 0);
  // The user reads in the terminal what happened, ahead of the new connection's bytes.
  HostSends("login: ");
  EXPECT_EQ(ReadAll(),
            "\r\n[Zel: connection closed by the host; reconnection 1 to 10.1.2.3:2000]\r\n"
            "login: ");
  EXPECT_EQ(port.Reconnections(), 1);
}

// A host that closes every connection as soon as it is made.
class ClosingHostTest : public PortLayerTest {
 protected:
  // The host closes the connection: the pause before the next one in whole seconds; the
  // reconnection has been made when it returns.
  int HostCloses() {
    // Requires an open connection, whose tag the event needs. The helper moves the fake clock
    // forward to the moment of the reconnection, so the times of later calls build on it.
    fake.windows.PostMessage(PortEventMessage(devices.peer.tag, kLineEventClose));
    window.PumpPending();
    const std::size_t connects = devices.peer.connects.size();
    const std::int64_t closedAt = fake.clock.now;
    while (window.EventsQueued() > 0) port.DoUser();
    const std::optional<std::int64_t> due = port.ReconnectionDueAt();
    // No due time means that the port has reconnected at once, inside DoUser, and the pause was 0.
    if (!due.has_value()) return 0;
    EXPECT_EQ(port.Mode(), ConnectionMode::Closed);
    EXPECT_FALSE(port.IsConnected()) << "the status line shows the line down meanwhile";
    EXPECT_EQ(port.LineServiceDueAt(), due) << "the program wakes for it";
    // Tests both sides of the deadline: one millisecond early nothing may happen, and at the exact
    // time the connection must be made.
    fake.clock.now = *due - 1;
    port.ServiceLine();
    EXPECT_EQ(devices.peer.connects.size(), connects) << "not before its time";
    fake.clock.now = *due;
    port.ServiceLine();
    window.PumpPending();
    while (window.EventsQueued() > 0) port.DoUser();  // the connect event
    EXPECT_EQ(devices.peer.connects.size(), connects + 1);
    EXPECT_EQ(port.ReconnectionDueAt(), std::nullopt);
    return static_cast<int>((*due - closedAt) / 1000);
  }
  std::string Notice(int count, int pause) {
    // A pause of 0 leaves out the " in N s" part, as the notice does when the reconnection is
    // immediate.
    return "\r\n[Zel: connection closed by the host; reconnection " + std::to_string(count) +
           " to 10.1.2.3:2000" + (pause > 0 ? " in " + std::to_string(pause) + " s" : "") +
           "]\r\n";
  }
};

TEST_F(ClosingHostTest, IsTriedAgainLessAndLessOftenAndTheTerminalSaysWhen) {
  ASSERT_TRUE(OpenNetwork(2000));
  std::vector<int> pauses;
  std::string shown;
  std::string expected;
  for (int loss = 1; loss <= 9; ++loss) {
    pauses.push_back(HostCloses());
    shown += ReadAll();
    expected += Notice(loss, pauses.back());
  }
  // The first loss is repaired at once, then the pause doubles from 1 to 16 seconds. The next
  // would be 32 and is held at 30 from then on.
  EXPECT_EQ(pauses, (std::vector<int>{0, 1, 2, 4, 8, 16, 30, 30, 30}));
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(port.Reconnections(), 9);
  EXPECT_FALSE(listener.endSession);
  EXPECT_EQ(portDialogs.selectShown, 0);
  EXPECT_TRUE(fake.dialogs.shown.empty());
}

TEST_F(ClosingHostTest, AConnectionThatWorkedForAWhileStartsThePausesAgain) {
  ASSERT_TRUE(OpenNetwork(2000));
  EXPECT_EQ(HostCloses(), 0);
  EXPECT_EQ(HostCloses(), 1);
  // Data alone is not enough: the connection must also stay up.
  HostSends("banner");
  ReadAll();
  // Data has arrived, but the connection is one millisecond short of stable, so the pauses go on
  // with 2. The next connection lasts long enough without data and gets 4. The third has both and
  // starts again from 0.
  fake.clock.now += PortLayer::kStableConnectionMs - 1;
  EXPECT_EQ(HostCloses(), 2);
  // Nor is staying up without data.
  fake.clock.now += PortLayer::kStableConnectionMs;
  EXPECT_EQ(HostCloses(), 4);
  HostSends("$ ");
  ReadAll();
  fake.clock.now += PortLayer::kStableConnectionMs;
  EXPECT_EQ(HostCloses(), 0);
  EXPECT_EQ(HostCloses(), 1);
  // A line the user opens starts them again too.
  ASSERT_TRUE(OpenNetwork(2000));
  EXPECT_EQ(HostCloses(), 0);
}

TEST_F(ClosingHostTest, WhatIsTypedDuringThePauseGoesToTheNewConnection) {
  ASSERT_TRUE(OpenNetwork(23));
  // The first loss is reconnected without a pause, so a second close is needed to get a pause in
  // which to type.
  HostCloses();
  fake.windows.PostMessage(PortEventMessage(devices.peer.tag, kLineEventClose));
  window.PumpPending();
  while (window.EventsQueued() > 0) port.DoUser();
  ASSERT_TRUE(port.ReconnectionDueAt().has_value());
  const std::int64_t start = fake.clock.now;
  // The 255 is written while no connection exists and so no mode is set. It must still arrive
  // doubled, since the new connection turns out to be Telnet.
  port.WriteString(Bytes({'a', 'b', 255}));
  port.ServiceLine();
  EXPECT_EQ(fake.clock.now, start);
  EXPECT_TRUE(fake.dialogs.shown.empty());
  EXPECT_EQ(devices.peer.sent, "");
  fake.clock.now = *port.ReconnectionDueAt();
  port.ServiceLine();
  ASSERT_EQ(port.Mode(), ConnectionMode::Telnet);
  EXPECT_EQ(devices.peer.sent, Bytes({'a', 'b', 255, 255}));
}

TEST_F(ClosingHostTest, OutputKeptForAReconnectionThatDoesNotComeIsReported) {
  ASSERT_TRUE(OpenNetwork(2000));
  HostCloses();
  fake.windows.PostMessage(PortEventMessage(devices.peer.tag, kLineEventClose));
  window.PumpPending();
  while (window.EventsQueued() > 0) port.DoUser();
  port.WriteString("typed");
  // Set after the first reconnection, so the refusal meets the delayed one. The typed text was
  // kept for that connection and has nowhere to go once it fails.
  devices.peer.connectErrors = {10061};
  fake.clock.now = *port.ReconnectionDueAt();
  port.ServiceLine();  // refused; the user cancels the choice of another line
  EXPECT_EQ(port.Mode(), ConnectionMode::Closed);
  // The first box reports the refused connection and the second the five bytes of typed text.
  ASSERT_EQ(fake.dialogs.shown.size(), 2u);
  EXPECT_EQ(fake.dialogs.shown[1].text,
            "Cannot write to output queue: 5 bytes not sent\r\n"
            "WINSOCK error code 10057 (Socket is not connected)");
}

TEST_F(PortLayerTest, AReceiveErrorReconnects) {
  ASSERT_TRUE(OpenNetwork(2000));
  devices.peer.receiveError = 10054;
  HostSends("");
  EXPECT_EQ(port.Available(), 0);
  EXPECT_EQ(devices.peer.connects.size(), 2u);
  EXPECT_TRUE(port.IsConnected());
  EXPECT_TRUE(fake.dialogs.shown.empty());
  // The peer keeps failing its reads until this is cleared; otherwise ReadAll would lose the new
  // connection as well.
  devices.peer.receiveError = 0;
  // The notice is the whole result: it names the error and, as this is the first loss, gives no
  // pause.
  EXPECT_EQ(ReadAll(),
            "\r\n[Zel: connection lost, WINSOCK error code 10054 (Connection reset by peer); "
            "reconnection 1 to 10.1.2.3:2000]\r\n");
}

// The host resets every connection and refuses the reconnection; the user gives up in the
// port dialog and later opens the network line again by hand.
class FailingHostTest : public PortLayerTest {
 protected:
  void FailedReconnection() {
    devices.peer.receiveError = 10054;
    ASSERT_TRUE(OpenNetwork(2000));
    devices.peer.connectErrors = {10061};
    EXPECT_EQ(port.Available(), 0);
    EXPECT_EQ(port.Mode(), ConnectionMode::Closed);
    EXPECT_TRUE(port.Injected().Empty()) << "no notice without a new connection";
  }
};

TEST_F(FailingHostTest, FourFailedReconnectionsInARowEndTheSession) {
  for (int failure = 1; failure <= 4; ++failure) {
    // Checked before each round, so the session must survive three failures and end at the fourth.
    // The successful opens in between do not restart the count, because no data was received on
    // them.
    EXPECT_FALSE(listener.endSession) << failure;
    FailedReconnection();
  }
  EXPECT_TRUE(listener.endSession);
}

TEST_F(FailingHostTest, AReconnectionRefusedAfterItsPauseCountsTowardsTheEnd) {
  // Three failures bring the count to one short of the end. The refusal at the end of this test is
  // the fourth, and it comes from ServiceLine and not from a read.
  for (int failure = 1; failure <= 3; ++failure) FailedReconnection();
  // The host now resets each connection at once: the first loss is reconnected at once, the
  // second after a pause, and that reconnection is refused.
  ASSERT_TRUE(OpenNetwork(2000));
  // Here the immediate reconnection succeeds, yet it must not clear the count, as the new
  // connection delivers nothing before its own reset.
  EXPECT_EQ(port.Available(), 0);
  EXPECT_EQ(port.Mode(), ConnectionMode::RawTcp);
  ReadAll();  // the notice, then the new connection's reset
  ASSERT_TRUE(port.ReconnectionDueAt().has_value());
  EXPECT_FALSE(listener.endSession);
  devices.peer.connectErrors = {10061};
  fake.clock.now = *port.ReconnectionDueAt();
  port.ServiceLine();
  EXPECT_TRUE(listener.endSession);
}

TEST_F(FailingHostTest, ASuccessfulReceiveStartsTheCountAgain) {
  // Six failures happen in all, but the data received after every third keeps them from being four
  // in a row.
  for (int round = 0; round < 2; ++round) {
    for (int failure = 0; failure < 3; ++failure) FailedReconnection();
    devices.peer.receiveError = 0;
    ASSERT_TRUE(OpenNetwork(2000));
    HostSends("ok");
    EXPECT_EQ(ReadAll(), "ok");
  }
  EXPECT_FALSE(listener.endSession);
}

TEST_F(PortLayerTest, NetworkHangupClosesAndOpensAgain) {
  ASSERT_TRUE(OpenNetwork(2000));
  EXPECT_TRUE(port.Hangup());
  EXPECT_EQ(devices.peer.connects.size(), 2u);
  // A network line accepts a break request without an error, so callers need not ask what kind of
  // line is open.
  EXPECT_EQ(port.SendBreak(), kPortOk);
}

// ---------------------------------------------------------------- dump and trace

TEST_F(PortLayerTest, TheDumpHoldsBothDirectionsAndTheNetworkEvents) {
  ASSERT_TRUE(OpenNetwork(2000));
  port.ToggleDump();
  port.WriteString("ls\r");
  HostSends("x\x1b");
  ReadAll();
  port.ToggleDump();
  EXPECT_EQ(files["ZelDump"],
            "ls<cr>\nDoUser: FD_READ event\nNet: read 2 chars\nx<esc>\n"
            "L\xE4ste totalt 5 tecken\n");
}

TEST_F(PortLayerTest, TheNetworkTraceFollowsSendsReadsAndTelnetAnswers) {
  ASSERT_TRUE(OpenNetwork(23));
  port.ToggleDump();
  ASSERT_EQ(filesCreated["NetDump"], 1);
  port.WriteChar('A');
  port.Flush();
  // One data byte and DO 24 arrive together, so the trace must show all four bytes as read, then
  // the command, then the answer WILL 24.
  HostSends(Bytes({'o', 255, 253, 24}));
  ReadAll();
  const std::uint32_t tag = devices.peer.tag;
  const std::vector<std::string> lines = {
      "net_send. Sending 1 characters",
      "net_send. sent 1 chars, current index now 1",
      "net_forcesend. socket " + std::to_string(tag) + " is about to write 1 characters",
      "A",
      "net_forcesend. wrote 1 characters",
      "net_forcesend. Net_SendInd is now 0",
      "Net_setRead. thera is data to be read",
      "Net_Read. read 4 characters",
      "o<255><253><24>",
      "TelNet_handleread. hanterar tecken <253>",
      "TelNet_DoOption. svarar TN_WILL",
      "<255><251><24>"};
  // Looks for each line by itself, so their order in the trace is not checked.
  for (const std::string& line : lines) {
    EXPECT_TRUE(TraceHas(line)) << line;
  }
  // The trace lasts as long as the dump: a new connection is traced after the first one.
  port.Close();
  // The text saved here must still be the start of the trace after the next open. A file created
  // again would lose it.
  const std::string traced = files["NetDump"];
  ASSERT_TRUE(OpenNetwork(23));
  port.WriteChar('B');
  port.Flush();
  EXPECT_EQ(files["NetDump"].substr(0, traced.size()), traced);
  EXPECT_TRUE(TraceHas("B"));
  EXPECT_EQ(filesCreated["NetDump"], 1);
  port.ToggleDump();
  port.WriteChar('C');
  port.Flush();
  // With the dump off the connection still works, but the C it sends leaves no line in the trace.
  EXPECT_FALSE(TraceHas("C"));
}

TEST_F(PortLayerTest, NoNetworkTraceForASerialLine) {
  settings.currentPort = 1;
  ASSERT_TRUE(port.OpenWithDialogs());
  port.ToggleDump();
  // On a serial line the toggle creates the data dump alone; the trace waits for a network line.
  EXPECT_EQ(filesCreated.count("NetDump"), 0u);
  EXPECT_EQ(filesCreated["ZelDump"], 1);
}

}  // namespace
}  // namespace zel
