// Host data of every shape through the port layer's receive path on a Telnet connection (and,
// by the first byte, on raw TCP with the dump on, or refusing every option), with the window
// size changing between the pieces: no crash, no hang, and everything the terminal answers
// is a sequence of whole commands that follow the negotiation rules: only the options it
// supports are ever accepted, an option is never accepted twice without being turned off in
// between (no negotiation loop), and subnegotiation only tells the terminal type or the
// window size in force.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "comm/port_layer.h"
#include "comm/telnet.h"
#include "support/fake_lines.h"
#include "support/fake_platform.h"
#include "terminal/screen_buffer.h"
#include "terminal/terminal_window.h"

namespace {

constexpr std::uint8_t kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251,
                       kSb = 250, kSe = 240;

struct ChangingTerminal final : zel::TelnetTerminal {
  std::string TerminalTypeName() const override { return "VT100"; }
  int Columns() const override { return columns; }
  int Lines() const override { return lines; }
  int columns = 80;
  int lines = 24;
};

// Checks what the terminal sent; aborts on a fault.
class AnswerChecker {
 public:
  explicit AnswerChecker(bool refuseAll) : refuseAll_(refuseAll) {}

  void Check(const std::string& text) {
    const auto* sent = reinterpret_cast<const std::uint8_t*>(text.data());
    std::size_t i = 0;
    while (i < text.size()) {
      if (sent[i] != kIac || i + 2 >= text.size()) std::abort();
      const std::uint8_t verb = sent[i + 1];
      if (verb == kSb) {
        i = Subnegotiation(sent, text.size(), i + 2);
        continue;
      }
      Option(verb, sent[i + 2]);
      i += 3;
    }
  }

 private:
  void Option(std::uint8_t verb, std::uint8_t option) {
    const bool hostSide = verb == kDo || verb == kDont;
    bool& on = hostSide ? hostOn_[option] : terminalOn_[option];
    switch (verb) {
      case kDo:
      case kWill: {
        const bool supported =
            hostSide ? option == zel::TelnetLayer::kOptionEcho ||
                           option == zel::TelnetLayer::kOptionSuppressGoAhead
                     : option == zel::TelnetLayer::kOptionSuppressGoAhead ||
                           option == zel::TelnetLayer::kOptionTerminalType ||
                           option == zel::TelnetLayer::kOptionWindowSize;
        if (refuseAll_ || !supported || on) std::abort();
        on = true;
        break;
      }
      case kDont:
      case kWont:
        on = false;  // a refusal, or the confirmation of an option turned off
        break;
      default:
        std::abort();
    }
  }

  // The subnegotiation from its option byte at i; the index after its IAC SE.
  std::size_t Subnegotiation(const std::uint8_t* sent, std::size_t size, std::size_t i) {
    if (refuseAll_) std::abort();
    const std::uint8_t option = sent[i++];
    std::string data;
    for (;; ++i) {
      if (i + 1 >= size) std::abort();
      if (sent[i] != kIac) {
        data.push_back(static_cast<char>(sent[i]));
      } else if (sent[i + 1] == kIac) {
        data.push_back(static_cast<char>(kIac));
        ++i;
      } else if (sent[i + 1] == kSe) {
        break;
      } else {
        std::abort();
      }
    }
    if (!terminalOn_[option]) std::abort();
    if (option == zel::TelnetLayer::kOptionTerminalType) {
      if (data != std::string(1, '\0') + "VT100") std::abort();
    } else if (option == zel::TelnetLayer::kOptionWindowSize) {
      if (data.size() != 4) std::abort();
      const auto byte = [&](std::size_t n) { return static_cast<std::uint8_t>(data[n]); };
      const int columns = byte(0) << 8 | byte(1);
      const int lines = byte(2) << 8 | byte(3);
      if (lines != 24 || (columns != 80 && (columns < 200 || columns > 263))) std::abort();
    } else {
      std::abort();
    }
    return i + 2;
  }

  bool refuseAll_;
  std::array<bool, 256> hostOn_{};
  std::array<bool, 256> terminalOn_{};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  zel::test::FakePlatform fake;
  zel::ScreenBuffer screen;
  zel::TerminalWindow window(screen, fake.windows, fake.clock);
  zel::test::FakeLineDevices devices(fake.windows);
  zel::test::FakePortDialogs portDialogs;
  zel::LineSettings settings;
  settings.currentPort = zel::kPortNetwork;
  settings.hostName = "127.0.0.1";
  const bool telnet = (data[0] & 1) == 0;
  settings.hostPort = telnet ? 23 : 4000;
  settings.telnetRefuseAll = (data[0] & 4) != 0;
  zel::PortLayer port(window, fake.clock, fake.dialogs, devices, portDialogs, settings,
                      [](const std::string&) { return std::make_unique<std::ostringstream>(); });
  ChangingTerminal terminal;
  port.SetTelnetTerminal(&terminal);
  if (!port.OpenWithDialogs()) std::abort();
  if ((data[0] & 2) != 0) port.ToggleDump();

  // The input arrives in pieces whose sizes the input's own bytes choose; the size of a
  // piece also sets the window size that the line service sends next, and (by the first
  // byte's choice) whether the host reads the answers meanwhile or leaves them queued.
  const bool hostStalls = (data[0] & 8) != 0;
  std::size_t delivered = 0;
  for (std::size_t at = 1; at < size;) {
    const std::size_t piece = 1 + data[at] % 97;
    terminal.columns = 200 + static_cast<int>(data[at] % 64);  // 255 comes up too
    devices.peer.stopReading = hostStalls && (data[at] & 0x80) != 0;
    devices.peer.sendLimit = hostStalls ? 1 + data[at] % 7 : 0;
    for (std::size_t i = at; i < size && i < at + piece; ++i) {
      devices.peer.incoming.push_back(data[i]);
    }
    at += piece;
    fake.clock.now += 150;
    for (int n = port.Available(); n > 0; n = port.Available()) {
      for (int i = 0; i < n; ++i) {
        std::uint8_t byte = 0;
        if (port.ReadChar(&byte) != zel::kPortOk) break;
        ++delivered;
      }
    }
    port.ServiceLine();
  }
  if (delivered > size) std::abort();
  // The host reads again: every answer still queued goes out, none is lost.
  devices.peer.stopReading = false;
  port.ServiceLine();
  if (port.LineServiceDueAt().has_value()) std::abort();

  const std::string& sent = devices.peer.sent;
  if (!telnet && !sent.empty()) std::abort();
  AnswerChecker(settings.telnetRefuseAll).Check(sent);
  return 0;
}
