#pragma once

#include "emulation/terminal_family.h"

namespace zel {

class ColourSlots;
class Emulation;

// The IBM 5250 behind its gateway (type 10): colour cells, the invisible rendition, and its
// keys. (The parser is not built yet: bytes are dropped.)
class Ibm5250Family final : public TerminalFamily {
 public:
  explicit Ibm5250Family(Emulation& emulation);

  std::span<const TerminalProfile> Profiles() const override;
  ByteParser* Parser() override { return nullptr; }
  EdgeRules Rules(int) const override;
  void BeforeClear() override { DefaultColours(); }
  const KeyTable& Keys(int type, bool vt220Limited) const override;

  // The normal text colour on a background (slots): what the reset of the colours and the
  // rendition 0 give the text, and the text colour of a background the user chooses.
  static int NormalTextColour(const ColourSlots& colours, int background);
};

}  // namespace zel
