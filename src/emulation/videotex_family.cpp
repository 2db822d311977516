#include "emulation/videotex_family.h"

#include "emulation/emulation.h"
#include "terminal/screen_buffer.h"

namespace zel {
namespace {

using F = KeyFunction;

constexpr ScreenSize kVideotexSize{24, 40};
constexpr ScreenSize kNormalSize{24, 80};

constexpr KeyTable MakeVideotexKeys() {
  KeyTable keys = key_tables::CommonKeys();
  keys[F::Left] = KeyEntry::Send("\x08");
  keys[F::Right] = KeyEntry::Send("\x09");
  keys[F::Up] = KeyEntry::Send("\x0b");
  keys[F::Down] = KeyEntry::Send("\x0a");
  keys[F::Home] = KeyEntry::Send("\x1e");
  keys[F::EraseLine] = KeyEntry::Send("\x18");
  keys[F::ErasePage] = KeyEntry::Send("\x0c");
  keys[F::Clear] = KeyEntry::Send("\x0c", KeyWay::Quiet);
  keys[F::Transmit] = KeyEntry::Send("\r");
  return keys;
}

constexpr KeyTable kVideotexKeys = MakeVideotexKeys();

// Mosaic cells, blinking text (0x02) and the right edge of the 40-column page.
constexpr TerminalProfile kVideotexProfiles[] = {
    {.type = terminal_types::kVideotex, .displayEntry = 9, .displayName = "Videotex",
     .titleLabel = "Videotex:", .telnetName = "VIDEOTEX", .sendId = "VTEX",
     .keywords = {"VTEX", "VIDEOTEX"},
     .display = {.glyphs = GlyphSet::Mosaic,
                 .blinkAttr = kAttrDim,
                 .pageEdge = {.column = kVideotexSize.columns + 1,
                              .lastLine = kVideotexSize.lines}}},
};

}  // namespace

VideotexFamily::VideotexFamily(Emulation& emulation) : em_(emulation) {
  emulation.RegisterFamily(*this);
}

std::span<const TerminalProfile> VideotexFamily::Profiles() const { return kVideotexProfiles; }

EdgeRules VideotexFamily::Rules(int) const {
  EdgeRules rules;
  rules.textTakesCellColour = true;
  rules.newLineAtLineEnd = true;
  return rules;
}

void VideotexFamily::Enter(TypeChange& change) {
  em_.Screen().SetColourCells(true);
  em_.ClearAndHome();
  change.size = kVideotexSize;
}

void VideotexFamily::Leave(TypeChange& change) {
  change.size = kNormalSize;
  em_.Screen().SetColourCells(false);
}

void VideotexFamily::BeforeClear() {
  if (em_.Screen().ColourMode()) DefaultColours();
}

const KeyTable& VideotexFamily::Keys(int, bool) const { return kVideotexKeys; }

}  // namespace zel
