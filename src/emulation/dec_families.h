#pragma once

#include "emulation/dec_modes.h"
#include "emulation/terminal_family.h"
#include "emulation/vt100_parser.h"
#include "emulation/vt52_parser.h"

namespace zel {

class Emulation;

// The VT52 (type 5).
class Vt52Family final : public TerminalFamily {
 public:
  Vt52Family(Emulation& emulation, DecModes& modes);

  std::span<const TerminalProfile> Profiles() const override;
  ByteParser* Parser() override { return &parser_; }
  std::size_t ParseRun(RunLoop& loop, const std::uint8_t* raw, const std::uint8_t* shown,
                       std::size_t count) override;
  EdgeRules Rules(int type) const override;
  void Enter(TypeChange& change) override;
  void Leave(TypeChange& change) override;
  void SendAnswerback() override;

  const KeyTable& Keys(int type, bool vt220Limited) const override;
  void KeyHook(KeyFunction function, KeySender& keys) override;
  bool KeypadKey(std::uint8_t letter, KeySender& keys) override;

 private:
  Emulation& em_;
  DecModes& dec_;
  Vt52Parser parser_;
};

// The VT100 (type 6, also as the limited VT220) and the VT100 with colours (type 11).
class Vt100Family final : public TerminalFamily {
 public:
  Vt100Family(Emulation& emulation, DecModes& modes);

  std::span<const TerminalProfile> Profiles() const override;
  ByteParser* Parser() override { return &parser_; }
  std::size_t ParseRun(RunLoop& loop, const std::uint8_t* raw, const std::uint8_t* shown,
                       std::size_t count) override;
  EdgeRules Rules(int type) const override;
  const ByteMap* TextMap() const override { return parser_.TextMap(); }
  bool AutoWrap() const override { return parser_.Modes().autoWrap; }
  void Enter(TypeChange& change) override;
  void Reset() override { parser_.ResetCharacterSets(); }
  void DumpState(std::string& dump) const override;
  void DefaultColours() override { parser_.DefaultColours(); }
  void SendAnswerback() override;
  void FlushPrinting() override { parser_.FlushPrintBuffer(); }

  const KeyTable& Keys(int type, bool vt220Limited) const override;
  void KeyHook(KeyFunction function, KeySender& keys) override;
  bool KeypadKey(std::uint8_t letter, KeySender& keys) override;
  bool ReturnSendsLineFeed() const override;

  Vt100Parser& parser() { return parser_; }
  const Vt100Parser& parser() const { return parser_; }

 private:
  Emulation& em_;
  DecModes& dec_;
  Vt100Parser parser_;
};

}  // namespace zel
