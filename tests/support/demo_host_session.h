#pragma once

// A session with one of the GCOS demo host's dialogues (tools/gcoshost, its own dialogue
// objects) and the whole program over the fake platform: the host's bytes arrive on the
// network line, keys are typed as window messages through the keyboard path, and what the
// program sends goes back to the host, which answers it.

#include <memory>
#include <string>
#include <vector>

#include "app/program_object.h"
#include "dialogue.h"
#include "support/fake_lines.h"
#include "support/fake_platform.h"
#include "terminal_input.h"

namespace zel::test {

class DemoHostSession {
 public:
  static constexpr int kAnswerTimeoutMs = 2000;

  // The terminal type and the screen size as the demo host's settings file gives them.
  DemoHostSession(gcoshost::TerminalFamily family, int type, ScreenSize size = {})
      : family_(family) {
    program.parts.InitialiseWindowModule();
    program.parts.SetSessionDefaults();
    program.receive.emulation().SetTerminalType(type, false);
    program.screen.SetTerminalSize(size.columns, size.lines);
    program.screen.ApplyBufferSize();
    program.receive.emulation().FullReset();
    program.lineSettings.currentPort = kPortNetwork;
    program.lineSettings.hostName = "127.0.0.1";
    program.lineSettings.hostPort = 7800;
    opened = program.port.OpenWithDialogs();
    Cycles();
    gcoshost::HostOutput out;
    dialogue_->Start(&out);
    Apply(out);
    HostSends(out.bytes);
  }

  // The host's bytes with their read event; then the host answers what the program sent, as
  // long as it sends something.
  void HostSends(const std::string& bytes) {
    test::HostDelivers(fake.lines.peer, fake.windows, bytes);
    Cycles();
    Answer();
  }
  void Answer() {
    for (int round = 0; round < 50 && !closed; ++round) {
      const std::string sent = fake.lines.peer.sent.substr(read_);
      read_ = fake.lines.peer.sent.size();
      if (sent.empty()) return;
      std::vector<gcoshost::TerminalMessage> messages;
      input_.Feed(sent, &messages);
      std::string reply;
      for (const gcoshost::TerminalMessage& message : messages) {
        gcoshost::HostOutput out;
        dialogue_->OnMessage(message, &out);
        Apply(out);
        reply += out.bytes;
      }
      if (reply.empty()) continue;
      test::HostDelivers(fake.lines.peer, fake.windows, reply);
      Cycles();
    }
  }
  // The host's wait for an answer ended: what it does then reaches the program.
  void WaitEnds() {
    if (!waiting) return;
    waiting = false;
    gcoshost::HostOutput out;
    dialogue_->OnTimeout(&out);
    Apply(out);
    HostSends(out.bytes);
  }
  void Cycles() {
    for (int i = 0; i < 20; ++i) {
      fake.clock.now += 60;
      program.mainLoop.Cycle();
    }
  }
  void Type(const std::string& text) {
    for (const char c : text) fake.windows.PostMessage(CharMessage(static_cast<std::uint8_t>(c)));
    Cycles();
    Answer();
  }
  void Press(std::vector<Message> messages) {
    for (const Message& m : messages) fake.windows.PostMessage(m);
    Cycles();
    Answer();
  }

  // The text of the cells first..last of a line, without trailing blanks.
  std::string Text(int line, int first = 1, int last = 80) const {
    const std::string whole = program.screen.GetLineText(line);
    if (static_cast<std::size_t>(first - 1) >= whole.size()) return {};
    std::string text = whole.substr(static_cast<std::size_t>(first - 1),
                                    static_cast<std::size_t>(last - first + 1));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  std::uint8_t Attr(int column, int line) const { return program.screen.GetCellAttr(column, line); }
  const std::string& Title() const { return fake.windows.title; }

  test::FakePlatform fake;
  Program program{fake.platform, {}};
  bool opened = false;
  bool closed = false;
  bool waiting = false;  // the host waits for an answer, or for the time it takes

 private:
  void Apply(const gcoshost::HostOutput& out) {
    closed = closed || out.close;
    if (out.waitMs >= 0) waiting = true;
    if (out.waitMs == gcoshost::HostOutput::kNoWait) waiting = false;
  }

  gcoshost::TerminalFamily family_;
  gcoshost::OrderBook orders_;
  std::unique_ptr<gcoshost::Dialogue> dialogue_ =
      gcoshost::MakeDialogue(family_, orders_, kAnswerTimeoutMs);
  gcoshost::TerminalInput input_{family_};
  std::size_t read_ = 0;
};

}  // namespace zel::test
