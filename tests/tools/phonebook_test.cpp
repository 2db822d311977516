// The phonebook: the file's rows, the entries that are numbers and those that are commands, the
// dialog's buttons (a call of each kind, an empty row, another file, cancel), the file name.

#include "tools/phonebook.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "app/program_object.h"
#include "support/fake_platform.h"
#include "support/temporary_directory.h"
#include "terminal/string_resources.h"

namespace zel {
namespace {

std::string FileText(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary) << text;
}

// One entry and what calling it runs.
struct EntryCase {
  const char* name;
  std::string text;
  bool command;
  std::string run;  // the text IsCommandEntry leaves
};

void PrintTo(const EntryCase& c, std::ostream* out) { *out << c.name; }

class PhonebookEntry : public testing::TestWithParam<EntryCase> {};

TEST_P(PhonebookEntry, IsANumberOrACommand) {
  const EntryCase& c = GetParam();
  std::string text = c.text;
  EXPECT_EQ(IsCommandEntry(text), c.command);
  EXPECT_EQ(text, c.run);
}

const EntryCase kEntries[] = {
    {"Digits", "123", false, "123"},
    {"NoDigits", "atz", true, "atz"},
    {"HyphenDialsWhateverFollows", "-atz", false, "atz"},
    {"ApostrophesMakeACommand", "'123'", true, "123"},
    {"QuotesMakeACommand", "\"sendcr 12\"", true, "sendcr 12"},
    {"AnOpeningQuoteAlone", "'123", true, "123"},
    {"EqualCountIsACommand", "12ab", true, "12ab"},
    {"MoreDigitsThanLetters", "0w123", false, "0w123"},
    {"PunctuationCountsForNeither", "(08) 123-45", false, "(08) 123-45"},
    {"CharactersAbove127CountAsLetters", "1\xE9\xE9", true, "1\xE9\xE9"},
    {"EmptyIsACommand", "", true, ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, PhonebookEntry, testing::ValuesIn(kEntries),
                         [](const testing::TestParamInfo<EntryCase>& param) {
                           return std::string(param.param.name);
                         });

TEST(PhonebookLines, AnEntryCallsItsDataOrElseItsIdAndANumberIsDialled) {
  const StringResources strings;
  EXPECT_EQ(DialPrefix(strings), "do script &calldirect   ");
  EXPECT_EQ(CallLine({"Office", "123"}, strings), "do script &calldirect   123");
  EXPECT_EQ(CallLine({"atz", ""}, strings), "atz");
  EXPECT_EQ(CallLine({"", ""}, strings), "");
  const StringResource none[] = {{1, "x"}};
  EXPECT_EQ(DialPrefix(StringResources(none)), "sendcr atdt");
  EXPECT_EQ(CallLine({"", "555"}, StringResources(none)), "sendcr atdt555");
}

TEST(PhonebookLines, ALineHoldsTheIdATabAndTheDataWithin160Characters) {
  EXPECT_EQ(PhonebookLine({"Office", "123"}), "Office\t123");
  EXPECT_EQ(PhonebookLine({}), "\t");
  const std::string line = PhonebookLine({std::string(80, 'i'), std::string(80, 'd')});
  EXPECT_EQ(line.size(), 160u) << "the last Data character is lost";
  EXPECT_EQ(line.back(), 'd');
}

TEST(PhonebookLines, TheFileNameGetsItsExtensionKeepingOneInAnotherCase) {
  EXPECT_EQ(PhonebookFileName("calls"), "calls.PHN");
  EXPECT_EQ(PhonebookFileName("calls.txt"), "calls.PHN");
  EXPECT_EQ(PhonebookFileName("ZelDeflt.phn"), "ZelDeflt.phn");
  EXPECT_EQ(PhonebookFileName("dir.x/book"), "dir.x/book.PHN");
}

class PhonebookTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(here.Made()); }
  // The dialog's answer: the button and the rows as the user left them.
  void Answer(int button, const PhonebookRows& rows = {}) {
    DialogResponse response;
    response.result = button;
    for (int i = 0; i < kPhonebookRows; ++i) {
      response.texts.emplace_back(Phonebook::kFirstIdEdit + i, rows[static_cast<std::size_t>(i)].id);
      response.texts.emplace_back(Phonebook::kFirstDataEdit + i,
                                  rows[static_cast<std::size_t>(i)].data);
    }
    fake.dialogs.dialogAnswers.push_back(response);
  }
  // The texts the dialog was shown with, its n-th run.
  std::string ShownText(std::size_t run, int control) const {
    for (const auto& [id, text] : fake.dialogs.dialogsRun.at(run).texts) {
      if (id == control) return text;
    }
    return "<none>";
  }
  std::string Immediate() { return program.script.TakeImmediate(); }

  test::TemporaryDirectory here{test::TemporaryDirectory::Enter::Yes};
  test::FakePlatform fake;
  Program program{fake.platform, {}};
  Phonebook& book = program.phonebook;
};

TEST_F(PhonebookTest, TheFileIsReadSkippingEmptyLinesAndLeadingBlanks) {
  WriteFile("ZelDeflt.phn", "Office\t123\r\n\r\n  \tHome\tatz\r\nnotab\r\n\t555\r\n"
                            "5\r\n6\r\n7\r\n8\r\n");
  Answer(Phonebook::kCancel);
  EXPECT_FALSE(book.RunDialog("ZelDeflt.phn"));
  EXPECT_EQ(ShownText(0, 201), "Office");
  EXPECT_EQ(ShownText(0, 221), "123");
  EXPECT_EQ(ShownText(0, 202), "Home");
  EXPECT_EQ(ShownText(0, 222), "atz");
  EXPECT_EQ(ShownText(0, 203), "notab");
  EXPECT_EQ(ShownText(0, 223), "");
  EXPECT_EQ(ShownText(0, 204), "555") << "a row with an empty ID reads back with its Data as ID";
  EXPECT_EQ(ShownText(0, 207), "7");
  EXPECT_EQ(FileText("ZelDeflt.phn").find("Office"), 0u) << "Cancel saves nothing";
}

TEST_F(PhonebookTest, DoneSavesSevenLinesAndTheFileReadsBack) {
  PhonebookRows rows;
  rows[0] = {"Office", "123"};
  rows[2] = {"Host", "'open 10.1.2.3'"};
  Answer(Phonebook::kDone, rows);
  EXPECT_TRUE(book.RunDialog("mybook"));
  EXPECT_EQ(FileText("mybook.PHN"),
            "Office\t123\r\n\t\r\nHost\t'open 10.1.2.3'\r\n\t\r\n\t\r\n\t\r\n\t\r\n");
  EXPECT_EQ(book.fileName, "mybook.PHN");
  Answer(Phonebook::kCancel);
  book.OpenCurrent();
  EXPECT_EQ(ShownText(1, 201), "Office");
  EXPECT_EQ(ShownText(1, 202), "Host") << "empty rows move the following rows up";
  EXPECT_EQ(Immediate(), "");
}

TEST_F(PhonebookTest, ANumberIsDialledThroughTheDialScriptAfterTheTableIsSaved) {
  PhonebookRows rows;
  rows[1] = {"Office", "123"};
  Answer(Phonebook::kFirstCall + 1, rows);
  EXPECT_TRUE(book.RunDialog("ZelDeflt.phn"));
  EXPECT_EQ(Immediate(), "do script &calldirect   123");
  EXPECT_EQ(FileText("ZelDeflt.phn").substr(0, 14), "\t\r\nOffice\t123\r") << "saved first";
}

TEST_F(PhonebookTest, ACommandRunsAsItIs) {
  PhonebookRows rows;
  rows[0] = {"Login", "sendcr guest"};
  Answer(Phonebook::kFirstCall, rows);
  EXPECT_TRUE(book.RunDialog("ZelDeflt.phn"));
  EXPECT_EQ(Immediate(), "sendcr guest");
  EXPECT_NE(FileText("ZelDeflt.phn").find("Login\tsendcr guest"), std::string::npos);
}

TEST_F(PhonebookTest, AnEmptyRowSavesAndShowsTheDialogAgain) {
  PhonebookRows rows;
  rows[0] = {"kept", ""};
  Answer(Phonebook::kFirstCall + 4, rows);
  Answer(Phonebook::kCancel, rows);
  EXPECT_FALSE(book.RunDialog("ZelDeflt.phn"));
  EXPECT_EQ(fake.dialogs.dialogsRun.size(), 2u);
  EXPECT_EQ(ShownText(1, 201), "kept") << "shown again as the user left it";
  EXPECT_EQ(Immediate(), "");
  EXPECT_EQ(FileText("ZelDeflt.phn").substr(0, 6), "kept\t\r");
}

TEST_F(PhonebookTest, OpenAsksToSaveThenReadsTheChosenFile) {
  WriteFile("other.PHN", "Other\t999\r\n");
  PhonebookRows rows;
  rows[0] = {"Mine", "1"};
  Answer(Phonebook::kOpen, rows);
  fake.dialogs.fileAnswers.push_back({FileDialogStatus::Chosen, "other.PHN"});
  Answer(Phonebook::kCancel);
  book.RunDialog("ZelDeflt.phn");
  ASSERT_EQ(fake.dialogs.shown.size(), 1u);
  EXPECT_EQ(fake.dialogs.shown[0].text, "Save current file first ?");
  EXPECT_EQ(fake.dialogs.fileDialogs.at(0).title, "Get phonebook file");
  EXPECT_EQ(book.fileName, "other.PHN");
  EXPECT_EQ(ShownText(1, 201), "Other");
  EXPECT_EQ(FileText("ZelDeflt.phn").substr(0, 6), "Mine\t1") << "saved before";
}

TEST_F(PhonebookTest, ADialogClosedOrNotShownEndsAsCancel) {
  Answer(-1);
  EXPECT_FALSE(book.RunDialog("ZelDeflt.phn"));
  EXPECT_EQ(fake.dialogs.dialogsRun.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists("ZelDeflt.phn"));
}

TEST_F(PhonebookTest, AFileThatCannotBeCreatedKeepsTheName) {
  std::filesystem::create_directory("dir.PHN");
  Answer(Phonebook::kDone);
  book.RunDialog("dir.PHN");
  EXPECT_EQ(book.fileName, kDefaultPhonebookFile);
}

}  // namespace
}  // namespace zel
