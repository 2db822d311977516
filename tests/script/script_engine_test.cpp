/*
 * Drives the script engine through a ScriptRig and compares the action lines that come out, one
 * per step, with the expected ones. Each test builds its own rig, writes script files into it,
 * starts or queues lines, then calls Step for one step or RunToEnd for the rest. Time passes just
 * when a test moves the rig's clock, and dialogs take their answers from lists, so answers must be
 * pushed before the step that needs them. Three tables of cases cover the flow of lines, the debug
 * dialog and the illegal command dialog; single tests cover queues, nesting, references, waits and
 * the built-in scripts.
 */
#include "script/script_engine.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "script/script_rig.h"

namespace zel {
namespace {

using test::ScriptRig;
using Lines = std::vector<std::string>;

// Separates a script name from its arguments and the arguments from each other, both in what
// RunScriptFile takes and in the "-name" action line of a call.
constexpr char kFF = '\xFF';

// Builds the start string of a script: "a.scr" with {"A", "B"} becomes a.scr, FF, A, FF, B. With
// no arguments the name comes back unchanged. Appending from a variable also avoids the trap of a
// hex escape that swallows the next letter of a literal.
std::string WithArguments(std::string name, const Lines& arguments) {
  for (const std::string& argument : arguments) name += kFF + argument;
  return name;
}

// ---------------------------------------------------------------- flow

// Script files, the one started (with its arguments), lines queued after it, and every action
// line that comes out until the script ends.
struct FlowCase {
  // Becomes the last part of the test's name, so it must be unique in its table and hold only
  // letters, digits and underscores.
  const char* name;
  std::map<std::string, Lines> files;
  // Empty means that no script is started and the queued lines run alone.
  std::string start;
  Lines queued;
  Lines expected;
};

// GoogleTest finds this overload by the argument's namespace and prints the case name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const FlowCase& c, std::ostream* out) { *out << c.name; }

class ScriptFlowTest : public ::testing::TestWithParam<FlowCase> {};

// The lines are queued after the script has started, yet they must come out behind its lines. A
// depth of 0 at the end shows that each nested script was left again, also when a jump or an exit
// cut it short.
TEST_P(ScriptFlowTest, RunsTheLinesInOrder) {
  const FlowCase& c = GetParam();
  ScriptRig rig;
  for (const auto& [name, lines] : c.files) rig.Write(name, lines);
  if (!c.start.empty()) rig.engine.RunScriptFile(c.start);
  for (const std::string& line : c.queued) rig.engine.QueueScriptCommand(line);
  EXPECT_EQ(rig.RunToEnd(), c.expected);
  EXPECT_FALSE(rig.engine.ScriptRunning());
  EXPECT_EQ(rig.engine.ScriptDepth(), 0);
}

// A jump searches from the start of the script, so it works in both directions, and "end" finds
// "label End". If the script has no such label, the search moves on to the caller behind its call
// line, then to the queue, and uses up what it passes: with no label anywhere nothing is left to
// run. In ArgumentsAreInherited b.scr gets just C, so &1 is C, &2 is still the caller's B and &3
// is empty; back in a.scr &1 is A again. Literals are split after \xFF where a hex digit follows.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptFlowTest,
    ::testing::Values(
        FlowCase{"LinesThenQueuedCommands",
                 {{"a.scr", {"send 1", "* comment", "-- comment", "send 2"}}},
                 "a.scr",
                 {"send q"},
                 {"SEND 1", "SEND 2", "SEND q"}},
        FlowCase{"BarRunsTheRestNext",
                 {{"a.scr", {"send a|send b | send c", "send d"}}},
                 "a.scr",
                 {},
                 {"SEND a", "SEND b", "SEND c", "SEND d"}},
        FlowCase{"SectionSignEndsTheCommand",
                 {{"a.scr", {"send a b \xA7 send c", "send d"}}},
                 "a.scr",
                 {},
                 {"SEND a b", "SEND d"}},
        FlowCase{"GotoForwards",
                 {{"a.scr", {"goto end", "send skipped", "label other", "label End", "send after"}}},
                 "a.scr",
                 {},
                 {"SEND after"}},
        FlowCase{"GotoBackwards",
                 {{"a.scr",
                   {"goto second", "label first", "send one", "exit", "label second", "send two",
                    "goto first"}}},
                 "a.scr",
                 {},
                 {"SEND two", "SEND one"}},
        FlowCase{"GotoIntoTheCallingScript",
                 {{"a.scr", {"send a1", "call b.scr", "send a-not", "label there", "send a2"}},
                  {"b.scr", {"goto there", "send b"}}},
                 "a.scr",
                 {},
                 {"SEND a1", "-b.scr", "SEND a2"}},
        FlowCase{"LabelSearchGoesOnOverQueuedCommands",
                 {{"a.scr", {"goto nowhere", "send a"}}},
                 "a.scr",
                 {"send q1", "label nowhere", "send q2"},
                 {"SEND q2"}},
        FlowCase{"LabelNeverFoundEndsEverything",
                 {{"a.scr", {"goto nowhere", "send a"}}},
                 "a.scr",
                 {"send q1"},
                 {}},
        FlowCase{"GotoInAQueuedCommand",
                 {},
                 "",
                 {"send q1", "goto x", "send q2", "label x", "send q3"},
                 {"SEND q1", "SEND q3"}},
        FlowCase{"ExitReturnsToTheCaller",
                 {{"a.scr", {"call b.scr", "send a"}}, {"b.scr", {"send b1", "exit", "send b2"}}},
                 "a.scr",
                 {},
                 {"-b.scr", "SEND b1", "SEND a"}},
        FlowCase{"AgainTranslatesAtOnce",
                 {{"a.scr", {"again again send x", "send y"}}},
                 "a.scr",
                 {},
                 {"SEND x", "SEND y"}},
        FlowCase{"ArgumentsAreInherited",
                 {{"a.scr", {"send &1 &2", "call b.scr C", "send &1 &2"}},
                  {"b.scr", {"send &1 &2 &3"}}},
                 "a.scr\xFF" "A\xFF" "B",
                 {},
                 {"SEND A B", "-b.scr\xFF" "C", "SEND C B", "SEND A B"}},
        FlowCase{"MissingScriptLetsTheCallerGoOn",
                 {{"a.scr", {"call missing.scr", "send after"}}},
                 "a.scr",
                 {},
                 {"-missing.scr", "SEND after"}}),
    [](const auto& p) { return std::string(p.param.name); });

// An empty result does not mean that the script has ended: a comment takes a step of its own and
// gives no action line.
TEST(ScriptEngineTest, OneActionLinePerStepAndCommentsGiveEmptySteps) {
  ScriptRig rig;
  rig.Write("a.scr", {"send 1", "* note", "send 2"});
  rig.engine.RunScriptFile("a.scr");
  EXPECT_EQ(rig.Step(), "SEND 1");
  EXPECT_EQ(rig.Step(), "");
  EXPECT_EQ(rig.Step(), "SEND 2");
}

// The calls are made in another order than the lines come out, so the result shows the priority of
// the three sources and not the order of arrival. The blanks behind "send now" are cut off.
TEST(ScriptEngineTest, ImmediateLinesComeBeforeTheScriptAndTheQueue) {
  ScriptRig rig;
  rig.Write("a.scr", {"send file"});
  rig.engine.QueueScriptCommand("send queued");
  rig.engine.RunScriptFile("a.scr");
  rig.engine.QueueImmediate("send now   ");
  EXPECT_EQ(rig.RunToEnd(), (Lines{"SEND now", "SEND file", "SEND queued"}));
}

// While a search is on, the translator must be told so for each line it gets, or the skipped "send
// &1" would be treated as a line to run. Call 0 is the goto that starts the search, so the check
// begins at index 1.
TEST(ScriptEngineTest, LinesSkippedInALabelSearchAreNotSubstitutedNorShown) {
  ScriptRig rig;
  rig.Write("a.scr", {"goto end", "send &1", "label end"});
  rig.engine.RunScriptFile("a.scr");
  rig.RunToEnd();
  ASSERT_EQ(rig.translator.calls.size(), 4u);  // goto, then from the start: goto, send, label
  for (std::size_t i = 1; i < 4; ++i) EXPECT_TRUE(rig.translator.calls[i].searching) << i;
}

// Neither line gives an action, so a step that went on until it found one would never return. The
// step has to give up with an empty result while the script is still running, and the circle lasts
// until StopScript.
TEST(ScriptEngineTest, ACircleOfJumpsDoesNotHoldUpAStep) {
  ScriptRig rig;
  rig.Write("a.scr", {"label a", "goto a"});
  rig.engine.RunScriptFile("a.scr");
  EXPECT_EQ(rig.Step(), "");
  EXPECT_TRUE(rig.engine.ScriptRunning());
  rig.engine.StopScript();
  EXPECT_EQ(rig.engine.ScriptDepth(), 0);
}

// StopScript must also forget the label being looked for. If it did not, b.scr would begin in
// search mode, skip "send b" and give just "SEND c".
TEST(ScriptEngineTest, AStoppedLabelSearchDoesNotReachTheNextScript) {
  ScriptRig rig;
  Lines lines = {"goto nowhere"};
  // Keeps the goto as the first line and fills up with "send a". The file is longer than one step
  // may read, so the step returns in the middle of the search and not at the end of the script.
  lines.resize(ScriptEngine::kMaxLinesPerStep + 10, "send a");
  rig.Write("a.scr", lines);
  rig.Write("b.scr", {"send b", "label nowhere", "send c"});
  rig.engine.RunScriptFile("a.scr");
  EXPECT_EQ(rig.Step(), "");  // still searching
  rig.engine.StopScript();
  rig.engine.RunScriptFile("b.scr");
  EXPECT_EQ(rig.RunToEnd(), (Lines{"SEND b", "SEND c"}));
}

// Four levels are the limit. The fifth start beeps and leaves the depth at 4, and the four already
// open are not harmed: each keeps its own place in the same file and gives its line.
TEST(ScriptEngineTest, FifthNestedScriptBeepsAndIsNotStarted) {
  ScriptRig rig;
  rig.Write("a.scr", {"send a"});
  for (int i = 0; i < 4; ++i) rig.engine.RunScriptFile("a.scr");
  EXPECT_EQ(rig.fake.windows.beeps, 0);
  EXPECT_EQ(rig.engine.ScriptDepth(), 4);
  rig.engine.RunScriptFile("a.scr");
  EXPECT_EQ(rig.fake.windows.beeps, 1);
  EXPECT_EQ(rig.engine.ScriptDepth(), 4);
  EXPECT_EQ(rig.RunToEnd(), (Lines{"SEND a", "SEND a", "SEND a", "SEND a"}));
}

TEST(ScriptEngineTest, FifthNestedScriptFromAScriptLine) {
  ScriptRig rig;
  // The script calls itself and puts an x before its argument at each level: 1, x1, xx1, xxx1. The
  // fifth call still comes out as an action line with xxxx1, but no "SEND xxxx1" follows, because
  // that script is refused with a beep. The four callers then have no lines left and end.
  rig.Write("a.scr", {"send &1", "call a.scr x&1"});
  rig.engine.RunScriptFile("a.scr\xFF" "1");
  EXPECT_EQ(rig.RunToEnd(), (Lines{"SEND 1", "-a.scr\xFFx1", "SEND x1", "-a.scr\xFFxx1", "SEND xx1",
                                   "-a.scr\xFFxxx1", "SEND xxx1", "-a.scr\xFFxxxx1"}));
  EXPECT_EQ(rig.fake.windows.beeps, 1);
}

// The argument behind the separator appears in neither message, as just the name is used to open
// the file. The failed start must leave no level behind, or the engine would count as running with
// nothing to read.
TEST(ScriptEngineTest, ScriptThatCannotBeOpenedIsReportedTwice) {
  ScriptRig rig;
  rig.engine.RunScriptFile("missing.scr\xFF" "arg");
  ASSERT_EQ(rig.fake.dialogs.shown.size(), 2u);
  EXPECT_EQ(rig.fake.dialogs.shown[0].caption, "Debug message");
  EXPECT_EQ(rig.fake.dialogs.shown[0].text,
            "Open script file error, first try file <missing.scr\r\n0");
  EXPECT_EQ(rig.fake.dialogs.shown[1].text, "Open script file error file missing.scr\r\n0");
  EXPECT_EQ(rig.fake.windows.beeps, 3);
  EXPECT_FALSE(rig.engine.ScriptRunning());
  EXPECT_EQ(rig.engine.ScriptDepth(), 0);
}

TEST(ScriptEngineTest, ScriptFromStringResources) {
  // A numeric script name selects a string resource. String 100 gives the range 101 to 109, whose
  // strings are the script's lines; the numbers absent from the table, such as 102, are passed
  // over. Arguments work as in a file, so "send &1" becomes "SEND two".
  static constexpr StringResource kTable[] = {
      {100, "/00101,00109 test script"}, {101, "send one"}, {103, "send &1"}};
  ScriptRig rig{StringResources(kTable)};
  rig.engine.RunScriptFile(WithArguments("00100", {"two"}));
  EXPECT_EQ(rig.RunToEnd(), (Lines{"SEND one", "SEND two"}));
}

// ---------------------------------------------------------------- queue and stop

TEST(ScriptEngineTest, QueuedCommandIsTrimmedAndCut) {
  ScriptRig rig;
  // Blanks are trimmed to nothing, and nothing is queued: the engine does not start and the menus
  // are not told.
  rig.engine.QueueScriptCommand("   ");
  EXPECT_FALSE(rig.engine.ScriptRunning());
  EXPECT_EQ(rig.session.menuUpdates, 0);
  // A queued line is cut to 80 characters: "send " takes 5 and leaves room for 75 of the 100 x.
  rig.engine.QueueScriptCommand("send " + std::string(100, 'x') + "   ");
  EXPECT_TRUE(rig.engine.ScriptRunning());
  EXPECT_EQ(rig.session.menuUpdates, 1);
  EXPECT_EQ(rig.session.statusRefreshes, 1);
  rig.engine.QueueScriptCommand("send y");
  EXPECT_EQ(rig.session.statusRefreshes, 1);  // only when the script starts
  EXPECT_EQ(rig.RunToEnd(), (Lines{"SEND " + std::string(75, 'x'), "SEND y"}));
}

// Sets up one of each thing that can hold or feed the engine, namely a script, an immediate line,
// a line input, wait strings and a time wait, and expects one call to remove them all. A wait left
// over would hold up the next script.
TEST(ScriptEngineTest, StopScriptAndWaitsClearsEveryWait) {
  ScriptRig rig;
  rig.Write("a.scr", {"send a"});
  rig.engine.RunScriptFile("a.scr");
  rig.engine.QueueImmediate("send now");
  rig.engine.StartLineInput(' ', 255);
  const Lines strings = {"connect"};
  rig.engine.SetWaitStrings(strings);
  rig.engine.SetWaitUntil(rig.engine.TimeStampNow() + 10);
  rig.engine.StopScriptAndWaits();
  EXPECT_FALSE(rig.engine.ScriptRunning());
  EXPECT_TRUE(rig.engine.ImmediateQueueEmpty());
  EXPECT_EQ(rig.engine.ScriptDepth(), 0);
  EXPECT_FALSE(rig.lineInput.active);
  EXPECT_FALSE(rig.engine.StringWaiting());
  EXPECT_EQ(rig.engine.WaitString(1), "");
  EXPECT_EQ(rig.engine.WaitUntil(), 0);
  // Setting wait strings asks the session for a match check, so that request has to be taken back
  // along with the strings.
  EXPECT_EQ(rig.session.matchCheckDue, 0);
  EXPECT_EQ(rig.session.pendingKeysCleared, 1);
}

// ClearWaits also removes the armed on-strings, both the count and the stored pattern, next to the
// string wait and the time wait.
TEST(ScriptEngineTest, ClearWaitsEmptiesOnStringsAndWaits) {
  ScriptRig rig;
  EXPECT_TRUE(rig.engine.ArmOnString("ready", "send x"));
  const Lines strings = {"connect"};
  rig.engine.SetWaitStrings(strings);
  rig.engine.SetWaitUntil(rig.engine.TimeStampNow() + 10);
  rig.engine.ClearWaits();
  EXPECT_EQ(rig.engine.OnStringCount(), 0);
  EXPECT_EQ(rig.engine.OnStringPattern(1), "");
  EXPECT_FALSE(rig.engine.StringWaiting());
  EXPECT_EQ(rig.engine.WaitUntil(), 0);
}

// ---------------------------------------------------------------- references

TEST(ScriptEngineTest, ReferencesResolveInOrder) {
  ScriptRig rig;
  // Each name is defined in more than one place to show which one wins. X is 7 and DATE is
  // "built-in", so built-ins come before both the clock and the variables; TIME gives 07 from the
  // clock, so the clock comes before the variables. CITY is found last, as a variable. Names are
  // stored in upper case and match &x or &city.
  rig.values.builtIns = {{"DATE", "built-in"}, {"X", "7"}};
  rig.values.variables = {{"X", "variable"}, {"TIME", "variable"}, {"CITY", "Malm\xF6"}};
  // &3 has no argument and disappears, with a single blank left in its place. The double && stands
  // for a plain &, so "&&1" comes out as "&1" and is not replaced by the argument.
  rig.Write("a.scr", {"send &1 &x &date &time[1,2] &city &3 &&1"});
  rig.engine.RunScriptFile(WithArguments("a.scr", {"arg"}));
  EXPECT_EQ(rig.RunToEnd(), (Lines{"SEND arg 7 built-in 07 Malm\xF6 &1"}));
}

// References are resolved when a line is run and not when the script is started: the second line
// sees the clock 5 seconds on, 10 becoming 15. The brackets cut out a part counted from 1, so
// [1,4] of the date is the year.
TEST(ScriptEngineTest, DateAndTimeComeFromTheClockOfTheMoment) {
  ScriptRig rig;
  rig.Write("a.scr", {"send &date[1,4] &date &time", "send &sec"});
  rig.engine.RunScriptFile("a.scr");
  EXPECT_EQ(rig.Step(), "SEND 2024 2024-03-05 07:08.10");  // the clock starts at 1 s
  rig.fake.clock.now += 5000;
  EXPECT_EQ(rig.Step(), "SEND 15");
}

// Each round of replacement doubles the text: one &loop becomes two, then four. The expansion has
// to stop by itself and keep within kMaxSubstitutedLine; what is left after "SEND " is not fixed
// here.
TEST(ScriptEngineTest, SelfReferencingVariableIsBounded) {
  ScriptRig rig;
  rig.values.variables = {{"LOOP", "&loop&loop"}};
  rig.engine.QueueScriptCommand("send &loop");
  const std::string line = rig.Step();
  EXPECT_EQ(line.rfind("SEND ", 0), 0u);
  EXPECT_LE(line.size(), kMaxSubstitutedLine);
}

// ---------------------------------------------------------------- waits

TEST(ScriptWaitTest, TimeWaitIsCheckedEveryFiftyMilliseconds) {
  ScriptRig rig;
  rig.Write("a.scr", {"%WS 5", "send after"});
  rig.engine.RunScriptFile("a.scr");
  rig.fake.clock.now = 1000;
  EXPECT_EQ(rig.Step(), "%WS 5");  // until the stamp of 6000 ms
  // Started during the wait so that the end of the test can show that a time wait which runs out
  // closes the line input too.
  rig.engine.StartLineInput(0, 255);
  EXPECT_EQ(rig.Step(), "");  // checked at 1000: next check after 1050
  rig.fake.clock.now = 5990;
  EXPECT_EQ(rig.Step(), "");  // checked: next check after 6040
  rig.fake.clock.now = 6040;
  EXPECT_EQ(rig.Step(), "");  // the time has come, but no check is due
  EXPECT_NE(rig.engine.WaitUntil(), 0);
  // The time since the last check must be more than 50 ms: 6040 is exactly 50 after 5990 and still
  // too early, 6041 is the first moment that counts. The step that finds the time over goes
  // straight on to the next line.
  rig.fake.clock.now = 6041;
  EXPECT_EQ(rig.Step(), "SEND after");
  EXPECT_EQ(rig.engine.WaitUntil(), 0);
  EXPECT_FALSE(rig.lineInput.active);
}

TEST(ScriptWaitTest, StatusLineShowsEachSecondOfATimeWait) {
  ScriptRig rig;
  rig.engine.QueueScriptCommand("send a");
  rig.engine.SetWaitUntil(rig.engine.TimeStampNow() + 3);
  // Taken after the command is queued, because starting the engine refreshes the status line as
  // well and would be counted.
  const int before = rig.session.statusRefreshes;
  // The 110 steps move the clock from 1010 to 2100 ms and pass one full second, at 2000. A refresh
  // in each step or each check would give far more than 2.
  for (int ms = 0; ms < 1100; ms += 10) {
    rig.fake.clock.now += 10;
    rig.Step();
  }
  EXPECT_EQ(rig.session.statusRefreshes - before, 2);  // two different seconds seen
}

// The counterpart of a time wait that closes the line input: when the input ends first, the wait
// is dropped with it, and the next line runs though the clock has not moved.
TEST(ScriptWaitTest, EndOfLineInputEndsTheTimeWait) {
  ScriptRig rig;
  rig.engine.QueueScriptCommand("send a");
  rig.engine.SetWaitUntil(rig.engine.TimeStampNow() + 30);
  EXPECT_EQ(rig.Step(), "");
  rig.engine.LineInputEnded();
  EXPECT_EQ(rig.engine.WaitUntil(), 0);
  EXPECT_EQ(rig.Step(), "SEND a");
}

// In the action line each string is closed by FF, and the quotes keep "no carrier" together as
// one. The strings are stored in upper case and numbered from 1. Steps alone do not end this wait,
// however many there are; EndStringWait does.
TEST(ScriptWaitTest, StringWaitHoldsTheScriptUntilItEnds) {
  ScriptRig rig;
  rig.Write("a.scr", {"wait connect 'no carrier'", "send after"});
  rig.engine.RunScriptFile("a.scr");
  EXPECT_EQ(rig.Step(), "%W connect\xFFno carrier\xFF");
  EXPECT_TRUE(rig.engine.StringWaiting());
  EXPECT_EQ(rig.engine.WaitString(1), "CONNECT");
  EXPECT_EQ(rig.engine.WaitString(2), "NO CARRIER");
  EXPECT_EQ(rig.session.matchCheckDue, 1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(rig.Step(), "");
  rig.engine.EndStringWait();
  EXPECT_EQ(rig.Step(), "SEND after");
}

// With both waits set, the time wait is looked at first, and the step that ends it runs one line
// without asking about the strings. It does not cancel the string wait, which holds the script
// from the following step on.
TEST(ScriptWaitTest, StepInWhichTheTimeWaitEndsRunsDespiteAStringWait) {
  ScriptRig rig;
  rig.Write("a.scr", {"send one", "send two"});
  rig.engine.RunScriptFile("a.scr");
  const Lines strings = {"never"};
  rig.engine.SetWaitStrings(strings);
  rig.engine.SetWaitUntil(rig.engine.TimeStampNow() + 1);
  EXPECT_EQ(rig.Step(), "");
  rig.fake.clock.now += 1000;
  EXPECT_EQ(rig.Step(), "SEND one");
  EXPECT_TRUE(rig.engine.StringWaiting());
  EXPECT_EQ(rig.Step(), "");  // the string wait holds from now on
}

// The receive path sleeps until StepDueAt: a step before it must do nothing, and a wait must
// be able to end at it.
TEST(ScriptWaitTest, StepDueAtTellsWhenTheNextStepCanDoAnything) {
  ScriptRig rig;
  EXPECT_EQ(rig.engine.StepDueAt(), std::nullopt);  // nothing to run
  rig.Write("a.scr", {"%WS 1", "wait prompt", "send after"});
  rig.engine.RunScriptFile("a.scr");
  // 0 means that a step can run a line at once, whatever the clock says. A later value is the next
  // time check, and nullopt means that the passing of time alone brings nothing.
  EXPECT_EQ(rig.engine.StepDueAt(), 0);
  rig.fake.clock.now = 1000;
  EXPECT_EQ(rig.Step(), "%WS 1");
  EXPECT_EQ(rig.Step(), "");  // the time check at 1000
  const std::optional<std::int64_t> due = rig.engine.StepDueAt();
  ASSERT_TRUE(due.has_value());
  EXPECT_GT(*due, rig.fake.clock.now);
  // Until the wait ends every step is empty, and each next check is announced.
  std::int64_t checks = 0;
  // The count of 100 keeps the test from hanging if the wait should never end.
  while (rig.engine.WaitUntil() != 0 && checks < 100) {
    // One millisecond before the announced time the step has to be empty, at that time the check
    // is made. If the announcement came too late, the wait would last longer than it should; if
    // too early, the caller would wake for nothing.
    rig.fake.clock.now = *rig.engine.StepDueAt() - 1;
    EXPECT_EQ(rig.Step(), "");
    rig.fake.clock.now += 1;
    const std::string line = rig.Step();
    ++checks;
    // The step that ends the time wait already runs the next line, so "wait prompt" comes out here
    // and starts the string wait.
    if (rig.engine.WaitUntil() == 0) {
      EXPECT_EQ(line, "%W prompt\xFF");
    }
  }
  EXPECT_EQ(rig.engine.WaitUntil(), 0);
  // One check for each kTimeCheckMs of the one second wait, and one more for rounding. More would
  // mean that the caller is woken too often.
  EXPECT_LE(checks, 1000 / ScriptEngine::kTimeCheckMs + 1);
  EXPECT_TRUE(rig.engine.StringWaiting());
  EXPECT_EQ(rig.engine.StepDueAt(), std::nullopt);  // only host text or a key can end it
  rig.engine.EndStringWait();
  EXPECT_EQ(rig.engine.StepDueAt(), 0);
  EXPECT_EQ(rig.Step(), "SEND after");
}

// There are four slots. An empty pattern or action is refused silently, a fifth string with a
// beep, which is why one beep is counted after three refusals.
TEST(ScriptWaitTest, OnStringsFillTheFreeSlotsAndTheFifthBeeps) {
  ScriptRig rig;
  EXPECT_FALSE(rig.engine.ArmOnString("", "send x"));
  EXPECT_FALSE(rig.engine.ArmOnString("p", ""));
  // Upper case has to work for letters beyond ASCII too: E9 is stored as C9. The literal is split
  // because the e behind it is a hex digit and would become part of the escape.
  for (const char* pattern : {"one", "two", "thr\xE9" "e", "four"}) {
    EXPECT_TRUE(rig.engine.ArmOnString(pattern, "send x"));
  }
  EXPECT_EQ(rig.engine.OnStringPattern(3), "THR\xC9" "E");
  EXPECT_EQ(rig.engine.OnStringAction(3), "send x");
  EXPECT_FALSE(rig.engine.ArmOnString("five", "send x"));
  EXPECT_EQ(rig.fake.windows.beeps, 1);
  rig.engine.SetOnStringCount(3);
  // Makes a gap in the middle. The next string has to take slot 2 and not be put behind the
  // others.
  rig.engine.ClearOnString(2);
  EXPECT_TRUE(rig.engine.ArmOnString("again", "send y"));
  EXPECT_EQ(rig.engine.OnStringPattern(2), "AGAIN");
}

// The screen text is turned into upper case for the comparison but the pattern is not, so a
// pattern in lower case finds nothing even where the same letters stand on the screen.
TEST(ScriptWaitTest, ScreenContainsLooksAtTheTerminalLinesInUpperCase) {
  ScriptRig rig;
  rig.screen.GotoXY(3, 24);
  rig.screen.WriteText(reinterpret_cast<const std::uint8_t*>("Connect 9600"), 12);
  EXPECT_TRUE(rig.engine.ScreenContains("CONNECT 96"));
  EXPECT_FALSE(rig.engine.ScreenContains("connect"));  // patterns are stored in upper case
  EXPECT_FALSE(rig.engine.ScreenContains("CARRIER"));
}

// ---------------------------------------------------------------- the file dialog

TEST(ScriptEngineTest, FileDialogAsksForAScriptAndCancelDoesNothing) {
  ScriptRig rig;
  rig.Write("a.scr", {"send a"});
  // No answer has been prepared for this dialog, which counts as a cancel: the dialog is shown and
  // no script starts.
  rig.engine.RunScriptFileDialog("");
  ASSERT_EQ(rig.fake.dialogs.fileDialogs.size(), 1u);
  EXPECT_EQ(rig.fake.dialogs.fileDialogs[0].title, "Enter name of script file");
  EXPECT_EQ(rig.fake.dialogs.fileDialogs[0].filter, "*.SCR and *.DOC|*.SCR;*.DOC");
  EXPECT_FALSE(rig.engine.ScriptRunning());

  rig.fake.dialogs.fileAnswers.push_back({FileDialogStatus::Chosen, "a.scr"});
  rig.engine.RunScriptFileDialog("");
  EXPECT_TRUE(rig.engine.ScriptRunning());
  EXPECT_EQ(rig.RunToEnd(), (Lines{"SEND a"}));
}

// ---------------------------------------------------------------- debug and illegal commands

DialogResponse Answer(int result, const std::string& text = {}) {
  DialogResponse response;
  response.result = result;
  // 201 is the field that holds the script line. Without a text the response has no fields at all,
  // which stands for a user who left the line as it was shown.
  if (!text.empty()) response.texts = {{201, text}};
  return response;
}

// One press, or a row of presses, in the debug dialog. The answers are used up in order, one for
// each time the dialog is shown, and dialogs tells how often that must be.
struct DebugCase {
  const char* name;
  std::vector<DialogResponse> answers;
  std::string expected;  // the first step's action line
  bool debugAfter;
  bool runningAfter;
  int dialogs;
};

void PrintTo(const DebugCase& c, std::ostream* out) { *out << c.name; }

class ScriptDebugTest : public ::testing::TestWithParam<DebugCase> {};

// The dialog comes after the references are replaced, so it shows "send x" and not "send &1". A
// second line stays unread in the script, so the engine is still running after the step unless the
// button stopped it.
TEST_P(ScriptDebugTest, ButtonsOfTheDebugDialog) {
  const DebugCase& c = GetParam();
  ScriptRig rig;
  rig.Write("a.scr", {"send &1", "send next"});
  for (const DialogResponse& answer : c.answers) rig.fake.dialogs.dialogAnswers.push_back(answer);
  rig.engine.SetDebugMode(true);
  rig.engine.RunScriptFile(WithArguments("a.scr", {"x"}));
  EXPECT_EQ(rig.Step(), c.expected);
  EXPECT_EQ(rig.engine.DebugMode(), c.debugAfter);
  EXPECT_EQ(rig.engine.ScriptRunning(), c.runningAfter);
  ASSERT_EQ(static_cast<int>(rig.fake.dialogs.dialogsRun.size()), c.dialogs);
  for (const DialogRequest& shown : rig.fake.dialogs.dialogsRun) {
    EXPECT_EQ(shown.dialog->name, "SCRIPTDEBUG");
    EXPECT_EQ(shown.texts,
              (std::vector<std::pair<int, std::string>>{
                  {501, "Script command (conditional test)"}, {201, "send x"}}));
  }
}

// Results: 1 is OK, 2 cancel, -1 closed, 5 stop, 6 undo and 7 debug off. An edited text counts
// with OK; undo throws it away and shows "send x" again, and debug off runs the line as first
// shown. Stop ends the script but still runs the line in hand.
INSTANTIATE_TEST_SUITE_P(
    Buttons, ScriptDebugTest,
    ::testing::Values(DebugCase{"OkAsShown", {Answer(1)}, "SEND x", true, true, 1},
                      DebugCase{"OkEdited", {Answer(1, "send edited")}, "SEND edited", true, true, 1},
                      DebugCase{"CancelSkips", {Answer(2)}, "", true, true, 1},
                      DebugCase{"ClosedSkips", {Answer(-1)}, "", true, true, 1},
                      DebugCase{"StopStillExecutes", {Answer(5)}, "SEND x", true, false, 1},
                      DebugCase{"UndoShowsTheLineAgain",
                                {Answer(6, "send changed"), Answer(1)},
                                "SEND x", true, true, 2},
                      DebugCase{"DebugOff", {Answer(7, "send changed")}, "SEND x", false, true, 1}),
    [](const auto& p) { return std::string(p.param.name); });

// A line given directly has a caption without the part about the conditional test. An empty line
// is shown as "* (empty)" so that the field is not blank.
TEST(ScriptDebugTest, DirectLinesAndEmptyLinesHaveTheirOwnTexts) {
  ScriptRig rig;
  rig.engine.SetDebugMode(true);
  rig.fake.dialogs.dialogAnswers.push_back(Answer(1));
  rig.fake.dialogs.dialogAnswers.push_back(Answer(1));
  const Translation direct = rig.engine.TranslateDirectLine("send a");
  EXPECT_EQ(direct.action, "SEND a");
  rig.engine.TranslateDirectLine("");
  ASSERT_EQ(rig.fake.dialogs.dialogsRun.size(), 2u);
  EXPECT_EQ(rig.fake.dialogs.dialogsRun[0].texts[0].second, "Script command");
  EXPECT_EQ(rig.fake.dialogs.dialogsRun[1].texts[1].second, "* (empty)");
}

// The 105 characters come from the replacement, after the queued line was cut to 80, so that limit
// does not touch them. A line accepted without a change must be taken from the engine and not from
// the dialog.
TEST(ScriptDebugTest, LongLineLeftAsShownStaysWhole) {
  ScriptRig rig;
  const std::string tail(100, 'y');
  rig.values.variables = {{"LONG", tail}};
  rig.engine.SetDebugMode(true);
  rig.fake.dialogs.dialogAnswers.push_back(Answer(1));
  rig.engine.QueueScriptCommand("send &long");
  EXPECT_EQ(rig.Step(), "SEND " + tail);
}

// Setting the mode that is already set is no change, so the menus are told once and not twice.
TEST(ScriptDebugTest, DebugOffTellsTheMenus) {
  ScriptRig rig;
  rig.engine.SetDebugMode(true);
  EXPECT_EQ(rig.session.menuUpdates, 1);
  rig.engine.SetDebugMode(true);
  EXPECT_EQ(rig.session.menuUpdates, 1);
}

struct IllegalCase {
  const char* name;
  std::vector<DialogResponse> answers;
  Lines expected;  // every action line until the end
  int dialogs;
  int beeps;
};

void PrintTo(const IllegalCase& c, std::ostream* out) { *out << c.name; }

class IllegalScriptTest : public ::testing::TestWithParam<IllegalCase> {};

// The rig's translator refuses the lines here that begin with "bad". Stop is the user's own choice
// and so does not count as an error of the script, which is why StoppedByError is false for each
// button.
TEST_P(IllegalScriptTest, ButtonsOfTheIllegalCommandDialog) {
  const IllegalCase& c = GetParam();
  ScriptRig rig;
  rig.Write("a.scr", {"bad one", "send next"});
  for (const DialogResponse& answer : c.answers) rig.fake.dialogs.dialogAnswers.push_back(answer);
  rig.engine.RunScriptFile("a.scr");
  EXPECT_EQ(rig.RunToEnd(), c.expected);
  ASSERT_EQ(static_cast<int>(rig.fake.dialogs.dialogsRun.size()), c.dialogs);
  EXPECT_EQ(rig.fake.dialogs.dialogsRun[0].dialog->name, "ILLEGALSCRIPT");
  EXPECT_EQ(rig.fake.dialogs.dialogsRun[0].texts,
            (std::vector<std::pair<int, std::string>>{{201, "bad one"}}));
  EXPECT_EQ(rig.fake.windows.beeps, c.beeps);
  EXPECT_FALSE(rig.engine.StoppedByError());
}

// Results: 1 is OK with a corrected line, 2 skip and 3 stop. The correction is translated like any
// other line; if it is illegal too, a second beep follows and the line is dropped without another
// dialog, so a user cannot be kept in a circle of questions.
INSTANTIATE_TEST_SUITE_P(
    Buttons, IllegalScriptTest,
    ::testing::Values(
        IllegalCase{"OkTranslatesTheCorrection", {Answer(1, "send fixed")},
                    {"SEND fixed", "SEND next"}, 1, 1},
        IllegalCase{"SecondIllegalInTheSameLineOnlyBeeps", {Answer(1, "bad again")},
                    {"SEND next"}, 1, 2},
        IllegalCase{"SkipDropsTheLine", {Answer(2)}, {"SEND next"}, 1, 1},
        IllegalCase{"StopEndsTheScript", {Answer(3)}, {}, 1, 1}),
    [](const auto& p) { return std::string(p.param.name); });

// The limit of one dialog belongs to the line and not to the run: the second bad line asks again.
TEST(IllegalScriptTest, EachLineMayShowTheDialogOnce) {
  ScriptRig rig;
  rig.Write("a.scr", {"bad one", "bad two"});
  rig.engine.RunScriptFile("a.scr");
  rig.RunToEnd();
  EXPECT_EQ(rig.fake.dialogs.dialogsRun.size(), 2u);
}

// With nobody to answer, the dialog is replaced by a stop that is remembered as an error.
// ErrorLine keeps the line at fault for the report, and the session is ended once.
TEST(UnattendedScriptTest, IllegalCommandStopsTheScriptAsAnError) {
  ScriptRig rig;
  rig.engine.SetUnattended(true);
  rig.Write("a.scr", {"send first", "bad command", "send never"});
  rig.engine.RunScriptFile("a.scr");
  EXPECT_EQ(rig.RunToEnd(), (Lines{"SEND first"}));
  EXPECT_TRUE(rig.fake.dialogs.dialogsRun.empty());
  EXPECT_TRUE(rig.engine.StoppedByError());
  EXPECT_EQ(rig.engine.ErrorLine(), "bad command");
  EXPECT_FALSE(rig.engine.ScriptRunning());
  EXPECT_EQ(rig.session.sessionEnds, 1);  // nobody is there to go on: the run ends
}

// A host's bad lines, queued or in a script the host started, between the lines of the
// user's own script: logged and skipped, asked about nowhere, and no error of the run.
TEST(HostScriptLineTest, AnIllegalHostLineIsLoggedAndTheUsersScriptGoesOn) {
  // Both modes must behave alike here, although a bad line of the user's own opens a dialog in one
  // and ends the run in the other.
  for (const bool unattended : {false, true}) {
    SCOPED_TRACE(unattended ? "unattended" : "attended");
    ScriptRig rig;
    rig.engine.SetUnattended(unattended);
    rig.Write("user.scr", {"send first", "call host.scr", "send last"});
    rig.Write("host.scr", {"bad in a host script", "send host"});
    rig.engine.RunScriptFile("user.scr");
    EXPECT_EQ(rig.Step(), "SEND first");
    rig.engine.QueueImmediate("bad queued", LineOrigin::Host);
    // ScriptStep just returns the action line and leaves it to the caller to carry it out. That
    // lets the test start the called script itself and give it the host as its origin.
    EXPECT_EQ(rig.engine.ScriptStep(), "");
    // The user's script calls a script; this one the host started in its place.
    ASSERT_EQ(rig.engine.ScriptStep(), "-host.scr");
    // The origin given here holds for each line read from the file: its bad line is logged and
    // skipped, its good line runs. The user's script then goes on with "send last".
    rig.engine.RunScriptFile("host.scr", LineOrigin::Host);
    EXPECT_EQ(rig.RunToEnd(), (Lines{"SEND host", "SEND last"}));
    EXPECT_TRUE(rig.fake.dialogs.dialogsRun.empty());
    EXPECT_FALSE(rig.engine.StoppedByError());
    EXPECT_EQ(rig.session.sessionEnds, 0);
    EXPECT_EQ(rig.fake.windows.beeps, 2);
    EXPECT_EQ(rig.session.diagnostics,
              (Lines{"Illegal host script line <bad queued>",
                     "Illegal host script line <bad in a host script>"}));
  }
}

// Unattended mode wins over debug mode: the line runs as it stands, without a dialog to wait for
// and without an error.
TEST(UnattendedScriptTest, DebugDialogIsNeverShown) {
  ScriptRig rig;
  rig.engine.SetUnattended(true);
  rig.engine.SetDebugMode(true);
  rig.engine.QueueScriptCommand("send a");
  EXPECT_EQ(rig.RunToEnd(), (Lines{"SEND a"}));
  EXPECT_TRUE(rig.fake.dialogs.dialogsRun.empty());
  EXPECT_FALSE(rig.engine.StoppedByError());
}

// ---------------------------------------------------------------- built-in scripts

TEST(BuiltInScriptTest, InitialScriptSetsTheThreeVariables) {
  ScriptRig rig{StringResources()};
  rig.engine.StartInitialScript();
  // The values are the numbers of built-in scripts, in the same form that RunScriptFile takes; two
  // of the variables share script 10000.
  EXPECT_EQ(rig.RunToEnd(), (Lines{"MOVE 10000 to telephonescript", "MOVE 10000 to ring",
                                   "MOVE 10020 to calldirect"}));
  EXPECT_TRUE(rig.fake.dialogs.shown.empty());
}

TEST(BuiltInScriptTest, ModemScriptsDialTheNumber) {
  ScriptRig rig{StringResources()};
  // The two scripts get the number in different ways: 10000 reads it from the field of its dialog
  // through this built-in, 10020 takes it as its first argument.
  rig.values.builtIns = {{"DIALOG201", "5551234"}};
  rig.values.variables = {{"CONNECTSPEED", "9600"}};
  rig.engine.RunScriptFile("10000");
  const Lines telephone = rig.RunToEnd(200, true);
  rig.engine.RunScriptFile(WithArguments("10020", {"5551234"}));
  const Lines hayes = rig.RunToEnd(200, true);
  // Compares whole lines and ignores their order, so the built-in scripts may hold further lines
  // without breaking the test.
  auto contains = [](const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  for (const char* line : {"DO dialog GCOS_1", "SENDCR atdt 5551234", "%W connect\xFF",
                           "IFHAVE 9600 then set 9600bps"}) {
    EXPECT_TRUE(contains(telephone, line)) << line;
  }
  for (const char* line : {"SENDCR atz", "SENDCR atf1q0v1", "SENDCR atdt 5551234",
                           "%W connect\xFF", "IFHAVE 9600 then set 9600bps"}) {
    EXPECT_TRUE(contains(hayes, line)) << line;
  }
}

}  // namespace
}  // namespace zel
