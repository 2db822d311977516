/*
 * Fills the table that maps type numbers to families, and runs received bytes through a family's
 * own parser.
 */
#include "emulation/family_registry.h"

#include <algorithm>

#include "emulation/receive_links.h"

namespace zel {

std::size_t TerminalFamily::ParseRun(RunLoop& loop, const std::uint8_t* raw,
                                     const std::uint8_t* shown, std::size_t count) {
  // Parser() must not be null here, as it is for the null family.
  return loop.Run(*Parser(), raw, shown, count);
}

void FamilyRegistry::Register(TerminalFamily& family, std::initializer_list<int> types) {
  // A family registering again, for more types, is still listed once.
  if (std::find(all_.begin(), all_.end(), &family) == all_.end()) all_.push_back(&family);
  for (const int type : types) {
    // A number outside the table is skipped; the family stays listed.
    if (type >= 0 && type < kTypeSlots) slots_[static_cast<std::size_t>(type)] = &family;
  }
}

}  // namespace zel
