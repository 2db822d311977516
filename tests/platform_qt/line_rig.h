#pragma once

// The port layer on the real platform (Qt event loop, system clock, POSIX lines) with the
// pieces the line tests share: a receive loop like the main cycle's, the scripted test host
// as a child process, and a redirection of the Telnet port to the host's loopback port.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/fake_lines.h"
#include "support/fixed_telnet_terminal.h"
#include "support/fake_platform.h"
#include "support/redirecting_devices.h"
#include "comm/port_layer.h"
#include "comm/telnet.h"
#include "platform/qt/qt_line_devices.h"
#include "platform/qt/qt_window_system.h"
#include "platform/qt/steady_clock.h"
#include "terminal/screen_buffer.h"
#include "terminal/terminal_window.h"

extern char** environ;

namespace zel::test {

// The zel-testhost program playing a trace; the first line it prints is its port.
class TestHost {
 public:
  // options: more of the host's command-line options ("--receive-buffer", "4096").
  TestHost(const std::string& trace, bool telnet, const std::vector<std::string>& options = {}) {
    char dir[] = "/tmp/zel-testhost-XXXXXX";
    dir_ = mkdtemp(dir);
    const std::string tracePath = dir_ + "/host.trace";
    std::ofstream(tracePath, std::ios::binary) << trace;
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args = {ZEL_TESTHOST_PATH, "--accept-timeout", "15000"};
    if (telnet) args.push_back("--telnet");
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(tracePath);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, ZEL_TESTHOST_PATH, &actions, nullptr, argv.data(), environ) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string line;
    pollfd p{out[0], POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, 5000) == 1 && read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);
    close(out[0]);
    port = line.empty() ? 0 : std::stoi(line);
  }
  ~TestHost() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    std::remove((dir_ + "/host.trace").c_str());
    rmdir(dir_.c_str());
  }
  // The host's exit status once it has ended (within timeoutMs), -1 when it had to be killed.
  int Finish(int timeoutMs, const std::function<void()>& pump) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      pump();
    }
    return -1;
  }
  int port = 0;

 private:
  std::string dir_;
  pid_t pid_ = -1;
};

// The port layer over the Qt platform, its dialogs answered by fakes and its files kept in
// memory.
struct QtPortRig {
  // The host's closing ends the session unless a test asks for reconnection: a host that has
  // played its trace and gone would otherwise be reconnected to, and refuse.
  explicit QtPortRig(int telnetPort = 23) : redirect(lines, telnetPort) {
    port.SetListener(&listener);
    port.SetTelnetTerminal(&terminal);
    settings.exitWhenPortClosed = true;
  }

  // One pass of a main cycle: events, the bytes waiting, the line service; an idle pass waits
  // up to idleWaitMs for the next message (0: takes what the toolkit holds, without waiting).
  void Cycle(int idleWaitMs = 20) {
    window.PumpPending();
    port.DoUser();
    const int n = port.Available();
    for (int i = 0; i < n; ++i) {
      std::uint8_t byte = 0;
      if (port.ReadChar(&byte) != kPortOk) break;
      received.push_back(static_cast<char>(byte));
    }
    port.ServiceLine();
    if (n == 0) window.WaitForMessage(idleWaitMs);
  }

  // Cycles until done() or timeoutMs; the answer of done().
  bool RunUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      Cycle();
    }
    return true;
  }

  // The received bytes without the zeros the Telnet layer leaves for consumed bytes.
  std::string Data() const {
    std::string out;
    for (const char c : received) {
      if (c != 0) out.push_back(c);
    }
    return out;
  }

  bool OpenNetwork(int hostPort) {
    settings.currentPort = kPortNetwork;
    settings.hostName = "127.0.0.1";
    settings.hostPort = hostPort;
    return port.OpenWithDialogs();
  }

  QtWindowSystem windows{true};
  SteadyClock clock;
  ScreenBuffer screen;
  TerminalWindow window{screen, windows, clock};
  QtLineDevices lines{windows};
  RedirectingDevices redirect;
  FakeDialogs dialogs;
  FakePortDialogs portDialogs;
  LineSettings settings;
  RecordingPortListener listener;
  FixedTelnetTerminal terminal;
  PortLayer port{window,   clock, dialogs, redirect, portDialogs, settings,
                 [](const std::string&) { return std::unique_ptr<std::ostream>(); }};
  std::string received;
};

}  // namespace zel::test
