// zelxfer: the host's half of Zel's file transfer, for Linux and other Unix hosts. Run in a
// shell on the host inside a Zel session; see README.md beside this file, or --help.
//
// Builds on its own on a host: c++ -O2 -o zelxfer main.cpp host_transfer.cpp

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "host_transfer.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kCtrlC = 3;
constexpr int kCtrlD = 4;
constexpr int kEsc = 27;

const char kUsage[] =
    "usage: zelxfer send [options] HOSTFILE [PCFILE]     the host's file to the PC\n"
    "       zelxfer receive [options] HOSTFILE [PCFILE]  the PC's file to the host\n"
    "       zelxfer serve                                answers Zel's \"Send file to host\"\n"
    "                                                    and \"Receive a file from host\"\n"
    "options:\n"
    "  -b, --binary   byte for byte, any file (block mode in hex)\n"
    "  -H, --hex      each line in hex\n"
    "  -D, --dbsl     the PC doubles every backslash (for hosts that need it)\n"
    "  --no-ack       no checksum exchange after each record\n"
    "  --no-xon       no DLE handshake\n"
    "  --slow         the PC keeps its pauses (a host that cannot keep up)\n"
    "  --timeout S    seconds to wait for the PC (default 15)\n"
    "PCFILE is a name relative to Zel's working folder; it defaults to HOSTFILE's own name.\n"
    "Run it in the shell Zel is connected to; the line is in raw mode while it runs.\n";

// The terminal in raw mode while the transfer runs, and as it was afterwards.
class RawTerminal {
 public:
  explicit RawTerminal(int fd) : fd_(fd) {
    if (::tcgetattr(fd_, &saved_) != 0) return;
    termios raw = saved_;
    raw.c_iflag &= static_cast<tcflag_t>(
        ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY));
    raw.c_oflag &= static_cast<tcflag_t>(~OPOST);
    raw.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL | ICANON | ISIG | IEXTEN));
    raw.c_cflag &= static_cast<tcflag_t>(~(CSIZE | PARENB));
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    active_ = ::tcsetattr(fd_, TCSAFLUSH, &raw) == 0;
  }
  ~RawTerminal() { Restore(); }
  void Restore() {
    if (active_) ::tcsetattr(fd_, TCSADRAIN, &saved_);
    active_ = false;
  }

 private:
  int fd_;
  termios saved_{};
  bool active_ = false;
};

class TerminalChannel final : public zelxfer::Channel {
 public:
  TerminalChannel(int in, int out) : in_(in), out_(out) {}
  int ReadByte(int timeoutMs) override {
    if (pos_ < fill_) return buffer_[pos_++];
    pollfd p{in_, POLLIN, 0};
    for (;;) {
      const int ready = ::poll(&p, 1, timeoutMs);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return ready == 0 ? kTimedOut : kClosed;
      const ssize_t n = ::read(in_, buffer_, sizeof buffer_);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) return kClosed;
      pos_ = 1;
      fill_ = static_cast<std::size_t>(n);
      return buffer_[0];
    }
  }
  bool Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t n = ::write(out_, bytes.data(), bytes.size());
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

 private:
  int in_;
  int out_;
  unsigned char buffer_[65536];
  std::size_t pos_ = 0;
  std::size_t fill_ = 0;
};

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

int Report(const zelxfer::Outcome& outcome, const std::string& what) {
  if (outcome.result == zelxfer::Result::Ok) {
    std::fprintf(stderr, "zelxfer: %s: %ld records, %lld bytes\n", what.c_str(), outcome.records,
                 outcome.bytes);
    return kExitOk;
  }
  std::fprintf(stderr, "zelxfer: %s: %s\n", what.c_str(), outcome.message.c_str());
  return kExitFailed;
}

// Waits for a start string of Zel's local keys or menu; false when the user typed Ctrl-C or
// Ctrl-D, or the line ended.
bool NextStartString(zelxfer::Channel& line, std::string* text) {
  for (;;) {
    int byte = line.ReadByte(-1);
    if (byte < 0 || byte == kCtrlC || byte == kCtrlD) return false;
    if (byte != kEsc) continue;
    text->clear();
    while ((byte = line.ReadByte(5000)) >= 0 && byte != '\r' && text->size() < 300) {
      if (byte != 0 && byte != '\n') text->push_back(static_cast<char>(byte));
    }
    if (byte < 0) return false;
    return true;
  }
}

int Serve(zelxfer::Channel& line, RawTerminal& terminal, const zelxfer::Limits& limits) {
  std::vector<std::string> done;
  std::string text;
  int status = kExitOk;
  while (NextStartString(line, &text)) {
    const std::optional<zelxfer::StartRequest> request = zelxfer::ParseStartString(text);
    if (!request) continue;
    const zelxfer::Outcome outcome =
        request->pcSends ? zelxfer::ReceiveFile(line, request->name, request->name,
                                                request->options, zelxfer::Mode::Served, limits)
                         : zelxfer::SendFile(line, request->name, request->name,
                                             request->options, zelxfer::Mode::Served, limits);
    if (outcome.result != zelxfer::Result::Ok && !request->pcSends) {
      line.Write("!!\r");  // Zel waits for records that will not come
    }
    done.push_back((request->pcSends ? "received " : "sent ") + request->name + ": " +
                   (outcome.result == zelxfer::Result::Ok ? "ok" : outcome.message));
    if (outcome.result != zelxfer::Result::Ok) status = kExitFailed;
  }
  terminal.Restore();
  for (const std::string& entry : done) std::fprintf(stderr, "zelxfer: %s\n", entry.c_str());
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-?") {
    std::fputs(kUsage, args.empty() ? stderr : stdout);
    return args.empty() ? kExitUsage : kExitOk;
  }
  const std::string verb = args[0];
  zelxfer::Options options;
  zelxfer::Limits limits;
  std::vector<std::string> names;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-b" || a == "--binary") {
      options.binary = true;
    } else if (a == "-H" || a == "--hex") {
      options.hex = true;
    } else if (a == "-D" || a == "--dbsl") {
      options.dbsl = true;
    } else if (a == "--no-ack") {
      options.ack = false;
    } else if (a == "--no-xon") {
      options.xon = false;
    } else if (a == "--slow") {
      options.fast = false;
    } else if (a == "--timeout" && i + 1 < args.size()) {
      const int seconds = std::atoi(args[++i].c_str());
      if (seconds <= 0) {
        std::fputs(kUsage, stderr);
        return kExitUsage;
      }
      limits.firstMs = limits.nextMs = seconds * 1000;
    } else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "zelxfer: unknown option %s\n%s", a.c_str(), kUsage);
      return kExitUsage;
    } else {
      names.push_back(a);
    }
  }
  const bool serve = verb == "serve";
  if ((!serve && verb != "send" && verb != "receive") || (serve && !names.empty()) ||
      (!serve && (names.empty() || names.size() > 2))) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  if (!serve && names.size() == 1) names.push_back(BaseName(names[0]));
  if (!serve && (names[1].find(' ') != std::string::npos || names[1].size() > 40)) {
    std::fprintf(stderr,
                 "zelxfer: the PC file name must have no blank and 40 characters at most\n");
    return kExitUsage;
  }
  ::signal(SIGPIPE, SIG_IGN);
  TerminalChannel line(STDIN_FILENO, STDOUT_FILENO);
  RawTerminal terminal(STDIN_FILENO);
  if (serve) return Serve(line, terminal, limits);
  const zelxfer::Outcome outcome =
      verb == "send"
          ? zelxfer::SendFile(line, names[0], names[1], options, zelxfer::Mode::HostStarted,
                              limits)
          : zelxfer::ReceiveFile(line, names[0], names[1], options, zelxfer::Mode::HostStarted,
                                 limits);
  terminal.Restore();
  return Report(outcome, verb + " " + names[0]);
}
