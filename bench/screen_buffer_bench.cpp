// Write and scroll costs of the screen buffer, with no window attached (drawing requests go
// to the null events), which is what the receive path pays per host line.
#include <benchmark/benchmark.h>

#include <string>

#include "terminal/screen_buffer.h"

namespace {

std::string Line80() {
  std::string line;
  for (int i = 0; i < 80; ++i) line += static_cast<char>('A' + i % 26);
  return line;
}

zel::ScreenBuffer& FreshScreen(zel::ScreenBuffer& screen) {
  screen.SetTerminalSize(80, 24);
  screen.ApplyBufferSize();
  screen.GotoXY(1, 24);
  return screen;
}

// An 80-column line wraps by itself and scrolls the 24-line screen once.
void BM_Write80ColumnLineThatScrolls(benchmark::State& state) {
  zel::ScreenBuffer screen;
  FreshScreen(screen);
  const std::string line = Line80();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(line.data());
  for (auto _ : state) {
    screen.WriteText(bytes, 80);
    benchmark::DoNotOptimize(screen.CursorY());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * 80);
}
BENCHMARK(BM_Write80ColumnLineThatScrolls);

// A 78-character line ended by CR, as a host sends it.
void BM_Write78CharactersAndCr(benchmark::State& state) {
  zel::ScreenBuffer screen;
  FreshScreen(screen);
  std::string line = Line80().substr(0, 78) + "\r\n";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(line.data());
  for (auto _ : state) {
    screen.WriteText(bytes, static_cast<int>(line.size()));
    benchmark::DoNotOptimize(screen.CursorY());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Write78CharactersAndCr);

void BM_ScrollRegion(benchmark::State& state) {
  zel::ScreenBuffer screen;
  FreshScreen(screen);
  const int lines = static_cast<int>(state.range(0));
  for (auto _ : state) {
    screen.ScrollRegion(1, lines);
    benchmark::DoNotOptimize(screen.GetCellChar(1, 1));
  }
}
BENCHMARK(BM_ScrollRegion)->Arg(24)->Arg(50);

void BM_WriteSingleBytes(benchmark::State& state) {
  zel::ScreenBuffer screen;
  FreshScreen(screen);
  const std::uint8_t byte = 'x';
  for (auto _ : state) screen.WriteText(&byte, 1);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteSingleBytes);

}  // namespace
