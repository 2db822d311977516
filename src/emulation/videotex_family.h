#pragma once

#include "emulation/terminal_family.h"

namespace zel {

class Emulation;

// The Videotex terminal (type 8): a 24 x 40 colour screen with serial attributes, and its
// keys. (The parser is not built yet: bytes are dropped.)
class VideotexFamily final : public TerminalFamily {
 public:
  explicit VideotexFamily(Emulation& emulation);

  std::span<const TerminalProfile> Profiles() const override;
  ByteParser* Parser() override { return nullptr; }
  EdgeRules Rules(int) const override;
  void Enter(TypeChange& change) override;
  void Leave(TypeChange& change) override;
  void BeforeClear() override;
  const KeyTable& Keys(int type, bool vt220Limited) const override;

 private:
  Emulation& em_;
};

}  // namespace zel
