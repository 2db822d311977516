// The terminal window's menu bar: what it shows, what a pick posts, and the client area
// below it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcut>

#include "test_util.h"

namespace zel {
namespace {

using E = MenuEntry;

MenuEntry Disabled(MenuEntry entry) {
  entry.enabled = false;
  return entry;
}

// Setting checked is also what makes an entry checkable on the bar: in the expected lists an entry
// that is not checked shows without "[ ]", not as an empty check box.
MenuEntry Checked(MenuEntry entry) {
  entry.checked = true;
  return entry;
}

// The tests reach into this layout by position: within "&File", index 0 is "&Open...", 1 the
// separator, 2 the disabled entry and 3 the popup "&More", whose entries 0 and 1 are "&Deep" and
// "&Flat". Reordering the entries breaks NewStatesChangeTheItemsInPlace. The bytes E9 and 80 are
// single-byte characters on purpose; the bar must show them as é and €.
MenuBar TwoMenus() {
  return MenuBar{{
      E::Popup("&File", {E::Item(201, "&Open...\tCtrl+O"), E::Separator(),
                         Disabled(E::Item(202, "Caf\xE9 \x80")),
                         E::Popup("&More", {Checked(E::Item(301, "&Deep")),
                                            E::Item(303, "&Flat")})}),
      E::Popup("&Edit", {E::Item(302, "&Copy\tCtrl+Insert")}),
  }};
}

Message Command(int id) {
  Message m;
  m.kind = MessageKind::Command;
  m.code = id;
  return m;
}

// The bar belongs to the top-level window, not to the terminal widget below it, so the search
// starts from window(). The result is null while there is no bar, which callers check.
QMenuBar* BarOf(QtWindowSystem& windows) {
  return windows.Widget()->window()->findChild<QMenuBar*>();
}

// One line per action: the text, "-" for a separator, "~" before a disabled entry, "[x]"
// and "[ ]" for checkable ones, and the entries of a popup indented below it.
void Describe(const QList<QAction*>& actions, const std::string& indent,
              std::vector<std::string>& out) {
  for (const QAction* action : actions) {
    if (action->isSeparator()) {
      out.push_back(indent + "-");
      continue;
    }
    // The marks come in a fixed order, "~" before the check box, and both after the indent. An
    // entry two popups deep and checked, such as "&Deep", becomes four spaces, "[x] " and its
    // text.
    std::string line = indent;
    if (!action->isEnabled()) line += "~";
    if (action->isCheckable()) line += action->isChecked() ? "[x] " : "[ ] ";
    line += action->text().toStdString();
    out.push_back(line);
    if (const QMenu* popup = action->menu<QMenu*>()) Describe(popup->actions(), indent + "  ", out);
  }
}

std::vector<std::string> Describe(const QMenuBar& bar) {
  std::vector<std::string> out;
  Describe(bar.actions(), "", out);
  return out;
}

// Searches depth first and compares the whole text, so the ampersand and the tab with the shortcut
// text must be given too. The action that opens a popup is compared before the entries inside it;
// null means no match.
QAction* FindAction(const QList<QAction*>& actions, const QString& text) {
  for (QAction* action : actions) {
    if (action->text() == text) return action;
    if (const QMenu* popup = action->menu<QMenu*>()) {
      if (QAction* found = FindAction(popup->actions(), text)) return found;
    }
  }
  return nullptr;
}

// Goes by the widgets the action was added to. An action that sits directly on the bar gives null,
// because a QMenuBar is not a QMenu.
QMenu* PopupHolding(const QAction& action) {
  for (QObject* object : action.associatedObjects()) {
    if (auto* menu = qobject_cast<QMenu*>(object)) return menu;
  }
  return nullptr;
}

// Opens the popup that holds the action and clicks the action with the mouse.
void Click(QAction& action) {
  // A failed assertion here leaves only this function; the calling test goes on and fails on its
  // own expectations.
  QMenu* popup = PopupHolding(action);
  ASSERT_NE(popup, nullptr);
  // The popup has to be open, and its events handled, before the action's rectangle inside it can
  // be relied on.
  popup->popup(QPoint(20, 20));
  QCoreApplication::processEvents();
  const QPoint at = popup->actionGeometry(&action).center();
  const QPoint global = popup->mapToGlobal(at);
  // The pointer moves onto the item first, so that the menu has it as its current item when the
  // button goes down and up.
  QMouseEvent move(QEvent::MouseMove, at, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(popup, &move);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(popup, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(popup, &release);
  // A click on a disabled entry does not close the popup, so it is closed here for the next click
  // to start from the same state.
  popup->hide();
}

// Opening and closing a popup may queue messages of other kinds; dropping them lets a test compare
// just the picks, still in order.
std::vector<Message> OnlyCommands(const std::vector<Message>& messages) {
  std::vector<Message> out;
  for (const Message& m : messages) {
    if (m.kind == MessageKind::Command) out.push_back(m);
  }
  return out;
}

// A shown window with the two menus on it.
class MenuBarTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.created);
    w.windows.SetMenuBar(TwoMenus());
    // Empties the queue of what creating the window and setting the menus posted, so that each
    // test sees only the messages it causes itself.
    test::Drain(w.windows);
    bar = BarOf(w.windows);
    ASSERT_NE(bar, nullptr);
  }

  test::ShownWindow w;  // client area 300 x 200 at 50, 40
  QMenuBar* bar = nullptr;
};

TEST(MenuBarBeforeTheWindow, IsPutOnTheWindowWhenItIsMadeAndTheClientAreaIsAsAsked) {
  QtWindowSystem windows(true);
  windows.SetMenuBar(TwoMenus());
  WindowCreateParams params;
  params.x = 70;
  params.y = 90;
  params.width = 320;
  params.height = 240;
  int error = 0;
  ASSERT_TRUE(windows.Create(params, &error));
  // The size is checked before and after showing, since the first layout with the bar must not
  // take the bar's height out of the 240 asked for.
  EXPECT_EQ(windows.ClientSize(), (Size{320, 240}));
  windows.Show(ShowState::Normal);
  test::Drain(windows);
  EXPECT_EQ(windows.ClientSize(), (Size{320, 240}));
  EXPECT_EQ(windows.ClientOrigin(), (Point{70, 90}));
  EXPECT_EQ(windows.BackingImage().size(), QSize(320, 240));
  const QMenuBar* bar = BarOf(windows);
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(Describe(*bar).front(), "&File");
}

TEST_F(MenuBarTest, ShowsThePopupsWithTheirItemsSeparatorsAndStates) {
  const std::vector<std::string> expected = {
      "&File",
      "  &Open...\tCtrl+O",
      "  -",
      "  ~Caf\u00e9 \u20ac",
      "  &More",
      "    [x] &Deep",
      "    &Flat",
      "&Edit",
      "  &Copy\tCtrl+Insert",
  };
  EXPECT_EQ(Describe(*bar), expected);
  EXPECT_TRUE(bar->isVisible());
  // The shortcut texts are shown only: the shortcuts are the terminal window's own business.
  EXPECT_TRUE(w.windows.Widget()->window()->findChildren<QShortcut*>().isEmpty());
  for (const QAction* action : bar->findChildren<QAction*>()) {
    EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString();
  }
}

// The toolkit flips a checkable action by itself when it is picked. "&Deep" starts checked and
// must still be checked after its click, so the flip has to be undone until the program sets new
// menus.
TEST_F(MenuBarTest, APickPostsItsCommandAndLeavesTheChecksToTheProgram) {
  struct Case {
    const char* text;
    std::vector<Message> expected;
    bool checkedAfter;
  };
  const std::vector<Case> cases = {
      {"&Open...\tCtrl+O", {Command(201)}, false},
      {"Caf\u00e9 \u20ac", {}, false},  // disabled
      {"&Deep", {Command(301)}, true},
      {"&Flat", {Command(303)}, false},
      {"&Copy\tCtrl+Insert", {Command(302)}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    QAction* action = FindAction(bar->actions(), QString::fromUtf8(c.text));
    ASSERT_NE(action, nullptr);
    Click(*action);
    EXPECT_EQ(OnlyCommands(test::Drain(w.windows)), c.expected);
    EXPECT_EQ(action->isChecked(), c.checkedAfter);
  }
}

TEST_F(MenuBarTest, TheClientAreaTheProgramSeesLiesBelowTheBar) {
  const int menu = w.windows.Metrics().menuHeight;
  EXPECT_GT(menu, 0);
  EXPECT_EQ(bar->height(), menu);
  // The bar came outside the client area, which kept its place and size.
  EXPECT_EQ(w.windows.ClientSize(), (Size{300, 200}));
  EXPECT_EQ(w.windows.ClientOrigin(), (Point{50, 40}));
  const QWidget* window = w.windows.Widget()->window();
  // With a bar of height m the top-level window starts at 40 - m and is 200 + m high, and the
  // terminal widget sits at m inside it, which puts the client area at 40 on the screen again.
  EXPECT_EQ(window->geometry(), QRect(50, 40 - menu, 300, 200 + menu));
  EXPECT_EQ(w.windows.Widget()->geometry(), QRect(0, menu, 300, 200));

  Message move;
  move.kind = MessageKind::Move;
  move.x = 120;
  move.y = 80;
  w.windows.MoveClient(120, 80);
  // The message carries the client area's position, not that of the window, whose top lies a bar's
  // height higher. Comparing the whole queue also proves that nothing else was posted.
  EXPECT_EQ(test::Drain(w.windows), std::vector<Message>{move});
  EXPECT_EQ(w.windows.ClientOrigin(), (Point{120, 80}));

  Message size;
  size.kind = MessageKind::Size;
  size.code = static_cast<int>(SizeKind::Restored);
  size.x = 400;
  size.y = 300;
  w.windows.ResizeClient(400, 300);
  // The new size must be announced before the repaint, and again without the bar's height.
  EXPECT_EQ(test::Drain(w.windows), (std::vector<Message>{size, test::Simple(MessageKind::Paint)}));
  EXPECT_EQ(w.windows.ClientSize(), (Size{400, 300}));
  EXPECT_EQ(w.windows.BackingImage().size(), QSize(400, 300));
}

TEST_F(MenuBarTest, SizeLimitsHoldForTheClientArea) {
  struct Case {
    Size asked, expected;
  };
  // If the limits were applied to the whole window, the first case would come out lower than 300
  // by the height of the bar. The last case sits exactly on the upper limit.
  const std::vector<Case> cases = {
      {{32000, 32000}, {500, 300}},
      {{10, 10}, {200, 100}},
      {{400, 300}, {400, 300}},
      {{500, 300}, {500, 300}},
  };
  w.windows.SetClientSizeLimits(Size{200, 100}, Size{500, 300});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked.width);
    w.windows.ResizeClient(c.asked.width, c.asked.height);
    test::Drain(w.windows);
    EXPECT_EQ(w.windows.ClientSize(), c.expected);
  }
}

TEST_F(MenuBarTest, NewMenusReplaceTheOldOnes) {
  w.windows.SetMenuBar(MenuBar{{E::Popup("&Help", {E::Item(701, "&Contents")})}});
  // The pointer taken in SetUp is used again, so the bar object itself has to survive the change
  // of menus.
  EXPECT_EQ(Describe(*bar), (std::vector<std::string>{"&Help", "  &Contents"}));
  // The old popups are gone, not only off the bar (the bar keeps an untitled menu of its own).
  int titled = 0;
  for (const QMenu* menu : bar->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
    if (!menu->title().isEmpty()) ++titled;
  }
  EXPECT_EQ(titled, 1);
  QAction* contents = FindAction(bar->actions(), QStringLiteral("&Contents"));
  ASSERT_NE(contents, nullptr);
  Click(*contents);
  EXPECT_EQ(OnlyCommands(test::Drain(w.windows)), std::vector<Message>{Command(701)});
  EXPECT_EQ(w.windows.ClientSize(), (Size{300, 200}));  // a bar of the same height
}

TEST_F(MenuBarTest, NewStatesChangeTheItemsInPlace) {
  QAction* open = FindAction(bar->actions(), QStringLiteral("&Open...\tCtrl+O"));
  ASSERT_NE(open, nullptr);
  // A QPointer turns null when its menu is deleted, which is how the test below tells changed
  // items from rebuilt ones.
  const QPointer<QMenu> file = PopupHolding(*open);
  MenuBar changed = TwoMenus();
  std::vector<MenuEntry>& fileItems = changed.popups[0].entries;
  fileItems[0].enabled = false;
  fileItems[2].enabled = true;
  fileItems[3].entries[0].checked = false;
  fileItems[3].entries[1].checked = true;
  // Disabling a popup marks only its own line: "&Edit" gets the "~" while "&Copy" inside it keeps
  // its enabled state.
  changed.popups[1].enabled = false;
  w.windows.SetMenuBar(changed);
  const std::vector<std::string> expected = {
      "&File",
      "  ~&Open...\tCtrl+O",
      "  -",
      "  Caf\u00e9 \u20ac",
      "  &More",
      "    &Deep",
      "    [x] &Flat",
      "~&Edit",
      "  &Copy\tCtrl+Insert",
  };
  EXPECT_EQ(Describe(*bar), expected);
  ASSERT_NE(file, nullptr) << "rebuilt: an open menu would have closed";

  Click(*open);
  EXPECT_TRUE(OnlyCommands(test::Drain(w.windows)).empty());
}

TEST_F(MenuBarTest, AnEmptyBarTakesNoRoom) {
  w.windows.SetMenuBar(MenuBar{});
  test::Drain(w.windows);
  EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(w.windows.Metrics().menuHeight, 0);
  EXPECT_EQ(w.windows.ClientSize(), (Size{300, 200}));
  EXPECT_EQ(w.windows.ClientOrigin(), (Point{50, 40}));
  EXPECT_EQ(w.windows.Widget()->window()->geometry(), QRect(50, 40, 300, 200));
  EXPECT_EQ(w.windows.Widget()->pos(), QPoint(0, 0));

  // A later resize must not add room for a bar either: the whole window becomes exactly as large
  // as the client area.
  w.windows.ResizeClient(400, 300);
  test::Drain(w.windows);
  EXPECT_EQ(w.windows.Widget()->window()->size(), QSize(400, 300));
}

TEST_F(MenuBarTest, WindowEventsStillBecomeMessages) {
  QCloseEvent close;
  QCoreApplication::sendEvent(w.windows.Widget()->window(), &close);
  // The close event is refused and turned into a message, so the window stays up until the program
  // decides.
  EXPECT_FALSE(close.isAccepted());
  EXPECT_EQ(test::Drain(w.windows), std::vector<Message>{test::Simple(MessageKind::Close)});
  EXPECT_TRUE(w.windows.Widget()->isVisible());

  struct Case {
    ShowState show;
    SizeKind expected;
  };
  const std::vector<Case> cases = {
      {ShowState::Maximised, SizeKind::Maximised},
      {ShowState::MinimisedNoActivate, SizeKind::Minimised},
      {ShowState::Normal, SizeKind::Restored},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.expected));
    w.windows.Show(c.show);
    // One change of state may queue several Size messages, and the last one tells where the window
    // ended. The -1 stays if none came, and matches no expected kind.
    int lastKind = -1;
    for (const Message& m : test::Drain(w.windows)) {
      if (m.kind == MessageKind::Size) lastKind = m.code;
    }
    EXPECT_EQ(lastKind, static_cast<int>(c.expected));
  }
}

// The menu bar taking the keys (Alt pressed alone) and giving them back is no focus change.
TEST_F(MenuBarTest, TheBarBorrowingTheKeysQueuesNoFocusMessages) {
  for (const QEvent::Type type : {QEvent::FocusOut, QEvent::FocusIn}) {
    QFocusEvent event(type, Qt::MenuBarFocusReason);
    QCoreApplication::sendEvent(w.windows.Widget(), &event);
  }
  EXPECT_TRUE(test::Drain(w.windows).empty());
}

TEST_F(MenuBarTest, DestroyingTheWindowQueuesNothing) {
  // Without the focus there would be no focus loss on destruction, and the empty queue would prove
  // nothing.
  ASSERT_TRUE(w.windows.Widget()->hasFocus());
  w.windows.Destroy();
  EXPECT_TRUE(test::Drain(w.windows).empty());
  // The menus themselves outlive the window: both popups are still held after Destroy.
  EXPECT_EQ(w.windows.MenuBarInForce().popups.size(), 2u);
}

}  // namespace
}  // namespace zel
