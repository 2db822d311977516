#pragma once

// Debian's inetutils telnetd on a loopback connection, started as inetd would start it.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "support/loopback_listener.h"

extern char** environ;

namespace zel::test {

inline constexpr const char* kTelnetd = "/usr/sbin/telnetd";

class TelnetdSession {
 public:
  TelnetdSession() : port(listener_.port) {}
  ~TelnetdSession() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // True when a connection waits to be accepted.
  bool Waiting() const {
    pollfd p{listener_.Fd(), POLLIN, 0};
    return poll(&p, 1, 0) == 1;
  }
  // Accepts Zel's connection (waiting for it up to 5 s) and starts telnetd on it, its shell
  // /bin/sh.
  bool Start() {
    pollfd p{listener_.Fd(), POLLIN, 0};
    if (poll(&p, 1, 5000) != 1) return false;
    const int connection = accept(listener_.Fd(), nullptr, nullptr);
    if (connection < 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, connection, 0);
    posix_spawn_file_actions_adddup2(&actions, connection, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string program = kTelnetd;
    std::string noHostInfo = "-h";
    std::string exec = "-E";
    std::string shell = "/bin/sh";
    char* argv[] = {program.data(), noHostInfo.data(), exec.data(), shell.data(), nullptr};
    const bool started = posix_spawn(&pid_, kTelnetd, &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(connection);
    return started;
  }

 private:
  LoopbackListener listener_;
  pid_t pid_ = -1;

 public:
  const int port;
};

}  // namespace zel::test
