#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zel::transfer {

// The record protocol's bytes: every record is one line ending in CR (a received one also
// ends at SOH); DLE is the host's ready signal, DC1 what the PC sends after reading in the
// local-key mode.
inline constexpr std::uint8_t kCr = 13;
inline constexpr std::uint8_t kSoh = 1;
inline constexpr std::uint8_t kDle = 16;
inline constexpr std::uint8_t kDc1 = 17;
inline constexpr std::uint8_t kBackslash = 92;

inline constexpr const char* kAckText = "OK";
inline constexpr const char* kNakText = "NO";
inline constexpr const char* kEndRecord = "!F";
inline constexpr const char* kAbortRecord = "!!";
inline constexpr const char* kHostAbortRecord = "A!!";

// Longest record the reader hands out: a longer line comes in pieces of this length, so no
// line without an end holds the program or fills its memory.
inline constexpr std::size_t kMaxRecord = 65536;
// A binary (hex) record read from the host.
inline constexpr std::size_t kBinaryRecord = 512;
// Reads with a maximum below this stay text in hex mode (the checksum and answer lines).
inline constexpr std::size_t kBinaryFrom = 11;

// Raw bytes a received record drops (the line ends and fillers of Telnet and serial lines).
constexpr bool IsDroppedByte(std::uint8_t raw) {
  return raw == 0 || raw == 7 || raw == 10 || raw == 127;
}

// The checksum of a record: the sum of its byte values as six decimal digits with leading
// zeros (a sum of seven digits or more keeps its last six, on both sides alike).
std::string ChecksumText(std::uint64_t sum);
std::uint64_t ByteSum(std::string_view bytes);

// Two upper-case hex digits per byte, high digit first.
void AppendHex(std::string& out, std::uint8_t byte);
std::string HexEncode(std::string_view bytes);
// The bytes of hex digits (either case); nullopt for an odd count or a byte that is no digit.
std::optional<std::string> HexDecode(std::string_view digits);

// What a received record means for the transfer.
enum class RecordKind {
  Data,
  End,        // "!F": the sender's file is complete
  Abort,      // "!!" or "A!!": the sender gave up
};
RecordKind KindOf(std::string_view raw);

// Collects one record from the host, byte by byte, by the rules of a read: bytes that are
// dropped are never seen; a translated CR or SOH ends the record and is no part of it;
// others are kept (translated in Line, raw in RawLine) up to the maximum, which ends it too.
// A binary record (hex downloads) keeps the raw bytes in both, up to kBinaryRecord.
class RecordReader {
 public:
  RecordReader() = default;
  // identity: the receive table leaves every byte as it is (Line is then RawLine).
  RecordReader(std::size_t maxLength, bool binary, bool identity = false) {
    Start(maxLength, binary, identity);
  }
  // A new record; the buffers keep their room.
  void Start(std::size_t maxLength, bool binary, bool identity);
  // Takes one byte that is not dropped; true when the record is complete with it.
  bool Take(std::uint8_t raw, std::uint8_t translated);
  // With the identity table: takes bytes of a run as they came, the dropped ones included, up
  // to and with the record's end; how many it took.
  std::size_t TakeRun(const std::uint8_t* bytes, std::size_t count);
  bool Complete() const { return complete_; }
  // True when a byte that is not dropped came.
  bool Started() const { return started_; }
  const std::string& Line() const { return keepsLine_ ? line_ : raw_; }
  const std::string& RawLine() const { return raw_; }

 private:
  std::size_t max_ = 1;
  bool keepsLine_ = false;
  bool complete_ = false;
  bool started_ = false;
  std::string line_;
  std::string raw_;
};

}  // namespace zel::transfer
