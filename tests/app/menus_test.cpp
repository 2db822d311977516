#include "app/menus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/command_dispatch.h"
#include "app/program_object.h"
#include "support/fake_platform.h"
#include "support/temporary_directory.h"
#include "terminal/dialog_runner.h"

namespace zel {
namespace {

// Takes any bar, so the same search serves a freshly built table and the copy held by the fake
// window.
bool Carries(const MenuBar& bar, int id) {
  const std::vector<int> ids = CommandIds(bar);
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

TEST(MenusTest, EveryCommandOfBothMenusHasAHandlerOrIsListedAsNotBuilt) {
  for (const MenuBar& bar : {LongMenu(), ShortMenu()}) {
    for (const int id : CommandIds(bar)) {
      EXPECT_TRUE(CommandDispatcher::Handles(id) || CommandDispatcher::NotBuilt().count(id) != 0)
          << id;
    }
  }
  // These ids are checked by number, so they need a handler or a not-built entry even if neither
  // bar carries them.
  for (const int id : {120, 125, 861, 862, 863, 864, 871, 872, 873, 874, 875, 879, 880, 881, 885,
                       911, 912, 944, 701, 711}) {
    EXPECT_TRUE(CommandDispatcher::Handles(id) || CommandDispatcher::NotBuilt().count(id) != 0)
        << id;
  }
}

TEST(MenusTest, TheShortMenuCarriesOnlyItsItemsAndSwitchesBack) {
  const MenuBar longMenu = LongMenu();
  const MenuBar shortMenu = ShortMenu();
  // 882 and 883 switch the style. Each bar carries only the one that leads to the other bar.
  EXPECT_TRUE(Carries(longMenu, 883));
  EXPECT_FALSE(Carries(longMenu, 882));
  EXPECT_FALSE(Carries(shortMenu, 883));
  EXPECT_TRUE(Carries(shortMenu, 882));
  for (const int id : {201, 203, 103, 991, 110, 876, 152, 304}) EXPECT_FALSE(Carries(shortMenu, id)) << id;
  for (const int id : {202, 204, 102, 301, 302, 821, 832, 921, 961, 838, 891, 856, 151, 161, 901, 101}) {
    EXPECT_TRUE(Carries(shortMenu, id)) << id;
  }
  // The screen fonts in their menu order: 831 after 828, 832 before 829.
  std::vector<int> fonts;
  // The filter keeps the order CommandIds delivers, so the comparison below catches a moved item
  // as well as a missing or repeated one.
  for (const int id : CommandIds(longMenu)) {
    if (id >= 821 && id <= 832) fonts.push_back(id);
  }
  EXPECT_EQ(fonts, (std::vector<int>{821, 822, 823, 824, 825, 826, 827, 828, 831, 832, 829, 830}));
}

TEST(MenusTest, MenuStylesPutTheirBarOnTheWindow) {
  test::FakePlatform fake;
  Program program(fake.platform, {});
  program.parts.LoadMenus();
  program.menus.ShowMenuInForce();
  EXPECT_TRUE(Carries(fake.windows.menuBar, 883));
  program.commands.DispatchCommand(883);
  EXPECT_EQ(program.menus.MenuStyle(), Menus::kShortStyle);
  EXPECT_FALSE(Carries(fake.windows.menuBar, 883));
  EXPECT_TRUE(fake.windows.menuBar.popups.size() < LongMenu().popups.size());
  program.commands.DispatchCommand(882);
  // The way back ends in kLongStyleNoAlt, so code that asks for the long bar must reckon with that
  // style value too.
  EXPECT_EQ(program.menus.MenuStyle(), Menus::kLongStyleNoAlt);
  EXPECT_TRUE(Carries(fake.windows.menuBar, 883));
  EXPECT_EQ(program.menus.Find(882), nullptr) << "882 is in the short menu only";
}

// The states of the items of the bar in force for one set of switches.
struct StateCase {
  const char* name;
  MenuSwitches switches;
  // Every id in these four lists must exist in the bar in force, since a missing one fails the
  // test. An item that is in no list is not checked.
  std::vector<int> checked;
  std::vector<int> unchecked;
  std::vector<int> enabled;
  std::vector<int> disabled;
};

TEST(MenusTest, StatesFollowTheSwitches) {
  MenuSwitches none;
  MenuSwitches busy;
  busy.selectionExists = true;
  busy.scriptRunning = true;
  busy.rowChecks[306] = true;
  busy.screenFont = 11;
  busy.buttonFont = 3;
  busy.printerFont = 9;
  busy.frameStyle = 2;  // the dip type, item 892
  busy.debugMode = true;
  const std::vector<StateCase> cases = {
      {"nothing on", none, {108}, {306, 831, 107, 883}, {105, 106}, {301, 302, 305, 310, 110}},
      {"selection, script, fonts", busy, {306, 831, 963, 929, 892, 107}, {828, 961, 891, 108},
       {302, 305, 310, 110}, {301, 105, 106}},
  };
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::FakeClock clock;
    test::FakeWindowSystem windows(clock);
    Menus menus(windows);
    menus.LoadMenus();
    menus.UpdateMenuStates(c.switches);
    auto item = [&](int id) {
      const MenuEntry* entry = menus.Find(id);
      EXPECT_NE(entry, nullptr) << id;
      return entry != nullptr ? *entry : MenuEntry{};
    };
    for (const int id : c.checked) EXPECT_TRUE(item(id).checked) << id;
    for (const int id : c.unchecked) EXPECT_FALSE(item(id).checked) << id;
    for (const int id : c.enabled) EXPECT_TRUE(item(id).enabled) << id;
    for (const int id : c.disabled) EXPECT_FALSE(item(id).enabled) << id;
    EXPECT_EQ(windows.menuBar.popups.size(), menus.InForce().popups.size()) << "published";
  }
}

TEST(MenusTest, EveryPartIsBuiltAndItsCommandsAreEnabled) {
  test::FakePlatform fake;
  Program program(fake.platform, {});
  program.parts.LoadMenus();
  program.commands.UpdateMenuStates();
  EXPECT_TRUE(CommandDispatcher::NotBuilt().empty());
  // The file transfer, recording and play-back, the phonebook, the keyboard macros, the
  // scroll-back window, the picture, the settings window and "Setup info".
  for (const int id : {103, 104, 111, 112, 141, 142, 154, 856, 911, 991, 902}) {
    const MenuEntry* entry = program.menus.Find(id);
    ASSERT_NE(entry, nullptr) << id;
    EXPECT_TRUE(entry->enabled) << id;
  }
  const MenuEntry* copy = program.menus.Find(302);
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->enabled) << "no selection";
  EXPECT_TRUE(program.menus.Find(821)->enabled);
}

TEST(MenusTest, TheEditMenuFollowsTheSelection) {
  test::FakePlatform fake;
  Program program(fake.platform, {});
  program.parts.LoadMenus();
  program.parts.UpdateMenuStates();
  EXPECT_FALSE(program.menus.Find(302)->enabled);
  program.selection.SetSelection(1, 5, 1, 1);
  // No main cycle runs in this test, so the update is called by hand after the selection changes.
  program.parts.UpdateEditMenuIfNeeded();
  EXPECT_TRUE(program.menus.Find(302)->enabled);
  // Reads the window's bar by position, second popup and second entry, so moving items in the edit
  // menu means changing these indexes.
  EXPECT_TRUE(fake.windows.menuBar.popups[1].entries[1].enabled) << "the window shows it";
}

TEST(MenusTest, SwitchCommandsToggleAndShowTheirChecks) {
  test::FakePlatform fake;
  Program program(fake.platform, {});
  program.parts.LoadMenus();
  // The state is a function because it must be read afresh after each dispatch. The lambdas refer
  // to program, which therefore has to outlive the list.
  struct Case {
    int command;
    std::function<bool()> state;
  };
  const std::vector<Case> cases = {
      {871, [&] { return program.keys.autoTab; }},
      {872, [&] { return program.receive.emulation().state.localEcho; }},
      {873, [&] { return program.window.blockCaret; }},
      {874, [&] { return program.session.mdValue == 2000; }},
      {875, [&] { return program.keys.sendAltSequences; }},
      {306, [&] { return program.selection.smartCopy; }},
      {126, [&] { return program.printing.printToFile; }},
      {127, [&] { return program.printing.printToLst; }},
      {944, [&] { return program.printing.printerAlwaysOn; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // The starting value is read, not assumed, so a changed default does not break the test. The
    // second dispatch must restore it.
    const bool before = c.state();
    program.commands.DispatchCommand(c.command);
    EXPECT_NE(c.state(), before);
    program.commands.DispatchCommand(c.command);
    EXPECT_EQ(c.state(), before);
  }
  // 861 and 862 are no toggle: one turns the key click on, the other turns it off.
  program.commands.DispatchCommand(861);
  EXPECT_TRUE(program.keyboard.keyClick);
  program.commands.DispatchCommand(862);
  EXPECT_FALSE(program.keyboard.keyClick);
  // The terminal type is the id less 700, so 707 selects type 7.
  program.commands.DispatchCommand(707);
  EXPECT_EQ(program.receive.emulation().TerminalType(), 7);
}

// The action commands' user menus: shown on the bar after the built-in popups, picked items
// queue their line, the later menus move up when one is removed.
TEST(MenusTest, UserMenusAppearOnTheBarAndQueueTheirLines) {
  test::FakePlatform fake;
  Program program(fake.platform, {});
  program.parts.LoadMenus();
  UserMenuTarget& target = program.userMenus;
  target.CreateMenu(2, "Hosts");
  target.AppendItem(2, 1601, "Mainframe", "sendcr logon", LineOrigin::User);
  target.CreateMenu(3, "Tools");
  // Counted from the table, so a new built-in popup needs no change here. User menu 2 stands at
  // index builtIn and menu 3 right after it.
  const std::size_t builtIn = LongMenu().popups.size();
  ASSERT_EQ(fake.windows.menuBar.popups.size(), builtIn + 2);
  EXPECT_EQ(fake.windows.menuBar.popups[builtIn].text, "Hosts");
  EXPECT_EQ(fake.windows.menuBar.popups[builtIn].entries[0].id, 1601);
  EXPECT_TRUE(target.MenuExists(2));
  EXPECT_EQ(target.ItemCount(2), 1);
  target.HighlightMenu(2, true);
  EXPECT_TRUE(fake.windows.menuBar.popups[builtIn].highlighted);
  target.HighlightMenu(2, false);
  EXPECT_FALSE(fake.windows.menuBar.popups[builtIn].highlighted);

  program.commands.DispatchCommand(1601);
  EXPECT_TRUE(program.script.ScriptRunning()) << "the item's line was queued";

  // Removal renumbers: Tools was menu 3 and answers to 2 afterwards, so a menu number kept from
  // before may name another menu. The removed menu's item 1601 is forgotten with it.
  target.RemoveMenu(2);
  EXPECT_TRUE(target.MenuExists(2)) << "Tools moved up";
  EXPECT_FALSE(target.MenuExists(3));
  EXPECT_EQ(fake.windows.menuBar.popups.back().text, "Tools");
  EXPECT_EQ(program.menus.UserItemOf(1601), nullptr);
}

std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // The marker tells a missing file from an empty one, which matters where the test expects "".
  // Binary mode keeps each "\r\n" as it was written.
  if (!file) return "<none>";
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// Each keep-lines item starts its kind of keeping, or stops it when it is on; the check marks
// of 121 and 123 show it.
TEST(MenusTest, KeepLinesItemsStartAndStopKeeping) {
  // Entering the folder makes the relative name keep.fil land there and not in the directory the
  // tests run from.
  test::TemporaryDirectory folder(test::TemporaryDirectory::Enter::Yes);
  ASSERT_TRUE(folder.Made());
  test::FakePlatform fake;
  Program program(fake.platform, {});
  program.parts.LoadMenus();
  LineKeeper& keeper = program.keeper;

  program.commands.DispatchCommand(123);
  EXPECT_TRUE(keeper.KeepingToFile());
  EXPECT_TRUE(program.menus.Find(123)->checked);
  keeper.LogLine("first");
  program.commands.DispatchCommand(123);
  EXPECT_FALSE(keeper.KeepingToFile());
  EXPECT_FALSE(program.menus.Find(123)->checked);
  program.commands.DispatchCommand(124);
  keeper.LogLine("second");
  EXPECT_FALSE(program.menus.Find(124)->checked) << "never checked";
  program.commands.DispatchCommand(124);
  EXPECT_EQ(FileText("keep.fil"), "first\r\nsecond\r\n") << "124 appends";
  // Started and stopped with no line logged between, so the two lines from before must be gone and
  // the file left empty.
  program.commands.DispatchCommand(123);
  program.commands.DispatchCommand(123);
  EXPECT_EQ(FileText("keep.fil"), "") << "123 writes anew";

  program.commands.DispatchCommand(121);
  EXPECT_TRUE(keeper.KeepingToClipboard());
  EXPECT_TRUE(program.menus.Find(121)->checked);
  program.commands.DispatchCommand(121);
  EXPECT_FALSE(keeper.KeepingToClipboard());
  // 122 also keeps to the clipboard, but the mark appears on 121, the one item of the two that
  // shows it.
  program.commands.DispatchCommand(122);
  EXPECT_TRUE(keeper.KeepingToClipboard());
  EXPECT_TRUE(program.menus.Find(121)->checked);
  EXPECT_FALSE(program.menus.Find(122)->checked);
}

// The script menu's forms: commands typed in the script editor run as script commands (through
// the translator), the arguments editor shows the variables they set.
TEST(MenusTest, TheScriptFormsRunCommandsAndShowTheirVariables) {
  test::TemporaryDirectory folder(test::TemporaryDirectory::Enter::Yes);
  test::FakePlatform fake;
  Program program(fake.platform, {});
  program.parts.LoadMenus();
  // The answer must be queued before the command opens the form. Its empty middle line does no
  // harm: 5 moved to n, plus 2, gives 7, and the n of the script is found under the name N.
  fake.dialogs.scriptFormAnswers.push_back({0, ScriptFormAnswer{true, {"move 5 to n", "", "add 2 to n"}}});
  program.commands.DispatchCommand(105);
  // The limit of ten steps makes a script that never ends fail the check below instead of hanging
  // the test.
  for (int i = 0; i < 10 && program.script.ScriptRunning(); ++i) program.script.ScriptStep();
  EXPECT_EQ(program.variables.Value("N"), "7");

  program.commands.DispatchCommand(313);
  ASSERT_EQ(fake.dialogs.argumentsEditorsRun.size(), 1u);
  EXPECT_FALSE(program.menus.Find(115)->checked);
}

TEST(MenusTest, TheThresholdDialogSetsBothThresholds) {
  struct Case {
    std::string characters, lineFeeds;
    int inq, lf;
  };
  // Text that is no number and empty text both give 0.
  const std::vector<Case> cases = {{"200", "5", 200, 5}, {"abc", "", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.characters);
    test::FakePlatform fake;
    Program program(fake.platform, {});
    DialogResponse answer;
    answer.result = 1;
    // 201 and 202 are field numbers of this dialog here, not the menu commands with the same
    // numbers.
    answer.texts = {{201, c.characters}, {202, c.lineFeeds}};
    fake.dialogs.dialogAnswers.push_back(answer);
    program.commands.DispatchCommand(880);
    // Shows that the values came by way of the dialog. In the second case the zeros alone would
    // not prove it.
    ASSERT_EQ(fake.dialogs.dialogsRun.size(), 1u);
    EXPECT_EQ(program.receive.inqThreshold, c.inq);
    EXPECT_EQ(program.receive.lfThreshold, c.lf);
  }
}

}  // namespace
}  // namespace zel
