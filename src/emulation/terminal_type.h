#pragma once

#include <string_view>

namespace zel {

// Terminal-type numbers as settings files store them.
namespace terminal_types {
inline constexpr int kNone = 0;
inline constexpr int kVip7200 = 1;
inline constexpr int kVip7800 = 2;
inline constexpr int kDku7001 = 3;
inline constexpr int kDku7102 = 4;
inline constexpr int kVt52 = 5;
inline constexpr int kVt100 = 6;  // also the limited VT220 (Vt220Limited)
inline constexpr int kTty = 7;
inline constexpr int kVideotex = 8;
inline constexpr int kNoTerminal = 9;
inline constexpr int k5250 = 10;
inline constexpr int kVt100Colour = 11;
// Only a request: SelectTerminalType turns it into kVt100 with Vt220Limited set.
inline constexpr int kRequestVt220Limited = 12;
inline constexpr int kDisplayNameCount = 12;
}  // namespace terminal_types

// The DEC family: VT52, VT100 and VT100 with colours keep the cursor at the screen edges.
constexpr bool IsVtType(int type) {
  return type == terminal_types::kVt52 || type == terminal_types::kVt100 ||
         type == terminal_types::kVt100Colour;
}
constexpr bool IsVt100Type(int type) {
  return type == terminal_types::kVt100 || type == terminal_types::kVt100Colour;
}

// The label the window title starts with ("Vt100:", "Vt220:", ...); empty for none.
std::string_view TerminalTitleLabel(int type, bool vt220Limited);
// The name a Telnet host is told for TERMINAL-TYPE (a Unix host makes it the session's
// TERM): the type's SET keyword, except that TTY is "DUMB" and the VT100 with colours and the
// limited VT220 (whose parser is a VT102's, not a VT220's) are "VT100", the
// descriptions hosts know whose sequences the emulation understands; none is "UNKNOWN".
std::string_view TelnetTerminalName(int type);
// The TERM a program on a pseudo-terminal (the local shell, ssh) is given: the terminfo name
// of a description whose sequences the type's emulation understands; types that no Unix
// description fits are "dumb".
std::string_view TermNameOf(int type);
// The settings dialog's entry 1..12 ("Bull Vip7200" ... "Digital Vt220(limited)"); entry 7
// and numbers outside the table are empty.
std::string_view TerminalDisplayName(int entry);
// The type a SET keyword names (the keyword in upper case), or -1.
int TerminalTypeForKeyword(std::string_view keyword);

}  // namespace zel
