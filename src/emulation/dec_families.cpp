#include "emulation/dec_families.h"

#include "emulation/emulation.h"

namespace zel {
namespace tt = terminal_types;

Vt52Family::Vt52Family(Emulation& emulation) : em_(emulation), parser_(emulation) {
  emulation.RegisterFamily(*this, {tt::kVt52});
}

EdgeRules Vt52Family::Rules(int) const {
  EdgeRules rules;
  rules.cursorStops = true;
  return rules;
}

const KeyTable& Vt52Family::Keys(int, bool) const { return key_tables::NoKeys(); }

Vt100Family::Vt100Family(Emulation& emulation) : em_(emulation), parser_(emulation) {
  emulation.RegisterFamily(*this, {tt::kVt100, tt::kVt100Colour});
}

EdgeRules Vt100Family::Rules(int type) const {
  EdgeRules rules;
  rules.cursorStops = true;
  rules.vt100 = true;
  rules.textAttr = EdgeRules::TextAttr::None;
  rules.colourTerminal = type == tt::kVt100Colour;
  rules.backspaceIsDel = true;
  return rules;
}

const KeyTable& Vt100Family::Keys(int, bool) const { return key_tables::NoKeys(); }

}  // namespace zel
