// Receiving a 50 MB host stream over loopback TCP through the port layer's read loop
// (Port_Available, then Port_ReadChar byte by byte), on the real platform: the toolkit's event
// loop, socket notifiers and port events. Raw TCP and Telnet (no commands in the stream).
// And a Telnet negotiation burst: 100,000 requests answered, and the text after them read;
// the target is well under a second.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>

#include <poll.h>

#include <atomic>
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

// The sender stops after exactly this many bytes and the reader counts up to the same number, so
// both loops must go on using this one constant.
constexpr std::size_t kStreamBytes = 50u * 1000 * 1000;

// A loopback host that sends the stream to the first client and closes.
class StreamHost {
 public:
  // The listener is declared before the port and the thread, so the port number is known and the
  // socket is listening before the thread starts to accept.
  StreamHost() : port(listener_.port) {
    sender_ = std::thread([this] {
      const int client = accept(listener_.Fd(), nullptr, nullptr);
      if (client < 0) return;
      std::vector<char> block(64 * 1024);
      // Only the letters A to Z are sent, so Telnet finds nothing to take out and the reader
      // receives the same count in both modes.
      for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>('A' + i % 26);
      for (std::size_t sent = 0; sent < kStreamBytes;) {
        // The last block is cut to fit: 762 full blocks of 65,536 bytes make 49,938,432, which
        // leaves 61,568. A short send starts again at the top of the block, since only the total
        // counts.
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

constexpr int kBurstRequests = 100000;

// A Telnet host that sends a burst of requests for an option the terminal refuses (each is
// answered anew), then "END", and reads the answers meanwhile until all have come.
class BurstHost {
 public:
  // One thread both sends and reads. If it sent the whole burst first, unread answers could fill
  // the socket buffers until neither side could go on.
  BurstHost() : port(listener_.port) {
    thread_ = std::thread([this] {
      const int client = accept(listener_.Fd(), nullptr, nullptr);
      if (client < 0) return;
      std::string burst;
      for (int i = 0; i < kBurstRequests; ++i) burst += "\xff\xfd\xc8";
      burst += "END";
      // An answer is as long as a request, three bytes, so 300,000 bytes are due.
      const std::size_t expected = 3u * kBurstRequests;
      std::size_t sent = 0;
      std::vector<char> buffer(65536);
      while (answers < expected) {
        // Room to write is asked for only while some of the burst is left; after that a writable
        // socket would end every poll at once and the loop would spin.
        pollfd p{client, static_cast<short>(POLLIN | (sent < burst.size() ? POLLOUT : 0)), 0};
        // Five seconds without any progress end the exchange; the count of answers is then short,
        // which the benchmark checks.
        if (poll(&p, 1, 5000) <= 0) break;
        if ((p.revents & POLLOUT) != 0) {
          const ssize_t n = send(client, burst.data() + sent,
                                 std::min<std::size_t>(burst.size() - sent, 65536),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
          // A send that fails moves nothing forward; the next round tries the same bytes again.
          if (n > 0) sent += static_cast<std::size_t>(n);
        }
        if ((p.revents & POLLIN) != 0) {
          const ssize_t n = recv(client, buffer.data(), buffer.size(), MSG_DONTWAIT);
          if (n <= 0) break;
          answers += static_cast<std::size_t>(n);
        }
      }
      done = true;
      close(client);
    });
  }
  ~BurstHost() { thread_.join(); }

 private:
  zel::test::LoopbackListener listener_;

 public:
  const int port;
  // Counts bytes, not answers. The benchmark reads it from another thread, hence the atomic.
  std::atomic<std::size_t> answers{0};
  std::atomic<bool> done{false};

 private:
  std::thread thread_;
};

// Refuses whatever it is asked, so the connection has to come from the settings alone and no run
// waits for a user.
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
    // This number is all that tells the two modes apart. The devices get the host's real port
    // either way, so a setting of 23 still ends at the loopback listener.
    settings.hostPort = telnet ? 23 : host.port;
    // On the heap, as in the program, rather than beside the loop's own variables.
    auto owned = std::make_unique<zel::PortLayer>(window, clock, dialogs, devices, portDialogs,
                                                  settings);
    zel::PortLayer& port = *owned;
    if (!port.OpenWithDialogs()) {
      state.SkipWithError("no connection");
      // SkipWithError only marks the run as failed; the loop has to be left explicitly.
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
        // Leaves only the inner loop: the byte is not counted, and the outer loop asks again what
        // is available.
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
// Real time is reported because the sender runs in another thread and the reader also waits, which
// this thread's CPU time would not show.
BENCHMARK(BM_ReceiveHostStream)
    ->ArgName("telnet")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_AnswerNegotiationBurst(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    BurstHost host;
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
    settings.hostPort = 23;
    auto owned = std::make_unique<zel::PortLayer>(window, clock, dialogs, devices, portDialogs,
                                                  settings);
    zel::PortLayer& port = *owned;
    if (!port.OpenWithDialogs()) {
      state.SkipWithError("no connection");
      break;
    }
    state.ResumeTiming();

    // The main cycle's work on the line: events, the bytes waiting, the line service.
    std::string tail;
    // Both conditions are needed: the text can be read before the host has all its answers, and
    // the host can be done while the text is still unread.
    while (!host.done || tail != "END") {
      port.DoUser();
      const int n = port.Available();
      for (int i = 0; i < n; ++i) {
        std::uint8_t byte = 0;
        if (port.ReadChar(&byte) != zel::kPortOk) break;
        // Keeps the last three non-zero bytes: "xEN" and then "D" make "xEND", cut to "END". A
        // zero byte is passed over, so it cannot push a letter out.
        if (byte != 0) tail = (tail + static_cast<char>(byte)).substr(tail.size() >= 3 ? 1 : 0);
      }
      port.ServiceLine();
      // The host's thread sets its flag without telling the window, so the wait is kept short to
      // test it again soon.
      if (n == 0) window.WaitForMessage(10);
    }

    state.PauseTiming();
    // The host also reports done after giving up, so only the exact count, 300,000 bytes, proves
    // the burst was answered.
    if (host.answers != 3u * kBurstRequests) state.SkipWithError("answers missing");
    port.Close();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AnswerNegotiationBurst)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Has to come before the QApplication, which picks its platform when constructed. A value
  // already set is kept.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Qt sees only the program's name, which leaves the benchmark options for Initialize.
  // QApplication keeps a reference to this count, so it must outlive the application object.
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
