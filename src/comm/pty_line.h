#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "comm/line.h"
#include "comm/output_queue.h"
#include "comm/telnet.h"
#include "platform/line_device.h"

namespace zel {

class Clock;

// A program on a pseudo-terminal as the line: the program is started when the line opens,
// with TERM set for the terminal type and the window size of the screen, which it hears of
// again whenever it changes; its output is the received stream, the terminal's input what
// is sent (through the port layer's output queue, so a program that stops reading holds up
// nothing). The program's end is the far end's close: the port layer ends the session
// (EXITONCLOSE) or starts the program again as it reconnects a closed network line, and an
// unattended run whose program ended with an error status ends with it.
//
// The kinds (the local shell, ssh) say what is started.
class PtyLine : public Line, private OutputSink {
 public:
  static constexpr int kPollIntervalMs = 100;
  // Error numbers of the line (the system's errno otherwise).
  static constexpr int kNoProgram = kPortGeneralFailure;

  PtyLine(LineDevices& devices, const Clock& clock, OutputQueue& output);
  ~PtyLine() override;
  PtyLine(const PtyLine&) = delete;
  PtyLine& operator=(const PtyLine&) = delete;

  ConnectionMode Mode() const override { return ConnectionMode::Program; }
  std::string ErrorText(int code) const override;
  std::string AgainText(int n, const std::string& where) const override {
    return "restart " + std::to_string(n) + " of " + where;
  }
  // Starts the kind's program; a failure says what could not be started and why.
  OpenResult Open(PortKind kind, const LineSettings& settings, std::uint32_t tag) override;
  // Hangs the terminal up: the program ends.
  int Close() override;
  bool IsOpen() const override { return device_ != nullptr; }
  Polled Poll(std::uint8_t* buffer, std::size_t size) override;
  void ReadEvent() override { dataPending_ = true; }
  // One byte to the output queue: code 0, or 99 when no program runs and no restart is due.
  int WriteByte(std::uint8_t byte) override;
  std::size_t WriteBytes(const std::uint8_t* bytes, std::size_t count) override {
    return output_.Add(bytes, count) >= static_cast<long>(count) ? count : 0;
  }
  // The window size goes to the terminal when the screen's changed.
  void Service() override;
  void SetTerminal(const TelnetTerminal* terminal) override;
  // "the shell ended with status 0", "ssh ended with status 255".
  std::string ClosedWhy() const override;
  bool EndedInFailure() const override;

  // The program's exit status once it has ended and its output has been read.
  std::optional<int> ExitStatus() const { return exitStatus_; }

 protected:
  // The words to start for the settings (empty: the user's login shell); false with
  // *problem when the settings name nothing that can be started.
  virtual bool Command(const LineSettings& settings, std::vector<std::string>* words,
                       std::string* problem) const = 0;
  // What the notices call the program: "the shell", "the program", "ssh".
  virtual std::string ProgramName(const LineSettings& settings) const = 0;

 private:
  long SendNow(const std::uint8_t* bytes, std::size_t count, int* error) override;
  void Ended();

  LineDevices& devices_;
  const Clock& clock_;
  OutputQueue& output_;
  UnknownTelnetTerminal unknown_;
  const TelnetTerminal* terminal_ = &unknown_;
  std::unique_ptr<PtyDevice> device_;
  bool dataPending_ = false;
  std::int64_t lastPoll_ = 0;
  int sentColumns_ = 0;
  int sentLines_ = 0;
  bool ended_ = false;
  std::optional<int> exitStatus_;
  std::string programName_;  // of the program started last
};

// LOCAL: the local command (run by the shell, "sh -c"), or the user's login shell when
// there is none.
class LocalLine final : public PtyLine {
 public:
  using PtyLine::PtyLine;
  std::string Where(PortKind kind, const LineSettings& settings) const override;

 protected:
  bool Command(const LineSettings& settings, std::vector<std::string>* words,
               std::string* problem) const override;
  std::string ProgramName(const LineSettings& settings) const override {
    return settings.localCommand.empty() ? "the shell" : "the program";
  }
};

// SSH: the system's OpenSSH client to the destination, so that the user's configuration,
// agent, keys, known hosts and jump hosts all apply and ssh asks its own questions in the
// terminal. In an unattended run it asks none: batch mode, and a host key not known fails.
class SshLine final : public PtyLine {
 public:
  SshLine(LineDevices& devices, const Clock& clock, OutputQueue& output,
          const bool& unattended)
      : PtyLine(devices, clock, output), unattended_(unattended) {}
  std::string Name(PortKind) const override { return "SSH "; }
  std::string Where(PortKind kind, const LineSettings& settings) const override;

 protected:
  bool Command(const LineSettings& settings, std::vector<std::string>* words,
               std::string* problem) const override;
  std::string ProgramName(const LineSettings&) const override { return "ssh"; }

 private:
  const bool& unattended_;
};

}  // namespace zel
