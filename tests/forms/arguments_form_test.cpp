// The "Arguments editor" form.

#include "forms/arguments_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <string>
#include <vector>

#include "platform/qt/qt_dialogs.h"
#include "platform_qt/test_util.h"

namespace zel {
namespace {

// Drives the arguments form through its real widgets and checks both what it shows and the answer
// it leaves. The first tests build the form directly, act on it with clicks, key or focus events,
// and read Answer() afterwards. The last two go through QtDialogs, once modally over a shown
// window and once headless. Requests and answers carry Windows-1252 bytes while the widgets hold
// Unicode, so each expected text is written in the encoding of the side it is compared with.
ArgumentsEditorRequest Request() {
  ArgumentsEditorRequest request;
  // The order here is the row order in the list, so row 2 is "X". Its two bytes above 7F exercise
  // the conversion in both columns, and "USER" covers an empty information text.
  request.entries = {{"HOST", "gcos", "the host"}, {"USER", "jones", ""}, {"X", "caf\xE9", "\xC4"}};
  request.fileName = "/home/me/ZelDeflt.ARG";
  return request;
}

// setCurrentRow() alone does not emit itemClicked, which Qt sends for mouse clicks, so the signal
// is raised by hand. The row must exist, because item() returns null for one out of range.
void Select(ArgumentsForm& form, int row) {
  form.ListArgs()->setCurrentRow(row);
  QListWidgetItem* item = form.ListArgs()->item(row);
  emit form.ListArgs()->itemClicked(item);
}

void PressKey(QWidget& widget, int key) {
  // sendEvent() delivers before it returns, so a test can check the outcome on its next line
  // without running an event loop.
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(&widget, &press);
}

template <typename Widget>
QString TextOf(const ArgumentsForm& form, const char* name) {
  const auto* widget = form.findChild<Widget*>(QString::fromLatin1(name));
  // A widget that is absent or of another type yields "<missing>", so the comparison fails with a
  // readable text instead of a null dereference.
  return widget != nullptr ? widget->text() : QStringLiteral("<missing>");
}

TEST(ArgumentsForm, ShowsItsTextsTheNamesAndTheFirstEntry) {
  ArgumentsForm form(Request());
  EXPECT_EQ(form.objectName(), QStringLiteral("TFormArg"));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Arguments editor"));
  EXPECT_EQ(TextOf<QLabel>(form, "LValue"), QStringLiteral("Value"));
  EXPECT_EQ(TextOf<QLabel>(form, "LInfo"), QStringLiteral("Information"));
  EXPECT_EQ(TextOf<QLabel>(form, "LFileCaption"), QStringLiteral("Current arguments file:"));
  EXPECT_EQ(TextOf<QLabel>(form, "LArgFile"), QStringLiteral("/home/me/ZelDeflt.ARG"));
  EXPECT_EQ(TextOf<QPushButton>(form, "BModify"), QStringLiteral("&Modify"));
  EXPECT_EQ(TextOf<QPushButton>(form, "BDone"), QStringLiteral("&Done"));
  EXPECT_TRUE(form.DoneButton()->isDefault());
  // Looks the widgets up by object name and compares pointers, which ties each name to the
  // accessor the other tests use.
  EXPECT_EQ(form.findChild<QListWidget*>(QStringLiteral("ListArgs")), form.ListArgs());
  EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("EValue")), form.ValueEdit());
  EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("EInfo")), form.InformationEdit());

  ASSERT_EQ(form.ListArgs()->count(), 3);
  EXPECT_EQ(form.ListArgs()->item(2)->text(), QStringLiteral("X"));
  EXPECT_EQ(form.ListArgs()->currentRow(), 0);
  EXPECT_EQ(form.ValueEdit()->text(), QStringLiteral("gcos"));
  EXPECT_EQ(form.InformationEdit()->text(), QStringLiteral("the host"));
  EXPECT_TRUE(form.ModifyButton()->isEnabled());
  EXPECT_FALSE(form.Answer().modified);
}

TEST(ArgumentsForm, ChoosingANameShowsItAndModifyKeepsTheEdits) {
  ArgumentsForm form(Request());
  // Without show() the later isVisible() check would pass even if Done did nothing.
  form.show();
  Select(form, 2);
  EXPECT_EQ(form.ValueEdit()->text(), QString::fromUtf8("caf\u00e9"));
  EXPECT_EQ(form.InformationEdit()->text(), QString::fromUtf8("\u00c4"));
  form.ValueEdit()->setText(QString::fromUtf8("th\u00e9"));
  form.InformationEdit()->setText(QStringLiteral("changed"));
  form.ModifyButton()->click();
  // Modify stores the edits at once, so the answer already reports them while the form is still
  // open.
  EXPECT_TRUE(form.Answer().modified);

  // Typing without "&Modify" is dropped when another name is chosen.
  Select(form, 1);
  EXPECT_EQ(form.ValueEdit()->text(), QStringLiteral("jones"));
  form.ValueEdit()->setText(QStringLiteral("not kept"));
  Select(form, 2);
  // Returning to row 2 reloads the stored entry, which proves that Modify wrote to the entry and
  // not just to the edits.
  EXPECT_EQ(form.ValueEdit()->text(), QString::fromUtf8("th\u00e9"));

  form.DoneButton()->click();
  EXPECT_FALSE(form.isVisible());
  // The Unicode text comes back as the single byte E9, and "not kept" has left no trace in "USER".
  const std::vector<ArgumentEntry> expected = {
      {"HOST", "gcos", "the host"}, {"USER", "jones", ""}, {"X", "th\xE9", "changed"}};
  EXPECT_EQ(form.Answer().entries, expected);
}

TEST(ArgumentsForm, TheFocusEnteringTheListShowsTheSelectedNameAgain) {
  ArgumentsForm form(Request());
  form.show();
  form.ValueEdit()->setText(QStringLiteral("typed"));
  // The event is sent directly, so the test does not depend on the window being activated, as a
  // real focus change would.
  QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
  QApplication::sendEvent(form.ListArgs(), &focusIn);
  EXPECT_EQ(form.ValueEdit()->text(), QStringLiteral("gcos"));
}

TEST(ArgumentsForm, WithoutNamesTheEditsAndModifyAreDisabled) {
  ArgumentsEditorRequest request;
  ArgumentsForm form(request);
  EXPECT_FALSE(form.ValueEdit()->isEnabled());
  EXPECT_FALSE(form.InformationEdit()->isEnabled());
  EXPECT_FALSE(form.ModifyButton()->isEnabled());
  EXPECT_TRUE(form.ValueEdit()->text().isEmpty());
  // click() on a disabled button does nothing in Qt, so the form stays unmodified.
  form.ModifyButton()->click();
  EXPECT_FALSE(form.Answer().modified);
}

TEST(ArgumentsForm, TheEditsTakeAWholeValueAndInformation) {
  ArgumentsForm form(Request());
  EXPECT_EQ(form.ValueEdit()->maxLength(), 255);
  EXPECT_EQ(form.InformationEdit()->maxLength(), 80);
}

TEST(ArgumentsForm, EscapeAndTheCloseBoxEndLikeDoneKeepingWhatWasModified) {
  for (const bool escape : {true, false}) {
    SCOPED_TRACE(escape ? "escape" : "close box");
    ArgumentsForm form(Request());
    form.show();
    form.ValueEdit()->setText(QStringLiteral("new"));
    form.ModifyButton()->click();
    if (escape) {
      // The key goes to the list, as if it had the focus, and has to get from there to the form.
      PressKey(*form.ListArgs(), Qt::Key_Escape);
    } else {
      form.close();
    }
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.Answer().modified);
    EXPECT_EQ(form.Answer().entries[0].value, "new");
  }
}

TEST(ArgumentsForm, DialogsRunItModallyOverTheTerminalWindow) {
  test::ShownWindow shown(760, 560);
  QtDialogs dialogs(false, &shown.windows);
  const QRect frame = shown.windows.Widget()->window()->frameGeometry();
  QRect placed;
  bool modal = false;
  QTimer clicker;
  QObject::connect(&clicker, &QTimer::timeout, [&] {
    auto* form = qobject_cast<ArgumentsForm*>(QApplication::activeModalWidget());
    if (form == nullptr) return;
    clicker.stop();
    placed = form->frameGeometry();
    modal = form->isModal();
    form->ValueEdit()->setText(QStringLiteral("edited"));
    form->ModifyButton()->click();
    form->DoneButton()->click();
  });
  clicker.start(10);
  const ArgumentsEditorAnswer answer = dialogs.RunArgumentsEditor(Request());
  EXPECT_TRUE(modal);
  EXPECT_TRUE(test::CentredOver(placed, frame));
  EXPECT_TRUE(answer.modified);
  EXPECT_EQ(answer.entries[0].value, "edited");
}

TEST(ArgumentsForm, HeadlessDialogsPrintTheCaptionAndChangeNothing) {
  QtDialogs dialogs(true);
  testing::internal::CaptureStderr();
  const ArgumentsEditorAnswer answer = dialogs.RunArgumentsEditor(Request());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Arguments editor\n");
  EXPECT_FALSE(answer.modified);
  // Headless, the call returns without user input and hands back the entries it was given.
  EXPECT_EQ(answer.entries, Request().entries);
}

}  // namespace
}  // namespace zel
