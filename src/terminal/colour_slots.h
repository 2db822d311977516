#pragma once

#include <array>
#include <cstdint>

#include "platform/geometry.h"

namespace zel {

// The 30 numbered colour slots and the colour roles that refer to them. Slot numbers, not
// RGB values, are what the buffer, the settings and the emulations store.
class ColourSlots {
 public:
  static constexpr int kSlots = 30;

  // The base colours in the order they are taken (normally slots 1 to 17).
  enum Base {
    kWhite, kBlack, kLightGrey, kGrey, kRed, kDarkRed, kLightBlue, kBlue, kDarkBlue, kGreen,
    kDarkGreen, kMagenta, kLightYellow, kYellow, kDarkYellow, kPurple, kWindowBackground,
    kBaseCount
  };
  static constexpr std::array<Rgb, kBaseCount> kBaseRgb = {
      0xFFFFFF, 0x000000, 0xC0C0C0, 0x808080, 0x0000FF, 0x000080, 0xFFFF00, 0xFF0000, 0x800000,
      0x00FF00, 0x008000, 0xFF00FF, 0xB9FFFF, 0x00FFFF, 0x008080, 0x800080, 0xFFFFFF};

  enum Role { kText, kBack, kHighText, kHighBack, kBorderText, kBorderBack, kDefaultText,
              kDefaultBack, kRoleCount };

  // Frees every slot, takes the base colours and sets the roles to their initial slots.
  // windowBackground is the desktop's window background colour.
  void Initialise(Rgb windowBackground = 0xFFFFFF);

  // The slot holding rgb, else the first free slot, else 0 when all 30 are taken.
  int FindOrAddColour(Rgb rgb);
  // Frees a slot unless it is free or is the current text or background slot.
  void FreeColour(int slot);
  void FreeColoursDownTo(int n);
  bool InUse(int slot) const { return Valid(slot) && used_[Index(slot)]; }
  Rgb ColourOf(int slot) const { return Valid(slot) ? rgb_[Index(slot)] : 0; }
  int ColourCount() const { return count_; }
  int BaseSlot(Base base) const { return baseSlots_[base]; }

  int RoleSlot(Role role) const { return roles_[role]; }
  Rgb RoleColour(Role role) const { return ColourOf(roles_[role]); }
  // Refuses a slot outside 1..30 or a free slot; true when set.
  bool SetRole(Role role, int slot);

 private:
  static bool Valid(int slot) { return slot >= 1 && slot <= kSlots; }
  static std::size_t Index(int slot) { return static_cast<std::size_t>(slot - 1); }
  void RecountSlots();

  std::array<Rgb, kSlots> rgb_{};
  std::array<bool, kSlots> used_{};
  int count_ = 0;
  std::array<int, kBaseCount> baseSlots_{};
  std::array<int, kRoleCount> roles_{};
};

}  // namespace zel
