#pragma once

#include "emulation/dku_parser.h"
#include "emulation/emulation.h"
#include "emulation/terminal_family.h"

namespace zel {

// The DKU7001 and DKU7102 (types 3 and 4) as a family: for the time being only their parser.
class DkuParserFamily final : public TerminalFamily {
 public:
  explicit DkuParserFamily(Emulation& emulation) : parser_(emulation) {
    emulation.RegisterFamily(*this, {terminal_types::kDku7001, terminal_types::kDku7102});
  }

  ByteParser* Parser() override { return &parser_; }
  EdgeRules Rules(int) const override { return {}; }
  const KeyTable& Keys(int, bool) const override { return key_tables::NoKeys(); }

 private:
  DkuParser parser_;
};

}  // namespace zel
