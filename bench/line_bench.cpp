// Receiving a 50 MB host stream over loopback TCP through the port layer's read loop
// (Port_Available, then Port_ReadChar byte by byte), on the real platform: the toolkit's event
// loop, socket notifiers and port events. Raw TCP and Telnet (no commands in the stream).

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "comm/port_layer.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_line_devices.h"
#include "platform/qt/qt_window_system.h"
#include "platform/qt/steady_clock.h"
#include "support/loopback_listener.h"
#include "support/redirecting_devices.h"
#include "terminal/screen_buffer.h"
#include "terminal/terminal_window.h"

namespace {

constexpr std::size_t kStreamBytes = 50u * 1000 * 1000;

// A loopback host that sends the stream to the first client and closes.
class StreamHost {
 public:
  StreamHost() : port(listener_.port) {
    sender_ = std::thread([this] {
      const int client = accept(listener_.Fd(), nullptr, nullptr);
      if (client < 0) return;
      std::vector<char> block(64 * 1024);
      for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>('A' + i % 26);
      for (std::size_t sent = 0; sent < kStreamBytes;) {
        const std::size_t n = std::min(block.size(), kStreamBytes - sent);
        const ssize_t done = send(client, block.data(), n, MSG_NOSIGNAL);
        if (done <= 0) break;
        sent += static_cast<std::size_t>(done);
      }
      close(client);
    });
  }
  ~StreamHost() { sender_.join(); }

 private:
  zel::test::LoopbackListener listener_;

 public:
  const int port;

 private:
  std::thread sender_;
};

struct NoPortDialogs final : zel::PortDialogs {
  int SelectPort() override { return kCancelButton; }
  bool AskHostAndPort(std::string*, std::string*) override { return false; }
};

void BM_ReceiveHostStream(benchmark::State& state) {
  const bool telnet = state.range(0) != 0;
  std::uint64_t checksum = 0;
  for (auto _ : state) {
    state.PauseTiming();
    StreamHost host;
    zel::QtWindowSystem windows(true);
    zel::SteadyClock clock;
    zel::ScreenBuffer screen;
    zel::TerminalWindow window(screen, windows, clock);
    zel::QtLineDevices lines(windows);
    zel::test::RedirectingDevices devices(lines, host.port);
    zel::QtDialogs dialogs(true);
    NoPortDialogs portDialogs;
    zel::LineSettings settings;
    settings.currentPort = zel::kPortNetwork;
    settings.hostName = "127.0.0.1";
    settings.hostPort = telnet ? 23 : host.port;
    // On the heap, as in the program, rather than beside the loop's own variables.
    auto owned = std::make_unique<zel::PortLayer>(window, clock, dialogs, devices, portDialogs,
                                                  settings);
    zel::PortLayer& port = *owned;
    if (!port.OpenWithDialogs()) {
      state.SkipWithError("no connection");
      break;
    }
    state.ResumeTiming();

    std::size_t received = 0;
    while (received < kStreamBytes) {
      port.DoUser();
      const int n = port.Available();
      if (n == 0) {
        window.WaitForMessage(100);
        continue;
      }
      for (int i = 0; i < n; ++i) {
        std::uint8_t byte = 0;
        if (port.ReadChar(&byte) != zel::kPortOk) break;
        checksum += byte;
        ++received;
      }
    }

    state.PauseTiming();
    port.Close();
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(checksum);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kStreamBytes));
}
BENCHMARK(BM_ReceiveHostStream)
    ->ArgName("telnet")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
