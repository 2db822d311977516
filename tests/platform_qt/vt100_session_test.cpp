// A VT100 host session end to end through the program's own objects over the real Qt
// platform: a Telnet host (the test host, reached through the Telnet port) draws a form in
// line graphics and asks for the cursor position; the main cycle carries the bytes through
// the port layer, the receive path and the VT100 parser into the screen, and the answer back.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>
#include <string>

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "app/program_object.h"
#include "line_rig.h"
#include "platform/platform.h"
#include "platform/qt/posix_processes.h"
#include "platform/qt/qt_clipboard.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_files.h"
#include "platform/qt/qt_help_viewer.h"
#include "platform/qt/qt_line_devices.h"
#include "platform/qt/qt_printer.h"
#include "platform/qt/qt_sound.h"
#include "platform/qt/qt_window_system.h"
#include "platform/qt/steady_clock.h"
#include "support/redirecting_devices.h"

namespace zel {
namespace {

constexpr const char* kFormTrace = R"(expectraw "\xff\xfd\x01" 5000
send "\e[2J\e[H\e(0lqqqqqqqqqqqqk\e(B\r\n"
send "\e(0x\e(B \e[1mAccount\e[m    \e(0x\e(B\r\n"
send "\e(0x\e(B \e[7mPAYROLL01\e[m  \e(0x\e(B\r\n"
send "\e(0mqqqqqqqqqqqqj\e(B"
send "\e[2;12H\e[6n"
expect "\e[2;12R" 5000
send "\e[6;1HReady"
wait 200
close
)";

// The program over the real Qt platform, its VT100 session on the test host's Telnet port.
class Vt100SessionTest : public ::testing::Test {
 protected:
  void Connect(const std::string& trace) {
    host = std::make_unique<test::TestHost>(trace, /*telnet=*/true);
    ASSERT_GT(host->port, 0);
    lines = std::make_unique<test::RedirectingDevices>(realLines, host->port);
    platform = std::make_unique<Platform>(
        Platform{clock, windows, dialogs, clipboard, files, *lines, processes, sound, help,
                 printer});
    program = std::make_unique<Program>(*platform, std::vector<std::string>{});
    program->parts.InitialiseWindowModule();
    program->parts.SetSessionDefaults();
    program->receive.emulation().SetTerminalType(6, false);
    program->screen.ApplyBufferSize();
    program->lineSettings.currentPort = kPortNetwork;
    program->lineSettings.hostName = "127.0.0.1";
    program->lineSettings.hostPort = 23;
    program->lineSettings.exitWhenPortClosed = true;
    ASSERT_TRUE(program->port.OpenWithDialogs());
    ASSERT_EQ(program->port.Mode(), ConnectionMode::Telnet);
  }
  // Runs the main cycle until the host has played its trace; its exit status.
  int RunHost() {
    const int status = host->Finish(10000, [&] {
      if (!program->mainLoop.SessionOver()) program->mainLoop.Cycle();
    });
    // Work off what is still buffered after the host has gone.
    for (int i = 0; i < 50 && !program->mainLoop.SessionOver(); ++i) program->mainLoop.Cycle();
    return status;
  }
  void TearDown() override {
    if (program) program->port.Close();
  }

  SteadyClock clock;
  QtWindowSystem windows{true};
  QtDialogs dialogs{true, &windows};
  QtClipboard clipboard;
  QtFiles files;
  PosixProcesses processes;
  QtSound sound{true};
  QtHelpViewer help{true};
  QtPrinter printer{true};
  QtLineDevices realLines{windows};
  std::unique_ptr<test::TestHost> host;
  std::unique_ptr<test::RedirectingDevices> lines;
  std::unique_ptr<Platform> platform;
  std::unique_ptr<Program> program;
};

TEST_F(Vt100SessionTest, AFormInLineGraphicsAndTheCursorPositionAnswer) {
  Connect(kFormTrace);
  EXPECT_EQ(RunHost(), 0) << "the host did not get the cursor position answer";
  Program& p = *program;

  const ScreenBuffer& screen = p.screen;
  // The box is stored as glyph codes: corners 1 2 3 4, horizontal 9, vertical 10.
  EXPECT_EQ(screen.GetCellChar(1, 1), 1);
  EXPECT_EQ(screen.GetCellChar(2, 1), 9);
  EXPECT_EQ(screen.GetCellChar(14, 1), 2);
  EXPECT_EQ(screen.GetCellChar(1, 2), 10);
  EXPECT_EQ(screen.GetCellChar(14, 3), 10);
  EXPECT_EQ(screen.GetCellChar(1, 4), 3);
  EXPECT_EQ(screen.GetCellChar(14, 4), 4);
  EXPECT_EQ(screen.GetCellAttr(1, 1) & kAttrLineGraphics, kAttrLineGraphics);
  EXPECT_EQ(screen.GetLineText(2).substr(1, 12), " Account    ");
  EXPECT_EQ(screen.GetCellAttr(3, 2) & kAttrHigh, kAttrHigh);
  EXPECT_EQ(screen.GetCellAttr(3, 3) & kAttrReverse, kAttrReverse);
  EXPECT_EQ(screen.GetLineText(6).substr(0, 5), "Ready");
}

// Keys typed in the window reach the host through the keyboard mapping: text as itself,
// Return as CR, and the cursor key Up as the VT100 sequence.
TEST_F(Vt100SessionTest, TypedKeysReachTheHost) {
  Connect(R"(send "login: "
expect "zel\r" 5000
send "\r\nok\r\n"
expect "\e[A" 5000
close
)");
  for (char c : std::string("zel")) {
    Message m;
    m.kind = MessageKind::Char;
    m.key = static_cast<std::uint8_t>(c);
    windows.PostMessage(m);
  }
  Message enter;
  enter.kind = MessageKind::Char;
  enter.key = 13;
  windows.PostMessage(enter);
  Message up;
  up.kind = MessageKind::KeyDown;
  up.key = 0x26;
  windows.PostMessage(up);
  EXPECT_EQ(RunHost(), 0) << "the host did not see the typed keys";
  EXPECT_EQ(program->screen.GetLineText(1).substr(0, 7), "login: ");
}

// The caret is drawn by the window over the picture, so it is looked for in what the window
// paints: a shell prompt ends without a control, and the caret stands after it, not at the
// start of the line where the line end left it.
TEST_F(Vt100SessionTest, TheCaretIsPaintedAfterTheShellPrompt) {
  Connect(R"(send "Welcome\r\n$ "
wait 300
close
)");
  Message focus;
  focus.kind = MessageKind::SetFocus;
  windows.PostMessage(focus);
  EXPECT_EQ(RunHost(), 0);
  Program& p = *program;
  ASSERT_EQ(p.screen.GetLineText(2).substr(0, 2), "$ ");
  const QImage painted = windows.Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QImage& picture = windows.BackingImage();
  ASSERT_EQ(painted.size(), picture.size());
  // Where the painting differs from the picture is where the caret is drawn.
  QRect caret;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if (painted.pixel(x, y) != picture.pixel(x, y)) caret |= QRect(x, y, 1, 1);
    }
  }
  ASSERT_FALSE(caret.isEmpty()) << "no caret painted";
  const Point cell = p.painter.PixelToCell(caret.left(), caret.top());
  EXPECT_EQ(cell.x, 3) << "caret column";
  EXPECT_EQ(cell.y, 2) << "caret line";
  EXPECT_EQ(caret.width(), p.window.CharWidth());
}

}  // namespace
}  // namespace zel
