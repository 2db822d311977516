/*
 * Supplies the keys of the two DKU types and the terminator that follows the DKU7102's function
 * keys. Both key tables are built at compile time from the shared escape-screen table, and the
 * type decides which one a key is looked up in. The terminator string is shared with the parser,
 * so what the host sets there is also what the keys send.
 */
#include "emulation/dku_family.h"

#include "emulation/emulation.h"

namespace zel {
namespace tt = terminal_types;
namespace {

using F = KeyFunction;

constexpr KeyTable MakeDkuKeys(bool dku7102) {
  KeyTable keys = key_tables::EscapeScreenKeys();
  keys[F::Clear] = KeyEntry::Send("\x1b\x60", KeyWay::Quiet);
  if (dku7102) {
    // The DKU7102's ANSI cursor keys and function keys (the terminator follows them).
    keys[F::Left] = KeyEntry::Send("\x1b[D");
    keys[F::Right] = KeyEntry::Send("\x1b[C");
    keys[F::Up] = KeyEntry::Send("\x1b[A");
    keys[F::Down] = KeyEntry::Send("\x1b[B");
    keys[F::Home] = KeyEntry::Send("\x1b[H");
    // The last byte before "u" counts on through ASCII after 9: the tenth key has ":", the
    // eleventh ";" and the twelfth "<".
    keys.pf = {"\x1b[1u", "\x1b[2u", "\x1b[3u", "\x1b[4u", "\x1b[5u", "\x1b[6u",
               "\x1b[7u", "\x1b[8u", "\x1b[9u", "\x1b[:u", "\x1b[;u", "\x1b[<u"};
    keys.sf = {"\x1b[11u", "\x1b[12u", "\x1b[13u", "\x1b[14u", "\x1b[15u", "\x1b[16u",
               "\x1b[17u", "\x1b[18u", "\x1b[19u", "\x1b[1:u", "\x1b[1;u", "\x1b[1<u"};
  } else {
    // The literals are split before a digit because a hex escape takes in every hex digit that
    // follows it: "\x1b0" would be one escape, not ESC and 0.
    keys.pf = {"\x1b" "0", "\x1b" "2", "\x1b" "6", "\x1b" "8", "\x1b:", "\x1b<",
               "\x1b>",    "\x1bP",    "\x1bR",    "\x1bT",    "\x1b\\", "\x1b^"};
    keys.sf = {"\x1b" "1", "\x1b" "5", "\x1b" "7", "\x1b" "9", "\x1b;", "\x1b=",
               "\x1b?",    "\x1bQ",    "\x1bS",    "\x1bV",    "\x1b]", "\x1b_"};
  }
  return keys;
}

constexpr KeyTable kDku7001Keys = MakeDkuKeys(false);
constexpr KeyTable kDku7102Keys = MakeDkuKeys(true);

}  // namespace

DkuFamily::DkuFamily(Emulation& emulation) : em_(emulation) {
  emulation.RegisterFamily(*this, {tt::kDku7001, tt::kDku7102});
}

void DkuFamily::Enter(TypeChange&) {
  // Any terminator other than DC1 is kept. This also runs on a switch between the two DKU types.
  if (messageTerminator == "\x11") messageTerminator = "\x03";
}

const KeyTable& DkuFamily::Keys(int type, bool) const {
  return type == tt::kDku7102 ? kDku7102Keys : kDku7001Keys;
}

void DkuFamily::AfterFunctionKey(KeySender& keys) {
  // The type is asked at each key, as the host can switch it with CSI ?= h and l.
  if (em_.TerminalType() == tt::kDku7102) keys.Send(messageTerminator, KeyWay::Quiet);
}

}  // namespace zel
