#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "emulation/dec_modes.h"
#include "emulation/emulation.h"
#include "emulation/receive_links.h"
#include "emulation/transparent_print.h"

namespace zel {

// The VT100's own modes beside the shared state: the scrolling region the shared operations
// follow, autowrap (DECAWM), origin mode (DECOM, addressing relative to the region) and the
// character sets: G0 and G1 each hold ASCII, the UK set or the special graphics, and SO/SI
// shift between them.
struct Vt100Modes {
  struct CharacterSets {
    bool g0Graphics = false;
    bool g1Graphics = false;
    bool shiftedToG1 = false;
    bool g0Uk = false;
    bool g1Uk = false;
    bool Uk() const { return shiftedToG1 ? g1Uk : g0Uk; }
    bool Graphics() const { return shiftedToG1 ? g1Graphics : g0Graphics; }
    friend bool operator==(const CharacterSets&, const CharacterSets&) = default;
  };
  // What DECSC keeps beyond the shared saved cursor: the character sets, the origin mode, the
  // current colours (with colours) and whether the wrap was pending.
  struct Saved {
    CharacterSets sets;
    bool originMode = false;
    std::uint16_t colour = 0;
    bool wrapPending = false;
  };

  ScrollRegion region;
  bool autoWrap = true;
  bool originMode = false;
  CharacterSets sets;
  Saved saved;
};

// The VT100 parser (types 6 and 11, and the limited VT220), as a VT102 behaves: control
// bytes (also inside sequences, where they act as they come), escape and control sequences
// with any number of parameters, modes, margins, editing, reports, character sets, double-size
// lines, the colours of type 11 and transparent printing.
class Vt100Parser final : public ByteParser {
 public:
  // A control sequence as collected after ESC [: numbers separated by ";" (an empty one is
  // 0), a private marker before them, an intermediate byte after them.
  struct ControlSequence {
    static constexpr int kMaxParams = 16;  // more are consumed and ignored
    static constexpr int kMaxValue = 16383;

    std::array<int, kMaxParams> params{};
    int count = 0;                  // parameters begun (up to kMaxParams + 1)
    std::uint8_t marker = 0;        // "<", "=", ">" or "?" before the parameters
    std::uint8_t intermediate = 0;  // a byte 0x20..0x2F after them
    bool malformed = false;         // no VT100 function has this form: it is ignored

    // A new sequence; each parameter is cleared when it begins.
    void Clear() {
      count = 0;
      marker = 0;
      intermediate = 0;
      malformed = false;
    }
    void Take(std::uint8_t byte) {
      if (byte >= '0' && byte <= '9') {
        if (intermediate != 0) {
          malformed = true;
          return;
        }
        if (count == 0) Begin();
        if (count <= kMaxParams) {
          int& value = params[static_cast<std::size_t>(count - 1)];
          value = std::min(value * 10 + (byte - '0'), kMaxValue);
        }
      } else if (byte == ';') {
        if (intermediate != 0) {
          malformed = true;
          return;
        }
        if (count == 0) Begin();
        Begin();
      } else {
        TakeOther(byte);
      }
    }
    // The index-th parameter (0 first); 0 when missing or empty.
    int Param(int index) const {
      return index >= 0 && index < count && index < kMaxParams ? params[static_cast<std::size_t>(index)] : 0;
    }
    friend bool operator==(const ControlSequence&, const ControlSequence&) = default;

   private:
    void Begin() {
      if (count < kMaxParams) params[static_cast<std::size_t>(count)] = 0;
      count = std::min(count + 1, kMaxParams + 1);
    }
    // Markers, intermediates and the bytes that make the sequence malformed.
    void TakeOther(std::uint8_t byte);
  };

  Vt100Parser(Emulation& emulation, DecModes& modes) : em_(emulation), dec_(modes) {}

  void ParseByte(std::uint8_t raw, std::uint8_t shown) override {
    // Printable text outside sequences is the common case: it only joins the pending text.
    const EmulationState& st = em_.state;
    if (!print_.Active() && !st.sequenceActive && !st.escapeSeen && shown >= 0x20 && raw != 0x7F) {
      em_.TakePrintable(shown, Emulation::Margin::PastLastColumn);
    } else {
      ParseOtherByte(raw, shown);
    }
  }
  // Text, and control sequences that lie whole in the run.
  std::size_t ParseMany(const std::uint8_t* raw, const std::uint8_t* shown,
                        std::size_t count) override;
  void DefaultColours() override;

  bool TransparentPrinting() const { return print_.Active(); }
  const std::string& PrintBuffer() const { return print_.Buffer(); }
  // What transparent printing has collected goes to the printer now (the job's time-out, the
  // end of the session), and printing goes on collecting.
  void FlushPrintBuffer();
  // The control sequence being collected (or the last one).
  const ControlSequence& Sequence() const { return csi_; }
  const Vt100Modes& Modes() const { return modes_; }
  // The character sets as at power-on (ResetEmulation): ASCII in G0 and G1.
  void ResetCharacterSets();
  void ClearRegion() { modes_.region = {}; }
  // The translation text is written with while the UK set is in force.
  const ByteMap* TextMap() const;

 private:
  void ParseOtherByte(std::uint8_t raw, std::uint8_t shown);
  [[gnu::noinline]] void TransparentByte(std::uint8_t raw);
  [[gnu::noinline]] void SequenceByte(std::uint8_t raw, std::uint8_t shown);
  [[gnu::noinline]] void EscapeByte(std::uint8_t raw, std::uint8_t shown);
  void ControlByte(std::uint8_t raw, std::uint8_t shown);
  // An escape sequence with an intermediate byte: ESC ( x, ESC ) x, ESC # x, ...
  [[gnu::noinline]] void EscapeFinal(std::uint8_t intermediate, std::uint8_t final);
  void Designate(std::uint8_t set, std::uint8_t choice);
  void ShiftTo(bool g1);
  // The character set shifted in: the graphics rendition and the text's translation.
  void ApplyCharacterSet();
  [[gnu::noinline]] void LineSizeOrAlignment(std::uint8_t final);
  // A whole "ESC [ parameters final" at the start of raw; returns its length, 0 when the
  // bytes are anything else or the sequence does not end within them.
  std::size_t TakeWholeCsi(const std::uint8_t* raw, const std::uint8_t* shown, std::size_t count);
  // Collects the numbers and ";" after ESC [ into the sequence; returns where they end.
  std::size_t ScanPlainParameters(const std::uint8_t* raw, std::size_t count);
  void StartSequence();
  [[gnu::noinline]] void Dispatch(std::uint8_t final);
  void CsiFinal(std::uint8_t final);
  [[gnu::noinline]] void PrivateFinal(std::uint8_t final);
  void CursorPosition(int line, int column);
  [[gnu::noinline]] void EraseInDisplay(int how);
  [[gnu::noinline]] void SetMode(int mode, bool on);
  [[gnu::noinline]] void SetPrivateMode(int mode, bool on);
  [[gnu::noinline]] void SetColumns(int columns);
  [[gnu::noinline]] void PrinterControl(int how, bool privateForm);
  void SelectRendition();
  // SGR 0..29, the display flags and 0, from a table; false for any other number.
  bool TakeDisplayRendition(int p);
  [[gnu::noinline]] void StatusReport(int which);
  [[gnu::noinline]] void PrivateStatusReport(int which);
  [[gnu::noinline]] void SetScrollingRegion();
  [[gnu::noinline]] void SaveCursor();
  [[gnu::noinline]] void RestoreCursor();
  // The modes DECSTR and RIS both bring back: insert, origin, autowrap, the region, the keypad
  // and cursor keys, the renditions and character sets, the saved cursor.
  void ResetModes();
  [[gnu::noinline]] void SoftReset();
  [[gnu::noinline]] void FullReset();
  [[gnu::noinline]] void PaletteColour(bool foreground, int number);
  [[gnu::noinline]] void TableColour(bool foreground, int index);
  void SetColourByte(bool foreground, int slot);
  // A count parameter: missing or 0 is 1; bounded, so that a huge count costs no time.
  int Count() const;
  bool Colours() const { return em_.TerminalType() == terminal_types::kVt100Colour; }

  Emulation& em_;
  DecModes& dec_;
  ControlSequence csi_;
  Vt100Modes modes_;
  TransparentPrint print_{"\x1b[4i", "\x1b[?4i"};
};

}  // namespace zel
