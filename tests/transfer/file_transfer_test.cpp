// The record protocol's edge cases against an in-memory line: what the PC sends, byte for
// byte, what it writes, and what it tells the user, for each way a transfer can go.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "transfer/pc_files.h"
#include "transfer/record_protocol.h"
#include "transfer_rig.h"

namespace zel {
namespace {

namespace fs = std::filesystem;
using transfer::TransferEnd;

std::vector<test::HostReply> Times(int count, const test::HostReply& reply) {
  return std::vector<test::HostReply>(static_cast<std::size_t>(count), reply);
}

std::vector<test::HostReply> Then(std::vector<test::HostReply> first,
                                  const std::vector<test::HostReply>& more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

// One transfer: the command (an upload or a download of "x.txt"), the PC file before, what
// the host sends at once and in reply; what the PC must have sent, the PC file after (none:
// it does not exist), and the messages shown.
struct ProtocolCase {
  const char* name;
  const char* command;
  std::optional<std::string> fileBefore;
  std::string hostSends;
  std::vector<test::HostReply> replies;
  std::string sent;
  std::optional<std::string> fileAfter;
  std::vector<std::string> errors;
  TransferEnd end;
};

void PrintTo(const ProtocolCase& c, std::ostream* out) { *out << c.name; }

const ProtocolCase kProtocolCases[] = {
    {"AckChecksumOfABIs000131", "RFA x.txt", "AB\n", "", {{"000131\r", "OK\r"}},
     "AB\r000131\r!F\r", "AB\n", {}, TransferEnd::Complete},
    {"AnEmptyFileSendsOnlyTheEndRecord", "RF x.txt", "", "", {}, "!F\r", "", {},
     TransferEnd::Complete},
    {"CrLfLinesAreSentWithoutTheirEnds", "RF x.txt", "one\r\ntwo\nthree", "", {},
     "one\rtwo\rthree\r!F\r", "one\r\ntwo\nthree", {}, TransferEnd::Complete},
    {"ElevenRefusalsEndTheUpload", "RFA x.txt", "AB\n", "", Times(11, {"000131\r", "NO\r"}),
     [] {
       std::string s;
       for (int i = 0; i < 11; ++i) s += "AB\r000131\r";
       return s + "!F\r";
     }(),
     "AB\n", {"Many nak, line noise ?"}, TransferEnd::Failed},
    {"TenRefusalsThenTheRecordIsTaken", "RFA x.txt", "AB\n", "",
     Then(Times(10, {"000131\r", "NO\r"}), {{"000131\r", "OK\r"}}),
     [] {
       std::string s;
       for (int i = 0; i < 11; ++i) s += "AB\r000131\r";
       return s + "!F\r";
     }(),
     "AB\n", {}, TransferEnd::Complete},
    {"TheHostsAbortAnswerEndsTheUpload", "RFA x.txt", "AB\nCD\n", "", {{"000131\r", "!!\r"}},
     "AB\r000131\r!F\r", "AB\nCD\n", {"Abort requested by host"}, TransferEnd::Failed},
    {"DbslSendsTwoBackslashesAndCountsOne", "RFAD x.txt", "A\\B\n", "", {{"000223\r", "OK\r"}},
     "A\\\\B\r000223\r!F\r", "A\\B\n", {}, TransferEnd::Complete},
    {"HexSendsTheDigits", "RFH x.txt", "AB\n", "", {}, "4142\r!F\r", "AB\n", {},
     TransferEnd::Complete},
    {"HexChecksumCountsTheDigits", "RFAH x.txt", "AB\n", "", {{"000203\r", "OK\r"}},
     "4142\r000203\r!F\r", "AB\n", {}, TransferEnd::Complete},
    {"BlockModeSends128ByteRecords", "RFB x.txt", std::string(130, 'b'), "", {},
     std::string(128, 'b') + "\rbb\r!F\r", std::string(130, 'b'), {}, TransferEnd::Complete},
    {"SaveSends80ByteHexRecordsLineEndsAndAll", "RFS x.txt", std::string(80, 'a') + "\r\n", "",
     {}, [] {
       std::string s;
       for (int i = 0; i < 80; ++i) s += "61";
       return s + "\r0D0A\r!F\r";
     }(),
     std::string(80, 'a') + "\r\n", {}, TransferEnd::Complete},
    {"HostStartedXonWaitsForDleBeforeEachSend", "RFXA x.txt", "AB\n", "\x10",
     {{"AB\r", "\x10"}, {"000131\r", "OK\r\x10"}}, "AB\r000131\r!F\r", "AB\n", {},
     TransferEnd::Complete},
    {"NoDlePromptsWithCrTwiceThenAborts", "RFX x.txt", "AB\n", "", {}, "\r\r\r\r!!\r!F\r",
     "AB\n", {"Wait for XON aborted, no answer "}, TransferEnd::Failed},
    {"BytesBeforeTheDleAreThrownAway", "RFX x.txt", "AB\n", "junk\r\x10", {{"AB\r", "\x10"}},
     "AB\r!F\r", "AB\n", {}, TransferEnd::Complete},

    {"TheEndRecordFirstMakesAnEmptyFile", "SF x.txt", std::nullopt, "!F\r", {}, "", "", {},
     TransferEnd::Complete},
    {"ReceivedRecordsDropNulBelLfAndDel", "SF x.txt", std::nullopt,
     std::string("A\0B\aC\nD\x7F" "E\rF\r\n!F\r", 16), {}, "", "ABCDE\nF\n", {},
     TransferEnd::Complete},
    {"SohEndsARecordAsCrDoes", "SF x.txt", std::nullopt, "AB\x01" "CD\r!F\r", {}, "",
     "AB\nCD\n", {}, TransferEnd::Complete},
    {"ALineLongerThan255ComesAsTwoRecords", "SF x.txt", std::nullopt,
     std::string(300, 'z') + "\r!F\r", {}, "",
     std::string(255, 'z') + "\n" + std::string(45, 'z') + "\n", {}, TransferEnd::Complete},
    {"AckedRecordsAreAnsweredOk", "SFA x.txt", std::nullopt, "AB\r000131\r!F\r", {}, "OK\r",
     "AB\n", {}, TransferEnd::Complete},
    {"AMismatchIsRefusedAndTheRecordReadAgain", "SFA x.txt", std::nullopt, "AB\r000999\r",
     {{"NO\r", "AB\r000131\r!F\r"}}, "NO\rOK\r", "AB\n", {}, TransferEnd::Complete},
    {"TenMismatchesEndTheDownload", "SFA x.txt", std::nullopt, "AB\r000999\r",
     Times(9, {"NO\r", "AB\r000999\r"}),
     [] {
       std::string s;
       for (int i = 0; i < 10; ++i) s += "NO\r";
       return s + "\r!!\r";
     }(),
     std::nullopt, {"Many nak"}, TransferEnd::Failed},
    {"AHostThatSendsNothingAfterARefusalIsDown", "SFA x.txt", std::nullopt, "AB\r000999\r", {},
     "NO\rNO\r\r!!\r", std::nullopt, {"Is host down ?"}, TransferEnd::Failed},
    {"AnAbortInPlaceOfTheChecksum", "SFA x.txt", std::nullopt, "AB\r!!\r", {}, "",
     std::nullopt, {"Abort requested during ack"}, TransferEnd::Failed},
    {"HostStartedXonAcksAfterTheDle", "SFXA x.txt", std::nullopt, "AB\r000131\r\x10!F\r", {},
     "OK\r", "AB\n", {}, TransferEnd::Complete},
    {"HexDownloadWritesTheBytesAsALine", "SFH x.txt", std::nullopt, "41420D\r!F\r", {}, "",
     "AB\r\n", {}, TransferEnd::Complete},
    {"RestoreWritesTheBytesAsTheyCame", "SFR x.txt", std::nullopt, "00FF0d0A41\r4243\r!F\r",
     {}, "", std::string("\x00\xFF\r\nABC", 7), {}, TransferEnd::Complete},
    {"ARecordThatIsNoHexEndsTheDownload", "SFR x.txt", std::nullopt, "414\r!F\r", {},
     "\r!!\r", std::nullopt, {"Not a hex record"}, TransferEnd::Failed},
    {"BlockWithoutHexWritesRecordsWithoutLineEnds", "SFB x.txt", std::nullopt,
     "ab\rcd\r!F\r", {}, "", "abcd", {}, TransferEnd::Complete},
    {"TheHostsAbortRecordIsNoCompleteReceive", "SF x.txt", "old\n", "NEW\r!!\r", {}, "",
     "old\n", {"Abort requested by host"}, TransferEnd::Failed},
    {"TheHostsOtherAbortRecordToo", "SF x.txt", "old\n", "NEW\rA!!\r", {}, "", "old\n",
     {"Abort requested by host"}, TransferEnd::Failed},
    {"ANormalEndReplacesTheOldFile", "SF x.txt", "old\n", "NEW\r!F\r", {}, "", "NEW\n", {},
     TransferEnd::Complete},
    {"ASilentHostTimesOutAndIsTold", "SF x.txt", "old\n", "NEW\r", {}, "\r!!\r", "old\n",
     {"No answer from host"}, TransferEnd::Failed},
};

class ProtocolCases : public testing::TestWithParam<ProtocolCase> {};

void CheckCase(const ProtocolCase& c, bool runs);

// Each case twice: the host's bytes read one by one, and as runs of the line's buffer.
TEST_P(ProtocolCases, SendsWritesAndTellsAsTheProtocolSays) {
  for (const bool runs : {false, true}) {
    SCOPED_TRACE(runs ? "read as runs" : "read byte by byte");
    CheckCase(GetParam(), runs);
  }
}

void CheckCase(const ProtocolCase& c, bool runs) {
  test::TransferRig rig;
  if (c.fileBefore) test::WriteFile("x.txt", *c.fileBefore);
  rig.line.offerRuns = runs;
  rig.line.HostSends(c.hostSends);
  rig.line.replies.assign(c.replies.begin(), c.replies.end());
  rig.Run(c.command);

  EXPECT_EQ(rig.line.sent, c.sent);
  if (c.fileAfter) {
    EXPECT_EQ(test::FileText("x.txt"), *c.fileAfter);
  } else {
    EXPECT_FALSE(fs::exists("x.txt"));
  }
  EXPECT_EQ(rig.session.errors, c.errors);
  EXPECT_EQ(rig.transfer.LastEnd(), c.end);
  EXPECT_FALSE(rig.transfer.Transferring());
  EXPECT_EQ(rig.session.saves, 1);
  EXPECT_EQ(rig.session.restores, 1);
  EXPECT_FALSE(rig.transfer.Progress().Shown()) << "the window is closed at the end";
}

INSTANTIATE_TEST_SUITE_P(Transfer, ProtocolCases, testing::ValuesIn(kProtocolCases),
                         [](const testing::TestParamInfo<ProtocolCase>& param) {
                           return std::string(param.param.name);
                         });

// The local keys: Xon and Ack, the PC drives the handshake, every read of a host line
// bracketed by DLE before and DC1 after; the files come from the dialog.
TEST(LocalKeys, AnUploadBracketsTheReadOfEachAnswer) {
  test::TransferRig rig;
  test::WriteFile("up.txt", "AB\n");
  rig.fake.dialogs.dialogAnswers.push_back(
      DialogResponse{1, {{201, "up.txt"}, {202, "HOST.A"}, {502, rig.here.Path().string()}}, {}});
  rig.line.replies = {{"\x10", "OK\r"}};
  rig.transfer.SendFileToHost();
  EXPECT_EQ(rig.fake.dialogs.dialogsRun.back().dialog->name, "XFER_PCTOHOST");
  EXPECT_EQ(rig.line.sent, "\x1B%SXA HOST.A\rAB\r000131\r\x10\x11!F\r");
  EXPECT_EQ(rig.transfer.LastEnd(), TransferEnd::Complete);
  EXPECT_FALSE(rig.transfer.HostStarted());
}

TEST(LocalKeys, ADownloadBracketsTheReadOfEachRecordAndChecksum) {
  test::TransferRig rig;
  rig.fake.dialogs.dialogAnswers.push_back(
      DialogResponse{1, {{201, "down.txt"}, {202, "HOST.B"}}, {{101, true}}});
  rig.line.replies = {{"\x10", "4142\r"}, {"\x10", "000203\r"}, {"\x10", "!F\r"}};
  rig.transfer.ReceiveFileFromHost();
  EXPECT_EQ(rig.line.sent, "\x1B%RTXAH HOST.B\r\x10\x11\x10\x11OK\r\x10\x11");
  EXPECT_EQ(test::FileText("down.txt"), "AB\n");
}

TEST(LocalKeys, ACancelledDialogStartsNothing) {
  test::TransferRig rig;
  rig.transfer.ReceiveFileFromHost();
  rig.transfer.SendFileToHost();
  EXPECT_EQ(rig.line.sent, "");
  EXPECT_EQ(rig.transfer.LastEnd(), TransferEnd::NotStarted);
  EXPECT_TRUE(rig.fake.forms.forms.empty());
}

// Pacing: every 64 bytes the sender waits 50 ms, unless Fast, hex or the line's own flow
// control say otherwise; a record without Ack and Xon is followed by 300 ms.
struct PacingCase {
  const char* name;
  const char* command;
  bool lineXon;
  std::int64_t waitedMs;
};

void PrintTo(const PacingCase& c, std::ostream* out) { *out << c.name; }

const PacingCase kPacingCases[] = {
    // 130 bytes: two pauses of 50 ms, then 300 ms after the record, 100 ms before the end.
    {"PlainRecordsArePaced", "R x.txt", false, 2 * 50 + 300 + 100},
    {"FastLeavesOutEveryPause", "RF x.txt", false, 0},
    {"HexIsNotPacedWithin", "RH x.txt", false, 300 + 100},
    {"TheLinesFlowControlIsEnough", "R x.txt", true, 300 + 100},
};

class PacingCases : public testing::TestWithParam<PacingCase> {};

TEST_P(PacingCases, WaitsOnlyWhereTheOptionsSay) {
  const PacingCase& c = GetParam();
  test::TransferRig rig;
  test::WriteFile("x.txt", std::string(130, 'p') + "\n");
  rig.line.lineXon = c.lineXon;
  const std::int64_t before = rig.fake.clock.now;
  rig.Run(c.command);
  EXPECT_EQ(rig.fake.clock.now - before, c.waitedMs);
  EXPECT_EQ(rig.transfer.LastEnd(), TransferEnd::Complete);
}

INSTANTIATE_TEST_SUITE_P(Transfer, PacingCases, testing::ValuesIn(kPacingCases),
                         [](const testing::TestParamInfo<PacingCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace zel
