#pragma once

#include "emulation/dec_families.h"
#include "emulation/emulation.h"
#include "emulation/dku_family.h"
#include "emulation/ibm5250_family.h"
#include "emulation/tty_family.h"
#include "emulation/videotex_family.h"
#include "emulation/vip_family.h"
#include "emulation/xterm_family.h"

namespace zel {

class Emulation;

// Every terminal family of the program. Each member registers itself with the emulation for
// its type numbers when it is built: adding a family is its include and its one member line.
class TerminalFamilies {
 public:
  explicit TerminalFamilies(Emulation& emulation) : em_(emulation) {}
  TerminalFamilies(const TerminalFamilies&) = delete;
  TerminalFamilies& operator=(const TerminalFamilies&) = delete;

  // The DEC types' own modes.
  DecModes& Dec() { return dec_; }
  const DecModes& Dec() const { return dec_; }
  Vt100Family& Vt100() { return vt100_; }
  const Vt100Family& Vt100() const { return vt100_; }
  VipFamily& Vip() { return vip_; }
  const VipFamily& Vip() const { return vip_; }
  DkuFamily& Dku() { return dku_; }
  const DkuFamily& Dku() const { return dku_; }
  VideotexFamily& Videotex() { return videotex_; }
  const VideotexFamily& Videotex() const { return videotex_; }
  Ibm5250Family& Ibm5250() { return ibm5250_; }
  const Ibm5250Family& Ibm5250() const { return ibm5250_; }
  XtermFamily& Xterm() { return xterm_; }
  const XtermFamily& Xterm() const { return xterm_; }

  // What the families collected for the printer and have not handed on yet goes to it now.
  void FlushPrinting() { em_.FlushHostPrinting(); }

 private:
  Emulation& em_;
  DecModes dec_;
  TtyFamily tty_{em_};
  Vt52Family vt52_{em_, dec_};
  Vt100Family vt100_{em_, dec_};
  VipFamily vip_{em_};
  DkuFamily dku_{em_};
  VideotexFamily videotex_{em_};
  Ibm5250Family ibm5250_{em_};
  XtermFamily xterm_{em_};
};

}  // namespace zel
