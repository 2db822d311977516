#pragma once

#include <cstddef>
#include <cstdint>

#include "emulation/receive_links.h"

namespace zel {

class Emulation;

// The plain TTY (type 7): text, BEL, BS, CR and LF; no escape sequences.
class TtyParser final : public ByteParser {
 public:
  explicit TtyParser(Emulation& emulation) : em_(emulation) {}
  void ParseByte(std::uint8_t raw, std::uint8_t shown) override;
  std::size_t ParseMany(const std::uint8_t* raw, const std::uint8_t* shown,
                        std::size_t count) override;

 private:
  Emulation& em_;
};

}  // namespace zel
