// Template dialogs, file dialogs and the settings-file lock on the Qt platform.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QScreen>

#include "platform/qt/qt_dialog_runner.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_files.h"
#include "terminal/dialog_runner.h"
#include "test_util.h"

namespace zel {
namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::pair<int, std::string>>;
using Checks = std::vector<std::pair<int, bool>>;

// Runs template dialogs, file dialogs and file locking against real Qt widgets and a real file
// system. Tests queue scripted answers in QtDialogs before starting a dialog; each answer fills in
// controls, lets the test inspect the open dialog, and ends it. The results then come back in the
// ordinary response, just as they would for a user. Temporary folders supply the files for
// directory lists, file choices and locks, and are removed when their object goes out of scope.
// Headless runs are checked separately by what they print.
class TempFolder {
 public:
  TempFolder() {
    // mkdtemp() replaces the six X characters in place, so it needs this writable string and not a
    // literal.
    std::string pattern = (fs::temp_directory_path() / "zel-dialogs-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ignored;
    // The overload with an error code reports failure without throwing, which a destructor must
    // not do.
    fs::remove_all(path_, ignored);
  }
  std::string File(const std::string& name) const {
    const std::string p = path_ + "/" + name;
    // Makes folders on the way, so asking for "sub/d.Scr" also creates "sub".
    fs::create_directories(fs::path(p).parent_path());
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // its path is returned.
    std::ofstream(p) << "x";
    return p;
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

template <typename Widget>
Widget* Find(QDialog& dialog, int id) {
  // Controls are named after their template id, so 201 is found as "control201". The result is
  // null if the id is missing or belongs to another widget type.
  return dialog.findChild<Widget*>(QStringLiteral("control%1").arg(id));
}

QStringList Entries(QDialog& dialog, int id) {
  QStringList out;
  const QListWidget* list = Find<QListWidget>(dialog, id);
  // A missing list gives no entries, so the comparison fails instead of crashing.
  for (int i = 0; list != nullptr && i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

// Fills in only the template. Presets, end controls and placement keep their defaults until a test
// sets them.
DialogRequest Request(const char* name) {
  DialogRequest request;
  request.dialog = FindDialogTemplate(name);
  return request;
}

class QtDialogsTest : public ::testing::Test {
 protected:
  DialogResponse Run(const DialogRequest& request, ScriptedDialogAnswer answer) {
    // The answer has to be queued first, because RunDialog() returns only when the dialog has
    // ended.
    dialogs.ScriptAnswers({std::move(answer)});
    return dialogs.RunDialog(request);
  }

  test::ShownWindow shown;
  // Declared after the window it points to, so it is destroyed before that window.
  QtDialogs dialogs{false, &shown.windows};
};

TEST_F(QtDialogsTest, PresetTextsGoInAndTheEndingButtonReadsThemBack) {
  DialogRequest request = Request("GETLINECOL");
  request.texts = {{201, "80"}, {202, "caf\xE9"}};
  request.endControls = {1};
  struct Case {
    const char* what;
    int end;
    int result;
    Texts texts;
  };
  // A button gives its own id, Enter the default result and the close box -1. Cancel still returns
  // the texts, and only the close box drops them.
  const std::vector<Case> cases = {
      {"OK", 1, 1, {{201, "132 \xC4"}, {202, "caf\xE9"}}},
      {"Cancel", 2, 2, {{201, "132 \xC4"}, {202, "caf\xE9"}}},
      {"Enter", ScriptedDialogAnswer::kPressEnter, 7, {{201, "132 \xC4"}, {202, "caf\xE9"}}},
      {"close box", ScriptedDialogAnswer::kCloseBox, -1, {}},
  };
  // 7 is no ending button's id in these cases, so a result of 7 can come only from the default.
  request.defaultResult = 7;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QString caption, shownText, objectName;
    ScriptedDialogAnswer answer;
    // Only 201 is changed, so 202 must come back as its preset, including the byte E9.
    answer.texts = {{201, "132 \xC4"}};
    answer.end = c.end;
    // Runs while the dialog is open. Values are copied out because its widgets are not kept for
    // the test afterwards.
    answer.inspect = [&](QDialog& dialog) {
      caption = dialog.windowTitle();
      objectName = dialog.objectName();
      shownText = Find<QLineEdit>(dialog, 202)->text();
    };
    const DialogResponse response = Run(request, answer);
    EXPECT_EQ(response.result, c.result);
    EXPECT_EQ(response.texts, c.texts);
    EXPECT_EQ(caption, QStringLiteral("Screen size"));
    EXPECT_EQ(objectName, QStringLiteral("GETLINECOL"));
    EXPECT_EQ(shownText, QString::fromUtf8("caf\u00e9"));
  }
}

TEST_F(QtDialogsTest, ControlsBelowFiftyAndEndControlsEndTheDialog) {
  // A template of the test's own with buttons on both sides of 50.
  const DialogTemplate dialog{"TESTENDS", "Ends", 200, 60,
                              {{23, ControlKind::Button, "Below", 4, 4, 40, 14},
                               {60, ControlKind::Button, "Above", 50, 4, 40, 14},
                               {101, ControlKind::CheckBox, "Box", 4, 24, 80, 12},
                               {201, ControlKind::Edit, "", 4, 40, 100, 12}}};
  DialogRequest request;
  request.dialog = &dialog;
  request.texts = {{201, "t"}};
  // Starts unchecked while the answer checks it, so the value read back cannot be the preset.
  request.checks = {{101, false}};
  struct Case {
    int end;
    std::vector<int> endControls;
    int result;
  };
  // 60 ends the run only as an end control; a scripted answer that does not end the dialog
  // gives it up as closed.
  const std::vector<Case> cases = {{23, {}, 23}, {60, {60}, 60}, {60, {}, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end);
    request.endControls = c.endControls;
    ScriptedDialogAnswer answer;
    answer.checks = {{101, true}};
    answer.end = c.end;
    const DialogResponse response = Run(request, answer);
    EXPECT_EQ(response.result, c.result);
    if (c.result != -1) {
      EXPECT_EQ(response.checks, (Checks{{101, true}}));
      EXPECT_EQ(response.texts, (Texts{{201, "t"}}));
    }
  }
}

TEST_F(QtDialogsTest, CheckBoxesAndCombosShowTheirPresets) {
  DialogRequest hex = Request("XFER_HOSTTOPC");
  hex.checks = {{101, true}};
  bool shownChecked = false;
  ScriptedDialogAnswer look;
  look.inspect = [&](QDialog& dialog) { shownChecked = Find<QCheckBox>(dialog, 101)->isChecked(); };
  // The answer changes nothing, so the preset has to make the whole trip into the widget and back.
  EXPECT_EQ(Run(hex, look).checks, (Checks{{101, true}}));
  EXPECT_TRUE(shownChecked);
  ScriptedDialogAnswer clear;
  clear.checks = {{101, false}};
  EXPECT_EQ(Run(hex, clear).checks, (Checks{{101, false}}));

  struct Case {
    std::string selection;
    std::string chosen;
  };
  // "US_Ascii" is among the three strings and gets selected. "Klingon" is not, so nothing is
  // selected and the text read back is empty.
  for (const Case& c : std::vector<Case>{{"US_Ascii", "US_Ascii"}, {"Klingon", ""}}) {
    SCOPED_TRACE(c.selection);
    DialogRequest language = Request("EXTERNALCH");
    // The combo's id is listed among the texts, and its choice comes back under that same id.
    language.texts = {{301, ""}};
    // Repeating an id adds one item per pair, so 301 ends up with three.
    language.comboStrings = {{301, "Swedish"}, {301, "US_Ascii"}, {301, "DOS"}};
    language.listSelections = {{301, c.selection}};
    int items = 0;
    ScriptedDialogAnswer ok;
    ok.inspect = [&](QDialog& dialog) { items = Find<QComboBox>(dialog, 301)->count(); };
    EXPECT_EQ(Run(language, ok).texts, (Texts{{301, c.chosen}}));
    EXPECT_EQ(items, 3);
  }
}

TEST_F(QtDialogsTest, DirectoryListEntersFoldersAndPutsFilesIntoTheEdit) {
  const TempFolder folder;
  // The names mix upper and lower case to test both matching and sorting. "c.txt" and the hidden
  // file must stay out of the list.
  folder.File("a.scr");
  folder.File("B.SCR");
  folder.File("c.txt");
  folder.File("sub/d.Scr");
  folder.File(".hidden.scr");

  DialogRequest request = Request("OPENINFILE");
  request.texts = {{501, "Open a script file"}, {201, ""}, {502, ""}};
  // Ties list 301 to label 502 for the current folder and to edit 201 for the chosen file,
  // starting from the folder and pattern in the last value.
  request.directoryLists = {{301, 502, 201, folder.Path() + "/*.SCR"}};

  QStringList atStart, inSub;
  QString pathShown;
  ScriptedDialogAnswer look;
  look.inspect = [&](QDialog& dialog) { atStart = Entries(dialog, 301); };
  look.end = 2;
  Run(request, look);
  // The parent entry comes first, then folders in brackets, then files sorted without regard to
  // case: by byte value "B.SCR" would precede "a.scr".
  EXPECT_EQ(atStart, (QStringList{"[..]", "[sub]", "a.scr", "B.SCR"}));

  ScriptedDialogAnswer choose;
  choose.picks = {{301, "[sub]"}};
  choose.inspect = [&](QDialog& dialog) {
    inSub = Entries(dialog, 301);
    pathShown = Find<QLabel>(dialog, 502)->text();
  };
  Run(request, choose);  // sees the folder entered
  // Picks are applied in order, so "d.Scr" is looked up in the list as it stands after "sub" was
  // entered.
  choose.picks = {{301, "[sub]"}, {301, "d.Scr"}};
  // Cleared so that this run does not overwrite what the previous one recorded in inSub and
  // pathShown.
  choose.inspect = nullptr;
  const DialogResponse response = Run(request, choose);
  EXPECT_EQ(inSub, (QStringList{"[..]", "d.Scr"}));
  EXPECT_EQ(pathShown.toStdString(), folder.Path() + "/sub");
  EXPECT_EQ(response.result, 1);
  // The edit receives the bare file name and the label the folder, so a caller needs both to build
  // the full path.
  EXPECT_EQ(response.texts,
            (Texts{{501, "Open a script file"}, {201, "d.Scr"}, {502, folder.Path() + "/sub"}}));

  ScriptedDialogAnswer up;
  up.picks = {{301, "[sub]"}, {301, "[..]"}};
  up.inspect = [&](QDialog& dialog) { atStart = Entries(dialog, 301); };
  Run(request, up);
  // Going down and up again must rebuild the same list as at the start, with the original pattern
  // still in force.
  EXPECT_EQ(atStart, (QStringList{"[..]", "[sub]", "a.scr", "B.SCR"}));
}

TEST_F(QtDialogsTest, DialogIsPlacedByTheFlags) {
  const QWidget* terminal = shown.windows.Widget();
  ASSERT_NE(terminal, nullptr);
  // The window's frame: the terminal area is a part of the window, below its menu bar.
  const QRect frame = terminal->window()->frameGeometry();
  const QRect desktop = terminal->screen()->availableGeometry();
  QRect placed;
  ScriptedDialogAnswer look;
  look.inspect = [&](QDialog& dialog) { placed = dialog.frameGeometry(); };

  DialogRequest request = Request("GETDATA");
  Run(request, look);
  EXPECT_TRUE(test::CentredOver(placed, frame));

  request.placement = kPlaceCentred;
  Run(request, look);
  EXPECT_EQ(placed.top(), desktop.top() + (desktop.height() - placed.height()) / 2);
  EXPECT_EQ(placed.left(), desktop.left() + (desktop.width() - placed.width()) / 2);
}

TEST_F(QtDialogsTest, TheRunnerReadsResultsThroughTheRealWidgets) {
  DialogRunner runner(dialogs, shown.windows);
  // The presets are given before the run, and their order fixes the positions used by
  // GetItemTextAt() below.
  runner.PresetItemText(201, "20");
  runner.PresetItemText(202, "10");
  runner.PresetItemText(203, "10");
  runner.PresetItemText(204, "0");
  ScriptedDialogAnswer answer;
  answer.texts = {{202, "5"}, {204, "-3"}};
  dialogs.ScriptAnswers({answer});
  ASSERT_EQ(runner.RunDialog("GETMARGINS", 1, 1), 1);
  EXPECT_EQ(runner.GetItemText(201), "20");
  EXPECT_EQ(runner.GetItemText(202), "5");
  // This reads by position and not by id: the fourth preset is 204, whose text was changed to
  // "-3".
  EXPECT_EQ(runner.GetItemTextAt(4), "-3");
  EXPECT_EQ(shown.windows.BeepCount(), 0);
}

// Posts the keys to the widget that has the focus in a dialog of this name as it is shown: keys
// the user was typing when it came up, queued before anyone could read it.
class KeysAtShow final : public QObject {
 public:
  KeysAtShow(const char* dialog, std::vector<int> keys) : dialog_(dialog), keys_(std::move(keys)) {
    QApplication::instance()->installEventFilter(this);
  }
  ~KeysAtShow() override { QApplication::instance()->removeEventFilter(this); }
  bool posted = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (posted || event->type() != QEvent::Show || dialog == nullptr ||
        dialog->objectName() != QLatin1String(dialog_)) {
      return false;
    }
    posted = true;
    QWidget* target = dialog->focusWidget() != nullptr ? dialog->focusWidget() : dialog;
    for (const int key : keys_) {
      const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r");
      for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QCoreApplication::postEvent(target, new QKeyEvent(type, key, Qt::NoModifier, text));
      }
    }
    return false;
  }

 private:
  const char* dialog_;
  std::vector<int> keys_;
};

// The question before a program the host asks for: it shows the command, and the Return (or
// the blank) the user was typing to the host as it came up answers nothing; after its first
// moment its default, with the focus, is No, and Yes is the user's own click.
TEST_F(QtDialogsTest, TheHostsProgramQuestionIgnoresKeysTypedBeforeItShowed) {
  DialogRequest request = Request("HOSTPROGRAM");
  request.texts = {{501, "rm -rf ~"}};
  request.defaultResult = 2;
  struct Case {
    const char* what;
    std::vector<int> early;
    int end;
    int result;
  };
  const std::vector<Case> cases = {
      {"an early Return, then the close box", {Qt::Key_Return}, ScriptedDialogAnswer::kCloseBox,
       -1},
      {"an early blank and Return, then the close box", {Qt::Key_Space, Qt::Key_Return},
       ScriptedDialogAnswer::kCloseBox, -1},
      {"Return once it can be read", {}, ScriptedDialogAnswer::kPressEnter, 2},
      {"a click on Yes", {Qt::Key_Return}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const KeysAtShow keys("HOSTPROGRAM", c.early);
    bool yesOffAtFirst = false;
    bool endedEarly = true;
    QDialog* shownDialog = nullptr;
    QTimer early;
    early.setSingleShot(true);
    QObject::connect(&early, &QTimer::timeout, [&] {
      shownDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (shownDialog == nullptr) return;
      endedEarly = !shownDialog->isVisible();
      yesOffAtFirst = !Find<QPushButton>(*shownDialog, 1)->isEnabled();
    });
    early.start(TemplateDialog::kEarlyInputMs / 3);
    QString command;
    bool noHasTheFocus = false;
    ScriptedDialogAnswer answer;
    answer.end = c.end;
    answer.inspect = [&](QDialog& dialog) {
      command = Find<QLabel>(dialog, 501)->text();
      noHasTheFocus = dialog.focusWidget() == Find<QPushButton>(dialog, 2);
    };
    const DialogResponse response = Run(request, answer);
    EXPECT_EQ(response.result, c.result);
    EXPECT_EQ(keys.posted, true);
    EXPECT_NE(shownDialog, nullptr) << "still open a moment after the early keys";
    EXPECT_FALSE(endedEarly);
    EXPECT_TRUE(yesOffAtFirst);
    EXPECT_EQ(command, QStringLiteral("rm -rf ~"));
    EXPECT_TRUE(noHasTheFocus);
  }
}

TEST(QtDialogsHeadless, DialogsPrintTheirCaptionAndEndCancelled) {
  QtDialogs dialogs(true);
  struct Case {
    const char* name;
    int result;
    std::string printed;
  };
  // The cancelled result differs by dialog: "ABOUT" ends with -1, the other two with 2.
  const std::vector<Case> cases = {
      {"GETLINECOL", 2, "Screen size\n"},
      {"ABOUT", -1, "About Zel\n"},
      {"XFER_PCFILE", 2, "File transfer : Select PC file\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogRequest request = Request(c.name);
    request.texts = {{201, "x"}};
    testing::internal::CaptureStderr();
    const DialogResponse response = dialogs.RunDialog(request);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.printed);
    EXPECT_EQ(response.result, c.result);
    // The preset "x" is not echoed, so a headless caller sees no texts at all.
    EXPECT_TRUE(response.texts.empty());
  }

  testing::internal::CaptureStderr();
  const FileDialogAnswer file =
      dialogs.AskFile(FileDialogRequest{FileDialogKind::Save, "Save buttons to file", "", "", 1});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Save buttons to file\n");
  EXPECT_EQ(file.status, FileDialogStatus::Cancelled);
}

TEST(QtFileDialogs, FiltersMatchEitherCaseAndKeepTheirDescription) {
  // A filter is a description and its patterns split by "|". Each letter becomes a pair, so SCR
  // turns into [Ss][Cc][Rr], and ";" becomes a space.
  EXPECT_EQ(QtFileFilters("*.SCR and *.DOC|*.SCR;*.DOC"),
            (QStringList{"*.SCR and *.DOC (*.[Ss][Cc][Rr] *.[Dd][Oo][Cc])"}));
  // Digits stay as they are, and "*.*" becomes "*", which also matches names without a dot.
  EXPECT_EQ(QtFileFilters("WSOCK32.DLL|WSOCK32.DLL|All|*.*"),
            (QStringList{"WSOCK32.DLL ([Ww][Ss][Oo][Cc][Kk]32.[Dd][Ll][Ll])", "All (*)"}));
  EXPECT_TRUE(QtFileFilters("").isEmpty());
}

TEST(QtFileDialogs, ScriptedChoiceGoesThroughTheDialog) {
  const TempFolder folder;
  const std::string existing = folder.File("start.scr");
  QtDialogs dialogs(false);
  QStringList filters;
  QString title;
  ScriptedFileAnswer pick;
  pick.name = existing;
  pick.inspect = [&](QFileDialog& dialog) {
    filters = dialog.nameFilters();
    title = dialog.windowTitle();
  };
  ScriptedFileAnswer cancel;
  cancel.accept = false;
  // Each AskFile() call takes the next answer: the first picks the file, the second cancels.
  dialogs.ScriptFileAnswers({pick, cancel});

  // The folder ends in a slash and names no file, so the chosen name can come only from the
  // scripted answer.
  const FileDialogRequest request{FileDialogKind::Open, "Open a script file",
                                  folder.Path() + "/", "*.SCR and *.DOC|*.SCR;*.DOC", 1};
  const FileDialogAnswer chosen = dialogs.AskFile(request);
  EXPECT_EQ(chosen.status, FileDialogStatus::Chosen);
  EXPECT_EQ(chosen.name, existing);
  EXPECT_EQ(title, QStringLiteral("Open a script file"));
  EXPECT_EQ(filters, QtFileFilters(request.filter));
  EXPECT_EQ(dialogs.AskFile(request).status, FileDialogStatus::Cancelled);
}

TEST(QtFilesLock, ALockedFileIsInUseForEveryOtherOpenFile) {
  const TempFolder folder;
  const std::string path = folder.File("ZelDeflt.zel");
  QtFiles files;
  int error = 0;
  const int handle = files.OpenLocked(path, &error);
  ASSERT_GE(handle, 0);
  EXPECT_TRUE(files.InUse(path));
  // The holder is refused as well: a flock() lock belongs to one opening of the file, not to the
  // process or the QtFiles object.
  EXPECT_EQ(files.OpenLocked(path, &error), -1);
  EXPECT_EQ(error, EWOULDBLOCK);

  // A descriptor of its own in this process meets the lock too.
  const int other = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(other, 0);
  // LOCK_NB makes the call fail at once. Without it the test would wait forever for a lock it
  // holds itself.
  EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
  files.CloseLocked(handle);
  // Taking the lock succeeds as soon as the handle is closed. This descriptor now holds it, and
  // must be closed before InUse() can report the file as free.
  EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  ::close(other);
  EXPECT_FALSE(files.InUse(path));

  EXPECT_EQ(files.OpenLocked(folder.Path() + "/missing.zel", &error), -1);
  // A missing file gives the same -1 as a locked one, so a caller has to look at the error to tell
  // them apart.
  EXPECT_EQ(error, ENOENT);
}

}  // namespace
}  // namespace zel
