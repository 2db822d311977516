#pragma once
// The host side of a walk: a program on a pseudo-terminal of its own (as a login shell would
// run it), and a loopback TCP port that the terminal connects to. A relay thread copies the
// program's output to the terminal and the terminal's keys and answers to the program; it
// notes when the program last wrote, so that the walk knows when a screen is complete, and
// it can ask the terminal where its cursor is without the program seeing the answer.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zel::screenwalk {

using Clock = std::chrono::steady_clock;

struct ProgramSpec {
  std::vector<std::string> words;
  std::vector<std::string> environment;  // NAME=VALUE added to the program's environment
  int lines = 24;
  int columns = 80;
  std::string directory;  // empty: the walk's own
  std::string log;        // the program's output is added to this file (none: no log)
};

class PtyHost {
 public:
  PtyHost();
  ~PtyHost();
  PtyHost(const PtyHost&) = delete;
  PtyHost& operator=(const PtyHost&) = delete;

  int Port() const { return port_; }
  // Waits for the terminal's connection, then starts the program on a new pty.
  bool AcceptTerminal(int timeoutMs);
  bool StartProgram(const ProgramSpec& spec);
  // Ends the program (SIGHUP, then SIGKILL) and the relay; the terminal's connection closes.
  void Stop();

  // Bytes the program has written so far, and when it last wrote.
  std::uint64_t OutputCount() const { return outputCount_.load(); }
  Clock::time_point LastOutput() const;
  bool ProgramRunning() const { return running_.load(); }

  // Sends the cursor position request to the terminal; its answer goes to no program.
  void RequestCursor();
  // The answer (line, column) once it has come.
  std::optional<std::pair<int, int>> CursorAnswer();
  // Gives up waiting for the answer: the terminal's bytes go to the program again.
  void ForgetCursorRequest();

 private:
  void Relay();
  void ForwardFromTerminal(const char* bytes, std::size_t count);
  bool SendToTerminal(const char* bytes, std::size_t count);

  int listener_ = -1;
  int port_ = 0;
  int client_ = -1;
  int master_ = -1;
  std::FILE* log_ = nullptr;
  pid_t child_ = -1;
  std::thread relay_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> running_{false};
  std::atomic<std::uint64_t> outputCount_{0};

  std::mutex sendMutex_;  // the relay and AskCursor both write to the terminal
  mutable std::mutex mutex_;
  Clock::time_point lastOutput_ = Clock::now();
  bool probing_ = false;
  std::string probeAnswer_;
};

}  // namespace zel::screenwalk
