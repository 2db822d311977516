#pragma once

#include <string>

#include "comm/telnet.h"
#include "emulation/emulation.h"
#include "terminal/screen_buffer.h"

namespace zel {

// What the far end is told of the terminal: the current terminal type's names and the
// emulated screen's size, read when the host asks (or the local line sets them).
class EmulationTelnetTerminal final : public TelnetTerminal {
 public:
  EmulationTelnetTerminal(const Emulation& emulation, const ScreenBuffer& screen)
      : emulation_(emulation), screen_(screen) {}
  std::string TerminalTypeName() const override {
    return std::string(emulation_.Profile().telnetName);
  }
  std::string TermName() const override {
    return std::string(emulation_.Profile().termName);
  }
  int Columns() const override { return screen_.TerminalColumns(); }
  int Lines() const override { return screen_.TerminalLines(); }

 private:
  const Emulation& emulation_;
  const ScreenBuffer& screen_;
};

}  // namespace zel
