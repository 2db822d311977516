#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "emulation/emulation.h"
#include "emulation/receive_links.h"
#include "emulation/transparent_print.h"

namespace zel {

class ColourSlots;

// The IBM 5250 as a gateway presents it (type 10): text, a few control bytes, and CSI
// sequences (CAN, SUB and ESC abandon them) for the cursor address, erasing, the keyboard
// indicators, display attributes given as colours, and transparent printing to the printing
// part. The colours follow the background: each background has its normal text colour, and
// the attributes pick theirs by two rules.
class Ibm5250Parser final : public ByteParser {
 public:
  // A sequence of this many bytes without its final byte is dropped.
  static constexpr int kMaxSequence = 10;

  explicit Ibm5250Parser(Emulation& emulation) : em_(emulation) {}

  void ParseByte(std::uint8_t raw, std::uint8_t shown) override;
  // Runs of text into the pending text.
  std::size_t ParseMany(const std::uint8_t* raw, const std::uint8_t* shown,
                        std::size_t count) override;
  // The normal text colour on the current background.
  void DefaultColours() override;

  bool KeyboardWaitIndicator() const { return keyboardWait_; }
  bool MessageIndicator() const { return message_; }
  bool TransparentPrinting() const { return print_.Active(); }
  const std::string& PrintBuffer() const { return print_.Buffer(); }
  // What transparent printing has collected goes to the printer now; it goes on collecting.
  void FlushPrintBuffer() { print_.Flush(em_.Print()); }
  // The indicators off, as at power-on.
  void Reset();

  // The colours that follow a background (slots): its normal text colour (the reset of the
  // colours and the rendition 0), the colour of the rendition 1, and of 2 to 6.
  static int NormalTextColour(const ColourSlots& colours, int background);
  static int FirstRuleColour(const ColourSlots& colours, int background);
  static int SecondRuleColour(const ColourSlots& colours, int background);

 private:
  void ControlByte(std::uint8_t raw, std::uint8_t shown);
  void EscapeByte(std::uint8_t raw);
  void SequenceByte(std::uint8_t raw);
  void Dispatch(std::uint8_t final);
  // The index-th decimal parameter (0 first) of the collected bytes; 0 when missing or empty.
  int Param(int index) const;
  void CursorPosition();
  void Indicators();
  void DisplayAttributes();
  // The background of CurrentColour (its default role's slot for a byte of 0).
  int BackgroundSlot() const;

  Emulation& em_;
  TransparentPrint print_{"\x1b[4i"};
  bool keyboardWait_ = false;
  bool message_ = false;
};

}  // namespace zel
