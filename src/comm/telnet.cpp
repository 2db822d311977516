#include "comm/telnet.h"

#include <string>

#include "comm/data_dump.h"

namespace zel {

std::uint8_t TelnetLayer::HandleCommandByte(std::uint8_t byte, TelnetReplies& replies) {
  const std::uint8_t delivered = Step(byte, replies);
  UpdatePending();
  return delivered;
}

std::uint8_t TelnetLayer::Step(std::uint8_t byte, TelnetReplies& replies) {
  if (replyPending_) {
    replyPending_ = false;
    replies.SendOptionReply(replyVerb_, byte);
    return 0;
  }
  if (skipPending_) {
    skipPending_ = false;
    trace_.Line("TelNet_DontOption. skippar");
    return 0;
  }
  if (!afterIac_) {
    if (byte != kIac) return byte;
    afterIac_ = true;
    return 0;
  }
  afterIac_ = false;
  if (trace_.Open()) {
    trace_.Line("TelNet_handleread. hanterar tecken <" + std::to_string(byte) + ">");
  }
  switch (byte) {
    case kWill:
      // RFC 854 pairs a refused WILL with DONT and a refused DO with WONT; answering WONT to
      // both would leave the host's own offer unanswered.
      replyPending_ = true;
      replyVerb_ = kDont;
      return 0;
    case kDo:
      replyPending_ = true;
      replyVerb_ = kWont;
      return 0;
    case kWont:
    case kDont:
      skipPending_ = true;
      return 0;
    case kIac:
      return kIac;
    default:
      return 0;
  }
}

void TelnetLayer::Reset() {
  afterIac_ = false;
  replyPending_ = false;
  skipPending_ = false;
  replyVerb_ = kWont;
  pending_ = false;
}

}  // namespace zel
