#pragma once

#include <cstddef>
#include <cstdint>

#include "emulation/emulation.h"
#include "emulation/receive_links.h"

namespace zel {

// The Videotex parser (type 8): a 24 x 40 page of text and block mosaics with serial
// attributes. A colour, the black background, the new background, blinking and concealment
// are set by ESC and a letter; the attribute takes its cell (a blank) and holds to the end of
// the row: the colours are stored in the row's cells, up to the next attribute of the same
// kind (marked in the field plane), so that text written there shows them. The rendition ends
// with the row. Control bytes move the cursor round the page without scrolling; US addresses
// it, DC2 repeats the last character, EM gives the national letters, GS the full block, DC1
// and DC4 turn the caret on and off. What DC2, EM and GS produce goes the way of text from the
// host.
class VideotexParser final : public ByteParser {
 public:
  explicit VideotexParser(Emulation& emulation) : em_(emulation) {}

  void ParseByte(std::uint8_t raw, std::uint8_t shown) override;
  // Runs of text (and of mosaics when no receive table changes them) into the pending text.
  std::size_t ParseMany(const std::uint8_t* raw, const std::uint8_t* shown,
                        std::size_t count) override;
  // White on black.
  void DefaultColours() override;

  // LastShownByte: the last character that went to the pending text (DC2 repeats it).
  std::uint8_t LastShownByte() const { return lastShown_; }
  // The accent EM is collecting a letter for (B, H, J), or 0.
  std::uint8_t PendingAccent() const { return accent_; }
  void Reset();

 private:
  void Printable(std::uint8_t raw, std::uint8_t shown);
  // A character DC2, EM or GS produced: as if the host had sent it.
  void Produced(std::uint8_t byte) { Printable(byte, byte); }
  void ControlByte(std::uint8_t raw);
  void Attribute(std::uint8_t byte);
  void CollectedByte(std::uint8_t byte);
  void RunSequence();
  void NationalCharacter(std::uint8_t letter);
  void AddressCursor(std::uint8_t rowByte, std::uint8_t columnByte);
  // The attribute's cell: a blank with the reverse of a new background.
  void BlankAttributeCell();
  // A colour slot for the cells from the cursor to the end of its row (foreground, or
  // background), up to the next attribute of the same kind; CurrentColour takes it too.
  void ColourFromCursor(bool foreground, int slot);
  void NewBackground();
  // After a control, an attribute or a sequence: the line is finished when the cursor moved,
  // and the rendition ends with the row (the colours too, after a sequence).
  void AfterMove(CellPosition before, bool coloursEnd);

  Emulation& em_;
  std::uint8_t lastShown_ = ' ';
  std::uint8_t accent_ = 0;
};

}  // namespace zel
