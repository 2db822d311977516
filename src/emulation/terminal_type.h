#pragma once

#include <array>
#include <string_view>

#include "terminal/display_rules.h"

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
inline constexpr int kXterm = 13;
inline constexpr int kDisplayNameCount = 13;
}  // namespace terminal_types

// The DEC family: VT52, VT100 and VT100 with colours keep the cursor at the screen edges.
constexpr bool IsVtType(int type) {
  return type == terminal_types::kVt52 || type == terminal_types::kVt100 ||
         type == terminal_types::kVt100Colour;
}
constexpr bool IsVt100Type(int type) {
  return type == terminal_types::kVt100 || type == terminal_types::kVt100Colour;
}

struct ScreenSize {
  int lines = 24;
  int columns = 80;
  friend bool operator==(const ScreenSize&, const ScreenSize&) = default;
};

// Everything about one terminal type that is a fact of the type: its number, its names in the
// title, to a Telnet host, in the settings dialog, for SET and SENDID, and how it is drawn.
// Each family holds the rows of its types; the family registry finds them.
struct TerminalProfile {
  static constexpr std::size_t kMaxKeywords = 4;

  int type = terminal_types::kNone;
  bool vt220Limited = false;  // the row of the limited VT220 (type 6 with Vt220Limited)
  // The settings dialog's entry (1..12; 0: not listed there), and what it shows.
  int displayEntry = 0;
  std::string_view displayName{};
  // The label the window title starts with ("Vt100:", "Vt220:", ...); empty for none.
  std::string_view titleLabel{};
  // What a Telnet host is told for TERMINAL-TYPE (a Unix host makes it the session's TERM):
  // the name of a description hosts know whose sequences the emulation understands.
  std::string_view telnetName = "UNKNOWN";
  // The TERM a program on a pseudo-terminal (the local shell, ssh) is given: the terminfo
  // name of a description whose sequences the emulation understands; "dumb" where none fits.
  std::string_view termName = "dumb";
  // What SENDID sends after its double quote.
  std::string_view sendId = "????";
  // The SET keywords (upper case) that select the type.
  std::array<std::string_view, kMaxKeywords> keywords{};
  DisplayRules display{};
};

}  // namespace zel
