#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace zel {

// Receives from a connected socket (or reads a pseudo-terminal's master side) on a thread of
// its own into a buffer that the program's thread takes from. The system's work for a stream
// (copying it out, acknowledging it, and on a loopback connection the sending host's own
// transmission, which the acknowledgement sets going; for a terminal, the program's own
// writing, which waits while the terminal's small buffer is full) then runs beside the
// program instead of inside its cycle.
//
// The thread calls notice() when bytes (or the end of the stream, or a failure) arrive while
// the taker has taken since the last notice; Take() answering "nothing waits" rearms it. The
// buffer is bounded: when it is full the thread waits, and the host waits on the connection.
class SocketReader {
 public:
  static constexpr std::size_t kBufferSize = std::size_t{1} << 20;
  // A full buffer is received into again once this much of it is free: the thread is woken
  // a few times a buffer, not at every take.
  static constexpr std::size_t kRefillRoom = kBufferSize / 4;
  // After the program on a terminal has ended, output still coming in this long is taken;
  // then the stream ends even while something the program left behind holds the terminal.
  static constexpr int kEndGraceMs = 200;

  // What the thread reads from.
  struct Terminal {
    // A pseudo-terminal's master side: read(); EIO (no program holds the terminal any
    // more) is the end of the stream.
    bool master = false;
    // A process descriptor (pidfd) that becomes readable when the program ends; -1 when
    // there is none.
    int exitFd = -1;
  };

  SocketReader(int fd, std::function<void()> notice, Terminal terminal);
  SocketReader(int fd, std::function<void()> notice)
      : SocketReader(fd, std::move(notice), Terminal{false, -1}) {}
  // Stops the thread; the socket stays open.
  ~SocketReader();
  SocketReader(const SocketReader&) = delete;
  SocketReader& operator=(const SocketReader&) = delete;

  struct Taken {
    std::size_t count = 0;
    bool ended = false;  // nothing waits and the stream has ended (or failed: error)
    int error = 0;       // the system's error number of a failed receive
  };
  // Moves up to size received bytes into out.
  Taken Take(std::uint8_t* out, std::size_t size);
  // Bytes wait, or the end of the stream does.
  bool Readable();

 private:
  void Run();
  // The free part of the buffer after the last byte received, waited for while there is none;
  // false when the reader stops.
  bool WaitForRoom(std::size_t* at, std::size_t* room);

  // One read of the stream into the buffer: bytes, 0 at its end, -1 with errno.
  long ReadOnce(std::uint8_t* into, std::size_t room);

  const int fd_;
  const Terminal terminal_;
  const int stopFd_;  // an event the thread's wait wakes on when the reader stops
  const std::function<void()> notice_;
  std::vector<std::uint8_t> buffer_;  // a ring: held_ bytes from head_ on
  std::mutex mutex_;
  std::condition_variable roomMade_;
  std::size_t head_ = 0;
  std::size_t held_ = 0;
  bool ended_ = false;
  int error_ = 0;
  bool stopping_ = false;
  bool waitingForRoom_ = false;  // the thread waits for kRefillRoom to be free
  bool noticed_ = false;  // a notice is out and the taker has not taken since
  std::thread thread_;
};

}  // namespace zel
