#pragma once

#include <cstdint>
#include <string>

#include "emulation/emulation.h"
#include "emulation/terminal_family.h"
#include "emulation/vip_parser.h"

namespace zel {

// The VIP7200 (type 1) and VIP7800 (type 2): their parser, the block states, the form's field
// tabs and its local typing, the answerback and the keys.
class VipFamily final : public TerminalFamily {
 public:
  explicit VipFamily(Emulation& emulation);

  std::span<const TerminalProfile> Profiles() const override;
  ByteParser* Parser() override { return &parser_; }
  VipParser& parser() { return parser_; }
  EdgeRules Rules(int type) const override;
  void Reset() override;
  void SendAnswerback() override;

  bool Rolls() const override { return !FormState(); }
  bool Tab() override;
  bool BackTab() override;
  void AfterHome() override;
  void KeyboardUnlocked() override;
  void AfterClearCommand() override;
  void StatusWords(std::string& words) const override;
  void DumpState(std::string& dump) const override;

  const KeyTable& Keys(int type, bool vt220Limited) const override;
  void KeyHook(KeyFunction function, KeySender& keys) override;
  bool TakeTyped(std::uint8_t byte, KeySender& keys) override;
  bool KeysStayLocal() const override;
  bool ParseLocally(std::uint8_t byte) override;
  void AfterFunctionKey(KeySender& keys) override;

  // FieldCursor: where the range of a transmit outside FORM state starts.
  CellPosition fieldCursor;

 private:
  bool Vip7800() const;
  // The VIP7800 in FORM state: the screen is a form.
  bool FormState() const;
  bool BlockOrForm() const;
  // Typing in the BLCK and FORM states: the local parser edits the screen.
  void TypedInBlock(std::uint8_t byte, KeySender& keys);
  bool Writable(int column, int line) const;
  void FormTab();
  void FormBackTab();

  Emulation& em_;
  VipParser parser_;
};

}  // namespace zel
