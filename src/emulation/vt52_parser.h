/*
 * Declares the byte parser for VT52 sessions, which acts on an Emulation and the shared DEC modes
 * and keeps no parsing state of its own.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "emulation/dec_modes.h"
#include "emulation/receive_links.h"

namespace zel {

class Emulation;

// The VT52 parser (type 5): control bytes, ESC commands and direct cursor addressing.
class Vt52Parser final : public ByteParser {
 public:
  Vt52Parser(Emulation& emulation, DecModes& modes) : em_(emulation), dec_(modes) {}
  void ParseByte(std::uint8_t raw, std::uint8_t shown) override;
  std::size_t ParseMany(const std::uint8_t* raw, const std::uint8_t* shown,
                        std::size_t count) override;

 private:
  void SequenceByte(std::uint8_t raw);
  void EscapeByte(std::uint8_t raw, std::uint8_t shown);
  void ControlByte(std::uint8_t raw, std::uint8_t shown);

  // Both are references the parser does not own, so the two objects must outlive it.
  Emulation& em_;
  DecModes& dec_;
};

}  // namespace zel
