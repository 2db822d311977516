#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace zel {

// A rectangle of buffer cells, 1-based, both ends included.
struct CellRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Columns() const { return right - left + 1; }
  int Lines() const { return bottom - top + 1; }
  bool Contains(int column, int line) const {
    return column >= left && column <= right && line >= top && line <= bottom;
  }
  friend bool operator==(const CellRect&, const CellRect&) = default;
};

// The bits of a button's flags word, as the buttons file stores it.
namespace button_flags {
inline constexpr std::uint16_t kTextInside = 0x01;
inline constexpr std::uint16_t kTextBelow = 0x02;
inline constexpr std::uint16_t kTextAbove = 0x04;
inline constexpr std::uint16_t kFramed = 0x20;  // added when exactly one text place is given
inline constexpr std::uint16_t kIconFace = 0x40;
inline constexpr std::uint16_t kInvisible = 0x80;
inline constexpr std::uint16_t kRunAtLoad = 0x100;
inline constexpr std::uint16_t kFlatFace = 0x200;
inline constexpr std::uint16_t kTrimmed = 0x400;  // a third of a cell off the right and bottom
inline constexpr std::uint16_t kBitmapFace = 0x800;
inline constexpr std::uint16_t kTextPlaces = kTextInside | kTextBelow | kTextAbove;
}  // namespace button_flags

// One on-screen button.
struct ButtonDef {
  static constexpr std::size_t kMaxText = 80;
  static constexpr std::size_t kMaxLine = 80;
  static constexpr std::size_t kMaxPictureName = 80;
  static constexpr std::size_t kMaxGroup = 80;
  // The light grey of the default button-colour slot.
  static constexpr Rgb kDefaultColour = 0xC0C0C0;
  static constexpr const char* kDefaultPicture = "MY_BUTTON";

  int id = 0;        // its number while it lives (also its control's), from 1
  std::string text;  // caption, at most one "&" before the Alt letter; its name for "#" and "/"
  CellRect rect;
  std::uint16_t flags = 0;
  Rgb colour = kDefaultColour;
  char altKey = 0;  // the upper-case Alt letter that clicks it; 0: none
  std::string pictureName = kDefaultPicture;  // icon name, or the .BMP file of a bitmap face
  std::vector<std::string> script;            // script lines run by a click
  std::string group;                          // the group name the buttons file carries
  // Read from a file the host wrote: its lines are host lines, and it is never written to a
  // buttons file of the user's.
  bool fromHost = false;
  bool enabled = true;  // DISABLE BUTTON: clicks and its Alt key do nothing
};

// The flags a button is created with: flags of exactly one text place make it framed.
constexpr std::uint16_t CreationFlags(std::uint16_t flags) {
  const bool onePlace = flags == button_flags::kTextInside || flags == button_flags::kTextBelow ||
                        flags == button_flags::kTextAbove;
  return onePlace ? static_cast<std::uint16_t>(flags | button_flags::kFramed) : flags;
}

}  // namespace zel
