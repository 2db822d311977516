// Full repaints of a 132 x 50 screen with mixed attributes and colours, drawn by the painter
// into the real Qt backing image on the off-screen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>

#include <string>

#include "app/program_object.h"
#include "platform/qt/qt_platform.h"

namespace {

void FillMixedScreen(zel::Program& program) {
  zel::ScreenBuffer& screen = program.screen;
  screen.SetColourCells(true);
  const std::uint8_t attrs[] = {0, zel::kAttrReverse, zel::kAttrHigh, zel::kAttrUnderline,
                                zel::kAttrDim, zel::kAttrReverse | zel::kAttrHigh};
  for (int line = 1; line <= 50; ++line) {
    screen.GotoXY(1, line);
    for (int run = 0; run < 12; ++run) {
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

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
