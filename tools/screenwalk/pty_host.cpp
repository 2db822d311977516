/*
 * Runs one program on a pseudo-terminal and joins it to a terminal that connects over loopback
 * TCP. The calls go in order: constructor, AcceptTerminal, StartProgram, then Stop, which the
 * destructor calls again. From StartProgram on, a relay thread copies bytes both ways while the
 * caller polls the output count, the time of the last output and the cursor answer. mutex_ guards
 * that time and the probe state; sendMutex_ keeps the two threads' writes to the terminal from
 * mixing.
 */
#include "pty_host.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zel::screenwalk {

namespace {

// A write may take only part of the bytes, so the loop goes on from where it stopped; an
// interrupting signal is no failure.
bool WriteAll(int fd, const char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t n = write(fd, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

PtyHost::PtyHost() {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  listen(listener_, 1);
  socklen_t length = sizeof address;
  // The port was left 0, so the kernel chose a free one; this reads it back for Port().
  getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
}

PtyHost::~PtyHost() {
  Stop();
  if (listener_ >= 0) close(listener_);
}

bool PtyHost::AcceptTerminal(int timeoutMs) {
  pollfd p{listener_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return false;
  client_ = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  if (client_ < 0) return false;
  const int one = 1;
  setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return true;
}

bool PtyHost::StartProgram(const ProgramSpec& spec) {
  if (client_ < 0 || spec.words.empty()) return false;
  if (!spec.log.empty()) log_ = std::fopen(spec.log.c_str(), "ab");
  winsize size{};
  size.ws_row = static_cast<unsigned short>(spec.lines);
  size.ws_col = static_cast<unsigned short>(spec.columns);
  termios modes{};
  int slave = -1;
  if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) return false;
  tcgetattr(slave, &modes);
  cfsetispeed(&modes, B38400);
  cfsetospeed(&modes, B38400);
  tcsetattr(slave, TCSANOW, &modes);
  fcntl(master_, F_SETFD, FD_CLOEXEC);

  std::vector<char*> argv;
  for (const std::string& word : spec.words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  child_ = fork();
  if (child_ == 0) {
    // TIOCSCTTY needs a session leader without a controlling terminal, so setsid comes first.
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    dup2(slave, STDERR_FILENO);
    if (slave > STDERR_FILENO) close(slave);
    // The program's environment is the walk's alone (and the paths it needs), so that a
    // walk shows the same wherever it runs.
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "/usr/bin:/bin";
    const std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "/";
    clearenv();
    setenv("PATH", path.c_str(), 1);
    setenv("HOME", home.c_str(), 1);
    setenv("SHELL", "/bin/sh", 1);
    // putenv keeps the pointer, not a copy: the strings in spec must last until execvp. A setting
    // here replaces a PATH, HOME or SHELL set above.
    for (const std::string& setting : spec.environment) putenv(const_cast<char*>(setting.c_str()));
    if (!spec.directory.empty() && chdir(spec.directory.c_str()) != 0) _exit(126);
    execvp(argv[0], argv.data());
    // Standard error is the pty by now, so this message shows on the terminal's screen.
    std::perror(argv[0]);
    _exit(127);
  }
  // While the parent held the slave open, the master would not report a hangup when the program
  // ends.
  close(slave);
  if (child_ < 0) return false;
  running_ = true;
  {
    const std::lock_guard lock(mutex_);
    lastOutput_ = Clock::now();
  }
  // Started last, because the relay uses client_, master_ and log_ without a lock.
  relay_ = std::thread([this] { Relay(); });
  return true;
}

void PtyHost::Stop() {
  stopping_ = true;
  if (child_ > 0) {
    kill(child_, SIGHUP);
    // Gives the program about a second (50 times 20 ms) to end after SIGHUP. Once waitpid has
    // reaped it, the kill with signal 0 below fails and SIGKILL is skipped.
    for (int i = 0; i < 50 && waitpid(child_, nullptr, WNOHANG) == 0; ++i) usleep(20000);
    if (kill(child_, 0) == 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    child_ = -1;
  }
  // The relay must be done before the descriptors and the log it uses are closed.
  if (relay_.joinable()) relay_.join();
  if (master_ >= 0) close(master_);
  master_ = -1;
  if (log_ != nullptr) std::fclose(log_);
  log_ = nullptr;
  if (client_ >= 0) {
    shutdown(client_, SHUT_RDWR);
    close(client_);
  }
  client_ = -1;
  running_ = false;
}

Clock::time_point PtyHost::LastOutput() const {
  const std::lock_guard lock(mutex_);
  return lastOutput_;
}

void PtyHost::RequestCursor() {
  {
    const std::lock_guard lock(mutex_);
    // Set before the request goes out, or a quick answer would reach the program as typed keys.
    probing_ = true;
    probeAnswer_.clear();
  }
  constexpr char kRequest[] = "\x1b[6n";
  SendToTerminal(kRequest, sizeof kRequest - 1);
}

std::optional<std::pair<int, int>> PtyHost::CursorAnswer() {
  const std::lock_guard lock(mutex_);
  if (probing_) return std::nullopt;
  int line = 0, column = 0;
  const std::size_t start = probeAnswer_.rfind("\x1b[");
  if (start == std::string::npos ||
      std::sscanf(probeAnswer_.c_str() + start, "\x1b[%d;%dR", &line, &column) != 2) {
    return std::nullopt;
  }
  return std::pair{line, column};
}

void PtyHost::ForgetCursorRequest() {
  const std::lock_guard lock(mutex_);
  probing_ = false;
}

bool PtyHost::SendToTerminal(const char* bytes, std::size_t count) {
  const std::lock_guard lock(sendMutex_);
  return WriteAll(client_, bytes, count);
}

void PtyHost::ForwardFromTerminal(const char* bytes, std::size_t count) {
  std::unique_lock lock(mutex_);
  if (probing_) {
    // The answer ends with its final byte R; what follows it is the user's again.
    std::size_t used = 0;
    // The answer may come in pieces, so probing_ stays set until the R. From ESC [5;23Rab, the
    // bytes ab go on to the program.
    while (used < count && probing_) {
      probeAnswer_ += bytes[used];
      if (bytes[used++] == 'R') {
        probing_ = false;
      }
    }
    bytes += used;
    count -= used;
  }
  // Writing to the pty can block, and LastOutput needs this mutex meanwhile.
  lock.unlock();
  if (count > 0 && master_ >= 0 && running_) WriteAll(master_, bytes, count);
}

void PtyHost::Relay() {
  char buffer[1 << 14];
  bool programOpen = true;
  while (!stopping_) {
    // poll skips a negative descriptor: after the program ends the relay still serves the
    // terminal, so a cursor request can be answered. The 50 ms limit lets it notice stopping_ when
    // nothing arrives.
    pollfd fds[2] = {{client_, POLLIN, 0}, {programOpen ? master_ : -1, POLLIN, 0}};
    if (poll(fds, 2, 50) < 0 && errno != EINTR) break;
    if ((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) {
        programOpen = false;
        running_ = false;
      } else {
        {
          const std::lock_guard lock(mutex_);
          // The time is stored before the count grows: Settle reads the count first, so when it
          // sees new output it also sees a fresh time.
          lastOutput_ = Clock::now();
        }
        outputCount_ += static_cast<std::uint64_t>(n);
        if (log_ != nullptr) std::fwrite(buffer, 1, static_cast<std::size_t>(n), log_);
        if (!SendToTerminal(buffer, static_cast<std::size_t>(n))) break;
      }
    }
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      const ssize_t n = recv(client_, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      ForwardFromTerminal(buffer, static_cast<std::size_t>(n));
    }
  }
  running_ = false;
}

}  // namespace zel::screenwalk
