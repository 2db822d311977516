#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "emulation/receive_links.h"
#include "print/translation_tables.h"
#include "terminal/screen_buffer.h"

namespace zel {

class Emulation;
class VipFamily;

// The parser of the VIP7200 and VIP7800 (types 1 and 2): control bytes, the ESC commands,
// cursor addressing (ESC f), field attributes (ESC s), the VIP's own CSI commands, the
// answers of both types, the VIP7800's form editing (fields cleared, a character deleted or
// inserted within its field) and the block transmit.
class VipParser final : public ByteParser {
 public:
  static constexpr int kMaxCsiBytes = 10;  // a CSI without a command within these is dropped
  // The pause before the answer to a cursor report request (owed meanwhile, not waited for).
  static constexpr int kReportPauseMs = 100;

  VipParser(Emulation& emulation, VipFamily& family) : em_(emulation), family_(family) {}

  void ParseByte(std::uint8_t raw, std::uint8_t shown) override;
  std::size_t ParseMany(const std::uint8_t* raw, const std::uint8_t* shown,
                        std::size_t count) override;

  // The table the transmitted characters go through (typed byte to host byte); nullptr: none.
  void SetSendTable(const SendTable* table) { sendTable_ = table != nullptr ? table : &noSend_; }
  // The table the host's bytes go through, also those the keyboard gives the local parser.
  void SetReceiveTable(const ReceiveTable* table) {
    receiveTable_ = table != nullptr ? table : &noReceive_;
  }

  // A byte of the local keyboard (BLCK and FORM states), parsed at once as if the host had
  // sent it, and what it wrote is on the screen when it returns.
  void LocalInput(std::uint8_t byte);

  // Sends the unprotected fields of the transmit range to the host: in FORM state the whole
  // screen, otherwise from the field cursor to the cursor; then EOT, or CR in CHAR state.
  void TransmitBlock();

 private:
  // The printable bytes at the start taken as TakePrintable takes them; 0: byte by byte.
  std::size_t TextRun(const std::uint8_t* raw, const std::uint8_t* shown, std::size_t count);
  void ControlByte(std::uint8_t raw, std::uint8_t shown);
  void EscapeByte(std::uint8_t raw, std::uint8_t shown);
  void SequenceByte(std::uint8_t raw);
  void Printable(std::uint8_t shown);
  // The next character goes to the last cell of the screen.
  bool AtLastCell() const;
  void WriteLastCellOfForm(std::uint8_t shown);
  // A CSI command byte: true when the byte is one (and it was carried out).
  bool CsiCommand(std::uint8_t command);
  void CursorAddress();
  void FieldAttribute(std::uint8_t letter);
  void CursorReport();
  void ShowUnknownEscape(std::uint8_t shown);
  // Characters written at once with the rendition (bytes shown as characters).
  void WriteShown(std::string_view text);

  // Form editing (VIP7800 in FORM state).
  bool FormState() const;
  void ClearFieldsToEndOfScreen();
  void ClearFieldUnderCursor();
  void DeleteInField();
  void InsertInField(std::uint8_t shown);
  void DeleteCharacter();

  // What a transmit sends, read from the screen: the fields with their separators and the
  // end byte.
  std::string TransmitMessage() const;
  // One field's text for the host (without the separator before it).
  void AppendField(const FieldSpan& field, std::string& message) const;
  // A mode the status line shows changed.
  void ModesChanged();
  // Writes bytes from (column, line) on within the line, each cell keeping its own display
  // attribute; the cursor and the current attribute stay.
  void RewriteCells(int column, int line, const std::uint8_t* bytes, int count);
  // Blanks a field's text (its trailing blanks are blank already) in its own attribute.
  void ClearField(int column, int line, int length, int trailingBlanks);

  Emulation& em_;
  VipFamily& family_;  // its field cursor
  SendTable noSend_;
  ReceiveTable noReceive_;
  const SendTable* sendTable_ = &noSend_;
  const ReceiveTable* receiveTable_ = &noReceive_;
};

}  // namespace zel
