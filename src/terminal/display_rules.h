#pragma once

#include <array>
#include <cstdint>

namespace zel {

class ColourSlots;

// The glyphs a terminal family's line-graphics cells are drawn with, beyond the box codes.
enum class GlyphSet : std::uint8_t {
  None,        // codes 1..16 as boxes, other bytes as text
  DecSpecial,  // the VT100's special graphics set (diamond, checkerboard, symbols)
  Vt52,        // the VT52's graphics set (fractions, scan lines, subscripts)
  Mosaic,      // block mosaics: each cell's byte as six sextants, the byte kept as written
};

// A byte for each byte: what a written line-graphics byte becomes in the buffer (a glyph code,
// or itself), or what a text byte is written as.
using ByteMap = std::array<std::uint8_t, 256>;

// The key-buffer codes of the Ctrl key pressed alone (0: the key gives nothing).
struct CtrlKeyCodes {
  std::uint8_t rightOrRepeat = 0;  // the right Ctrl key, or an auto-repeat of either
  std::uint8_t left = 0;
};

// A vertical line at a page's right edge: 3 pixels right of the left edge of `column`, from
// the top of line 1 to the top of `lastLine` (column 0: none).
struct PageEdge {
  int column = 0;
  int lastLine = 0;
};

// The colour slot of the text on a background slot, where a type gives text a colour of its
// own for each background.
using TextColourFor = int (*)(const ColourSlots& colours, int backgroundSlot);

// How the painter, the keyboard input and the colour dialog treat the terminal type in force.
// The family of the type owns them; they are handed over whenever the type changes, so that
// nothing above the emulation reads type numbers.
struct DisplayRules {
  // Line-graphics bytes just written become glyph codes through this map; nullptr: kept.
  const ByteMap* lineGraphics = nullptr;
  GlyphSet glyphs = GlyphSet::None;
  // The attribute bit that blinks (drawn with the other attributes, hidden in the blink's
  // off phase); 0: none blinks, and 0x02 is dim.
  std::uint8_t blinkAttr = 0;
  // A colour byte of 0 is the default text or background role, not the window colours.
  bool zeroIsDefaultColour = false;
  // High intensity fills its cells with the high-intensity background; otherwise it keeps
  // the cell's own background.
  bool highFillsHighBack = false;
  PageEdge pageEdge{};
  CtrlKeyCodes ctrlKeys{};
  // The window-colour dialog chooses only the background, and the text takes this colour for
  // it; nullptr: both are chosen.
  TextColourFor textForBackground = nullptr;
  // The cells are Unicode (the screen buffer's code point, pen and style planes): the painter
  // draws each cell's character in its pen's colours.
  bool unicodeCells = false;
  // The window's size decides the terminal's lines and columns (at the font's own size),
  // instead of the font's size fitting the lines and columns to the window.
  bool sizeFollowsWindow = false;
  // Shift, Ctrl and Alt make the cursor, editing and function keys keys of their own, and Alt
  // gives every character in its case (KeyboardInput::modifiedKeys).
  bool modifiedKeys = false;
  // Pastes are marked in the key buffer (TerminalWindow::markPastes), for the family to
  // bracket them when the host set its bracketed-paste mode.
  bool marksPastes = false;
};

}  // namespace zel
