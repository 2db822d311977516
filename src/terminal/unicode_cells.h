#pragma once

#include <cstdint>
#include "platform/geometry.h"

namespace zel {

// The cells of a terminal type whose text is Unicode (the xterm's), beside the byte plane:
// each cell's code point, its pen (the two colours, each the default, a palette number or a
// 24-bit colour) and its style bits. Only a type that writes them has these planes.
namespace unicode_cells {

// A code point plane value that is no code point: the second cell of a wide character.
inline constexpr char32_t kWideTail = 0x110000;
// A value with this bit is the number of a cell text held aside: a character with the
// combining marks that joined it.
inline constexpr char32_t kCombinedBit = 0x80000000u;
inline constexpr char32_t kReplacement = 0xFFFD;

// A colour of a pen: the top byte says which kind, the rest is its value.
using PenColour = std::uint32_t;
inline constexpr PenColour kDefaultColour = 0;
inline constexpr PenColour kPaletteKind = 0x01000000u;  // low byte: 0..255
inline constexpr PenColour kDirectKind = 0x02000000u;   // low 24 bits: 0xRRGGBB
inline constexpr PenColour kKindMask = 0xFF000000u;
constexpr PenColour Palette(int index) { return kPaletteKind | static_cast<std::uint8_t>(index); }
constexpr PenColour Direct(int red, int green, int blue) {
  return kDirectKind | static_cast<PenColour>((red & 0xFF) << 16 | (green & 0xFF) << 8 | (blue & 0xFF));
}

// A cell's pen: the foreground in the high half, the background in the low half.
using Pen = std::uint64_t;
constexpr Pen MakePen(PenColour fore, PenColour back) {
  return static_cast<Pen>(fore) << 32 | back;
}
constexpr PenColour ForeOf(Pen pen) { return static_cast<PenColour>(pen >> 32); }
constexpr PenColour BackOf(Pen pen) { return static_cast<PenColour>(pen); }
// What erasing leaves in the cells: the pen's background, the default foreground.
constexpr Pen ErasePen(Pen pen) { return pen & 0xFFFFFFFFu; }

// Style bits of a cell, beside its display attribute (reverse, blink, bold, underline,
// invisible and dim keep their attribute bits).
enum StyleBits : std::uint8_t {
  kStyleItalic = 0x01,
  kStyleStrike = 0x02,
  kStyleWide = 0x04,  // the first cell of a wide character
  kStyleDoubleUnderline = 0x08,
  kStyleOverline = 0x10,
};

// The RGB of a palette number as xterm shows it: its sixteen colours, the 6x6x6 cube and the
// 24 greys.
Rgb PaletteRgb(int index);
// The palette number's bright form (0..7 become 8..15), what bold text shows on xterm.
inline int BrightIndex(int index) { return index >= 0 && index < 8 ? index + 8 : index; }

// The columns a code point takes: 0 for combining and format characters, 2 for East Asian wide
// and full-width characters, 1 for the others (code points below 0x300 take 1 without a look).
int CharacterWidth(char32_t c);

// The RGB of a pen colour; the default gives `defaultColour`.
Rgb PenRgb(PenColour colour, Rgb defaultColour);

}  // namespace unicode_cells
}  // namespace zel
