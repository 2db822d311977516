#include "comm/telnet.h"

#include <algorithm>
#include <string>

#include "comm/data_dump.h"

namespace zel {
namespace {

constexpr int kMaxWindowDimension = 0xFFFF;

const char* VerbName(std::uint8_t verb) {
  switch (verb) {
    case TelnetLayer::kWill: return "TN_WILL";
    case TelnetLayer::kWont: return "TN_WONT";
    case TelnetLayer::kDo: return "TN_DO";
    default: return "TN_DONT";
  }
}

// A window dimension as NAWS carries it: 16 bits, high byte first.
void AppendDimension(std::string& data, int value) {
  // Clamping comes before the split so that the high byte fits: 300 becomes 1 and 44, and a
  // negative size becomes 0 and 0.
  const int clamped = std::clamp(value, 0, kMaxWindowDimension);
  data.push_back(static_cast<char>(clamped >> 8));
  data.push_back(static_cast<char>(clamped & 0xFF));
}

}  // namespace

void TelnetLayer::SetTerminal(const TelnetTerminal* terminal) {
  // terminal_ is therefore never null and is used without a test. The layer does not own the
  // object, which must outlive its use here.
  terminal_ = terminal != nullptr ? terminal : &unknown_;
}

void TelnetLayer::Reset(TelnetPolicy policy) {
  policy_ = policy;
  state_ = State::Data;
  verb_ = 0;
  hostOn_.reset();
  terminalOn_.reset();
  // The old bytes may stay in sub_, since it is read no further than subLength_.
  subLength_ = 0;
  sentColumns_ = -1;
  sentLines_ = -1;
}

std::uint8_t TelnetLayer::Step(std::uint8_t byte, TelnetReplies& replies) {
  switch (state_) {
    case State::Data:
      if (byte != kIac) return byte;
      state_ = State::AfterIac;
      return 0;
    case State::AfterIac:
      return Command(byte);
    case State::Option:
      state_ = State::Data;
      Negotiate(verb_, byte, replies);
      return 0;
    case State::SubnegotiationOption:
      // The option code comes as it is, 255 too (RFC 861's extended options): it is no IAC.
      sub_[0] = byte;
      subLength_ = 1;
      state_ = State::Subnegotiation;
      return 0;
    case State::Subnegotiation:
      if (byte == kIac) {
        state_ = State::SubnegotiationIac;
      } else if (subLength_ < sub_.size()) {
        sub_[subLength_++] = byte;
      }
      return 0;
    case State::SubnegotiationIac:
      if (byte == kIac) {
        if (subLength_ < sub_.size()) sub_[subLength_++] = kIac;
        state_ = State::Subnegotiation;
        return 0;
      }
      if (byte == kSe) {
        state_ = State::Data;
        Subnegotiated(replies);
        return 0;
      }
      // Any other command ends the subnegotiation unfinished and is acted on.
      return Command(byte);
  }
  return 0;
}

// The byte after an IAC.
std::uint8_t TelnetLayer::Command(std::uint8_t byte) {
  state_ = State::Data;
  if (trace_.Open()) {
    trace_.Line("TelNet_handleread. hanterar tecken <" + std::to_string(byte) + ">");
  }
  switch (byte) {
    case kWill:
    case kWont:
    case kDo:
    case kDont:
      verb_ = byte;
      state_ = State::Option;
      return 0;
    case kIac:
      return kIac;
    case kSb:
      if (policy_ == TelnetPolicy::Negotiate) {
        subLength_ = 0;
        state_ = State::SubnegotiationOption;
      }
      return 0;
    default:
      return 0;
  }
}

bool TelnetLayer::HostMayEnable(std::uint8_t option) const {
  return policy_ == TelnetPolicy::Negotiate &&
         (option == kOptionEcho || option == kOptionSuppressGoAhead);
}

bool TelnetLayer::TerminalMayEnable(std::uint8_t option) const {
  return policy_ == TelnetPolicy::Negotiate &&
         (option == kOptionSuppressGoAhead || option == kOptionTerminalType ||
          option == kOptionWindowSize);
}

// The bit is checked before it is changed, which is what stops loops. The first WILL ECHO turns
// hostOn_[1] on and sends 255 253 1; a repeat finds it on and is skipped. A refused option stays
// off, so a repeated WILL for it is answered with DONT again.
void TelnetLayer::Negotiate(std::uint8_t verb, std::uint8_t option, TelnetReplies& replies) {
  switch (verb) {
    case kWill:
      if (hostOn_[option]) return Skip();
      hostOn_[option] = HostMayEnable(option);
      return Reply(hostOn_[option] ? kDo : kDont, option, replies);
    case kWont:
      if (!hostOn_[option]) return Skip();
      hostOn_[option] = false;
      return Reply(kDont, option, replies);
    case kDo:
      if (terminalOn_[option]) return Skip();
      terminalOn_[option] = TerminalMayEnable(option);
      Reply(terminalOn_[option] ? kWill : kWont, option, replies);
      // The size follows the WILL, so the host has seen the option accepted before its data
      // arrives.
      if (terminalOn_[option] && option == kOptionWindowSize) SendWindowSize(replies);
      return;
    default:  // DONT
      if (!terminalOn_[option]) return Skip();
      terminalOn_[option] = false;
      return Reply(kWont, option, replies);
  }
}

void TelnetLayer::Reply(std::uint8_t verb, std::uint8_t option, TelnetReplies& replies) {
  trace_.Line(std::string("TelNet_DoOption. svarar ") + VerbName(verb));
  const std::uint8_t reply[3] = {kIac, verb, option};
  replies.SendCommand(reply, sizeof reply);
}

void TelnetLayer::Skip() { trace_.Line("TelNet_DontOption. skippar"); }

void TelnetLayer::Subnegotiated(TelnetReplies& replies) {
  // The length is tested first because sub_ may still hold bytes of an earlier subnegotiation. A
  // SEND without a preceding accepted DO gets no answer.
  if (subLength_ >= 2 && sub_[0] == kOptionTerminalType && sub_[1] == kTerminalTypeSend &&
      terminalOn_[kOptionTerminalType]) {
    SendTerminalType(replies);
  }
}

void TelnetLayer::SendTerminalType(TelnetReplies& replies) {
  const std::string name = terminal_->TerminalTypeName().substr(0, kMaxTerminalTypeName);
  if (trace_.Open()) trace_.Line("TelNet_SubOption. TTYPE IS " + name);
  // The leading byte is a real zero inside the string. For "VT100" the line carries 255 250 24 0,
  // the five letters, then 255 240.
  SendSubnegotiation(kOptionTerminalType, static_cast<char>(kTerminalTypeIs) + name, replies);
}

void TelnetLayer::SendWindowSize(TelnetReplies& replies) {
  // The size is stored before it is sent, and SendWindowSizeIfChanged compares against these
  // values.
  sentColumns_ = terminal_->Columns();
  sentLines_ = terminal_->Lines();
  if (trace_.Open()) {
    trace_.Line("TelNet_SubOption. NAWS " + std::to_string(sentColumns_) + " " +
                std::to_string(sentLines_));
  }
  std::string data;
  AppendDimension(data, sentColumns_);
  AppendDimension(data, sentLines_);
  SendSubnegotiation(kOptionWindowSize, data, replies);
}

void TelnetLayer::SendWindowSizeIfChanged(TelnetReplies& replies) {
  if (!terminalOn_[kOptionWindowSize]) return;
  if (terminal_->Columns() == sentColumns_ && terminal_->Lines() == sentLines_) return;
  SendWindowSize(replies);
}

void TelnetLayer::SendSubnegotiation(std::uint8_t option, const std::string& data,
                                     TelnetReplies& replies) {
  std::string command = {static_cast<char>(kIac), static_cast<char>(kSb),
                         static_cast<char>(option)};
  for (const char c : data) {
    command.push_back(c);
    // A data byte 255 would otherwise be read as the start of a command: a width of 255 goes out
    // as 0 255 255. The framing bytes around the data are not doubled.
    if (static_cast<std::uint8_t>(c) == kIac) command.push_back(c);
  }
  command.push_back(static_cast<char>(kIac));
  command.push_back(static_cast<char>(kSe));
  replies.SendCommand(reinterpret_cast<const std::uint8_t*>(command.data()), command.size());
}

}  // namespace zel
