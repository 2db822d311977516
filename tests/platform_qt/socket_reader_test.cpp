// The socket reader's thread against a real connected socket pair: what the peer writes
// comes out in order and whole however the taker takes it, more than the reader's buffer holds
// included (the peer then waits); the end of the stream is told only once everything before it
// has been taken; and a taker that has not taken since the last notice gets no other.

#include "platform/qt/socket_reader.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace zel {
namespace {

using namespace std::chrono_literals;

class SocketPair {
 public:
  SocketPair() {
    int fds[2] = {-1, -1};
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds);
    ours = fds[0];
    peer = fds[1];
  }
  ~SocketPair() {
    if (ours >= 0) close(ours);
    ClosePeer();
  }
  void ClosePeer() {
    if (peer >= 0) close(peer);
    peer = -1;
  }
  int ours = -1;
  int peer = -1;
};

std::string Pattern(std::size_t count) {
  std::string text(count, 0);
  for (std::size_t i = 0; i < count; ++i) {
    text[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  }
  return text;
}

TEST(SocketReader, MoreThanItsBufferArrivesInOrderAndTheEndAfterIt) {
  SocketPair pair;
  std::atomic<int> notices{0};
  SocketReader reader(pair.ours, [&] { ++notices; });
  const std::string sent = Pattern(SocketReader::kBufferSize * 3 + 12345);
  std::thread peer([&] {
    for (std::size_t at = 0; at < sent.size();) {
      const std::size_t size = std::min<std::size_t>(sent.size() - at, 70001);
      const ssize_t n = write(pair.peer, sent.data() + at, size);
      if (n <= 0) return;
      at += static_cast<std::size_t>(n);
    }
    pair.ClosePeer();
  });
  // Left alone, the reader fills its buffer and waits; the peer waits for it.
  std::this_thread::sleep_for(200ms);
  std::string received;
  std::vector<std::uint8_t> piece(40000);
  bool ended = false;
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!ended && std::chrono::steady_clock::now() < deadline) {
    // Odd sizes, so that takes cross the ring's end at every place.
    const std::size_t size = 1 + received.size() % piece.size();
    const SocketReader::Taken taken = reader.Take(piece.data(), size);
    received.append(reinterpret_cast<const char*>(piece.data()), taken.count);
    ASSERT_FALSE(taken.ended && received.size() < sent.size()) << "the end before the data";
    ended = taken.ended;
    EXPECT_EQ(taken.error, 0);
    if (taken.count == 0 && !ended) std::this_thread::sleep_for(1ms);
  }
  peer.join();
  EXPECT_TRUE(ended);
  EXPECT_TRUE(received == sent) << received.size() << " of " << sent.size() << " bytes";
  EXPECT_GE(notices.load(), 1);
}

TEST(SocketReader, NoNewNoticeUntilTheTakerHasTaken) {
  SocketPair pair;
  std::atomic<int> notices{0};
  SocketReader reader(pair.ours, [&] { ++notices; });
  const auto arrives = [&](int count) {
    for (int i = 0; i < 200 && notices.load() < count; ++i) std::this_thread::sleep_for(5ms);
    return notices.load();
  };
  ASSERT_EQ(write(pair.peer, "one", 3), 3);
  EXPECT_EQ(arrives(1), 1);
  ASSERT_EQ(write(pair.peer, "two", 3), 3);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(notices.load(), 1) << "a second notice while the first is not answered";
  std::uint8_t bytes[16];
  EXPECT_EQ(reader.Take(bytes, sizeof bytes).count, 6u);
  ASSERT_EQ(write(pair.peer, "three", 5), 5);
  EXPECT_EQ(arrives(2), 2);
  EXPECT_TRUE(reader.Readable());
}

}  // namespace
}  // namespace zel
