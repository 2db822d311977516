// zel-gcoshost: a small demo host that speaks to a VIP7800 in FORM state, to a DKU7102, to a
// Videotex terminal or to a 5250 behind its gateway, over a loopback TCP port or a serial
// device. See README.md beside this file.

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include "dialogue.h"
#include "readable.h"
#include "terminal_input.h"

namespace {

using zel::gcoshost::Describe;
using zel::gcoshost::HostOutput;
using zel::gcoshost::Readable;
using zel::gcoshost::TerminalFamily;
using zel::gcoshost::TerminalInput;
using zel::gcoshost::TerminalMessage;
using Clock = std::chrono::steady_clock;

// Scripts can tell the outcomes apart: 2 for wrong options or a settings file that cannot be
// written, 3 for a port, device or connection that fails or stays silent.
constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;
constexpr int kExitLine = 3;

struct Options {
  TerminalFamily family = TerminalFamily::Vip7800;
  int port = 0;
  bool pty = false;
  std::string device;
  bool once = false;
  int acceptTimeoutMs = -1;  // -1: wait for ever
  int answerTimeoutMs = 2000;
  std::string zelSettings;
  int verbose = 0;
  int unlockDelayMs = 0;  // VIP: how long the keyboard stays locked after a form is sent
};

// The VIP7800's keyboard unlock, with which every form ends.
constexpr std::string_view kVipUnlock = "\x1b[W";

// Writes to stderr, because stdout carries the port or device name for whoever started the host.
class Log {
 public:
  explicit Log(int level) : level_(level) {}
  void Line(const std::string& text) const { std::fprintf(stderr, "zel-gcoshost: %s\n", text.c_str()); }
  void Verbose(const std::string& text) const {
    if (level_ >= 1) Line(text);
  }
  void VeryVerbose(const std::string& text) const {
    if (level_ >= 2) Line(text);
  }

 private:
  int level_;
};

// Clipped at 0 because poll takes a negative time as no limit. The cast to int fits, since
// ParseNumber allows no wait above 86,400,000 ms.
int RemainingMs(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

// One open line to a terminal: a TCP connection or a serial device.
class Line {
 public:
  // Holds the descriptor without owning it: there is no destructor, and the callers close it after
  // the last use.
  Line(int fd, bool socket) : fd_(fd), socket_(socket) {}

  bool Write(const std::string& bytes) const {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      // One call may take only part of the bytes: if 2000 of 3000 go out, the next call starts at
      // offset 2000. MSG_NOSIGNAL turns a closed connection into an error return instead of a
      // SIGPIPE.
      const ssize_t n = socket_ ? send(fd_, bytes.data() + sent, bytes.size() - sent,
                                       MSG_NOSIGNAL)
                                : write(fd_, bytes.data() + sent, bytes.size() - sent);
      if (n > 0) {
        sent += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
      // A full output buffer or an interrupted call is no failure. The loop waits up to a second
      // for room and tries again, however often that is needed.
      pollfd p{fd_, POLLOUT, 0};
      poll(&p, 1, 1000);
    }
    return true;
  }

  // 1: bytes read; 0: nothing within ms; -1: the line is gone.
  int Read(int ms, std::string* bytes) const {
    pollfd p{fd_, POLLIN, 0};
    const int ready = poll(&p, 1, ms);
    if (ready == 0) return 0;
    // An interrupted wait counts as nothing received, so 0 can come back before ms is over. Serve
    // therefore looks at its deadline again before it calls OnTimeout.
    if (ready < 0) return errno == EINTR ? 0 : -1;
    char buffer[4096];
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n > 0) {
      bytes->assign(buffer, static_cast<std::size_t>(n));
      return 1;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
    return -1;
  }

  int fd() const { return fd_; }
  bool socket() const { return socket_; }

 private:
  int fd_;
  bool socket_;
};

// Runs one session on the line until the dialogue signs off or the line is gone.
void Serve(const Line& line, const Options& options, zel::gcoshost::OrderBook& orders,
           const Log& log) {
  TerminalInput input(options.family);
  auto dialogue = zel::gcoshost::MakeDialogue(options.family, orders, options.answerTimeoutMs);
  bool waiting = false;
  Clock::time_point deadline;
  bool closing = false;

  auto send = [&](std::string_view bytes) {
    if (bytes.empty() || closing) return;
    log.Verbose("sent " + std::to_string(bytes.size()) + " bytes");
    log.VeryVerbose("sent: " + Readable(bytes));
    if (!line.Write(std::string(bytes))) {
      log.Verbose("the line is gone while sending");
      closing = true;
    }
  };
  auto apply = [&](const HostOutput& out) {
    for (const std::string& note : out.notes) log.Verbose("host: " + note);
    std::string_view bytes = out.bytes;
    const bool slowUnlock = options.family == TerminalFamily::Vip7800 &&
                            options.unlockDelayMs > 0 && bytes.ends_with(kVipUnlock);
    if (slowUnlock) bytes.remove_suffix(kVipUnlock.size());
    send(bytes);
    if (slowUnlock) {
      // A busy host: the form stands on the screen with the keyboard locked for a while; what
      // the terminal sends meanwhile is read afterwards.
      const Clock::time_point until =
          Clock::now() + std::chrono::milliseconds(options.unlockDelayMs);
      pollfd p{line.fd(), POLLIN, 0};
      if (poll(&p, 1, RemainingMs(until)) == 1) {
        log.Verbose("host: the terminal sends while its keyboard is locked");
      }
      poll(nullptr, 0, RemainingMs(until));
      log.Verbose("host: unlocks the keyboard");
      send(kVipUnlock);
    }
    if (out.waitMs >= 0) {
      waiting = true;
      deadline = Clock::now() + std::chrono::milliseconds(out.waitMs);
    } else if (out.waitMs == HostOutput::kNoWait) {
      waiting = false;
    }
    if (out.close) closing = true;
  };

  HostOutput start;
  dialogue->Start(&start);
  apply(start);
  std::vector<TerminalMessage> messages;
  while (!closing) {
    std::string bytes;
    const int got = line.Read(waiting ? RemainingMs(deadline) : -1, &bytes);
    if (got < 0) {
      log.Verbose("the terminal closed the line");
      return;
    }
    if (got == 0) {
      if (waiting && RemainingMs(deadline) == 0) {
        waiting = false;
        HostOutput out;
        dialogue->OnTimeout(&out);
        apply(out);
      }
      continue;
    }
    log.Verbose("received: " + Readable(bytes));
    messages.clear();
    input.Feed(bytes, &messages);
    for (const TerminalMessage& message : messages) {
      log.Verbose("message: " + Describe(message));
      HostOutput out;
      dialogue->OnMessage(message, &out);
      apply(out);
      if (closing) break;
    }
  }
}

// A clean end of a TCP session: the terminal sees the end of the stream after every byte.
void EndConnection(int fd) {
  // Closing a socket with unread input can make TCP reset the connection and lose the last screen.
  // So only the sending side is shut first, and input is read and thrown away until the terminal
  // closes too, for one second at most.
  shutdown(fd, SHUT_WR);
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(1000);
  char buffer[1024];
  while (RemainingMs(deadline) > 0) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, RemainingMs(deadline)) != 1) break;
    if (read(fd, buffer, sizeof buffer) <= 0) break;
  }
  close(fd);
}

// The terminal type Zel is to be (its settings' TERM), with the screen size and colours it
// shows best in.
std::string ZelTerminalSettings(TerminalFamily family) {
  switch (family) {
    case TerminalFamily::Vip7800: return "TERM\r\n2\r\n";
    case TerminalFamily::Dku7102: return "TERM\r\n4\r\n";
    // The 40-column page, white on black.
    case TerminalFamily::Videotex:
      return "TERM\r\n8\r\nSCRSIZE\r\n24\r\n40\r\nC\r\n16777215\r\n0\r\n";
    // Green on black.
    case TerminalFamily::Ibm5250: return "TERM\r\n10\r\nC\r\n65280\r\n0\r\n";
  }
  return {};
}

bool WriteZelSettings(const Options& options, int port, const Log& log) {
  std::ofstream file(options.zelSettings, std::ios::binary | std::ios::trunc);
  // The first line is the line speed (index 7: 9600 baud).
  file << "7\r\n" << ZelTerminalSettings(options.family);
  if (port > 0) {
    file << "PORTNET\r\nNETHOST\r\n127.0.0.1\r\nNETPORT\r\n" << port << "\r\n";
  } else {
    file << "PORT1\r\n";
  }
  file.close();
  if (!file) {
    log.Line("cannot write " + options.zelSettings);
    return false;
  }
  return true;
}

int RunNetwork(const Options& options, const Log& log) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) {
    log.Line(std::string("socket: ") + std::strerror(errno));
    return kExitLine;
  }
  const int on = 1;
  // Lets the host be started again on the same port while old connections are still in TIME_WAIT.
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(options.port));
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 4) != 0) {
    log.Line("port " + std::to_string(options.port) + ": " + std::strerror(errno));
    return kExitLine;
  }
  socklen_t length = sizeof address;
  // With port 0 the system has picked the port in bind, and this is how the host learns the number
  // to print and to write into the settings.
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  const int port = ntohs(address.sin_port);
  // The socket is listening and the settings are written before the port is printed, so a script
  // that waits for that line can connect at once.
  if (!options.zelSettings.empty() && !WriteZelSettings(options, port, log)) return kExitUsage;
  std::printf("%d\n", port);
  std::fflush(stdout);

  // Outside the loop, so the order numbers go on from one session to the next.
  zel::gcoshost::OrderBook orders;
  for (;;) {
    pollfd p{listener, POLLIN, 0};
    if (poll(&p, 1, options.acceptTimeoutMs) != 1) {
      log.Line("no connection within " + std::to_string(options.acceptTimeoutMs) + " ms");
      return kExitLine;
    }
    const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    log.Verbose("connection accepted");
    Serve(Line(client, true), options, orders, log);
    EndConnection(client);
    log.Verbose("session ended");
    if (options.once) return kExitOk;
  }
}

bool MakeRaw(int fd) {
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) return false;
  // Raw mode stops the driver from echoing, editing lines or translating bytes, which would garble
  // the control sequences. CLOCAL ignores the modem lines and CREAD enables the receiver; the line
  // speed stays as it was.
  cfmakeraw(&settings);
  settings.c_cflag |= CLOCAL | CREAD;
  return tcsetattr(fd, TCSANOW, &settings) == 0;
}

int RunDevice(const Options& options, const Log& log) {
  int fd = -1;
  int keptOpen = -1;  // the host's own hold on the pty's terminal side, so it never hangs up
  std::string name = options.device;
  if (options.pty) {
    fd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 || grantpt(fd) != 0 || unlockpt(fd) != 0 || ptsname(fd) == nullptr) {
      log.Line(std::string("pseudo-terminal: ") + std::strerror(errno));
      return kExitLine;
    }
    // Copied into a string at once, as ptsname returns a buffer that a later call may overwrite.
    name = ptsname(fd);
    keptOpen = open(name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (keptOpen < 0 || !MakeRaw(keptOpen)) {
      log.Line(name + ": " + std::strerror(errno));
      return kExitLine;
    }
  } else {
    fd = open(name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 || !MakeRaw(fd)) {
      log.Line(name + ": " + std::strerror(errno));
      return kExitLine;
    }
  }
  if (!options.zelSettings.empty() && !WriteZelSettings(options, 0, log)) return kExitUsage;
  std::printf("%s\n", name.c_str());
  std::fflush(stdout);

  zel::gcoshost::OrderBook orders;
  const Line line(fd, false);
  for (;;) {
    // A serial line has no connection: a session starts with the terminal's first byte.
    std::string first;
    const int got = line.Read(options.acceptTimeoutMs, &first);
    if (got < 0) {
      log.Line(name + ": the line is gone");
      return kExitLine;
    }
    if (got == 0) {
      if (options.acceptTimeoutMs < 0) continue;
      log.Line("nothing from the terminal within " + std::to_string(options.acceptTimeoutMs) +
               " ms");
      return kExitLine;
    }
    // These first bytes only wake the host and are logged; Serve starts with the dialogue's own
    // opening request.
    log.Verbose("session started by " + Readable(first));
    Serve(line, options, orders, log);
    log.Verbose("session ended");
    if (options.once) break;
  }
  // A pseudo-terminal drops what its other side has not read yet when it is closed: the
  // terminal gets a moment to take the last screen.
  tcdrain(fd);
  poll(nullptr, 0, 1000);
  if (keptOpen >= 0) close(keptOpen);
  close(fd);
  return kExitOk;
}

int Usage() {
  std::fputs(
      "usage: zel-gcoshost [--vip7800 | --dku7102 | --videotex | --5250]\n"
      "                    [--port N | --pty | --device PATH]\n"
      "                    [--once] [--accept-timeout MS] [--answer-timeout MS]\n"
      "                    [--zel-settings FILE] [--unlock-delay MS] [--verbose [--verbose]]\n"
      "A demo host for Zel's GCOS terminals: a sign-on, a menu, an order-entry form\n"
      "(VIP7800 in FORM state) or a DKU7102 page; a Videotex page of mosaic art, or a 5250\n"
      "sign-on and menu. Listens on 127.0.0.1:N (0: any free port) or opens a serial\n"
      "device; the port or device is the first line on stdout.\n",
      stderr);
  return kExitUsage;
}

// Takes a whole decimal number from -1 to 86,400,000, a day in milliseconds. Text such as 12x or
// an empty string fails and leaves value unchanged. -1 is let through because it means no limit
// for --accept-timeout.
bool ParseNumber(const char* text, int* value) {
  char* end = nullptr;
  const long number = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || number < -1 || number > 86'400'000) return false;
  *value = static_cast<int>(number);
  return true;
}

bool ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--vip7800") {
      options->family = TerminalFamily::Vip7800;
    } else if (arg == "--dku7102") {
      options->family = TerminalFamily::Dku7102;
    } else if (arg == "--videotex") {
      options->family = TerminalFamily::Videotex;
    } else if (arg == "--5250") {
      options->family = TerminalFamily::Ibm5250;
    } else if (arg == "--pty") {
      options->pty = true;
    } else if (arg == "--once") {
      options->once = true;
    } else if (arg == "--verbose" || arg == "-v") {
      ++options->verbose;
    } else if (arg == "--port" && hasValue) {
      if (!ParseNumber(argv[++i], &options->port)) return false;
    } else if (arg == "--device" && hasValue) {
      options->device = argv[++i];
    } else if (arg == "--accept-timeout" && hasValue) {
      if (!ParseNumber(argv[++i], &options->acceptTimeoutMs)) return false;
    } else if (arg == "--answer-timeout" && hasValue) {
      if (!ParseNumber(argv[++i], &options->answerTimeoutMs)) return false;
    } else if (arg == "--unlock-delay" && hasValue) {
      if (!ParseNumber(argv[++i], &options->unlockDelayMs)) return false;
    } else if (arg == "--zel-settings" && hasValue) {
      options->zelSettings = argv[++i];
    } else {
      return false;
    }
  }
  return options->port >= 0 && options->port <= 65535 && options->answerTimeoutMs >= 0 &&
         !(options->pty && !options->device.empty());
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) return Usage();
  // MSG_NOSIGNAL covers only send; with the signal ignored, a plain write to a broken pipe also
  // returns an error instead of ending the process.
  std::signal(SIGPIPE, SIG_IGN);
  const Log log(options.verbose);
  if (options.pty || !options.device.empty()) return RunDevice(options, log);
  return RunNetwork(options, log);
}
