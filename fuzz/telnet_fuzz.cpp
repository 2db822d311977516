// Host data of every shape through the port layer's receive path on a Telnet connection (and,
// by the first byte, on raw TCP with the dump on): no crash, no hang, and the terminal only
// ever answers with refusals, each a whole three-byte command.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "comm/port_layer.h"
#include "support/fake_lines.h"
#include "support/fake_platform.h"
#include "terminal/screen_buffer.h"
#include "terminal/terminal_window.h"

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
  zel::PortLayer port(window, fake.clock, fake.dialogs, devices, portDialogs, settings,
                      [](const std::string&) { return std::make_unique<std::ostringstream>(); });
  if (!port.OpenWithDialogs()) std::abort();
  if ((data[0] & 2) != 0) port.ToggleDump();

  // The input arrives in pieces whose sizes the input's own bytes choose.
  std::size_t delivered = 0;
  for (std::size_t at = 1; at < size;) {
    const std::size_t piece = 1 + data[at] % 97;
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
  }
  if (delivered > size) std::abort();

  const std::string& sent = devices.peer.sent;
  if (!telnet && !sent.empty()) std::abort();
  if (sent.size() % 3 != 0) std::abort();
  for (std::size_t i = 0; i < sent.size(); i += 3) {
    const auto verb = static_cast<std::uint8_t>(sent[i + 1]);
    if (static_cast<std::uint8_t>(sent[i]) != 255 || (verb != 252 && verb != 254)) std::abort();
  }
  return 0;
}
