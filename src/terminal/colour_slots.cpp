/*
 * Keeps the table of colour slots and the roles that point into it. Initialise fills the base
 * slots and roles before the others are of use; afterwards colours are looked up, added or freed
 * by slot, and count_ follows as the highest slot in use, not the number of used slots.
 */
#include "terminal/colour_slots.h"

namespace zel {

void ColourSlots::Initialise(Rgb windowBackground) {
  used_.fill(false);
  rgb_.fill(0);
  count_ = 0;
  // Each base colour gets its own slot, 1 to 17, even when the window background equals one.
  for (int base = 0; base < kBaseCount; ++base) {
    const int slot = base + 1;
    used_[Index(slot)] = true;
    rgb_[Index(slot)] = base == kWindowBackground ? windowBackground
                                                   : kBaseRgb[static_cast<std::size_t>(base)];
    baseSlots_[static_cast<std::size_t>(base)] = slot;
  }
  count_ = kBaseCount;
  roles_[kText] = baseSlots_[kBlack];
  roles_[kBack] = baseSlots_[kWhite];
  roles_[kHighText] = baseSlots_[kWhite];
  roles_[kHighBack] = baseSlots_[kBlack];
  roles_[kBorderText] = baseSlots_[kGrey];
  roles_[kBorderBack] = baseSlots_[kLightGrey];
  roles_[kDefaultText] = baseSlots_[kWhite];
  roles_[kDefaultBack] = baseSlots_[kBlack];
}

int ColourSlots::FindOrAddColour(Rgb rgb) {
  // The whole table is searched before a free slot is taken, so a gap below an existing match does
  // not lead to a second copy.
  for (int slot = 1; slot <= kSlots; ++slot) {
    if (used_[Index(slot)] && rgb_[Index(slot)] == rgb) return slot;
  }
  for (int slot = 1; slot <= kSlots; ++slot) {
    if (!used_[Index(slot)]) {
      used_[Index(slot)] = true;
      rgb_[Index(slot)] = rgb;
      // Filling a gap leaves count_ alone: with slot 5 free and count_ 20, the new colour gets 5
      // and count_ stays 20.
      if (slot > count_) count_ = slot;
      return slot;
    }
  }
  return 0;
}

void ColourSlots::FreeColour(int slot) {
  if (!InUse(slot) || slot == roles_[kText] || slot == roles_[kBack]) return;
  used_[Index(slot)] = false;
  rgb_[Index(slot)] = 0;
  RecountSlots();
}

void ColourSlots::FreeColoursDownTo(int n) {
  for (int slot = count_; slot > n && slot >= 1; --slot) FreeColour(slot);
}

void ColourSlots::RecountSlots() {
  count_ = 0;
  for (int slot = kSlots; slot >= 1; --slot) {
    if (used_[Index(slot)]) {
      count_ = slot;
      return;
    }
  }
}

bool ColourSlots::SetRole(Role role, int slot) {
  if (!InUse(slot)) return false;
  roles_[role] = slot;
  return true;
}

}  // namespace zel
