#include "tools/external_programs.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/fake_platform.h"
#include "terminal/dialog_runner.h"
#include "terminal/screen_buffer.h"
#include "terminal/terminal_window.h"

namespace zel {
namespace {

using Words = std::vector<std::string>;

// ---------------------------------------------------------------- splitting

struct SplitCase {
  const char* name;
  std::string list;
  bool redirectGreater;
  std::vector<std::string> commands;
};

void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.name; }

class SplitCommandListTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandListTest, GivesTheCommandsInOrder) {
  const SplitCase& c = GetParam();
  EXPECT_EQ(SplitCommandList(c.list, c.redirectGreater), c.commands);
}

// Quotes protect semicolons and are dropped, but they do not protect ">", which turns into "/"
// inside them too. The cut to 80 characters comes before the split: 78 letters, the semicolon and
// "B" fill the 80, so "CD" is lost. With 80 letters in front, the separator itself falls away.
// Even an empty list gives one empty command.
INSTANTIATE_TEST_SUITE_P(
    Lists, SplitCommandListTest,
    ::testing::Values(
        SplitCase{"One", "ls -l", false, {"ls -l"}},
        SplitCase{"Two", "make;make install", false, {"make", "make install"}},
        SplitCase{"SemicolonInQuotes", "echo \"a;b\";date", false, {"echo a;b", "date"}},
        SplitCase{"QuotesDroppedInsideAWord", "x\"y z\"w", false, {"xy zw"}},
        SplitCase{"UnclosedQuoteRunsToTheEnd", "echo \"a;b", false, {"echo a;b"}},
        SplitCase{"TrailingSeparatorGivesAnEmptyCommand", "A;", false, {"A", ""}},
        SplitCase{"EmptyInTheMiddle", "A;;B", false, {"A", "", "B"}},
        SplitCase{"Nothing", "", false, {""}},
        SplitCase{"GreaterKeptWhenOff", "cp a>b c", false, {"cp a>b c"}},
        SplitCase{"GreaterBecomesSlash", "cp dir>a \">x;\"", true, {"cp dir/a /x;"}},
        SplitCase{"CutAt80BeforeSplitting", std::string(78, 'a') + ";BCD", false,
                  {std::string(78, 'a'), "B"}},
        SplitCase{"SeparatorPast80Ignored", std::string(80, 'a') + ";B", false,
                  {std::string(80, 'a')}}),
    [](const ::testing::TestParamInfo<SplitCase>& param) { return param.param.name; });

TEST(CommandWordsTest, SplitsAtBlanksAndTabs) {
  EXPECT_EQ(CommandWords("  prog  -a\tb "), (Words{"prog", "-a", "b"}));
  EXPECT_TRUE(CommandWords(" \t ").empty());
}

// ---------------------------------------------------------------- running

class ExternalProgramsTest : public ::testing::Test {
 protected:
  using Program = test::FakeProcesses::Program;

  // A name that is not installed here counts as not found when started. pollsToEnd is the number
  // of polls that still find the program running, so a waited program is polled once more than
  // that.
  void Install(const std::string& name, int pollsToEnd = 0, int exitCode = 0) {
    fake.processes.programs[name] = Program{StartFailure::None, exitCode, pollsToEnd};
  }
  // Failed attempts are recorded as well, which lets tests check the order in which names were
  // tried.
  std::vector<Words>& Starts() { return fake.processes.starts; }
  // Control 201 holds the command line. Result 1 runs it and 2 cancels; answers queue up, one for
  // each time the dialog is shown.
  void AnswerDialog(int result, const std::string& line = {}) {
    DialogResponse response;
    response.result = result;
    response.texts = {{201, line}};
    fake.dialogs.dialogAnswers.push_back(response);
  }

  test::FakePlatform fake;
  ScreenBuffer screen;
  TerminalWindow window{screen, fake.windows, fake.clock};
  DialogRunner runner{fake.dialogs, fake.windows};
  ExternalPrograms programs{fake.processes, fake.sound, fake.help, window, fake.windows,
                            runner,         fake.dialogs, fake.files};
};

TEST_F(ExternalProgramsTest, WaitsForEachProgramBeforeTheNextWhilePumpingMessages) {
  Install("first", /*pollsToEnd=*/3, /*exitCode=*/4);
  Install("second");
  int waits = 0;
  // The hook runs inside the wait for the first program. The second ends on its first poll and
  // causes no wait, so a single start is expected on each call.
  fake.windows.onWait = [&](int) {
    ++waits;
    EXPECT_EQ(Starts().size(), 1u);  // the second waits for the first to end
    EXPECT_TRUE(programs.ProgramBusy());
    EXPECT_EQ(fake.windows.cursor, MouseCursor::Wait);
  };
  Message pick;
  pick.kind = MessageKind::Command;
  pick.code = 902;
  fake.windows.ScriptAt(fake.clock.now + 150, pick);  // a menu pick while waiting
  const std::int64_t start = fake.clock.now;

  programs.RunCommandList("first one;second", /*batch=*/true, /*noWait=*/false);

  EXPECT_EQ(Starts(), (std::vector<Words>{{"first", "one"}, {"second"}}));
  EXPECT_GT(waits, 0);
  // Three polls find the first program running, and each is followed by one full wait. The menu
  // message that arrives at 150 ms does not shorten or end the waiting.
  EXPECT_EQ(fake.clock.now - start, 3 * kProgramPollMs);
  // The pick made during the wait is kept for later, not lost and not carried out in the middle of
  // the list.
  EXPECT_EQ(window.TakeCommand(), 902);
  EXPECT_FALSE(programs.ProgramBusy());
  EXPECT_EQ(fake.windows.cursor, MouseCursor::Arrow);
  EXPECT_EQ(programs.LastExitCode(), 0);  // the second program's
  EXPECT_TRUE(fake.processes.running.empty());
}

TEST_F(ExternalProgramsTest, NoWaitLeavesTheProgramRunning) {
  // With 1000 polls to go, any waiting would show at once in the poll count and the clock.
  Install("editor", /*pollsToEnd=*/1000);
  const std::int64_t start = fake.clock.now;
  programs.RunCommandList("editor a;editor b", true, /*noWait=*/true);
  EXPECT_EQ(Starts().size(), 2u);
  EXPECT_EQ(fake.processes.polls, 0);
  // The fake numbers its processes from 100. Each program is released right after its start, since
  // nothing will wait for its end.
  EXPECT_EQ(fake.processes.released, (std::vector<ProcessId>{100, 101}));
  EXPECT_EQ(fake.clock.now, start);
}

TEST_F(ExternalProgramsTest, AnEndingSessionEndsTheWaitAndLetsTheProgramGoOn) {
  Install("forever", /*pollsToEnd=*/1'000'000);
  // The close request is queued before the run, so the first wait meets it. "after" is then not
  // started, and "forever" is released instead of ended.
  fake.windows.SendClose();
  programs.RunCommandList("forever;after", true, false);
  EXPECT_EQ(Starts(), (std::vector<Words>{{"forever"}}));
  EXPECT_EQ(fake.processes.released, (std::vector<ProcessId>{100}));
  EXPECT_FALSE(programs.ProgramBusy());
  EXPECT_EQ(fake.windows.cursor, MouseCursor::Arrow);
  // No program was seen to end, so there is no exit code, which differs from an exit code of 0.
  EXPECT_FALSE(programs.LastExitCode().has_value());
}

TEST_F(ExternalProgramsTest, AnEmptyCommandEndsTheListABlankOneDoesNot) {
  Install("a");
  Install("b");
  // The list splits into "a", "" and "b", and the empty command stops it before "b". In the second
  // list the middle command is one blank: it has no words, so it is passed over and "b" still
  // runs.
  programs.RunCommandList("a;;b", true, false);
  EXPECT_EQ(Starts(), (std::vector<Words>{{"a"}}));
  Starts().clear();
  programs.RunCommandList("a; ;  b", true, false);
  EXPECT_EQ(Starts(), (std::vector<Words>{{"a"}, {"b"}}));
  EXPECT_TRUE(fake.processes.shellCommands.empty());
}

TEST_F(ExternalProgramsTest, QuestionMarkStopsForOkInBatchModeOnly) {
  Install("a");
  programs.RunCommandList("?;a", /*batch=*/true, false);
  ASSERT_EQ(fake.dialogs.shown.size(), 1u);
  EXPECT_EQ(fake.dialogs.shown[0].caption, "Error");
  EXPECT_EQ(fake.dialogs.shown[0].text, "Press OK please");
  EXPECT_EQ(fake.dialogs.shown[0].icon, MessageIcon::Warning);
  EXPECT_EQ(fake.windows.beeps, 1);
  EXPECT_EQ(Starts().size(), 1u);  // then the list goes on

  // Outside batch mode the question mark is skipped silently: the dialog and beep counts stay at 1
  // while "a" starts a second time.
  programs.RunCommandList("?;a", /*batch=*/false, false);
  EXPECT_EQ(fake.dialogs.shown.size(), 1u);
  EXPECT_EQ(fake.windows.beeps, 1);
  EXPECT_EQ(Starts().size(), 2u);
}

struct FallbackCase {
  const char* name;
  StartFailure failure;
  bool batch;
  bool batchFileThere;
  std::vector<std::string> shell;  // the shell's command lines
  std::vector<Words> batchRuns;    // the batch file's starts
};

void PrintTo(const FallbackCase& c, std::ostream* out) { *out << c.name; }

class FallbackTest : public ExternalProgramsTest,
                     public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(FallbackTest, ProgramsThatCannotStartFallBackAsTheirModeSays) {
  const FallbackCase& c = GetParam();
  // A program absent from the map is already not found, so only the other failures need an entry.
  if (c.failure != StartFailure::NotFound) {
    fake.processes.programs["tool"] = Program{c.failure, 0, 0};
  }
  if (c.batchFileThere) fake.files.existing.insert("/work/ZEL.BAT");
  // The shell must be startable, because the batch file is run as an argument of "sh".
  Install("sh");

  programs.RunOneCommand("  tool -x file", c.batch, /*noWait=*/false);

  EXPECT_EQ(fake.processes.shellCommands, c.shell);
  // The first start is the failed attempt at "tool" itself; what follows it belongs to the
  // fallback.
  const std::vector<Words> batchRuns(Starts().begin() + 1, Starts().end());
  EXPECT_EQ(batchRuns, c.batchRuns);
  // The fallback is never waited for.
  EXPECT_EQ(fake.processes.polls, 0);
  // Each fallback is released once, although noWait is false. The failed "tool" has no process to
  // release.
  EXPECT_EQ(fake.processes.released.size(), c.shell.size() + c.batchRuns.size());
}

// Only NotFound and NotRunnable lead to a fallback; Other ends the command even in batch mode with
// the batch file present. The batch file gets the command as separate words, the shell as one line
// without its leading blanks. Without batch mode the batch file is ignored even when it exists.
INSTANTIATE_TEST_SUITE_P(
    Failures, FallbackTest,
    ::testing::Values(
        FallbackCase{"NotFoundGoesToTheShell", StartFailure::NotFound, false, true,
                     {"tool -x file"}, {}},
        FallbackCase{"NotRunnableGoesToTheShell", StartFailure::NotRunnable, false, false,
                     {"tool -x file"}, {}},
        FallbackCase{"OtherFailuresDoNothing", StartFailure::Other, true, true, {}, {}},
        FallbackCase{"BatchModeRunsTheBatchFileWithTheCommandsWords", StartFailure::NotFound,
                     true, true, {}, {{"sh", "/work/ZEL.BAT", "tool", "-x", "file"}}},
        FallbackCase{"BatchModeWithoutTheFileUsesTheShell", StartFailure::NotFound, true, false,
                     {"tool -x file"}, {}}),
    [](const ::testing::TestParamInfo<FallbackCase>& param) { return param.param.name; });

// ---------------------------------------------------------------- stand-ins

TEST_F(ExternalProgramsTest, MenuProgramsTryTheirStandInsInOrderWithoutWaiting) {
  // The 50 polls would show if the menu waited. "gnome-calculator" is not installed, so its
  // attempt is recorded but only "kcalc" is released.
  Install("kcalc", /*pollsToEnd=*/50);
  programs.StartCalculator();
  EXPECT_EQ(Starts(), (std::vector<Words>{{"gnome-calculator"}, {"kcalc"}}));
  EXPECT_EQ(fake.processes.polls, 0);
  EXPECT_EQ(fake.processes.released.size(), 1u);
  EXPECT_TRUE(fake.processes.shellCommands.empty());
}

TEST_F(ExternalProgramsTest, TheEnvironmentPutsTheUsersChoiceFirst) {
  const std::map<std::string, const char*> environment = {{"ZEL_TEXT_EDITOR", "emacs -nw"},
                                                          {"ZEL_CLOCK", ""}};
  // The lookup is passed in and gives null for an unset name, as getenv does, so the test does not
  // depend on the real environment.
  programs.ReadEnvironment([&](const char* name) -> const char* {
    const auto found = environment.find(name);
    return found == environment.end() ? nullptr : found->second;
  });
  const std::vector<std::string> editors = programs.StandInFor(kTextEditorName);
  ASSERT_GE(editors.size(), 2u);
  EXPECT_EQ(editors[0], "emacs -nw");
  // The indexes tie this test to the order of DefaultStandIns: 1 is the text editor and 3 the
  // clock. Reordering that table breaks these checks.
  EXPECT_EQ(editors[1], DefaultStandIns()[1].commandLines[0]) << "the defaults follow";
  EXPECT_EQ(programs.StandInFor(kClockName), DefaultStandIns()[3].commandLines)
      << "an empty variable changes nothing";
}

TEST_F(ExternalProgramsTest, EachMenuProgramHasItsStandIn) {
  Install("gnome-text-editor");
  Install("libreoffice");
  Install("xclock");
  programs.StartTextEditor();
  programs.StartWordProcessor();
  programs.ShowTime();
  EXPECT_EQ(Starts(), (std::vector<Words>{{"gnome-text-editor"},
                                          {"libreoffice", "--writer"},
                                          {"gnome-clocks"},
                                          {"xclock"}}));
}

TEST_F(ExternalProgramsTest, TheTextEditorOpensOneFileWholeWithoutWaiting) {
  Install("kate", /*pollsToEnd=*/50);
  // The name holds a blank and a semicolon, both of which would split it in a command list. It
  // must reach the editor as a single argument.
  programs.StartTextEditorOn("/my scripts/a;b.scr");
  ASSERT_FALSE(Starts().empty());
  EXPECT_EQ(Starts().back(), (Words{"kate", "/my scripts/a;b.scr"}));
  EXPECT_EQ(fake.processes.polls, 0);
  EXPECT_EQ(fake.processes.released.size(), 1u);
  EXPECT_EQ(fake.windows.beeps, 0);

  // No editor at all: the name itself is tried, then a beep.
  programs.SetStandIn(kTextEditorName, {});
  Starts().clear();
  programs.StartTextEditorOn("x.scr");
  EXPECT_EQ(Starts(), (std::vector<Words>{{kTextEditorName, "x.scr"}}));
  EXPECT_EQ(fake.windows.beeps, 1);
  // Unlike StartWordProcessor, opening a file in the editor does not turn to the shell when
  // nothing starts.
  EXPECT_TRUE(fake.processes.shellCommands.empty());
}

TEST_F(ExternalProgramsTest, AStandInTakesTheCommandsArgumentsInAnyCaseAndBehindAPath) {
  Install("gedit", /*pollsToEnd=*/2);
  programs.RunOneCommand("C:\\WINDOWS\\notepad.exe notes.txt", true, false);
  ASSERT_FALSE(Starts().empty());
  EXPECT_EQ(Starts().back(), (Words{"gedit", "notes.txt"}));
  // Two polls find it running and the third finds it ended.
  EXPECT_EQ(fake.processes.polls, 3);  // waited for, as any command without option A
}

TEST_F(ExternalProgramsTest, AStandInCanBeSetToOtherPrograms) {
  Install("mycalc");
  // Setting replaces the defaults rather than adding to them, and the name matches in any case, as
  // the lookup with "CALC.EXE" shows. Each entry is a command line, so "--big" becomes a word of
  // its own.
  programs.SetStandIn("calc.exe", {"missing", "mycalc --big"});
  EXPECT_EQ(programs.StandInFor("CALC.EXE"), (Words{"missing", "mycalc --big"}));
  programs.StartCalculator();
  EXPECT_EQ(Starts(), (std::vector<Words>{{"missing"}, {"mycalc", "--big"}}));

  Starts().clear();
  programs.SetStandIn("CALC.EXE", {});  // no stand-in: the name itself is started
  Install("CALC.EXE");
  programs.StartCalculator();
  EXPECT_EQ(Starts(), (std::vector<Words>{{"CALC.EXE"}}));
}

TEST_F(ExternalProgramsTest, AnUnavailableProgramFallsBackToTheShellAndShowsNothing) {
  programs.StartWordProcessor();
  EXPECT_EQ(Starts(), (std::vector<Words>{{"libreoffice", "--writer"},
                                          {"lowriter"},
                                          {"abiword"},
                                          {"WRITE.EXE"}}));
  // The blank between name and arguments stays even though no arguments follow.
  EXPECT_EQ(fake.processes.shellCommands, (Words{"WRITE.EXE "}));
  EXPECT_TRUE(fake.dialogs.shown.empty());
  EXPECT_EQ(fake.windows.beeps, 0);
}

// ---------------------------------------------------------------- the dialog and the action

TEST_F(ExternalProgramsTest, TheDialogRunsEachLineUntilCancelled) {
  Install("a");
  Install("b");
  AnswerDialog(1, "a;b");
  AnswerDialog(1, "?");
  // The cancelled line must not run, although it names an installed program; the "b" in the starts
  // comes from the first answer.
  AnswerDialog(2, "b");
  programs.AskAndRunCommands();
  ASSERT_EQ(fake.dialogs.dialogsRun.size(), 3u);
  for (const DialogRequest& request : fake.dialogs.dialogsRun) {
    EXPECT_EQ(request.dialog->name, "DOSCOMMAND");
    // The input field starts empty each time; the line entered before is not offered again.
    EXPECT_EQ(request.texts, (std::vector<std::pair<int, std::string>>{{201, ""}}));
  }
  EXPECT_EQ(Starts(), (std::vector<Words>{{"a"}, {"b"}}));
  EXPECT_EQ(fake.dialogs.shown.size(), 1u);  // the dialog's lines run in batch mode
}

TEST_F(ExternalProgramsTest, TheDialogLeftEmptyEnds) {
  // A line of blanks ends the dialog even though it was confirmed with OK. The second answer stays
  // unused, which shows that the dialog was not asked again.
  AnswerDialog(1, "  ");
  AnswerDialog(1, "a");
  programs.AskAndRunCommands();
  EXPECT_EQ(fake.dialogs.dialogsRun.size(), 1u);
  EXPECT_TRUE(Starts().empty());
}

TEST_F(ExternalProgramsTest, TheProgramActionRedirectsGreaterAndAsksWhenEmpty) {
  Install("cp");
  programs.ProgramAction("cp src>a.txt dst", false, false);
  // The action leaves the flag set after it returns. Without it, "src>a.txt" would reach "cp"
  // unchanged.
  EXPECT_TRUE(programs.redirectGreater);
  EXPECT_EQ(Starts(), (std::vector<Words>{{"cp", "src/a.txt", "dst"}}));

  programs.ProgramAction(" ", false, false);
  ASSERT_EQ(fake.dialogs.dialogsRun.size(), 1u);
  EXPECT_EQ(fake.dialogs.dialogsRun[0].dialog->name, "DOSCOMMAND");
}

TEST_F(ExternalProgramsTest, TheHiddenProgramActionIsNotBatchMode) {
  fake.files.existing.insert("/work/ZEL.BAT");
  Install("sh");
  // Batch mode would show a message for "?" and run the batch file for "dir", which is not
  // installed. Hidden, the question mark is skipped and the shell gets the command although the
  // batch file exists.
  programs.ProgramAction("?;dir", /*noWait=*/false, /*hidden=*/true);
  EXPECT_TRUE(fake.dialogs.shown.empty());
  EXPECT_EQ(Starts(), (std::vector<Words>{{"dir"}}));
  EXPECT_EQ(fake.processes.shellCommands, (Words{"dir"}));
}

// ---------------------------------------------------------------- help, about and sound

TEST_F(ExternalProgramsTest, HelpOpensAtItsContentsAndBeepsWhenItCannot) {
  programs.ShowHelp();
  EXPECT_EQ(fake.help.pages, (Words{"index.html"}));
  EXPECT_EQ(fake.windows.beeps, 0);
  // The beep is the only sign that help could not be opened; no message is shown in its place.
  fake.help.available = false;
  programs.ShowHelp();
  EXPECT_EQ(fake.windows.beeps, 1);
}

TEST_F(ExternalProgramsTest, AboutShowsItsDialog) {
  programs.ShowAbout();
  ASSERT_EQ(fake.dialogs.dialogsRun.size(), 1u);
  EXPECT_EQ(fake.dialogs.dialogsRun[0].dialog->name, "ABOUT");
}

TEST_F(ExternalProgramsTest, SoundFileNamesUseThisSystemsFolderSeparator) {
  programs.PlaySoundFile("sounds\\ding.wav");
  programs.PlaySoundFile("");
  // The backslash became a slash, and the empty name did not reach the player at all.
  EXPECT_EQ(fake.sound.played, (Words{"sounds/ding.wav"}));
}

}  // namespace
}  // namespace zel
