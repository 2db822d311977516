#include "script/script_conditions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "script/script_conditions_rig.h"

namespace zel {
namespace {

using test::ConditionsRig;
using Kind = ConditionOutcome::Kind;
using Arrange = std::function<void(ConditionsRig&)>;

// For cases where a newly built rig is enough: no bytes seen, a data count of 0 and no selection.
void Nothing(ConditionsRig&) {}

// Binary mode keeps "\r\n" as two characters, which the expectations spell out. A file that can't
// be opened also gives an empty string, so a comparison with "" doesn't prove that the file
// exists. Relative names are looked up in the working folder, so a rig has to exist first.
std::string ReadWhole(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary that closes at the end of the statement, so the whole text is written
// before a script line opens the file. An existing file is replaced, and "\n" is written as given.
void WriteWhole(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary) << text;
}

// ---------------------------------------------------------------- conditions

// A session set up, one line, and what the condition makes of it; a true condition hands
// back "THEN SEND yes".
struct ConditionCase {
  // Becomes part of the test's name, so it has to be unique within its table and made of letters,
  // digits or underscores.
  const char* name;
  Arrange arrange;
  std::string line;
  std::optional<bool> truth;  // nullopt: not a condition
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failing case would be shown as raw bytes.
void PrintTo(const ConditionCase& c, std::ostream* out) { *out << c.name; }

// Works out the expected remainder from the case itself: "IFGOT 13 THEN SEND yes" gives "THEN SEND
// yes", and a bare "IFGOT" gives an empty string. The search is case-sensitive and takes the first
// match, so a case expected to be true must not have THEN inside an operand.
std::string ChosenLine(const ConditionCase& c) {
  const std::size_t then = c.line.find("THEN");
  return then == std::string::npos ? std::string() : c.line.substr(then);
}

// Holds no state, since the test body builds its own rig. The instantiated suite is registered as
// Conditions/ConditionTest, which is why the plain tests below can use the name ConditionTest too.
class ConditionTest : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(ConditionTest, DecidesAsExpected) {
  const ConditionCase& c = GetParam();
  ConditionsRig rig;
  c.arrange(rig);
  const std::optional<ConditionOutcome> outcome = rig.Condition(c.line);
  // This branch has to come first and return, because the checks below read the outcome and there
  // is none for a word that isn't a condition.
  if (!c.truth) {
    EXPECT_FALSE(outcome.has_value());
    return;
  }
  ASSERT_TRUE(outcome.has_value());
  if (*c.truth) {
    EXPECT_EQ(outcome->kind, Kind::Chosen);
    // a quoted operand leaves the blank after it
    const std::size_t first = outcome->line.find_first_not_of(' ');
    EXPECT_EQ(first == std::string::npos ? "" : outcome->line.substr(first), ChosenLine(c));
  } else {
    // No line in this table has an ELSE part, so a false condition leaves nothing to run.
    EXPECT_EQ(outcome->kind, Kind::Nothing);
  }
}

// The bytes and the count are set independently: Received("A") leaves the count at 0, and
// Received("", 3) marks no byte as seen. The cast matters where char is signed, as a byte above
// 127 would otherwise become a negative index into the 256 flags. The arguments are captured by
// value because the function runs long after this call has returned.
Arrange Received(std::string bytes, std::uint32_t count = 0) {
  return [bytes, count](ConditionsRig& rig) {
    for (const char b : bytes) rig.received.seen[static_cast<std::uint8_t>(b)] = true;
    rig.received.count = count;
  };
}

Arrange Screen(int line, std::string text) {
  return [line, text](ConditionsRig& rig) { rig.WriteAt(1, line, text); };
}

// 1 stands for OK and 2 for Cancel, as the values OK and CANCEL report further down. The case with
// 201 shows that another button counts as not OK.
Arrange DialogResult(int result) {
  return [result](ConditionsRig& rig) { rig.script.engine.SetDialogResult(result); };
}

Arrange Selected() {
  return [](ConditionsRig& rig) { rig.selection.SetSelection(1, 5, 1, 2); };
}

// Several cases sit on a boundary. IFGOT 300 runs with byte 44 seen, which is 300 - 256, so a code
// cut down to one byte would wrongly match. 10 > 9 holds because both sides are digits, while 10 >
// 9A is compared as text, where "1" comes before "9". The twenty nines don't fit into 64 bits, so
// digit strings can't be compared by converting them to such integers. In "IFTRUE THEN SEND yes"
// the word THEN is taken as the operand, and it isn't TRUE.
INSTANTIATE_TEST_SUITE_P(
    Conditions, ConditionTest,
    ::testing::Values(
        // received characters: one character, a decimal code of two or more digits, blank
        ConditionCase{"GotDecimalCodeIsCr", Received("\r"), "IFGOT 13 THEN SEND yes", true},
        ConditionCase{"GotDecimalCodeIsNotItsDigits", Received("13"), "IFGOT 13 THEN SEND yes",
                      false},
        ConditionCase{"GotOneCharacter", Received("A"), "IFGOT A THEN SEND yes", true},
        ConditionCase{"GotOneDigitIsThatCharacter", Received("1"), "IFGOT 1 THEN SEND yes", true},
        ConditionCase{"GotRaisesTheOperand", Received("A"), "IFGOT a THEN SEND yes", true},
        ConditionCase{"GotMissingIsBlank", Received(" "), "IFGOT", true},
        ConditionCase{"GotCodeAboveAByteNeverSeen", Received(std::string(1, '\x2C')),
                      "IFGOT 300 THEN SEND yes", false},
        ConditionCase{"NotGot", Received("A"), "IFNOTGOT B THEN SEND yes", true},
        ConditionCase{"NotGotCodeAboveAByte", Nothing, "IFNOTGOT 300 THEN SEND yes", true},
        ConditionCase{"Data", Received("", 3), "IFDATA THEN SEND yes", true},
        ConditionCase{"NoData", Received("", 0), "IFDATA THEN SEND yes", false},
        ConditionCase{"NotData", Received("", 0), "IFNOTDATA THEN SEND yes", true},
        // selection, screen, dialog result
        ConditionCase{"Select", Selected(), "IFSELECT THEN SEND yes", true},
        ConditionCase{"NotSelect", Nothing, "IFNOTSELECT THEN SEND yes", true},
        ConditionCase{"SeeInUpperCase", Screen(5, "Login ok"), "IFSEE OK THEN SEND yes", true},
        ConditionCase{"SeeAccentedLetters", Screen(5, "k\xE4ll"), "IFSEE K\xC4LL THEN SEND yes",
                      true},
        ConditionCase{"SeeQuotedText", Screen(5, "Press any key"),
                      "IFSEE \"any key\" THEN SEND yes", true},
        ConditionCase{"SeeTheSpareRowsToo", Screen(26, "status"), "IFSEE STATUS THEN SEND yes",
                      true},
        ConditionCase{"NotSee", Screen(5, "Login"), "IFNOTSEE OK THEN SEND yes", true},
        ConditionCase{"Ok", DialogResult(1), "IFOK THEN SEND yes", true},
        ConditionCase{"OkAfterCancel", DialogResult(2), "IFOK THEN SEND yes", false},
        ConditionCase{"NotOk", DialogResult(201), "IFNOTOK THEN SEND yes", true},
        ConditionCase{"Cancel", DialogResult(2), "IFCANCEL THEN SEND yes", true},
        ConditionCase{"NotCancel", DialogResult(1), "IFNOTCANCEL THEN SEND yes", true},
        // values
        ConditionCase{"True", Nothing, "IFTRUE true THEN SEND yes", true},
        ConditionCase{"TrueMissingReadsThen", Nothing, "IFTRUE THEN SEND yes", false},
        ConditionCase{"NotFalseIsTrue", Nothing, "IFNOTFALSE TRUE THEN SEND yes", true},
        ConditionCase{"NotFalseOfOtherText", Nothing, "IFNOTFALSE YES THEN SEND yes", false},
        ConditionCase{"False", Nothing, "IFFALSE False THEN SEND yes", true},
        ConditionCase{"NotTrueIsFalse", Nothing, "IFNOTTRUE FALSE THEN SEND yes", true},
        ConditionCase{"Have", Nothing, "IFHAVE x THEN SEND yes", true},
        ConditionCase{"HaveMissingReadsThen", Nothing, "IFHAVE THEN SEND yes", false},
        ConditionCase{"ExistAndLongerWords", Nothing, "IFEXISTS x THEN SEND yes", true},
        ConditionCase{"NotHaveEmpty", Nothing, "IFNOTHAVE \"\" THEN SEND yes", true},
        ConditionCase{"NotExistLongerWord", Nothing, "IFNOTEXISTING x THEN SEND yes", false},
        ConditionCase{"Contain", Nothing, "IFCONTAIN \"syntax error\" ERROR THEN SEND yes", true},
        ConditionCase{"ContainsLongerWord", Nothing, "IFCONTAINS abc D THEN SEND yes", false},
        ConditionCase{"NotContain", Nothing, "IFNOTCONTAIN abc D THEN SEND yes", true},
        // equality
        ConditionCase{"SameBothEmpty", Nothing, "IFSAME \"\" \"\" THEN SEND yes", true},
        ConditionCase{"SameInUpperCase", Nothing, "IFSAME abc ABC THEN SEND yes", true},
        ConditionCase{"NotSameByLength", Nothing, "IFNOTSAME ab abc THEN SEND yes", true},
        ConditionCase{"EqualIsSame", Nothing, "IFEQUAL ab abc THEN SEND yes", false},
        ConditionCase{"NotEqual", Nothing, "IFNOTEQUAL ab ab THEN SEND yes", false},
        // comparisons
        ConditionCase{"NumbersCompareAsNumbers", Nothing, "IF 10 > 9 THEN SEND yes", true},
        ConditionCase{"TextsCompareInCodeOrder", Nothing, "IF 10 > 9A THEN SEND yes", false},
        ConditionCase{"LeadingZeros", Nothing, "IF 007 = 7 THEN SEND yes", true},
        ConditionCase{"EmptyCountsAsDigits", Nothing, "IF \"\" < 1 THEN SEND yes", true},
        ConditionCase{"NumbersBeyondAnyRange", Nothing,
                      "IF 99999999999999999999 > 9999999999999999999 THEN SEND yes", true},
        ConditionCase{"TextsInUpperCase", Nothing, "IF abc < ABD THEN SEND yes", true},
        ConditionCase{"ShorterTextFirst", Nothing, "IF AB < ABC THEN SEND yes", true},
        ConditionCase{"HighBytesAfterLetters", Nothing, "IF \xC4 > Z THEN SEND yes", true},
        ConditionCase{"GreaterOrEqualBothWays", Nothing, "IF 5 => 5 THEN SEND yes", true},
        ConditionCase{"LessOrEqualBothWays", Nothing, "IF 6 =< 5 THEN SEND yes", false},
        ConditionCase{"DoubleEquals", Nothing, "IF x == X THEN SEND yes", true},
        ConditionCase{"Differ", Nothing, "IF x <> X THEN SEND yes", false},
        ConditionCase{"OperatorInTheWord", Nothing, "IF> 10 9 THEN SEND yes", true},
        ConditionCase{"DifferInTheWord", Nothing, "IF<> a b THEN SEND yes", true},
        // not conditions
        ConditionCase{"OtherWordAfterIf", Nothing, "IFX a b THEN SEND yes", std::nullopt},
        ConditionCase{"OtherCommand", Nothing, "SEND yes", std::nullopt},
        ConditionCase{"ExistFileIsNotExist", Nothing, "IFEXISTFILE missing.txt THEN SEND yes",
                      false}),
    [](const auto& param) { return std::string(param.param.name); });

// The reset doesn't depend on the result: with nothing seen and a count of 7, IFGOT A is false and
// IFNOTGOT A is true, yet both leave 0. Each line gets its own rig, so one reset can't hide the
// lack of another.
TEST(ConditionTest, ReceivedTestsResetTheDataCount) {
  for (const char* line : {"IFGOT 13", "IFGOT A", "IFNOTGOT A", "IFDATA", "IFNOTDATA"}) {
    ConditionsRig rig;
    rig.received.count = 7;
    ASSERT_TRUE(rig.Condition(line).has_value()) << line;
    EXPECT_EQ(rig.received.count, 0u) << line;
  }
}

// Illegal is a third result beside true and false. The line is still claimed as a condition, so an
// outcome is returned, but its operator is unknown, as in ">>", or absent, as in "IF a".
TEST(ConditionTest, UnknownOperatorMakesTheLineIllegal) {
  for (const char* line : {"IF a ! b THEN SEND x", "IF a", "IF 1 >> 2"}) {
    ConditionsRig rig;
    const std::optional<ConditionOutcome> outcome = rig.Condition(line);
    ASSERT_TRUE(outcome.has_value()) << line;
    EXPECT_EQ(outcome->kind, Kind::Illegal) << line;
  }
}

TEST(ConditionTest, ContainTestsAVariableThroughItsReference) {
  ConditionsRig rig;
  // The engine has to be given its source of values before it substitutes, otherwise it couldn't
  // resolve &result from the rig's variables.
  rig.script.engine.SetValues(&rig.conditions);
  rig.variables.Assign("RESULT", "SyntaxError");
  const std::optional<ConditionOutcome> outcome = rig.Condition(
      rig.script.engine.SubstituteReferences("IFCONTAIN &result ERROR THEN SEND found"));
  // The substituted operand holds SyntaxError, and ERROR is found in it although the case differs.
  // The lower-case reference also reached the variable stored as RESULT.
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(outcome->kind, Kind::Chosen);
  EXPECT_EQ(outcome->line, "THEN SEND found");
}

// ---------------------------------------------------------------- THEN and ELSE

struct ChoiceCase {
  const char* name;
  std::string tail;  // what follows IFOK
  bool truth;
  // Nothing means there is no part to run. Chosen can still come with an empty line, when the
  // chosen part has no text.
  Kind kind;
  std::string line;
};

void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.name; }

class ChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

// IFOK takes no operands, so the tail is purely the THEN and ELSE text, and the dialog result
// alone sets the truth. The remaining line is compared exactly here, leading blanks included.
TEST_P(ChoiceTest, KeepsThePartThatWasChosen) {
  const ChoiceCase& c = GetParam();
  ConditionsRig rig;
  rig.script.engine.SetDialogResult(c.truth ? 1 : 2);
  const std::optional<ConditionOutcome> outcome = rig.Condition("IFOK " + c.tail);
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(outcome->kind, c.kind);
  EXPECT_EQ(outcome->line, c.line);
}

// A true condition keeps the word THEN and stops before ELSE, while a false one drops ELSE itself:
// "THEN GOTO next ELSE EXIT" leaves "THEN GOTO next" or "EXIT". ELSE counts in any case but has to
// stand as a word of its own, with blanks or tabs around it, so ELSEWHERE is no match. After the
// first ELSE the text is kept whole, including a second ELSE. "ELSE EXIT" on a true condition is
// Chosen with an empty line, not Nothing.
INSTANTIATE_TEST_SUITE_P(
    Choices, ChoiceTest,
    ::testing::Values(
        ChoiceCase{"TrueCutsBeforeElse", "THEN GOTO next ELSE EXIT", true, Kind::Chosen,
                   "THEN GOTO next"},
        ChoiceCase{"FalseTakesTheElsePart", "THEN GOTO next ELSE EXIT", false, Kind::Chosen,
                   "EXIT"},
        ChoiceCase{"ElseInAnyCase", "then send a else send B", false, Kind::Chosen, "send B"},
        ChoiceCase{"FalseWithoutElseDoesNothing", "THEN SEND x", false, Kind::Nothing, ""},
        ChoiceCase{"ElseInsideAWordIsNoElse", "THEN SEND ELSEWHERE", false, Kind::Nothing, ""},
        ChoiceCase{"OnlyTheFirstElseCounts", "THEN SEND a ELSE SEND b ELSE SEND c", false,
                   Kind::Chosen, "SEND b ELSE SEND c"},
        ChoiceCase{"ElseRightAfterTheOperands", "ELSE EXIT", false, Kind::Chosen, "EXIT"},
        ChoiceCase{"ElseRightAfterTheOperandsWhenTrue", "ELSE EXIT", true, Kind::Chosen, ""},
        ChoiceCase{"TabsAroundElse", "THEN SEND a\tELSE\tEXIT", false, Kind::Chosen, "EXIT"},
        ChoiceCase{"BarStaysWithTheChosenPart", "THEN SEND a | SEND b", true, Kind::Chosen,
                   "THEN SEND a | SEND b"},
        ChoiceCase{"NothingAfterTheCondition", "", true, Kind::Chosen, ""}),
    [](const auto& param) { return std::string(param.param.name); });

// ---------------------------------------------------------------- built-in values

struct ValueCase {
  const char* name;
  Arrange arrange;
  // The name as it stands after the "&", already in upper case.
  std::string reference;
  // No value means the name isn't a built-in one, whereas an empty string is a known value that is
  // empty at the moment.
  std::optional<std::string> value;
};

void PrintTo(const ValueCase& c, std::ostream* out) { *out << c.name; }

class BuiltInValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(BuiltInValueTest, Resolves) {
  const ValueCase& c = GetParam();
  ConditionsRig rig;
  c.arrange(rig);
  EXPECT_EQ(rig.conditions.BuiltInValue(c.reference), c.value);
}

// Gives a character other than the blank that LASTCHAR yields without a source, so the test can
// tell that the source was asked.
class FixedLastCharacter final : public LastCharacterSource {
 public:
  std::uint8_t LastCharacter() const override { return 'Q'; }
};

Arrange Cursor(int column, int line) {
  return [column, line](ConditionsRig& rig) { rig.script.screen.GotoXY(column, line); };
}

// The texts are preset before the dialog runs, and the cases read them afterwards. A small number
// picks an item by position, so DIALOG2 is "beta", while DIALOG201 names the control and gives
// "alpha".
Arrange DialogTexts() {
  return [](ConditionsRig& rig) {
    rig.script.runner.PresetItemText(201, "alpha");
    rig.script.runner.PresetItemText(205, "beta");
    rig.script.runner.RunDialog("NO SUCH DIALOG", 0, 0);
  };
}

// Twenty characters more than the 80 that a value keeps.
const std::string kLong(100, 'L');

INSTANTIATE_TEST_SUITE_P(
    Values, BuiltInValueTest,
    ::testing::Values(
        ValueCase{"GetLine", [](ConditionsRig& r) { r.script.lineInput.text = "typed"; },
                  "GETLINE", "typed"},
        ValueCase{"LastLine", [](ConditionsRig& r) { r.hostLines.last = "done"; }, "LASTLINE",
                  "done"},
        ValueCase{"CurrentLine", [](ConditionsRig& r) { r.hostLines.current = "Pass"; },
                  "CURRLINE", "Pass"},
        ValueCase{"CutTo80", [](ConditionsRig& r) { r.hostLines.last = kLong; }, "LASTLINE",
                  kLong.substr(0, 80)},
        ValueCase{"LastCharDefaultsToBlank", Nothing, "LASTCHAR", " "},
        ValueCase{"LastCharFromItsSource",
                  [](ConditionsRig& r) {
                    // Static because just its address is handed over, and LASTCHAR is read after
                    // this function has returned.
                    static const FixedLastCharacter source;
                    r.conditions.SetLastCharacterSource(&source);
                  },
                  "LASTCHAR", "Q"},
        ValueCase{"Data", Received("", 42), "DATA", "42"},
        ValueCase{"NoData", Nothing, "DATA", "0"},
        ValueCase{"X", Cursor(12, 4), "X", "12"},
        ValueCase{"AnyNameBeginningWithX", Cursor(12, 4), "XPOS", "12"},
        ValueCase{"AnyNameBeginningWithY", Cursor(12, 4), "YES", "4"},
        ValueCase{"YearPartsAreNotTheCursorLine", Cursor(12, 4), "YEAR", std::nullopt},
        ValueCase{"YyIsNotTheCursorLine", Cursor(12, 4), "YY", std::nullopt},
        ValueCase{"ScreenLines", Nothing, "SCREENLINES", "24"},
        ValueCase{"ScreenChars", Nothing, "SCREENCHARACTERS", "80"},
        ValueCase{"ShortScreenWordIsNoValue", Nothing, "SCREENLIN", std::nullopt},
        ValueCase{"SelectX1", [](ConditionsRig& r) { r.selection.SetSelection(10, 5, 7, 3); },
                  "SELECTX1", "5"},
        ValueCase{"SelectX2", [](ConditionsRig& r) { r.selection.SetSelection(10, 5, 7, 3); },
                  "SELECTX2", "10"},
        ValueCase{"SelectY1", [](ConditionsRig& r) { r.selection.SetSelection(10, 5, 7, 3); },
                  "SELECTY1", "3"},
        ValueCase{"SelectY2AfterCancel",
                  [](ConditionsRig& r) {
                    r.selection.SetSelection(10, 5, 7, 3);
                    // Cancelling doesn't clear the coordinates: SELECTY2 still gives 7, the larger
                    // of the two lines.
                    r.selection.CancelSelection();
                  },
                  "SELECTY2", "7"},
        ValueCase{"GetFileEmptyAtStart", Nothing, "GETFILE", ""},
        ValueCase{"FileOpenFalse", Nothing, "FILEOPEN", "FALSE"},
        ValueCase{"Dialog", DialogResult(-1), "DIALOG", "-1"},
        ValueCase{"DialogItemByIndex", DialogTexts(), "DIALOG2", "beta"},
        ValueCase{"DialogItemByControl", DialogTexts(), "DIALOG201", "alpha"},
        ValueCase{"DialogIndexPastTheItems", DialogTexts(), "DIALOG10", ""},
        ValueCase{"DialogControlWithoutText", DialogTexts(), "DIALOG11", ""},
        ValueCase{"DialogZeroIsNoValue", DialogTexts(), "DIALOG0", std::nullopt},
        ValueCase{"DialogWordIsNoValue", DialogTexts(), "DIALOGS", std::nullopt},
        ValueCase{"Ok", Nothing, "OK", "1"},
        ValueCase{"Cancel", Nothing, "CANCEL", "2"},
        ValueCase{"KeyClick", [](ConditionsRig& r) { r.keyClick = true; }, "KEYCLICK", "TRUE"},
        ValueCase{"ButtonClick", Nothing, "BUTTONCLICK", "FALSE"},
        ValueCase{"LineY",
                  [](ConditionsRig& r) {
                    r.WriteAt(1, 6, "cursor here");
                    // LINEY reads the line the cursor is on, so the cursor is placed explicitly
                    // instead of relying on where the writing left it.
                    r.script.screen.GotoXY(1, 6);
                  },
                  "LINEY", "cursor here" + std::string(69, ' ')},
        ValueCase{"LineN", Screen(3, "third"), "LINE3", "third" + std::string(75, ' ')},
        ValueCase{"LineCutTo80",
                  [](ConditionsRig& r) {
                    // With 132 columns the line is longer than a value may be, so LINE1 has to be
                    // cut to 80.
                    r.script.screen.SetTerminalSize(132, 24);
                    r.script.screen.ApplyBufferSize();
                  },
                  "LINE1", std::string(80, ' ')},
        ValueCase{"LineBelowTheTerminalLines", Nothing, "LINE25", std::nullopt},
        ValueCase{"LineZero", Nothing, "LINE0", std::nullopt},
        ValueCase{"LineWord", Nothing, "LINES", std::nullopt},
        ValueCase{"ChosenFileEmptyAtStart", Nothing, "CHOSENFILE", ""},
        ValueCase{"ChosenFile", [](ConditionsRig& r) { r.conditions.SetChosenFile("a.txt"); },
                  "CHOSENFILE", "a.txt"},
        ValueCase{"Unknown", Nothing, "NAME", std::nullopt}),
    [](const auto& param) { return std::string(param.param.name); });

// Variables are looked up apart from the built-in values: NAME is found here, while BuiltInValue
// gives nothing for the same name in the table above.
TEST(BuiltInValueTest, VariablesAreReadByName) {
  ConditionsRig rig;
  rig.variables.Assign("NAME", "value");
  EXPECT_EQ(rig.conditions.VariableValue("NAME"), "value");
  EXPECT_EQ(rig.conditions.VariableValue("OTHER"), std::nullopt);
}

// ---------------------------------------------------------------- file commands

class FileCommandTest : public ::testing::Test {
 protected:
  // Adds a THEN part without ELSE, so Chosen can only mean true. A false, an illegal and an
  // unrecognised condition all come out as false, so a misspelt word would also pass an
  // EXPECT_FALSE.
  bool Truth(const std::string& line) {
    const std::optional<ConditionOutcome> outcome = rig.Condition(line + " THEN SEND yes");
    return outcome.has_value() && outcome->kind == Kind::Chosen;
  }
  // A true result from FileCommand means the word was taken, not that the command succeeded:
  // opening a missing file passes here too. A failed assertion leaves this helper but not the
  // calling test.
  void Run(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) ASSERT_TRUE(rig.FileCommand(line)) << line;
  }
  // The "?" keeps a name without a value distinct from a value that is empty.
  std::string Value(const char* name) { return rig.conditions.BuiltInValue(name).value_or("?"); }

  ConditionsRig rig;  // the working folder is a fresh temporary one
};

// IFEOF belongs to the conditions, so the file commands have to decline it and leave it for
// TryCondition.
TEST_F(FileCommandTest, OtherWordsAreNoFileCommands) {
  EXPECT_FALSE(rig.FileCommand("SEND x"));
  EXPECT_FALSE(rig.FileCommand("IFEOF"));
}

TEST_F(FileCommandTest, WritesTokensAndScreenLines) {
  rig.WriteAt(1, 3, "line three");
  rig.WriteAt(1, 7, "cursor");
  rig.script.screen.GotoXY(1, 7);
  Run({"OPENFILE OUTPUT out.txt", "PUTFILE Hello -- \"big world\"", "PUTLINE3 TRUNC",
       "PUTLINE3", "PUTLINE TRUNCATE", "PUTLINE99 TRUNC", "CLOSEFILE"});
  EXPECT_EQ(ReadWhole("out.txt"), "Hello big world\r\nline three\r\nline three" +
                                      std::string(70, ' ') + "\r\ncursor\r\ncursor\r\n");
  EXPECT_FALSE(rig.conditions.ScriptFileOpen());
}

TEST_F(FileCommandTest, ReadsLinesUntilTheEnd) {
  WriteWhole("in.txt", "first\r\n\r\n   second\n");
  Run({"OPENFILE INPUT in.txt"});
  EXPECT_TRUE(Truth("IFOPEN"));
  EXPECT_EQ(Value("FILEOPEN"), "TRUE");
  Run({"GETFILE TO A"});
  EXPECT_EQ(rig.variables.Value("A"), "first");
  EXPECT_FALSE(Truth("IFEOF"));
  // Steps over the empty line and drops the leading blanks of "   second". TO may be left out, and
  // the variable name is raised to B.
  Run({"GETFILE b"});
  EXPECT_EQ(rig.variables.Value("B"), "second");
  EXPECT_EQ(Value("GETFILE"), "second");
  // Reading the last line doesn't yet count as the end. That takes one more GETFILE, which finds
  // nothing and empties both the variable and the last line.
  EXPECT_FALSE(Truth("IFEOF"));
  Run({"GETFILE TO A"});
  EXPECT_EQ(rig.variables.Value("A"), "");
  EXPECT_EQ(Value("GETFILE"), "");
  EXPECT_TRUE(Truth("IFEOF"));
}

// Two limits apply one after the other: the line of 300 is stored at the file line length, and the
// value GETFILE is then cut to the shorter value length.
TEST_F(FileCommandTest, FileLinesAreCutTo255) {
  WriteWhole("long.txt", std::string(300, 'x') + "\n");
  Run({"OPENFILE long.txt", "GETFILE"});
  EXPECT_EQ(rig.conditions.LastFileLine().size(), ScriptConditions::kFileLineLength);
  EXPECT_EQ(Value("GETFILE").size(), ScriptConditions::kValueLength);
}

TEST_F(FileCommandTest, OpenWithoutKeywordReadsAndEmptiesTheLastLine) {
  WriteWhole("a.txt", "one\n");
  WriteWhole("b.txt", "two\n");
  Run({"OPENFILE a.txt", "GETFILE"});
  EXPECT_EQ(Value("GETFILE"), "one");
  // Opening b.txt replaces a.txt without a CLOSEFILE, and the line read from the old file must not
  // remain visible as if it came from the new one.
  Run({"OPENFILE b.txt"});
  EXPECT_EQ(Value("GETFILE"), "");
  Run({"GETFILE"});
  EXPECT_EQ(Value("GETFILE"), "two");
}

// The failed second open still closes a.txt, so no file is left open. GETFILE then leaves A
// unassigned instead of setting it to an empty string, and IFEOF is true with no file open.
TEST_F(FileCommandTest, MissingInputLeavesTheFileClosed) {
  WriteWhole("a.txt", "one\n");
  Run({"OPENFILE INPUT a.txt", "OPENFILE INPUT missing.txt", "GETFILE TO A"});
  EXPECT_FALSE(Truth("IFOPEN"));
  EXPECT_TRUE(Truth("IFNOTOPEN"));
  EXPECT_TRUE(Truth("IFEOF"));
  EXPECT_EQ(Value("FILEOPEN"), "FALSE");
  EXPECT_EQ(rig.variables.Value("A"), std::nullopt);
}

TEST_F(FileCommandTest, AppendAddsAtTheEnd) {
  WriteWhole("log.txt", "old\r\n");
  Run({"OPENFILE APPEND log.txt", "PUTFILE new", "CLOSEFILE"});
  EXPECT_EQ(ReadWhole("log.txt"), "old\r\nnew\r\n");
}

TEST_F(FileCommandTest, AppendToAMissingFileMakesIt) {
  Run({"OPENFILE APPEND fresh.txt"});
  EXPECT_TRUE(Truth("IFOPEN"));
  Run({"PUTFILE first", "CLOSEFILE", "OPENFILE APPEND fresh.txt", "PUTFILE second", "CLOSEFILE"});
  EXPECT_EQ(ReadWhole("fresh.txt"), "first\r\nsecond\r\n");
}

TEST_F(FileCommandTest, OutputReplacesTheFile) {
  WriteWhole("out.txt", "old\r\n");
  Run({"OPENFILE OUTPUT out.txt", "OPENFILE OUTPUT out.txt", "PUTFILE new"});
  // The file has to be closed before it is read back, since text may still be in the stream's
  // buffer.
  rig.conditions.CloseScriptFile();
  EXPECT_EQ(ReadWhole("out.txt"), "new\r\n");
}

// A command that doesn't fit the open mode is accepted but has no effect. GETFILE on an output
// file doesn't even create the variable, and PUTFILE after CLOSEFILE adds nothing.
TEST_F(FileCommandTest, WrongModeDoesNothing) {
  WriteWhole("in.txt", "line\n");
  Run({"OPENFILE INPUT in.txt", "PUTFILE x", "PUTLINE1"});
  EXPECT_EQ(ReadWhole("in.txt"), "line\n");
  Run({"OPENFILE OUTPUT out.txt", "GETFILE TO A", "CLOSEFILE", "PUTFILE after close"});
  EXPECT_EQ(rig.variables.Value("A"), std::nullopt);
  EXPECT_EQ(ReadWhole("out.txt"), "");
}

TEST_F(FileCommandTest, CreateFileMakesAMissingFileOnly) {
  WriteWhole("kept.txt", "content\n");
  WriteWhole("in.txt", "line\n");
  Run({"OPENFILE in.txt", "CREATEFILE new.txt", "CREATEFILE kept.txt"});
  // Existence is checked separately, because ReadWhole gives "" for a missing file as well.
  EXPECT_TRUE(Truth("IFEXISTFILE new.txt"));
  EXPECT_EQ(ReadWhole("new.txt"), "");
  EXPECT_EQ(ReadWhole("kept.txt"), "content\n");
  // CREATEFILE mustn't disturb the file being read: in.txt is still open and its first line is
  // still to come.
  EXPECT_TRUE(Truth("IFOPEN"));
  Run({"GETFILE"});
  EXPECT_EQ(Value("GETFILE"), "line");
}

TEST_F(FileCommandTest, ExistenceOfFilesAndStringRuns) {
  WriteWhole("Here.txt", "x\n");
  EXPECT_TRUE(Truth("IFHAVEFILE Here.txt"));
  EXPECT_FALSE(Truth("IFEXISTFILE here.txt"));  // names keep their case
  EXPECT_TRUE(Truth("IFNOTEXISTFILE missing.txt"));
  EXPECT_FALSE(Truth("IFNOTHAVEFILE Here.txt"));
  // A number can stand in for a file name: string 20 announces the run 21 and 22, which counts as
  // an existing file.
  EXPECT_TRUE(Truth("IFEXISTFILE 20"));
}

// The search text is raised before comparing, so ok becomes OK and is found in "Status: OK". A
// missing file contains nothing, which makes the negated form true. In the string run, second
// becomes SECOND and matches string 22.
TEST_F(FileCommandTest, InFileComparesLinesAsWritten) {
  WriteWhole("f.txt", "Status: OK\n  done\n");
  EXPECT_TRUE(Truth("IFINFILE f.txt ok"));
  EXPECT_FALSE(Truth("IFINFILE f.txt done"));  // the text is raised, the lines are not
  EXPECT_TRUE(Truth("IFNOTINFILE f.txt done"));
  EXPECT_FALSE(Truth("IFINFILE missing.txt OK"));
  EXPECT_TRUE(Truth("IFNOTINFILE missing.txt OK"));
  EXPECT_TRUE(Truth("IFINFILE 20 second"));
}

// Strings 21 and 22 are read like the lines of a file. The third GETFILE meets the end, so C is
// set to an empty string, and after that IFEOF is true.
TEST_F(FileCommandTest, ReadsARunOfStrings) {
  Run({"OPENFILE INPUT 20", "GETFILE TO A", "GETFILE TO B", "GETFILE TO C"});
  EXPECT_EQ(rig.variables.Value("A"), "first string");
  EXPECT_EQ(rig.variables.Value("B"), "SECOND string");
  EXPECT_EQ(rig.variables.Value("C"), "");
  EXPECT_TRUE(Truth("IFEOF"));
}

// There is no CLOSEFILE in the script, so CloseScriptFile alone has to get the pending text into
// the file.
TEST_F(FileCommandTest, CloseAtTheEndOfTheSessionWritesTheFile) {
  Run({"OPENFILE OUTPUT out.txt", "PUTFILE kept"});
  rig.conditions.CloseScriptFile();
  EXPECT_FALSE(rig.conditions.ScriptFileOpen());
  EXPECT_EQ(ReadWhole("out.txt"), "kept\r\n");
}

}  // namespace
}  // namespace zel
