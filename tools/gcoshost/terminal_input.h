#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zel::gcoshost {

// The terminal the host talks to; it decides how the terminal's bytes are read.
enum class TerminalFamily { Vip7800, Dku7102, Videotex, Ibm5250 };

// One thing the terminal sent, decoded.
struct TerminalMessage {
  enum class Kind {
    Block,           // VIP: a transmit: the fields, up to EOT (or CR from CHAR state)
    FunctionKey,     // a PF or SF key
    ClearKey,        // VIP: the Clear key (ESC `)
    Identification,  // VIP: ESC [ y ... ; DKU: ESC [ ... c, or ESC P ... ESC \ (device attributes)
    Etx,             // the byte ETX alone (an answer)
    CursorReport,    // VIP: ESC f column line
    Key,             // DKU, Videotex, 5250: one typed byte (the 5250's keys of one byte too)
    CursorKey,       // a cursor key or Home: key holds A, B, C, D or H
    Transmit,        // 5250: ESC CR
    EscapeKey,       // 5250: ESC and a letter (key): I BackTab, O ATT, S SysReq
    Unknown,         // anything else (kept for the log)
  };
  Kind kind = Kind::Unknown;
  std::vector<std::string> fields;  // Block: the field texts as sent (separators removed)
  std::string separators;           // Block: the HT or US before each field but the first
  char end = 0;                     // Block: EOT or CR
  int key = 0;                      // FunctionKey: 1..12; Key: the byte; CursorKey: the letter
  bool shifted = false;             // FunctionKey: an SF key
  int column = 0;                   // CursorReport
  int line = 0;                     // CursorReport
  std::string bytes;                // everything the message was made of
};

// Splits what the terminal sends into messages. Bytes may come in any pieces: a message
// that is not complete yet waits for the next piece. A message that grows past
// kMaxMessageBytes without an end is given up as Unknown, so no input makes it grow for ever.
class TerminalInput {
 public:
  static constexpr std::size_t kMaxMessageBytes = 8192;

  explicit TerminalInput(TerminalFamily family) : family_(family) {}

  void Feed(std::string_view bytes, std::vector<TerminalMessage>* messages);

 private:
  // The length of the message at the start of pending_ (0: not complete yet).
  std::size_t ParseVip(TerminalMessage* message);
  std::size_t ParseDku(TerminalMessage* message);
  std::size_t Parse5250(TerminalMessage* message);

  TerminalFamily family_;
  std::string pending_;
  // VIP: a function key or the Clear key in BLCK or FORM state is followed by an EOT that
  // belongs to it.
  bool eotBelongsToKey_ = false;
  // DKU: answers and function keys end with the message terminator (DC1 or ETX), some twice.
  int terminatorsOwed_ = 0;
};

// The message in one line for a log: its kind and its bytes, control bytes named.
std::string Describe(const TerminalMessage& message);

}  // namespace zel::gcoshost
