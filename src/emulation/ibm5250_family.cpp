#include "emulation/ibm5250_family.h"

#include "emulation/emulation.h"
#include "emulation/run_loop.h"
#include "terminal/colour_slots.h"

namespace zel {
namespace {

using F = KeyFunction;

constexpr KeyTable MakeIbm5250Keys() {
  KeyTable keys = key_tables::CommonKeys();
  keys[F::Left] = KeyEntry::Send("\x06");
  keys[F::Right] = KeyEntry::Send("\x0c");
  keys[F::Up] = KeyEntry::Send("\x0b");
  keys[F::Down] = KeyEntry::Send("\x0a");
  keys[F::Home] = KeyEntry::Send("\x1e");
  keys[F::EraseLine] = KeyEntry::Send("\x19");
  keys[F::ErasePage] = KeyEntry::Send("\x18");
  keys[F::Clear] = KeyEntry::Send("\x04");
  keys[F::Delete] = KeyEntry::Send("\x17");
  // CommonKeys makes Insert a press of Transmit; this entry replaces that, so here the two keys
  // send different bytes.
  keys[F::Insert] = KeyEntry::Send("\x0e");
  keys[F::Transmit] = KeyEntry::Send("\x1b\r");
  keys[F::BackTab] = KeyEntry::Send("\x1bI", KeyWay::Aware);
  keys[F::LineFeedKey] = KeyEntry::Send("\x15");
  keys[F::Att] = KeyEntry::Send("\x1bO");
  keys[F::SysReq] = KeyEntry::Send("\x1bS");
  keys[F::Print] = KeyEntry::Send("\x10");
  keys[F::Reset] = KeyEntry::Send("\x12");
  // SYN and the key's number: PF1 "01", PF2 "02", PF3 "3" .. PF12 "12", SF n 12 + n.
  keys.pf = {"\x16" "01", "\x16" "02", "\x16" "3", "\x16" "4",  "\x16" "5",  "\x16" "6",
             "\x16" "7",  "\x16" "8",  "\x16" "9", "\x16" "10", "\x16" "11", "\x16" "12"};
  // The literals stay split after \x16 because a hex escape takes in every hex digit that follows
  // it: "\x1613" would be read as one oversized character.
  keys.sf = {"\x16" "13", "\x16" "14", "\x16" "15", "\x16" "16", "\x16" "17", "\x16" "18",
             "\x16" "19", "\x16" "20", "\x16" "21", "\x16" "22", "\x16" "23", "\x16" "24"};
  // Pause therefore sends ESC S through the SysReq entry rather than a line break.
  keys.breakKey = F::SysReq;
  return keys;
}

constexpr KeyTable kIbm5250Keys = MakeIbm5250Keys();

// The key-buffer codes of the Ctrl keys pressed alone: the right one (or a repeat), the left.
constexpr CtrlKeyCodes kCtrlKeys{.rightOrRepeat = 250, .left = 251};

constexpr TerminalProfile kIbm5250Profiles[] = {
    {.type = terminal_types::k5250, .displayEntry = 10, .displayName = "IBM Quelon-5250",
     .titleLabel = "5250-Quelon:", .telnetName = "5250", .sendId = "5250",
     .keywords = {"5250"},
     .display = {.zeroIsDefaultColour = true,
                 .ctrlKeys = kCtrlKeys,
                 .textForBackground = &Ibm5250Parser::NormalTextColour}},
};

}  // namespace

Ibm5250Family::Ibm5250Family(Emulation& emulation) : em_(emulation) {
  emulation.RegisterFamily(*this);
}

std::span<const TerminalProfile> Ibm5250Family::Profiles() const { return kIbm5250Profiles; }

std::size_t Ibm5250Family::ParseRun(RunLoop& loop, const std::uint8_t* raw,
                                    const std::uint8_t* shown, std::size_t count) {
  return loop.Run(parser_, raw, shown, count);
}

void Ibm5250Family::StatusWords(std::string& words) const {
  words += parser_.MessageIndicator() ? "* " : "   ";
  words += parser_.KeyboardWaitIndicator() ? "\xA4 " : "  ";
  if (em_.state.insertMode) words += "Insert ";
}

void Ibm5250Family::DumpState(std::string& dump) const {
  dump += "|5250";
  dump += parser_.MessageIndicator() ? " message" : "";
  dump += parser_.KeyboardWaitIndicator() ? " wait" : "";
  dump += parser_.TransparentPrinting() ? " printing " + parser_.PrintBuffer() : "";
}

EdgeRules Ibm5250Family::Rules(int) const {
  EdgeRules rules;
  rules.keptCellAttr = 0;
  rules.writesInvisible = true;
  rules.colourTerminal = true;
  rules.coloursOnReset = true;
  return rules;
}

const KeyTable& Ibm5250Family::Keys(int, bool) const { return kIbm5250Keys; }

}  // namespace zel
