#pragma once

#include <string>

#include "emulation/terminal_family.h"
#include "emulation/xterm_parser.h"

namespace zel {

class Emulation;

// The xterm (type 13) for today's Unix hosts: UTF-8 text in Unicode cells, 16, 256 and 24-bit
// colours, the alternate screen, mouse and focus reports and xterm's keys (XtermParser).
class XtermFamily final : public TerminalFamily {
 public:
  explicit XtermFamily(Emulation& emulation);

  std::span<const TerminalProfile> Profiles() const override;
  ByteParser* Parser() override { return &parser_; }
  std::size_t ParseRun(RunLoop& loop, const std::uint8_t* raw, const std::uint8_t* shown,
                       std::size_t count) override;
  EdgeRules Rules(int type) const override;
  bool AutoWrap() const override { return parser_.Modes().autoWrap; }
  void Enter(TypeChange& change) override;
  void Leave(TypeChange& change) override;
  void Reset() override { parser_.Reset(); }
  void DefaultColours() override { parser_.DefaultColours(); }
  void FlushPrinting() override { parser_.FlushPrintBuffer(); }
  void StatusWords(std::string& words) const override;
  void DumpState(std::string& dump) const override;

  const KeyTable& Keys(int type, bool vt220Limited) const override;
  void KeyHook(KeyFunction function, KeySender& keys) override;
  bool KeypadKey(std::uint8_t letter, KeySender& keys) override;
  bool TakeTyped(std::uint8_t byte, KeySender& keys) override;
  bool ModifiedKey(std::uint8_t keyCode, std::uint8_t modifiers, KeySender& keys) override;
  void PasteMark(bool begin, KeySender& keys) override;

  // What the host reaches above the emulation (the clipboard, the caret's shape); nullptr:
  // nothing.
  void SetLinks(XtermLinks* links) { links_ = links != nullptr ? links : &nullLinks_; }

  XtermParser& parser() { return parser_; }
  const XtermParser& parser() const { return parser_; }

 private:
  Emulation& em_;
  XtermLinks nullLinks_;
  XtermLinks* links_ = &nullLinks_;
  // The paste under way began bracketed: its end is bracketed whatever the mode is by then.
  bool pasteBracketed_ = false;
  XtermParser parser_{em_, links_};
};

}  // namespace zel
