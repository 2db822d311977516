#pragma once

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "platform/qt/serial_termios.h"

namespace zel::test {

// A pty pair: the master fd for the test and the slave's path for COM1.
struct Pty {
  Pty() {
    char name[128] = {};
    int slave = -1;
    if (openpty(&master, &slave, name, nullptr, nullptr) == 0) {
      path = name;
      // Kept open by the test so that the line stays up while Zel opens and closes it.
      slaveFd = slave;
    }
  }
  ~Pty() {
    if (master >= 0) close(master);
    if (slaveFd >= 0) close(slaveFd);
  }
  // The terminal's flags as the other end sees them.
  termios Termios() const {
    termios t{};
    tcgetattr(master, &t);
    return t;
  }
  // Its bit rate (the C library's termios has no field for a rate outside the standard list).
  std::uint32_t BitRate() const {
    SerialLineState state;
    return ReadSerialLineState(master, &state) ? state.bitRate : 0;
  }
  std::string ReadMaster(std::size_t want, int timeoutMs = 3000) const {
    std::string out;
    pollfd p{master, POLLIN, 0};
    while (out.size() < want && poll(&p, 1, timeoutMs) == 1) {
      char buffer[256];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }
  int master = -1;
  int slaveFd = -1;
  std::string path;
};

}  // namespace zel::test
