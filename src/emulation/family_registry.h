#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <vector>

#include "emulation/terminal_family.h"
#include "emulation/terminal_type.h"

namespace zel {

// The families of the terminal types by type number: the one place the receive path, the
// emulation and the keyboard mapping find the family in force. A type without a family
// (none, 9, a family not built) gets the null family: no parser (its bytes are dropped), the
// rules of the types that wrap at the edges, no keys of its own.
class FamilyRegistry {
 public:
  static constexpr int kTypeSlots = terminal_types::kVt100Colour + 1;

  FamilyRegistry() { slots_.fill(&none_); }
  FamilyRegistry(const FamilyRegistry&) = delete;
  FamilyRegistry& operator=(const FamilyRegistry&) = delete;

  // The family serves these type numbers; a later registration of a type replaces the earlier.
  void Register(TerminalFamily& family, std::initializer_list<int> types);
  // The family of a type; the null family for a type without one.
  TerminalFamily& For(int type) const {
    return type >= 0 && type < kTypeSlots ? *slots_[static_cast<std::size_t>(type)] : none_;
  }
  bool HasFamily(int type) const { return &For(type) != &none_; }
  // Each registered family once.
  const std::vector<TerminalFamily*>& All() const { return all_; }

 private:
  class NullFamily final : public TerminalFamily {
   public:
    ByteParser* Parser() override { return nullptr; }
    EdgeRules Rules(int) const override { return {}; }
    const KeyTable& Keys(int, bool) const override { return key_tables::NoKeys(); }
  };

  mutable NullFamily none_;
  std::array<TerminalFamily*, kTypeSlots> slots_{};
  std::vector<TerminalFamily*> all_;
};

}  // namespace zel
