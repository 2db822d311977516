#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>

namespace zel {

class NetTrace;

// Where the Telnet layer's commands go: out on the line, sent at once.
class TelnetReplies {
 public:
  virtual ~TelnetReplies() = default;
  virtual void SendCommand(const std::uint8_t* bytes, std::size_t count) = 0;
};

// What the far end is told about the terminal: a Telnet host, and a program on a
// pseudo-terminal (its TERM and window size). Asked for at the moment it is needed, so the
// answer is the terminal type and screen size in force then.
class TelnetTerminal {
 public:
  virtual ~TelnetTerminal() = default;
  // The name sent for TERMINAL-TYPE ("VT100", "VT52", ...).
  virtual std::string TerminalTypeName() const = 0;
  // The TERM a program on a pseudo-terminal is given: the terminfo name of a description
  // whose sequences the emulation understands ("vt100", "vt52", "dumb").
  virtual std::string TermName() const { return "dumb"; }
  virtual int Columns() const = 0;
  virtual int Lines() const = 0;
};

// The answer while no terminal is wired.
class UnknownTelnetTerminal final : public TelnetTerminal {
 public:
  std::string TerminalTypeName() const override { return "UNKNOWN"; }
  int Columns() const override { return 80; }
  int Lines() const override { return 24; }
};

// How the layer answers the host's options.
enum class TelnetPolicy {
  // As interactive clients do: the host may echo and suppress go-ahead; the terminal
  // tells its type and window size and suppresses go-ahead; every other option is refused.
  Negotiate,
  // Every option is refused and subnegotiation is not parsed, for hosts that need it.
  RefuseAll,
};

// The Telnet handling of bytes received on a port-23 connection. The terminal never starts
// a negotiation; it answers the host's requests by the RFC 1143 rules, so a request that
// confirms the state an option is already in gets no answer and no negotiation can loop:
//
// - WILL ECHO and WILL SUPPRESS-GO-AHEAD are accepted with DO, any other WILL is refused
//   with DONT; WONT of an option that was on is confirmed with DONT.
// - DO SUPPRESS-GO-AHEAD, DO TERMINAL-TYPE and DO NAWS are accepted with WILL (NAWS then
//   sends the window size at once and again whenever it changes); any other DO is refused
//   with WONT; DONT of an option that was on is confirmed with WONT.
// - SB TERMINAL-TYPE SEND is answered with SB TERMINAL-TYPE IS and the type's name; other
//   subnegotiations are dropped.
//
// IAC IAC is one data byte 255 (and 255 is doubled inside subnegotiation data, though not the
// option code that follows SB, which is taken as it comes); every other command byte is
// dropped. That includes the Data Mark of a Synch (IAC DM, the host's mark after an
// interrupt, its IAC sent as urgent data, which the network line keeps in the stream): the
// data before the mark is not discarded, since it is output the host sent before the
// interrupt and cutting it could leave a control sequence half received. Under RefuseAll
// nothing is ever on, so WILL always gets DONT and DO always gets WONT, and the bytes between
// IAC SB and IAC SE arrive as data.
class TelnetLayer {
 public:
  static constexpr std::uint8_t kIac = 255;
  static constexpr std::uint8_t kDont = 254;
  static constexpr std::uint8_t kDo = 253;
  static constexpr std::uint8_t kWont = 252;
  static constexpr std::uint8_t kWill = 251;
  static constexpr std::uint8_t kSb = 250;
  static constexpr std::uint8_t kSe = 240;

  static constexpr std::uint8_t kOptionEcho = 1;
  static constexpr std::uint8_t kOptionSuppressGoAhead = 3;
  static constexpr std::uint8_t kOptionTerminalType = 24;
  static constexpr std::uint8_t kOptionWindowSize = 31;  // NAWS
  static constexpr std::uint8_t kTerminalTypeIs = 0;
  static constexpr std::uint8_t kTerminalTypeSend = 1;

  // Subnegotiation bytes kept; the rest of a longer one is read and dropped.
  static constexpr std::size_t kMaxSubnegotiation = 64;
  // The longest terminal type name sent (RFC 1091 allows 40 characters).
  static constexpr std::size_t kMaxTerminalTypeName = 40;

  explicit TelnetLayer(NetTrace& trace) : trace_(trace) {}
  TelnetLayer(const TelnetLayer&) = delete;
  TelnetLayer& operator=(const TelnetLayer&) = delete;

  // Where the terminal type and window size come from; nullptr: "UNKNOWN", 80 x 24.
  void SetTerminal(const TelnetTerminal* terminal);

  // The byte to deliver for one byte from the line; 0 when the layer consumed it.
  std::uint8_t HandleRead(std::uint8_t byte, TelnetReplies& replies) {
    // Plain data outside a command, the common case, passes straight through.
    if (state_ == State::Data && byte != kIac) return byte;
    return Step(byte, replies);
  }
  // A new connection: every option off, no command under way, the policy for its answers.
  void Reset(TelnetPolicy policy = TelnetPolicy::Negotiate);
  // True while a command is under way: the next byte is not plain data whatever it is.
  bool InCommand() const { return state_ != State::Data; }

  // While NAWS is on: sends the window size when it differs from the one last sent.
  void SendWindowSizeIfChanged(TelnetReplies& replies);

  // Options in force: the host's side (WILL accepted) and the terminal's side (DO accepted).
  bool HostOption(std::uint8_t option) const { return hostOn_[option]; }
  bool TerminalOption(std::uint8_t option) const { return terminalOn_[option]; }

 private:
  enum class State {
    Data,
    AfterIac,
    Option,
    SubnegotiationOption,
    Subnegotiation,
    SubnegotiationIac,
  };

  std::uint8_t Step(std::uint8_t byte, TelnetReplies& replies);
  std::uint8_t Command(std::uint8_t byte);
  void Negotiate(std::uint8_t verb, std::uint8_t option, TelnetReplies& replies);
  bool HostMayEnable(std::uint8_t option) const;
  bool TerminalMayEnable(std::uint8_t option) const;
  void Reply(std::uint8_t verb, std::uint8_t option, TelnetReplies& replies);
  void Skip();
  void Subnegotiated(TelnetReplies& replies);
  void SendTerminalType(TelnetReplies& replies);
  void SendWindowSize(TelnetReplies& replies);
  void SendSubnegotiation(std::uint8_t option, const std::string& data, TelnetReplies& replies);

  NetTrace& trace_;
  UnknownTelnetTerminal unknown_;
  const TelnetTerminal* terminal_ = &unknown_;
  TelnetPolicy policy_ = TelnetPolicy::Negotiate;
  State state_ = State::Data;
  std::uint8_t verb_ = 0;
  std::bitset<256> hostOn_;
  std::bitset<256> terminalOn_;
  std::array<std::uint8_t, kMaxSubnegotiation> sub_{};
  std::size_t subLength_ = 0;
  int sentColumns_ = -1;
  int sentLines_ = -1;
};

}  // namespace zel
