// National table text, the built-in tables and the ways tables are loaded and chosen.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "print/national_tables.h"
#include "support/fake_platform.h"
#include "support/temporary_directory.h"
#include "terminal/dialog_runner.h"

namespace zel {
namespace {

// ---------------------------------------------------------------- the token rules

struct TokenCase {
  const char* name;
  std::string line;
  std::vector<TableToken> tokens;
};

// GoogleTest finds this overload by the argument's type and shows the case's name; otherwise it
// would dump the struct's raw bytes.
void PrintTo(const TokenCase& c, std::ostream* out) { *out << c.name; }

// Builds the expected token. The separator gives the direction: '/' both ways, '<' received bytes
// only, '>' sent bytes only.
TableToken T(std::uint8_t external, char separator, std::uint8_t internal) {
  return TableToken{external, separator, internal};
}

// One character on a side stands for itself; two are read as hex digits, upper case only, and a
// character that is no such digit counts as 0. So "8f" gives 0x80 and "G1" gives 0x01. Run
// together, "[/\xC4]/\xC5" takes 0xC4 and ']' as the two digits, which gives 0x00, and the rest is
// too short for a token.
const TokenCase kTokenCases[] = {
    {"OneCharacterEachSideBothWays", "[/\xC4", {T('[', '/', 0xC4)}},
    {"ReceiveOnly", "8F<\xC5", {T(0x8F, '<', 0xC5)}},
    {"SendOnly", "8F>\xC5", {T(0x8F, '>', 0xC5)}},
    {"TwoCharacterExternalIsHex", "5C/\xD6", {T(0x5C, '/', 0xD6)}},
    {"TwoCharacterInternalIsHex", "D8/[ C5/60", {T(0xD8, '/', '['), T(0xC5, '/', 0x60)}},
    {"OneCharacterExternalTwoCharacterInternal", "\xC4/5B", {T(0xC4, '/', 0x5B)}},
    {"LowerCaseHexDigitsCountAsZero", "8f/\xC5", {T(0x80, '/', 0xC5)}},
    {"OtherCharactersCountAsZero", "ZZ/\xC5 G1/x", {T(0x00, '/', 0xC5), T(0x01, '/', 'x')}},
    {"SeparatorAsTheExternalCharacter", "//x", {T('/', '/', 'x')}},
    {"LeadingBlanksBeforeEachToken", "   [/\xC4     ]/\xC5", {T('[', '/', 0xC4), T(']', '/', 0xC5)}},
    {"ACommentLine", "* 8F/\xC5", {}},
    {"AnEmptyLine", "", {}},
    {"ALineShorterThanThree", "ab", {}},
    {"NothingAfterTheSeparator", "8F/", {}},
    {"SeparatorTooFarEndsTheLine", "8F/\xC5 ABC/x 99/\xD6", {T(0x8F, '/', 0xC5)}},
    {"AWordWithoutSeparatorEndsTheLine", "[/\xC4 comment ]/\xC5", {T('[', '/', 0xC4)}},
    {"AShortRestEndsTheLine", "[/\xC4 x", {T('[', '/', 0xC4)}},
    {"TokensRunTogetherReadTheirInternalAsHex", "[/\xC4]/\xC5", {T('[', '/', 0x00)}},
    {"AStarLaterInTheLineIsAToken", "[/\xC4 */x", {T('[', '/', 0xC4), T('*', '/', 'x')}},
};

class TableTokenRules : public testing::TestWithParam<TokenCase> {};

TEST_P(TableTokenRules, ReadAsTheFormatSays) {
  // The whole vectors are compared, so a token too many fails as well as a missing or wrong one.
  EXPECT_EQ(ParseTableLine(GetParam().line), GetParam().tokens);
}

INSTANTIATE_TEST_SUITE_P(Lines, TableTokenRules, testing::ValuesIn(kTokenCases),
                         [](const testing::TestParamInfo<TokenCase>& param) {
                           // The name becomes part of the test's name, so it must be unique in the
                           // table and hold just letters, digits and underscores.
                           return std::string(param.param.name);
                         });

// ---------------------------------------------------------------- a rig

struct TablesRig {
  // An EXPECT, because GoogleTest's ASSERT macros return from the function and cannot be used in a
  // constructor.
  TablesRig() { EXPECT_TRUE(dir.Made()); }
  // A table file in the test's folder; its full name.
  std::string File(const char* name, const std::string& text) const {
    const std::string path = dir.Path(name);
    // Binary mode keeps the line ends as the test wrote them. The stream is a temporary, closed
    // and so flushed at the end of the statement, before the path is handed out.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // Must stay ahead of dialogs and tables: members are initialised in the order of declaration,
  // and both of those are built from parts of this one.
  test::FakePlatform fake;
  DialogRunner dialogs{fake.dialogs, fake.windows};
  NationalTables tables{StringResources(), fake.windows, dialogs};
  test::TemporaryDirectory dir;
};

// ---------------------------------------------------------------- the built-in tables

struct BuiltInCase {
  const char* name;
  const char* table;  // as the user names it
  // Picks the screen tables when true and the printer tables when false. The same name can stand
  // in both sets, as "Windows" does with 1701 and 1751.
  bool screen;
  int number;  // its first string
  // Bytes and what they become: received (screen), typed (screen) or printed (printer).
  std::vector<std::pair<std::uint8_t, std::uint8_t>> received;
  // These pairs run against those of received: for Swedish '[' is received as 0xC4, and 0xC4 typed
  // is sent as '['.
  std::vector<std::pair<std::uint8_t, std::uint8_t>> typed;
  std::vector<std::pair<std::uint8_t, std::uint8_t>> printed;
};

void PrintTo(const BuiltInCase& c, std::ostream* out) { *out << c.name; }

// The names are spelt in mixed case on purpose, since the lookup ignores it. Pairs such as 'A' to
// 'A' check that a byte without an entry passes unchanged, and the tables without lines must leave
// even '[' alone.
const BuiltInCase kBuiltInCases[] = {
    {"Swedish", "Swedish", true, 1101,
     {{'[', 0xC4}, {']', 0xC5}, {0x5C, 0xD6}, {'{', 0xE4}, {'@', 0xC9}, {'`', 0xE9}, {'A', 'A'}},
     {{0xC4, '['}, {0xD6, 0x5C}, {0xFC, '~'}, {0xC9, '@'}, {'[', '['}},
     {}},
    {"UsAsciiHasNoLines", "us_ascii", true, 1201, {{'[', '['}, {0x8F, 0x8F}}, {{0xC4, 0xC4}}, {}},
    {"FinnishHasNoLines", "Finnish", true, 1301, {{'[', '['}}, {}, {}},
    {"AppleMacintoshHasNoLines", "APPLE_MACINTOSH", true, 1401, {{0x8F, 0x8F}}, {}, {}},
    {"Dos", "DOS", true, 1501, {{0x8F, 0xC5}, {0x84, 0xE4}, {0xAE, 0xAB}}, {{0xC5, 0x8F}}, {}},
    {"QuellonSwedishShowsThePilcrow", "Quellon_Swedish", true, 1601,
     {{0xFE, 0xB6}, {0x9A, 0xDC}, {'[', 0xC4}}, {{0xDC, 0x9A}, {0xB6, 0xFE}}, {}},
    {"WindowsScreen", "Windows", true, 1701, {{0x8F, 0x8F}}, {{0xC4, 0xC4}}, {}},
    {"SwedishToHpRoman8", "7bit_Swedish_to_HP_Roman8", false, 1651, {}, {},
     {{'[', 0xD8}, {']', 0xD0}, {0x5C, 0xDA}, {'|', 0xCE}, {'`', 0xC5}, {'@', 0xA3}, {'A', 'A'}}},
    {"UsAsciiPrinter", "Us_Ascii", false, 1251, {}, {}, {{'[', '['}, {0xC5, 0xC5}}},
    {"DosPrinter", "dos", false, 1551, {}, {}, {{0xC5, 0x8F}, {0xF6, 0x94}}},
    {"SwedishToWindows", "7bit_Swedish_to_Windows", false, 1671, {}, {},
     {{'[', 0xC4}, {0x5C, 0xD6}, {'|', 0xF6}, {'~', 0xFC}}},
    {"WindowsPrinter", "Windows", false, 1751, {}, {}, {{0xC5, 0xC5}}},
};

class BuiltInTables : public testing::TestWithParam<BuiltInCase> {};

TEST_P(BuiltInTables, TranslateTheirBytes) {
  const BuiltInCase& c = GetParam();
  TablesRig rig;
  // The last argument asks for merging; false makes the table replace what was there.
  ASSERT_TRUE(rig.tables.LoadNationalTable(c.table, c.screen, false));
  EXPECT_EQ(c.screen ? rig.tables.ScreenTableNumber() : rig.tables.PrinterTableNumber(), c.number);
  for (const auto& [byte, shown] : c.received) {
    // The casts to int make a failure print numbers; a uint8_t would be shown as a character.
    EXPECT_EQ(int{rig.tables.TranslateReceived(byte)}, int{shown}) << "received " << int{byte};
  }
  for (const auto& [byte, sent] : c.typed) {
    EXPECT_EQ(int{rig.tables.TranslateSent(byte)}, int{sent}) << "typed " << int{byte};
  }
  for (const auto& [byte, printed] : c.printed) {
    EXPECT_EQ(int{rig.tables.TranslatePrinted(byte)}, int{printed}) << "printed " << int{byte};
  }
  // A beep is the sign of a failed load, so a good one has to be silent.
  EXPECT_EQ(rig.fake.windows.beeps, 0);
}

INSTANTIATE_TEST_SUITE_P(Tables, BuiltInTables, testing::ValuesIn(kBuiltInCases),
                         [](const testing::TestParamInfo<BuiltInCase>& param) {
                           return std::string(param.param.name);
                         });

// The entries are compared in sequence, so their order is checked along with names and numbers.
// For the printer that order does not follow the numbers: 1651 comes before 1251.
TEST(NationalTablesTest, TheListsNameEveryBuiltInTable) {
  const StringResources strings;
  std::vector<std::pair<std::string, int>> screen;
  for (const TableListEntry& e : TableList(strings, true)) screen.emplace_back(e.name, e.number);
  EXPECT_EQ(screen, (std::vector<std::pair<std::string, int>>{
                        {"Swedish", 1101},
                        {"US_Ascii", 1201},
                        {"Finnish", 1301},
                        {"Apple_Macintosh", 1401},
                        {"DOS", 1501},
                        {"Quellon_Swedish", 1601},
                        {"Windows", 1701}}));
  std::vector<std::pair<std::string, int>> printer;
  for (const TableListEntry& e : TableList(strings, false)) printer.emplace_back(e.name, e.number);
  EXPECT_EQ(printer, (std::vector<std::pair<std::string, int>>{
                         {"7bit_Swedish_to_HP_Roman8", 1651},
                         {"Us_Ascii", 1251},
                         {"DOS", 1551},
                         {"7bit_Swedish_to_Windows", 1671},
                         {"Windows", 1751}}));
  // Case and trailing blanks do not count in the search.
  EXPECT_EQ(FindTableNumber(strings, "quellon_swedish   ", true), 1601);
  EXPECT_EQ(FindTableNumber(strings, "Quellon_Swedish", false), 0) << "not a printer table";
  // The name has to match as a whole; one with its number attached finds nothing, which is
  // reported as 0.
  EXPECT_EQ(FindTableNumber(strings, "Swedish;1101", true), 0);
}

// A received byte the table maps to a blank is shown as received; no byte becomes a blank.
TEST(NationalTablesTest, ABlankEntryLeavesTheByteAsItIs) {
  TablesRig rig;
  // The line holds two tokens: 0x41 outside is a blank inside, and a blank outside is 0x41 inside.
  // Both directions thus get one entry that yields a blank, which is ignored, and one that yields
  // 'A', which is used.
  ASSERT_TRUE(rig.tables.LoadNationalTable(rig.File("blank.nat", "41/20 20/41\r\n"), true, false));
  EXPECT_EQ(rig.tables.TranslateReceived('A'), 'A');
  EXPECT_EQ(rig.tables.TranslateSent('A'), 'A') << "SendTable['A'] is the blank: unchanged";
  // A blank is refused as a result, not as an input, so a received blank is still translated.
  EXPECT_EQ(rig.tables.TranslateReceived(' '), 'A');
}

// ---------------------------------------------------------------- loading

TEST(NationalTablesTest, AFileTableReadsItsLinesWithTheirRules) {
  TablesRig rig;
  // The lines end in CR LF, LF alone, CR alone and nothing at all. The CR after the comment has to
  // end it, or the 7B entry would be swallowed as part of the comment.
  const std::string path = rig.File("mine.nat",
                                    "* my table\r\n"
                                    "\r\n"
                                    "  8F/\xC5 8E<\xC4\r\n"
                                    "99>\xD6\n"
                                    "*5C/x\r"
                                    "7B/\xE4");
  ASSERT_TRUE(rig.tables.LoadNationalTable(path, true, false));
  EXPECT_EQ(rig.tables.TranslateReceived(0x8F), 0xC5);
  // A '/' token fills both directions: 0x8F is received as 0xC5, and 0xC5 is sent as 0x8F.
  EXPECT_EQ(rig.tables.TranslateSent(0xC5), 0x8F);
  EXPECT_EQ(rig.tables.TranslateReceived(0x8E), 0xC4) << "receive only";
  // The entry for 0x8E has '<', so nothing was set for sending 0xC4 and it goes out as it is.
  EXPECT_EQ(rig.tables.TranslateSent(0xC4), 0xC4);
  EXPECT_EQ(rig.tables.TranslateReceived(0x99), 0x99) << "send only";
  EXPECT_EQ(rig.tables.TranslateSent(0xD6), 0x99);
  EXPECT_EQ(rig.tables.TranslateReceived(0x5C), 0x5C) << "a comment";
  EXPECT_EQ(rig.tables.TranslateReceived(0x7B), 0xE4) << "the last line, without a line end";
  // Zero says that the table in force is not a built-in one; the file's name is kept instead.
  EXPECT_EQ(rig.tables.ScreenTableNumber(), 0);
  // The stored name is cut to kMaxFileName characters, and the temporary folder's path may be
  // longer, so the expected name is cut the same way.
  EXPECT_EQ(rig.tables.ScreenTableFile(), path.substr(0, NationalTables::kMaxFileName));
}

TEST(NationalTablesTest, AMergedTableGoesOnTopAndAReplacingOneStartsEmpty) {
  TablesRig rig;
  const std::string extra = rig.File("extra.nat", "8F/\xC5\r\n");
  ASSERT_TRUE(rig.tables.LoadNationalTable("Swedish", true, false));
  // Merged this time: the entry for 0x8F is added and the Swedish ones stay.
  ASSERT_TRUE(rig.tables.LoadNationalTable(extra, true, true));
  EXPECT_EQ(rig.tables.TranslateReceived('['), 0xC4) << "kept";
  EXPECT_EQ(rig.tables.TranslateReceived(0x8F), 0xC5) << "added";
  EXPECT_EQ(rig.tables.ScreenTableNumber(), 1101) << "a merged file keeps the built-in's number";

  // The same file without merging: the Swedish entry for '[' goes, and with it the built-in
  // number.
  ASSERT_TRUE(rig.tables.LoadNationalTable(extra, true, false));
  EXPECT_EQ(rig.tables.TranslateReceived('['), '[') << "replaced";
  EXPECT_EQ(rig.tables.ScreenTableNumber(), 0);

  // Two printer tables in a row: had the second not started afresh, '[' would still print as 0xC4.
  ASSERT_TRUE(rig.tables.LoadNationalTable("7bit_Swedish_to_Windows", false, false));
  ASSERT_TRUE(rig.tables.LoadNationalTable("Windows", false, false));
  EXPECT_EQ(rig.tables.TranslatePrinted('['), '[') << "a printer table starts as the identity";
  EXPECT_EQ(rig.tables.TranslateReceived(0x8F), 0xC5) << "the screen tables are apart";
}

TEST(NationalTablesTest, ATableByNumberReadsItsStringsAndNoFile) {
  TablesRig rig;
  // A name made of digits picks the built-in table with that number.
  ASSERT_TRUE(rig.tables.LoadNationalTable("1601", true, false));
  EXPECT_EQ(rig.tables.TranslateReceived(0xFE), 0xB6);
  // A number without a string is a table without lines, not a file of that name.
  rig.File("1201", "5B/\xC4");
  ASSERT_TRUE(rig.tables.LoadNationalTable("1201", true, false));
  EXPECT_EQ(rig.tables.TranslateReceived(0x5B), 0x5B);
  // The table counts as loaded although it has no lines, so its number is in force.
  EXPECT_EQ(rig.tables.ScreenTableNumber(), 1201);
  EXPECT_EQ(rig.fake.windows.beeps, 0);
}

// What cannot be read beeps and leaves the tables and their source as they were; a FIFO
// without a writer or a folder never holds the program.
TEST(NationalTablesTest, WhatCannotBeReadBeepsAndChangesNothing) {
  TablesRig rig;
  ASSERT_TRUE(rig.tables.LoadNationalTable("Swedish", true, false));
  const std::string fifo = rig.dir.Path("table.fifo");
  // Opening a FIFO for reading normally blocks until a writer comes. None ever does here, so a
  // plain blocking open would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& name :
       {rig.dir.Path("missing.nat"), fifo, rig.dir.Path(""), std::string("Norwegian")}) {
    SCOPED_TRACE(name);
    // Counted afresh in each round, so that every failing name must give exactly one beep of its
    // own.
    const int beeps = rig.fake.windows.beeps;
    EXPECT_FALSE(rig.tables.LoadNationalTable(name, true, false));
    EXPECT_EQ(rig.fake.windows.beeps, beeps + 1);
    // The Swedish table loaded at the start must survive each failure, in its entries as well as
    // its number and file name.
    EXPECT_EQ(rig.tables.TranslateReceived('['), 0xC4);
    EXPECT_EQ(rig.tables.ScreenTableNumber(), 1101);
    EXPECT_EQ(rig.tables.ScreenTableFile(), "");
  }
}

TEST(NationalTablesTest, ALineIsReadUpTo255Characters) {
  TablesRig rig;
  std::string line;
  // Each repeat is five characters long: two hex digits, the separator, one byte and a blank.
  for (int i = 0; i < 50; ++i) line += "8F/\xC5 ";  // 250 characters
  line += "8E/\xC4 99/\xD6";                       // the last token starts at 255
  ASSERT_TRUE(rig.tables.LoadNationalTable(rig.File("long.nat", line), true, false));
  // Counting from 0, this token fills places 250 to 253 and a blank follows at 254. The 255
  // characters read end there, so the token for 0x99 is never seen.
  EXPECT_EQ(rig.tables.TranslateReceived(0x8E), 0xC4);
  EXPECT_EQ(rig.tables.TranslateReceived(0x99), 0x99);
}

// The start of a session: the screen table by number, the named file on top of it, and the
// printer's file before its number.
TEST(NationalTablesTest, TheStartLoadsTheNumberedTableThenTheFileOnTopAndThePrinterTable) {
  TablesRig rig;
  const std::string screenFile = rig.File("more.nat", "8F/\xC5");
  const std::string printerFile = rig.File("printer.pna", "8F/\xC5");
  // Each result below has one source: '[' comes from table 1101, 0x8F from the file merged into
  // it, and the printed 0xC5 from the printer's file, which keeps 1671 from being loaded.
  rig.tables.LoadStartTables(1101, screenFile, printerFile, 1671);
  EXPECT_EQ(rig.tables.TranslateReceived('['), 0xC4);
  EXPECT_EQ(rig.tables.TranslateReceived(0x8F), 0xC5);
  // Printing uses the sending direction: the file's 8F/0xC5 makes an inner 0xC5 leave as 0x8F.
  EXPECT_EQ(rig.tables.TranslatePrinted(0xC5), 0x8F);
  EXPECT_EQ(rig.tables.TranslatePrinted('['), '[') << "the number is not loaded after the file";
  EXPECT_EQ(rig.tables.PrinterTableFile(), printerFile.substr(0, NationalTables::kMaxFileName));

  // The second start must not see the first one's tables. '[' was received as 0xC4 before and is
  // itself again afterwards, while the printer now takes its table from number 1671.
  rig.tables.Initialise();
  rig.tables.LoadStartTables(0, "", "", 1671);
  EXPECT_EQ(rig.tables.TranslatePrinted('['), 0xC4);
  EXPECT_EQ(rig.tables.TranslateReceived('['), '[');
}

// ---------------------------------------------------------------- the language dialogs

DialogResponse ChoiceOf(int result, const std::string& name) {
  // A prepared answer for the fake dialogs: the result code, here 1 to accept and 2 to cancel, and
  // the text left in control 301, the list of tables.
  DialogResponse response;
  response.result = result;
  response.texts = {{301, name}};
  return response;
}

TEST(NationalTablesTest, TheLanguageDialogListsTheTablesAndLoadsADifferentChoice) {
  TablesRig rig;
  ASSERT_TRUE(rig.tables.LoadNationalTable("1101", true, false));
  // Answers are queued before the command, since the dialog takes its answer while it runs.
  rig.fake.dialogs.dialogAnswers.push_back(ChoiceOf(1, "DOS"));
  rig.tables.ChooseScreenLanguage();
  ASSERT_EQ(rig.fake.dialogs.dialogsRun.size(), 1u);
  const DialogRequest& shown = rig.fake.dialogs.dialogsRun[0];
  EXPECT_EQ(shown.dialog->name, "EXTERNALCH");
  // Has to stop the test on a wrong count, because entries 0 and 6 are read next.
  ASSERT_EQ(shown.comboStrings.size(), 7u);
  EXPECT_EQ(shown.comboStrings[0], (std::pair<int, std::string>{301, "Swedish"}));
  EXPECT_EQ(shown.comboStrings[6], (std::pair<int, std::string>{301, "Windows"}));
  // The table was loaded by number, yet the dialog marks it by its listed name.
  EXPECT_EQ(shown.listSelections, (std::vector<std::pair<int, std::string>>{{301, "Swedish"}}));
  EXPECT_EQ(rig.tables.ScreenTableNumber(), 1501);
  EXPECT_EQ(rig.tables.TranslateReceived(0x8F), 0xC5);
  // The choice replaces the table and does not merge: DOS has no entry for '[', so the Swedish one
  // must be gone.
  EXPECT_EQ(rig.tables.TranslateReceived('['), '[');
}

TEST(NationalTablesTest, TheSameChoiceOrCancelLeavesTheTableInForce) {
  TablesRig rig;
  ASSERT_TRUE(rig.tables.LoadNationalTable("7bit_Swedish_to_Windows", false, false));
  rig.tables.printerTable.bytes['x'] = 'y';  // a reload would undo this
  // The same table in other letters: the comparison with the one in force ignores case, so nothing
  // is loaded.
  rig.fake.dialogs.dialogAnswers.push_back(ChoiceOf(1, "7BIT_SWEDISH_TO_WINDOWS"));
  // The cancelled answer names another table on purpose; loading DOS would change both the number
  // and the entry for 'x'.
  rig.fake.dialogs.dialogAnswers.push_back(ChoiceOf(2, "DOS"));
  rig.tables.ChoosePrinterLanguage();
  rig.tables.ChoosePrinterLanguage();
  ASSERT_EQ(rig.fake.dialogs.dialogsRun.size(), 2u);
  EXPECT_EQ(rig.fake.dialogs.dialogsRun[0].dialog->name, "PTREXTERNALCH");
  EXPECT_EQ(rig.fake.dialogs.dialogsRun[0].comboStrings.size(), 5u);
  // The entry altered by hand is still there after both dialogs, which shows that neither loaded a
  // table.
  EXPECT_EQ(rig.tables.TranslatePrinted('x'), 'y');
  EXPECT_EQ(rig.tables.PrinterTableNumber(), 1671);
}

// A new rig has no built-in table in force, so no listed name can be marked. Accepting the dialog
// in that state is no error and stays silent.
TEST(NationalTablesTest, WithNoListedTableInForceNothingIsSelected) {
  TablesRig rig;
  rig.fake.dialogs.dialogAnswers.push_back(ChoiceOf(1, ""));
  rig.tables.ChooseScreenLanguage();
  EXPECT_TRUE(rig.fake.dialogs.dialogsRun[0].listSelections.empty());
  EXPECT_EQ(rig.fake.windows.beeps, 0) << "no choice loads nothing";
}

}  // namespace
}  // namespace zel
