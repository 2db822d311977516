// The scroll-back window on the screen over the fake platform: menu 856 opens it beside the
// terminal window and 857 hides it, the lines the host finishes arrive in it, the list's block
// removal reaches it, its buttons and find dialog act on the list, and a closed window opened
// again shows what the list kept.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program_object.h"
#include "emulation/terminal_type.h"
#include "support/fake_lines.h"
#include "support/fake_platform.h"
#include "support/temporary_directory.h"

namespace zel {
namespace {

namespace tt = terminal_types;

class ScrollBackWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(here.Made());
    program.parts.InitialiseWindowModule();
    program.parts.SetSessionDefaults();
    program.parts.LoadMenus();
    program.receive.emulation().SetTerminalType(tt::kVt100, false);
    program.screen.ApplyBufferSize();
    program.lineSettings.currentPort = kPortNetwork;
    program.lineSettings.hostName = "10.1.2.3";
    program.lineSettings.hostPort = 23;
    ASSERT_TRUE(program.port.OpenWithDialogs());
  }

  void HostSends(const std::string& bytes) {
    test::HostDelivers(fake.lines.peer, fake.windows, bytes);
    for (int i = 0; i < 10; ++i) {
      fake.clock.now += 60;
      program.mainLoop.Cycle();
    }
  }
  // The list window opened last; fails the test when none is.
  const test::FakeModelessForms::List& Window() {
    EXPECT_FALSE(fake.forms.lists.empty());
    static const test::FakeModelessForms::List kNone;
    return fake.forms.lists.empty() ? kNone : *fake.forms.lists.back();
  }

  test::TemporaryDirectory here{test::TemporaryDirectory::Enter::Yes};
  test::FakePlatform fake;
  Program program{fake.platform, {}};
};

TEST_F(ScrollBackWindowTest, TheMenuOpensTheWindowAndTheHostsLinesArriveInIt) {
  EXPECT_TRUE(fake.forms.lists.empty()) << "nothing shown before it is asked for";
  program.commands.DispatchCommand(856);
  ASSERT_EQ(fake.forms.lists.size(), 1u);
  EXPECT_EQ(Window().caption, "Scroll back window");
  EXPECT_TRUE(Window().visible);
  HostSends("first line\r\nsecond line\r\n");
  EXPECT_EQ(Window().lines, (std::vector<std::string>{"first line", "second line"}));
  EXPECT_EQ(Window().firstShown, 1) << "tracking shows the last line";
  program.commands.DispatchCommand(857);
  EXPECT_FALSE(Window().visible);
  HostSends("while hidden\r\n");
  EXPECT_EQ(Window().lines.size(), 3u);
  EXPECT_EQ(program.scrollBack.Line(2), "while hidden") << "a hidden window still collects";
  program.commands.DispatchCommand(856);
  EXPECT_TRUE(Window().visible);
  EXPECT_EQ(fake.forms.lists.size(), 1u) << "the same window shown again";
}

TEST_F(ScrollBackWindowTest, TheWindowLosesItsFirstLinesInBlocksAsTheListDoes) {
  program.scrollBack.SetMaxLines(30);
  program.commands.DispatchCommand(856);
  for (int i = 0; i < 32; ++i) program.scrollBack.AddLine("line " + std::to_string(i));
  std::vector<std::string> kept;
  for (int i = 0; i < program.scrollBack.Count(); ++i) kept.push_back(program.scrollBack.Line(i));
  EXPECT_EQ(Window().lines, kept);
  ASSERT_EQ(kept.size(), 7u) << "31 lines, then 25 of them removed, then one more";
  EXPECT_EQ(Window().lines.front(), "line 25");
}

TEST_F(ScrollBackWindowTest, TheFindDialogSelectsTheLineOrSaysTextNotFound) {
  program.commands.DispatchCommand(856);
  HostSends("alpha\r\nBeta gamma\r\ndelta\r\n");
  Window().Find("GAMMA", true);
  EXPECT_EQ(Window().selected, 1);
  EXPECT_EQ(Window().firstShown, 1);
  EXPECT_TRUE(Window().trackEnabled);
  EXPECT_TRUE(fake.dialogs.shown.empty());
  Window().Find("gamma", true);
  ASSERT_EQ(fake.dialogs.shown.size(), 1u) << "nothing after the selected line";
  EXPECT_EQ(fake.dialogs.shown[0].text, "Text not found");
  HostSends("more\r\n");
  EXPECT_EQ(Window().firstShown, 1) << "no tracking after a find";
  Window().Press(ListWindowButton::Track);
  EXPECT_EQ(Window().selected, -1);
  EXPECT_FALSE(Window().trackEnabled);
  EXPECT_EQ(Window().firstShown, 3);
}

TEST_F(ScrollBackWindowTest, CloseEndsTheCollectingAndAWindowOpenedAgainShowsTheList) {
  program.commands.DispatchCommand(856);
  HostSends("kept\r\n");
  Window().Press(ListWindowButton::Close);
  EXPECT_FALSE(program.scrollBack.Collecting());
  EXPECT_FALSE(fake.forms.lists.back()->open);
  EXPECT_EQ(fake.forms.lists.back()->terminalFocused, 1) << "the keyboard back to the terminal";
  HostSends("not kept\r\n");
  program.commands.DispatchCommand(856);
  ASSERT_EQ(fake.forms.lists.size(), 2u);
  EXPECT_EQ(Window().lines, (std::vector<std::string>{"kept"}));
  Window().CloseBox();
  EXPECT_FALSE(program.scrollBack.Collecting());
  EXPECT_FALSE(fake.forms.lists.back()->open);
}

TEST_F(ScrollBackWindowTest, WithoutAWindowHostTheListIsKeptAllTheSame) {
  fake.forms.available = false;
  program.commands.DispatchCommand(856);
  HostSends("one\r\n");
  EXPECT_EQ(program.scrollBack.Count(), 1);
  EXPECT_TRUE(fake.forms.lists.empty());
}

}  // namespace
}  // namespace zel
