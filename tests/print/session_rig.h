#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/program_object.h"
#include "support/fake_platform.h"

namespace zel::test {

// The whole program over the fake platform, its VT100 session on a raw TCP line, as the
// start-up leaves it: what the host sends arrives with its read event, keys come as the
// toolkit's messages, and the main cycle runs until both are used.
class SessionRig {
 public:
  explicit SessionRig(std::vector<std::string> arguments = {})
      : program(fake.platform, std::move(arguments)) {
    program.parts.InitialiseWindowModule();
    program.parts.SetSessionDefaults();
    program.parts.InitialiseNationalTables();
    program.receive.emulation().SetTerminalType(terminal_types::kVt100, false);
    program.screen.ApplyBufferSize();
    program.lineSettings.currentPort = kPortNetwork;
    program.lineSettings.hostName = "10.1.2.3";
    program.lineSettings.hostPort = 2000;  // raw TCP
    program.port.hostActivity = true;
    opened = program.port.OpenWithDialogs();
  }

  void HostSends(const std::string& bytes) {
    HostDelivers(fake.lines.peer, fake.windows, bytes);
    Cycles();
  }
  void Type(const std::vector<Message>& messages) {
    for (const Message& m : messages) fake.windows.PostMessage(m);
    Cycles();
  }
  void Cycles(int count = 8) {
    for (int i = 0; i < count; ++i) program.mainLoop.Cycle();
  }
  // The main cycle runs while the fake clock moves on by this much (the idle work sleeps
  // until what is due, or a second).
  void IdleFor(int milliseconds) {
    const std::int64_t until = fake.clock.now + milliseconds;
    fake.windows.ScriptAt(until, Message{});  // a message that ends the last wait then
    for (int guard = 0; fake.clock.now < until && guard < 100000; ++guard) {
      program.mainLoop.Cycle();
    }
  }
  std::string TakeSent() { return std::exchange(fake.lines.peer.sent, std::string()); }
  std::string Line(int line) const {
    std::string text = program.screen.GetLineText(line);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  FakePlatform fake;
  Program program;
  bool opened = false;
};

}  // namespace zel::test
