// The scroll-back window's list: what it collects and when, the bound with removal in blocks,
// tracking and the click that stops it, the search both ways with "Text not found", and what
// the window is told.

#include "tools/scroll_back.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/fake_platform.h"

namespace zel {
namespace {

// A window that notes what it is told.
class FakeScrollBackView final : public ScrollBackView {
 public:
  void ShowWindow(const ScrollBackPlace& at) override {
    visible = true;
    shownAt = at;
    events.push_back("show");
  }
  void HideWindow() override {
    visible = false;
    events.push_back("hide");
  }
  void CloseWindow() override {
    visible = false;
    events.push_back("close");
  }
  std::optional<ScrollBackPlace> WindowPlace() const override { return place; }
  bool WindowVisible() const override { return visible; }
  void LinesAppended(int count) override { appended += count; }
  void LinesRemoved(int count) override { removed += count; }
  void ShowFromLine(int index) override { firstShown = index; }
  void SelectLine(int index) override { selected = index; }
  void EnableTrack(bool enabled) override { trackEnabled = enabled; }
  void FocusTerminal() override { events.push_back("focus"); }

  bool visible = false;
  ScrollBackPlace shownAt;
  std::optional<ScrollBackPlace> place;
  int appended = 0;
  int removed = 0;
  int firstShown = -1;
  int selected = -1;
  bool trackEnabled = false;
  std::vector<std::string> events;
};

class ScrollBackTest : public ::testing::Test {
 protected:
  void SetUp() override { list.SetView(&view); }
  void Add(int first, int count) {
    for (int i = first; i < first + count; ++i) list.AddLine("line " + std::to_string(i));
  }
  int NotFoundBoxes() const {
    int n = 0;
    for (const MessageBoxRequest& box : fake.dialogs.shown) n += box.text == "Text not found";
    return n;
  }

  test::FakePlatform fake;
  ScrollBack list{fake.dialogs, fake.windows};
  FakeScrollBackView view;
};

TEST_F(ScrollBackTest, LinesAreCollectedOnlyWhileTheWindowCollects) {
  Add(1, 2);
  EXPECT_EQ(list.Count(), 0) << "not collecting at the start";
  list.Show();
  Add(1, 2);
  list.Hide();
  Add(3, 1);
  EXPECT_EQ(list.Count(), 3) << "a hidden window goes on collecting";
  list.Close();
  Add(4, 1);
  EXPECT_EQ(list.Count(), 3) << "a closed one stops";
  EXPECT_EQ(list.Line(2), "line 3");
  EXPECT_EQ(view.events, (std::vector<std::string>{"show", "hide", "close"}));
  list.Close();
  list.Hide();
  EXPECT_EQ(view.events.size(), 3u) << "hiding and closing only while collecting";
}

TEST_F(ScrollBackTest, TheListIsTrimmedByBlocksOf25WhenItHoldsMoreThanMaxLines) {
  list.Show();
  Add(1, 501);
  EXPECT_EQ(list.Count(), 501);
  Add(502, 1);
  EXPECT_EQ(list.Count(), 477);
  EXPECT_EQ(list.Line(0), "line 26");
  EXPECT_EQ(list.Line(476), "line 502");
  EXPECT_EQ(view.removed, 25);
  EXPECT_EQ(view.appended, 502);
  list.SetMaxLines(3);
  EXPECT_EQ(list.MaxLines(), 5) << "kept within 5..10000";
  list.SetMaxLines(20000);
  EXPECT_EQ(list.MaxLines(), 10000);
}

TEST_F(ScrollBackTest, AClickStopsTrackingUntilTrackIsPressed) {
  list.Show();
  Add(1, 10);
  EXPECT_EQ(view.firstShown, 9) << "tracking shows the last line";
  list.LineClicked(4);
  EXPECT_TRUE(view.trackEnabled);
  Add(11, 5);
  EXPECT_EQ(view.firstShown, 9) << "the view stays where the user put it";
  list.Track();
  EXPECT_EQ(view.firstShown, 14);
  EXPECT_EQ(view.selected, -1);
  EXPECT_FALSE(view.trackEnabled);
}

TEST_F(ScrollBackTest, ASelectionRemovedWithItsBlockIsNoSelection) {
  list.SetMaxLines(30);
  list.Show();
  Add(1, 31);
  list.LineClicked(30);
  list.LineClicked(2);
  Add(32, 1);
  EXPECT_EQ(list.Selected(), std::nullopt);
  list.LineClicked(6);
  Add(33, 5);
  Add(38, 30);  // one more block goes
  EXPECT_FALSE(list.Selected().has_value());
}

// One search: the line selected before (-1: none), the direction, the text; the line found
// (-1: "Text not found").
struct FindCase {
  const char* name;
  int selected;
  bool down;
  const char* text;
  int found;
};

void PrintTo(const FindCase& c, std::ostream* out) { *out << c.name; }

class ScrollBackFind : public ScrollBackTest, public testing::WithParamInterface<FindCase> {};

TEST_P(ScrollBackFind, FindsTheNextLineThatHoldsTheTextInAnyCase) {
  const FindCase& c = GetParam();
  list.Show();
  for (const char* line : {"login: user", "Password:", "Last login today", "$ ls", "README"}) {
    list.AddLine(line);
  }
  if (c.selected >= 0) list.LineClicked(c.selected);
  EXPECT_EQ(list.Find(c.text, c.down), c.found >= 0);
  if (c.found >= 0) {
    EXPECT_EQ(list.Selected(), c.found);
    EXPECT_EQ(view.selected, c.found);
    EXPECT_FALSE(list.Tracking());
    EXPECT_EQ(NotFoundBoxes(), 0);
  } else {
    EXPECT_EQ(NotFoundBoxes(), 1);
  }
}

const FindCase kFinds[] = {
    {"DownFromTheStart", -1, true, "LOGIN", 0},
    {"DownAfterTheSelection", 0, true, "login", 2},
    {"UpFromTheEnd", -1, false, "login", 2},
    {"UpBeforeTheSelection", 2, false, "LOGIN", 0},
    {"DownFromTheLastLine", 4, true, "a", -1},
    {"UpFromTheFirstLine", 0, false, "login", -1},
    {"NowhereInTheList", -1, true, "exit", -1},
    {"AnywhereInALine", -1, true, "WORD:", 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, ScrollBackFind, testing::ValuesIn(kFinds),
                         [](const testing::TestParamInfo<FindCase>& param) {
                           return std::string(param.param.name);
                         });

TEST_F(ScrollBackTest, AnEmptyListIsNotSearchedAndAKeyInTheListBeeps) {
  EXPECT_FALSE(list.Find("x", true));
  EXPECT_EQ(NotFoundBoxes(), 0);
  const int beeps = fake.windows.beeps;
  list.KeyInList();
  EXPECT_EQ(fake.windows.beeps, beeps + 1);
}

TEST_F(ScrollBackTest, ThePlaceIsTheWindowsAndIsKeptWhenItCloses) {
  list.SetPlace({10, 20, 300, 200});
  list.Show();
  EXPECT_EQ(view.shownAt, (ScrollBackPlace{10, 20, 300, 200}));
  view.place = ScrollBackPlace{40, 50, 320, 240};
  EXPECT_EQ(list.Place(), (ScrollBackPlace{40, 50, 320, 240}));
  list.Close();
  view.place.reset();
  EXPECT_EQ(list.Place(), (ScrollBackPlace{40, 50, 320, 240}));
  EXPECT_FALSE(list.Visible());
}

}  // namespace
}  // namespace zel
