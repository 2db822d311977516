// Programs really started and waited for, the help window on its pages, and the help pages
// the build puts next to the program.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

#include "platform/qt/posix_processes.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_files.h"
#include "platform/qt/qt_help_viewer.h"
#include "platform/qt/qt_sound.h"
#include "platform/qt/qt_window_system.h"
#include "platform/qt/steady_clock.h"
#include "support/temporary_directory.h"
#include "terminal/dialog_runner.h"
#include "terminal/screen_buffer.h"
#include "terminal/terminal_window.h"
#include "tools/external_programs.h"

namespace zel {
namespace {

// The exit code, polled for at most 10 s.
std::optional<int> WaitForExit(Processes& processes, ProcessId process) {
  // A steady clock keeps the limit from moving when the system time is set. On a timeout the empty
  // result equals no number, so callers comparing it with an exit code fail.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (const std::optional<int> code = processes.ExitCode(process)) return code;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return std::nullopt;
}

// The exit code of a command line run through the shell.
std::optional<int> ShellExit(Processes& processes, const std::string& commandLine) {
  const StartResult started = processes.StartShell(commandLine);
  // A program that did not start and one that did not end in time give the same empty result.
  if (!started.Started()) return std::nullopt;
  return WaitForExit(processes, started.process);
}

TEST(PosixProcessesTest, ProgramsEndWithTheirExitCodes) {
  PosixProcesses processes;
  const StartResult yes = processes.Start({"/bin/true"});
  ASSERT_TRUE(yes.Started());
  EXPECT_EQ(WaitForExit(processes, yes.process), 0);

  const StartResult three = processes.Start({"/bin/sh", "-c", "exit 3"});
  ASSERT_TRUE(three.Started());
  EXPECT_EQ(WaitForExit(processes, three.process), 3);

  EXPECT_EQ(ShellExit(processes, "exit 5"), 5);
  // The shell kills itself, and death by a signal is reported as 128 plus its number: 128 + 9 =
  // 137.
  EXPECT_EQ(ShellExit(processes, "kill -9 $$"), 128 + SIGKILL);
}

TEST(PosixProcessesTest, ARunningProgramHasNoExitCodeYet) {
  PosixProcesses processes;
  const StartResult sleeper = processes.Start({"sleep", "0.3"});  // found on the search path
  ASSERT_TRUE(sleeper.Started());
  // Asked right after the start, while the 0.3 s sleep is still running. No exit code must be told
  // apart from exit code 0.
  EXPECT_FALSE(processes.ExitCode(sleeper.process).has_value());
  EXPECT_EQ(WaitForExit(processes, sleeper.process), 0);
}

TEST(PosixProcessesTest, ArgumentsArriveUnchangedAndAsUtf8) {
  PosixProcesses processes;
  // With sh -c the first argument after the script becomes $0 and the next $1. If the blank or the
  // ";" and ">" were split or interpreted on the way, the test would exit with something other
  // than 0.
  const StartResult blank =
      processes.Start({"/bin/sh", "-c", "test \"$1\" = 'a b;c>d'", "sh", "a b;c>d"});
  ASSERT_TRUE(blank.Started());
  EXPECT_EQ(WaitForExit(processes, blank.process), 0);
  // The argument holds the single byte E9 for é, and printf writes the two bytes C3 A9 in octal.
  // They match only if the argument was converted to UTF-8.
  const StartResult accent =
      processes.Start({"/bin/sh", "-c", "test \"$1\" = \"$(printf '\\303\\251t\\303\\251')\"",
                       "sh", "\xE9t\xE9"});
  ASSERT_TRUE(accent.Started());
  EXPECT_EQ(WaitForExit(processes, accent.process), 0);
}

TEST(PosixProcessesTest, StartFailuresSayWhy) {
  test::TemporaryDirectory dir;
  ASSERT_TRUE(dir.Made());
  const std::string data = dir.Path("data.txt");
  // The unnamed stream closes at the end of the statement, so the file is complete before anything
  // tries to run it.
  std::ofstream(data) << "not a program\n";

  PosixProcesses processes;
  const StartResult missing = processes.Start({"zel-no-such-program"});
  EXPECT_EQ(missing.failure, StartFailure::NotFound);
  EXPECT_EQ(missing.error, ENOENT);
  EXPECT_EQ(processes.Start({dir.Path("absent")}).failure, StartFailure::NotFound);
  EXPECT_EQ(processes.Start({data}).failure, StartFailure::NotRunnable);  // no execute bit
  // An empty argument list names no program and is reported as not found.
  EXPECT_EQ(processes.Start({}).failure, StartFailure::NotFound);
}

TEST(PosixProcessesTest, StartedProgramsGetNoOpenFilesAndNoInput) {
  test::TemporaryDirectory dir;
  ASSERT_TRUE(dir.Made());
  const int inherited = ::open(dir.Path("held").c_str(), O_CREAT | O_RDWR, 0600);  // no CLOEXEC
  // Numbers 0 to 2 are the standard streams, which a program has anyway; the check needs a
  // descriptor beyond them.
  ASSERT_GE(inherited, 3);
  PosixProcesses processes;
  // Without the close-on-exec flag the descriptor would normally pass to the child. An exit code
  // of 1 from test -e shows that it is not open there.
  EXPECT_EQ(ShellExit(processes, "test -e /proc/self/fd/" + std::to_string(inherited)), 1);
  EXPECT_EQ(ShellExit(processes, "read line"), 1);  // standard input is at its end
  ::close(inherited);
}

TEST(PosixProcessesTest, AReleasedProgramIsCollectedAfterItEnds) {
  PosixProcesses processes;
  const StartResult quick = processes.Start({"/bin/true"});
  ASSERT_TRUE(quick.Started());
  processes.Release(quick.process);
  // Once it has ended, the next call collects it: its process id is gone.
  bool gone = false;
  // Up to 1000 turns of 5 ms, at least 5 s in all. Every turn starts another program, because
  // collecting happens during a later call and not by itself.
  for (int i = 0; i < 1000 && !gone; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const StartResult other = processes.Start({"/bin/true"});
    ASSERT_TRUE(other.Started());
    processes.Release(other.process);
    // Signal 0 only asks whether the process exists. An ended but uncollected child still counts
    // as existing, so ESRCH appears only after it has been collected.
    gone = ::kill(static_cast<pid_t>(quick.process), 0) != 0 && errno == ESRCH;
  }
  EXPECT_TRUE(gone);
}

// The core waits for a real program through the Qt pump and takes its exit code.
TEST(ExternalProgramsOnQtTest, WaitsForARealProgramAndTakesItsExitCode) {
  SteadyClock clock;
  QtWindowSystem windows(true);
  QtDialogs dialogs(true, &windows);
  QtFiles files;
  PosixProcesses processes;
  QtSound sound(true);
  QtHelpViewer help(true);
  ScreenBuffer screen;
  TerminalWindow window(screen, windows, clock);
  DialogRunner runner(dialogs, windows);
  ExternalPrograms programs(processes, sound, help, window, windows, runner, dialogs, files);

  test::TemporaryDirectory dir;
  ASSERT_TRUE(dir.Made());
  const std::string script = dir.Path("three.sh");
  std::ofstream(script) << "exit 3\n";
  const std::int64_t start = clock.NowMs();
  programs.RunCommandList("sleep 0.2;sh " + script, /*batch=*/true, /*noWait=*/false);
  EXPECT_GE(clock.NowMs() - start, 200);
  EXPECT_EQ(programs.LastExitCode(), 3);
  EXPECT_FALSE(programs.ProgramBusy());
}

// ---------------------------------------------------------------- help

class HelpViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.Made());
    std::filesystem::create_directory(dir_.Path() / "help");
    // This page lies beside the help folder, not in it, so that a test can try to reach it from
    // inside.
    Write("secret.html", "<html><body>Not help</body></html>");
    Write("help/index.html",
          "<html><head><title>Contents</title></head><body><h1>Zel help contents</h1>"
          "<a href=\"line.html\">The line</a></body></html>");
    Write("help/line.html", "<html><body><h1>The line</h1></body></html>");
  }
  void Write(const char* name, const char* text) { std::ofstream(dir_.Path(name)) << text; }
  QString Folder() const { return QString::fromStdString(dir_.Path("help")); }

  test::TemporaryDirectory dir_;
};

TEST_F(HelpViewerTest, OpensItsWindowOnTheContentsPageAndReusesIt) {
  QtHelpViewer help(false, Folder());
  // The window is made by the first page shown, not by the constructor.
  EXPECT_EQ(help.Window(), nullptr);
  ASSERT_TRUE(help.ShowPage(HelpViewer::kContentsPage));
  ASSERT_NE(help.Window(), nullptr);
  EXPECT_TRUE(help.Window()->isVisible());
  EXPECT_EQ(QFileInfo(help.Browser()->source().toLocalFile()).fileName(), "index.html");
  EXPECT_TRUE(help.Browser()->toPlainText().contains("Zel help contents"));

  const QWidget* first = help.Window();
  ASSERT_TRUE(help.ShowPage("line.html"));
  EXPECT_EQ(help.Window(), first);
  EXPECT_TRUE(help.Browser()->toPlainText().contains("The line"));
  // A way back exists only if the second page was added to the same browser's history, not loaded
  // into a fresh one.
  EXPECT_TRUE(help.Browser()->isBackwardAvailable());
}

TEST_F(HelpViewerTest, PagesThatAreNotThereOrOutsideTheFolderAreNotShown) {
  QtHelpViewer help(false, Folder());
  EXPECT_FALSE(help.ShowPage("missing.html"));
  EXPECT_FALSE(help.ShowPage(""));
  // The file exists, so it is refused for where it lies, whether reached by a relative path or, as
  // below, by its full one.
  EXPECT_FALSE(help.ShowPage("../secret.html"));
  EXPECT_FALSE(help.ShowPage(dir_.Path("secret.html")));
  // Failed requests must not leave an empty window behind.
  EXPECT_EQ(help.Window(), nullptr);
  EXPECT_FALSE(QtHelpViewer(false, Folder() + "/none").ShowPage(HelpViewer::kContentsPage));
}

TEST_F(HelpViewerTest, AHeadlessRunShowsNoWindow) {
  QtHelpViewer help(true, Folder());
  // Without a window the result still tells whether the page exists, so callers get the same
  // answer as in a normal run.
  EXPECT_TRUE(help.ShowPage(HelpViewer::kContentsPage));
  EXPECT_FALSE(help.ShowPage("missing.html"));
  EXPECT_EQ(help.Window(), nullptr);
}

TEST(HelpViewerDefaultTest, LooksNextToTheProgram) {
  EXPECT_EQ(QtHelpViewer(true).Folder(),
            QDir(QCoreApplication::applicationDirPath()).filePath("help"));
}

// The build copies the help pages beside the program (the top of the build tree); every
// page they link to is there.
TEST(ShippedHelpTest, EveryLinkedPageIsThere) {
  // Two levels up from the test program's directory, where the help folder of the build is looked
  // for.
  const QDir folder(QCoreApplication::applicationDirPath() + "/../../help");
  ASSERT_TRUE(QFileInfo(folder.filePath("index.html")).isFile()) << folder.path().toStdString();
  // The target may hold no "#" or ":", so links with a scheme and links within a page do not
  // match. From "line.html#top" only "line.html" is captured.
  const QRegularExpression link(QStringLiteral("href=\"([^\"#:]+)(#[^\"]*)?\""));
  // A set, so a page linked from many places is checked once.
  std::set<QString> linked;
  for (const QString& page : folder.entryList({"*.html"}, QDir::Files)) {
    QFile file(folder.filePath(page));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    for (auto it = link.globalMatch(text); it.hasNext();) linked.insert(it.next().captured(1));
  }
  // Guards against passing with nothing checked, should the pattern stop matching the pages.
  EXPECT_FALSE(linked.empty());
  for (const QString& target : linked) {
    EXPECT_TRUE(QFileInfo(folder.filePath(target)).isFile()) << target.toStdString();
  }
}

}  // namespace
}  // namespace zel
