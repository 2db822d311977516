#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace zel {

class Clock;
class NetTrace;
class Pump;

// Where queued output goes: the open line's send, which never waits.
class OutputSink {
 public:
  virtual ~OutputSink() = default;
  // Bytes the line took now: 0 when it is full (the rest waits for room), -1 when it failed,
  // with *error the reason's number (the line tells it in its own words).
  virtual long SendNow(const std::uint8_t* bytes, std::size_t count, int* error) = 0;
};

// The output of the lines that queue it (the network, a program on a pseudo-terminal),
// kept by the port layer over whichever of them is open.
//
// Sending never waits for the host: what the line does not take now stays queued and goes
// out at the next attempt (the line service, a write event, the next block). Only a host
// that leaves megabytes unread makes the writer wait, with the window alive. Queued bytes
// are given up only when the line is gone or has taken nothing for a minute; they are
// counted, and the port layer tells the user. While a reconnection is due, what is written
// is kept for the next line (Hold).
class OutputQueue {
 public:
  // Output is handed to the line once this much waits, without waiting for the line service.
  static constexpr std::size_t kSendBufferSize = 512;
  // Output a host may leave unread before the writer waits for it.
  static constexpr std::size_t kMaxQueuedOutput = std::size_t{4} << 20;
  // What a writer may add beyond that while the user has asked for something (a key, a
  // command, a click): the wait ends so that it is taken at once. The queue never holds
  // more: a write beyond it (the session is ending) is counted as not sent.
  static constexpr std::size_t kQueueOvershoot = std::size_t{64} << 10;
  // A drained queue that grew beyond this is given back, and one whose sent part is this
  // large is compacted.
  static constexpr std::size_t kCompactAt = 64000;
  // How often a waiting writer tries again.
  static constexpr int kRoomWaitMs = 10;
  // Queued output the line has taken nothing of for this long is given up.
  static constexpr int kSendStallMs = 60000;
  // The reasons the queue gives up output for, numbered as the network's errors are (every
  // line tells them in its own words).
  static constexpr int kErrorNoBufferSpace = 10055;
  static constexpr int kErrorNotConnected = 10057;
  static constexpr int kErrorShutDown = 10058;
  static constexpr int kErrorTimedOut = 10060;

  OutputQueue(Pump& pump, const Clock& clock);
  OutputQueue(const OutputQueue&) = delete;
  OutputQueue& operator=(const OutputQueue&) = delete;

  // A line opened: its output goes to sink. trace: the network trace's lines for the queue's
  // steps, with the line's tag; nullptr for a line the trace does not follow. Output kept
  // while a reconnection was due goes to it; other output still queued is given up.
  void Attach(OutputSink& sink, NetTrace* trace, std::uint32_t tag);
  // The line is closing: what it still takes goes out, the rest is given up with it (counted,
  // so that the user hears of it).
  void Detach();
  bool Attached() const { return sink_ != nullptr; }

  // net_send: bytes taken into the queue, 0 when there is no line to queue for.
  long Add(const std::uint8_t* bytes, std::size_t count);
  // Hands the queued output to the line as far as it takes it now, without waiting: bytes
  // sent, -1 when the line failed (its queue is then given up).
  long Send();
  // Output waiting for the host.
  std::size_t Queued() const { return send_.size() - sendHead_; }
  // While on, output written without a line is kept for the next one. Turned off without a
  // line, what was kept is given up.
  void Hold(bool on);
  // Bytes given up since the last call and the reason's number; false when none.
  bool TakeUnsent(std::size_t* count, int* error);
  // When queued output that the host does not take will be given up; empty when nothing
  // waits to be sent.
  std::optional<std::int64_t> StallDeadline() const;
  // The number of the line's last failure (0 when none).
  int LastError() const { return lastError_; }

 private:
  // The writer's wait while the host leaves too much unread.
  void WaitForRoom();
  bool UserAskedForSomething();
  void GiveUp(int error);
  void CountUnsent(std::size_t count, int error);
  void Compact();
  bool Tracing() const;

  Pump& pump_;
  const Clock& clock_;
  OutputSink* sink_ = nullptr;
  NetTrace* trace_ = nullptr;
  std::uint32_t tag_ = 0;
  std::vector<std::uint8_t> send_;  // sent from sendHead_ on
  std::size_t sendHead_ = 0;
  std::int64_t lastProgress_ = 0;  // when the line last took output (or the queue began)
  bool sendBlocked_ = false;        // the last attempt found the line full
  bool sendFailed_ = false;         // the line refused output: nothing more is queued
  bool hold_ = false;
  std::size_t unsent_ = 0;
  int unsentError_ = 0;
  int lastError_ = 0;
};

}  // namespace zel
