#include "emulation/family_registry.h"

#include <algorithm>

#include "emulation/receive_links.h"
#include "emulation/run_loop.h"

namespace zel {

std::size_t TerminalFamily::ParseRun(RunLoop& loop, const std::uint8_t* raw,
                                     const std::uint8_t* shown, std::size_t count) {
  // Parser() must not be null here, as it is for the null family.
  return loop.Run(*Parser(), raw, shown, count);
}

FamilyRegistry::FamilyRegistry() {
  slots_.fill(&none_);
  for (int type = 0; type < kTypeSlots; ++type) {
    unnamed_[static_cast<std::size_t>(type)].type = type;
  }
}

void FamilyRegistry::Register(TerminalFamily& family) {
  if (std::find(all_.begin(), all_.end(), &family) == all_.end()) all_.push_back(&family);
  for (const TerminalProfile& profile : family.Profiles()) {
    const int type = profile.type;
    if (type >= 0 && type < kTypeSlots) slots_[static_cast<std::size_t>(type)] = &family;
  }
}

template <typename Match>
const TerminalProfile* FamilyRegistry::FindProfile(Match match) const {
  for (const TerminalFamily* family : all_) {
    for (const TerminalProfile& profile : family->Profiles()) {
      // A row whose type another family took over is not this family's any more.
      if (&For(profile.type) == family && match(profile)) return &profile;
    }
  }
  return nullptr;
}

const TerminalProfile& FamilyRegistry::Profile(int type, bool vt220Limited) const {
  for (const TerminalProfile& profile : For(type).Profiles()) {
    if (profile.type == type && profile.vt220Limited == vt220Limited) return profile;
  }
  for (const TerminalProfile& profile : For(type).Profiles()) {
    if (profile.type == type && !profile.vt220Limited) return profile;
  }
  static constexpr TerminalProfile kOutOfRange{};
  if (type < 0 || type >= kTypeSlots) return kOutOfRange;
  return unnamed_[static_cast<std::size_t>(type)];
}

const TerminalProfile* FamilyRegistry::ProfileForEntry(int entry) const {
  if (entry < 1) return nullptr;
  return FindProfile([entry](const TerminalProfile& p) { return p.displayEntry == entry; });
}

const TerminalProfile* FamilyRegistry::ProfileForKeyword(std::string_view keyword) const {
  if (keyword.empty()) return nullptr;
  return FindProfile([keyword](const TerminalProfile& p) {
    return std::find(p.keywords.begin(), p.keywords.end(), keyword) != p.keywords.end();
  });
}

}  // namespace zel
