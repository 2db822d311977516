// Keys and the clipboard through the real toolkit: Qt key and mouse events on the terminal
// widget, the program's own objects, and the bytes that reach the line (a fake serial port);
// the clipboard and the desktop's selection as other programs see them.
//
// The X11Selection tests need an X server: ctest runs them under Xvfb (run_under_xvfb.sh),
// where another X client (zel-selection-probe) reads and holds the selections.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QWidget>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/program_object.h"
#include "platform/platform.h"
#include "platform/qt/posix_processes.h"
#include "platform/qt/qt_clipboard.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_files.h"
#include "platform/qt/qt_help_viewer.h"
#include "platform/qt/qt_printer.h"
#include "platform/qt/qt_sound.h"
#include "platform/qt/qt_window_system.h"
#include "platform/qt/steady_clock.h"
#include "support/fake_lines.h"

namespace zel {
namespace {

namespace tt = terminal_types;
constexpr const char* kCom1 = "/dev/zel-test-com1";

// The program on the Qt services, its line a fake serial port, set up as the start-up leaves
// it: window created, shortcut table loaded, COM1 open.
class QtKeysRig {
 public:
  explicit QtKeysRig(int type = tt::kVt100) {
    lines.serialPorts[kCom1];
    program.port.serialPaths.commandLine[0] = kCom1;
    program.lineSettings.currentPort = kPortCom1;
    program.parts.InitialiseWindowModule();
    program.parts.SetSessionDefaults();
    program.window.startMaximised = false;
    program.receive.emulation().SetTerminalType(type, false);
    program.screen.ApplyBufferSize();
    program.window.LoadShortcutTable("MYACCEL");
    opened = program.port.OpenWithDialogs();
    Run([] { return false; }, 100);  // the window's first messages
  }
  ~QtKeysRig() { program.port.Close(); }

  QWidget& Widget() { return *windows.Widget(); }
  const std::string& Sent() { return lines.serialPorts[kCom1].output; }

  // Runs the main cycle until done() or the time is up; done() at the end.
  bool Run(const std::function<bool()>& done, int timeoutMs = 3000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs) program.mainLoop.Cycle();
    return done();
  }
  bool RunUntilSent(std::size_t bytes) {
    return Run([&] { return Sent().size() >= bytes; });
  }

  void Key(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(&Widget(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(&Widget(), &release);
  }
  QPointF CellPoint(int column, int line) {
    return QPointF(program.painter.CellToPixelX(column) + 2, program.painter.CellToPixelY(line) + 2);
  }
  void Mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, int column,
             int line) {
    const QPointF local = CellPoint(column, line);
    QMouseEvent event(type, local, Widget().mapToGlobal(local), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&Widget(), &event);
  }
  void Drag(int fromColumn, int fromLine, int toColumn, int toLine) {
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, fromColumn, fromLine);
    Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, toColumn, toLine);
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, toColumn, toLine);
  }
  void Write(int column, int line, const std::string& text) {
    program.screen.GotoXY(column, line);
    program.screen.WriteString(text);
  }

  SteadyClock clock;
  QtWindowSystem windows{true};
  QtDialogs dialogs{true, &windows};
  QtClipboard clipboard;
  QtFiles files;
  test::FakeLineDevices lines{windows};
  PosixProcesses processes;
  QtSound sound{true};
  QtHelpViewer help{true};
  QtPrinter printer{true};
  Platform platform{clock, windows, dialogs, clipboard, files, lines, processes, sound, help,
                    printer};
  Program program{platform, {}};
  bool opened = false;
};

TEST(KeysInTheWindow, BackspaceAndCtrlHFromToolkitKeyEvents) {
  struct Case {
    const char* name;
    int type;
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* text;
    std::string sent;
  };
  const std::vector<Case> cases = {
      {"Backspace on a VT100 is DEL", tt::kVt100, Qt::Key_Backspace, Qt::NoModifier, "\b", "\x7f"},
      {"Ctrl+H on a VT100 is BS", tt::kVt100, Qt::Key_H, Qt::ControlModifier, "\b", "\b"},
      {"Backspace on a VT52 is BS", tt::kVt52, Qt::Key_Backspace, Qt::NoModifier, "\b", "\b"},
      {"Ctrl+Backspace is DEL", tt::kVt52, Qt::Key_Backspace, Qt::ControlModifier, "\x7f", "\x7f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QtKeysRig rig(c.type);
    ASSERT_TRUE(rig.opened);
    rig.Key(c.key, c.modifiers, QString::fromLatin1(c.text));
    rig.Key(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    EXPECT_TRUE(rig.RunUntilSent(c.sent.size() + 1));
    EXPECT_EQ(rig.Sent(), c.sent + "x");
  }
}

// The keys for NUL and ESC and the keypad, as the toolkit's key events bring them.
TEST(KeysInTheWindow, ControlKeysAndTheKeypadFromToolkitKeyEvents) {
  struct Case {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* text;
    bool application;
    std::string sent;
  };
  const std::vector<Case> cases = {
      {"Ctrl+Space is NUL", Qt::Key_Space, Qt::ControlModifier, " ", false, std::string(1, '\0')},
      {"Ctrl+@ is NUL", Qt::Key_At, Qt::ControlModifier | Qt::ShiftModifier, "\0", false,
       std::string(1, '\0')},
      {"Ctrl+[ is ESC", Qt::Key_BracketLeft, Qt::ControlModifier, "\x1b", false, "\x1b"},
      {"keypad 7 types 7", Qt::Key_7, Qt::KeypadModifier, "7", false, "7"},
      {"keypad 7 in application mode", Qt::Key_7, Qt::KeypadModifier, "7", true, "\x1bOw"},
      {"keypad minus in application mode", Qt::Key_Minus, Qt::KeypadModifier, "-", true, "\x1bOm"},
      {"keypad point in application mode", Qt::Key_Period, Qt::KeypadModifier, ".", true, "\x1bOn"},
      {"7 of the main block", Qt::Key_7, Qt::NoModifier, "7", true, "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QtKeysRig rig;
    ASSERT_TRUE(rig.opened);
    rig.program.receive.families().Dec().keypadApplication = c.application;
    rig.program.port.hostActivity = true;  // the host has spoken: no key waits for it
    // The toolkit gives Ctrl+@ the text NUL.
    const int length = c.text[0] == 0 ? 1 : static_cast<int>(std::strlen(c.text));
    rig.Key(c.key, c.modifiers, QString::fromLatin1(c.text, length));
    rig.Key(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    EXPECT_TRUE(rig.RunUntilSent(c.sent.size() + 1));
    EXPECT_EQ(rig.Sent(), c.sent + "x");
  }
}

// Ctrl+Shift+C puts the selection on the clipboard with LF line ends, as other programs
// expect them; Ctrl+Shift+V types the clipboard, its line ends (LF or CR LF) as CR. Neither
// key reaches the host.
TEST(KeysInTheWindow, CtrlShiftCAndCtrlShiftVUseTheClipboard) {
  QtKeysRig rig;
  ASSERT_TRUE(rig.opened);
  rig.program.selection.smartCopy = true;
  rig.Write(1, 1, "ls -l");
  rig.Write(1, 2, "pwd");
  rig.program.selection.SetSelection(1, 8, 1, 2);
  const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
  rig.Key(Qt::Key_C, ctrlShift, QStringLiteral("\x03"));
  QClipboard* clipboard = QGuiApplication::clipboard();
  EXPECT_TRUE(rig.Run([&] { return !clipboard->text().isEmpty(); }));
  EXPECT_EQ(clipboard->text(), QStringLiteral("ls -l\npwd"));

  clipboard->setText(QStringLiteral("echo one\necho two\r\nend"));
  rig.Key(Qt::Key_V, ctrlShift, QStringLiteral("\x16"));
  EXPECT_TRUE(rig.RunUntilSent(21));
  EXPECT_EQ(rig.Sent(), "echo one\recho two\rend");
}

// --- the desktop's selection, seen by another X client

bool OnX11() { return QGuiApplication::platformName() == QStringLiteral("xcb"); }

// Runs the probe while this program goes on answering the X server (it owns what the probe
// reads); its standard output.
QString RunProbe(const QStringList& arguments) {
  QProcess probe;
  probe.start(QStringLiteral(ZEL_SELECTION_PROBE_PATH), arguments);
  QElapsedTimer timer;
  timer.start();
  while (!probe.waitForFinished(10) && timer.elapsed() < 10000) QCoreApplication::processEvents();
  return QString::fromUtf8(probe.readAllStandardOutput());
}

TEST(X11Selection, SelectingWithTheMouseSetsPrimaryForOtherPrograms) {
  if (!OnX11()) GTEST_SKIP() << "needs an X server";
  QtKeysRig rig;
  ASSERT_TRUE(rig.clipboard.ReadSelectionText().has_value()) << "the desktop has a selection";
  rig.program.selection.smartCopy = true;
  rig.Write(1, 3, "alpha beta");
  rig.Write(1, 4, "gamma");
  rig.Drag(1, 3, 10, 4);
  EXPECT_TRUE(rig.Run([&] { return rig.program.selection.SelectionExists(); }));
  rig.Run([] { return false; }, 100);
  EXPECT_EQ(RunProbe({QStringLiteral("read"), QStringLiteral("primary")}),
            QStringLiteral("alpha beta\ngamma"));
  EXPECT_EQ(rig.Sent(), "") << "selecting types nothing";

  // Ctrl+Shift+C: the clipboard, with LF line ends for the other program too.
  rig.Key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("\x03"));
  rig.Run([] { return false; }, 100);
  EXPECT_EQ(RunProbe({QStringLiteral("read"), QStringLiteral("clipboard")}),
            QStringLiteral("alpha beta\ngamma"));
}

TEST(X11Selection, TheMiddleButtonPastesAnotherProgramsSelection) {
  if (!OnX11()) GTEST_SKIP() << "needs an X server";
  QtKeysRig rig;
  ASSERT_TRUE(rig.opened);
  QProcess owner;
  owner.start(QStringLiteral(ZEL_SELECTION_PROBE_PATH),
              {QStringLiteral("own"), QStringLiteral("primary"), QStringLiteral("uname -a\nid\n")});
  ASSERT_TRUE(owner.waitForReadyRead(10000));
  ASSERT_EQ(owner.readLine().trimmed(), QByteArray("ready"));

  rig.Mouse(QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton, 5, 5);
  rig.Mouse(QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::NoButton, 5, 5);
  EXPECT_TRUE(rig.RunUntilSent(12));
  EXPECT_EQ(rig.Sent(), "uname -a\rid\r");
  EXPECT_FALSE(rig.program.selection.SelectionExists());

  // Selecting in the terminal takes the selection over from the other program.
  rig.Write(1, 1, "mine");
  rig.Drag(1, 1, 4, 1);
  rig.Run([] { return false; }, 200);
  // (It may have ended while the cycle ran.)
  EXPECT_TRUE(owner.state() == QProcess::NotRunning || owner.waitForFinished(5000))
      << "the other program keeps the selection";
  EXPECT_EQ(rig.clipboard.ReadSelectionText(), "mine");
  if (owner.state() != QProcess::NotRunning) {
    owner.kill();
    owner.waitForFinished(1000);
  }
}

}  // namespace
}  // namespace zel
