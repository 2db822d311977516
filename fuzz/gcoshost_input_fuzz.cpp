// What a terminal sends, of every shape, through the demo host (tools/gcoshost): the
// input decoder gives the same messages whether the bytes come in one piece, one at a time
// or in uneven pieces, and the dialogues answer every message with the host's own sequences
// only: nothing the terminal sent reaches the terminal again as a control.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue.h"
#include "terminal_input.h"

namespace {

using zel::gcoshost::TerminalFamily;
using zel::gcoshost::TerminalInput;
using zel::gcoshost::TerminalMessage;

std::string Key(const TerminalMessage& m) {
  std::string key = std::to_string(static_cast<int>(m.kind)) + "|" + m.bytes + "|" +
                    m.separators + "|" + std::string(1, m.end) + "|" + std::to_string(m.key) +
                    "|" + (m.shifted ? "s" : "p") + "|" + std::to_string(m.column) + "|" +
                    std::to_string(m.line);
  for (const std::string& field : m.fields) key += "|" + field;
  return key;
}

std::vector<std::string> Decode(TerminalFamily family, std::string_view data,
                                const std::vector<std::size_t>& cuts) {
  TerminalInput input(family);
  std::vector<TerminalMessage> messages;
  std::size_t from = 0;
  for (const std::size_t cut : cuts) {
    input.Feed(data.substr(from, cut - from), &messages);
    from = cut;
  }
  input.Feed(data.substr(from), &messages);
  std::vector<std::string> keys;
  for (const TerminalMessage& m : messages) {
    if (m.bytes.empty() || m.bytes.size() > TerminalInput::kMaxMessageBytes + 4096) std::abort();
    keys.push_back(Key(m));
  }
  return keys;
}

bool IsText(unsigned char c) { return c >= 0x20 && c != 0x7F; }

// The sequences the VIP7800 dialogue is made of.
bool OnlyVipSequences(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (IsText(c) || c == 0x07) {
      ++i;
      continue;
    }
    if (c != 0x1B || i + 1 >= s.size()) return false;
    const char code = s[i + 1];
    if (std::string_view("`FGKkiZn").find(code) != std::string_view::npos) {
      i += 2;
    } else if (code == 'f' && i + 3 < s.size()) {
      i += 4;
    } else if (code == 's' && i + 2 < s.size() &&
               std::string_view("LUDHJP").find(s[i + 2]) != std::string_view::npos) {
      i += 3;
    } else if (code == '[' && i + 2 < s.size() &&
               std::string_view("hWXy8").find(s[i + 2]) != std::string_view::npos) {
      i += 3;
    } else {
      return false;
    }
  }
  return true;
}

// The sequences the DKU7102 dialogue is made of.
bool OnlyDkuSequences(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (IsText(c) || c == 0x07 || c == 0x08 || c == 0x09 || c == 0x0E || c == 0x0F) {
      ++i;
      continue;
    }
    if (c != 0x1B || i + 1 >= s.size()) return false;
    const char code = s[i + 1];
    if (code == '`' || code == 'n') {
      i += 2;
    } else if (code == 'f' && i + 3 < s.size()) {
      i += 4;
    } else if (code == '[') {
      std::size_t j = i + 2;
      while (j < s.size() && std::string_view("0123456789;?=").find(s[j]) != std::string_view::npos) {
        ++j;
      }
      if (j >= s.size() || std::string_view("fKLPghlc").find(s[j]) == std::string_view::npos) {
        return false;
      }
      i = j + 1;
    } else {
      return false;
    }
  }
  return true;
}

// The sequences the Videotex dialogue is made of: text and mosaics, serial attributes, US
// addresses, FF, the caret on and off, DC2 repeats, EM letters, GS, the bell.
bool OnlyVideotexSequences(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 || c == 0x07 || c == 0x0C || c == 0x11 || c == 0x14 || c == 0x1D) {
      ++i;
    } else if (c == 0x1B || c == 0x12) {
      if (i + 1 >= s.size()) return false;
      i += 2;
    } else if (c == 0x1F) {
      if (i + 2 >= s.size() || static_cast<unsigned char>(s[i + 1]) < 0x40 ||
          static_cast<unsigned char>(s[i + 2]) < 0x40) {
        return false;
      }
      i += 3;
    } else if (c == 0x19) {
      const bool accent =
          i + 1 < s.size() && std::string_view("BHJ").find(s[i + 1]) != std::string_view::npos;
      i += accent ? 3 : 2;
      if (i > s.size()) return false;
    } else {
      return false;
    }
  }
  return true;
}

// The sequences the 5250 dialogue is made of: text, CSI H, J, m and Q, the bell, and
// transparent printing (whatever stands between CSI 5 i and CSI 4 i is printed).
bool Only5250Sequences(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (IsText(c) || c == 0x07) {
      ++i;
      continue;
    }
    if (c != 0x1B || i + 1 >= s.size() || s[i + 1] != '[') return false;
    if (s.substr(i, 4) == "\x1b[5i") {
      const std::size_t end = s.find("\x1b[4i", i + 4);
      if (end == std::string_view::npos) return false;
      i = end + 4;
      continue;
    }
    std::size_t j = i + 2;
    const std::string_view parameters = "0123456789;";
    while (j < s.size() && parameters.find(s[j]) != std::string_view::npos) ++j;
    if (j >= s.size() || std::string_view("HJmQ").find(s[j]) == std::string_view::npos) {
      return false;
    }
    i = j + 1;
  }
  return true;
}

bool OnlyOwnSequences(TerminalFamily family, std::string_view s) {
  switch (family) {
    case TerminalFamily::Vip7800: return OnlyVipSequences(s);
    case TerminalFamily::Dku7102: return OnlyDkuSequences(s);
    case TerminalFamily::Videotex: return OnlyVideotexSequences(s);
    case TerminalFamily::Ibm5250: return Only5250Sequences(s);
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  constexpr TerminalFamily kFamilies[] = {TerminalFamily::Vip7800, TerminalFamily::Dku7102,
                                          TerminalFamily::Videotex, TerminalFamily::Ibm5250};
  const TerminalFamily family = kFamilies[data[0] & 3];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  // The same messages in one piece, byte by byte, and in uneven pieces.
  std::vector<std::size_t> single;
  for (std::size_t i = 1; i < bytes.size(); ++i) single.push_back(i);
  std::vector<std::size_t> uneven;
  std::uint32_t state = data[0] * 2654435761u + static_cast<std::uint32_t>(size);
  for (std::size_t at = 0;;) {
    state = state * 1103515245u + 12345u;
    at += 1 + (state >> 16) % 7;
    if (at >= bytes.size()) break;
    uneven.push_back(at);
  }
  const std::vector<std::string> whole = Decode(family, bytes, {});
  if (Decode(family, bytes, single) != whole || Decode(family, bytes, uneven) != whole) {
    std::abort();
  }

  // The dialogue answers each message, and now and then a wait ends.
  zel::gcoshost::OrderBook orders;
  auto dialogue = zel::gcoshost::MakeDialogue(family, orders, 1000);
  auto check = [&](const zel::gcoshost::HostOutput& out) {
    if (!OnlyOwnSequences(family, out.bytes)) std::abort();
    if (out.close) dialogue = zel::gcoshost::MakeDialogue(family, orders, 1000);
  };
  zel::gcoshost::HostOutput start;
  dialogue->Start(&start);
  check(start);
  TerminalInput input(family);
  std::vector<TerminalMessage> messages;
  input.Feed(bytes, &messages);
  for (const TerminalMessage& message : messages) {
    zel::gcoshost::HostOutput out;
    dialogue->OnMessage(message, &out);
    check(out);
    if (message.bytes.size() % 5 == 0) {
      zel::gcoshost::HostOutput timeout;
      dialogue->OnTimeout(&timeout);
      check(timeout);
    }
  }
  return 0;
}
