#include "transfer/record_protocol.h"

#include <algorithm>
#include <array>

namespace zel::transfer {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string ChecksumText(std::uint64_t sum) {
  std::string text(6, '0');
  std::uint64_t rest = sum % 1000000;
  for (std::size_t i = text.size(); i-- > 0; rest /= 10) {
    text[i] = static_cast<char>('0' + rest % 10);
  }
  return text;
}

std::uint64_t ByteSum(std::string_view bytes) {
  std::uint64_t sum = 0;
  for (const char c : bytes) sum += static_cast<unsigned char>(c);
  return sum;
}

void AppendHex(std::string& out, std::uint8_t byte) {
  out.push_back(kHexDigits[byte >> 4]);
  out.push_back(kHexDigits[byte & 0x0F]);
}

std::string HexEncode(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) AppendHex(out, static_cast<std::uint8_t>(c));
  return out;
}

std::optional<std::string> HexDecode(std::string_view digits) {
  if (digits.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  bytes.reserve(digits.size() / 2);
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    const int high = HexValue(digits[i]);
    const int low = HexValue(digits[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<char>(high * 16 + low));
  }
  return bytes;
}

RecordKind KindOf(std::string_view raw) {
  if (raw == kEndRecord) return RecordKind::End;
  if (raw == kAbortRecord || raw == kHostAbortRecord) return RecordKind::Abort;
  return RecordKind::Data;
}

namespace {

// The bytes a run of the identity table stops at: the record's ends and the dropped bytes.
constexpr std::array<bool, 256> StopBytes() {
  std::array<bool, 256> stops{};
  stops[kCr] = stops[kSoh] = true;
  for (int b = 0; b < 256; ++b) {
    if (IsDroppedByte(static_cast<std::uint8_t>(b))) stops[static_cast<std::size_t>(b)] = true;
  }
  return stops;
}
constexpr std::array<bool, 256> kStopBytes = StopBytes();

}  // namespace

void RecordReader::Start(std::size_t maxLength, bool binary, bool identity) {
  max_ = std::clamp<std::size_t>(binary ? kBinaryRecord : maxLength, 1, kMaxRecord);
  keepsLine_ = !binary && !identity;
  complete_ = false;
  started_ = false;
  line_.clear();
  raw_.clear();
}

bool RecordReader::Take(std::uint8_t raw, std::uint8_t translated) {
  if (complete_) return true;
  started_ = true;
  if (translated == kCr || translated == kSoh) {
    complete_ = true;
    return true;
  }
  raw_.push_back(static_cast<char>(raw));
  if (keepsLine_) line_.push_back(static_cast<char>(translated));
  complete_ = raw_.size() >= max_;
  return complete_;
}

std::size_t RecordReader::TakeRun(const std::uint8_t* bytes, std::size_t count) {
  std::size_t at = 0;
  while (at < count && !complete_) {
    const std::size_t room = max_ - raw_.size();
    const std::size_t end = std::min(count, at + room);
    std::size_t stop = at;
    while (stop < end && !kStopBytes[bytes[stop]]) ++stop;
    raw_.append(reinterpret_cast<const char*>(bytes + at), stop - at);
    started_ = started_ || stop > at;
    at = stop;
    if (raw_.size() >= max_) {
      complete_ = true;
    } else if (at < count) {
      const std::uint8_t byte = bytes[at++];
      if (byte == kCr || byte == kSoh) {
        started_ = true;
        complete_ = true;
      }
    }
  }
  return at;
}

}  // namespace zel::transfer
