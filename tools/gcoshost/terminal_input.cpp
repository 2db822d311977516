#include "terminal_input.h"

#include "readable.h"

namespace zel::gcoshost {
namespace {

constexpr char kEtx = 0x03, kEot = 0x04, kHt = 0x09, kCr = 0x0D, kDc1 = 0x11, kSyn = 0x16,
               kEsc = 0x1B, kUs = 0x1F;

// The code bytes that follow ESC for PF1..PF12 and SF1..SF12.
constexpr std::string_view kPfCodes = "0268:<>PRT\\^";
constexpr std::string_view kSfCodes = "1579;=?QSV]_";

// A VIP7800 answers ESC Z with ESC "[y7800  " then "D" or a blank, then " C", and ESC [ y
// with ESC "[y7801  T C": eleven bytes after the ESC.
constexpr std::size_t kVipIdentificationLength = 12;

bool IsCursorLetter(char c) { return c == 'A' || c == 'B' || c == 'C' || c == 'D' || c == 'H'; }

// Empty data gives no fields; otherwise there is one field more than separators, which Describe
// relies on. "A", HT, HT, "B" gives "A", "" and "B" with two separators.
void SplitFields(std::string_view data, TerminalMessage* message) {
  if (data.empty()) return;
  std::string field;
  for (const char c : data) {
    if (c == kHt || c == kUs) {
      message->fields.push_back(std::move(field));
      field.clear();
      message->separators += c;
    } else {
      field += c;
    }
  }
  message->fields.push_back(std::move(field));
}

}  // namespace

void TerminalInput::Feed(std::string_view bytes, std::vector<TerminalMessage>* messages) {
  pending_.append(bytes);
  std::size_t used = 0;
  for (;;) {
    const std::string_view rest = std::string_view(pending_).substr(used);
    if (rest.empty()) break;
    // Bytes that close the message before them.
    if (eotBelongsToKey_ || terminatorsOwed_ > 0) {
      const char c = rest.front();
      if (eotBelongsToKey_ && c == kEot) {
        eotBelongsToKey_ = false;
        ++used;
        continue;
      }
      if (terminatorsOwed_ > 0 && (c == kDc1 || c == kEtx)) {
        --terminatorsOwed_;
        ++used;
        continue;
      }
      eotBelongsToKey_ = false;
      terminatorsOwed_ = 0;
    }
    pending_.erase(0, used);
    used = 0;
    TerminalMessage message;
    std::size_t length = 0;
    switch (family_) {
      case TerminalFamily::Vip7800: length = ParseVip(&message); break;
      case TerminalFamily::Dku7102: length = ParseDku(&message); break;
      case TerminalFamily::Ibm5250: length = Parse5250(&message); break;
      case TerminalFamily::Videotex:
        // Every key is one byte (Transmit is CR).
        message.kind = TerminalMessage::Kind::Key;
        message.key = static_cast<unsigned char>(pending_.front());
        length = 1;
        break;
    }
    if (length == 0) {
      if (pending_.size() <= kMaxMessageBytes) break;
      // No end in sight: give the bytes up.
      message = TerminalMessage();
      length = pending_.size();
    }
    message.bytes = pending_.substr(0, length);
    used = length;
    messages->push_back(std::move(message));
  }
  pending_.erase(0, used);
}

std::size_t TerminalInput::ParseVip(TerminalMessage* message) {
  const std::string_view s = pending_;
  using Kind = TerminalMessage::Kind;
  if (s.front() == kEsc) {
    if (s.size() < 2) return 0;
    const char code = s[1];
    if (code == '[') {
      if (s.size() < 3) return 0;
      if (s[2] != 'y') return 3;  // Unknown
      if (s.size() < kVipIdentificationLength) return 0;
      message->kind = Kind::Identification;
      return kVipIdentificationLength;
    }
    if (code == 'f') {
      if (s.size() < 4) return 0;
      message->kind = Kind::CursorReport;
      // Undoes the offset of 31: 0x20 is column 1 and 0x6F is column 80.
      message->column = static_cast<unsigned char>(s[2]) - 31;
      message->line = static_cast<unsigned char>(s[3]) - 31;
      return 4;
    }
    if (code == '`') {
      message->kind = Kind::ClearKey;
      eotBelongsToKey_ = true;
      return 2;
    }
    // The place in the table is the key number less one: P is at index 7, so ESC P is PF8. The two
    // tables share no code with each other or with the cursor letters below.
    if (const std::size_t pf = kPfCodes.find(code); pf != std::string_view::npos) {
      message->kind = Kind::FunctionKey;
      message->key = static_cast<int>(pf) + 1;
      eotBelongsToKey_ = true;
      return 2;
    }
    if (const std::size_t sf = kSfCodes.find(code); sf != std::string_view::npos) {
      message->kind = Kind::FunctionKey;
      message->key = static_cast<int>(sf) + 1;
      message->shifted = true;
      eotBelongsToKey_ = true;
      return 2;
    }
    if (IsCursorLetter(code)) {
      message->kind = Kind::CursorKey;
      message->key = code;
    }
    return 2;
  }
  if (s.front() == kEtx) {
    message->kind = Kind::Etx;
    return 1;
  }
  if (s.front() == 0x7F || s.front() == 0) return 1;  // Unknown: a stray Delete key
  // A transmit: the field texts up to EOT (FORM, BLCK, TEXT) or CR (CHAR).
  constexpr char kBlockEnds[] = {kEot, kCr};
  // The array has no closing NUL, so its length is given explicitly. Either end byte is accepted
  // in any mode and recorded in the message.
  const std::size_t end = s.find_first_of(std::string_view(kBlockEnds, sizeof kBlockEnds));
  if (end == std::string_view::npos) return 0;
  message->kind = Kind::Block;
  message->end = s[end];
  SplitFields(s.substr(0, end), message);
  return end + 1;
}

std::size_t TerminalInput::ParseDku(TerminalMessage* message) {
  const std::string_view s = pending_;
  using Kind = TerminalMessage::Kind;
  // Outside an escape sequence each byte is a message of its own, so typed text arrives as one Key
  // per character.
  if (s.front() != kEsc) {
    if (s.front() == kEtx) {
      message->kind = Kind::Etx;
    } else {
      message->kind = Kind::Key;
      message->key = static_cast<unsigned char>(s.front());
    }
    return 1;
  }
  if (s.size() < 2) return 0;
  const char code = s[1];
  if (code == '[') {
    // CSI: parameter bytes up to a final byte (0x40..0x7E).
    constexpr std::size_t kMaxCsi = 16;
    std::size_t i = 2;
    while (i < s.size() && i < kMaxCsi &&
           !(static_cast<unsigned char>(s[i]) >= 0x40 && static_cast<unsigned char>(s[i]) <= 0x7E)) {
      ++i;
    }
    // A sequence without a final byte in its first 16 bytes is cut off there; a shorter one waits
    // for the rest.
    if (i >= kMaxCsi) return i;  // Unknown
    if (i >= s.size()) return 0;
    const std::string_view parameters = s.substr(2, i - 2);
    const char final = s[i];
    if (final == 'u') {
      // PF n: ESC [ (0x30 + n) u; SF n: ESC [ 1 (0x30 + n) u; then the terminator.
      const bool shifted = parameters.size() == 2 && parameters[0] == '1';
      const std::string_view number = shifted ? parameters.substr(1) : parameters;
      // ESC [ 3 u is PF3 and ESC [ 1 3 u is SF3, while ESC [ 1 u, with its single parameter byte,
      // is PF1. The numbers run on past "9": ":" is 10 and "<" is 12.
      if (number.size() == 1 && number[0] >= 0x31 && number[0] <= 0x3C) {
        message->kind = Kind::FunctionKey;
        message->key = number[0] - 0x30;
        message->shifted = shifted;
        terminatorsOwed_ = 1;
      }
    } else if (final == 'c') {
      message->kind = Kind::Identification;
      terminatorsOwed_ = 1;
    } else if (parameters.empty() && IsCursorLetter(final)) {
      message->kind = Kind::CursorKey;
      message->key = final;
    }
    return i + 1;
  }
  if (code == 'P') {
    // Device attributes: ESC P ... ESC \, then one terminator, or two after the long form.
    constexpr std::size_t kMaxDcs = 512;
    const std::size_t end = s.find("\x1b\\", 2);
    if (end == std::string_view::npos) return s.size() > kMaxDcs ? s.size() : 0;
    message->kind = Kind::Identification;
    terminatorsOwed_ = s.substr(0, end).find("<q") != std::string_view::npos ? 2 : 1;
    return end + 2;
  }
  if (IsCursorLetter(code)) {
    message->kind = Kind::CursorKey;
    message->key = code;
  }
  return 2;
}

std::size_t TerminalInput::Parse5250(TerminalMessage* message) {
  const std::string_view s = pending_;
  using Kind = TerminalMessage::Kind;
  if (s.front() == kEsc) {
    if (s.size() < 2) return 0;
    message->kind = s[1] == kCr ? Kind::Transmit : Kind::EscapeKey;
    message->key = static_cast<unsigned char>(s[1]);
    return 2;
  }
  if (s.front() == kSyn) {
    // SYN and the key's number: PF1 "01", PF2 "02", PF3 "3" .. PF9 "9", then "10" .. "24"
    // (SF n is 12 + n).
    if (s.size() < 2) return 0;
    const char first = s[1];
    if (first < '0' || first > '9') return 1;  // Unknown
    if (first >= '3') {
      message->kind = Kind::FunctionKey;
      message->key = first - '0';
      return 2;
    }
    if (s.size() < 3) return 0;
    if (s[2] < '0' || s[2] > '9') return 2;  // Unknown
    const int number = (first - '0') * 10 + (s[2] - '0');
    if (number >= 1 && number <= 24) {
      message->kind = Kind::FunctionKey;
      message->shifted = number > 12;
      message->key = message->shifted ? number - 12 : number;
    }
    return 3;
  }
  message->kind = Kind::Key;
  message->key = static_cast<unsigned char>(s.front());
  return 1;
}

}  // namespace zel::gcoshost

namespace zel::gcoshost {

std::string Describe(const TerminalMessage& message) {
  using Kind = TerminalMessage::Kind;
  switch (message.kind) {
    case Kind::Block: {
      const std::size_t count = message.fields.size();
      std::string text =
          "transmit of " + std::to_string(count) + (count == 1 ? " field:" : " fields:");
      for (std::size_t i = 0; i < message.fields.size(); ++i) {
        if (i > 0) text += " " + Readable(std::string_view(&message.separators[i - 1], 1));
        text += " \"" + Readable(message.fields[i]) + "\"";
      }
      return text + " " + Readable(std::string_view(&message.end, 1));
    }
    case Kind::FunctionKey:
      return std::string(message.shifted ? "SF" : "PF") + std::to_string(message.key) + " " +
             Readable(message.bytes);
    case Kind::ClearKey: return "Clear key " + Readable(message.bytes);
    case Kind::Identification: return "identification " + Readable(message.bytes);
    case Kind::Etx: return "answer <ETX>";
    case Kind::CursorReport:
      return "cursor report " + Readable(message.bytes) + ": column " +
             std::to_string(message.column) + ", line " + std::to_string(message.line);
    case Kind::Key: return "key " + Readable(message.bytes);
    case Kind::CursorKey: return "cursor key " + Readable(message.bytes);
    case Kind::Transmit: return "transmit " + Readable(message.bytes);
    case Kind::EscapeKey: return "escape key " + Readable(message.bytes);
    case Kind::Unknown: break;
  }
  return "not understood: " + Readable(message.bytes);
}

}  // namespace zel::gcoshost
