#include "emulation/tty_family.h"

#include "emulation/emulation.h"
#include "emulation/run_loop.h"

namespace zel {
namespace {

constexpr TerminalProfile kTtyProfiles[] = {
    {.type = terminal_types::kTty, .displayEntry = 8, .displayName = "TTY", .titleLabel = "TTY:",
     .telnetName = "DUMB", .sendId = "TTY", .keywords = {"TTY"}}};

}  // namespace

TtyFamily::TtyFamily(Emulation& emulation) : parser_(emulation) {
  emulation.RegisterFamily(*this);
}

std::span<const TerminalProfile> TtyFamily::Profiles() const { return kTtyProfiles; }

std::size_t TtyFamily::ParseRun(RunLoop& loop, const std::uint8_t* raw, const std::uint8_t* shown,
                                std::size_t count) {
  return loop.Run(parser_, raw, shown, count);
}

}  // namespace zel
