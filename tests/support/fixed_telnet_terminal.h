#pragma once

#include <string>

#include "comm/telnet.h"

namespace zel::test {

// What a Telnet host is told of the terminal, as a test sets it; the size may change between
// the host's questions.
struct FixedTelnetTerminal final : TelnetTerminal {
  std::string TerminalTypeName() const override { return name; }
  std::string TermName() const override { return term; }
  int Columns() const override { return columns; }
  int Lines() const override { return lines; }
  std::string name = "VT100";
  std::string term = "vt100";
  int columns = 80;
  int lines = 24;
};

}  // namespace zel::test
