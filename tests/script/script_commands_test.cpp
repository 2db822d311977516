#include "script/script_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "script/script_rig.h"
#include "script/script_variables.h"

namespace zel {
namespace {

using Kind = TranslationKind;

// What the commands that act at once did.
class RecordingSession final : public ScriptCommandSession {
 public:
  std::string TerminalId() const override { return terminalId; }
  int BlockState() const override { return blockState; }
  int CursorLine() const override { return 7; }
  void MoveCursor(int column, int line) override { moves.push_back({column, line}); }
  void ClearReceivedFlags() override { calls.push_back("clear read"); }
  void ClearPicture(LineOrigin) override { calls.push_back("clear picture"); }
  void Paste(bool lf) override { calls.push_back(lf ? "paste lf" : "paste"); }
  void Select(int c1, int c2, int l1, int l2) override {
    selections.push_back({c1, c2, l1, l2});
  }
  void Deselect() override { calls.push_back("deselect"); }
  void ShowWindow(ShowState state) override {
    calls.push_back(state == ShowState::Maximised ? "max" : "min");
  }
  void ErrorBox(const std::string& text) override { calls.push_back("error " + text); }
  void InfoBox(const std::string& text) override { calls.push_back("info " + text); }
  void OpenPhonebook(const std::string& file) override { calls.push_back("phonebook " + file); }
  void PumpWait(int ms) override { waited += ms; }
  void DiagnosticLine(const std::string& text) override { diagnostics.push_back(text); }

  std::string terminalId = "VT100";
  // Not the form state, so cursor moves are ignored until a test changes it.
  int blockState = 0;
  std::vector<std::vector<int>> moves;
  std::vector<std::vector<int>> selections;
  std::vector<std::string> calls;
  std::vector<std::string> diagnostics;
  int waited = 0;
};

// A condition "IFYES" that is always true and "IFNO" always false, choosing as the real
// conditions do, and a file command "FILECMD".
class FakeConditions final : public ScriptConditionLink {
 public:
  // Three kinds of answer: nullopt means the word is no condition and the translator should look
  // further, a default result means it was handled and leaves nothing to run, and Chosen carries
  // the part of the line to run next. The two file conditions are only counted, so a test can tell
  // whether they were reached.
  std::optional<ConditionResult> TryCondition(const std::string& word, std::string& line,
                                              std::string&) override {
    if (word == "IFINFILE" || word == "IFEXISTFILE") {
      ++fileCommands;
      return ConditionResult{};
    }
    if (word != "IFYES" && word != "IFNO") return std::nullopt;
    // The place is found in an upper-case copy but used on the line itself, so ELSE is seen in any
    // case while the chosen text keeps its own.
    const std::size_t otherwise = UpperCase(line).find(" ELSE ");
    // Given "then send a else send b", the blank before "else" is at 11, and the first 11
    // characters are "then send a". Without an ELSE the place is npos and substr takes the whole
    // line.
    if (word == "IFYES") return ConditionResult{ConditionResult::Kind::Chosen, line.substr(0, otherwise)};
    if (otherwise == std::string::npos) return ConditionResult{};
    // Six is the length of " ELSE " with both blanks: 11 + 6 = 17, where "send b" begins.
    return ConditionResult{ConditionResult::Kind::Chosen, line.substr(otherwise + 6)};
  }
  // The words are compared in upper case, so the translator must pass them that way. False tells
  // it that this is not a file command.
  bool TryFileCommand(const std::string& word, std::string&, std::string&) override {
    const bool known = word == "FILECMD" || word == "OPENFILE" || word == "CREATEFILE";
    if (known) ++fileCommands;
    return known;
  }
  void SetChosenFile(const std::string& name) override { chosen = name; }
  // Holds the last name given; a cancelled dialog must not touch it.
  std::string chosen;
  int fileCommands = 0;
};

// "&name" reads the variables.
class VariableValues final : public ScriptValues {
 public:
  // Keeps a reference, so the table must live longer than this object; in the rig it is declared
  // first.
  explicit VariableValues(const ScriptVariables& variables) : variables_(variables) {}
  std::optional<std::string> VariableValue(std::string_view name) const override {
    return variables_.Value(name);
  }

 private:
  const ScriptVariables& variables_;
};

// The base part, with the engine, the line input and the fakes, is complete before the members
// here are built. Those follow in declaration order: the table first, because the values and the
// commands refer to it.
struct CommandsRig : test::ScriptRig {
  // The engine and the commands are given addresses of members, so a rig must stay where it was
  // made and not be copied. The links have to be set before a line is translated.
  CommandsRig() {
    commands.SetLinks(ScriptCommandLinks{&conditions, &session});
    engine.SetTranslator(&commands);
    engine.SetValues(&values);
  }
  // The false says that this is an ordinary translation and not a search for labels. Origin plays
  // no part here; tests that need it go through the engine.
  Translation Translate(const std::string& line, ScriptMode mode = ScriptMode::Script) {
    return commands.TranslateScriptLine(mode, line, false);
  }

  ScriptVariables variables{fake.windows};
  VariableValues values{variables};
  FakeConditions conditions;
  RecordingSession session;
  ScriptCommands commands{
      ScriptCommandsParts{engine, variables, lineInput, runner, fake.files, fake.windows}};
};

// ---------------------------------------------------------------- line in, action line out

struct TranslationCase {
  // The defaults suit the common case, an action with nothing left over, so the table names a kind
  // or a rest only where it matters.
  TranslationCase(const char* n, std::string l, std::string a, Kind k = Kind::Action,
                  std::string r = {})
      : name(n), line(std::move(l)), action(std::move(a)), kind(k), rest(std::move(r)) {}
  const char* name;
  std::string line;
  std::string action;
  Kind kind;
  // What follows a "|" on the line, with its leading blank, for the caller to translate next.
  std::string rest;
};

void PrintTo(const TranslationCase& c, std::ostream* out) { *out << c.name; }

class ScriptTranslationTest : public ::testing::TestWithParam<TranslationCase> {};

// Every case gets its own rig, so variables or settings from one line cannot change the result of
// another. An empty action with kind Action is a valid result: the line was understood and there
// is nothing to send on.
TEST_P(ScriptTranslationTest, GivesItsActionLine) {
  const TranslationCase& c = GetParam();
  CommandsRig rig;
  const Translation t = rig.Translate(c.line);
  EXPECT_EQ(t.action, c.action);
  EXPECT_EQ(t.kind, c.kind);
  EXPECT_EQ(t.rest, c.rest);
  EXPECT_TRUE(rig.fake.dialogs.dialogsRun.empty()) << "no illegal-command dialog";
}

// The literal is split because a hex escape takes every hex digit that follows: "\xABcr" would
// read the "c" as part of the number. The same splits appear in the table wherever such a letter
// comes next.
const std::string kCr = "\xAB" "cr\xBB";

// The first character of an action line tells the engine what to do: a quote sends text, % starts
// a command, - runs a script and # presses a button. Runs of blanks shrink to one except inside
// quotes, so "hello  world" loses a blank and 'a  b' keeps both. A delay without a unit counts
// minutes: "delay 5" gives "%WM 5". Bytes \xFF separate the parts of a list. A new command needs a
// row here, and the last argument of the macro requires unique names of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Commands, ScriptTranslationTest,
    ::testing::Values(
        // flow
        TranslationCase{"Comment", "-- a note", ""},
        TranslationCase{"StarComment", "*note", ""},
        TranslationCase{"Label", "label Top", "TOP", Kind::Label},
        TranslationCase{"Goto", "goto top", "TOP", Kind::Goto},
        TranslationCase{"GoTo", "go to top", "TOP", Kind::Goto},
        TranslationCase{"Go", "go top", "TOP", Kind::Goto},
        TranslationCase{"Exit", "exit", "", Kind::Exit},
        TranslationCase{"Stop", "stop", "\xB1"},
        TranslationCase{"ThenIsSkipped", "then send x", "\"x"},
        TranslationCase{"ElseDoesNothing", "else send x", ""},
        TranslationCase{"BarGivesTheRest", "send a | send b", "\"a", Kind::Action, " send b"},
        // sending
        TranslationCase{"Send", "send hello  world", "\"hello world"},
        TranslationCase{"SendQuoted", "send 'a  b' -- c", "\"a  b c"},
        TranslationCase{"SendCr", "sendcr user", "\"user" + kCr},
        TranslationCase{"SendLine", "sendline x", "\"x\xAB" "cr,lf\xBB"},
        TranslationCase{"SendEsc", "sendesc [H", "\"\xAB" "esc\xBB[H" + kCr},
        TranslationCase{"SendScript", "sendscript run", "\"\xAB" "esc\xBB% run" + kCr},
        TranslationCase{"SendComm", "sendcomm cr lf", "\"\xAB" "cr,lf\xBB"},
        TranslationCase{"SendBell", "sendbell x", "\"\x07x"},
        TranslationCase{"SendId", "sendid ignored", "\"VT100" + kCr},
        TranslationCase{"Read", "read abc", "\xB2" "abc"},
        // waiting
        TranslationCase{"WaitFor", "wait for connect 'no carrier'", "%W connect\xFFno carrier\xFF"},
        TranslationCase{"Wait", "wait connect 'no carrier'", "%W connect\xFFno carrier\xFF"},
        TranslationCase{"DelayIsMinutes", "delay 5", "%WM 5"},
        TranslationCase{"DelaySeconds", "delay for 5 sec", "%WS 5"},
        TranslationCase{"DelayHours", "delay 2 hours", "%WH 2"},
        TranslationCase{"DelayUntil", "delay until 23:59:30", "%WT 23:59:30"},
        TranslationCase{"OnString", "on string login: sendcr guest",
                        "%WO login:\xFFsendcr guest"},
        TranslationCase{"OnStringWord", "onstring 'a b' stop", "%WO a b\xFFstop"},
        TranslationCase{"ClearOnStrings", "clear onstrings", "%WOC"},
        // settings
        TranslationCase{"Set", "set term vt52", "%F term vt52"},
        TranslationCase{"SetOn", "seton localecho", "%FT localecho"},
        TranslationCase{"SetFalse", "setfalse localecho", "%FF localecho"},
        // the line and the session
        TranslationCase{"Disc", "disc", "%Q"},
        TranslationCase{"Reconnect", "reconnect", "%QD"},
        TranslationCase{"Open", "open other.zel", "%Q other.zel"},
        TranslationCase{"SendFile", "sendfile a.txt using xmodem ack rest B", "%RMARB a.txt"},
        TranslationCase{"ReadFile", "readfile b.dat hex fast", "%SHF b.dat"},
        // screen, selection, capture
        TranslationCase{"ClearScreen", "clear", "%C"},
        TranslationCase{"Clr", "clr screen", "%C"},
        TranslationCase{"ClearButtons", "clear buttons", "%MR"},
        TranslationCase{"ClearSoftkeys", "clear softkeys", "%MX"},
        TranslationCase{"ClearIcons", "clear icons", "%PDC"},
        TranslationCase{"ClearMenus", "clear menus", "%UR0"},
        TranslationCase{"ClearMenu2", "clear menu 2", "%UR2"},
        TranslationCase{"ClearPlay", "clear play", "%LS"},
        TranslationCase{"ClearRes", "clear res x", "%ZC x"},
        TranslationCase{"ClearOther", "clear other", ""},
        TranslationCase{"ScreenUp", "screen up", "%ASBU"},
        TranslationCase{"ScreenHome", "screen home", "%ASBR"},
        TranslationCase{"ScreenKeep", "screen keep a b", "%ASA a b"},
        TranslationCase{"Copy", "copy", "%ASC"},
        TranslationCase{"CopyAddTable", "copy add table", "%ASCAD"},
        TranslationCase{"SaveToClipboard", "save", "%A"},
        TranslationCase{"Save", "save keep.txt", "%A keep.txt"},
        TranslationCase{"SaveKeep", "save keep to log.txt", "%AA log.txt"},
        TranslationCase{"SaveTo", "save to log.txt", "%AA log.txt"},
        TranslationCase{"SaveButtons", "save buttons to my.but", "%MRS my.but"},
        TranslationCase{"SaveSoftkeys", "save soft keys.mac", "%MXS keys.mac"},
        TranslationCase{"Clipboard", "clipboard", "%A"},
        TranslationCase{"NoSave", "nosave", "%AC"},
        // buttons, menus, pictures
        TranslationCase{"LoadButtons", "load buttons my.but", "%MR my.but"},
        TranslationCase{"LoadButtonsAdd", "load buttons add my.but", "%MRA my.but"},
        TranslationCase{"LoadSoftkeys", "get softkeys k.mac", "%MX k.mac"},
        TranslationCase{"LoadScript", "load script next.scr", "-next.scr"},
        TranslationCase{"LoadRes", "load res r", "%Z r"},
        TranslationCase{"LoadName", "load my.but", "%MR my.but"},
        TranslationCase{"MenuTitle", "menu 1 add Tools", "%UA1 Tools"},
        TranslationCase{"MenuItem", "menu 1 add item 1 Mail do script mail",
                        "%UA1I1 Mail;do script mail"},
        TranslationCase{"MenuItemOutOfRange", "menu 2 add item Mail sendcr x",
                        "%UA2I0 Mail;sendcr x"},
        TranslationCase{"MenuWithoutNumber", "menu remove", "%UR1 "},
        TranslationCase{"EnableMenu", "enable menu 3", "%UE3"},
        TranslationCase{"DisableMenu", "disable menu", "%UD1D"},
        TranslationCase{"DisableButtonGroup", "disable buttons group g1", "%#DG g1"},
        TranslationCase{"EnableSoftkey", "enable softkey k", "%/ k"},
        TranslationCase{"EnableOther", "enable thing", "%# thing"},
        TranslationCase{"Paint", "paint back.bmp res a b", "%P back.bmp;a;b"},
        TranslationCase{"PaintRes", "picture res a", "%P ;a"},
        TranslationCase{"Icon", "icon i.bmp", "%PC i.bmp"},
        // programs and tools
        TranslationCase{"DoProgram", "do program nowait ls -l", "%EA ls -l"},
        TranslationCase{"DoProgramWait", "do program wait make all", "%E make all"},
        TranslationCase{"DoProgramCr", "do dos nowaitcr x", "%EAC x"},
        TranslationCase{"DoProgramNoWord", "do program ls", "%EA ls"},
        TranslationCase{"DoButton", "do button Logon", "#Logon"},
        TranslationCase{"DoScript", "do script next a 'b c'", "-next\xFF" "a\xFF" "b c"},
        TranslationCase{"Talk", "talk hello there", "%NRT hello there"},
        TranslationCase{"Sound", "sound ding.wav", "%NR ding.wav"},
        TranslationCase{"HelpFile", "help file x.hlp", "%HF x.hlp"},
        TranslationCase{"Help", "help", "%H "},
        TranslationCase{"Play", "play rec.fil", "%L rec.fil"},
        TranslationCase{"PlayRepeat", "play rec.fil r", "%LR rec.fil"},
        TranslationCase{"PlayRepeatFirst", "play repeat rec.fil", "%LR rec.fil"},
        // conditions and file commands
        TranslationCase{"ConditionTrue", "ifyes then send a else send b", "then send a",
                        Kind::Retranslate},
        TranslationCase{"ConditionFalse", "ifno then send a else send b", "send b",
                        Kind::Retranslate},
        TranslationCase{"ConditionFalseWithoutElse", "ifno then send a", ""},
        TranslationCase{"FileCommand", "filecmd x", ""}),
    [](const ::testing::TestParamInfo<TranslationCase>& param) { return param.param.name; });

// ---------------------------------------------------------------- illegal commands

TEST(ScriptCommandsTest, IllegalCommandsAskOnceAndRetryTheCorrectedLine) {
  // The mode is part of the case because some commands are illegal only outside a script.
  struct Case {
    std::string line;
    ScriptMode mode;
  };
  // The first five are wrong in any script: an unknown word, a missing or unknown object, a menu
  // number out of range. The last three are proper script commands, but a line given directly has
  // no script to jump in or leave.
  const std::vector<Case> cases = {
      {"frobnicate now", ScriptMode::Script}, {"do nothing", ScriptMode::Script},
      {"on timer x", ScriptMode::Script},     {"open", ScriptMode::Script},
      {"menu 7 add x", ScriptMode::Script},   {"label here", ScriptMode::Direct},
      {"goto here", ScriptMode::Direct},      {"exit", ScriptMode::Direct},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CommandsRig rig;
    // The answer closes the dialog with 1 and puts the corrected line into item 201. It must be
    // queued before the line is translated.
    rig.fake.dialogs.dialogAnswers.push_back({1, {{201, "send fixed"}}, {}});
    const Translation t = rig.Translate(c.line, c.mode);
    ASSERT_EQ(rig.fake.dialogs.dialogsRun.size(), 1u);
    EXPECT_EQ(rig.fake.dialogs.dialogsRun[0].dialog->name, "ILLEGALSCRIPT");
    // The corrected text comes back untranslated, as "send fixed" and not as a send action, so
    // that the caller runs it through the whole translation again.
    EXPECT_EQ(t.kind, Kind::Retranslate);
    EXPECT_EQ(t.action, "send fixed");
  }
}

// The last argument, true, asks for labels only, as when the engine looks for the target of a
// jump. A label's name is then turned to upper case but not substituted.
TEST(ScriptCommandsTest, LabelSearchSeesOnlyLabelsAndSubstitutesNothing) {
  CommandsRig rig;
  // With a value in place, a substitution would show up as the label "1".
  rig.variables.Assign("X", "1");
  const Translation label = rig.commands.TranslateScriptLine(ScriptMode::Script, "label &x", true);
  EXPECT_EQ(label.kind, Kind::Label);
  EXPECT_EQ(label.action, "&X");
  // An unknown word that would normally open the dialog gives an empty action: lines passed over
  // in a search must not ask the user anything.
  const Translation other = rig.commands.TranslateScriptLine(ScriptMode::Script, "frob", true);
  EXPECT_EQ(other.kind, Kind::Action);
  EXPECT_TRUE(other.action.empty());
  EXPECT_TRUE(rig.fake.dialogs.dialogsRun.empty());
}

// ---------------------------------------------------------------- commands that act at once

TEST(ScriptCommandsTest, VariableCommandsChangeTheTable) {
  // One rig serves all steps, so their order counts: each works on what the earlier ones left. A
  // goes from 5 to 7 and B from 5 to 5 - 10 = -5. A plain "strip" removes the first match only, so
  // "x-y-z" becomes "xy-z", while "strip all" gives "xyz". "&e" is replaced by ABC before the
  // command runs, hence ABCABC.
  CommandsRig rig;
  const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>
      steps = {
          {"move 5 to a b c", {{"A", "5"}, {"B", "5"}, {"C", "5"}}},
          {"add 2 to a", {{"A", "7"}}},
          {"subtract 10 from b", {{"B", "-5"}}},
          {"move 'x-y-z' to d", {{"D", "x-y-z"}}},
          {"strip - from d", {{"D", "xy-z"}}},
          {"move 'x-y-z' d | strip all - from d", {{"D", "x-y-z"}}},
          {"strip all - from d", {{"D", "xyz"}}},
          {"concat def to d", {{"D", "xyzdef"}}},
          {"move ucase abc to e", {{"E", "ABC"}}},
          {"concatenate &e e", {{"E", "ABCABC"}}},
      };
  for (const auto& [line, expected] : steps) {
    SCOPED_TRACE(line);
    // The result is ignored, since these commands change the table at once. It also means that the
    // part after a "|" is not run: the sixth step puts D back to "x-y-z", and its "strip all"
    // waits in the rest.
    rig.Translate(line);
    for (const auto& [name, value] : expected) EXPECT_EQ(rig.variables.Value(name), value) << name;
  }
}

// The command does two things: it starts the line input and returns the wait that limits it, as an
// action, or an empty one if no time is given.
TEST(ScriptCommandsTest, LineInputCommandsStartTheInputWithTheirEchoAndTime) {
  struct Case {
    std::string line;
    std::string action;
    std::uint8_t echo;
    int max;
  };
  // Echo and time may come in either order. The echo byte is the character shown for each key, 0
  // for "echo" without a character, and a blank if there is no echo or none is mentioned.
  // "getchar" differs in its limit of one character; its 2 is a time, in minutes because no unit
  // follows.
  const std::vector<Case> cases = {
      {"getline echo * for 30 s", "%WS 30", '*', 255},
      {"getline for 30 s echo *", "%WS 30", '*', 255},
      {"getlines noecho", "", ' ', 255},
      {"getline echo", "", 0, 255},
      {"getchar 2", "%WM 2", ' ', 1},
      {"getline until 12:00", "%WT 12:00", ' ', 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CommandsRig rig;
    // Left over from an earlier input; a new one must start empty.
    rig.lineInput.text = "old";
    const Translation t = rig.Translate(c.line);
    EXPECT_EQ(t.action, c.action);
    EXPECT_TRUE(rig.lineInput.active);
    EXPECT_EQ(rig.lineInput.echo, c.echo);
    EXPECT_EQ(rig.lineInput.max, c.max);
    EXPECT_TRUE(rig.lineInput.text.empty());
  }
  // A second rig with an input already running: the command may add a time, but must not clear
  // what the user has typed or change the limit.
  CommandsRig rig;
  rig.lineInput.active = true;
  rig.lineInput.max = 9;
  rig.lineInput.text = "typed";
  rig.Translate("waitline for 5 s");
  EXPECT_EQ(rig.lineInput.text, "typed") << "an active line input goes on";
  EXPECT_EQ(rig.lineInput.max, 9);
}

// The recorder keeps all calls of one rig in order, so ten lines must give exactly ten entries.
// Longer and shorter spellings such as "clear pictures" and "infomess" are accepted, and the two
// blanks in "disk  full" shrink to one as in a sent text.
TEST(ScriptCommandsTest, ScreenCommandsReachTheSession) {
  CommandsRig rig;
  for (const char* line : {"clear read", "clear pictures", "paste", "paste lf", "deselect",
                           "winmax", "winmin", "errormessage disk  full", "infomess done",
                           "do phonebook my.phn"}) {
    EXPECT_EQ(rig.Translate(line).kind, Kind::Action) << line;
  }
  EXPECT_EQ(rig.session.calls,
            (std::vector<std::string>{"clear read", "clear picture", "paste", "paste lf",
                                      "deselect", "max", "min", "error disk full", "info done",
                                      "phonebook my.phn"}));
}

TEST(ScriptCommandsTest, SelectTakesItsRanges) {
  struct Case {
    std::string line;
    std::vector<std::vector<int>> selections;  // columns then lines
  };
  const std::vector<Case> cases = {
      {"select", {{1, 80, 1, 24}}},
      {"select all", {{1, 80, 1, 24}}},
      {"select lines 5 to 3", {{1, 80, 3, 5}}},
      {"select line 4", {{1, 80, 4, 4}}},
      {"select line", {{1, 80, 1, 24}}},
      {"select cols 10 20 lines 2 3", {{10, 20, 2, 3}}},
      {"select row 7 to 2 junk", {{2, 7, 1, 24}}},
      {"select junk line 3", {}},
  };
  // An exact comparison, so an unwanted extra call would fail the case too.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CommandsRig rig;
    rig.Translate(c.line);
    EXPECT_EQ(rig.session.selections, c.selections);
  }
}

// The first "moveto" comes while the session is not in form state and is dropped without a dialog.
// In form state a missing line is taken from the cursor, so "moveto 6" gives {6, 7}, and column 0
// is out of range and moves nothing.
TEST(ScriptCommandsTest, MoveToActsOnlyInFormState) {
  CommandsRig rig;
  rig.Translate("moveto 5 3");
  EXPECT_TRUE(rig.session.moves.empty());
  rig.session.blockState = block_states::kForm;
  rig.Translate("moveto 5 3");
  rig.Translate("moveto 6");
  rig.Translate("moveto 0 2");
  EXPECT_EQ(rig.session.moves, (std::vector<std::vector<int>>{{5, 3}, {6, 7}}));
}

// The identification is the session's (each type's own, from its profile: the terminal type
// tests list them); the command sends it after a double quote with a CR.
TEST(ScriptCommandsTest, SendIdNamesTheTerminalType) {
  for (const std::string id : {"7800", "VT100COLOR", "????"}) {
    CommandsRig rig;
    rig.session.terminalId = id;
    EXPECT_EQ(rig.Translate("sendid").action, "\"" + id + kCr) << id;
  }
}

// "dialogtext" only stores a text for the next dialog; nothing opens until "do dialog". The stored
// text comes first in the request, followed by the arguments of the command, which fill the items
// from 201 upwards.
TEST(ScriptCommandsTest, DialogsArePresetRunAndAnswered) {
  CommandsRig rig;
  rig.Translate("dialogtext 205 early");
  // The 2 is the result the dialog ends with, and the engine must hand on the same number.
  rig.fake.dialogs.dialogAnswers.push_back({2, {}, {}});
  rig.Translate("do dialog GETTHRESH one '' three");
  ASSERT_EQ(rig.fake.dialogs.dialogsRun.size(), 1u);
  const DialogRequest& request = rig.fake.dialogs.dialogsRun[0];
  EXPECT_EQ(request.dialog->name, "GETTHRESH");
  EXPECT_EQ(request.texts,
            (std::vector<std::pair<int, std::string>>{
                {205, "early"}, {201, "one"}, {203, "three"}}))
      << "an empty text is skipped, the next one fills the third item";
  EXPECT_EQ(rig.engine.DialogResult(), 2);

  // File dialogs report through the same result: 1 for a chosen name, which also goes to the
  // conditions, and 2 for a cancelled one, which does not.
  rig.fake.dialogs.fileAnswers.push_back(FileDialogAnswer{FileDialogStatus::Chosen, "/work/in.txt"});
  rig.Translate("getinfile 'Pick one' in.txt");
  EXPECT_EQ(rig.engine.DialogResult(), 1);
  EXPECT_EQ(rig.conditions.chosen, "/work/in.txt");
  rig.fake.dialogs.fileAnswers.push_back(FileDialogAnswer{FileDialogStatus::Cancelled, ""});
  rig.Translate("getoutfile 'Save as'");
  EXPECT_EQ(rig.engine.DialogResult(), 2);
  EXPECT_EQ(rig.conditions.chosen, "/work/in.txt") << "the last chosen name stays";
}

// Three beeps have two gaps, which add up to the 100 ms recorded. Without a number the command
// beeps once, so the count goes from 3 to 4. A huge number is cut to the limit, which keeps a
// script from holding the program in this loop.
TEST(ScriptCommandsTest, BeepsAreSpacedAndBounded) {
  CommandsRig rig;
  rig.Translate("beep 3");
  EXPECT_EQ(rig.fake.windows.beeps, 3);
  EXPECT_EQ(rig.session.waited, 100);
  rig.Translate("beep");
  EXPECT_EQ(rig.fake.windows.beeps, 4);
  rig.Translate("beep 100000");
  EXPECT_EQ(rig.fake.windows.beeps, 4 + ScriptCommands::kMaxBeeps);
}

// A word other than a known switch leaves the mode as it is, so it is still on after "debug
// maybe".
TEST(ScriptCommandsTest, DebugSwitchesTheDebugMode) {
  CommandsRig rig;
  rig.engine.SetUnattended(true);  // no dialog for the lines themselves
  rig.Translate("debug");
  EXPECT_TRUE(rig.engine.DebugMode());
  rig.Translate("debug maybe");
  EXPECT_TRUE(rig.engine.DebugMode());
  rig.Translate("debug off");
  EXPECT_FALSE(rig.engine.DebugMode());
}

// A host line may not reach files outside the working folder through the file commands, nor
// hidden files, nor Zel's own files, nor move the folder itself, nor name the phonebook; the
// user's own lines may.
TEST(ScriptCommandsTest, HostLinesKeepTheirFileNamesInsideTheWorkingFolder) {
  struct Case {
    std::string line;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"openfile output ../escape.txt", false},
      {"openfile /etc/passwd", false},
      {"createfile sub/../../x", false},
      {"ifinfile /etc/passwd root then send x", false},
      {"do cd /tmp", false},
      {"do chdir sub", false},
      {"do phonebook ../other.phn", false},
      {"do phonebook my.phn", false},
      {"openfile input .ssh/id_ed25519", false},
      {"createfile .bashrc", false},
      {"openfile append .config/autostart/run.desktop", false},
      {"ifinfile login.scr secret then send x", false},
      {"openfile input ZelDump", false},
      {"do script job.scr", true},
      {"do program calc", true},
      {"openfile output notes.txt", true},
      {"ifexistfile sub/notes.txt then send x", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    for (const LineOrigin origin : {LineOrigin::User, LineOrigin::Host}) {
      CommandsRig rig;
      rig.conditions.fileCommands = 0;
      rig.engine.TranslateDirectLine(c.line, origin);
      const bool refused = origin == LineOrigin::Host && !c.allowed;
      EXPECT_EQ(rig.fake.windows.beeps, refused ? 1 : 0);
      EXPECT_EQ(rig.session.diagnostics.size(), refused ? 1u : 0u);
      if (c.line.rfind("do", 0) != 0) {
        EXPECT_EQ(rig.conditions.fileCommands, refused ? 0 : 1);
      }
    }
  }
}

// Through the engine: a condition's chosen part runs as its own line, THEN skipped, and an
// on-string that is a label line is illegal in direct mode.
TEST(ScriptCommandsTest, ScriptsRunThroughTheTranslator) {
  // N is set to 3, sent, and lowered to 2. The condition then chooses "then goto skip", which is
  // translated as a line of its own and jumps over "send never". The illegal line is skipped by
  // the queued answer, and "exit" ends the run.
  CommandsRig rig;
  rig.Write("a.scr", {"move 3 to n", "label top", "sendcr &n", "subtract 1 from n",
                      "ifyes then goto skip", "send never", "label skip", "if_done", "exit"});
  rig.fake.dialogs.dialogAnswers.push_back({2, {}, {}});  // the illegal if_done: skip it
  rig.engine.RunScriptFile("a.scr");
  // Only the send reaches the list: moves, labels and jumps leave no action line there.
  EXPECT_EQ(rig.RunToEnd(), (std::vector<std::string>{"\"3" + kCr}));
  EXPECT_EQ(rig.variables.Value("N"), "2");
}

}  // namespace
}  // namespace zel
