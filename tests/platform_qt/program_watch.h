#pragma once

// A whole program over the real Qt platform, watched from its own event loop: a step every
// 10 ms while it runs, a loopback host that counts the connections and keeps what they sent.

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <QApplication>
#include <QTimer>

#include "platform/messages.h"
#include "platform/qt/qt_window_system.h"
#include "support/loopback_listener.h"

namespace zel::test {

inline constexpr int kGiveUpMs = 15000;

inline std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A settings file that names the network line to 127.0.0.1 at port.
inline void WriteNetworkSettings(const std::string& path, int port) {
  std::ofstream(path, std::ios::binary)
      << "7\r\nPORTNET\r\nNETHOST\r\n127.0.0.1\r\nNETPORT\r\n" << port << "\r\n";
}

inline bool HasLine(const std::string& text, const std::string& line) {
  return ("\r\n" + text).find("\r\n" + line + "\r\n") != std::string::npos;
}

inline void PostCommand(QtWindowSystem& windows, MessageKind kind, int code = 0) {
  Message m;
  m.kind = kind;
  m.code = code;
  windows.PostMessage(m);
}

// Calls step every 10 ms while the program runs; after kGiveUpMs it closes whatever modal
// window is open and the program, so that a fault fails the test instead of hanging it.
class Watch {
 public:
  Watch(QtWindowSystem& windows, std::function<void()> step) : step_(std::move(step)) {
    QObject::connect(&timer_, &QTimer::timeout, [this, &windows] {
      if (++ticks_ * 10 < kGiveUpMs) {
        step_();
        return;
      }
      gaveUp = true;
      timer_.stop();
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
      PostCommand(windows, MessageKind::Close);
    });
    timer_.start(10);
  }
  bool gaveUp = false;

 private:
  std::function<void()> step_;
  QTimer timer_;
  int ticks_ = 0;
};

// The host side of the listener: the connections accepted and the bytes they sent.
struct Host {
  void Poll() {
    pollfd p{listener.Fd(), POLLIN, 0};
    if (poll(&p, 1, 0) == 1) {
      const int fd = accept4(listener.Fd(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd >= 0) {
        if (connection >= 0) close(connection);
        connection = fd;
        ++accepted;
      }
    }
    char buffer[256];
    for (long n; connection >= 0 && (n = read(connection, buffer, sizeof buffer)) > 0;) {
      received.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ~Host() {
    if (connection >= 0) close(connection);
  }
  test::LoopbackListener listener;
  int connection = -1;
  int accepted = 0;
  std::string received;
};

}  // namespace zel::test
