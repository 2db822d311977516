// The IPC channel on the toolkit's event loop: a listener's event reaches the window's queue
// when a client connects or sends, one event at a time however much the clients do, and
// again once the server has looked.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/messages.h"
#include "platform/qt/qt_ipc.h"
#include "platform/qt/qt_window_system.h"
#include "support/temporary_directory.h"

namespace zel {
namespace {

constexpr std::uint32_t kTag = 7;

class QtIpc : public testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved_ = old;
    setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    IpcListenResult result = IpcListenResult::Unavailable;
    std::string problem;
    listener = ipc.Listen("zel-qt", kTag, &result, &problem);
    ASSERT_NE(listener, nullptr) << problem;
  }
  void TearDown() override {
    listener.reset();
    if (saved_) {
      setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
  }
  // The IPC events that come within the time (other messages are passed over).
  int EventsWithin(int ms) {
    int events = 0;
    Message m;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
      if (!windows.WaitMessage(&m, 20)) continue;
      if (m.kind == MessageKind::User && m.code == kIpcEventMessage) {
        EXPECT_EQ(m.wparam, kTag);
        ++events;
      }
    }
    return events;
  }
  std::unique_ptr<IpcLink> Client() {
    std::string problem;
    auto link = ipc.Connect("zel-qt", 1000, &problem);
    EXPECT_NE(link, nullptr) << problem;
    return link;
  }
  static bool Send(IpcLink& link, const std::string& text) {
    return link.Send(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), 1000);
  }

  test::TemporaryDirectory runtime;
  QtWindowSystem windows{true};
  QtIpcChannels ipc{windows};
  std::unique_ptr<IpcListener> listener;

 private:
  std::optional<std::string> saved_;
};

TEST_F(QtIpc, OneEventWaitsAtATimeWhateverTheClientsDo) {
  auto first = Client();
  auto second = Client();
  ASSERT_TRUE(Send(*first, "hello"));
  EXPECT_EQ(EventsWithin(300), 1);
  // The server looks: the connections are taken, and the first one's bytes announced.
  auto one = listener->Accept();
  auto two = listener->Accept();
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(listener->Accept(), nullptr);
  EXPECT_EQ(one->PeerUserId(), geteuid());
  EXPECT_EQ(EventsWithin(300), 1);
  std::uint8_t buffer[16];
  EXPECT_EQ(one->Read(buffer, sizeof buffer), 5);
  EXPECT_EQ(one->Read(buffer, sizeof buffer), 0);
  EXPECT_EQ(two->Read(buffer, sizeof buffer), 0);
  EXPECT_EQ(EventsWithin(200), 0) << "nothing is ready";
  ASSERT_TRUE(Send(*second, "more"));
  EXPECT_EQ(EventsWithin(300), 1);
  EXPECT_EQ(two->Read(buffer, sizeof buffer), 4);
  first.reset();
  EXPECT_EQ(EventsWithin(300), 1) << "a client that closes is announced";
  EXPECT_EQ(one->Read(buffer, sizeof buffer), -1);
  EXPECT_EQ(one->Write(reinterpret_cast<const std::uint8_t*>("x"), 1), -1);
}

TEST_F(QtIpc, ANameServedIsTakenAndListed) {
  IpcListenResult result = IpcListenResult::Listening;
  std::string problem;
  EXPECT_EQ(ipc.Listen("zel-qt", kTag + 1, &result, &problem), nullptr);
  EXPECT_EQ(result, IpcListenResult::NameTaken);
  EXPECT_EQ(ipc.ServedNames(), std::vector<std::string>{"zel-qt"});
  EXPECT_EQ(ipc.ProcessId(), getpid());
  EXPECT_EQ(ipc.ProgramFileName(), "zelqt_tests");
}

}  // namespace
}  // namespace zel
