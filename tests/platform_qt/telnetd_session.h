#pragma once

// Debian's inetutils telnetd on a loopback connection, started as inetd would start it.

#include "support/spawned_host.h"

namespace zel::test {

inline constexpr const char* kTelnetd = "/usr/sbin/telnetd";

class TelnetdSession {
 public:
  TelnetdSession() : port(host_.port) {}
  // True when a connection waits to be accepted.
  bool Waiting() const { return host_.Waiting(); }
  // Accepts Zel's connection (waiting for it up to 5 s) and starts telnetd on it, its shell
  // /bin/sh.
  bool Start() { return host_.Start({kTelnetd, "-h", "-E", "/bin/sh"}); }

 private:
  SpawnedHost host_;

 public:
  const int port;
};

}  // namespace zel::test
