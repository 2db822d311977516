#pragma once
// The relay that the timing programs run inside xterm: it connects to their loopback host and
// copies the host's bytes to the terminal and the terminal's answers and keys to the host, so
// that xterm talks to the same host as Zel's network line does.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace zel::bench {

inline int RelayToHost(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return 1;
  termios raw{};
  if (tcgetattr(STDIN_FILENO, &raw) == 0) {
    cfmakeraw(&raw);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  std::vector<char> buffer(1 << 16);
  pollfd fds[2] = {{fd, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
  while (poll(fds, 2, -1) > 0) {
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      const ssize_t n = recv(fd, buffer.data(), buffer.size(), 0);
      if (n <= 0) break;
      for (ssize_t written = 0; written < n;) {
        const ssize_t w =
            write(STDOUT_FILENO, buffer.data() + written, static_cast<std::size_t>(n - written));
        if (w <= 0) return 1;
        written += w;
      }
    }
    if ((fds[1].revents & POLLIN) != 0) {
      const ssize_t n = read(STDIN_FILENO, buffer.data(), buffer.size());
      if (n <= 0) break;
      send(fd, buffer.data(), static_cast<std::size_t>(n), MSG_NOSIGNAL);
    }
  }
  close(fd);
  return 0;
}

}  // namespace zel::bench
