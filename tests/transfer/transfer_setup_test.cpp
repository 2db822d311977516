// Which files take part in a transfer: the command's name, the dialogs, the control file;
// the start string that asks the host's program for its half; the printer as a target.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "transfer/control_file.h"
#include "transfer_rig.h"

namespace zel {
namespace {

namespace fs = std::filesystem;
using transfer::TransferEnd;

struct WordsCase {
  const char* name;
  std::string line;
  std::vector<std::string> words;
};

void PrintTo(const WordsCase& c, std::ostream* out) { *out << c.name; }

const WordsCase kWordsCases[] = {
    {"CommaSeparated", "A.TXT,HOST.A", {"A.TXT", "HOST.A"}},
    {"BlanksCommasAndSemicolons", "B.DAT  HOST.B ;, y", {"B.DAT", "HOST.B", "y"}},
    {"TrailingBlanksGo", "C.TXT HOST.C   ", {"C.TXT", "HOST.C"}},
    {"ACommentLine", "* A.TXT HOST.A", {}},
    {"AnEmptyLine", "", {}},
    {"ABlankLine", "    ", {}},
    {"AStarLaterIsAWord", "A*.TXT HOST", {"A*.TXT", "HOST"}},
    {"WordsAreCutTo80", std::string(90, 'w'), {std::string(80, 'w')}},
};

class ControlLineWords : public testing::TestWithParam<WordsCase> {};

TEST_P(ControlLineWords, SplitAsTheFormatSays) {
  EXPECT_EQ(transfer::ControlLineWords(GetParam().line), GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(Transfer, ControlLineWords, testing::ValuesIn(kWordsCases),
                         [](const testing::TestParamInfo<WordsCase>& param) {
                           return std::string(param.param.name);
                         });

DialogResponse ChooseFile(const std::string& pcFile, const std::string& hostFile,
                          const std::string& folder, bool hex = false) {
  DialogResponse answer;
  answer.result = 1;
  answer.texts = {{201, pcFile}, {202, hostFile}, {502, folder}};
  answer.checks = {{101, hex}};
  return answer;
}

// A comment line, an empty line and A.TXT,HOST.A: one upload with the start string naming
// HOST.A; the next upload finds the end, closes the file and sends nothing; the one after
// shows the dialog again.
TEST(ControlFile, OneEntryIsOneUploadThenTheEndThenTheDialog) {
  test::TransferRig rig;
  test::WriteFile("A.TXT", "line\n");
  test::WriteFile("ctl.txt", "* the uploads\n\nA.TXT,HOST.A\n");
  rig.fake.dialogs.dialogAnswers.push_back(ChooseFile("<ctl.txt", "", rig.here.Path()));
  rig.Run("RF");
  EXPECT_TRUE(rig.transfer.Setup().ControlFileActive());
  EXPECT_EQ(rig.line.sent, "") << "opening the control file transfers nothing";

  rig.Run("RF");
  EXPECT_EQ(rig.line.sent, "\x1B%S HOST.A\rline\r!F\r");
  EXPECT_EQ(rig.session.screen, "A.TXT|") << "the PC file name is written on the screen";

  rig.line.sent.clear();
  rig.Run("RF");
  EXPECT_EQ(rig.line.sent, "");
  EXPECT_FALSE(rig.transfer.Setup().ControlFileActive());
  const std::size_t dialogs = rig.fake.dialogs.dialogsRun.size();
  rig.Run("RF");
  EXPECT_EQ(rig.fake.dialogs.dialogsRun.size(), dialogs + 1);
  EXPECT_EQ(rig.fake.dialogs.dialogsRun.back().dialog->name, "XFER_PCTOHOST");
}

// A control file of three transfers, taken by the local keys one entry at a time: two
// uploads and a hex download, each with its start string, each file as it was; the next
// action finds the end.
TEST(ControlFile, ThreeTransfersInARow) {
  test::TransferRig rig;
  test::WriteFile("one.txt", "first\n");
  test::WriteFile("two.txt", "second\n");
  test::WriteFile("three.ctl", "one.txt HOST.1\ntwo.txt;HOST.2\nthree.dat HOST.3 yes\n");
  rig.fake.dialogs.dialogAnswers.push_back(ChooseFile("<three.ctl", "", rig.here.Path()));
  rig.transfer.SendFileToHost();
  rig.line.replies = {{"000552\r\x10", "OK\r"}, {"000636\r\x10", "OK\r"},
                      {"\x10", "0A0B\r"},       {"\x10", "000227\r"},
                      {"\x10", "!F\r"}};
  rig.transfer.SendFileToHost();
  rig.transfer.SendFileToHost();
  rig.transfer.ReceiveFileFromHost();
  EXPECT_EQ(rig.line.sent,
            "\x1B%SXA HOST.1\rfirst\r000552\r\x10\x11!F\r"
            "\x1B%SXA HOST.2\rsecond\r000636\r\x10\x11!F\r"
            "\x1B%RTXAH HOST.3\r\x10\x11\x10\x11OK\r\x10\x11");
  EXPECT_EQ(test::FileText("three.dat"), "\n\x0B\n");
  EXPECT_TRUE(rig.session.errors.empty());
  EXPECT_EQ(rig.session.screen, "one.txt|two.txt|");

  rig.line.sent.clear();
  rig.transfer.ReceiveFileFromHost();
  EXPECT_EQ(rig.line.sent, "");
  EXPECT_FALSE(rig.transfer.Setup().ControlFileActive());
  EXPECT_EQ(rig.fake.dialogs.dialogsRun.size(), 1u);
}

TEST(ControlFile, AMissingControlFileIsSaidAndStartsNothing) {
  test::TransferRig rig;
  rig.fake.dialogs.dialogAnswers.push_back(ChooseFile("<none.ctl", "", rig.here.Path()));
  rig.Run("RF");
  EXPECT_EQ(rig.session.errors, std::vector<std::string>{"Cannot open control file : none.ctl"});
  EXPECT_FALSE(rig.transfer.Setup().ControlFileActive());
}

// The host asks for the files of its pattern: the dialog lists them, and no start string
// goes to the host, which waits for the file chosen.
TEST(Dialogs, AHostsPatternListsItsFilesAndSendsNoStartString) {
  test::TransferRig rig;
  test::WriteFile("NOTE.TXT", "n\n");
  rig.fake.dialogs.dialogAnswers.push_back(ChooseFile("NOTE.TXT", "", rig.here.Path()));
  rig.Run("RF *.TXT");
  const DialogRequest& shown = rig.fake.dialogs.dialogsRun.back();
  EXPECT_EQ(shown.dialog->name, "XFER_PCFILE");
  ASSERT_EQ(shown.directoryLists.size(), 1u);
  EXPECT_EQ(shown.directoryLists[0].pattern, "*.TXT");
  EXPECT_EQ(rig.line.sent, "n\r!F\r");
}

TEST(Dialogs, AMissingUploadFileEndsSilently) {
  test::TransferRig rig;
  rig.Run("RF missing.txt");
  EXPECT_EQ(rig.line.sent, "");
  EXPECT_TRUE(rig.session.errors.empty());
  EXPECT_TRUE(rig.fake.forms.forms.empty());
  EXPECT_EQ(rig.transfer.LastEnd(), TransferEnd::NotStarted);
}

TEST(Dialogs, ADownloadDialogsHexBoxGoesIntoTheStartString) {
  test::TransferRig rig;
  rig.fake.dialogs.dialogAnswers.push_back(ChooseFile("h.bin", "HOST.H", "", true));
  rig.line.HostSends("!F\r");
  rig.Run("SF");
  EXPECT_EQ(rig.fake.dialogs.dialogsRun.back().dialog->name, "XFER_HOSTTOPC");
  EXPECT_EQ(rig.line.sent, "\x1B%RTH HOST.H\r");
  EXPECT_TRUE(rig.transfer.Options().hex);
}

TEST(Dialogs, AFileThatCannotBeCreatedIsSaid) {
  test::TransferRig rig;
  fs::create_directory("folder");
  rig.Run("SF folder");
  EXPECT_EQ(rig.session.errors,
            std::vector<std::string>{"Error.Ccannot open/create file :  folder"});
  EXPECT_EQ(rig.transfer.LastEnd(), TransferEnd::NotStarted);
}

// "lpt:" and the other printer names print the records, one print line each, in one job.
TEST(Printer, ADownloadToLptPrintsTheRecords) {
  test::TransferRig rig;
  rig.line.HostSends("first\rsecond\r!F\r");
  rig.Run("SF lpt:");
  EXPECT_EQ(rig.printer.log, "[start]first|second|[end]");
  EXPECT_FALSE(fs::exists("lpt:"));
}

// A host's name: its partial file passes the rule too, and a link planted there is refused.
TEST(HostNames, APartialFileThroughALinkIsRefused) {
  test::TransferRig rig;
  test::WriteFile("elsewhere.txt", "keep\n");
  fs::create_symlink("elsewhere.txt", "x.txt.partial");
  rig.line.HostSends("evil\r!F\r");
  rig.Run("SF x.txt", WriteRule::Confined);
  EXPECT_EQ(test::FileText("elsewhere.txt"), "keep\n");
  EXPECT_FALSE(fs::exists("x.txt"));
  EXPECT_EQ(rig.session.errors,
            std::vector<std::string>{"Error.Ccannot open/create file :  x.txt"});
  EXPECT_EQ(rig.line.sent, "\r!!\r") << "the host's half is told, not left waiting";
}

// A host's upload of a file that cannot be read ends it silently here, and tells the host.
TEST(HostNames, AnUploadThatCannotStartTellsTheHost) {
  test::TransferRig rig;
  rig.Run("RF missing.txt", WriteRule::Confined);
  EXPECT_EQ(rig.line.sent, "\r!!\r");
  EXPECT_EQ(rig.transfer.LastEnd(), TransferEnd::NotStarted);
}

TEST(HostNames, ARefusedNameTellsTheHost) {
  test::TransferRig rig;
  rig.transfer.Refused(ParseActionCommand("SF zel.scr"));
  EXPECT_EQ(rig.line.sent, "\r!!\r");
  EXPECT_FALSE(rig.transfer.Transferring());
}

}  // namespace
}  // namespace zel
