#pragma once

// In-memory line devices for the port layer's tests: serial devices by path and one network
// peer, each scripted and inspected by the test. Port events go to the fake window system.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "comm/port_interfaces.h"
#include "platform/line_device.h"
#include "platform/messages.h"
#include "platform/port_events.h"
#include "platform/window_system.h"

namespace zel::test {

using zel::PortEventMessage;

// A serial device as the test sees it; it outlives the device objects opened on it.
struct FakeSerialPort {
  bool present = true;
  bool inUse = false;
  bool notifier = true;
  std::deque<std::uint8_t> input;
  std::string output;
  SerialLineState state;
  bool stateReadable = true;
  int failWrites = 0;  // the next n writes write nothing
  std::uint32_t lineErrors = 0;
  bool closeFails = false;
  int openError = 0;  // opening fails with this system error number (13: no permission)
  // What happened, in order: "open", "dtr off", "dtr on", "break on", "break off", "close".
  std::vector<std::string> log;
  int queueQueries = 0;
  int stateWrites = 0;  // line states set
  bool open = false;
  std::uint32_t tag = 0;
};

class FakeSerialDevice final : public SerialDevice {
 public:
  explicit FakeSerialDevice(std::map<std::string, FakeSerialPort>& ports) : ports_(ports) {}
  bool Open(const std::string& path, int* error) override {
    auto it = ports_.find(path);
    if (it != ports_.end() && it->second.openError != 0) {
      *error = it->second.openError;
      return false;
    }
    if (it == ports_.end() || !it->second.present || it->second.inUse || it->second.open) {
      *error = it == ports_.end() || !it->second.present ? 2 : 16;
      return false;
    }
    port_ = &it->second;
    port_->open = true;
    port_->log.push_back("open");
    return true;
  }
  bool IsOpen() const override { return port_ != nullptr; }
  bool Close() override {
    if (port_ == nullptr) return true;
    port_->log.push_back("close");
    port_->open = false;
    const bool ok = !port_->closeFails;
    port_ = nullptr;
    return ok;
  }
  bool StartNotifier(std::uint32_t tag) override {
    port_->tag = tag;
    return port_->notifier;
  }
  int InputQueued() override {
    ++port_->queueQueries;
    return port_->present ? static_cast<int>(port_->input.size()) : -1;
  }
  long Read(std::uint8_t* buffer, std::size_t size) override {
    if (!port_->present) return -1;
    std::size_t n = 0;
    while (n < size && !port_->input.empty()) {
      buffer[n++] = port_->input.front();
      port_->input.pop_front();
    }
    return static_cast<long>(n);
  }
  long Write(const std::uint8_t* bytes, std::size_t count) override {
    if (port_->failWrites > 0) {
      --port_->failWrites;
      return 0;
    }
    port_->output.append(reinterpret_cast<const char*>(bytes), count);
    return static_cast<long>(count);
  }
  bool GetLineState(SerialLineState* state) override {
    if (!port_->stateReadable) return false;
    *state = port_->state;
    return true;
  }
  bool SetLineState(const SerialLineState& state) override {
    if (!port_->stateReadable) return false;
    port_->state = state;
    ++port_->stateWrites;
    return true;
  }
  bool SetBreak(bool on) override {
    port_->log.push_back(on ? "break on" : "break off");
    return true;
  }
  bool SetDtr(bool on) override {
    port_->log.push_back(on ? "dtr on" : "dtr off");
    return true;
  }
  std::uint32_t TakeLineErrors() override {
    const std::uint32_t errors = port_->lineErrors;
    port_->lineErrors = 0;
    return errors;
  }

 private:
  std::map<std::string, FakeSerialPort>& ports_;
  FakeSerialPort* port_ = nullptr;
};

// The far end of the network line and the sockets' state, as the test scripts it.
struct FakeNetPeer {
  // Outcome of the next connection attempts, used in order; Connected when none is left.
  std::deque<int> connectErrors;  // 0 connects; an error number fails the attempt
  bool connectPending = false;    // the attempt stays Connecting
  std::deque<std::uint8_t> incoming;
  bool peerClosed = false;
  int receiveError = 0;  // a receive fails with it once incoming is empty
  std::string sent;
  int wouldBlockSends = 0;  // the next n sends answer 10035
  bool stopReading = false; // every send answers 10035: the host has stopped reading
  std::size_t sendLimit = 0;  // a send takes at most this many bytes (0: all)
  int sends = 0;            // sends that took bytes
  int sendError = 0;        // every send fails with it
  bool failOption = false;  // reading the reuse option back fails
  std::map<SocketOption, int> options;  // as last set
  std::vector<std::pair<std::uint32_t, int>> connects;  // address and port of each attempt
  std::vector<std::string> log;                          // "notify", "stop", "close"
  std::uint32_t tag = 0;
  bool open = false;
};

// The host's bytes reach the network line with the read event that tells the program.
inline void HostDelivers(FakeNetPeer& peer, WindowSystem& windows, std::string_view bytes) {
  peer.incoming.insert(peer.incoming.end(), bytes.begin(), bytes.end());
  windows.PostMessage(PortEventMessage(peer.tag, kLineEventRead));
}

class FakeNetSocket final : public NetSocket {
 public:
  FakeNetSocket(FakeNetPeer& peer, WindowSystem& windows) : peer_(peer), windows_(windows) {
    peer_.open = true;
  }
  bool SetOption(SocketOption option, int value, int*) override {
    peer_.options[option] = value;
    return true;
  }
  bool GetOption(SocketOption, int* value, int* error) override {
    if (peer_.failOption) {
      *error = 10042;
      return false;
    }
    *value = 1;
    return true;
  }
  bool StartNotifications(std::uint32_t tag, int*) override {
    peer_.tag = tag;
    peer_.log.push_back("notify");
    return true;
  }
  void StopNotifications() override { peer_.log.push_back("stop"); }
  bool Connect(std::uint32_t address, int port, int*) override {
    peer_.connects.emplace_back(address, port);
    if (peer_.connectPending) {
      state_ = ConnectState::Connecting;
      return true;
    }
    error_ = 0;
    if (!peer_.connectErrors.empty()) {
      error_ = peer_.connectErrors.front();
      peer_.connectErrors.pop_front();
    }
    state_ = error_ == 0 ? ConnectState::Connected : ConnectState::Failed;
    windows_.PostMessage(PortEventMessage(peer_.tag, kLineEventConnect));
    return true;
  }
  ConnectState State() const override { return state_; }
  int ConnectError() const override { return error_; }
  long Receive(std::uint8_t* buffer, std::size_t size, int* error) override {
    std::size_t n = 0;
    while (n < size && !peer_.incoming.empty()) {
      buffer[n++] = peer_.incoming.front();
      peer_.incoming.pop_front();
    }
    if (n > 0 || peer_.peerClosed) return static_cast<long>(n);
    *error = peer_.receiveError != 0 ? peer_.receiveError : 10035;
    return -1;
  }
  long Send(const std::uint8_t* bytes, std::size_t count, int* error) override {
    if (peer_.sendError != 0) {
      *error = peer_.sendError;
      return -1;
    }
    if (peer_.wouldBlockSends > 0 || peer_.stopReading) {
      if (peer_.wouldBlockSends > 0) --peer_.wouldBlockSends;
      *error = 10035;
      return -1;
    }
    if (peer_.sendLimit != 0) count = std::min(count, peer_.sendLimit);
    peer_.sent.append(reinterpret_cast<const char*>(bytes), count);
    ++peer_.sends;
    return static_cast<long>(count);
  }
  bool Close(int*) override {
    peer_.log.push_back("close");
    peer_.open = false;
    return true;
  }

 private:
  FakeNetPeer& peer_;
  WindowSystem& windows_;
  ConnectState state_ = ConnectState::Idle;
  int error_ = 0;
};

// The program on the pseudo-terminal and the terminal's state, as the test scripts them.
struct FakePtyProgram {
  int startError = 0;  // starting fails with this system error number (2: no such program)
  std::vector<PtyProgram> starts;  // what each start was asked to run
  std::deque<std::uint8_t> output;  // what the program has written, not yet read
  std::string input;                // what the terminal's input received
  // Input the program still takes; max: all of it (0: a program that never reads).
  std::size_t inputRoom = std::numeric_limits<std::size_t>::max();
  std::optional<int> exitStatus;  // the program has ended, so
  std::vector<std::pair<int, int>> sizes;  // window sizes set after the start
  int closes = 0;
  bool open = false;
  std::uint32_t tag = 0;
};

class FakePtyDevice final : public PtyDevice {
 public:
  FakePtyDevice(FakePtyProgram& program, WindowSystem& windows)
      : program_(program), windows_(windows) {}
  bool Start(const PtyProgram& program, int* error) override {
    program_.starts.push_back(program);
    if (program_.startError != 0) {
      *error = program_.startError;
      return false;
    }
    program_.open = true;
    program_.exitStatus.reset();
    return true;
  }
  bool StartNotifications(std::uint32_t tag) override {
    program_.tag = tag;
    return true;
  }
  long Read(std::uint8_t* buffer, std::size_t size) override {
    std::size_t n = 0;
    while (n < size && !program_.output.empty()) {
      buffer[n++] = program_.output.front();
      program_.output.pop_front();
    }
    if (n > 0 || !program_.exitStatus.has_value()) return static_cast<long>(n);
    if (!toldEnd_) {
      toldEnd_ = true;
      windows_.PostMessage(PortEventMessage(program_.tag, kLineEventClose));
    }
    return -1;
  }
  long Write(const std::uint8_t* bytes, std::size_t count, int* error) override {
    if (program_.exitStatus.has_value()) {
      *error = 5;  // EIO
      return -1;
    }
    count = std::min(count, program_.inputRoom);
    program_.inputRoom -= count;
    program_.input.append(reinterpret_cast<const char*>(bytes), count);
    return static_cast<long>(count);
  }
  bool SetWindowSize(int columns, int lines) override {
    program_.sizes.emplace_back(columns, lines);
    return true;
  }
  std::optional<int> ExitStatus() override { return program_.exitStatus; }
  void Close() override {
    if (!program_.open) return;
    ++program_.closes;
    program_.open = false;
  }

 private:
  FakePtyProgram& program_;
  WindowSystem& windows_;
  bool toldEnd_ = false;
};

class FakeLineDevices final : public LineDevices {
 public:
  explicit FakeLineDevices(WindowSystem& windows) : windows_(windows) {}

  std::unique_ptr<SerialDevice> CreateSerialDevice() override {
    return std::make_unique<FakeSerialDevice>(serialPorts);
  }
  bool StartNetwork(int* error) override {
    if (!networkAvailable) {
      *error = 10091;
      return false;
    }
    ++networkStarts;
    return true;
  }
  void StopNetwork() override { ++networkStops; }
  std::string LocalHostName() override { return "zelhost"; }
  bool ResolveHost(const std::string& name, std::uint32_t* address, int* error) override {
    auto it = names.find(name);
    if (it == names.end()) {
      *error = 11001;
      return false;
    }
    *address = it->second;
    return true;
  }
  std::unique_ptr<NetSocket> CreateSocket(int*) override {
    return std::make_unique<FakeNetSocket>(peer, windows_);
  }
  std::unique_ptr<PtyDevice> CreatePty() override {
    if (!ptysAvailable) return nullptr;
    return std::make_unique<FakePtyDevice>(pty, windows_);
  }

  std::map<std::string, FakeSerialPort> serialPorts;
  FakeNetPeer peer;
  std::map<std::string, std::uint32_t> names;
  FakePtyProgram pty;
  bool ptysAvailable = true;
  bool networkAvailable = true;
  int networkStarts = 0;
  int networkStops = 0;

 private:
  WindowSystem& windows_;
};

// Answers the line dialogs from a script; an empty script cancels.
class FakePortDialogs final : public PortDialogs {
 public:
  int SelectPort() override {
    ++selectShown;
    if (selectAnswers.empty()) return kCancelButton;
    const int answer = selectAnswers.front();
    selectAnswers.pop_front();
    return answer;
  }
  bool AskHostAndPort(std::string* host, std::string* port) override {
    shownHost = *host;
    shownPort = *port;
    if (!hostAnswer) return false;
    *host = answerHost;
    *port = answerPort;
    return true;
  }

  bool AskSshDestination(std::string* destination) override {
    shownDestination = *destination;
    if (!sshAnswer) return false;
    *destination = answerDestination;
    return true;
  }

  std::deque<int> selectAnswers;
  bool sshAnswer = false;
  std::string answerDestination;
  std::string shownDestination;
  int selectShown = 0;
  bool hostAnswer = false;
  std::string answerHost;
  std::string answerPort;
  std::string shownHost;
  std::string shownPort;
};

// Records the reasons an unattended run's line failed.
struct RecordingLineFailures final : LineFailureListener {
  void LineFailed(const std::string& why) override { reasons.push_back(why); }
  std::vector<std::string> reasons;
};

// Records the port layer's requests of the main cycle.
struct RecordingPortListener final : PortListener {
  void EndSession() override { endSession = true; }
  void StatusLineChanged() override { ++statusRedraws; }
  bool endSession = false;
  int statusRedraws = 0;
};

}  // namespace zel::test
