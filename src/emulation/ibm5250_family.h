#pragma once

#include "emulation/terminal_family.h"

namespace zel {

class Emulation;

// The IBM 5250 behind its gateway (type 10): colour cells, the invisible rendition, and its
// keys. (The parser is not built yet: bytes are dropped.)
class Ibm5250Family final : public TerminalFamily {
 public:
  explicit Ibm5250Family(Emulation& emulation);

  ByteParser* Parser() override { return nullptr; }
  EdgeRules Rules(int) const override;
  void BeforeClear() override { DefaultColours(); }
  const KeyTable& Keys(int type, bool vt220Limited) const override;
};

}  // namespace zel
