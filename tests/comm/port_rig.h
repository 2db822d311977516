#pragma once

#include <map>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include "comm/port_layer.h"
#include "support/fake_lines.h"
#include "support/fake_platform.h"
#include "terminal/screen_buffer.h"
#include "terminal/terminal_window.h"

namespace zel::test {

// A stream that appends what is written to a string the rig keeps by file name.
class StringFileStream final : public std::ostream {
 public:
  explicit StringFileStream(std::string& target) : std::ostream(&buffer_), buffer_(target) {}

 private:
  class Buffer final : public std::streambuf {
   public:
    explicit Buffer(std::string& target) : target_(target) {}

   protected:
    int_type overflow(int_type c) override {
      if (c != traits_type::eof()) target_.push_back(static_cast<char>(c));
      return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
      target_.append(s, static_cast<std::size_t>(n));
      return n;
    }

   private:
    std::string& target_;
  };
  Buffer buffer_;
};

// The port layer over the fake platform and fake lines, its files kept in memory. COM1..COM4
// are /dev/ttyS0../dev/ttyS3; COM1 and COM2 exist.
struct PortRig {
  PortRig() {
    devices.serialPorts["/dev/ttyS0"];
    devices.serialPorts["/dev/ttyS1"];
    port.SetListener(&listener);
  }

  FakeSerialPort& Com(int n) { return devices.serialPorts["/dev/ttyS" + std::to_string(n - 1)]; }

  // Opens the network line to host:port with the connect event handled.
  bool OpenNetwork(int hostPort, const std::string& host = "10.1.2.3") {
    settings.currentPort = kPortNetwork;
    settings.hostName = host;
    settings.hostPort = hostPort;
    const bool opened = port.OpenWithDialogs();
    window.PumpPending();
    while (window.EventsQueued() > 0) port.DoUser();
    return opened;
  }

  // Starts a program on the pseudo-terminal line: kind kPortLocal (command empty: the login
  // shell) or kPortSsh (command: the destination).
  bool OpenProgram(PortKind kind, const std::string& command = {}) {
    settings.currentPort = kind;
    (kind == kPortSsh ? settings.sshDestination : settings.localCommand) = command;
    const bool opened = port.OpenWithDialogs();
    window.PumpPending();
    while (window.EventsQueued() > 0) port.DoUser();
    return opened;
  }

  // The program writes; its read event is handled.
  void ProgramWrites(const std::string& bytes) {
    devices.pty.output.insert(devices.pty.output.end(), bytes.begin(), bytes.end());
    fake.windows.PostMessage(PortEventMessage(devices.pty.tag, kLineEventRead));
    window.PumpPending();
    port.DoUser();
  }

  // The program ends with status; what it wrote is read and the close event handled.
  std::string ProgramEnds(int status) {
    devices.pty.exitStatus = status;
    fake.windows.PostMessage(PortEventMessage(devices.pty.tag, kLineEventRead));
    window.PumpPending();
    port.DoUser();
    std::string read = ReadAll();
    window.PumpPending();
    while (window.EventsQueued() > 0) port.DoUser();
    return read;
  }

  // Host bytes arrive with their read event; the event is handled.
  void HostSends(const std::string& bytes) {
    devices.peer.incoming.insert(devices.peer.incoming.end(), bytes.begin(), bytes.end());
    fake.windows.PostMessage(PortEventMessage(devices.peer.tag, kLineEventRead));
    window.PumpPending();
    port.DoUser();
  }

  // Everything that can be read now, as the receive path reads it.
  std::string ReadAll() {
    std::string out;
    for (int n = port.Available(); n > 0; n = port.Available()) {
      for (int i = 0; i < n; ++i) {
        std::uint8_t byte = 0;
        if (port.ReadChar(&byte) != kPortOk) break;
        out.push_back(static_cast<char>(byte));
      }
    }
    return out;
  }

  FakePlatform fake;
  ScreenBuffer screen;
  TerminalWindow window{screen, fake.windows, fake.clock};
  FakeLineDevices devices{fake.windows};
  FakePortDialogs portDialogs;
  LineSettings settings;
  std::map<std::string, std::string> files;
  std::map<std::string, int> filesCreated;
  RecordingPortListener listener;
  PortLayer port{window,   fake.clock, fake.dialogs, devices, portDialogs, settings,
                 [this](const std::string& name) -> std::unique_ptr<std::ostream> {
                   files[name].clear();
                   ++filesCreated[name];
                   return std::make_unique<StringFileStream>(files[name]);
                 }};
};

}  // namespace zel::test
