// Files, clipboard and message boxes.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>

#include "platform/qt/qt_clipboard.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_files.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

// Gives each test a fresh directory of its own and deletes it with everything in it when the
// object goes out of scope, so tests never see each other's files.
class TempDir {
 public:
  TempDir() {
    // mkdtemp overwrites the six X's in place, so it needs a writable string and not a literal.
    std::string pattern = (fs::temp_directory_path() / "zelqt-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    // The overload taking an error code does not throw when the removal fails; an exception
    // leaving a destructor would end the test program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  std::string File(const std::string& name, const std::string& content = "x") const {
    const std::string p = path_ + "/" + name;
    // The temporary stream is flushed and closed at the end of this statement, so the content is
    // in the file before the path is handed out.
    std::ofstream(p) << content;
    return p;
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

TEST(Files, FullPathIsAbsoluteFoldedAndKeepsCase) {
  const std::string cwd = fs::current_path().string();
  struct Case {
    std::string name;
    std::string expected;
  };
  // The folding is textual, as neither "sub" nor "B" has to exist: in "/tmp//a/./B/../C.txt" the
  // double slash collapses, "." drops out and "B/.." cancels, leaving "/tmp/a/C.txt". A trailing
  // slash survives, and an empty name stays empty instead of turning into the current directory.
  const std::vector<Case> cases = {
      {"Zel.INI", cwd + "/Zel.INI"},
      {"./sub/Zel.ini", cwd + "/sub/Zel.ini"},
      {"sub/../Other.ini", cwd + "/Other.ini"},
      {"/tmp//a/./B/../C.txt", "/tmp/a/C.txt"},
      {"/tmp/dir/", "/tmp/dir/"},
      {"", ""},
  };
  const QtFiles files;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(files.FullPath(c.name), c.expected);
  }
}

TEST(Files, ExistsTellsPresentFromMissing) {
  const TempDir dir;
  const QtFiles files;
  EXPECT_TRUE(files.Exists(dir.File("here.ini")));
  EXPECT_FALSE(files.Exists(dir.Path() + "/missing.ini"));
  EXPECT_FALSE(files.Exists(""));
}

// A child process that holds an exclusive lock on a file until told to go.
class LockingChild {
 public:
  // Returns only after the child has reported over the "ready" pipe, so Locked() is settled by
  // then. The "go" pipe never carries a byte: closing its write end is the signal to leave. If a
  // pipe cannot be made, no child is started and Locked() stays false.
  explicit LockingChild(const std::string& path) {
    int ready[2];
    int go[2];
    if (::pipe(ready) != 0 || ::pipe(go) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      // Only async-signal-safe calls in the child.
      ::close(ready[0]);
      ::close(go[1]);
      // flock ties the lock to the open file, so the child keeps this descriptor open until it
      // exits. A read-only descriptor is enough even for an exclusive lock.
      const int fd = ::open(path.c_str(), O_RDONLY);
      const char ok = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
      if (::write(ready[1], &ok, 1) != 1) ::_exit(1);
      char byte;
      // Blocks until end of file, which comes once the parent closes its write end. The child had
      // to close its own copy of that end first, or this read would never finish.
      while (::read(go[0], &byte, 1) > 0) {
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(go[0]);
    goFd_ = go[1];
    char ok = 'n';
    // A child that dies before reporting yields end of file here, not a hang, because the parent
    // has already closed its copy of the write end.
    locked_ = ::read(ready[0], &ok, 1) == 1 && ok == 'y';
    ::close(ready[0]);
  }
  ~LockingChild() { Release(); }
  // Ends the child; its lock goes with it.
  void Release() {
    // The pipe must be closed before the wait, since the child leaves only on end of file; the
    // other way round both would wait forever. Resetting both members makes a second call, such as
    // the destructor's, do nothing.
    if (goFd_ >= 0) ::close(goFd_);
    goFd_ = -1;
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  bool Locked() const { return locked_; }

 private:
  pid_t pid_ = -1;
  int goFd_ = -1;
  bool locked_ = false;
};

TEST(Files, InUseWhileAnotherProcessHoldsTheLock) {
  const TempDir dir;
  const QtFiles files;
  const std::string path = dir.File("session.ini");
  EXPECT_FALSE(files.InUse(path));
  EXPECT_FALSE(files.InUse(dir.Path() + "/missing.ini"));
  {
    LockingChild child(path);
    ASSERT_TRUE(child.Locked());
    EXPECT_TRUE(files.InUse(path));
    child.Release();
  }
  EXPECT_FALSE(files.InUse(path));

  // Asking leaves no lock behind.
  const int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // This is a separate open of the file, so a lock left by InUse would conflict even within one
  // process. LOCK_NB turns that conflict into a failure instead of a hang.
  EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  ::close(fd);
}

// The desktop's programs get LF line ends and the core gets its CR LF back.
TEST(Clipboard, Windows1252TextRoundTrips) {
  QtClipboard clipboard;
  // In Windows-1252 0xE9 is é and 0x80 is the euro sign; the latter tells this code page from
  // Latin-1, where 0x80 is a control character.
  const std::string text = "caf\xE9 \x80\r\nnext";
  ASSERT_TRUE(clipboard.WriteText(text));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("caf\u00e9 \u20ac\nnext"));
  EXPECT_EQ(clipboard.ReadText(), text);

  // Omega has no place in Windows-1252 and comes back as "?", while é still maps to 0xE9.
  QGuiApplication::clipboard()->setText(QString::fromUtf8("\u03a9\u00e9"));
  EXPECT_EQ(clipboard.ReadText(), std::string("?\xE9"));

  ASSERT_TRUE(clipboard.Clear());
  EXPECT_EQ(clipboard.ReadText(), std::string());
}

TEST(Dialogs, HeadlessPrintsTheMessageAndGivesTheUnattendedAnswer) {
  struct Case {
    MessageButtons buttons;
    MessageAnswer unattended;
  };
  // The unattended answer comes from the request, not from the button set: it is Cancel or No in
  // two cases but Yes for YesNoCancel.
  const std::vector<Case> cases = {
      {MessageButtons::Ok, MessageAnswer::Ok},
      {MessageButtons::OkCancel, MessageAnswer::Cancel},
      {MessageButtons::YesNo, MessageAnswer::No},
      {MessageButtons::YesNoCancel, MessageAnswer::Yes},
  };
  QtDialogs dialogs(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.buttons));
    testing::internal::CaptureStderr();
    const MessageAnswer answer =
        dialogs.ShowMessageBox(MessageBoxRequest{"Zel \xE9", "Line \x80", c.buttons, c.unattended});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Zel \u00e9: Line \u20ac\n");
    EXPECT_EQ(answer, c.unattended);
  }
}

TEST(Dialogs, MessageBoxAnswersWithTheButtonClicked) {
  struct Case {
    MessageButtons buttons;
    QMessageBox::StandardButtons expectedButtons;
    QMessageBox::StandardButton click;
    MessageAnswer answer;
  };
  const std::vector<Case> cases = {
      {MessageButtons::Ok, QMessageBox::Ok, QMessageBox::Ok, MessageAnswer::Ok},
      {MessageButtons::OkCancel, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel,
       MessageAnswer::Cancel},
      {MessageButtons::YesNo, QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
       MessageAnswer::No},
      {MessageButtons::YesNoCancel, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
       QMessageBox::Yes, MessageAnswer::Yes},
  };
  QtDialogs dialogs(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.buttons));
    QString seenText;
    QMessageBox::StandardButtons seenButtons;
    // Answers the box as soon as it is shown.
    QTimer clicker;
    // Runs inside the event loop of the open box. If no box is visible yet, the timer simply tries
    // again 10 ms later. Text and buttons are copied before the click, since the box may be gone
    // once it is answered.
    QObject::connect(&clicker, &QTimer::timeout, [&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (box == nullptr || !box->isVisible()) continue;
        seenText = box->text();
        seenButtons = box->standardButtons();
        clicker.stop();
        box->button(c.click)->click();
        return;
      }
    });
    // Must be running before the call below, which does not return until the box is answered.
    clicker.start(10);
    const MessageAnswer answer = dialogs.ShowMessageBox(
        MessageBoxRequest{"Zel", "First\r\nSecond \xE9", c.buttons, MessageAnswer::Ok});
    // The request's unattended answer is Ok throughout, so in the Cancel, No and Yes cases
    // returning it instead of the clicked button would fail here.
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(seenText, QString::fromUtf8("First\nSecond \u00e9"));
    EXPECT_EQ(seenButtons, c.expectedButtons);
  }
}

TEST(Dialogs, ANoticeStaysOnTopWithoutWaitingAndGoesWhenHidden) {
  QtDialogs dialogs(false);
  dialogs.ShowNotice("Error ocurred", "Block check error \xE9");
  const QWidget* notice = dialogs.Notice();
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->isVisible());
  EXPECT_TRUE(notice->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(notice->windowTitle(), QStringLiteral("Error ocurred"));
  const auto* text = notice->findChild<const QPlainTextEdit*>();
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->isReadOnly());
  EXPECT_EQ(text->toPlainText(), QString::fromUtf8("Block check error \u00e9"));
  dialogs.ShowNotice("Error ocurred", "second");  // replaces the first
  // Notice() is asked again because the earlier pointer may belong to the notice that was
  // replaced.
  EXPECT_EQ(dialogs.Notice()->findChild<const QPlainTextEdit*>()->toPlainText(),
            QStringLiteral("second"));
  dialogs.HideNotice();
  EXPECT_EQ(dialogs.Notice(), nullptr);

  QtDialogs headless(true);
  testing::internal::CaptureStderr();
  headless.ShowNotice("Error ocurred", "Block check error");
  headless.HideNotice();
  // Exactly one line is expected, so hiding a headless notice prints nothing.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error ocurred: Block check error\n");
  EXPECT_EQ(headless.Notice(), nullptr);
}

}  // namespace
}  // namespace zel
