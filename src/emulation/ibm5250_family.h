#pragma once

#include <string>

#include "emulation/ibm5250_parser.h"
#include "emulation/terminal_family.h"

namespace zel {

class Emulation;

// The IBM 5250 behind its gateway (type 10): its parser (Ibm5250Parser) with the keyboard
// indicators the status line shows, colour cells, the invisible rendition, and its keys.
class Ibm5250Family final : public TerminalFamily {
 public:
  explicit Ibm5250Family(Emulation& emulation);

  std::span<const TerminalProfile> Profiles() const override;
  ByteParser* Parser() override { return &parser_; }
  std::size_t ParseRun(RunLoop& loop, const std::uint8_t* raw, const std::uint8_t* shown,
                       std::size_t count) override;
  EdgeRules Rules(int) const override;
  void Reset() override { parser_.Reset(); }
  void BeforeClear() override { DefaultColours(); }
  void DefaultColours() override { parser_.DefaultColours(); }
  void FlushPrinting() override { parser_.FlushPrintBuffer(); }
  const KeyTable& Keys(int type, bool vt220Limited) const override;
  // "* " for the message indicator (else three blanks), the byte 0xA4 and a blank for the
  // keyboard wait (else two blanks), "Insert " in insert mode.
  void StatusWords(std::string& words) const override;
  void DumpState(std::string& dump) const override;

  Ibm5250Parser& parser() { return parser_; }
  const Ibm5250Parser& parser() const { return parser_; }

 private:
  Emulation& em_;
  Ibm5250Parser parser_{em_};
};

}  // namespace zel
