#include "emulation/videotex_family.h"

#include "emulation/emulation.h"
#include "emulation/run_loop.h"
#include "terminal/screen_buffer.h"

namespace zel {
namespace {

using F = KeyFunction;

constexpr ScreenSize kVideotexSize{24, 40};
constexpr ScreenSize kNormalSize{24, 80};

constexpr KeyTable MakeVideotexKeys() {
  // Keys not set below keep their common entries.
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

std::size_t VideotexFamily::ParseRun(RunLoop& loop, const std::uint8_t* raw,
                                     const std::uint8_t* shown, std::size_t count) {
  return loop.Run(parser_, raw, shown, count);
}

EdgeRules VideotexFamily::Rules(int) const {
  EdgeRules rules;
  // The page wraps round at its edges and never scrolls: a row written to its end goes on at
  // the next one (the last at the first), the rendition off.
  rules.writesWithinLine = true;
  rules.newLineAtLineEnd = true;
  // The colours the serial attributes stored in a row's cells stay with the text written
  // there, and so does the reverse of a new background; concealed text is invisible.
  rules.textTakesCellColour = true;
  rules.keptCellAttr = kAttrReverse;
  rules.writesInvisible = true;
  rules.colourTerminal = true;
  return rules;
}

void VideotexFamily::Enter(TypeChange& change) {
  // The page is made first and cleared in its own colours, white on black.
  change.size = kVideotexSize;
  ScreenBuffer& screen = em_.Screen();
  if (screen.TerminalLines() != kVideotexSize.lines ||
      screen.TerminalColumns() != kVideotexSize.columns) {
    screen.SetBufferSize(kVideotexSize.lines, kVideotexSize.columns);
  }
  em_.ClearAndHome();
}

void VideotexFamily::Leave(TypeChange& change) {
  change.size = kNormalSize;
  em_.caretOff = false;
}

void VideotexFamily::Reset() {
  parser_.Reset();
  em_.caretOff = false;
}

void VideotexFamily::BeforeClear() {
  if (em_.Screen().ColourMode()) DefaultColours();
}

const KeyTable& VideotexFamily::Keys(int, bool) const { return kVideotexKeys; }

void VideotexFamily::DumpState(std::string& dump) const {
  dump += "|videotex last " + std::to_string(parser_.LastShownByte()) + " accent " +
          std::to_string(parser_.PendingAccent()) + (em_.caretOff ? " caret off" : "");
}

}  // namespace zel
