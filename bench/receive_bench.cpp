// The whole receive path without painting: an in-memory host line delivering 1000-byte
// buffers (as the port layer does) -> ReceiveStep -> VT100 parser -> screen buffer. Two
// streams of 64 MB: plain 78-character lines ending in CR LF on a 24-line screen, and lines
// that address the cursor, switch bold and reverse and erase to the end of the line. With
// libvterm present the same streams go through its screen layer for comparison.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "emulation/host_line.h"
#include "emulation/receive_path.h"
#include "support/fake_platform.h"
#include "terminal/colour_slots.h"
#include "terminal/screen_buffer.h"
#include "terminal/terminal_window.h"

#ifdef ZEL_HAVE_LIBVTERM
#include <vterm.h>
#endif

namespace {

constexpr std::size_t kStreamBytes = 64u << 20;
constexpr std::size_t kReceiveBuffer = 1000;

std::string Line78(std::size_t n) {
  std::string line;
  for (std::size_t i = 0; i < 78; ++i) line += static_cast<char>('!' + (n + i) % 94);
  return line;
}

const std::string& PlainStream() {
  static const std::string stream = [] {
    std::string s;
    s.reserve(kStreamBytes + 100);
    for (std::size_t n = 0; s.size() < kStreamBytes; ++n) s += Line78(n) + "\r\n";
    return s;
  }();
  return stream;
}

const std::string& AddressedStream() {
  static const std::string stream = [] {
    std::string s;
    s.reserve(kStreamBytes + 200);
    for (std::size_t n = 0; s.size() < kStreamBytes; ++n) {
      const std::string text = Line78(n);
      s += "\x1b[" + std::to_string(n % 24 + 1) + ";" + std::to_string(n % 7 + 1) + "H";
      s += "\x1b[1m" + text.substr(0, 20) + "\x1b[0m " + text.substr(20, 30);
      s += "\x1b[7m" + text.substr(50, 12) + "\x1b[0m\x1b[K";
    }
    return s;
  }();
  return stream;
}

// The port layer's side: a receive buffer of up to 1000 bytes refilled from the stream.
class StreamLine final : public zel::HostLine {
 public:
  explicit StreamLine(std::string_view stream) : stream_(stream) {}
  bool Done() const { return pos_ >= stream_.size(); }

  int Available() override {
    if (pos_ >= end_) end_ = std::min(pos_ + kReceiveBuffer, stream_.size());
    return static_cast<int>(end_ - pos_);
  }
  int ReadChar(std::uint8_t* byte) override {
    if (pos_ >= end_ && Available() == 0) return kNothingWaiting;
    *byte = static_cast<std::uint8_t>(stream_[pos_++]);
    return kByteRead;
  }
  std::span<const std::uint8_t> PeekRun() override {
    if (pos_ >= end_ && Available() == 0) return {};
    return {reinterpret_cast<const std::uint8_t*>(stream_.data()) + pos_, end_ - pos_};
  }
  void TakeRun(std::size_t count) override { pos_ += count; }
  int CountInBuffer(std::uint8_t byte, int maxScan, int maxHits) override {
    const std::size_t stop = std::min(end_, pos_ + static_cast<std::size_t>(maxScan));
    int hits = 0;
    for (std::size_t i = pos_; i < stop && hits < maxHits; ++i) {
      if (static_cast<std::uint8_t>(stream_[i]) == byte) ++hits;
    }
    return hits;
  }
  void WriteChar(std::uint8_t) override {}
  bool LastByteFromLine() const override { return true; }
  void ReportError(const std::string&, int) override {}
  void DataDumpLineBreak() override {}
  void SetHostActivity() override {}
  bool NoReaderThread() const override { return false; }

 private:
  std::string_view stream_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
};

void RunZel(benchmark::State& state, const std::string& stream) {
  for (auto _ : state) {
    state.PauseTiming();
    zel::test::FakePlatform fake;
    zel::ScreenBuffer screen;
    zel::TerminalWindow window(screen, fake.windows, fake.clock);
    zel::ColourSlots colours;
    colours.Initialise();
    screen.SetTerminalSize(80, 24);
    screen.ApplyBufferSize();
    zel::ReceivePath receive(screen, window, fake.clock, colours);
    StreamLine line(stream);
    receive.SetHostLine(&line);
    state.ResumeTiming();
    while (!line.Done()) receive.ReceiveStep();
    benchmark::DoNotOptimize(screen.GetCellChar(1, 1));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}

void BM_ZelPlainLines(benchmark::State& state) { RunZel(state, PlainStream()); }
void BM_ZelAddressedLines(benchmark::State& state) { RunZel(state, AddressedStream()); }
// This machine's timings wander; the median of several repetitions is the figure to read.
void Repeated(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5)->ReportAggregatesOnly(true);
}
BENCHMARK(BM_ZelPlainLines)->Apply(Repeated);
BENCHMARK(BM_ZelAddressedLines)->Apply(Repeated);

#ifdef ZEL_HAVE_LIBVTERM
void RunVterm(benchmark::State& state, const std::string& stream) {
  for (auto _ : state) {
    state.PauseTiming();
    VTerm* vt = vterm_new(24, 80);
    vterm_set_utf8(vt, 0);
    VTermScreen* vscreen = vterm_obtain_screen(vt);
    vterm_screen_reset(vscreen, 1);
    state.ResumeTiming();
    for (std::size_t pos = 0; pos < stream.size(); pos += kReceiveBuffer) {
      const std::size_t n = std::min(kReceiveBuffer, stream.size() - pos);
      vterm_input_write(vt, stream.data() + pos, n);
    }
    VTermScreenCell cell;
    vterm_screen_get_cell(vscreen, VTermPos{0, 0}, &cell);
    benchmark::DoNotOptimize(cell.chars[0]);
    state.PauseTiming();
    vterm_free(vt);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}

void BM_LibvtermPlainLines(benchmark::State& state) { RunVterm(state, PlainStream()); }
void BM_LibvtermAddressedLines(benchmark::State& state) { RunVterm(state, AddressedStream()); }
BENCHMARK(BM_LibvtermPlainLines)->Apply(Repeated);
BENCHMARK(BM_LibvtermAddressedLines)->Apply(Repeated);
#endif

}  // namespace
