#include "emulation/terminal_type.h"

#include <array>
#include <utility>

namespace zel {
namespace tt = terminal_types;

std::string_view TerminalTitleLabel(int type, bool vt220Limited) {
  switch (type) {
    case tt::kVip7200: return "Vip7200:";
    case tt::kVip7800: return "Vip7800:";
    case tt::kDku7001: return "Dku7001:";
    case tt::kDku7102: return "Dku7102:";
    case tt::kVt52: return "Vt52:";
    // The flag counts for this type alone: type 6 gives "Vt220:" with it, while type 12, only a
    // request, falls to the empty label.
    case tt::kVt100: return vt220Limited ? "Vt220:" : "Vt100:";
    case tt::kTty: return "TTY:";
    case tt::kVideotex: return "Videotex:";
    case tt::k5250: return "5250-Quelon:";
    case tt::kVt100Colour: return "Vt100 with colors:";
    default: return {};
  }
}

std::string_view TelnetTerminalName(int type) {
  switch (type) {
    case tt::kVip7200: return "VIP7200";
    case tt::kVip7800: return "VIP7800";
    case tt::kDku7001: return "DKU7001";
    case tt::kDku7102: return "DKU7102";
    case tt::kVt52: return "VT52";
    case tt::kVt100:
    case tt::kVt100Colour: return "VT100";
    case tt::kTty: return "DUMB";
    case tt::kVideotex: return "VIDEOTEX";
    case tt::k5250: return "5250";
    default: return "UNKNOWN";
  }
}

std::string_view TermNameOf(int type) {
  // One row per type; a type not listed is "dumb".
  static constexpr std::pair<int, std::string_view> kTermNames[] = {
      {tt::kVt52, "vt52"},
      {tt::kVt100, "vt100"},
      {tt::kVt100Colour, "vt100"},
      {tt::kTty, "dumb"},
  };
  for (const auto& [listed, name] : kTermNames) {
    if (listed == type) return name;
  }
  return "dumb";
}

std::string_view TerminalDisplayName(int entry) {
  static constexpr std::array<std::string_view, tt::kDisplayNameCount> kNames = {
      "Bull Vip7200",      "Bull Vip7800", "Bull Dku7001", "Bull Dku7102",
      "Digital Vt52",      "Digital Vt100/101", "",        "TTY",
      "Videotex",          "IBM Quelon-5250", "Digital Vt100 with colors",
      "Digital Vt220(limited)"};
  if (entry < 1 || entry > tt::kDisplayNameCount) return {};
  // Entries are dialog positions, not type numbers: entry 8 reads index 7, "TTY", whose type is 7,
  // and entry 9 is Videotex, type 8.
  return kNames[static_cast<std::size_t>(entry - 1)];
}

int TerminalTypeForKeyword(std::string_view keyword) {
  static constexpr std::array<std::pair<std::string_view, int>, 16> kKeywords = {{
      {"7200", tt::kVip7200},    {"VIP7200", tt::kVip7200}, {"7800", tt::kVip7800},
      {"VIP7800", tt::kVip7800}, {"7001", tt::kDku7102},    {"DKU7001", tt::kDku7102},
      {"7102", tt::kDku7102},    {"DKU7102", tt::kDku7102}, {"VT52", tt::kVt52},
      {"VT100", tt::kVt100},     {"TTY", tt::kTty},         {"VTEX", tt::kVideotex},
      {"VIDEOTEX", tt::kVideotex}, {"5250", tt::k5250},     {"VT100C", tt::kVt100Colour},
      {"VT100COLOR", tt::kVt100Colour},
  }};
  // The match is exact, so "vt100" in lower case finds nothing.
  for (const auto& [word, type] : kKeywords) {
    if (word == keyword) return type;
  }
  // Not 0, which is the number of kNone.
  return -1;
}

}  // namespace zel
