// zel-snapshot: draws a sample screen (line-graphic boxes in the raised style, attributes,
// the status line) in the real terminal window and saves the window's picture as a PNG.
// It serves the documentation: run it under a display, e.g. Xvfb.
#include <cstdio>
#include <string>

#include <QApplication>
#include <QCoreApplication>
#include <QPixmap>
#include <QWidget>

#include "app/program_object.h"
#include "platform/qt/qt_platform.h"

namespace {

// The cursor position and the attribute are state of the screen that stays set after the call, so
// each call sets both before it writes.
void WriteAt(zel::Program& program, int column, int line, const std::string& text,
             std::uint8_t attr) {
  program.screen.GotoXY(column, line);
  program.screen.SetCurrentAttr(attr);
  program.screen.WriteString(text);
}

void DrawSample(zel::Program& program) {
  using zel::kAttrLineGraphics;
  program.receive.emulation().SetTerminalType(6, false);
  program.painter.SetFrameStyle(zel::FrameStyle::Raised);
  WriteAt(program, 3, 2, "Zel: a terminal for legacy hosts", zel::kAttrHigh);
  WriteAt(program, 3, 4, "lqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqk", kAttrLineGraphics);
  for (int line = 5; line <= 10; ++line) {
    WriteAt(program, 3, line, "x                                 x", kAttrLineGraphics);
  }
  WriteAt(program, 3, 11, "mqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqj", kAttrLineGraphics);
  WriteAt(program, 6, 6, "Account  :", 0);
  WriteAt(program, 17, 6, "PAYROLL01", zel::kAttrReverse);
  WriteAt(program, 6, 7, "Period   :", 0);
  WriteAt(program, 17, 7, "2026-12", zel::kAttrReverse);
  WriteAt(program, 6, 9, "F1 Help   F3 Exit   F10 Send", zel::kAttrUnderline);
  WriteAt(program, 3, 13, "lqqqqqqqqqqwqqqqqqqqqqk", kAttrLineGraphics);
  WriteAt(program, 3, 14, "x", kAttrLineGraphics);
  WriteAt(program, 5, 14, "VT100", 0);
  WriteAt(program, 14, 14, "x", kAttrLineGraphics);
  WriteAt(program, 16, 14, "ready", zel::kAttrHigh);
  WriteAt(program, 25, 14, "x", kAttrLineGraphics);
  WriteAt(program, 3, 15, "mqqqqqqqqqqvqqqqqqqqqqj", kAttrLineGraphics);
  WriteAt(program, 1, program.screen.StatusLine(), " COM1  9600 8N1   VT100   Online", 0);
  program.screen.GotoXY(17, 6);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zel-snapshot OUTPUT.png\n");
    return 2;
  }
  // Qt gets a count of 1, so it sees the program name alone and not the output path. QApplication
  // keeps a reference to this variable, which therefore has to outlive app.
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  zel::QtPlatform qt(false);
  zel::QtWindowSystem& windows = qt.windows;
  zel::Platform& platform = qt.platform;
  zel::Program program(platform, {});
  program.parts.InitialiseWindowModule();
  program.parts.SetSessionDefaults();
  program.window.startMaximised = false;
  program.window.windowTitle = "Zel";
  program.screen.ApplyBufferSize();
  program.window.FitWindowToBuffer();
  // Handling a message can post new ones, so the queue is emptied twenty times over before
  // anything is drawn.
  for (int i = 0; i < 20; ++i) {
    zel::Message m;
    while (windows.PeekMessage(&m)) program.window.PumpOne(m);
  }
  DrawSample(program);
  // Handles what the drawing itself posted, before the picture is taken.
  zel::Message m;
  while (windows.PeekMessage(&m)) program.window.PumpOne(m);
  const QPixmap picture = windows.Widget()->grab();
  // No format is given, so Qt takes it from the suffix of the file name; a name without a known
  // suffix fails here like an unwritable path.
  if (!picture.save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "zel-snapshot: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
