// A host stream of 100 MB shown in a real terminal window, Zel beside alacritty, kitty and
// xterm. A loopback TCP host sends the stream and then asks for the cursor position; the time
// runs from the connection to the answer, which a terminal gives only once it has taken every
// byte before it. Zel runs in this process (its own objects over the Qt platform, a shown
// window, a raw TCP line); each peer runs this program in its relay mode, which copies between
// the host and the peer's terminal. Zel also shows the same stream over its local shell line
// ("zel-local"): cat of the stream on a pseudo-terminal, then the same question, the time
// running from the program's start to its end, which waits for the answer. Beside it, what
// the system's pseudo-terminal itself takes for the stream ("pty"): cat on a terminal whose
// other side a bare loop reads, no terminal drawing anything; the local shell line cannot be
// faster than that. The terminals take turns, each several times, and the median of each is
// reported.
//
//   zel_window_bench [--megabytes N] [--stream plain|addressed]
//                    [--only zel,zel-local,pty,alacritty,kitty,xterm] [--repetitions N]
//                    [--linger-ms N]
//
// Needs a display (DISPLAY); scripts/bench.sh starts one and installs the peers. alacritty and
// kitty draw with OpenGL, which under the virtual display is Mesa's software renderer.

#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/program_object.h"
#include "comm/port_types.h"
#include "platform/qt/qt_platform.h"
#include "support/loopback_listener.h"
#include "terminal_relay.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kAnswerTimeoutSeconds = 600;

struct Options {
  std::size_t megabytes = 100;
  std::string stream = "plain";
  std::string only;     // the terminals to time, by name, separated by commas; empty: all
  int repetitions = 3;
  int lingerMs = 0;  // Zel's window stays this long after the answer, for a screenshot
};

std::string Line78(std::size_t n) {
  std::string line;
  for (std::size_t i = 0; i < 78; ++i) line += static_cast<char>('!' + (n + i) % 94);
  return line;
}

// The same two streams as the receive-path benchmark.
std::string MakeStream(const Options& options) {
  const std::size_t bytes = options.megabytes << 20;
  std::string s;
  s.reserve(bytes + 200);
  for (std::size_t n = 0; s.size() < bytes; ++n) {
    const std::string text = Line78(n);
    if (options.stream == "addressed") {
      s += "\x1b[" + std::to_string(n % 24 + 1) + ";" + std::to_string(n % 7 + 1) + "H";
      s += "\x1b[1m" + text.substr(0, 20) + "\x1b[0m " + text.substr(20, 30);
      s += "\x1b[7m" + text.substr(50, 12) + "\x1b[0m\x1b[K";
    } else {
      s += text + "\r\n";
    }
  }
  return s;
}

// Sends the stream to the first client, asks for the cursor position and times the answer.
class TimedHost {
  zel::test::LoopbackListener listener_;  // first: the port comes from it

 public:
  explicit TimedHost(const std::string& stream) : port(listener_.port) {
    thread_ = std::thread([this, &stream] { Serve(stream); });
  }
  ~TimedHost() { thread_.join(); }
  TimedHost(const TimedHost&) = delete;
  TimedHost& operator=(const TimedHost&) = delete;

  bool Done() const { return done_.load(); }
  bool Answered() const { return answered_; }
  double Seconds() const { return seconds_; }
  const int port;

 private:
  void Serve(const std::string& stream) {
    const int client = accept(listener_.Fd(), nullptr, nullptr);
    if (client < 0) {
      done_ = true;
      return;
    }
    const Clock::time_point start = Clock::now();
    bool ok = SendAll(client, stream) && SendAll(client, "\x1b[6n");
    std::string answer;
    while (ok) {
      pollfd p{client, POLLIN, 0};
      if (poll(&p, 1, kAnswerTimeoutSeconds * 1000) <= 0) break;
      char buffer[256];
      const ssize_t n = recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      answer.append(buffer, static_cast<std::size_t>(n));
      if (answer.find('R') != std::string::npos) {
        answered_ = true;
        break;
      }
    }
    seconds_ = std::chrono::duration<double>(Clock::now() - start).count();
    close(client);
    done_ = true;
  }
  static bool SendAll(int fd, std::string_view bytes) {
    for (std::size_t sent = 0; sent < bytes.size();) {
      const ssize_t n = send(fd, bytes.data() + sent, std::min<std::size_t>(bytes.size() - sent, 1 << 16),
                             MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
    }
    return true;
  }

  std::thread thread_;
  std::atomic<bool> done_{false};
  bool answered_ = false;
  double seconds_ = 0;
};

// Zel's objects over the Qt platform, an 80 x 24 VT100 window on the display.
void PrepareZel(zel::Program& p) {
  p.window.Initialise();
  p.parts.InitialiseWindowModule();
  p.screen.SetTerminalSize(80, 24);
  p.parts.SetSessionDefaults();
  p.window.startMaximised = false;
  p.receive.emulation().SetTerminalType(zel::terminal_types::kVt100, false);
  p.screen.ApplyBufferSize();
}

// Zel on a raw TCP line to the timed host.
double RunZel(const std::string& stream, int lingerMs) {
  TimedHost host(stream);
  zel::QtPlatform qt(false);
  auto program = std::make_unique<zel::Program>(qt.platform, std::vector<std::string>{});
  zel::Program& p = *program;
  PrepareZel(p);
  p.lineSettings.currentPort = zel::kPortNetwork;
  p.lineSettings.hostName = "127.0.0.1";
  p.lineSettings.hostPort = host.port;
  if (!p.port.OpenWithDialogs()) {
    std::fprintf(stderr, "zel: no connection to the host\n");
    return -1;
  }
  while (!host.Done() && !p.mainLoop.SessionOver()) p.mainLoop.Cycle();
  const Clock::time_point lingerEnd = Clock::now() + std::chrono::milliseconds(lingerMs);
  while (Clock::now() < lingerEnd && !p.mainLoop.SessionOver()) p.mainLoop.Cycle();
  p.port.Close();
  return host.Answered() ? host.Seconds() : -1;
}

// Zel on its local shell line: the program writes the stream file as it is (the terminal
// raw, so that no byte is changed on the way), asks for the cursor position and ends once it
// has read the answer. The time runs from the start of the program to the end of the line.
double RunZelLocal(const std::string& streamFile) {
  zel::QtPlatform qt(false);
  auto program = std::make_unique<zel::Program>(qt.platform, std::vector<std::string>{});
  zel::Program& p = *program;
  PrepareZel(p);
  p.lineSettings.currentPort = zel::kPortLocal;
  p.lineSettings.localCommand =
      "stty raw -echo; cat '" + streamFile + "'; printf '\\033[6n'; head -c 1 >/dev/null";
  p.lineSettings.exitWhenPortClosed = true;
  const Clock::time_point start = Clock::now();
  if (!p.port.OpenWithDialogs()) {
    std::fprintf(stderr, "zel: the local shell line did not start\n");
    return -1;
  }
  const Clock::time_point deadline = start + std::chrono::seconds(kAnswerTimeoutSeconds);
  while (!p.mainLoop.SessionOver() && Clock::now() < deadline) p.mainLoop.Cycle();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const bool ended = p.session.endSession;
  p.port.Close();
  return ended ? seconds : -1;
}

// The pseudo-terminal alone: cat of the stream on a raw terminal, its other side read in
// blocks of 1 MiB until the end; the time from the start of cat to the end of its output.
double RunBarePty(const std::string& streamFile) {
  termios raw{};
  cfmakeraw(&raw);
  int master = -1;
  const Clock::time_point start = Clock::now();
  const pid_t child = forkpty(&master, nullptr, &raw, nullptr);
  if (child < 0) return -1;
  if (child == 0) {
    execlp("cat", "cat", streamFile.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::vector<char> buffer(std::size_t{1} << 20);
  while (read(master, buffer.data(), buffer.size()) > 0) {
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  close(master);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

// The stream in a file of its own, for cat.
class StreamFile {
 public:
  explicit StreamFile(const std::string& stream) {
    char name[] = "/tmp/zel-window-bench-XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    path = name;
    std::ofstream(path, std::ios::binary) << stream;
  }
  ~StreamFile() { unlink(path.c_str()); }
  StreamFile(const StreamFile&) = delete;
  StreamFile& operator=(const StreamFile&) = delete;
  std::string path;
};

// A peer terminal: the command that opens an 80 x 24 window of it running a program (the
// program's words follow), and what its environment needs.
struct Peer {
  const char* name;
  std::vector<std::string> command;
  bool softwareGl = false;  // draws with OpenGL: under the virtual display, Mesa's software one
};

const std::vector<Peer>& Peers() {
  static const std::vector<Peer> peers = {
      {"alacritty",
       {"alacritty", "--config-file", "/dev/null", "-o", "window.dimensions.columns=80", "-o",
        "window.dimensions.lines=24", "-e"},
       true},
      {"kitty",
       {"kitty", "--config", "NONE", "-o", "initial_window_width=80c", "-o",
        "initial_window_height=24c", "-o", "remember_window_size=no"},
       true},
      {"xterm", {"xterm", "-geometry", "80x24", "-e"}},
  };
  return peers;
}

bool Installed(const Peer& peer) {
  const std::string command = "command -v " + peer.command.front() + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// A peer: runs this program's relay inside its window.
double RunPeer(const Peer& peer, const std::string& stream, const char* self) {
  TimedHost host(stream);
  std::vector<std::string> words = peer.command;
  words.insert(words.end(), {self, "--relay", std::to_string(host.port)});
  const pid_t child = fork();
  if (child == 0) {
    if (peer.softwareGl) setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    // The peers' own messages (fonts, GL) are not the benchmark's.
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDERR_FILENO);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return host.Done() && host.Answered() ? host.Seconds() : -1;
}

double Median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void PrintFigure(const char* name, const std::vector<double>& seconds, double megabytes) {
  const double median = Median(seconds);
  std::printf("  %-10s %8.2f s  %8.1f MB/s  (", name, median,
              median > 0 ? megabytes / median : 0.0);
  for (std::size_t i = 0; i < seconds.size(); ++i) {
    std::printf("%s%.2f", i == 0 ? "" : " ", seconds[i]);
  }
  std::printf(")\n");
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    const bool hasValue = i + 1 < argc;
    if (word == "--relay" && hasValue) return zel::bench::RelayToHost(std::atoi(argv[i + 1]));
    if (word == "--megabytes" && hasValue) {
      options.megabytes = static_cast<std::size_t>(std::max(1, std::atoi(argv[++i])));
    } else if (word == "--stream" && hasValue) {
      options.stream = argv[++i];
    } else if (word == "--only" && hasValue) {
      options.only = argv[++i];
    } else if (word == "--repetitions" && hasValue) {
      options.repetitions = std::max(1, std::atoi(argv[++i]));
    } else if (word == "--linger-ms" && hasValue) {
      options.lingerMs = std::max(0, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr,
                   "usage: zel_window_bench [--megabytes N] [--stream plain|addressed] "
                   "[--only zel,zel-local,alacritty,kitty,xterm] [--repetitions N] "
                   "[--linger-ms N]\n");
      return 2;
    }
  }
  if (std::getenv("DISPLAY") == nullptr) {
    std::fprintf(stderr, "zel_window_bench: no DISPLAY; run it through scripts/bench.sh\n");
    return 2;
  }
  const auto wanted = [&](const std::string& name) {
    return options.only.empty() || ("," + options.only + ",").find("," + name + ",") !=
                                       std::string::npos;
  };
  std::vector<const Peer*> peers;
  for (const Peer& peer : Peers()) {
    if (!wanted(peer.name)) continue;
    if (Installed(peer)) {
      peers.push_back(&peer);
    } else {
      std::printf("  %s is not installed (scripts/bench.sh installs it)\n", peer.name);
    }
  }
  const bool withZel = wanted("zel");
  const bool withZelLocal = wanted("zel-local");
  const bool withBarePty = wanted("pty");
  const std::string stream = MakeStream(options);
  const StreamFile streamFile(stream);
  const double megabytes = static_cast<double>(stream.size()) / (1 << 20);
  std::printf("%zu MB, %s lines, shown in an 80 x 24 window; the median of %d runs each, the\n"
              "terminals in turn\n",
              stream.size() >> 20, options.stream.c_str(), options.repetitions);
  std::fflush(stdout);

  char name[] = "zel";
  char* qtArgv[] = {name, nullptr};
  int qtArgc = 1;
  QApplication app(qtArgc, qtArgv);
  QApplication::setQuitOnLastWindowClosed(false);
  std::vector<double> zel;
  std::vector<double> zelLocal;
  std::vector<double> barePty;
  std::vector<std::vector<double>> peerSeconds(peers.size());
  bool failed = false;
  for (int round = 0; round < options.repetitions; ++round) {
    // Zel and its peers take turns, so that a slower spell of a shared machine falls on all.
    if (withZel) {
      zel.push_back(RunZel(stream, options.lingerMs));
      failed = failed || zel.back() <= 0;
    }
    if (withZelLocal) {
      zelLocal.push_back(RunZelLocal(streamFile.path));
      failed = failed || zelLocal.back() <= 0;
    }
    if (withBarePty) {
      barePty.push_back(RunBarePty(streamFile.path));
      failed = failed || barePty.back() <= 0;
    }
    for (std::size_t i = 0; i < peers.size(); ++i) {
      peerSeconds[i].push_back(RunPeer(*peers[i], stream, argv[0]));
      failed = failed || peerSeconds[i].back() <= 0;
    }
  }
  if (withZel) PrintFigure("Zel", zel, megabytes);
  if (withZelLocal) PrintFigure("Zel local", zelLocal, megabytes);
  if (withBarePty) PrintFigure("pty alone", barePty, megabytes);
  for (std::size_t i = 0; i < peers.size(); ++i) {
    PrintFigure(peers[i]->name, peerSeconds[i], megabytes);
  }
  const double zelMedian = Median(zel);
  const double localMedian = Median(zelLocal);
  const double ptyMedian = Median(barePty);
  // The local shell line is to stay within a fifth of the raw TCP line's time; the
  // pseudo-terminal alone says how much of its time is the system's own.
  const auto ratio = [](const char* what, double mine, double theirs) {
    if (mine <= 0 || theirs <= 0) return;
    std::printf("  Zel's local shell line takes %.2f times %s (%s)\n", mine / theirs, what,
                mine / theirs <= 1.2 ? "within 20 %" : "more than 20 % above it");
  };
  ratio("the raw TCP line's time", localMedian, zelMedian);
  ratio("the time of the pty alone", localMedian, ptyMedian);
  for (std::size_t i = 0; i < peers.size(); ++i) {
    const double peerMedian = Median(peerSeconds[i]);
    if (zelMedian > 0 && peerMedian > 0) {
      std::printf("  Zel is %.1f times as fast as %s\n", peerMedian / zelMedian, peers[i]->name);
    }
  }
  std::fflush(stdout);
  return failed ? 1 : 0;
}
