#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "emulation/terminal_family.h"
#include "emulation/terminal_type.h"

namespace zel {

// The families of the terminal types by type number: the one place the receive path, the
// emulation and the keyboard mapping find the family in force, and the one place a type's
// profile (its names and display rules) is looked up. A type without a family (none, 9, a
// number no family serves) gets the null family: no parser (its bytes are dropped), the rules
// of the types that wrap at the edges, no keys of its own, and a profile without names.
class FamilyRegistry {
 public:
  // Type numbers the registry can hold (the settings' numbers and room for more types).
  static constexpr int kTypeSlots = 32;

  FamilyRegistry();
  FamilyRegistry(const FamilyRegistry&) = delete;
  FamilyRegistry& operator=(const FamilyRegistry&) = delete;

  // The family serves the types of its profile rows; a later registration of a type replaces
  // the earlier.
  void Register(TerminalFamily& family);
  // The family of a type; the null family for a type without one.
  TerminalFamily& For(int type) const {
    return type >= 0 && type < kTypeSlots ? *slots_[static_cast<std::size_t>(type)] : none_;
  }
  bool HasFamily(int type) const { return &For(type) != &none_; }
  // Each registered family once.
  const std::vector<TerminalFamily*>& All() const { return all_; }

  // The profile of a type (the limited VT220's row with vt220Limited); a type without a family
  // gets a profile of its number with no names.
  const TerminalProfile& Profile(int type, bool vt220Limited) const;
  // The profile the settings dialog's entry (1..12) stands for; nullptr for an entry no type
  // has.
  const TerminalProfile* ProfileForEntry(int entry) const;
  // The profile a SET keyword (upper case) names; nullptr for none.
  const TerminalProfile* ProfileForKeyword(std::string_view keyword) const;

 private:
  class NullFamily final : public TerminalFamily {
   public:
    std::span<const TerminalProfile> Profiles() const override { return {}; }
    ByteParser* Parser() override { return nullptr; }
    EdgeRules Rules(int) const override { return {}; }
    const KeyTable& Keys(int, bool) const override { return key_tables::NoKeys(); }
  };
  template <typename Match>
  const TerminalProfile* FindProfile(Match match) const;

  mutable NullFamily none_;
  std::array<TerminalFamily*, kTypeSlots> slots_{};
  std::vector<TerminalFamily*> all_;
  // The profiles of the types without a family, by number.
  std::array<TerminalProfile, kTypeSlots> unnamed_{};
};

}  // namespace zel
