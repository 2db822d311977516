// The "Script editor" form behind "&Do script command...".

#include "forms/script_commands_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>
#include <string>
#include <vector>

#include "forms/arguments_form.h"
#include "platform/qt/qt_dialogs.h"
#include "platform_qt/test_util.h"

namespace zel {
namespace {

using Lines = std::vector<std::string>;

// Checks the script editor: how lines become the memo's text, how that text is split back into
// lines, and which endings count as accepted. Tests type into the memo through the helpers, press
// a button or key, and read MemoLines() while the form is open or Answer() once it has ended. The
// arguments editor is reached only through the request's callback, so most of the form is tested
// with a stub or none. The last two tests run the form through QtDialogs, once with the real
// arguments editor nested over it and once headless.
ScriptFormRequest Request(Lines lines, std::function<void()> editArguments = {}) {
  ScriptFormRequest request;
  request.lines = std::move(lines);
  request.variableNames = {"APP", "HOST", "USER"};
  request.editArguments = std::move(editArguments);
  return request;
}

// The text matters for letters: the memo inserts the text carried by the event, so a key code
// alone would type nothing.
void PressKey(QWidget& widget, int key, const QString& text = QString()) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(&widget, &press);
}

void Type(QPlainTextEdit& memo, const QString& text) {
  // The form opens with the cursor at position 0, so without this move typing "B" into "A" would
  // give "BA".
  memo.moveCursor(QTextCursor::End);
  memo.insertPlainText(text);
}

TEST(ScriptCommandsForm, ShowsItsTextsTheLinesAndTheVariables) {
  ScriptCommandsForm form(Request({"SEND caf\xE9", "WAIT 2"}));
  EXPECT_EQ(form.objectName(), QStringLiteral("TFormScript"));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Script editor"));
  EXPECT_EQ(form.Caption()->text(), QStringLiteral("Script commands below, one per line"));
  struct Button {
    QPushButton* button;
    const char* text;
  };
  for (const Button& b : {Button{form.OkButton(), "&OK"}, Button{form.CancelButton(), "&Cancel"},
                          Button{form.ClearButton(), "Cl&ear"}, Button{form.UndoButton(), "&Undo"},
                          Button{form.ArgumentsButton(), "&Arguments..."}}) {
    EXPECT_EQ(b.button->text(), QString::fromLatin1(b.text));
  }
  EXPECT_TRUE(form.OkButton()->isDefault());

  QPlainTextEdit* memo = form.Memo();
  EXPECT_EQ(memo->objectName(), QStringLiteral("Memo1"));
  EXPECT_EQ(memo->toPlainText(), QString::fromUtf8("SEND caf\u00e9\nWAIT 2"));
  // The cursor starts before the first line and not at the end of the inserted text.
  EXPECT_EQ(memo->textCursor().position(), 0);
  // Without wrapping, one line on the screen is one script command.
  EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
  // Tab types a tab character in the memo instead of moving to the next control.
  EXPECT_FALSE(memo->tabChangesFocus());
  EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  // family() returns the family that was asked for, so this holds even where the font is not
  // installed and another is drawn.
  EXPECT_EQ(memo->font().family(), QStringLiteral("Courier New"));

  QComboBox* names = form.VariableList();
  EXPECT_EQ(names->objectName(), QStringLiteral("CArgs"));
  EXPECT_FALSE(names->isEditable());
  ASSERT_EQ(names->count(), 3);
  EXPECT_EQ(names->currentText(), QStringLiteral("APP"));
  EXPECT_EQ(names->itemText(2), QStringLiteral("USER"));
}

TEST(ScriptCommandsForm, OkKeepsTheLinesAsTyped) {
  ScriptCommandsForm form(Request({"A"}));
  form.show();
  // In this UTF-16 literal E9 is the letter itself. The memo then holds "A", an empty line, the
  // accented line and a final line break.
  Type(*form.Memo(), QStringLiteral("\n\nC\xE9\n"));
  form.OkButton()->click();
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(form.Answer().accepted);
  // The empty line in the middle is kept, but the final break adds no fourth line, and the letter
  // is back to one Windows-1252 byte.
  EXPECT_EQ(form.Answer().lines, (Lines{"A", "", "C\xE9"}));
}

TEST(ScriptCommandsForm, CancelEscapeAndTheCloseBoxEndUnaccepted) {
  const std::vector<std::function<void(ScriptCommandsForm&)>> endings = {
      [](ScriptCommandsForm& f) { f.CancelButton()->click(); },
      [](ScriptCommandsForm& f) { PressKey(*f.Memo(), Qt::Key_Escape); },
      [](ScriptCommandsForm& f) { f.close(); },
  };
  for (std::size_t i = 0; i < endings.size(); ++i) {
    SCOPED_TRACE(i);
    ScriptCommandsForm form(Request({"A"}));
    form.show();
    // Leaves an unsaved change in the memo, so each ending is tried on an edited script.
    Type(*form.Memo(), QStringLiteral("B"));
    endings[i](form);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.Answer().accepted);
  }
}

TEST(ScriptCommandsForm, EnterInTheMemoStartsALineInsteadOfEndingTheForm) {
  ScriptCommandsForm form(Request({"A"}));
  form.show();
  form.Memo()->moveCursor(QTextCursor::End);
  // OK is the default button, so this fails if Return gets past the memo to the form.
  PressKey(*form.Memo(), Qt::Key_Return, QStringLiteral("\r"));
  PressKey(*form.Memo(), Qt::Key_B, QStringLiteral("B"));
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.MemoLines(), (Lines{"A", "B"}));
}

TEST(ScriptCommandsForm, UndoBringsBackTheLinesTheFormOpenedWith) {
  ScriptCommandsForm form(Request({"first", "second"}));
  form.show();
  Type(*form.Memo(), QStringLiteral("\nthird"));
  form.UndoButton()->click();
  // Undo goes back to the opening lines as a whole, not by one editing step.
  EXPECT_EQ(form.MemoLines(), (Lines{"first", "second"}));
  EXPECT_EQ(form.Memo()->textCursor().position(), 0);

  form.ClearButton()->click();
  EXPECT_TRUE(form.Memo()->toPlainText().isEmpty());
  // A second Undo after Clear still works, so the form must keep its opening lines and not use
  // them up.
  form.UndoButton()->click();
  EXPECT_EQ(form.MemoLines(), (Lines{"first", "second"}));
}

TEST(ScriptCommandsForm, ArgumentsRunsTheEditorAndKeepsTheText) {
  int runs = 0;
  ScriptCommandsForm form(Request({"A"}, [&] { ++runs; }));
  form.show();
  Type(*form.Memo(), QStringLiteral("B"));
  form.ArgumentsButton()->click();
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(form.isVisible());
  // The unsaved "B" survives the callback: running the arguments editor must not reload the memo.
  EXPECT_EQ(form.MemoLines(), (Lines{"AB"}));

  ScriptCommandsForm without(Request({"A"}));
  // Calling an empty std::function would throw, so the form has to test the callback before using
  // it.
  without.ArgumentsButton()->click();  // no editor given: nothing happens
  EXPECT_FALSE(without.Answer().accepted);
}

TEST(ScriptCommandsForm, TheMemoFillsTheFormAboveTheButtons) {
  ScriptCommandsForm form(Request({}));
  form.resize(640, 400);
  form.show();
  const QRect memo = form.Memo()->geometry();
  // right() is left plus width minus 1, hence the extra 1. In a form 640 wide, a memo from 8 to
  // 631 leaves 640 - 631 - 1 = 8 on the right, equal to its left margin.
  EXPECT_EQ(form.width() - memo.right() - 1, memo.left());
  for (const QPushButton* button : {form.OkButton(), form.CancelButton(), form.ClearButton(),
                                    form.UndoButton(), form.ArgumentsButton()}) {
    EXPECT_EQ(form.height() - button->geometry().bottom() - 1, ScriptCommandsForm::kButtonGap);
    EXPECT_GT(button->geometry().top(), memo.bottom());
  }
  form.resize(800, 500);
  // After the resize the side margins stay the same, so all the added width goes to the memo.
  EXPECT_EQ(form.Memo()->geometry().width(), 800 - 2 * memo.left());
  EXPECT_EQ(form.height() - form.OkButton()->geometry().bottom() - 1,
            ScriptCommandsForm::kButtonGap);
}

TEST(ScriptCommandsForm, DialogsRunItAndTheArgumentsEditorOverIt) {
  test::ShownWindow shown;
  QtDialogs dialogs(false, &shown.windows);
  bool editorSeen = false;
  bool clickedArguments = false;
  bool editorOverTheForm = false;
  QTimer clicker;
  // One timer serves both windows. Ticks first open the arguments editor, then close it, and
  // finally edit and accept the script form beneath it.
  QObject::connect(&clicker, &QTimer::timeout, [&] {
    QWidget* active = QApplication::activeModalWidget();
    // The active modal widget is the topmost one, so while the editor is open this branch runs and
    // the script form is left alone.
    if (auto* editor = qobject_cast<ArgumentsForm*>(active)) {
      editorSeen = true;
      // The editor's parent shows which window it was opened over: it must be the script form, not
      // the terminal.
      editorOverTheForm = qobject_cast<ScriptCommandsForm*>(editor->parentWidget()) != nullptr;
      editor->DoneButton()->click();
    } else if (auto* form = qobject_cast<ScriptCommandsForm*>(active)) {
      if (!editorSeen) {
        // Out of this handler: the editor runs its own loop, where this timer must fire again.
        if (!clickedArguments) QTimer::singleShot(0, form->ArgumentsButton(), &QPushButton::click);
        // Keeps later ticks from queuing a second click before the editor has appeared.
        clickedArguments = true;
        return;
      }
      clicker.stop();
      Type(*form->Memo(), QStringLiteral("\nB"));
      form->OkButton()->click();
    }
  });
  clicker.start(10);
  ScriptFormRequest request = Request({"A"}, [&] {
    ArgumentsEditorRequest editor;
    editor.entries = {{"APP", "1", ""}};
    // Runs inside RunScriptForm(), so the same QtDialogs object has to cope with a nested call.
    dialogs.RunArgumentsEditor(editor);
  });
  const ScriptFormAnswer answer = dialogs.RunScriptForm(request);
  EXPECT_TRUE(editorSeen);
  EXPECT_TRUE(editorOverTheForm);
  EXPECT_TRUE(answer.accepted);
  EXPECT_EQ(answer.lines, (Lines{"A", "B"}));
}

TEST(ScriptCommandsForm, HeadlessDialogsPrintTheCaptionAndCancel) {
  QtDialogs dialogs(true);
  bool edited = false;
  testing::internal::CaptureStderr();
  const ScriptFormAnswer answer = dialogs.RunScriptForm(Request({"A"}, [&] { edited = true; }));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Script editor\n");
  EXPECT_FALSE(answer.accepted);
  // Unlike the arguments editor, a headless script form does not hand its input back: the lines
  // are empty and only accepted tells the caller to ignore them.
  EXPECT_TRUE(answer.lines.empty());
  EXPECT_FALSE(edited);
}

}  // namespace
}  // namespace zel
