// zel-testhost: listens on a loopback port and plays a trace to the one client that connects,
// as raw TCP or as a Telnet server that offers options. See README.md beside this file.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "trace.h"

namespace {

using zel::testhost::TraceCommand;
using Clock = std::chrono::steady_clock;

// A send that fails in mid-trace also ends with kExitExpectation, and an unreadable or malformed
// trace with kExitUsage. kExitNetwork covers listening and accepting, including a later accept
// command.
constexpr int kExitOk = 0;
constexpr int kExitExpectation = 1;
constexpr int kExitUsage = 2;
constexpr int kExitNetwork = 3;

// The decoder takes the whole range kWill to kDont (251 to 254) as commands followed by one option
// byte, so 252 is covered without a name of its own.
constexpr unsigned char kIac = 255, kDont = 254, kDo = 253, kWill = 251, kSb = 250,
                        kSe = 240;

struct Options {
  bool telnet = false;
  int port = 0;
  int acceptTimeoutMs = 10000;
  int receiveBuffer = 0;  // SO_RCVBUF of the connections (0: the system's)
  bool verbose = false;
  std::string tracePath;
};

// Makes bytes readable in messages: ESC, A, CR becomes \x1BA\r. Quotes and backslashes are escaped
// too, so the result can stand between quotes.
std::string Printable(const std::string& bytes) {
  std::string out;
  for (const unsigned char c : bytes) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\\' || c == '"') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 32 || c >= 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// A passed deadline gives 0 and not a negative number, which poll would take as waiting without
// end. Fractions are cut off, so less than one millisecond left already counts as expired.
int RemainingMs(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

// The Telnet commands in what the client sends: removed from the data, their answers noted.
class TelnetDecoder {
 public:
  // The state lives between calls, so a command split over two reads is still recognised. The
  // bytes 255 251 1 65 add only the 65 to data.
  void Feed(unsigned char byte, std::string* data) {
    switch (state_) {
      case State::Data:
        if (byte == kIac) {
          state_ = State::Iac;
        } else {
          data->push_back(static_cast<char>(byte));
        }
        return;
      case State::Iac:
        // A doubled 255 is how Telnet sends one data byte 255, so exactly one is kept.
        if (byte == kIac) {
          data->push_back(static_cast<char>(byte));
          state_ = State::Data;
        } else if (byte >= kWill && byte <= kDont) {
          state_ = State::Option;
        } else if (byte == kSb) {
          state_ = State::Sub;
        } else {
          // Other commands consist of two bytes and end here.
          state_ = State::Data;
        }
        return;
      case State::Option:
        // The option number is the last byte of the command and is dropped with it.
        state_ = State::Data;
        return;
      case State::Sub:
        if (byte == kIac) state_ = State::SubIac;
        return;
      case State::SubIac:
        // Only 255 240 ends the subnegotiation. Any other byte after 255, such as the second half
        // of a doubled 255, belongs to its content and is skipped.
        state_ = byte == kSe ? State::Data : State::Sub;
        return;
    }
  }

 private:
  enum class State { Data, Iac, Option, Sub, SubIac };
  State state_ = State::Data;
};

// Holds the listener and at most one client connection. Bytes are read only in TakeIn, which the
// sending and waiting methods reach through poll; it fills raw_ and data_, and the expectations
// consume them. Listen has to succeed before Accept.
class Host {
 public:
  explicit Host(const Options& options) : options_(options) {}

  bool Listen() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) return Fail("socket");
    const int on = 1;
    // Lets a new run bind the same port while connections of an earlier run still linger in the
    // system.
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Set before listening, so that every accepted connection has it from its start: a host
    // that stops reading then makes the client's sends block after little data.
    if (options_.receiveBuffer > 0) {
      setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &options_.receiveBuffer,
                 sizeof options_.receiveBuffer);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(options_.port));
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      return Fail("bind");
    }
    if (listen(listener_, 4) != 0) return Fail("listen");
    // With port 0 the system picks the port in bind, so the real number has to be asked for before
    // it is printed.
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    std::printf("%d\n", ntohs(address.sin_port));
    // Standard output to a pipe is buffered in full, so a program waiting to read the port would
    // get nothing without the flush.
    std::fflush(stdout);
    return true;
  }

  bool Accept() {
    // The earlier connection is ended first. A client that connects again meanwhile waits in the
    // listen queue and is picked up below.
    EndConnection();
    pollfd p{listener_, POLLIN, 0};
    if (poll(&p, 1, options_.acceptTimeoutMs) != 1) {
      std::fprintf(stderr, "zel-testhost: no connection within %d ms\n", options_.acceptTimeoutMs);
      return false;
    }
    client_ = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client_ < 0) return Fail("accept");
    // Nothing of the earlier connection may remain: old bytes could meet a new expectation, and a
    // decoder left inside a command would swallow the first new data.
    peerClosed_ = false;
    writeClosed_ = false;
    raw_.clear();
    data_.clear();
    decoder_ = TelnetDecoder();
    Log("connection accepted");
    if (options_.telnet) {
      // Four offers of three bytes each: WILL for options 1 and 3, DO for 24 and 31. The client's
      // answers are dropped from data_ and can be checked only in raw_.
      const std::string offers = {static_cast<char>(kIac), static_cast<char>(kWill), 1,
                                  static_cast<char>(kIac), static_cast<char>(kWill), 3,
                                  static_cast<char>(kIac), static_cast<char>(kDo),   24,
                                  static_cast<char>(kIac), static_cast<char>(kDo),   31};
      return Send(offers);
    }
    return true;
  }

  // Sends all bytes, taking in what the client sends meanwhile.
  bool Send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      if (client_ < 0 || writeClosed_) return false;
      // send may take only part of the bytes, so the loop goes on from sent. MSG_NOSIGNAL turns a
      // broken connection into an error return; otherwise SIGPIPE would end the process.
      const ssize_t n =
          send(client_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        sent += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && errno != EAGAIN && errno != EINTR) {
        std::fprintf(stderr, "zel-testhost: send: %s\n", std::strerror(errno));
        return false;
      }
      // Reading while waiting to write prevents a deadlock in which both sides are blocked on full
      // buffers. After the client has closed, POLLIN would be ready at once every time and make
      // this loop spin, so it is left out.
      pollfd p{client_, static_cast<short>(POLLOUT | (peerClosed_ ? 0 : POLLIN)), 0};
      poll(&p, 1, 1000);
      if ((p.revents & POLLIN) != 0) TakeIn();
    }
    return true;
  }

  // Waits until text is in what the client sent (raw: Telnet commands included).
  bool Expect(const std::string& text, bool rawBytes, int timeoutMs) {
    // Both buffers get the same input but are consumed separately: a match in one leaves the other
    // as it is.
    std::string& seen = rawBytes ? raw_ : data_;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      const std::size_t at = seen.find(text);
      if (at != std::string::npos) {
        // Everything up to the end of the match goes, so the next expectation looks only at what
        // follows. With "login: ok" received, expecting "login" leaves ": ok".
        seen.erase(0, at + text.size());
        return true;
      }
      // Checked only after the search, so text that arrived before the client closed or the time
      // ran out still counts.
      if (client_ < 0 || peerClosed_ || RemainingMs(deadline) == 0) {
        // At most the last 400 received bytes are shown, which keeps the message short after a
        // flood.
        std::fprintf(stderr, "zel-testhost: \"%s\" not received%s; received \"%s\"\n",
                     Printable(text).c_str(), peerClosed_ ? " before the client closed" : "",
                     Printable(seen.substr(seen.size() > 400 ? seen.size() - 400 : 0)).c_str());
        return false;
      }
      PumpFor(RemainingMs(deadline));
    }
  }

  // Waits until text has come count times more (raw bytes, Telnet commands included).
  bool ExpectCount(const std::string& text, long count, int timeoutMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    long left = count;
    for (;;) {
      std::size_t from = 0;
      // Matches do not overlap: "aaa" holds "aa" once. The search stops at the wanted count, so
      // later matches stay for the next command.
      for (std::size_t at = raw_.find(text); left > 0 && at != std::string::npos;
           at = raw_.find(text, from)) {
        from = at + text.size();
        --left;
      }
      // Only the part up to the last match is erased. The rest stays, since it may hold the start
      // of a text whose end comes with the next read.
      raw_.erase(0, from);
      if (left == 0) return true;
      if (client_ < 0 || peerClosed_ || RemainingMs(deadline) == 0) {
        std::fprintf(stderr, "zel-testhost: \"%s\" came %ld of %ld times%s\n",
                     Printable(text).c_str(), count - left, count,
                     peerClosed_ ? " before the client closed" : "");
        return false;
      }
      PumpFor(RemainingMs(deadline));
    }
  }

  // Reads nothing for ms: what the client sends meanwhile waits in the system's buffers.
  void StopReading(long ms) {
    // poll without descriptors just sleeps; the loop is there because a signal can end it early.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (RemainingMs(deadline) > 0) poll(nullptr, 0, RemainingMs(deadline));
  }

  // Ends the current connection, then for ms accepts every connection that comes and
  // closes it at once; false when more than limit came (limit -1: any number).
  bool CloseEach(long ms, long limit) {
    // Closed without the wait for the client that EndConnection makes, so the time below starts at
    // once.
    if (client_ >= 0) {
      ::close(client_);
      client_ = -1;
    }
    long connections = 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (RemainingMs(deadline) > 0) {
      pollfd p{listener_, POLLIN, 0};
      // A timeout or an interrupted poll goes back to the loop condition, which decides whether
      // time is left.
      if (poll(&p, 1, RemainingMs(deadline)) != 1) continue;
      const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      ::close(client);
      ++connections;
    }
    Log("closed " + std::to_string(connections) + " connections at once");
    // Judged after the whole time has passed: with limit 2, two connections pass and three fail.
    if (limit >= 0 && connections > limit) {
      std::fprintf(stderr, "zel-testhost: %ld connections in %ld ms, more than %ld\n",
                   connections, ms, limit);
      return false;
    }
    return true;
  }

  // Unlike StopReading this goes on reading, so the client's sends do not block and the bytes are
  // there for later expectations.
  void Wait(long ms) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (RemainingMs(deadline) > 0) {
      // The socket of a closed client is ready for reading at once, which would turn the wait into
      // a busy loop, so the time is slept instead.
      if (client_ < 0 || peerClosed_) {
        poll(nullptr, 0, RemainingMs(deadline));
      } else {
        PumpFor(RemainingMs(deadline));
      }
    }
  }

  // Ends only the sending direction. What the client still sends can be read and expected, while a
  // later Send of any bytes fails on writeClosed_.
  void Close() {
    if (client_ >= 0 && !writeClosed_) shutdown(client_, SHUT_WR);
    writeClosed_ = true;
  }

  void Reset() {
    if (client_ < 0) return;
    // Lingering switched on with a time of zero makes close drop the connection with a reset
    // instead of the normal end of stream.
    const linger abort{1, 0};
    setsockopt(client_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    ::close(client_);
    // Later sends and expectations see that there is no connection, and EndConnection returns
    // without doing anything.
    client_ = -1;
  }

  // A clean end: the client sees the end of the stream and may close its side first.
  void EndConnection() {
    if (client_ < 0) return;
    Close();
    // The client gets up to one second to close its side, and what it sends meanwhile is still
    // taken in.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(1000);
    while (!peerClosed_ && RemainingMs(deadline) > 0) PumpFor(RemainingMs(deadline));
    ::close(client_);
    client_ = -1;
    writeClosed_ = false;
  }

  // Goes to stderr, because the reader of stdout expects the port number there.
  void Log(const std::string& text) const {
    if (options_.verbose) std::fprintf(stderr, "zel-testhost: %s\n", text.c_str());
  }

 private:
  // Returns false so that callers can report and leave in one statement. It has to come right
  // after the failed call, before errno changes.
  bool Fail(const char* what) {
    std::fprintf(stderr, "zel-testhost: %s: %s\n", what, std::strerror(errno));
    return false;
  }

  // Returns at the first input, often long before ms has passed, so callers loop on their own
  // deadline.
  void PumpFor(int ms) {
    pollfd p{client_, POLLIN, 0};
    if (poll(&p, 1, ms) == 1) TakeIn();
  }

  // Reads until nothing is waiting and stores each byte twice: as it came in raw_, and through the
  // decoder in data_. The decoder runs without --telnet as well.
  void TakeIn() {
    char buffer[65536];
    for (;;) {
      const ssize_t n = recv(client_, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) {
        raw_.append(buffer, static_cast<std::size_t>(n));
        for (ssize_t i = 0; i < n; ++i) {
          decoder_.Feed(static_cast<unsigned char>(buffer[i]), &data_);
        }
        continue;
      }
      // Zero bytes mean the client ended its stream; errno counts only for a negative result.
      // Errors such as a reset are treated as a close too, while an interrupted read is left to
      // the next poll.
      if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        if (!peerClosed_) Log("client closed");
        peerClosed_ = true;
      }
      return;
    }
  }

  // Only a reference, so the options have to outlive the host; main declares them first.
  const Options& options_;
  int listener_ = -1;
  int client_ = -1;
  // Says that no more input will come. Sending may still work, since the client may have closed
  // only its own direction.
  bool peerClosed_ = false;
  bool writeClosed_ = false;
  std::string raw_;
  std::string data_;
  TelnetDecoder decoder_;
};

int Usage() {
  std::fputs(
      "usage: zel-testhost [--telnet] [--port N] [--accept-timeout MS] [--receive-buffer BYTES]\n"
      "                    [--verbose] TRACE\n"
      "Listens on 127.0.0.1:N (0: any free port, printed as the first line on stdout) and\n"
      "plays TRACE to the client; exits 1 when an expectation fails.\n",
      stderr);
  return kExitUsage;
}

// An option that lacks its value falls through to the last branch because of its dash and is
// refused, as is a second trace path.
bool ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--telnet") {
      options->telnet = true;
    } else if (arg == "--verbose") {
      options->verbose = true;
    } else if (arg == "--port" && hasValue) {
      options->port = std::atoi(argv[++i]);
    } else if (arg == "--accept-timeout" && hasValue) {
      options->acceptTimeoutMs = std::atoi(argv[++i]);
    } else if (arg == "--receive-buffer" && hasValue) {
      options->receiveBuffer = std::atoi(argv[++i]);
    } else if (!arg.empty() && arg[0] != '-' && options->tracePath.empty()) {
      options->tracePath = arg;
    } else {
      return false;
    }
  }
  return !options->tracePath.empty() && options->port >= 0 && options->port <= 65535;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) return Usage();
  std::ifstream file(options.tracePath, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "zel-testhost: cannot read %s\n", options.tracePath.c_str());
    return kExitUsage;
  }
  std::stringstream text;
  text << file.rdbuf();
  std::vector<TraceCommand> commands;
  std::string error;
  // The whole trace is parsed before the port is opened, so a mistake in it shows up before any
  // client connects.
  if (!zel::testhost::ParseTrace(text.str(), &commands, &error)) {
    std::fprintf(stderr, "zel-testhost: %s: %s\n", options.tracePath.c_str(), error.c_str());
    return kExitUsage;
  }

  Host host(options);
  if (!host.Listen() || !host.Accept()) return kExitNetwork;
  for (const TraceCommand& command : commands) {
    host.Log("line " + std::to_string(command.line));
    // Only Send and Repeat clear this; the expectations return directly with their own message.
    bool ok = true;
    switch (command.kind) {
      case TraceCommand::Kind::Send:
        ok = host.Send(command.text);
        break;
      case TraceCommand::Kind::Repeat: {
        // Sent in large pieces, so that a flood is fast.
        std::string piece;
        long left = command.count;
        while (ok && left > 0) {
          // A text of 10 bytes gives 65536 / 11 = 5957 copies a piece, so 10000 repeats go out as
          // 5957 and 4043. The + 1 avoids a division by zero for an empty text, and the minimum of
          // 1 keeps the loop moving for texts longer than a piece.
          const long n = std::min<long>(left, std::max<long>(1, 65536 / static_cast<long>(
                                                                   command.text.size() + 1)));
          piece.clear();
          for (long i = 0; i < n; ++i) piece += command.text;
          ok = host.Send(piece);
          left -= n;
        }
        break;
      }
      case TraceCommand::Kind::Expect:
      case TraceCommand::Kind::ExpectRaw:
        if (!host.Expect(command.text, command.kind == TraceCommand::Kind::ExpectRaw,
                         command.timeoutMs)) {
          std::fprintf(stderr, "zel-testhost: line %d: expectation failed\n", command.line);
          return kExitExpectation;
        }
        break;
      case TraceCommand::Kind::ExpectCount:
        if (!host.ExpectCount(command.text, command.count, command.timeoutMs)) {
          std::fprintf(stderr, "zel-testhost: line %d: expectation failed\n", command.line);
          return kExitExpectation;
        }
        break;
      case TraceCommand::Kind::Wait:
        host.Wait(command.count);
        break;
      case TraceCommand::Kind::StopReading:
        host.StopReading(command.count);
        break;
      case TraceCommand::Kind::CloseEach:
        if (!host.CloseEach(command.count, command.limit)) {
          std::fprintf(stderr, "zel-testhost: line %d: expectation failed\n", command.line);
          return kExitExpectation;
        }
        break;
      case TraceCommand::Kind::Close:
        host.Close();
        break;
      case TraceCommand::Kind::Reset:
        host.Reset();
        break;
      case TraceCommand::Kind::Accept:
        // This also ends the current connection, so a trace needs no close before it.
        if (!host.Accept()) return kExitNetwork;
        break;
    }
    if (!ok) {
      std::fprintf(stderr, "zel-testhost: line %d: the connection is gone\n", command.line);
      return kExitExpectation;
    }
  }
  host.EndConnection();
  return kExitOk;
}
