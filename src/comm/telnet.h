#pragma once

#include <cstdint>

namespace zel {

class NetTrace;

// Sends the answer to one option the host offered or asked for.
class TelnetReplies {
 public:
  virtual ~TelnetReplies() = default;
  virtual void SendOptionReply(std::uint8_t verb, std::uint8_t option) = 0;
};

// The Telnet handling of bytes received on a port-23 connection. The terminal never starts
// a negotiation and refuses every option: WILL is answered with DONT and DO with WONT; WONT
// and DONT are ignored. IAC IAC is one data byte 255; every other command byte is dropped.
// Subnegotiation is not parsed, so the bytes between IAC SB and IAC SE arrive as data.
class TelnetLayer {
 public:
  static constexpr std::uint8_t kIac = 255;
  static constexpr std::uint8_t kDont = 254;
  static constexpr std::uint8_t kDo = 253;
  static constexpr std::uint8_t kWont = 252;
  static constexpr std::uint8_t kWill = 251;

  explicit TelnetLayer(NetTrace& trace) : trace_(trace) {}

  // The byte to deliver for one byte from the line; 0 when the layer consumed it.
  std::uint8_t HandleRead(std::uint8_t byte, TelnetReplies& replies) {
    // Plain data outside a command, the common case, passes straight through.
    if (!pending_ && byte != kIac) return byte;
    return HandleCommandByte(byte, replies);
  }
  void Reset();
  // True while a command is under way: the next byte is not plain data whatever it is.
  bool InCommand() const { return pending_; }

 private:
  std::uint8_t HandleCommandByte(std::uint8_t byte, TelnetReplies& replies);
  std::uint8_t Step(std::uint8_t byte, TelnetReplies& replies);
  void UpdatePending() { pending_ = afterIac_ || replyPending_ || skipPending_; }

  NetTrace& trace_;
  bool afterIac_ = false;
  bool replyPending_ = false;
  bool skipPending_ = false;
  std::uint8_t replyVerb_ = kWont;
  bool pending_ = false;  // any of the three above
};

}  // namespace zel
