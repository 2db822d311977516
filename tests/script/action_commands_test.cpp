// The action-line dispatcher and the internal action commands, over the real receive path,
// script engine, keyboard mapping, external programs and clipboard selection, with the parts
// they hand work to recorded.

#include "script/action_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "emulation/keyboard_mapping.h"
#include "emulation/receive_path.h"
#include "script/action_port_rig.h"
#include "script/line_keeper.h"
#include "script/script_rig.h"
#include "support/folder_snapshot.h"
#include "support/pending_keys.h"
#include "terminal/colour_slots.h"
#include "terminal/mouse_selection.h"
#include "terminal/painter.h"
#include "terminal/terminal_window.h"
#include "tools/external_programs.h"

namespace zel {
namespace {

using test::TestPort;

using namespace std::string_literals;

// A few script commands, as the command translator turns them into action lines: PROGRAM
// (run programs), SEND, CALL (a script), DELAY n (seconds), QUEUE line (into the immediate
// queue, as commands that queue do), AGAIN line (translated anew); "|" ends a command and
// the rest is returned. Anything else translates into nothing.
class ActionTranslator final : public ScriptTranslator {
 public:
  // The translator keeps a reference to the engine because QUEUE calls back into it. The engine
  // therefore has to outlive the translator, which ActionRig ensures by declaring script ahead of
  // translator.
  explicit ActionTranslator(ScriptEngine& engine) : engine_(engine) {}

  // Splits off one command at the first "|", then its first word at the first blank. The word is
  // upper-cased for matching while the text keeps its case. "SEND a|SEND b" gives the action line
  // "a with a leading quote and the rest "SEND b", which the caller translates in its turn.
  Translation TranslateScriptLine(ScriptMode, const std::string& line, bool searching) override {
    // Leaving here, before the QUEUE branch, means a searching pass puts nothing into the
    // immediate queue.
    if (searching) return {};
    const std::size_t bar = line.find('|');
    const std::string command = line.substr(0, bar);
    // Without a bar, find returns npos, and npos + 1 wraps to 0. The test is needed because
    // substr(0) would hand the whole line back as its own rest.
    const std::string rest = bar == std::string::npos ? std::string() : line.substr(bar + 1);
    const std::size_t blank = command.find(' ');
    const std::string word = UpperCase(command.substr(0, blank));
    const std::string text = blank == std::string::npos ? std::string() : command.substr(blank + 1);
    if (word == "PROGRAM") return {"%E " + text, TranslationKind::Action, rest};
    if (word == "SEND") return {"\"" + text, TranslationKind::Action, rest};
    if (word == "CALL") return {"-" + text, TranslationKind::Action, rest};
    if (word == "DELAY") return {"%WS " + text, TranslationKind::Action, rest};
    // The text goes back as a script command, not as an action line, so "AGAIN SEND d" makes the
    // engine translate "SEND d" next.
    if (word == "AGAIN") return {text, TranslationKind::Retranslate, rest};
    if (word == "QUEUE") {
      engine_.QueueImmediate(text);
      // The work was done by queueing, so the action returned is a star line, which the dispatcher
      // ignores. The rest after the bar still has to be passed on.
      return {"*", TranslationKind::Action, rest};
    }
    // An unknown word yields an empty action line, which does nothing, but the commands behind its
    // bar are still returned.
    return {{}, TranslationKind::Action, rest};
  }

 private:
  ScriptEngine& engine_;
};

// Stands in for the running session and writes down what it is asked to do. Each rig has a fresh
// one, so the tests can compare whole lists and plain counts.
class RecordingSession final : public ActionSession {
 public:
  void EndSession(const std::string& name) override { ended.push_back(name); }
  // Returns at once, so a pause of 4000 ms costs a test no time; the requested length is what the
  // transfer test compares.
  void PumpWait(int ms) override { waits.push_back(ms); }
  void RefreshStatusLine() override { ++statusRefreshes; }
  void RefreshMenuChecks() override { ++menuChecks; }
  void RestartIdleCounter() override { ++idleRestarts; }
  void DiagnosticLine(const std::string& text) override { diagnostics.push_back(text); }

  std::vector<std::string> ended;
  std::vector<int> waits;
  int statusRefreshes = 0;
  int menuChecks = 0;
  int idleRestarts = 0;
  std::vector<std::string> diagnostics;
};

// The user-menu table as the menu bar holds it: menu n in slot n, later menus moving up when
// one is removed.
class FakeMenus final : public UserMenuTarget {
 public:
  struct Item {
    int command = 0;
    std::string text;
    std::string action;
    LineOrigin origin = LineOrigin::User;
    bool enabled = true;
  };
  struct Menu {
    std::string title;
    std::vector<Item> items;
    bool enabled = true;
  };

  // Menu numbers count from 1 and have no gaps, so a menu exists exactly when its number lies
  // between 1 and the size of the vector.
  bool MenuExists(int n) const override { return n >= 1 && n <= static_cast<int>(menus.size()); }
  // An absent menu counts as having no items, which keeps At from being called with a number
  // outside the vector.
  int ItemCount(int n) const override {
    return MenuExists(n) ? static_cast<int>(At(n).items.size()) : 0;
  }
  // The number is ignored and the menu goes to the end. Its slot matches its number as long as the
  // tests create menus in ascending order: 1, then 2, and so on.
  void CreateMenu(int, const std::string& title) override { menus.push_back({title, {}, true}); }
  void AppendItem(int n, int command, const std::string& text, const std::string& action,
                  LineOrigin origin) override {
    At(n).items.push_back({command, text, action, origin, true});
  }
  void EnableItem(int n, int item, bool enabled) override { ItemAt(n, item).enabled = enabled; }
  void RemoveItem(int n, int item) override {
    // Item 1 is begin() + 0. The items behind the removed one move up, so what was item 2 is then
    // addressed as item 1.
    At(n).items.erase(At(n).items.begin() + (item - 1));
  }
  void EnableMenu(int n, bool enabled) override { At(n).enabled = enabled; }
  void RemoveMenu(int n) override { menus.erase(menus.begin() + (n - 1)); }
  void HighlightMenu(int n, bool on) override {
    // Switching off leaves no trace here; the list holds just the menus that were lit, in order.
    if (on) highlighted.push_back(n);
  }

  // The caller must pass an existing menu: the number is turned into an index by subtracting 1 and
  // is not checked. ItemAt has the same rule for its item number.
  Menu& At(int n) { return menus[static_cast<std::size_t>(n - 1)]; }
  const Menu& At(int n) const { return menus[static_cast<std::size_t>(n - 1)]; }
  Item& ItemAt(int n, int item) { return At(n).items[static_cast<std::size_t>(item - 1)]; }

  std::vector<Menu> menus;
  std::vector<int> highlighted;
};

class FakeButtons final : public ActionButtons {
 public:
  std::optional<ButtonScript> ButtonNamed(const std::string& text) override {
    asked.push_back(UpperCase(text));
    const auto found = buttons.find(UpperCase(text));
    if (found == buttons.end()) return std::nullopt;
    return ButtonScript{found->second, hostButtons.count(found->first) != 0};
  }
  void LoadButtonsFile(const std::string& name, bool add) override {
    calls.push_back((add ? "add " : "load ") + name);
  }
  void SaveButtonsFile(const std::string& name, WriteRule rule) override {
    calls.push_back("save " + name);
    saveRule = rule;
  }
  void EnableButtons(const std::string& name, bool group, bool enable, LineOrigin) override {
    calls.push_back(std::string(enable ? "enable " : "disable ") + (group ? "group " : "") + name);
  }

  std::map<std::string, std::vector<std::string>> buttons;  // by upper-case text
  std::set<std::string> hostButtons;                        // those of a file the host wrote
  std::vector<std::string> asked;
  std::vector<std::string> calls;
  WriteRule saveRule = WriteRule::AsNamed;
};

class FakeMacros final : public ActionMacros {
 public:
  void SetMacroPrefix(const std::string& name) override { calls.push_back("prefix " + name); }
  void PlayKeysFile(const std::string& name) override { calls.push_back("keys " + name); }
  std::vector<std::string> calls;
};

class FakePicture final : public ActionPicture {
 public:
  bool HasPicture() const override { return !name.empty(); }
  void ReleasePicture() override { calls.push_back("release"); }
  bool LoadPicture(const std::string& file) override {
    calls.push_back("load " + file);
    return loads;
  }
  void SetPictureName(const std::string& file, LineOrigin) override { name = file; }
  void Relayout() override { calls.push_back("relayout"); }
  bool loads = true;
  std::string name;
  std::vector<std::string> calls;
};

class RecordingCommands final : public ActionSettings, public ActionTransfer {
 public:
  void RunSetCommand(const ParsedAction& command, LineOrigin) override { Record("set", command); }
  void SendFile(const ParsedAction& command, LineOrigin /*origin*/) override {
    Record("send", command);
  }
  void ReceiveFile(const ParsedAction& command, WriteRule rule) override {
    Record("receive", command);
    receiveRule = rule;
  }
  void Record(const std::string& what, const ParsedAction& command) {
    calls.push_back(what + " " + command.actionArgument);
    last = command;
  }
  std::vector<std::string> calls;
  ParsedAction last;
  WriteRule receiveRule = WriteRule::AsNamed;
};

// Everything the commands are built on, wired as the program wires it.
struct ActionRig {
  // The members are already constructed when this body runs, so the links may point to the fakes
  // declared at the very end of the struct. The wiring must be complete before the first line is
  // run or the first host byte is read.
  ActionRig() {
    colours.Initialise();
    receive.SetHostLine(&port);
    ReceiveLinks links;
    links.script = &script.engine;
    links.actions = &actions;
    links.lines = &keeper;
    receive.SetLinks(links);
    receive.emulation().SetTerminalType(terminal_types::kVt100, false);
    receive.emulation().FullReset();
    // The translator holds the engine and the engine is given the translator, so this second half
    // of the pairing can be made only once both exist.
    script.engine.SetTranslator(&translator);
    ActionLinks parts;
    parts.session = &session;
    parts.menus = &menus;
    parts.buttons = &buttons;
    parts.macros = &macros;
    parts.picture = &picture;
    // The settings link and the transfer link lead to the same recorder.
    parts.settings = &commands;
    parts.transfer = &commands;
    actions.SetLinks(parts);
  }

  // Receive steps until the line and the injected input are read.
  void Drain() {
    for (int guard = 0; guard < 100'000 && (!port.Empty() || receive.receivedPending > 0);
         ++guard) {
      receive.ReceiveStep();
    }
  }
  void Run(const std::string& line, LineOrigin origin = LineOrigin::User) {
    actions.RunActionLine(line, origin);
    Drain();
  }
  void Command(const std::string& text, LineOrigin origin = LineOrigin::User) {
    actions.RunActionCommand(text, origin);
  }
  // The host's bytes, drained; an upload the host asked for then starts when its pause is over.
  void Host(std::string_view bytes) {
    port.FromHost(bytes);
    Drain();
    if (const std::optional<std::int64_t> due = actions.DueAt()) {
      script.fake.clock.now = std::max(script.fake.clock.now, *due);
      receive.ReceiveStep();
    }
  }
  // Quiet 50 ms intervals: the string checks and the script steps of the idle work.
  void Idle(int passes = 3) {
    for (int i = 0; i < passes; ++i) {
      script.fake.clock.now += ReceivePath::kCheckIntervalMs + 1;
      receive.ReceiveStep();
      Drain();
    }
  }
  std::string ScreenLine(int line) const {
    std::string text = script.screen.GetLineText(line);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  int Beeps() const { return script.fake.windows.beeps; }
  bool KeepingToAFile() const {
    return keeper.KeepingToFile(LineOrigin::User) || keeper.KeepingToFile(LineOrigin::Host);
  }
  int AskedToConfirm() const {
    return static_cast<int>(std::count_if(
        script.fake.dialogs.dialogsRun.begin(), script.fake.dialogs.dialogsRun.end(),
        [](const DialogRequest& request) { return request.dialog->name == "HOSTPROGRAM"; }));
  }
  bool ProgramStarted() const {
    return !script.fake.processes.starts.empty() || !script.fake.processes.shellCommands.empty();
  }
  std::string FileText(const std::string& name) const {
    std::ifstream in(script.folder.Path() / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  test::ScriptRig script;  // the engine over the fake platform, in a working folder of its own
  test::FakePlatform& fake = script.fake;
  TerminalWindow window{script.screen, fake.windows, fake.clock};
  ColourSlots colours;
  Painter painter{script.screen, window, fake.windows.Surface(), colours};
  MouseSelection selection{script.screen, window, painter, fake.windows.Surface(), fake.clipboard};
  TestPort port;
  ReceivePath receive{script.screen, window, fake.clock, colours};
  std::string pendingScriptLine;
  KeyboardMapping keys{receive.emulation(), port, pendingScriptLine};
  ExternalPrograms programs{fake.processes, fake.sound,   fake.help, window, fake.windows,
                            script.runner,  fake.dialogs, fake.files};
  LineKeeper keeper{selection};
  ActionCommands actions{ActionCommandsParts{receive, script.engine, keys, port, programs,
                                             script.runner, fake.windows, keeper,
                                             fake.clock}};
  ActionTranslator translator{script.engine};
  RecordingSession session;
  FakeMenus menus;
  FakeButtons buttons;
  FakeMacros macros;
  FakePicture picture;
  RecordingCommands commands;
};

// ---------------------------------------------------------------- parsing

struct ParseCase {
  std::string text;  // after the "%"
  char actionClass;
  // The bytes expected to be set as flags, in any order, since the test sorts them. A blank in the
  // list means that a blank ended the options.
  std::string flags;
  // The option digits in the order given; each digit is a number of its own, so "12" stands for 1
  // and 2.
  std::vector<int> numbers;
  // The argument after cleaning: control characters, "!" and outer blanks are gone, and it is cut
  // to 40 characters.
  std::string argument;
  std::string rawArgument;
};

// The cases fix the grammar: class letter, options up to a blank, argument. At most nine numbers
// are kept, though a tenth digit still sets its flag. A "%" right after the class is dropped, and
// a blank class has no options. In the argument ">" becomes "/", a newline becomes a blank, and a
// backslash stays.
TEST(ActionParseTest, ClassOptionsNumbersAndArgument) {
  const std::string long50(50, 'x');
  const std::vector<ParseCase> cases = {
      {"P12 pic.bmp", 'P', "12 ", {1, 2}, "pic.bmp", "pic.bmp"},
      {"ur1 Title", 'U', "R1 ", {1}, "Title", "Title"},
      {"W123456789012 x", 'W', "0123456789 ", {1, 2, 3, 4, 5, 6, 7, 8, 9}, "x", "x"},
      {"A !keep!.fil", 'A', " ", {}, "keep.fil", "keep.fil"},
      {"A dir/sub>file", 'A', " ", {}, "dir/sub/file", "dir/sub>file"},
      {"A dir\\file", 'A', " ", {}, "dir\\file", "dir\\file"},
      {"A " + long50, 'A', " ", {}, std::string(40, 'x'), long50},
      {"W  a\nb  ", 'W', " ", {}, "a b", " a\nb  "},
      {"M%RS x", 'M', "RS ", {}, "x", "x"},
      {"A\x01 k\x7F" "e\0y"s, 'A', " ", {}, "key", "key"},
      {"QD", 'Q', "D", {}, "", ""},
      {" %A x", ' ', "", {}, "A x", "A x"},
      {"  %A x", ' ', "", {}, "%A x", " %A x"},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    const ParsedAction parsed = ParseActionCommand(c.text);
    EXPECT_EQ(parsed.actionClass, c.actionClass);
    std::string flags;
    // All 256 byte values are scanned, so a flag that should not be set fails the test as well as
    // a missing one.
    for (int b = 0; b < 256; ++b) {
      if (parsed.actionFlags[static_cast<std::size_t>(b)]) flags.push_back(static_cast<char>(b));
    }
    std::string expectedFlags = c.flags;
    // The scan yields the flags in ascending order, so the expected ones are sorted to match: "12
    // " becomes " 12".
    std::sort(expectedFlags.begin(), expectedFlags.end());
    EXPECT_EQ(flags, expectedFlags);
    // The count is asserted before the loop, so that the numbers are compared only when there are
    // as many as expected.
    ASSERT_EQ(parsed.actionNumberCount, static_cast<int>(c.numbers.size()));
    for (std::size_t i = 0; i < c.numbers.size(); ++i) {
      // Number counts from 1, the vector from 0.
      EXPECT_EQ(parsed.Number(static_cast<int>(i) + 1), c.numbers[i]);
    }
    EXPECT_EQ(parsed.actionArgument, c.argument);
    EXPECT_EQ(parsed.actionRawArgument, c.rawArgument);
  }
}

// Options are matched without regard to case and stored as the upper-case letter, or a blank when
// absent; fast is a plain yes or no. In "SBDNRS" the first S is the class and the last one the
// save option.
TEST(ActionParseTest, TransferOptionLetters) {
  const ParsedAction send = ParseActionCommand("Rxahf file");
  EXPECT_EQ(send.transfer.xon, 'X');
  EXPECT_EQ(send.transfer.ack, 'A');
  EXPECT_EQ(send.transfer.hex, 'H');
  EXPECT_TRUE(send.transfer.fast);
  EXPECT_EQ(send.transfer.block, ' ');
  const ParsedAction receive = ParseActionCommand("SBDNRS file");
  EXPECT_EQ(receive.transfer.block, 'B');
  EXPECT_EQ(receive.transfer.dbsl, 'D');
  EXPECT_EQ(receive.transfer.noName, 'N');
  EXPECT_EQ(receive.transfer.restore, 'R');
  EXPECT_EQ(receive.transfer.save, 'S');
  EXPECT_FALSE(receive.transfer.fast);
  EXPECT_EQ(receive.actionArgument, "file");
}

// A name is refused if it starts with a slash of either kind, even behind a blank, or has ".." as
// a whole path component. "..." and "a..b" are ordinary names. With a ";" the part behind it is
// judged too: "pic.bmp;res" passes, "pic.bmp;/etc/x" does not.
TEST(ActionParseTest, HostFileNamesStayInTheWorkingFolder) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"keep.fil", true},        {"logs/keep.fil", true},    {"logs\\keep.fil", true},
      {"...", true},             {"a..b/c", true},           {"", true},
      {"/etc/passwd", false},    {"\\etc\\passwd", false},   {" /etc/passwd", false},
      {"../keep.fil", false},    {"..\\keep.fil", false},    {"a/../../keep.fil", false},
      {"logs/..", false},        {"pic.bmp;/etc/x", false},  {"pic.bmp;res", true},
  };
  for (const auto& [name, allowed] : cases) {
    EXPECT_EQ(HostFileNameAllowed(name), allowed) << name;
  }
}

// ---------------------------------------------------------------- action lines

TEST(ActionLineTest, NothingForEmptyAndStarLines) {
  ActionRig rig;
  for (const std::string& line : {""s, "*"s, "*anything"s}) {
    rig.actions.RunActionLine(line, LineOrigin::User);
  }
  EXPECT_TRUE(rig.port.Empty());
  EXPECT_EQ(rig.port.pendingKeys, "");
  EXPECT_FALSE(rig.script.engine.ScriptRunning());
  EXPECT_EQ(rig.Beeps(), 0);
}

// A line holding the byte 0xB1 ends the script. The queued command keeps the engine running and
// the wait string keeps it waiting, so both have to be gone afterwards.
TEST(ActionLineTest, StopEndsTheScriptAndItsWaits) {
  ActionRig rig;
  rig.script.engine.QueueScriptCommand("SEND x");
  rig.script.engine.SetWaitStrings(std::vector<std::string>{"LOGIN"});
  rig.port.pendingKeys = "typed";
  rig.Run("\xB1");
  EXPECT_FALSE(rig.script.engine.ScriptRunning());
  EXPECT_EQ(rig.script.engine.WaitString(1), "");
  EXPECT_FALSE(rig.script.engine.StringWaiting());
}

// The dispatcher does not execute a "%" line itself. It puts ESC in front and 0x01 behind and
// appends it to the injected input, so commands keep their order.
TEST(ActionLineTest, PercentLinesGoThroughTheInputAsEscapeSequences) {
  ActionRig rig;
  rig.actions.RunActionLine("%WS 5", LineOrigin::User);
  EXPECT_EQ(rig.port.Injected(), "\x1B%WS 5\x01");
  // This line brings its own closing 0x01, and no second one is added.
  rig.actions.RunActionLine("%WM 1\x01", LineOrigin::User);
  EXPECT_EQ(rig.port.Injected(), "\x1B%WS 5\x01\x1B%WM 1\x01");
}

// The deadline is computed when the command is read from the input, not when it is put there.
// Three seconds pass in between, and the wait still ends 5 seconds after the reading.
TEST(ActionLineTest, DelayCountsFromWhenTheCommandPassesTheReceivePath) {
  ActionRig rig;
  rig.actions.RunActionLine("%WS 5", LineOrigin::User);
  rig.fake.clock.now += 3000;
  // A value of 0 means that no wait is set.
  EXPECT_EQ(rig.script.engine.WaitUntil(), 0);
  rig.Drain();
  EXPECT_EQ(rig.script.engine.WaitUntil(), rig.script.engine.TimeStampNow() + 5);
}

TEST(ActionLineTest, HostDataAroundACommandIsShownAndTheCommandIsNot) {
  ActionRig rig;
  // The literal is split because a hex escape takes every hex digit that follows: "\x01CD" would
  // be read as one number.
  rig.Host("AB\x1B%WS 7\x01" "CD");
  rig.Idle();
  EXPECT_EQ(rig.ScreenLine(1), "ABCD");
  EXPECT_EQ(rig.script.engine.WaitUntil(), rig.script.engine.TimeStampNow() + 7);
}

// Both "#" and "/" look up a button by its upper-cased text. They differ when there is none: "#"
// beeps, "/" stays silent.
TEST(ActionLineTest, ButtonLinesRunTheButtonByItsText) {
  ActionRig rig;
  // The fake finds its buttons by exact key, so the key must be in upper case, as the dispatcher
  // asks for it.
  rig.buttons.buttons["LOGON"] = {"SEND user", "SEND pass"};
  rig.Run("#LogOn");
  rig.Run("/logon");
  EXPECT_EQ(rig.buttons.asked, (std::vector<std::string>{"LOGON", "LOGON"}));
  EXPECT_TRUE(rig.script.engine.ScriptRunning());
  EXPECT_EQ(rig.Beeps(), 0);

  rig.Run("#none");
  EXPECT_EQ(rig.Beeps(), 1);
  rig.Run("/none");
  EXPECT_EQ(rig.Beeps(), 1);
  rig.Run("/5");
  rig.Run("/10");
  // The four requests are LOGON twice and NONE twice; "/5" and "/10" have added nothing.
  EXPECT_EQ(rig.buttons.asked.size(), 4u);  // numbers 1 to 10 name no button
  rig.Run("/11");
  EXPECT_EQ(rig.buttons.asked.size(), 5u);
}

// The byte 0xFF separates the file name from the arguments of the script. Each call goes one level
// deeper; the fifth is refused with a beep and leaves the depth at 4.
TEST(ActionLineTest, MinusRunsAScriptFileUpToFourDeep) {
  ActionRig rig;
  rig.script.Write("one.scr", {"SEND one"});
  rig.Run("-one.scr\xFF" "arg");
  EXPECT_EQ(rig.script.engine.ScriptDepth(), 1);
  EXPECT_EQ(rig.script.engine.Argument(1), "arg");
  for (int i = 0; i < 3; ++i) rig.Run("-one.scr");
  EXPECT_EQ(rig.script.engine.ScriptDepth(), 4);
  rig.Run("-one.scr");
  EXPECT_EQ(rig.script.engine.ScriptDepth(), 4);
  EXPECT_EQ(rig.Beeps(), 1);
}

TEST(ActionLineTest, ScriptCommandsAreTranslatedWithTheirRestsAndImmediateLines) {
  ActionRig rig;
  // The immediate line is run as well, after the rest has been worked off: a, then b, then the
  // queued c.
  rig.Run("SEND a|SEND b|QUEUE SEND c");
  EXPECT_EQ(rig.port.pendingKeys, "abc");
  rig.Run("AGAIN SEND d");
  // The pending keys were not cleared in between, so the d is added to the earlier three.
  EXPECT_EQ(rig.port.pendingKeys, "abcd");
}

// The test passes by coming back from Run at all: a line whose translation is the same line must
// not be translated for ever, neither alone nor in a chain of rests.
TEST(ActionLineTest, AnActionLineThatTranslatesIntoItselfEnds) {
  ActionRig rig;
  ScriptTranslator echo;  // every line its own action line
  rig.script.engine.SetTranslator(&echo);
  rig.Run("LOOP");
  rig.Run("LOOP|LOOP|LOOP");
  SUCCEED();
}

struct SendCase {
  std::string line;
  std::string keys;
};

TEST(ActionLineTest, SendTextTypesTextAndKeyNames) {
  const std::vector<SendCase> cases = {
      {"\"abc\"", "abc"},
      {"\"abc", "abc"},
      {"\"a\"\"", "a"},
      {"\"say \"hi\" now", "say \"hi\" now"},
      // Esc and the line-feed key go to the host as they are; Return and text are typed.
      {"\"\xAB" "esc\xBB" "A\xAB" "cr\xBB", test::HostBytesPending("\x1B") + "A\r"},
      {"\"x\xAB" "cr,lf\xBB", "x\r" + test::HostBytesPending("\n")},
      {"\"\xAB" "cr\xAB" "lf\xBB" "y", "\r" + test::HostBytesPending("\n") + "y"},
      {"\"\xAB\xBB" "z", "z"},
      {"\"open\xAB" "cr", "open\r"},
  };
  for (const SendCase& c : cases) {
    SCOPED_TRACE(c.line);
    ActionRig rig;
    rig.Run(c.line);
    EXPECT_EQ(rig.port.pendingKeys, c.keys);
    EXPECT_EQ(rig.port.sent, "");
    EXPECT_FALSE(rig.port.CollectOutput());
  }
}

// A line starting with 0xB2 is put into the input as it stands, with its key names turned into
// bytes, and without the ESC and 0x01 that a "%" line gets. It does not go through the pending
// keys, so "zz" remains untouched.
TEST(ActionLineTest, ReadTextIsProcessedAsIfReceived) {
  ActionRig rig;
  rig.port.pendingKeys = "zz";
  rig.actions.RunActionLine("\xB2Hello\xAB" "cr,lf\xBB" "World", LineOrigin::User);
  EXPECT_EQ(rig.port.Injected(), "Hello\r\nWorld");
  EXPECT_EQ(rig.port.pendingKeys, "zz");
  rig.Drain();
  rig.Idle();
  EXPECT_EQ(rig.ScreenLine(1), "Hello");
  EXPECT_EQ(rig.ScreenLine(2), "World");
}

// ---------------------------------------------------------------- waits

TEST(ActionWaitTest, SecondsMinutesAndHours) {
  // S, M and H scale the number by 1, 60 and 3600. A negative number is kept and gives a time in
  // the past, while zero, a word or a missing number sets no wait.
  const std::vector<std::pair<std::string, std::int64_t>> cases = {
      {"%WS 5", 5}, {"%WM 2", 120}, {"%WH 1", 3600}, {"%WS -3", -3},
      {"%WS 0", 0}, {"%WS soon", 0}, {"%WM", 0},
  };
  for (const auto& [text, seconds] : cases) {
    SCOPED_TRACE(text);
    ActionRig rig;
    rig.Command(text);
    // Zero is compared as it is, because it means no wait; other values are relative to the
    // present time stamp.
    const std::int64_t expected = seconds == 0 ? 0 : rig.script.engine.TimeStampNow() + seconds;
    EXPECT_EQ(rig.script.engine.WaitUntil(), expected);
  }
}

// A time still ahead means today, otherwise tomorrow. At 07:08:10, "7:09" is 50 seconds away, but
// "7:08" means 07:08:00, which has passed, so it falls on 6 March. Colon, comma and semicolon all
// separate the parts, missing parts count as 0, and text without a number sets no wait.
TEST(ActionWaitTest, TimeOfDayTodayOrTomorrow) {
  // The fake calendar stands at 2024-03-05 07:08:10.
  const std::vector<std::pair<std::string, std::int64_t>> cases = {
      {"%WT 14:30", TimeStamp(2024, 3, 5, 14, 30, 0)},
      {"%WT 14,30;15", TimeStamp(2024, 3, 5, 14, 30, 15)},
      {"%WT 7:09", TimeStamp(2024, 3, 5, 7, 9, 0)},
      {"%WT 7:08", TimeStamp(2024, 3, 6, 7, 8, 0)},
      {"%WT 6", TimeStamp(2024, 3, 6, 6, 0, 0)},
      {"%WT", 0},
      {"%WT at noon", 0},
  };
  for (const auto& [text, stamp] : cases) {
    SCOPED_TRACE(text);
    ActionRig rig;
    rig.Command(text);
    EXPECT_EQ(rig.script.engine.WaitUntil(), stamp);
  }
}

// The strings are separated by 0xFF and stored in upper case; an empty one between two separators
// is skipped.
TEST(ActionWaitTest, StringWaitsShareTheFortyCharacters) {
  ActionRig rig;
  rig.Command("%W login\xFF\xFFpassword\xFF");
  EXPECT_EQ(rig.script.engine.WaitString(1), "LOGIN");
  EXPECT_EQ(rig.script.engine.WaitString(2), "PASSWORD");
  EXPECT_EQ(rig.script.engine.WaitString(3), "");
  EXPECT_TRUE(rig.script.engine.StringWaiting());
  // Setting the wait strings also restarts the idle counter, once for the command.
  EXPECT_EQ(rig.session.idleRestarts, 1);

  rig.Command("%W " + std::string(30, 'a') + "\xFF" + std::string(20, 'b') + "\xFF");
  EXPECT_EQ(rig.script.engine.WaitString(1), std::string(30, 'A'));
  // The argument is cut to 40 characters before it is split, and the separator counts too: 30 + 1
  // + 9, so nine of the twenty b's are left.
  EXPECT_EQ(rig.script.engine.WaitString(2), std::string(9, 'B'));

  rig.Command("%W a\xFF" "b\xFF" "c\xFF" "d\xFF" "e\xFF");
  EXPECT_EQ(rig.script.engine.WaitString(4), "D");
}

// A command arms one pair: the pattern, upper-cased, and the action line to run when the host
// sends it. The action keeps its case and its key names until it is run.
TEST(ActionWaitTest, OnStringsAreArmedAndCleared) {
  ActionRig rig;
  rig.Command("%WO user:\xFF\"guest\xAB" "cr\xBB");
  EXPECT_EQ(rig.script.engine.OnStringCount(), 1);
  EXPECT_EQ(rig.script.engine.OnStringPattern(1), "USER:");
  EXPECT_EQ(rig.script.engine.OnStringAction(1), "\"guest\xAB" "cr\xBB");

  // The lower-case text from the host matches the upper-case pattern. The on-string is used up by
  // firing, so the count is back at 0.
  rig.Host("user: ");
  rig.Idle();
  EXPECT_EQ(rig.port.pendingKeys, "guest\r");
  EXPECT_EQ(rig.script.engine.OnStringCount(), 0);

  rig.Command("%WO a\xFF");  // no action: nothing armed
  rig.Command("%WO \xFF*");  // no pattern
  EXPECT_EQ(rig.script.engine.OnStringCount(), 0);
  // Four on-strings fill the table; the fifth is refused with a beep.
  for (int i = 0; i < 4; ++i) rig.Command("%WO p" + std::to_string(i) + "\xFF*");
  EXPECT_EQ(rig.script.engine.OnStringCount(), 4);
  rig.Command("%WO more\xFF*");
  EXPECT_EQ(rig.Beeps(), 1);
  rig.Command("%WOC");
  EXPECT_EQ(rig.script.engine.OnStringCount(), 0);
  EXPECT_EQ(rig.script.engine.OnStringPattern(1), "");
}

// ---------------------------------------------------------------- user menus

TEST(ActionMenuTest, MenusAndItemsFromTheirCommands) {
  ActionRig rig;
  rig.Command("%UA1 Tools");
  rig.Command("%UA1 Again");  // exists already
  rig.Command("%UA2 Hosts");
  ASSERT_EQ(rig.menus.menus.size(), 2u);
  EXPECT_EQ(rig.menus.At(1).title, "Tools");

  rig.Command("%UA1I Calc;DO PROGRAM calc/x");
  rig.Command("%UA2I Login;SEND user", LineOrigin::Host);
  rig.Command("%UA1I2 Edit;" + std::string(100, 'e'));
  rig.Command("%UA1I Plain");       // no ";"
  rig.Command("%UA1I ;no text");    // no text
  rig.Command("%UA3I Gone;SEND x");  // menu 3 does not exist
  ASSERT_EQ(rig.menus.At(1).items.size(), 2u);
  // This reference points into the item vector, so it may be used only until the item is removed
  // further down.
  const FakeMenus::Item& calc = rig.menus.At(1).items[0];
  EXPECT_EQ(calc.command, 1601);
  EXPECT_EQ(calc.text, "Calc");
  EXPECT_EQ(calc.action, "DO PROGRAM calc/x");
  EXPECT_EQ(calc.origin, LineOrigin::User);
  // Command numbers run on across the menus: 1601 went to menu 1, 1602 goes to menu 2, and 1603 is
  // in menu 1 again.
  EXPECT_EQ(rig.menus.At(2).items[0].command, 1602);
  EXPECT_EQ(rig.menus.At(2).items[0].origin, LineOrigin::Host);
  EXPECT_EQ(rig.menus.At(1).items[1].command, 1603);
  // The action of an item is cut to 80 characters.
  EXPECT_EQ(rig.menus.At(1).items[1].action, std::string(80, 'e'));
  // One entry for each item that was added. Creating a menu or refusing an item highlights
  // nothing.
  EXPECT_EQ(rig.menus.highlighted, (std::vector<int>{1, 2, 1}));

  rig.Command("%UD1I2");
  EXPECT_FALSE(rig.menus.At(1).items[1].enabled);
  rig.Command("%UE1I2");
  EXPECT_TRUE(rig.menus.At(1).items[1].enabled);
  rig.Command("%UD1I3");  // no item 3
  rig.Command("%UD2");
  EXPECT_FALSE(rig.menus.At(2).enabled);
  rig.Command("%UR1I1");
  ASSERT_EQ(rig.menus.At(1).items.size(), 1u);
  // With item 1 gone, the former item 2 has taken its place.
  EXPECT_EQ(rig.menus.At(1).items[0].text, "Edit");

  rig.Command("%UR1");
  ASSERT_EQ(rig.menus.menus.size(), 1u);
  EXPECT_EQ(rig.menus.At(1).title, "Hosts");  // moved up
}

// The eleventh and twelfth items are dropped, and a menu number of 5, 0 or none creates nothing.
TEST(ActionMenuTest, TenItemsAtMostAndMenusOneToFour) {
  ActionRig rig;
  rig.Command("%UA1 M");
  for (int i = 0; i < 12; ++i) rig.Command("%UA1I item" + std::to_string(i) + ";SEND x");
  EXPECT_EQ(rig.menus.At(1).items.size(), 10u);
  rig.Command("%UA5 Five");
  rig.Command("%UA0 Zero");
  rig.Command("%UA Title");  // no number
  EXPECT_EQ(rig.menus.menus.size(), 1u);
  for (int n = 2; n <= 4; ++n) rig.Command("%UA" + std::to_string(n) + " M" + std::to_string(n));
  EXPECT_EQ(rig.menus.menus.size(), 4u);
  // Number 0 removes all menus at once.
  rig.Command("%UR0");
  EXPECT_TRUE(rig.menus.menus.empty());
}

// ---------------------------------------------------------------- kept lines

TEST(ActionKeepTest, LinesKeptInAFileWrittenAnewOrAppended) {
  ActionRig rig;
  rig.Command("%A keep.txt");
  EXPECT_TRUE(rig.keeper.KeepingToFile());
  rig.Host("one\r\ntwo\r\n");
  rig.Command("%AC");
  EXPECT_FALSE(rig.keeper.KeepingToFile());
  rig.Host("not kept\r\n");
  EXPECT_EQ(rig.FileText("keep.txt"), "one\r\ntwo\r\n");

  rig.Command("%AA keep.txt");
  rig.Host("three\r\n");
  // Given while the same file is still being kept, this empties it, so "three" is lost and just
  // "four" remains.
  rig.Command("%A keep.txt");  // written anew
  rig.Host("four\r\n");
  rig.Command("%AC");
  EXPECT_EQ(rig.FileText("keep.txt"), "four\r\n");

  rig.Command("%AA new.txt");  // appending to a file that is not there creates it
  rig.Host("five");
  rig.Command("%AC");  // the line being collected is finished first
  EXPECT_EQ(rig.FileText("new.txt"), "five\r\n");
  // A lower bound, not an exact count: seven commands that start or stop the keeping have run by
  // now.
  EXPECT_GE(rig.session.menuChecks, 5);
}

TEST(ActionKeepTest, AFileThatCannotBeOpenedBeeps) {
  ActionRig rig;
  // A folder of that name makes opening the file fail.
  std::filesystem::create_directory(rig.script.folder.Path() / "folder");
  rig.Command("%A folder");
  EXPECT_FALSE(rig.keeper.KeepingToFile());
  EXPECT_EQ(rig.Beeps(), 1);
}

// Without a file name the lines go to the clipboard. The line end is put between lines and not
// behind the last one, so "old" and "one" become "old\r\none". "%A" replaces the old text when its
// first line arrives.
TEST(ActionKeepTest, LinesKeptInTheClipboard) {
  ActionRig rig;
  rig.fake.clipboard.text = "old";
  rig.Command("%AA");
  rig.Host("one\r\n");
  EXPECT_EQ(rig.fake.clipboard.text, "old\r\none");
  rig.Command("%A");
  rig.Host("two\r\nthree\r\n");
  EXPECT_EQ(rig.fake.clipboard.text, "two\r\nthree");
  rig.Command("%AC");
  rig.Host("four\r\n");
  EXPECT_EQ(rig.fake.clipboard.text, "two\r\nthree");
}

TEST(ActionKeepTest, CopyTakesTheScreenAndStopsKeeping) {
  ActionRig rig;
  rig.Command("%A");
  // Keeping to the clipboard and keeping to a file run side by side, so both are active when the
  // copy is made.
  rig.Command("%AA keep.txt");
  rig.Host("top line\r\nsecond");
  rig.Idle();
  rig.fake.clipboard.text = "";
  rig.Command("%AS");  // the SCREEN forms do nothing
  rig.Command("%ASBU");
  EXPECT_TRUE(rig.keeper.KeepingToClipboard());
  EXPECT_EQ(rig.fake.clipboard.text, "");

  rig.selection.smartCopy = true;
  rig.Command("%ASC");
  // The first 18 characters are compared: 8 for "top line", 6 for "second" and 2 for each line
  // end.
  EXPECT_EQ(rig.fake.clipboard.text.substr(0, 18), "top line\r\nsecond\r\n");
  EXPECT_FALSE(rig.selection.SelectionExists());
  EXPECT_FALSE(rig.keeper.KeepingToClipboard());
  EXPECT_FALSE(rig.keeper.KeepingToFile());
  // The host had not ended "second", yet the line is finished and written when the keeping stops.
  EXPECT_EQ(rig.FileText("keep.txt"), "top line\r\nsecond\r\n");

  rig.selection.SetSelection(1, 3, 1, 1);
  rig.Command("%ASCA");
  EXPECT_EQ(rig.fake.clipboard.text.substr(rig.fake.clipboard.text.size() - 5), "\r\ntop");
}

// ---------------------------------------------------------------- the other classes

TEST(ActionCommandTest, ClearScreenHomesTheCursor) {
  ActionRig rig;
  rig.Host("text\r\nmore");
  rig.Command("%C");
  EXPECT_EQ(rig.ScreenLine(1), "");
  EXPECT_EQ(rig.ScreenLine(2), "");
  EXPECT_EQ(rig.receive.emulation().Cursor(), (CellPosition{1, 1}));

  rig.receive.emulation().SetTerminalType(terminal_types::kVip7800, false);
  // Clearing the screen also takes a terminal in form mode back to character mode.
  rig.receive.emulation().state.blockState = block_states::kForm;
  rig.Command("%C");
  EXPECT_EQ(rig.receive.emulation().state.blockState, block_states::kChar);
}

TEST(ActionCommandTest, UnknownClassIsShownOnTheDiagnosticRowAndTheCursorReturns) {
  ActionRig rig;
  rig.script.screen.GotoXY(5, 6);
  EmulationState& state = rig.receive.emulation().state;
  state.sequenceParams[0] = 'A';
  state.sequenceParams[1] = 'B';
  state.sequenceParams[2] = 'C';
  state.sequenceLength = 2;
  state.escapeSeen = true;
  state.sequenceActive = true;
  // The command after a marker ends the marker's sequence.
  rig.actions.RunMarkedAction("Z res.dll", false);
  const std::string row = rig.ScreenLine(25);
  EXPECT_EQ(row.substr(0, 16), "Illeg % comm <Z>");
  EXPECT_EQ(row.substr(16), "2:67 C#");  // the text covers the first two fields
  EXPECT_EQ(rig.session.diagnostics, (std::vector<std::string>{"Illeg % comm <Z>"}));
  EXPECT_EQ(rig.receive.emulation().Cursor(), (CellPosition{5, 6}));
  EXPECT_FALSE(state.escapeSeen);
  EXPECT_FALSE(state.sequenceActive);
}

// The program's own commands never pass a parser: the sequence a host is in the middle of is
// left as it is.
TEST(ActionCommandTest, TheProgramsOwnCommandsLeaveTheHostsSequenceAlone) {
  ActionRig rig;
  EmulationState& state = rig.receive.emulation().state;
  rig.Host("\x1B[1");
  ASSERT_TRUE(state.sequenceActive);
  rig.Run("%WS 5");
  rig.actions.RunActionCommand("%Z res.dll", LineOrigin::User);
  EXPECT_TRUE(state.sequenceActive);
  EXPECT_NE(rig.script.engine.WaitUntil(), 0);
  rig.Host("0;20HX");
  rig.Idle();
  EXPECT_EQ(rig.script.screen.GetCellChar(20, 10), 'X');
}

// These classes, and an empty command, are accepted without effect; unlike an unknown class they
// leave no message and no beep.
TEST(ActionCommandTest, ClassesThatDoNothing) {
  ActionRig rig;
  for (const std::string& text : {"%# name"s, "%/ name"s, "%L play.fil"s, "%LS"s, "%"s}) {
    rig.Command(text);
  }
  EXPECT_EQ(rig.ScreenLine(25), "");
  EXPECT_TRUE(rig.session.diagnostics.empty());
  EXPECT_EQ(rig.Beeps(), 0);
}

// "%Q" ends the session and passes on the name, which may be empty. "%QD" hangs up the line and
// keeps the session, unless the hang-up fails; then the session is ended after all.
TEST(ActionCommandTest, QuitAndReconnect) {
  ActionRig rig;
  rig.Command("%Q other.zel");
  rig.Command("%Q");
  EXPECT_EQ(rig.session.ended, (std::vector<std::string>{"other.zel", ""}));
  rig.Command("%QD");
  EXPECT_EQ(rig.port.hangups, 1);
  EXPECT_EQ(rig.session.ended.size(), 2u);
  rig.port.hangupWorks = false;
  rig.Command("%QD");
  EXPECT_EQ(rig.session.ended.size(), 3u);
}

TEST(ActionCommandTest, ButtonsFilesAndKeyboardMacros) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"%MR set\\one.but", "load set/one.but"}, {"%MRA two.but", "add two.but"},
      {"%MRS three.but", "save three.but"},    {"%MR", "load "},
      {"%MX pre", "prefix pre"},               {"%MXS pre", "prefix pre"},
      {"%M keys.mac", "keys keys.mac"},        {"%# Log on", "enable Log on"},
      {"%#D Log on", "disable Log on"},         {"%#DG bar", "disable group bar"},
      {"%#G", "enable group "},
  };
  for (const auto& [text, call] : cases) {
    SCOPED_TRACE(text);
    ActionRig rig;
    rig.Command(text);
    std::vector<std::string> calls = rig.buttons.calls;
    calls.insert(calls.end(), rig.macros.calls.begin(), rig.macros.calls.end());
    EXPECT_EQ(calls, std::vector<std::string>{call});
  }
  ActionRig rig;
  rig.Command("%MR one.but");
  EXPECT_EQ(rig.session.statusRefreshes, 1);
}

// A new layout is needed only when a picture appears or goes away. Replacing one picture by
// another does without it, and a failed load counts as going away, because the name is cleared.
TEST(ActionCommandTest, BackgroundPicture) {
  ActionRig rig;
  rig.Command("%P12 sky.bmp");
  EXPECT_EQ(rig.picture.name, "sky.bmp");
  EXPECT_EQ(rig.picture.calls, (std::vector<std::string>{"release", "load sky.bmp", "relayout"}));
  rig.picture.calls.clear();
  rig.Command("%PC sea.bmp");  // a picture before: no new layout
  EXPECT_EQ(rig.picture.calls, (std::vector<std::string>{"release", "load sea.bmp"}));
  rig.picture.calls.clear();
  rig.picture.loads = false;
  rig.Command("%P missing.bmp");
  EXPECT_EQ(rig.picture.name, "");
  EXPECT_EQ(rig.picture.calls,
            (std::vector<std::string>{"release", "load missing.bmp", "relayout"}));
  rig.picture.calls.clear();
  // The name is set directly, as if a picture had been loaded before.
  rig.picture.name = "old.bmp";
  rig.Command("%PDC");
  EXPECT_EQ(rig.picture.name, "");
  EXPECT_EQ(rig.picture.calls, (std::vector<std::string>{"release", "relayout"}));
}

TEST(ActionCommandTest, ProgramsHelpAndSound) {
  ActionRig rig;
  // The fake knows just the programs entered here, so "calc" must be listed for the start to
  // succeed.
  rig.fake.processes.programs["calc"] = test::FakeProcesses::Program{};
  rig.Command("%E calc " + std::string(50, 'x'));
  ASSERT_EQ(rig.fake.processes.starts.size(), 1u);
  EXPECT_EQ(rig.fake.processes.starts[0],
            (std::vector<std::string>{"calc", std::string(50, 'x')}));  // not cut to 40
  EXPECT_EQ(rig.port.sent, "");
  rig.Command("%EAC calc");
  EXPECT_EQ(rig.fake.processes.starts.size(), 2u);
  // The plain start above sent nothing to the host; with the options A and C a carriage return
  // goes out.
  EXPECT_EQ(rig.port.sent, "\r");
  EXPECT_EQ(rig.AskedToConfirm(), 0);

  rig.Command("%H anything");
  EXPECT_EQ(rig.fake.help.pages.size(), 1u);
  rig.Command("%NRT ding.wav");
  EXPECT_EQ(rig.fake.sound.played, (std::vector<std::string>{"ding.wav"}));
}

TEST(ActionCommandTest, SetAndTransfersReceiveTheParsedCommand) {
  ActionRig rig;
  rig.Command("%FT keyclick");
  ASSERT_EQ(rig.commands.calls, (std::vector<std::string>{"set keyclick"}));
  EXPECT_TRUE(rig.commands.last.Flag('T'));

  rig.Command("%RXA up.txt");
  rig.Command("%R up.txt");
  rig.Command("%RF up.txt");
  rig.Command("%SB down.txt");
  // The waits belong to the three "%R" commands: 500 ms with X and A, 4000 ms without options, 500
  // ms with F. "%SB" adds none.
  EXPECT_EQ(rig.session.waits, (std::vector<int>{500, 4000, 500}));
  EXPECT_EQ(rig.commands.calls.back(), "receive down.txt");
  EXPECT_EQ(rig.actions.LastAction().transfer.block, 'B');
}

// The host's upload waits for its pause as a due time: the user's script and the receive
// path go on meanwhile, and requests that come during the pause start one upload, the latest.
TEST(ActionHostTest, AHostsUploadPauseHoldsNothing) {
  ActionRig rig;
  const std::int64_t start = rig.script.fake.clock.now;
  rig.port.FromHost("\x1B%R one.txt\x01\x1B%R two.txt\x01host text");
  rig.Drain();
  EXPECT_EQ(rig.script.fake.clock.now, start) << "the pause blocked the receive path";
  EXPECT_TRUE(rig.session.waits.empty());
  EXPECT_TRUE(rig.commands.calls.empty());
  ASSERT_TRUE(rig.actions.DueAt().has_value());
  EXPECT_EQ(*rig.actions.DueAt(), start + ActionCommands::kTransferWaitMs);
  rig.script.fake.clock.now = start + ActionCommands::kTransferWaitMs;
  rig.receive.ReceiveStep();
  EXPECT_EQ(rig.commands.calls, (std::vector<std::string>{"send two.txt"}));
  EXPECT_EQ(rig.actions.LastAction().actionArgument, "two.txt");
  EXPECT_FALSE(rig.actions.DueAt().has_value());
}

// ---------------------------------------------------------------- host commands

// How a program start reaches the executor.
struct StartCase {
  std::string name;
  std::function<void(ActionRig&)> run;
};

std::vector<StartCase> HostStarts() {
  return {
      {"sent on the line", [](ActionRig& rig) { rig.Host("\x1B%E calc\x01"); }},
      {"sent with a blank class", [](ActionRig& rig) { rig.Host("\x1B%  %E calc\x01"); }},
      {"a script command", [](ActionRig& rig) { rig.Host("\x1B% PROGRAM calc\x01"); }},
      {"the rest of a script command",
       [](ActionRig& rig) { rig.Host("\x1B% SEND x|PROGRAM calc\x01"); }},
      {"a line it queues", [](ActionRig& rig) { rig.Host("\x1B% QUEUE PROGRAM calc\x01"); }},
      {"read text that holds a command",
       [](ActionRig& rig) { rig.Host("\x1B% \xB2\x1B%E calc\x01"); }},
      {"an on-string it arms",
       [](ActionRig& rig) {
         rig.Host("\x1B%WO RUN IT\xFF%E calc\x01" "RUN IT\r\n");
         rig.Idle();
       }},
      {"a script it starts",
       [](ActionRig& rig) {
         rig.script.Write("job.txt", {"SEND x", "PROGRAM calc"});
         rig.Host("\x1B% CALL job.txt\x01");
         rig.Idle(5);
       }},
      {"a button it presses",
       [](ActionRig& rig) {
         rig.buttons.buttons["GO"] = {"PROGRAM calc"};
         rig.Host("\x1B% #go\x01");
         rig.Idle(5);
       }},
      {"a button of a file it wrote, pressed by the user",
       [](ActionRig& rig) {
         rig.buttons.buttons["GO"] = {"PROGRAM calc"};
         rig.buttons.hostButtons.insert("GO");
         rig.Run("#go");
         rig.Idle(5);
       }},
  };
}

TEST(ActionHostTest, AHostProgramStartAsksFirstHoweverItArrives) {
  for (const StartCase& c : HostStarts()) {
    SCOPED_TRACE(c.name);
    ActionRig rig;
    c.run(rig);
    EXPECT_EQ(rig.AskedToConfirm(), 1);
    EXPECT_FALSE(rig.ProgramStarted());  // no answer: Cancel
  }
}

TEST(ActionHostTest, YesLetsTheHostProgramStart) {
  for (const StartCase& c : HostStarts()) {
    SCOPED_TRACE(c.name);
    ActionRig rig;
    DialogResponse yes;
    // Result 1 is the answer Yes.
    yes.result = 1;
    rig.fake.dialogs.dialogAnswers.push_back(yes);
    c.run(rig);
    EXPECT_EQ(rig.AskedToConfirm(), 1);
    EXPECT_TRUE(rig.ProgramStarted());
  }
}

// A command the host sends in pieces is collected from the line alone: what the program injects
// meanwhile never mixes into it. The program's own command does not wait for the host's to
// end either (a host that never ends one would hold it): it runs at once, and the host's is
// still collected whole and judged as the host's.
TEST(ActionHostTest, AHostCommandInPiecesIsNotMixedWithTheProgramsOwnCommands) {
  ActionRig rig;
  // Steps of a quiet line, well within the time the host has to end its command.
  const auto steps = [&rig] {
    for (int i = 0; i < 50; ++i) rig.receive.ReceiveStep();
  };
  rig.port.FromHost("\x1B%A ZEL");
  steps();
  rig.actions.RunActionLine("%WS 5", LineOrigin::User);
  rig.actions.RunActionLine("\xB2" "echo", LineOrigin::User);
  steps();
  EXPECT_NE(rig.script.engine.WaitUntil(), 0) << "the user's command ran at once";
  EXPECT_EQ(rig.port.Injected(), "echo") << "the text waits for the host's command to end";
  rig.Host(".BAT\x01");
  ASSERT_EQ(rig.session.diagnostics.size(), 1u);
  EXPECT_EQ(rig.session.diagnostics[0].rfind("Refused host file name <ZEL.BAT>", 0), 0u)
      << rig.session.diagnostics[0];
  EXPECT_TRUE(rig.port.InjectedInputEmpty());
  rig.Idle();
  EXPECT_EQ(rig.ScreenLine(1), "echo");
}

// A marker in the program's own text (an echoed ESC %, text read as received) ends with that
// text: the host's bytes after it never become a command that runs as the user's.
TEST(ActionHostTest, TheHostsBytesNeverEndAMarkerInTheProgramsText) {
  ActionRig rig;
  rig.port.InjectChar(0x1B);
  rig.port.InjectChar('%');
  rig.port.FromHost("E calc\x01");
  rig.Drain();
  EXPECT_FALSE(rig.ProgramStarted());
  EXPECT_EQ(rig.AskedToConfirm(), 0);
}

// What a host's line queues for the keyboard path or injects as received text goes in while
// fewer than 255 bytes wait, and a diagnostic line tells what found no room; the user's is
// kept whole.
TEST(ActionHostTest, TheHostsKeysAndTextAreBoundedAndTheUsersKeptWhole) {
  struct Case {
    const char* name;
    std::string line;  // with the key name repeated 300 times
    bool keys;         // into the pending keys, or injected as received
  };
  const Case cases[] = {
      {"keys", "\"\xAB" "cr(300)\xBB", true},
      {"read text", "\xB2\xAB" "cr(300)\xBB", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ActionRig user;
    user.actions.RunActionLine(c.line, LineOrigin::User);
    EXPECT_EQ((c.keys ? user.port.pendingKeys : user.port.Injected()), std::string(300, '\r'));
    EXPECT_TRUE(user.session.diagnostics.empty());

    ActionRig host;
    host.actions.RunActionLine(c.line, LineOrigin::Host);
    EXPECT_EQ((c.keys ? host.port.pendingKeys : host.port.Injected()), std::string(255, '\r'));
    ASSERT_EQ(host.session.diagnostics.size(), 1u);
    EXPECT_EQ(host.session.diagnostics[0].rfind("No room for the host's input, dropped <", 0), 0u);
  }
}

// In an unattended run the question is not even asked, and the start is refused.
TEST(ActionHostTest, AnUnattendedRunNeverStartsAHostProgram) {
  ActionRig rig;
  rig.script.engine.SetUnattended(true);
  rig.Host("\x1B%E calc\x01");
  EXPECT_EQ(rig.AskedToConfirm(), 0);
  EXPECT_FALSE(rig.ProgramStarted());
}

// The counterpart of HostStarts: the same ways, begun by the user, start the program without a
// question.
TEST(ActionHostTest, TheUsersOwnProgramStartsAreNotAsked) {
  const std::vector<StartCase> cases = {
      {"an action line", [](ActionRig& rig) { rig.Run("%E calc"); }},
      {"a blank class", [](ActionRig& rig) { rig.Run("%  %E calc"); }},
      {"a script command", [](ActionRig& rig) { rig.Run("PROGRAM calc"); }},
      {"read text", [](ActionRig& rig) { rig.Run("\xB2\x1B%E calc\x01"); }},
      {"a queued line",
       [](ActionRig& rig) {
         rig.script.engine.QueueScriptCommand("PROGRAM calc");
         rig.Idle(5);
       }},
      {"an on-string",
       [](ActionRig& rig) {
         rig.Run("%WO RUN IT\xFF%E calc");
         // The host sends the text that sets off the on-string, but the user armed it, so the
         // start counts as the user's.
         rig.Host("RUN IT\r\n");
         rig.Idle();
       }},
      {"after a host command",
       [](ActionRig& rig) {
         // The host's mark must end with its own injected command and must not stick to the user's
         // line that follows.
         rig.Host("\x1B%  %WS 1\x01");  // injected for the host, read, gone
         rig.Run("%E calc");
       }},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.name);
    ActionRig rig;
    c.run(rig);
    EXPECT_EQ(rig.AskedToConfirm(), 0);
    EXPECT_TRUE(rig.ProgramStarted());
  }
}

// Whether a command naming a file reached the part that uses the file.
struct FileCommand {
  std::string command;  // the name follows after a blank
  std::function<bool(const ActionRig&)> reached;
  // False: the file is the user's to choose (settings, keys, buttons, macros), never the
  // host's, whatever its name.
  bool hostNames = true;
};

TEST(ActionHostTest, HostFileNamesAreConfinedToTheWorkingFolder) {
  const auto buttonCalls = [](const ActionRig& rig) { return !rig.buttons.calls.empty(); };
  const auto macroCalls = [](const ActionRig& rig) { return !rig.macros.calls.empty(); };
  const auto transferCalls = [](const ActionRig& rig) { return !rig.commands.calls.empty(); };
  const std::vector<FileCommand> commands = {
      {"%A", [](const ActionRig& rig) { return rig.KeepingToAFile(); }},
      {"%AA", [](const ActionRig& rig) { return rig.KeepingToAFile(); }},
      {"%MRS", buttonCalls, false},
      {"%MR", buttonCalls, false},
      {"%MRA", buttonCalls, false},
      {"%M", macroCalls, false},
      {"%MX", macroCalls, false},
      {"%Q", [](const ActionRig& rig) { return !rig.session.ended.empty(); }, false},
      {"%P", [](const ActionRig& rig) { return !rig.picture.calls.empty(); }},
      {"%R", transferCalls},
      {"%S", transferCalls},
      {"-",
       [](const ActionRig& rig) {
         return rig.script.engine.ScriptRunning() || !rig.fake.dialogs.shown.empty();
       }},
  };
  test::TemporaryDirectory outside;
  const std::string absolute = outside.Path("abs.fil");
  ASSERT_LE(absolute.size(), ParsedAction::kArgumentLength);
  struct NameCase {
    std::string name;
    bool hostMay;
  };
  const std::vector<NameCase> names = {
      {"kept.fil", true}, {"sub\\kept.fil", true},   {absolute, false},
      {"../kept.fil", false}, {"sub/../../kept.fil", false}, {"sub/..\\..\\kept.fil", false},
  };
  for (const FileCommand& command : commands) {
    for (const NameCase& name : names) {
      for (const LineOrigin origin : {LineOrigin::Host, LineOrigin::User}) {
        const bool host = origin == LineOrigin::Host;
        SCOPED_TRACE(command.command + " " + name.name + (host ? " (host)" : " (user)"));
        ActionRig rig;
        // One folder down, so that a name that climbs out still lands in the test's folder.
        const std::filesystem::path inner = rig.script.folder.Path() / "inner";
        std::filesystem::create_directories(inner / "sub");
        std::filesystem::current_path(inner);
        const bool script = command.command == "-";
        const std::string line = command.command + (script ? "" : " ") + name.name;
        if (host) {
          rig.Host((script ? "\x1B% " : "\x1B") + line + "\x01");
        } else {
          rig.Run(line);
        }
        const bool allowed = !host || (name.hostMay && command.hostNames);
        EXPECT_EQ(command.reached(rig), allowed);
        if (!allowed) {
          EXPECT_GT(rig.Beeps(), 0);
        } else if (!script) {
          EXPECT_EQ(rig.Beeps(), 0);
        }
        EXPECT_EQ(rig.session.diagnostics.size(), allowed ? 0u : 1u);
      }
    }
  }
}

// What the host may write and read besides the folder rule: no command or settings file is
// written or read, nothing is written through a link, and reading through a link out of the
// folder is refused; the settings, keys and buttons are never the host's to name. The parts
// that write are told to open the file confined.
TEST(ActionHostTest, HostWritesNeverReachCommandFilesAndNoCommandFollowsALink) {
  const auto buttonCalls = [](const ActionRig& rig) { return !rig.buttons.calls.empty(); };
  const auto transferCalls = [](const ActionRig& rig) { return !rig.commands.calls.empty(); };
  const auto keeping = [](const ActionRig& rig) { return rig.KeepingToAFile(); };
  struct Case {
    std::string command;
    bool writes;
    std::function<bool(const ActionRig&)> reached;
    bool hostNames = true;
  };
  const std::vector<Case> commands = {
      {"%A", true, keeping},
      {"%AA", true, keeping},
      {"%MRS", true, buttonCalls, false},
      {"%S", true, transferCalls},
      {"%Q", true, [](const ActionRig& rig) { return !rig.session.ended.empty(); }, false},
      {"%MR", false, buttonCalls, false},
      {"%M", false, [](const ActionRig& rig) { return !rig.macros.calls.empty(); }, false},
      {"%P", false, [](const ActionRig& rig) { return !rig.picture.calls.empty(); }},
      {"%R", false, transferCalls},
      {"%N", false, [](const ActionRig& rig) { return !rig.fake.sound.played.empty(); }},
  };
  struct NameCase {
    std::string name;
    bool hostMayRead;
    bool hostMayWrite;
  };
  const std::vector<NameCase> names = {
      {"kept.fil", true, true},     {"zel.scr", false, false},  {"ZEL.BAT", false, false},
      {"x.BUT", false, false},      {"out.fil", false, false},  {"outdir\\x.fil", false, false},
      {"inner.fil", true, false},   {".ssh\\id_ed25519", false, false},
      {".bashrc", false, false},
  };
  for (const Case& command : commands) {
    for (const NameCase& name : names) {
      for (const LineOrigin origin : {LineOrigin::Host, LineOrigin::User}) {
        const bool host = origin == LineOrigin::Host;
        SCOPED_TRACE(command.command + " " + name.name + (host ? " (host)" : " (user)"));
        test::TemporaryDirectory outside;
        std::ofstream(outside.Path() / "target.fil") << "outside";
        ActionRig rig;
        std::ofstream(rig.script.folder.Path() / "kept.fil") << "kept";
        std::filesystem::create_symlink(outside.Path() / "target.fil",
                                        rig.script.folder.Path() / "out.fil");
        std::filesystem::create_symlink(outside.Path(), rig.script.folder.Path() / "outdir");
        std::filesystem::create_symlink("kept.fil", rig.script.folder.Path() / "inner.fil");
        std::filesystem::create_directory(rig.script.folder.Path() / ".ssh");
        const std::string line = command.command + " " + name.name;
        if (host) {
          rig.Host("\x1B" + line + "\x01");
        } else {
          rig.Run(line);
        }
        const bool allowed =
            !host || (command.hostNames && (command.writes ? name.hostMayWrite : name.hostMayRead));
        EXPECT_EQ(command.reached(rig), allowed);
        // (The user's own keep file named by a link is made where the link points.)
        if (host) {
          EXPECT_EQ(test::FolderSnapshot(outside.Path()), "target.fil = file: outside\n");
        }
        EXPECT_EQ(rig.session.diagnostics.size(), allowed ? 0u : 1u);
        if (allowed && command.command == "%MRS") {
          EXPECT_EQ(rig.buttons.saveRule, host ? WriteRule::Confined : WriteRule::AsNamed);
        }
        if (allowed && command.command == "%S") {
          EXPECT_EQ(rig.commands.receiveRule, host ? WriteRule::Confined : WriteRule::AsNamed);
        }
      }
    }
  }
}

}  // namespace
}  // namespace zel
