// The program's real window under a window manager (run_under_xvfb.sh --window-manager runs
// one on the virtual display; the suite's name keeps it out of the other runs): a session that
// ends maximised keeps the window's normal place and size for the next, and dialogs open over
// the window rather than at a corner of the desktop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/program_object.h"
#include "platform/platform.h"
#include "platform/qt/qt_platform.h"
#include "pty_pair.h"
#include "settings/settings_file.h"
#include "support/temporary_directory.h"

// After the Qt headers: Xlib's macros would otherwise rename Qt's names.
#include <X11/Xlib.h>

namespace zel {
namespace {

bool OnX11() { return QGuiApplication::platformName() == QStringLiteral("xcb"); }

// Asks the window manager to maximise or restore the window, as the button of its title bar
// does (not through the toolkit, which would place a restored window itself).
void AskWindowManager(const QWidget* frame, bool maximise) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  ASSERT_NE(x11, nullptr);
  Display* display = x11->display();
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = static_cast<Window>(frame->winId());
  event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = maximise ? 1 : 0;  // add, remove
  const auto atom = [display](const char* name) {
    return static_cast<long>(XInternAtom(display, name, False));
  };
  event.xclient.data.l[1] = atom("_NET_WM_STATE_MAXIMIZED_VERT");
  event.xclient.data.l[2] = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
  event.xclient.data.l[3] = 1;  // from an application
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(display);
}

// The program on the display, attended; COM1 is a pty of the test's own.
struct AttendedRun {
  explicit AttendedRun(const std::string& settingsFile) : program(qt.platform, {settingsFile}) {
    program.port.serialPaths.commandLine[0] = pty.path;
  }
  QWidget* Frame() const {
    QWidget* client = qt.windows.Widget();
    return client != nullptr ? client->window() : nullptr;
  }
  void Post(MessageKind kind, int code = 0) {
    Message message;
    message.kind = kind;
    message.code = code;
    qt.windows.PostMessage(message);
  }
  // Runs the program; the steps run one after another, each a while after the one before,
  // and the window is closed after the last.
  int Run(std::vector<std::function<void()>> steps, int pauseMs) {
    Schedule(std::move(steps), 0, pauseMs);
    return program.Run();
  }

  QtPlatform qt{false};
  test::Pty pty;
  Program program;

 private:
  void Schedule(std::vector<std::function<void()>> steps, std::size_t next, int pauseMs) {
    QTimer::singleShot(pauseMs, [this, steps = std::move(steps), next, pauseMs]() mutable {
      if (next == steps.size()) {
        Post(MessageKind::Close);
        return;
      }
      steps[next]();
      Schedule(std::move(steps), next + 1, pauseMs);
    });
  }
};

SettingsRecord ReadBack(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  SettingsRecord record;
  ParseSettingsText(text, record);
  return record;
}

void WriteSettings(const std::string& file, const std::string& lines) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << "9\r\nPORT1\r\n" << lines;
}

TEST(X11WithWindowManager, ASessionEndedMaximisedKeepsTheNormalPlaceAndSizeForTheNext) {
  ASSERT_TRUE(OnX11()) << "runs under tests/platform_qt/run_under_xvfb.sh --window-manager";
  const std::string file = "maximised.zel";
  WriteSettings(file, "R\r\n200\r\n150\r\nSCREENSIZE\r\n700\r\n500\r\n");
  {
    AttendedRun run(file);
    bool maximised = false;
    EXPECT_EQ(run.Run({[&] { AskWindowManager(run.Frame(), true); },
                       [&] { maximised = run.Frame()->isMaximized(); }},
                      700),
              0);
    ASSERT_TRUE(maximised) << "the window manager did not maximise the window";
  }
  SettingsRecord saved = ReadBack(file);
  EXPECT_TRUE(saved.maximised);
  EXPECT_EQ(saved.windowOrigin.x, 200);
  EXPECT_EQ(saved.windowOrigin.y, 150);
  EXPECT_EQ(saved.windowSize.width, 700);
  EXPECT_EQ(saved.windowSize.height, 500);

  AttendedRun next(file);
  bool startedMaximised = false;
  Point origin;
  Size size;
  EXPECT_EQ(next.Run({[&] {
                        startedMaximised = next.Frame()->isMaximized();
                        AskWindowManager(next.Frame(), false);
                      },
                      [&] {
                        origin = next.qt.windows.ClientOrigin();
                        size = next.qt.windows.ClientSize();
                      }},
                     700),
            0);
  EXPECT_TRUE(startedMaximised);
  EXPECT_EQ(origin.x, 200);
  EXPECT_EQ(origin.y, 150);
  EXPECT_EQ(size.width, 700);
  EXPECT_EQ(size.height, 500);
  saved = ReadBack(file);
  EXPECT_FALSE(saved.maximised);
  EXPECT_EQ(saved.windowOrigin.x, 200);
  EXPECT_EQ(saved.windowOrigin.y, 150);
}

// Where a dialog stood, and the terminal window under it.
struct DialogPlace {
  QRect window;
  QRect dialog;
};

// The modal dialog open now once the window manager has placed it: shown, larger than the
// first 1 x 1 it has before it is mapped, and at the same place twice in a row (on a loaded
// machine the mapping comes later than any fixed pause). Null when none settles in time.
QWidget* SettledModal(int limitMs) {
  QElapsedTimer waited;
  waited.start();
  QRect last;
  while (waited.elapsed() < limitMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) continue;
    const QRect now = modal->frameGeometry();
    if (now.width() > 1 && now.height() > 1 && now == last) return modal;
    last = now;
    QThread::msleep(50);
  }
  return QApplication::activeModalWidget();
}

// The modal dialog open now, where it stands, closed again.
DialogPlace TakeDialog(const AttendedRun& run) {
  DialogPlace place;
  if (QWidget* modal = SettledModal(5000)) {
    place.window = run.Frame()->frameGeometry();
    place.dialog = modal->frameGeometry();
    modal->close();
  }
  return place;
}

// Over the window: on the desktop, its middle within the middle third of the window each way
// (not in a corner of the window, which for a maximised one is the corner of the screen).
void ExpectOverTheWindow(const DialogPlace& place) {
  ASSERT_FALSE(place.dialog.isNull()) << "no dialog was open";
  const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(desktop.contains(place.dialog)) << "the dialog reaches past the desktop";
  const QRect middle(place.window.x() + place.window.width() / 3,
                     place.window.y() + place.window.height() / 3, place.window.width() / 3,
                     place.window.height() / 3);
  EXPECT_TRUE(middle.contains(place.dialog.center()))
      << "window " << place.window.x() << "," << place.window.y() << " "
      << place.window.width() << "x" << place.window.height() << ", dialog "
      << place.dialog.x() << "," << place.dialog.y() << " " << place.dialog.width() << "x"
      << place.dialog.height();
}

TEST(X11WithWindowManager, DialogsOpenOverTheWindowMaximisedOrNot) {
  ASSERT_TRUE(OnX11()) << "runs under tests/platform_qt/run_under_xvfb.sh --window-manager";
  struct Command {
    int number;
    const char* dialog;
  };
  const Command commands[] = {
      {101, "the About box (a template dialog)"},
      {876, "the PF keys dialog"},
      {203, "the file dialog of Save as"},
      {105, "the script command form"},
  };
  const struct {
    const char* name;
    const char* settings;
  } windows[] = {
      {"normal", "R\r\n500\r\n400\r\nSCREENSIZE\r\n700\r\n500\r\n"},
      {"maximised", "MAXIMIZED\r\n"},
  };
  for (const auto& window : windows) {
    for (const Command& command : commands) {
      SCOPED_TRACE(std::string(window.name) + " window, " + command.dialog);
      const std::string file = "dialogs.zel";
      WriteSettings(file, window.settings);
      AttendedRun run(file);
      DialogPlace place;
      EXPECT_EQ(run.Run({[&] { run.Post(MessageKind::Command, command.number); },
                         [&] { place = TakeDialog(run); }},
                        700),
                0);
      ExpectOverTheWindow(place);
    }
  }
}

// A first start asks for the line at once, over the new (maximised) window.
TEST(X11WithWindowManager, AFirstStartAsksForTheLineOverTheWindow) {
  ASSERT_TRUE(OnX11()) << "runs under tests/platform_qt/run_under_xvfb.sh --window-manager";
  const test::TemporaryDirectory fresh(test::TemporaryDirectory::Enter::Yes);
  QtPlatform qt{false};
  Program program(qt.platform, {});
  const test::Pty pty;
  program.port.serialPaths.commandLine[0] = pty.path;
  DialogPlace place;
  std::string caption;
  QTimer::singleShot(1000, [&] {
    if (QWidget* modal = SettledModal(5000)) {
      place.window = qt.windows.Widget()->window()->frameGeometry();
      place.dialog = modal->frameGeometry();
      caption = modal->windowTitle().toStdString();
    }
    // Cancelled, and whatever follows answered unattended; the window closed in case a
    // line was opened all the same.
    qt.dialogs.EndModalDialogs();
    Message close;
    close.kind = MessageKind::Close;
    qt.windows.PostMessage(close);
  });
  program.Run();
  EXPECT_EQ(caption, "Select communications port");
  ExpectOverTheWindow(place);
}

}  // namespace
}  // namespace zel
