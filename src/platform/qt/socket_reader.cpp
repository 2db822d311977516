#include "platform/qt/socket_reader.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zel {

SocketReader::SocketReader(int fd, std::function<void()> notice, Terminal terminal)
    : fd_(fd),
      terminal_(terminal),
      stopFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      notice_(std::move(notice)),
      buffer_(kBufferSize) {
  thread_ = std::thread([this] { Run(); });
}

SocketReader::~SocketReader() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  roomMade_.notify_all();
  const std::uint64_t one = 1;
  if (stopFd_ >= 0 && write(stopFd_, &one, sizeof one) < 0) {
    // The wait also ends within its own time limit (Run).
  }
  thread_.join();
  if (stopFd_ >= 0) close(stopFd_);
}

bool SocketReader::WaitForRoom(std::size_t* at, std::size_t* room) {
  std::unique_lock lock(mutex_);
  if (held_ == buffer_.size()) {
    waitingForRoom_ = true;
    roomMade_.wait(lock, [this] { return stopping_ || buffer_.size() - held_ >= kRefillRoom; });
    waitingForRoom_ = false;
  }
  if (stopping_) return false;
  // The free part up to the ring's end; the taker only moves head_, so it stays free.
  *at = (head_ + held_) % buffer_.size();
  *room = std::min(buffer_.size() - held_, buffer_.size() - *at);
  return true;
}

long SocketReader::ReadOnce(std::uint8_t* into, std::size_t room) {
  if (!terminal_.master) return static_cast<long>(recv(fd_, into, room, MSG_DONTWAIT));
  const ssize_t count = read(fd_, into, room);
  // No program holds the terminal any more: its end, once everything it wrote was read.
  if (count < 0 && errno == EIO) return 0;
  return static_cast<long>(count);
}

void SocketReader::Run() {
  // A stop that found the event missing still ends the wait within this time.
  constexpr int kWaitMs = 200;
  bool programEnded = false;
  for (;;) {
    std::size_t at = 0;
    std::size_t room = 0;
    if (!WaitForRoom(&at, &room)) return;
    // A descriptor of -1 is not waited for.
    pollfd waits[3] = {{fd_, POLLIN, 0},
                       {stopFd_, POLLIN, 0},
                       {programEnded ? -1 : terminal_.exitFd, POLLIN, 0}};
    const int ready = poll(waits, 3, programEnded ? kEndGraceMs : kWaitMs);
    if (ready < 0 && errno != EINTR) return;
    // The program has ended and nothing more came: whatever it left behind holding the
    // terminal does not keep the line up.
    const bool ended = ready == 0 && programEnded;
    if ((waits[2].revents & POLLIN) != 0) {
      programEnded = true;
      if ((waits[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
    }
    // Nothing yet, or the reader stops (stopping_ decides).
    if (!ended && (ready <= 0 || (waits[1].revents & POLLIN) != 0)) continue;
    const long count = ended ? 0 : ReadOnce(buffer_.data() + at, room);
    if (count < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    const int error = count < 0 ? errno : 0;
    bool notify = false;
    {
      const std::lock_guard lock(mutex_);
      if (count > 0) {
        held_ += static_cast<std::size_t>(count);
      } else {
        ended_ = true;
        error_ = error;
      }
      notify = !noticed_;
      noticed_ = true;
    }
    if (notify) notice_();
    if (count <= 0) return;  // the end of the stream, or a failure: nothing more comes
  }
}

SocketReader::Taken SocketReader::Take(std::uint8_t* out, std::size_t size) {
  Taken taken;
  std::size_t head = 0;
  std::size_t held = 0;
  {
    const std::lock_guard lock(mutex_);
    noticed_ = false;  // taken since the notice: the next arrival is noticed again
    head = head_;
    held = held_;
    if (held == 0) {
      taken.ended = ended_;
      taken.error = error_;
      return taken;
    }
  }
  // The bytes from head on are the taker's until it moves head_: copied without the lock.
  const std::size_t count = std::min(size, held);
  const std::size_t first = std::min(count, buffer_.size() - head);
  std::memcpy(out, buffer_.data() + head, first);
  std::memcpy(out + first, buffer_.data(), count - first);
  bool wake = false;
  {
    const std::lock_guard lock(mutex_);
    head_ = (head + count) % buffer_.size();
    held_ -= count;
    wake = waitingForRoom_ && buffer_.size() - held_ >= kRefillRoom;
  }
  if (wake) roomMade_.notify_one();
  taken.count = count;
  return taken;
}

bool SocketReader::Readable() {
  const std::lock_guard lock(mutex_);
  return held_ > 0 || ended_;
}

}  // namespace zel
