// Full repaints of a 132 x 50 screen with mixed attributes and colours, drawn by the painter
// into the real Qt backing image on the off-screen platform; and what a host's switches cost
// the whole program there: DKU type switches (CSI ? = h, CSI ? = l) and VT100 column-mode
// flips (CSI ? 3 h, CSI ? 3 l), each with a line of text, through the receive path, the
// emulation, the screen buffer, the window and the painter.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>

#include <string>

#include "stream_line.h"

#include "app/program_object.h"
#include "emulation/terminal_type.h"
#include "platform/qt/qt_platform.h"

namespace {

// Expects a buffer already sized to 132 x 50: twelve runs of 11 characters fill the 132 columns
// exactly.
void FillMixedScreen(zel::Program& program) {
  zel::ScreenBuffer& screen = program.screen;
  screen.SetColourCells(true);
  const std::uint8_t attrs[] = {0, zel::kAttrReverse, zel::kAttrHigh, zel::kAttrUnderline,
                                zel::kAttrDim, zel::kAttrReverse | zel::kAttrHigh};
  for (int line = 1; line <= 50; ++line) {
    screen.GotoXY(1, line);
    for (int run = 0; run < 12; ++run) {
      // The index moves on by one with each run and each line, so neighbouring runs differ both
      // across and down.
      screen.SetCurrentAttr(attrs[(line + run) % 6]);
      screen.SetCurrentColour(static_cast<std::uint16_t>(((run % 8) + 1) << 8 | ((line % 5) + 2)));
      std::string text(11, static_cast<char>('A' + (line + run) % 26));
      screen.WriteString(text);
    }
  }
  // A band of line graphics, as forms have.
  screen.GotoXY(1, 25);
  screen.SetCurrentAttr(zel::kAttrLineGraphics);
  screen.WriteString(std::string(132, 'q'));
}

void BM_FullRepaint132x50(benchmark::State& state) {
  zel::QtPlatform qt(true);
  zel::QtWindowSystem& windows = qt.windows;
  zel::Platform& platform = qt.platform;
  zel::Program program(platform, {});
  program.parts.InitialiseWindowModule();
  program.parts.SetSessionDefaults();
  program.window.startMaximised = false;
  program.receive.emulation().SetTerminalType(6, false);
  program.painter.SetFrameStyle(static_cast<zel::FrameStyle>(state.range(0)));
  program.screen.SetTerminalSize(132, 50);
  program.screen.ApplyBufferSize();
  program.window.FitWindowToBuffer();
  FillMixedScreen(program);
  for (auto _ : state) {
    program.painter.WindowPaint(zel::Rect{});
    benchmark::DoNotOptimize(windows.BackingImage().constBits());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("items/s = full repaints per second");
}
BENCHMARK(BM_FullRepaint132x50)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

// One switch and a line of text, repeated; the figure is the time per switch, the repaints
// and window resizes it leads to included.
std::string SwitchStream(const std::string& on, const std::string& off, int switches) {
  std::string stream;
  for (int i = 0; i < switches / 2; ++i) {
    stream += on + "text after the switch " + std::to_string(i) + "\r\n";
    stream += off + "and after the switch back\r\n";
  }
  return stream;
}

void RunSwitches(benchmark::State& state, int type, const std::string& stream, int switches) {
  zel::QtPlatform qt(true);
  zel::Program program(qt.platform, {});
  program.parts.InitialiseWindowModule();
  program.parts.SetSessionDefaults();
  program.window.startMaximised = false;
  program.screen.SetTerminalSize(80, 24);
  program.screen.ApplyBufferSize();
  program.receive.emulation().SelectTerminalType(type);
  program.window.CreateTerminalWindow();
  program.window.FitWindowToBuffer();
  for (auto _ : state) {
    zel::bench::StreamLine line(stream);
    program.receive.SetHostLine(&line);
    // The main cycle's receive steps, and its status-line redraw between them.
    while (!line.Done()) {
      program.receive.ReceiveStep();
      program.statusLine.RedrawIfMarked();
    }
    // The idle step after the stream: what a frame held is drawn (counted in the figure).
    program.receive.ReceiveStep();
    program.receive.SetHostLine(nullptr);
    benchmark::DoNotOptimize(qt.windows.BackingImage().constBits());
  }
  state.SetItemsProcessed(state.iterations() * switches);
  state.SetLabel("items/s = switches per second");
}

constexpr int kSwitches = 2000;

void BM_DkuTypeSwitches(benchmark::State& state) {
  static const std::string stream = SwitchStream("\x1b[?=h", "\x1b[?=l", kSwitches);
  RunSwitches(state, zel::terminal_types::kDku7001, stream, kSwitches);
}
BENCHMARK(BM_DkuTypeSwitches)->Unit(benchmark::kMillisecond);

void BM_ColumnModeFlips(benchmark::State& state) {
  static const std::string stream = SwitchStream("\x1b[?3h", "\x1b[?3l", kSwitches);
  RunSwitches(state, zel::terminal_types::kVt100, stream, kSwitches);
}
BENCHMARK(BM_ColumnModeFlips)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform plugin while QApplication is constructed, so this must come first.
  qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  // Qt gets a count of one and so leaves the benchmark flags to Initialize; it keeps a reference
  // to this variable, which must outlive app.
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
