#pragma once

#include "emulation/emulation.h"
#include "emulation/terminal_family.h"
#include "emulation/vip_parser.h"

namespace zel {

// The VIP7200 and VIP7800 (types 1 and 2) as a family: for the time being only their parser.
class VipParserFamily final : public TerminalFamily {
 public:
  explicit VipParserFamily(Emulation& emulation) : parser_(emulation) {
    emulation.RegisterFamily(*this, {terminal_types::kVip7200, terminal_types::kVip7800});
  }

  ByteParser* Parser() override { return &parser_; }
  EdgeRules Rules(int) const override { return {}; }
  const KeyTable& Keys(int, bool) const override { return key_tables::NoKeys(); }

  VipParser& parser() { return parser_; }

 private:
  VipParser parser_;
};

}  // namespace zel
