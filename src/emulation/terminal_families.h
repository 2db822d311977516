#pragma once

#include "emulation/dec_families.h"
#include "emulation/dku_parser_family.h"
#include "emulation/tty_family.h"

namespace zel {

class Emulation;

// Every terminal family of the program. Each member registers itself with the emulation for
// its type numbers when it is built: adding a family is its include and its one member line.
class TerminalFamilies {
 public:
  explicit TerminalFamilies(Emulation& emulation) : em_(emulation) {}
  TerminalFamilies(const TerminalFamilies&) = delete;
  TerminalFamilies& operator=(const TerminalFamilies&) = delete;

  Vt100Family& Vt100() { return vt100_; }
  const Vt100Family& Vt100() const { return vt100_; }

 private:
  Emulation& em_;
  TtyFamily tty_{em_};
  Vt52Family vt52_{em_};
  Vt100Family vt100_{em_};
  DkuParserFamily dku_{em_};
};

}  // namespace zel
