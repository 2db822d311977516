/*
 * Splits received bytes into text, which goes to the emulation's printable path, and controls,
 * which run between BeginControl and EndControl.
 */
#include "emulation/tty_parser.h"

#include <string>

#include "emulation/control_bytes.h"
#include "emulation/emulation.h"

namespace zel {
namespace {

using namespace control_bytes;


}  // namespace

void TtyParser::ParseByte(std::uint8_t raw, std::uint8_t shown) {
  // The shown byte decides what is text; DEL is tested on the raw byte because 0x7f lies above
  // 0x20.
  if (shown >= 0x20 && raw != kDel) {
    em_.TakePrintable(shown, Emulation::Margin::AtLastColumn);
    return;
  }
  const CellPosition before = em_.BeginControl();
  switch (raw) {
    case kNul:
    case kDel:
      break;
    case kBel: em_.Beep(); break;
    case kBs: em_.CursorLeft(); break;
    case kCr: em_.CarriageReturn(); break;
    case kLf: em_.LineFeed(); break;
    // Other controls, ESC included, are written as their shown character.
    default: em_.WriteWithRendition(std::string(1, static_cast<char>(shown))); break;
  }
  em_.EndControl(before);
}

std::size_t TtyParser::ParseMany(const std::uint8_t* raw, const std::uint8_t* shown,
                                 std::size_t count) {
  return em_.TakePrintableRun(raw, shown, count, Emulation::Margin::AtLastColumn);
}

}  // namespace zel
