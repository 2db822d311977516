// The whole receive path without painting: an in-memory host line delivering 1000-byte
// buffers (as the port layer does) -> ReceiveStep -> VT100 parser -> screen buffer. Two
// streams of 64 MB: plain 78-character lines ending in CR LF on a 24-line screen, and lines
// that address the cursor, switch bold and reverse and erase to the end of the line. With
// libvterm present the same streams go through its screen layer, and with node and the
// xterm.js headless terminal (bench/xtermjs, installed by scripts/bench.sh) through that, in
// the same run and in the same 1000-byte writes; a table of the medians and Zel's ratios to
// each peer ends the run. A third stream goes through Zel alone, beside its addressed lines:
// VIP7800 forms in FORM state (protected text at cursor addresses, line graphics, fields made
// with ESC s, their values) whose fields the host asks for with ESC i and the terminal sends.
// The two VT100 streams run again with the scroll-back on: the terminal window keeping 10,000
// lines that leave the screen, then that and the scroll-back window's list collecting every
// line; the run ends with the memory 10,000 kept lines of 132 columns take.
// A fourth goes through the xterm type and libvterm (UTF-8 on): mixed scripts, double-width
// characters and combining marks in 256 and 24-bit colours at cursor addresses.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "emulation/receive_path.h"
#include "support/fake_platform.h"
#include "support/vip_forms.h"
#include "stream_line.h"
#include "terminal/colour_slots.h"
#include "terminal/screen_buffer.h"
#include "terminal/screen_history.h"
#include "terminal/terminal_window.h"
#include "tools/scroll_back.h"

#ifdef ZEL_HAVE_LIBVTERM
#include <vterm.h>
#endif

namespace {

constexpr std::size_t kStreamBytes = 64u << 20;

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

// One VIP7800 form as a forms host sends it: keyboard locked, screen cleared, FORM state,
// a title and a line of graphics, six labelled fields (one dim), their values, the cursor into
// the first field, keyboard unlocked; then the host asks for the fields (ESC i).
std::string VipForm(std::size_t n) {
  namespace vip = zel::test::vip;
  const std::string text = Line78(n);
  std::string s = std::string(vip::kLock) + std::string(vip::kClear) + std::string(vip::kFormState);
  s += vip::Text(2, 1, "ORDER ENTRY " + std::to_string(n % 1000)) + vip::At(1, 2) + "\x1b" "F" +
       std::string(78, 'I') + "\x1bG";
  for (int f = 0; f < 6; ++f) {
    const int line = 4 + 3 * f;
    s += vip::Text(3, line, text.substr(static_cast<std::size_t>(f) * 10, 18) + " :");
    s += vip::Field(24, line, 20, f == 2 ? "UDJ" : "UD");
    s += vip::Text(24, line, text.substr(static_cast<std::size_t>(f) * 7, 5 + n % 10));
  }
  s += vip::Text(2, 23, text.substr(20, 40)) + vip::At(24, 4) + std::string(vip::kUnlock);
  return s + std::string(vip::kTransmit);
}

const std::string& VipFormStream() {
  static const std::string stream = [] {
    std::string s;
    s.reserve(kStreamBytes + 4000);
    for (std::size_t n = 0; s.size() < kStreamBytes; ++n) s += VipForm(n);
    return s;
  }();
  return stream;
}

// The xterm type's stream: lines of mixed scripts (Latin with accents, Greek, Cyrillic, CJK
// double-width characters, a combining mark, box drawing) in 256 and 24-bit colours, at
// cursor addresses, each line erased to its end.
const std::string& Utf8Stream() {
  static const std::string stream = [] {
    static constexpr const char* kWords[] = {
        "caf\xc3\xa9", "na\xc3\xafve", "\xce\xb1\xce\xb2\xce\xb3", "\xd0\x96\xd0\xb8\xd0\xb2",
        "\xe4\xb8\xad\xe6\x96\x87", "e\xcc\x81", "\xe2\x94\x80\xe2\x94\x82\xe2\x94\x8c",
        "plain", "text", "\xe2\x9c\x93"};
    std::string s;
    s.reserve(kStreamBytes + 400);
    for (std::size_t n = 0; s.size() < kStreamBytes; ++n) {
      s += "\x1b[" + std::to_string(n % 24 + 1) + ";" + std::to_string(n % 5 + 1) + "H";
      s += "\x1b[38;5;" + std::to_string(n % 256) + "m";
      for (std::size_t w = 0; w < 9; ++w) {
        if (w == 4) s += "\x1b[1;48;2;" + std::to_string(n % 200) + ";40;90m";
        s += kWords[(n + w * 3) % 10];
        s += ' ';
      }
      s += "\x1b[0m\x1b[K";
    }
    return s;
  }();
  return stream;
}

// Off; the terminal window's kept lines; those and the scroll-back window's list collecting.
enum class ScrollBackOn { No, KeptLines, KeptLinesAndList };

// Zel's receive path over the fake platform, with the scroll-back on or off. With it on, the
// terminal window's history starts full (10,000 lines kept, as in a session that has run for a
// while); the scroll-back window's list, when on, collects every line (up to its most, 10,000).
struct ZelRig {
  ZelRig(int type, ScrollBackOn scrollBack) {
    colours.Initialise();
    screen.SetTerminalSize(80, 24);
    screen.ApplyBufferSize();
    if (scrollBack != ScrollBackOn::No) {
      history.SetCapacity(zel::ScreenHistory::kDefaultLines);
      screen.SetHistory(&history);
      while (history.Size() < history.Capacity()) screen.WriteString(Line78(0) + "\r");
      screen.ClearScreen();
    }
    if (scrollBack == ScrollBackOn::KeptLinesAndList) {
      list.SetMaxLines(zel::ScrollBack::kMostMaxLines);
      list.SetCollecting(true);
      zel::ReceiveLinks links;
      links.lines = &list;
      receive.SetLinks(links);
    }
    if (type != zel::terminal_types::kVt100) {
      receive.emulation().SetTerminalType(type, false);
      receive.emulation().FullReset();
    }
  }

  zel::test::FakePlatform fake;
  zel::ScreenBuffer screen;
  zel::TerminalWindow window{screen, fake.windows, fake.clock};
  zel::ColourSlots colours;
  zel::ReceivePath receive{screen, window, fake.clock, colours};
  zel::ScreenHistory history{screen};
  zel::ScrollBack list{fake.dialogs, fake.windows};
};

void RunZel(benchmark::State& state, const std::string& stream,
            int type = zel::terminal_types::kVt100, ScrollBackOn scrollBack = ScrollBackOn::No) {
  for (auto _ : state) {
    state.PauseTiming();
    auto rig = std::make_unique<ZelRig>(type, scrollBack);
    zel::bench::StreamLine line(stream);
    rig->receive.SetHostLine(&line);
    state.ResumeTiming();
    while (!line.Done()) rig->receive.ReceiveStep();
    benchmark::DoNotOptimize(rig->screen.GetCellChar(1, 1));
    benchmark::DoNotOptimize(line.Sent());
    state.PauseTiming();
    rig.reset();  // the rig's memory given back outside the timing
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}

void BM_ZelPlainLines(benchmark::State& state) { RunZel(state, PlainStream()); }
void BM_ZelAddressedLines(benchmark::State& state) { RunZel(state, AddressedStream()); }
void BM_ZelPlainLinesKept(benchmark::State& state) {
  RunZel(state, PlainStream(), zel::terminal_types::kVt100, ScrollBackOn::KeptLines);
}
void BM_ZelAddressedLinesKept(benchmark::State& state) {
  RunZel(state, AddressedStream(), zel::terminal_types::kVt100, ScrollBackOn::KeptLines);
}
void BM_ZelPlainLinesKeptAndList(benchmark::State& state) {
  RunZel(state, PlainStream(), zel::terminal_types::kVt100, ScrollBackOn::KeptLinesAndList);
}
void BM_ZelAddressedLinesKeptAndList(benchmark::State& state) {
  RunZel(state, AddressedStream(), zel::terminal_types::kVt100, ScrollBackOn::KeptLinesAndList);
}

// The memory of 10,000 kept lines of 132 columns, every cell written (text alone, and with a
// colour word in every cell).
std::size_t KeptLinesMemory(bool coloured) {
  zel::ScreenBuffer screen;
  screen.SetTerminalSize(132, 24);
  screen.ApplyBufferSize();
  screen.SetColourCells(coloured);
  screen.SetCurrentColour(coloured ? 0x0305 : 0);
  zel::ScreenHistory history(screen);
  screen.SetHistory(&history);
  const std::string line = Line78(0) + Line78(1).substr(0, 54) + "\r";
  while (history.Size() < zel::ScreenHistory::kDefaultLines) screen.WriteString(line);
  return history.MemoryBytes();
}
void BM_ZelVipForms(benchmark::State& state) {
  RunZel(state, VipFormStream(), zel::terminal_types::kVip7800);
}
void BM_ZelXtermUtf8(benchmark::State& state) {
  RunZel(state, Utf8Stream(), zel::terminal_types::kXterm);
}
// This machine's timings wander; the median of several repetitions is the figure to read.
void Repeated(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(7)->ReportAggregatesOnly(true);
}

#ifdef ZEL_HAVE_LIBVTERM
void RunVterm(benchmark::State& state, const std::string& stream, bool utf8 = false) {
  for (auto _ : state) {
    state.PauseTiming();
    VTerm* vt = vterm_new(24, 80);
    vterm_set_utf8(vt, utf8 ? 1 : 0);
    VTermScreen* vscreen = vterm_obtain_screen(vt);
    vterm_screen_reset(vscreen, 1);
    state.ResumeTiming();
    for (std::size_t pos = 0; pos < stream.size(); pos += zel::bench::kReceiveBuffer) {
      const std::size_t n = std::min(zel::bench::kReceiveBuffer, stream.size() - pos);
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
void BM_LibvtermXtermUtf8(benchmark::State& state) { RunVterm(state, Utf8Stream(), true); }
#endif

// The xterm.js headless terminal in a node process of its own, which reads both streams once
// and runs one of them on request; its own clock times each run (manual time here).
class XtermJsPeer {
 public:
  XtermJsPeer() {
    if (!std::filesystem::exists(std::filesystem::path(ZEL_XTERMJS_DIR) / "node_modules")) {
      why_ = "bench/xtermjs/node_modules is missing (scripts/bench.sh runs npm ci there)";
      return;
    }
    char pattern[] = "/tmp/zel-receive-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    dir_ = pattern;
    const std::string plain = dir_ + "/plain", addressed = dir_ + "/addressed",
                      utf8 = dir_ + "/utf8";
    std::ofstream(plain, std::ios::binary) << PlainStream();
    std::ofstream(addressed, std::ios::binary) << AddressedStream();
    std::ofstream(utf8, std::ios::binary) << Utf8Stream();
    int toNode[2], fromNode[2];
    if (pipe(toNode) != 0 || pipe(fromNode) != 0) return;
    const std::string script = std::string(ZEL_XTERMJS_DIR) + "/receive.js";
    pid_ = fork();
    if (pid_ == 0) {
      dup2(toNode[0], STDIN_FILENO);
      dup2(fromNode[1], STDOUT_FILENO);
      close(toNode[1]);
      close(fromNode[0]);
      execlp("node", "node", script.c_str(), plain.c_str(), addressed.c_str(), utf8.c_str(),
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(toNode[0]);
    close(fromNode[1]);
    requests_ = fdopen(toNode[1], "w");
    answers_ = fdopen(fromNode[0], "r");
    why_ = ReadLine() == "ready" ? "" : "node did not start bench/xtermjs/receive.js";
  }
  ~XtermJsPeer() {
    if (requests_ != nullptr) std::fclose(requests_);
    if (answers_ != nullptr) std::fclose(answers_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  XtermJsPeer(const XtermJsPeer&) = delete;
  XtermJsPeer& operator=(const XtermJsPeer&) = delete;

  // Why the peer cannot run; empty when it can.
  const std::string& Unavailable() const { return why_; }
  // One run of the named stream, in seconds.
  std::optional<double> Run(const char* stream) {
    if (!why_.empty()) return std::nullopt;
    std::fprintf(requests_, "%s\n", stream);
    std::fflush(requests_);
    const std::string answer = ReadLine();
    char* end = nullptr;
    const double seconds = std::strtod(answer.c_str(), &end);
    if (end == answer.c_str()) return std::nullopt;
    return seconds;
  }

 private:
  std::string ReadLine() {
    char line[128] = {};
    if (answers_ == nullptr || std::fgets(line, sizeof line, answers_) == nullptr) return "";
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
  }

  std::string why_ = "node did not start";
  std::string dir_;
  pid_t pid_ = -1;
  std::FILE* requests_ = nullptr;
  std::FILE* answers_ = nullptr;
};

void RunXtermJs(benchmark::State& state, XtermJsPeer& peer, const char* name,
                const std::string& stream) {
  if (!peer.Unavailable().empty()) {
    state.SkipWithError(peer.Unavailable().c_str());
    return;
  }
  for (auto _ : state) {
    const std::optional<double> seconds = peer.Run(name);
    if (!seconds) {
      state.SkipWithError("the xterm.js run failed");
      break;
    }
    state.SetIterationTime(*seconds);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}

// The console report, keeping the median of each benchmark for the table at the end.
class MedianKeeper final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && !run.error_occurred) {
        const auto bytes = run.counters.find("bytes_per_second");
        if (bytes != run.counters.end()) medians[run.run_name.function_name] = bytes->second;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> medians;  // bytes a second by benchmark
};

void PrintTable(const MedianKeeper& kept) {
  const auto rate = [&](const std::string& name) -> std::optional<double> {
    const auto it = kept.medians.find(name);
    if (it == kept.medians.end()) return std::nullopt;
    return it->second / (1 << 20);
  };
  const auto cell = [](std::optional<double> value, const char* format) {
    char text[32] = "-";
    if (value) std::snprintf(text, sizeof text, format, *value);
    return std::string(text);
  };
  const auto ratio = [](std::optional<double> zel, std::optional<double> peer) {
    return zel && peer && *peer > 0 ? std::optional(*zel / *peer) : std::nullopt;
  };
  std::printf("\nMedian MB/s on the 64 MB streams     plain lines   addressed lines\n");
  for (const char* who : {"Zel", "Libvterm", "XtermJs"}) {
    const std::string prefix = std::string("BM_") + who;
    std::printf("%-36s %11s %17s\n", who, cell(rate(prefix + "PlainLines"), "%.1f").c_str(),
                cell(rate(prefix + "AddressedLines"), "%.1f").c_str());
  }
  for (const char* peer : {"Libvterm", "XtermJs"}) {
    const std::string prefix = std::string("BM_") + peer;
    std::printf("%-36s %11s %17s\n", (std::string("Zel / ") + peer).c_str(),
                cell(ratio(rate("BM_ZelPlainLines"), rate(prefix + "PlainLines")), "%.1fx").c_str(),
                cell(ratio(rate("BM_ZelAddressedLines"), rate(prefix + "AddressedLines")), "%.1fx")
                    .c_str());
  }
  std::printf("\nZel, VIP7800 form stream: %s MB/s (VT100 addressed lines in this run: %s MB/s)\n",
              cell(rate("BM_ZelVipForms"), "%.1f").c_str(),
              cell(rate("BM_ZelAddressedLines"), "%.1f").c_str());
  const auto slower = [&](const char* stream, const char* on) {
    const std::optional<double> off = rate(std::string("BM_Zel") + stream);
    const std::optional<double> with = rate(std::string("BM_Zel") + stream + on);
    return off && with && *off > 0 ? std::optional((1 - *with / *off) * 100) : std::nullopt;
  };
  for (const char* on : {"Kept", "KeptAndList"}) {
    std::printf("Scroll-back on, %s: plain lines %s MB/s (%s%% slower), addressed lines %s MB/s "
                "(%s%% slower)\n",
                std::string(on) == "Kept" ? "10,000 lines kept"
                                          : "10,000 lines kept and the scroll-back list collecting",
                cell(rate(std::string("BM_ZelPlainLines") + on), "%.1f").c_str(),
                cell(slower("PlainLines", on), "%.1f").c_str(),
                cell(rate(std::string("BM_ZelAddressedLines") + on), "%.1f").c_str(),
                cell(slower("AddressedLines", on), "%.1f").c_str());
  }
  std::printf("10,000 kept lines of 132 columns: %.1f MB of text, %.1f MB with colours\n",
              static_cast<double>(KeptLinesMemory(false)) / (1 << 20),
              static_cast<double>(KeptLinesMemory(true)) / (1 << 20));
  std::printf("xterm UTF-8 stream: Zel %s MB/s, libvterm %s MB/s, xterm.js %s MB/s; "
              "Zel / libvterm %s, Zel / xterm.js %s\n",
              cell(rate("BM_ZelXtermUtf8"), "%.1f").c_str(),
              cell(rate("BM_LibvtermXtermUtf8"), "%.1f").c_str(),
              cell(rate("BM_XtermJsXtermUtf8"), "%.1f").c_str(),
              cell(ratio(rate("BM_ZelXtermUtf8"), rate("BM_LibvtermXtermUtf8")), "%.1fx").c_str(),
              cell(ratio(rate("BM_ZelXtermUtf8"), rate("BM_XtermJsXtermUtf8")), "%.1fx").c_str());
}

}  // namespace

int main(int argc, char** argv) {
  // The repetitions of all benchmarks run interleaved in a random order, so that Zel and its
  // peers meet the same spells of a busy machine and their ratios hold from run to run.
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  const bool chosen = std::any_of(args.begin() + 1, args.end(), [](const char* arg) {
    return std::string_view(arg).starts_with("--benchmark_enable_random_interleaving");
  });
  if (!chosen) args.insert(args.begin() + 1, interleave.data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  signal(SIGPIPE, SIG_IGN);
  benchmark::RegisterBenchmark("BM_ZelPlainLines", BM_ZelPlainLines)->Apply(Repeated);
  benchmark::RegisterBenchmark("BM_ZelAddressedLines", BM_ZelAddressedLines)->Apply(Repeated);
  benchmark::RegisterBenchmark("BM_ZelVipForms", BM_ZelVipForms)->Apply(Repeated);
  benchmark::RegisterBenchmark("BM_ZelPlainLinesKept", BM_ZelPlainLinesKept)->Apply(Repeated);
  benchmark::RegisterBenchmark("BM_ZelAddressedLinesKept", BM_ZelAddressedLinesKept)
      ->Apply(Repeated);
  benchmark::RegisterBenchmark("BM_ZelPlainLinesKeptAndList", BM_ZelPlainLinesKeptAndList)
      ->Apply(Repeated);
  benchmark::RegisterBenchmark("BM_ZelAddressedLinesKeptAndList", BM_ZelAddressedLinesKeptAndList)
      ->Apply(Repeated);
  benchmark::RegisterBenchmark("BM_ZelXtermUtf8", BM_ZelXtermUtf8)->Apply(Repeated);
#ifdef ZEL_HAVE_LIBVTERM
  benchmark::RegisterBenchmark("BM_LibvtermXtermUtf8", BM_LibvtermXtermUtf8)->Apply(Repeated);
  benchmark::RegisterBenchmark("BM_LibvtermPlainLines", BM_LibvtermPlainLines)->Apply(Repeated);
  benchmark::RegisterBenchmark("BM_LibvtermAddressedLines", BM_LibvtermAddressedLines)
      ->Apply(Repeated);
#endif
  // node starts when an xterm.js benchmark first runs (not at all when a filter leaves them out).
  std::optional<XtermJsPeer> xtermJs;
  const auto peer = [&xtermJs]() -> XtermJsPeer& {
    if (!xtermJs) xtermJs.emplace();
    return *xtermJs;
  };
  benchmark::RegisterBenchmark("BM_XtermJsPlainLines", [&peer](benchmark::State& state) {
    RunXtermJs(state, peer(), "plain", PlainStream());
  })->Apply(Repeated)->UseManualTime();
  benchmark::RegisterBenchmark("BM_XtermJsAddressedLines", [&peer](benchmark::State& state) {
    RunXtermJs(state, peer(), "addressed", AddressedStream());
  })->Apply(Repeated)->UseManualTime();
  benchmark::RegisterBenchmark("BM_XtermJsXtermUtf8", [&peer](benchmark::State& state) {
    RunXtermJs(state, peer(), "utf8", Utf8Stream());
  })->Apply(Repeated)->UseManualTime();
  MedianKeeper reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintTable(reporter);
  benchmark::Shutdown();
  return 0;
}
