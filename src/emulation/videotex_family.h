#pragma once

#include <string>

#include "emulation/terminal_family.h"
#include "emulation/videotex_parser.h"

namespace zel {

class Emulation;

// The Videotex terminal (type 8): a 24 x 40 colour page of text and block mosaics with serial
// attributes (VideotexParser), its keys, and the caret the host turns on and off.
class VideotexFamily final : public TerminalFamily {
 public:
  explicit VideotexFamily(Emulation& emulation);

  std::span<const TerminalProfile> Profiles() const override;
  ByteParser* Parser() override { return &parser_; }
  std::size_t ParseRun(RunLoop& loop, const std::uint8_t* raw, const std::uint8_t* shown,
                       std::size_t count) override;
  EdgeRules Rules(int) const override;
  void Enter(TypeChange& change) override;
  void Leave(TypeChange& change) override;
  void Reset() override;
  void BeforeClear() override;
  void DefaultColours() override { parser_.DefaultColours(); }
  const KeyTable& Keys(int type, bool vt220Limited) const override;
  void DumpState(std::string& dump) const override;

  VideotexParser& parser() { return parser_; }
  const VideotexParser& parser() const { return parser_; }

 private:
  Emulation& em_;
  VideotexParser parser_{em_};
};

}  // namespace zel
