// Recording what the host sends and playing it back: the record file's lines (182 bytes, CR
// and LF coded as 0xFA and 0xFB), and the whole program recording a host session and playing
// it back to the same screen; played bytes are the host's again (a command among them is
// refused as the host's would be), the line waits behind them, a repeated play-back pauses.

#include "tools/host_recording.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/program_object.h"
#include "comm/data_dump.h"
#include "support/fake_lines.h"
#include "support/fake_platform.h"
#include "support/temporary_directory.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

std::string FileText(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> FileLines(const std::string& name) {
  std::vector<std::string> lines;
  const std::string text = FileText(name);
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end - start));
    start = end == std::string::npos ? text.size() : end + 2;
  }
  return lines;
}

struct CountingScreen final : PlaybackScreen {
  void HoldDrawingForPlayback() override { ++holds; }
  int holds = 0;
};

class HostRecordingTest : public ::testing::Test {
 protected:
  void Record(const std::string& bytes) {
    for (const char c : bytes) {
      const auto b = static_cast<std::uint8_t>(c);
      recording.RecordByte(b == '\r' ? HostRecording::kCodedCr : b == '\n' ? HostRecording::kCodedLf : b);
    }
  }
  std::vector<std::string> Played() {
    std::vector<std::string> lines;
    for (std::string line; recording.NextPlaybackLine(&line);) lines.push_back(line);
    return lines;
  }

  test::TemporaryDirectory here{test::TemporaryDirectory::Enter::Yes};
  test::FakeClock clock;
  CountingScreen screen;
  HostRecording recording{clock, screen};
};

TEST_F(HostRecordingTest, ALineIsWrittenAt182BytesAndTheRestWhenRecordingStops) {
  ASSERT_TRUE(recording.StartRecording());
  Record(std::string(400, 'a'));
  recording.Stop();
  const std::vector<std::string> lines = FileLines("Play.fil");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].size(), 182u);
  EXPECT_EQ(lines[1].size(), 182u);
  EXPECT_EQ(lines[2].size(), 36u);
  EXPECT_FALSE(recording.Recording());
}

TEST_F(HostRecordingTest, LineEndsOfTheHostAreCodedAndAFullLastLineLeavesAnEmptyOne) {
  ASSERT_TRUE(recording.StartRecording("session.rec"));
  Record("ok\r\n" + std::string(178, 'b'));
  recording.Stop();
  EXPECT_EQ(FileText("session.rec"), "ok\xFA\xFB" + std::string(178, 'b') + "\r\n\r\n");
}

TEST_F(HostRecordingTest, PlayBackGivesTheLinesAsTheyStandLeadingBlanksAndEmptyLinesIncluded) {
  std::ofstream("Play.fil", std::ios::binary) << "  two blanks\xFA\r\n\r\nlast";
  EXPECT_TRUE(recording.StartPlayBack());
  EXPECT_EQ(screen.holds, 1) << "drawing held for one repaint";
  EXPECT_EQ(Played(), (std::vector<std::string>{"  two blanks\xFA", "", "last"}));
  EXPECT_FALSE(recording.PlayingBack()) << "ended by itself";
}

TEST_F(HostRecordingTest, AFileThatIsNotThereOrNotAPlainFileLeavesBothOff) {
  EXPECT_FALSE(recording.StartPlayBack("none.fil"));
  EXPECT_EQ(screen.holds, 1) << "held whether or not it opened";
  fs::create_directory("dir.fil");
  EXPECT_FALSE(recording.StartPlayBack("dir.fil"));
  EXPECT_FALSE(recording.StartRecording("dir.fil"));
  EXPECT_FALSE(recording.PlayingBack());
  EXPECT_FALSE(recording.Recording());
}

TEST_F(HostRecordingTest, StartingPlayBackWhileRecordingWritesTheRestAndPlaysIt) {
  ASSERT_TRUE(recording.StartRecording());
  Record("rest");
  EXPECT_TRUE(recording.StartPlayBack());
  EXPECT_FALSE(recording.Recording());
  EXPECT_EQ(Played(), std::vector<std::string>{"rest"});
}

TEST_F(HostRecordingTest, ARepeatedPlayBackStartsAgainAfterItsPause) {
  std::ofstream("Play.fil", std::ios::binary) << "round\r\n";
  recording.PlayBack("", true);
  EXPECT_EQ(Played(), std::vector<std::string>{"round"});
  EXPECT_TRUE(recording.PlayingBack());
  ASSERT_TRUE(recording.PlaybackDueAt().has_value());
  EXPECT_EQ(*recording.PlaybackDueAt(), clock.now + HostRecording::kRepeatPauseMs);
  EXPECT_EQ(Played(), std::vector<std::string>{}) << "not before the pause";
  clock.now += HostRecording::kRepeatPauseMs;
  EXPECT_EQ(Played(), std::vector<std::string>{"round"});
  recording.StopRecordPlay();
  EXPECT_FALSE(recording.PlayingBack());
  EXPECT_FALSE(recording.PlaybackDueAt().has_value());
}

// The whole program on a raw network line: what the host sends is recorded from the menu, and
// played back from the menu draws the same screen.
class ProgramRecordingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(here.Made());
    program.parts.InitialiseWindowModule();
    program.parts.SetSessionDefaults();
    program.receive.emulation().SetTerminalType(terminal_types::kVt100, false);
    program.screen.ApplyBufferSize();
    program.lineSettings.currentPort = kPortNetwork;
    program.lineSettings.hostName = "10.1.2.3";
    program.lineSettings.hostPort = 2000;
    ASSERT_TRUE(program.port.OpenWithDialogs());
    program.port.ToggleDump();
  }
  void HostSends(const std::string& bytes) {
    test::HostDelivers(fake.lines.peer, fake.windows, bytes);
    Cycles();
  }
  void Cycles() {
    for (int i = 0; i < 40; ++i) {
      fake.clock.now += 60;
      program.mainLoop.Cycle();
    }
  }
  void Command(int id) {
    program.commands.DispatchCommand(id);
    Cycles();
  }
  // Every terminal line's characters and attributes, and the cursor.
  std::string ScreenDump() const {
    const ScreenBuffer& screen = program.screen;
    std::string dump;
    for (int line = 1; line <= screen.TerminalLines(); ++line) {
      dump += screen.GetLineText(line) + "|" + screen.GetLineAttrs(line) + "\n";
    }
    return dump + std::to_string(screen.WhereX()) + "," + std::to_string(screen.WhereY());
  }
  std::string Dump() const { return FileText(DataDump::kFileName); }

  test::TemporaryDirectory here{test::TemporaryDirectory::Enter::Yes};
  test::FakePlatform fake;
  Program program{fake.platform, {}};
};

TEST_F(ProgramRecordingTest, APlayedRecordingDrawsTheScreenTheHostDrew) {
  Command(111);
  ASSERT_TRUE(program.recording.Recording());
  // A line longer than a record line, blanks where a record line begins, colours and the
  // cursor moved about: the bytes must come back exactly.
  std::string session = "\x1B[2J\x1B[H\x1B[1mTitle\x1B[0m\r\n";
  session += std::string(181, 'x') + std::string(20, ' ') + "after blanks\r\n";
  session += "\x1B[7mreversed\x1B[0m\r\n\x1B[10;5Hat 10,5\x1B[K\n\rnext\r\n";
  for (int i = 0; i < 30; ++i) session += "scrolled " + std::to_string(i) + "\r\n";
  HostSends(session);
  Command(113);
  const std::string drawn = ScreenDump();
  program.receive.emulation().ClearAndHome();
  ASSERT_NE(ScreenDump(), drawn);
  Command(112);
  EXPECT_FALSE(program.recording.PlayingBack()) << "played to its end";
  EXPECT_EQ(ScreenDump(), drawn);
  EXPECT_EQ(Dump().find("scrolled 29"), Dump().rfind("scrolled 29")) << "played bytes not dumped";
}

TEST_F(ProgramRecordingTest, ACommandAmongPlayedBytesIsTheHostsAndRefusedAsSuch) {
  std::ofstream("Play.fil", std::ios::binary) << "\x1B%MX evil\x01text\xFA\xFB\r\n";
  Command(112);
  EXPECT_EQ(program.macros.Prefix(), KeyMacros::kDefaultPrefix);
  EXPECT_NE(Dump().find("Refused host file name <evil>"), std::string::npos) << Dump();
  EXPECT_EQ(program.screen.GetLineText(1).substr(0, 4), "text");
}

TEST_F(ProgramRecordingTest, TheHostsBytesWaitBehindThePlayedOnesAndPlayedBytesReleaseKeys) {
  std::ofstream("Play.fil", std::ios::binary) << "played\xFA\xFB\r\n";
  program.port.hostActivity = false;
  Command(112);
  HostSends("host\r\n");
  EXPECT_EQ(program.screen.GetLineText(1).substr(0, 6), "played");
  EXPECT_EQ(program.screen.GetLineText(2).substr(0, 4), "host");
  EXPECT_TRUE(program.port.hostActivity);
}

TEST_F(ProgramRecordingTest, AHostNeitherPlaysNorStopsARecording) {
  std::ofstream("mine.rec", std::ios::binary) << "secret\r\n";
  Command(111);
  HostSends("\x1B% PLAY mine.rec\x01\x1B% CLEAR PLAY\x01\x1B% RECORD x.rec\x01");
  EXPECT_TRUE(program.recording.Recording()) << "the user's recording goes on";
  EXPECT_EQ(program.recording.FileName(), HostRecording::kRecordFile);
  EXPECT_EQ(program.screen.GetLineText(1).find("secret"), std::string::npos);
  EXPECT_FALSE(fs::exists("x.rec"));
}

TEST_F(ProgramRecordingTest, TheUsersScriptRecordsAndPlays) {
  program.parts.QueueScriptCommand("RECORD script.rec");
  Cycles();
  HostSends("from the host\r\n");
  program.parts.QueueScriptCommand("CLEAR PLAY");
  Cycles();
  EXPECT_EQ(FileText("script.rec"), "from the host\xFA\xFB\r\n");
  program.receive.emulation().ClearAndHome();
  program.parts.QueueScriptCommand("PLAY script.rec");
  Cycles();
  EXPECT_EQ(program.screen.GetLineText(1).substr(0, 13), "from the host");
}

TEST_F(ProgramRecordingTest, RecordAndPlayOnTheCommandLineStartWithTheSession) {
  std::ofstream("demo.rec", std::ios::binary) << "demo\r\n";
  Program player(fake.platform, {"PLAY", "demo.rec", "HOST", "h"});
  player.parts.ParseCommandLine(1);
  player.parts.ResetMacrosAndPendingKeys();
  EXPECT_TRUE(player.recording.PlayingBack());
  EXPECT_EQ(player.recording.FileName(), "demo.rec");
  Program recorder(fake.platform, {"RECORD"});
  recorder.parts.ParseCommandLine(1);
  recorder.parts.ParseCommandLine(2);
  recorder.parts.ResetMacrosAndPendingKeys();
  EXPECT_TRUE(recorder.recording.Recording());
  EXPECT_EQ(recorder.recording.FileName(), HostRecording::kRecordFile);
  recorder.parts.ResetMacrosAndPendingKeys();
  EXPECT_FALSE(recorder.recording.Recording()) << "a later session does not start it again";
}

}  // namespace
}  // namespace zel
