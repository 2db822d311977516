#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "emulation/emulation.h"
#include "emulation/receive_links.h"

namespace zel {

// The VT100 parser (types 6 and 11, and the limited VT220): control bytes, escape and CSI
// sequences, character sets, colours of type 11 and transparent printing.
class Vt100Parser final : public ByteParser {
 public:
  // A transparent-print buffer longer than this is printed as a piece; the last bytes stay
  // behind so that an end sequence split by the cut is still seen.
  static constexpr std::size_t kPrintPieceLimit = 230;
  static constexpr std::size_t kPrintCarry = 4;

  explicit Vt100Parser(Emulation& emulation) : em_(emulation) {}

  void ParseByte(std::uint8_t raw, std::uint8_t shown) override {
    // Printable text outside sequences is the common case: it only joins the pending text.
    const EmulationState& st = em_.state;
    if (!transparentPrint_ && !st.sequenceActive && !st.escapeSeen && shown >= 0x20 && raw != 0x7F) {
      em_.TakePrintable(shown, Emulation::Margin::PastLastColumn);
    } else {
      ParseOtherByte(raw, shown);
    }
  }
  // Text, and CSI sequences that lie whole in the run.
  std::size_t ParseMany(const std::uint8_t* raw, const std::uint8_t* shown,
                        std::size_t count) override;
  void DefaultColours() override;

  bool TransparentPrinting() const { return transparentPrint_; }
  const std::string& PrintBuffer() const { return printBuffer_; }
  // What transparent printing has collected goes to the printer now (the session ends), and
  // printing goes on collecting.
  void FlushPrintBuffer();

 private:
  void ParseOtherByte(std::uint8_t raw, std::uint8_t shown);
  void TransparentByte(std::uint8_t raw);
  void EndTransparentPrint();
  void SequenceByte(std::uint8_t raw);
  void EscapeByte(std::uint8_t raw);
  void ControlByte(std::uint8_t raw, std::uint8_t shown);
  void Designate(std::uint8_t set, std::uint8_t choice);
  void CompleteCsi();
  // A whole "ESC [ parameters final" at the start of raw; returns its length, 0 when the
  // bytes are anything else or the sequence does not end within them.
  std::size_t TakeWholeCsi(const std::uint8_t* raw, const std::uint8_t* shown, std::size_t count);
  void CsiFinal(std::uint8_t final);
  void SetMode(std::string_view params, bool on);
  void PrinterControl(std::string_view params);
  void SelectRendition(std::string_view params);
  void StatusReport(std::string_view params);
  void SetScrollingRegion();
  void PaletteColour(bool foreground, int number);
  void TableColour(bool foreground, std::uint8_t digit);
  void SetColourByte(bool foreground, int slot);
  std::string_view ParamText() const;
  // The index-th decimal parameter (0 first), at most 8 digits; 0 when missing.
  int Param(int index) const;

  Emulation& em_;
  bool transparentPrint_ = false;
  std::string printBuffer_;
};

}  // namespace zel
