// Receiving a 50 MB host stream over loopback TCP through the port layer's read loop
// (Port_Available, then Port_ReadChar byte by byte), on the real platform: the toolkit's event
// loop, socket notifiers and port events. Raw TCP and Telnet (no commands in the stream).
// And a Telnet negotiation burst: 100,000 requests answered, and the text after them read;
// the target is well under a second.
// And a 10 MB text file moved by the file transfer without Ack (and Fast, which leaves out
// its pauses) over loopback, both ways, beside the raw stream: the target is at least half
// the raw stream's bytes per second.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>

#include <poll.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "comm/port_layer.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_files.h"
#include "platform/qt/qt_line_devices.h"
#include "platform/qt/qt_window_system.h"
#include "platform/qt/steady_clock.h"
#include "support/loopback_listener.h"
#include "print/national_tables.h"
#include "print/printing.h"
#include "script/action_commands.h"
#include "support/redirecting_devices.h"
#include "support/temporary_directory.h"
#include "terminal/dialog_runner.h"
#include "terminal/screen_buffer.h"
#include "terminal/string_resources.h"
#include "terminal/terminal_window.h"
#include "transfer/file_transfer.h"
#include "transfer/transfer_links.h"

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

constexpr std::size_t kTransferBytes = 10u * 1000 * 1000;

// Lines of 80 bytes with their LF, 10 MB in all.
std::string TransferText() {
  std::string text;
  text.reserve(kTransferBytes);
  for (std::size_t line = 0; text.size() < kTransferBytes; ++line) {
    std::string row = "record " + std::to_string(line) + " ";
    for (std::size_t i = row.size(); i < 79; ++i) {
      row.push_back(static_cast<char>('a' + (i + line) % 26));
    }
    text += row + "\n";
  }
  text.resize(kTransferBytes - 1);
  return text + "\n";
}

// A loopback host for the transfer: it sends the text as records and the end record, or reads
// what the PC sends until the end record has come.
class TransferHost {
 public:
  TransferHost(bool hostSends, const std::string& text) : port(listener_.port) {
    thread_ = std::thread([this, hostSends, &text] {
      const int client = accept(listener_.Fd(), nullptr, nullptr);
      if (client < 0) return;
      if (hostSends) {
        std::string records;
        records.reserve(text.size() + 16);
        for (const char c : text) records.push_back(c == '\n' ? '\r' : c);
        records += "!F\r";
        for (std::size_t sent = 0; sent < records.size();) {
          const ssize_t n =
              send(client, records.data() + sent, records.size() - sent, MSG_NOSIGNAL);
          if (n <= 0) break;
          sent += static_cast<std::size_t>(n);
        }
        done = true;
      } else {
        std::vector<char> buffer(65536);
        std::string tail = "   ";  // the last three bytes received
        for (;;) {
          const ssize_t n = recv(client, buffer.data(), buffer.size(), 0);
          if (n <= 0) break;
          received += static_cast<std::size_t>(n);
          for (ssize_t i = std::max<ssize_t>(0, n - 3); i < n; ++i) {
            tail = tail.substr(1) + buffer[static_cast<std::size_t>(i)];
          }
          if (tail == "!F\r") break;
        }
        done = true;
      }
      // The PC closes the connection.
      char byte = 0;
      while (recv(client, &byte, 1, 0) > 0) {
      }
      close(client);
    });
  }
  ~TransferHost() { thread_.join(); }

 private:
  zel::test::LoopbackListener listener_;

 public:
  const int port;
  std::atomic<bool> done{false};
  std::atomic<std::size_t> received{0};

 private:
  std::thread thread_;
};

// The port layer as the transfer's line, its queued events taken whenever it asks what waits
// (as the program's adapter does, without the IPC channel).
class PortTransferLine final : public zel::transfer::TransferLine {
 public:
  PortTransferLine(zel::PortLayer& port, zel::TerminalWindow& window)
      : port_(port), window_(window) {}
  int Available() override {
    TakeEvents();
    return port_.Available();
  }
  void TakeEvents() override {
    while (window_.EventsQueued() > 0) port_.DoUser();
  }
  int ReadChar(std::uint8_t* byte) override { return port_.ReadChar(byte); }
  std::span<const std::uint8_t> PeekRun() override { return port_.PeekRun(); }
  void TakeRun(std::size_t count) override { port_.TakeRun(count); }
  void WriteChar(std::uint8_t byte) override { port_.WriteChar(byte); }
  void WriteBytes(std::span<const std::uint8_t> bytes) override {
    port_.WriteString(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  void Flush() override { port_.Flush(); }
  void StreamOutput(bool on) override { port_.SetBulkSendBuffer(on ? 256 * 1024 : 0); }
  std::size_t OutputQueued() const override { return port_.OutputQueued(); }
  bool LineXon() const override { return false; }

 private:
  zel::PortLayer& port_;
  zel::TerminalWindow& window_;
};

struct QuietSession final : zel::transfer::TransferSession {
  void ShowErrorWindow(const std::string& text, int) override { errors += text + "\n"; }
  void SaveCursor() override {}
  void RestoreCursor() override {}
  void WriteOnScreen(const std::string&) override {}
  std::string errors;
};

struct NoPrinter final : zel::DownloadPrinter {
  void StartHostPrint() override {}
  void PrintRecord(std::string_view) override {}
  void EndPrintJob() override {}
};

void BM_TransferFile(benchmark::State& state) {
  const bool upload = state.range(0) != 0;
  const std::string text = TransferText();
  for (auto _ : state) {
    state.PauseTiming();
    zel::test::TemporaryDirectory here{zel::test::TemporaryDirectory::Enter::Yes};
    if (upload) std::ofstream("x.txt", std::ios::binary) << text;
    TransferHost host(!upload, text);
    zel::QtWindowSystem windows(true);
    zel::SteadyClock clock;
    zel::ScreenBuffer screen;
    zel::TerminalWindow window(screen, windows, clock);
    zel::QtLineDevices lines(windows);
    zel::QtDialogs dialogs(true);
    zel::QtFiles files;
    NoPortDialogs portDialogs;
    zel::LineSettings settings;
    settings.currentPort = zel::kPortNetwork;
    settings.hostName = "127.0.0.1";
    settings.hostPort = host.port;
    auto owned = std::make_unique<zel::PortLayer>(window, clock, dialogs, lines, portDialogs,
                                                  settings);
    zel::PortLayer& port = *owned;
    if (!port.OpenWithDialogs()) {
      state.SkipWithError("no connection");
      break;
    }
    zel::DialogRunner runner(dialogs, windows);
    zel::StringResources strings;
    zel::NationalTables tables(strings, windows, runner);
    PortTransferLine line(port, window);
    QuietSession session;
    NoPrinter printer;
    auto transfer = std::make_unique<zel::transfer::FileTransfer>(zel::transfer::TransferParts{
        window, clock, line, session, tables, runner, files, printer, nullptr, nullptr});
    state.ResumeTiming();

    if (upload) {
      transfer->SendFile(zel::ParseActionCommand("RF x.txt"), zel::LineOrigin::Host);
      // What the line still holds goes out as the host takes it.
      while (!host.done) {
        port.DoUser();
        port.ServiceLine();
        window.WaitForMessage(10);
      }
    } else {
      transfer->ReceiveFile(zel::ParseActionCommand("SF x.txt"), zel::WriteRule::AsNamed);
    }

    state.PauseTiming();
    const bool complete = transfer->LastEnd() == zel::transfer::TransferEnd::Complete;
    const bool same = upload ? host.received == text.size() + 3
                             : std::filesystem::file_size("x.txt") == text.size();
    port.Close();
    if (!complete || !same) {
      state.SkipWithError(("the file did not arrive whole: " + session.errors).c_str());
      break;
    }
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTransferBytes));
}
BENCHMARK(BM_TransferFile)
    ->ArgName("upload")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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
