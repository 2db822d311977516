#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "emulation/receive_links.h"

namespace zel {

class Emulation;

// The DKU7001 and DKU7102 (types 3 and 4): control bytes, the GCOS ESC commands, ANSI-style
// CSI sequences with decimal parameters, the modes (the type switch between the two among
// them), the device-attribute answers and the message terminator. The cursor wraps at the
// screen edges. There is no block transmission.
class DkuParser final : public ByteParser {
 public:
  // A CSI sequence keeps at most this many parameter bytes; the byte that would be the
  // tenth drops it.
  static constexpr int kMaxCsiBytes = 9;
  // ESC P and ESC 0..9 swallow bytes up to an "s" or this many.
  static constexpr int kMaxIgnoredBytes = 10;

  // messageTerminator: the family's MessageTerminator, which CSI p sets and the answers end
  // with.
  DkuParser(Emulation& emulation, std::string& messageTerminator)
      : em_(emulation), messageTerminator_(messageTerminator) {}
  void ParseByte(std::uint8_t raw, std::uint8_t shown) override;
  std::size_t ParseMany(const std::uint8_t* raw, const std::uint8_t* shown,
                        std::size_t count) override;

 private:
  void ControlByte(std::uint8_t raw, std::uint8_t shown);
  void EscapeByte(std::uint8_t raw, std::uint8_t shown);
  void SequenceByte(std::uint8_t raw);
  void AddressByte(std::uint8_t raw);
  void CsiByte(std::uint8_t raw);
  void IgnoredByte(std::uint8_t raw);
  // The CSI command of a final byte, with the parameter bytes collected before it.
  void CsiCommand(std::uint8_t final, std::string_view params);
  void EraseInDisplay(std::string_view params);
  void EraseInLine(std::string_view params);
  void CursorPosition(std::string_view params);
  void DeviceAttributes(std::string_view params);
  void SetMode(std::string_view params, bool set);
  void SendTerminator();

  Emulation& em_;
  std::string& messageTerminator_;
};

}  // namespace zel
