// A VT100 host session end to end through the program's own objects over the real Qt
// platform: a Telnet host (the test host, reached through the Telnet port) draws a form in
// line graphics and asks for the cursor position; the main cycle carries the bytes through
// the port layer, the receive path and the VT100 parser into the screen, and the answer back.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/program_object.h"
#include "line_rig.h"
#include "platform/platform.h"
#include "platform/qt/qt_clipboard.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_files.h"
#include "platform/qt/qt_line_devices.h"
#include "platform/qt/qt_window_system.h"
#include "platform/qt/steady_clock.h"
#include "support/redirecting_devices.h"

namespace zel {
namespace {

constexpr const char* kFormTrace = R"(expectraw "\xff\xfe\x01" 5000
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

TEST(Vt100SessionTest, AFormInLineGraphicsAndTheCursorPositionAnswer) {
  test::TestHost host(kFormTrace, /*telnet=*/true);
  ASSERT_GT(host.port, 0);

  SteadyClock clock;
  QtWindowSystem windows(true);
  QtDialogs dialogs(true, &windows);
  QtClipboard clipboard;
  QtFiles files;
  QtLineDevices realLines(windows);
  test::RedirectingDevices lines(realLines, host.port);
  Platform platform{clock, windows, dialogs, clipboard, files, lines};
  Program program(platform, {});

  program.parts.InitialiseWindowModule();
  program.parts.SetSessionDefaults();
  program.receive.emulation().SetTerminalType(6, false);
  program.screen.ApplyBufferSize();
  program.lineSettings.currentPort = kPortNetwork;
  program.lineSettings.hostName = "127.0.0.1";
  program.lineSettings.hostPort = 23;
  program.lineSettings.exitWhenPortClosed = true;
  ASSERT_TRUE(program.port.OpenWithDialogs());
  ASSERT_EQ(program.port.Mode(), ConnectionMode::Telnet);

  const int status = host.Finish(10000, [&] {
    if (!program.mainLoop.SessionOver()) program.mainLoop.Cycle();
  });
  // Work off what is still buffered after the host has gone.
  for (int i = 0; i < 50 && !program.mainLoop.SessionOver(); ++i) program.mainLoop.Cycle();
  EXPECT_EQ(status, 0) << "the host did not get the cursor position answer";

  const ScreenBuffer& screen = program.screen;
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
  program.port.Close();
}

}  // namespace
}  // namespace zel
