#pragma once

// A host program started on the client's connection, as inetd starts a server: a loopback
// listener accepts the connection and the program gets it as its standard input and output
// (its errors go to a file of the test's, or nowhere).

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/loopback_listener.h"

extern char** environ;

namespace zel::test {

class SpawnedHost {
 public:
  SpawnedHost() : port(listener_.port) {}
  ~SpawnedHost() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  SpawnedHost(const SpawnedHost&) = delete;
  SpawnedHost& operator=(const SpawnedHost&) = delete;

  // True when a connection waits to be accepted.
  bool Waiting() const {
    pollfd p{listener_.Fd(), POLLIN, 0};
    return poll(&p, 1, 0) == 1;
  }
  // Accepts the client's connection (within 5 s) and starts the program on it, in folder
  // when one is given, its standard error into errors (or /dev/null).
  bool Start(const std::vector<std::string>& argv, const std::string& folder = {},
             const std::string& errors = "/dev/null") {
    pollfd p{listener_.Fd(), POLLIN, 0};
    if (poll(&p, 1, 5000) != 1) return false;
    const int connection = accept(listener_.Fd(), nullptr, nullptr);
    if (connection < 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, connection, 0);
    posix_spawn_file_actions_adddup2(&actions, connection, 1);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
    std::vector<std::string> words = argv;
    std::vector<char*> pointers;
    for (std::string& word : words) pointers.push_back(word.data());
    pointers.push_back(nullptr);
    // The folder is entered by the child alone: the shell's cd, so no chdir here.
    std::vector<std::string> shell;
    if (!folder.empty()) {
      std::string line = "cd '" + folder + "' && exec";
      for (const std::string& word : argv) line += " '" + word + "'";
      shell = {"/bin/sh", "-c", line};
      pointers.clear();
      for (std::string& word : shell) pointers.push_back(word.data());
      pointers.push_back(nullptr);
    }
    const bool started =
        posix_spawn(&pid_, pointers[0], &actions, nullptr, pointers.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(connection);
    return started;
  }

  // The program's exit status once it has ended (within timeoutMs, the pump run meanwhile);
  // -1 when it had not ended or was killed by a signal.
  int Finish(int timeoutMs, const std::function<void()>& pump) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      pump();
    }
    return -1;
  }

 private:
  LoopbackListener listener_;
  pid_t pid_ = -1;

 public:
  const int port;
};

}  // namespace zel::test
