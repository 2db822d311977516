/*
 * Puts the plain TTY in force for its one type number.
 */
#include "emulation/tty_family.h"

#include "emulation/emulation.h"

namespace zel {

TtyFamily::TtyFamily(Emulation& emulation) : parser_(emulation) {
  emulation.RegisterFamily(*this, {terminal_types::kTty});
}

}  // namespace zel
