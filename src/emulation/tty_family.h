#pragma once

#include "emulation/terminal_family.h"
#include "emulation/tty_parser.h"

namespace zel {

class Emulation;

// The plain TTY (type 7): no keys of its own.
class TtyFamily final : public TerminalFamily {
 public:
  explicit TtyFamily(Emulation& emulation);

  std::span<const TerminalProfile> Profiles() const override;
  ByteParser* Parser() override { return &parser_; }
  std::size_t ParseRun(RunLoop& loop, const std::uint8_t* raw, const std::uint8_t* shown,
                       std::size_t count) override;
  EdgeRules Rules(int) const override { return {}; }
  const KeyTable& Keys(int, bool) const override { return key_tables::NoKeys(); }

 private:
  TtyParser parser_;
};

}  // namespace zel
