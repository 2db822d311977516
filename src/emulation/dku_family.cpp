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

// The DKU's line graphics: bytes 0x20..0x2F are the box pieces; the others are a cross. A cell
// written again with its attribute holds its code already: the bytes below 0x20 stay.
constexpr ByteMap kDkuGlyphs = [] {
  ByteMap map{};
  for (int b = 0; b < 256; ++b) {
    map[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(b < 0x20 ? b : 11);
  }
  constexpr std::uint8_t kCodes[][2] = {{0x20, 0}, {0x23, 3}, {0x25, 10}, {0x26, 1},
                                        {0x27, 7}, {0x29, 4}, {0x2A, 9},  {0x2B, 8},
                                        {0x2C, 2}, {0x2D, 6}, {0x2E, 5}};
  for (const auto& [byte, code] : kCodes) map[byte] = code;
  return map;
}();

// "7001" and "DKU7001" select the DKU7102 as well: the DKU7001 is the host's to choose.
constexpr TerminalProfile kDkuProfiles[] = {
    {.type = tt::kDku7001, .displayEntry = 3, .displayName = "Bull Dku7001",
     .titleLabel = "Dku7001:", .telnetName = "DKU7001", .sendId = "7001",
     .display = {.lineGraphics = &kDkuGlyphs}},
    {.type = tt::kDku7102, .displayEntry = 4, .displayName = "Bull Dku7102",
     .titleLabel = "Dku7102:", .telnetName = "DKU7102", .sendId = "7102",
     .keywords = {"7001", "DKU7001", "7102", "DKU7102"},
     .display = {.lineGraphics = &kDkuGlyphs}},
};

constexpr KeyTable kDku7001Keys = MakeDkuKeys(false);
constexpr KeyTable kDku7102Keys = MakeDkuKeys(true);

}  // namespace

DkuFamily::DkuFamily(Emulation& emulation) : em_(emulation) {
  emulation.RegisterFamily(*this);
}

std::span<const TerminalProfile> DkuFamily::Profiles() const { return kDkuProfiles; }

void DkuFamily::DumpState(std::string& dump) const {
  dump += "|dku terminator " + messageTerminator;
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
