#pragma once

#include <string>

#include "emulation/dku_parser.h"
#include "emulation/terminal_family.h"

namespace zel {

class Emulation;

// The DKU7001 (type 3) and DKU7102 (type 4): their parser, the MessageTerminator and the keys.
class DkuFamily final : public TerminalFamily {
 public:
  explicit DkuFamily(Emulation& emulation);

  std::span<const TerminalProfile> Profiles() const override;
  ByteParser* Parser() override { return &parser_; }
  EdgeRules Rules(int) const override { return {}; }
  void Enter(TypeChange& change) override;
  void DumpState(std::string& dump) const override;

  const KeyTable& Keys(int type, bool vt220Limited) const override;
  void AfterFunctionKey(KeySender& keys) override;

  // MessageTerminator: what follows the identification answers and the DKU7102's function
  // keys; DC1 until a DKU type is selected, then ETX; the host may set it.
  std::string messageTerminator = "\x11";

 private:
  Emulation& em_;
  DkuParser parser_{em_, messageTerminator};
};

}  // namespace zel
