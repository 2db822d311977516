#include "comm/output_queue.h"

#include <string>

#include "comm/data_dump.h"
#include "platform/clock.h"
#include "terminal/pump.h"

namespace zel {

OutputQueue::OutputQueue(Pump& pump, const Clock& clock)
    : pump_(pump), clock_(clock) {}

bool OutputQueue::Tracing() const { return trace_ != nullptr && trace_->Open(); }

void OutputQueue::Attach(OutputSink& sink, NetTrace* trace, std::uint32_t tag) {
  sink_ = &sink;
  trace_ = trace;
  tag_ = tag;
  // Output kept while a reconnection was due goes to this line.
  if (!hold_) GiveUp(kErrorNotConnected);
  lastProgress_ = clock_.NowMs();
  sendBlocked_ = false;
  sendFailed_ = false;
}

void OutputQueue::Detach() {
  if (sink_ == nullptr) return;
  // What the line still takes goes out; the rest was meant for this line and is given up
  // with it.
  Send();
  GiveUp(sendFailed_ ? lastError_ : kErrorShutDown);
  sink_ = nullptr;
  trace_ = nullptr;
  tag_ = 0;
  sendBlocked_ = false;
  sendFailed_ = false;
}

void OutputQueue::Hold(bool on) {
  hold_ = on;
  if (!on && sink_ == nullptr) GiveUp(kErrorNotConnected);
}

bool OutputQueue::TakeUnsent(std::size_t* count, int* error) {
  if (unsent_ == 0) return false;
  *count = unsent_;
  *error = unsentError_;
  unsent_ = 0;
  unsentError_ = 0;
  return true;
}

std::optional<std::int64_t> OutputQueue::StallDeadline() const {
  if (sink_ == nullptr || Queued() == 0) return std::nullopt;
  return lastProgress_ + kSendStallMs;
}

void OutputQueue::CountUnsent(std::size_t count, int error) {
  if (count == 0) return;
  unsent_ += count;
  unsentError_ = error;
}

void OutputQueue::GiveUp(int error) {
  CountUnsent(Queued(), error);
  send_.clear();
  sendHead_ = 0;
  Compact();
}

void OutputQueue::Compact() {
  if (sendHead_ == send_.size()) {
    send_.clear();
    sendHead_ = 0;
  } else if (sendHead_ >= kCompactAt && sendHead_ * 2 >= send_.size()) {
    send_.erase(send_.begin(), send_.begin() + static_cast<std::ptrdiff_t>(sendHead_));
    sendHead_ = 0;
  }
  // A queue that once held megabytes does not keep them once it has drained.
  if (send_.empty() && send_.capacity() > kCompactAt) {
    std::vector<std::uint8_t>().swap(send_);
  }
}

long OutputQueue::Add(const std::uint8_t* bytes, std::size_t count) {
  if (sink_ == nullptr && !hold_) return 0;
  if (Tracing()) trace_->Line("net_send. Sending " + std::to_string(count) + " characters");
  if (sendFailed_) {
    // The line refused output; the bytes are counted until it is replaced.
    CountUnsent(count, lastError_);
    return static_cast<long>(count);
  }
  if (sink_ == nullptr && Queued() >= kMaxQueuedOutput) {
    CountUnsent(count, kErrorNotConnected);
    return static_cast<long>(count);
  }
  // A full block goes out before more is added, unless the line just said it is full: then
  // the next attempt is the line service's or a write event's.
  if (Queued() >= kSendBufferSize && !sendBlocked_) Send();
  if (Queued() >= kMaxQueuedOutput) WaitForRoom();
  if (sendFailed_) {
    CountUnsent(count, lastError_);
    return static_cast<long>(count);
  }
  if (Queued() >= kMaxQueuedOutput + kQueueOvershoot) {
    // The wait ended without room (the session is ending): the queue never grows past its
    // bound; what does not fit is counted as not sent.
    CountUnsent(count, kErrorNoBufferSpace);
    return static_cast<long>(count);
  }
  if (Queued() == 0) lastProgress_ = clock_.NowMs();
  send_.insert(send_.end(), bytes, bytes + count);
  if (Tracing()) {
    trace_->Line("net_send. sent " + std::to_string(count) + " chars, current index now " +
                 std::to_string(Queued()));
  }
  return static_cast<long>(count);
}

bool OutputQueue::UserAskedForSomething() {
  return pump_.UserRequestQueued();
}

void OutputQueue::WaitForRoom() {
  // The host has left megabytes unread: the writer waits for it, with the window alive. The
  // wait ends when the host reads, when the line fails or is given up, when the window
  // closes, and (within a margin) when the user asks for something, so that a key, a command
  // or Stop is taken at once.
  while (sink_ != nullptr && !sendFailed_ && Queued() >= kMaxQueuedOutput) {
    if (pump_.SessionEnding()) return;
    if (UserAskedForSomething() && Queued() < kMaxQueuedOutput + kQueueOvershoot) return;
    // The next message may be the write event that says there is room again.
    pump_.WaitForMessage(kRoomWaitMs);
    Send();
  }
}

long OutputQueue::Send() {
  sendBlocked_ = false;
  if (sink_ == nullptr || sendFailed_ || Queued() == 0) return 0;
  if (Tracing()) {
    trace_->Line("net_forcesend. socket " + std::to_string(tag_) + " is about to write " +
                 std::to_string(Queued()) + " characters");
  }
  const std::size_t start = sendHead_;
  bool failed = false;
  while (Queued() > 0) {
    int error = 0;
    const long count = sink_->SendNow(send_.data() + sendHead_, Queued(), &error);
    if (count > 0) {
      sendHead_ += static_cast<std::size_t>(count);
      continue;
    }
    if (count == 0) {
      // Full: the rest waits for the host to read.
      sendBlocked_ = true;
      break;
    }
    lastError_ = error;
    failed = true;
    break;
  }
  const std::size_t sent = sendHead_ - start;
  const std::int64_t now = clock_.NowMs();
  if (sent > 0) lastProgress_ = now;
  if (Tracing()) {
    if (sent > 0) trace_->Bytes(send_.data() + start, sent, 0);
    trace_->Line(failed ? "net_forcesend. error " + std::to_string(lastError_)
                        : "net_forcesend. wrote " + std::to_string(sent) + " characters");
  }
  if (failed) {
    sendFailed_ = true;
    GiveUp(lastError_);
  } else if (Queued() > 0 && now - lastProgress_ >= kSendStallMs) {
    // The host has taken nothing for a minute: what waits is given up rather than held
    // without end.
    GiveUp(kErrorTimedOut);
  }
  Compact();
  if (Tracing()) trace_->Line("net_forcesend. Net_SendInd is now " + std::to_string(Queued()));
  return failed ? -1 : static_cast<long>(sent);
}

}  // namespace zel
