// The "Select settings" window.

#include "forms/get_settings_form.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "platform/qt/qt_dialogs.h"

namespace zel {
namespace {

// Checks the window that asks which settings file to use: its texts, when its buttons are enabled,
// and the choice, name and dialog result each way of ending gives. A test passes a file list, and
// sometimes a browse callback, to the form, acts on the shown window and usually lets ExpectAnswer
// compare the outcome. The form must be shown first, because being hidden again is part of that
// check. The last two tests reach the same window through QtDialogs, with a modal loop and
// headless.
SettingsChooserRequest Request(std::vector<std::string> files,
                               std::function<std::optional<std::string>()> browse = {}) {
  return SettingsChooserRequest{std::move(files), std::move(browse)};
}

// The name is compared as Windows-1252 bytes and is expected empty for choices that bring no file,
// such as UseDefault and Cancel.
void ExpectAnswer(const GetSettingsForm& form, SettingsChoice choice, const std::string& name) {
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.Answer().choice, choice);
  EXPECT_EQ(form.Answer().name, name);
}

// A user's double click: press, release, then the double click on the entry.
void DoubleClick(QListWidget& list, int row) {
  QWidget* viewport = list.viewport();
  // visualItemRect() is in viewport coordinates, so the events go to the viewport and not to the
  // list widget itself.
  const QPointF at = list.visualItemRect(list.item(row)).center();
  const QPointF global = viewport->mapToGlobal(at);
  // Qt reports the second press of a double click as MouseButtonDblClick, hence four events with
  // no second plain press.
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                  QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
    // The button that caused the event is the left one throughout, but the set of buttons still
    // held is empty once it has been released.
    QMouseEvent event(type, at, global, Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    // Delivery is immediate, so the last release can arrive after the double click has already
    // ended the form. The form and its list must outlive this loop.
    QApplication::sendEvent(viewport, &event);
  }
}

void PressKey(QWidget& widget, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(&widget, &press);
}

TEST(GetSettingsForm, ShowsItsTextsAndTheFiles) {
  GetSettingsForm form(Request({"a.zel", "caf\xE9.SET"}));
  EXPECT_EQ(form.objectName(), QStringLiteral("TFormGetSettings"));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Select settings"));
  const auto* question = form.findChild<QLabel*>(QStringLiteral("QuestionLabel"));
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->text(),
            QStringLiteral("You did not specify a settings file, what do you want to do ?"));
  const auto* group = form.findChild<QGroupBox*>(QStringLiteral("FilesGroup"));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->title(), QStringLiteral("existing settings files"));

  struct Button {
    const char* objectName;
    const char* text;
  };
  // The captions are compared whole, so a changed word or a missing "..." fails, and the trace
  // names the button concerned.
  for (const Button& b : {Button{"UseSelectedButton", "Use the selected settings file"},
                          Button{"BrowseButton", "Select another settings file..."},
                          Button{"UseDefaultButton", "Use the default settings"},
                          Button{"CancelButton", "Cancel"}}) {
    SCOPED_TRACE(b.objectName);
    const auto* button = form.findChild<QPushButton*>(QString::fromLatin1(b.objectName));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QString::fromLatin1(b.text));
  }

  const QListWidget* list = form.findChild<QListWidget*>(QStringLiteral("FileList"));
  ASSERT_EQ(list, form.FileList());
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(0)->text(), QStringLiteral("a.zel"));
  // The byte E9 of the request is shown as the Unicode letter, as in the other dialogs that take
  // Windows-1252 text.
  EXPECT_EQ(list->item(1)->text(), QString::fromUtf8("caf\u00e9.SET"));
}

TEST(GetSettingsForm, UseSelectedIsTheDefaultOnlyWithFilesAndFollowsTheSelection) {
  GetSettingsForm empty(Request({}));
  EXPECT_FALSE(empty.UseSelectedButton()->isEnabled());
  EXPECT_FALSE(empty.UseSelectedButton()->isDefault());
  empty.show();
  PressKey(*empty.FileList(), Qt::Key_Return);  // no default button: Enter does nothing
  EXPECT_TRUE(empty.isVisible());

  GetSettingsForm form(Request({"a.zel", "b.set"}));
  EXPECT_TRUE(form.UseSelectedButton()->isEnabled());
  EXPECT_TRUE(form.UseSelectedButton()->isDefault());
  // Clearing the selection disables the button, so there is no way to accept without a file being
  // selected.
  form.FileList()->clearSelection();
  EXPECT_FALSE(form.UseSelectedButton()->isEnabled());
  // Setting the current row also selects it, which enables the button again and makes "b.set" the
  // answer below.
  form.FileList()->setCurrentRow(1);
  EXPECT_TRUE(form.UseSelectedButton()->isEnabled());
  form.show();
  form.UseSelectedButton()->click();
  ExpectAnswer(form, SettingsChoice::UseSelected, "b.set");
  // The form lives on the stack, so its result can still be read after it has closed.
  EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST(GetSettingsForm, EnterTakesTheFirstFileAtOnce) {
  GetSettingsForm form(Request({"caf\xE9.zel", "b.set"}));
  form.show();
  // No row is chosen beforehand: the form opens with the first file selected, and its name must
  // come back with the same single byte E9.
  PressKey(*form.FileList(), Qt::Key_Return);
  ExpectAnswer(form, SettingsChoice::UseSelected, "caf\xE9.zel");
}

TEST(GetSettingsForm, DoubleClickUsesThatFile) {
  GetSettingsForm form(Request({"a.zel", "b.set", "c.zel"}));
  form.show();
  // Row 2 is not the initial selection, so the answer shows that the clicked entry counts and not
  // the one selected at the start.
  DoubleClick(*form.FileList(), 2);
  ExpectAnswer(form, SettingsChoice::UseSelected, "c.zel");
}

TEST(GetSettingsForm, BrowseEndsOnlyWhenANameComesBack) {
  // The first browse comes back without a name, as when the user gives up, and the second brings
  // one.
  std::vector<std::optional<std::string>> browsed = {std::nullopt, "/x/Mine.zel"};
  int browses = 0;
  // The callback uses the vector and the counter by reference. Both are declared before the form
  // and so outlive it. It serves indexes 0 and 1, and a third call would run past the end.
  GetSettingsForm form(Request({"a.zel"}, [&]() -> std::optional<std::string> {
    return browsed[static_cast<std::size_t>(browses++)];
  }));
  form.show();
  form.BrowseButton()->click();
  EXPECT_EQ(browses, 1);
  EXPECT_TRUE(form.isVisible());
  // Cancel is also what the answer says while nothing has been decided, so a failed browse leaves
  // it untouched.
  EXPECT_EQ(form.Answer().choice, SettingsChoice::Cancel);
  form.BrowseButton()->click();
  EXPECT_EQ(browses, 2);
  ExpectAnswer(form, SettingsChoice::Browsed, "/x/Mine.zel");
}

TEST(GetSettingsForm, DefaultCancelAndEscapeEndAtOnce) {
  struct Case {
    const char* what;
    std::function<void(GetSettingsForm&)> act;
    SettingsChoice choice;
    QDialog::DialogCode result;
  };
  // Default is the one ending here that is accepted without a name. The other three must be
  // indistinguishable to the caller: Cancel, an empty name and Rejected.
  const std::vector<Case> cases = {
      {"default", [](GetSettingsForm& f) { f.UseDefaultButton()->click(); },
       SettingsChoice::UseDefault, QDialog::Accepted},
      {"cancel", [](GetSettingsForm& f) { f.CancelButton()->click(); }, SettingsChoice::Cancel,
       QDialog::Rejected},
      {"escape", [](GetSettingsForm& f) { PressKey(*f.FileList(), Qt::Key_Escape); },
       SettingsChoice::Cancel, QDialog::Rejected},
      {"close box", [](GetSettingsForm& f) { f.close(); }, SettingsChoice::Cancel,
       QDialog::Rejected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GetSettingsForm form(Request({"a.zel"}));
    form.show();
    c.act(form);
    ExpectAnswer(form, c.choice, "");
    EXPECT_EQ(form.result(), c.result);
  }
}

TEST(GetSettingsForm, IsCentredOnTheScreenNotOverItsParent) {
  QWidget terminal;
  // The parent sits in the top left corner, with its middle near (110, 70), so centring over it
  // would give a clearly different place from the screen's centre.
  terminal.setGeometry(10, 10, 200, 120);
  terminal.show();
  GetSettingsForm form(Request({"a.zel"}), &terminal);
  form.show();
  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const QPoint offset = form.frameGeometry().center() - screen->availableGeometry().center();
  // One pixel is allowed for halving an odd remainder. An offset of (1, 0) passes, while (1, 1)
  // adds up to 2 and fails.
  EXPECT_LE(offset.manhattanLength(), 1);
}

TEST(GetSettingsForm, DialogsRunItModallyAndAnswerHowItEnded) {
  QtDialogs dialogs(false);
  QString seenTitle;
  QTimer clicker;
  // The chooser blocks its caller, so this handler runs inside its loop and looks for the form
  // among the top-level widgets.
  QObject::connect(&clicker, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* form = qobject_cast<GetSettingsForm*>(w);
      // A form that exists but is not shown yet is passed over until a later tick.
      if (form == nullptr || !form->isVisible()) continue;
      // Stopped before the click, so no further tick can act on a form that is ending.
      clicker.stop();
      seenTitle = form->windowTitle();
      EXPECT_TRUE(form->isModal());
      form->FileList()->setCurrentRow(1);
      form->UseSelectedButton()->click();
      return;
    }
  });
  clicker.start(10);
  // Returns only after the handler has clicked, which is why the timer is started first.
  const SettingsChooserAnswer answer = dialogs.RunSettingsChooser(Request({"a.zel", "b.set"}));
  EXPECT_EQ(seenTitle, QStringLiteral("Select settings"));
  EXPECT_EQ(answer.choice, SettingsChoice::UseSelected);
  EXPECT_EQ(answer.name, "b.set");
}

TEST(GetSettingsForm, HeadlessDialogsPrintTheCaptionAndCancel) {
  QtDialogs dialogs(true);
  bool browsed = false;
  testing::internal::CaptureStderr();
  const SettingsChooserAnswer answer =
      dialogs.RunSettingsChooser(Request({"a.zel"}, [&]() -> std::optional<std::string> {
        browsed = true;
        return "x.zel";
      }));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Select settings\n");
  EXPECT_EQ(answer.choice, SettingsChoice::Cancel);
  EXPECT_EQ(answer.name, "");
  // Headless, the request is cancelled without calling its browse callback, since there is nobody
  // to ask.
  EXPECT_FALSE(browsed);
}

}  // namespace
}  // namespace zel
