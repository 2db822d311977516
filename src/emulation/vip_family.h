#pragma once

#include <cstdint>

#include "emulation/emulation.h"
#include "emulation/terminal_family.h"

namespace zel {

// The VIP7200 (type 1) and VIP7800 (type 2): the block states, the form's field tabs and its
// local typing, the answerback and the keys. (The parser is not built yet: bytes are dropped.)
class VipFamily final : public TerminalFamily {
 public:
  explicit VipFamily(Emulation& emulation);

  ByteParser* Parser() override { return nullptr; }
  EdgeRules Rules(int) const override { return {}; }
  void Reset() override;
  void SendAnswerback() override;

  bool Rolls() const override { return !FormState(); }
  bool Tab() override;
  bool BackTab() override;
  void AfterHome() override;
  void KeyboardUnlocked() override;

  const KeyTable& Keys(int type, bool vt220Limited) const override;
  void KeyHook(KeyFunction function, KeySender& keys) override;
  bool TakeTyped(std::uint8_t byte, KeySender& keys) override;
  bool KeysStayLocal() const override;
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
};

}  // namespace zel
