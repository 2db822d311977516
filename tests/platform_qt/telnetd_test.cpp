// Zel's network line against a real Telnet server: Debian's inetutils telnetd, started on an
// accepted loopback connection as inetd would start it, negotiates many options; Zel refuses
// every one and still carries a working shell session.

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <string>

#include "line_rig.h"
#include "support/loopback_listener.h"

namespace zel {
namespace {

using test::QtPortRig;

constexpr const char* kTelnetd = "/usr/sbin/telnetd";

class TelnetdSession {
 public:
  TelnetdSession() : port(listener_.port) {}
  ~TelnetdSession() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // Accepts Zel's connection and starts telnetd on it, its shell /bin/sh.
  bool Start() {
    pollfd p{listener_.Fd(), POLLIN, 0};
    if (poll(&p, 1, 5000) != 1) return false;
    const int connection = accept(listener_.Fd(), nullptr, nullptr);
    if (connection < 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, connection, 0);
    posix_spawn_file_actions_adddup2(&actions, connection, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string program = kTelnetd;
    std::string noHostInfo = "-h";
    std::string exec = "-E";
    std::string shell = "/bin/sh";
    char* argv[] = {program.data(), noHostInfo.data(), exec.data(), shell.data(), nullptr};
    const bool started = posix_spawn(&pid_, kTelnetd, &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(connection);
    return started;
  }

 private:
  test::LoopbackListener listener_;
  pid_t pid_ = -1;

 public:
  const int port;
};

// The option commands (verb and option) Zel sent.
std::vector<std::pair<int, int>> OptionCommands(const std::string& sent) {
  std::vector<std::pair<int, int>> out;
  for (std::size_t i = 0; i + 2 < sent.size(); ++i) {
    if (static_cast<unsigned char>(sent[i]) != 255) continue;
    const int verb = static_cast<unsigned char>(sent[i + 1]);
    if (verb == 255) {
      ++i;
      continue;
    }
    if (verb >= 251 && verb <= 254) {
      out.emplace_back(verb, static_cast<unsigned char>(sent[i + 2]));
      i += 2;
    }
  }
  return out;
}

TEST(Telnetd, EveryOptionIsRefusedAndTheShellSessionWorks) {
  struct stat info {};
  ASSERT_EQ(stat(kTelnetd, &info), 0) << kTelnetd << " is missing: scripts/setup.sh installs it";
  TelnetdSession server;
  QtPortRig rig(server.port);
  ASSERT_TRUE(rig.OpenNetwork(23));
  ASSERT_EQ(rig.port.Mode(), ConnectionMode::Telnet);
  ASSERT_TRUE(server.Start());

  // The server's negotiation, then its prompt.
  ASSERT_TRUE(rig.RunUntil([&] { return !rig.Data().empty(); }, 10000)) << rig.received;
  rig.RunUntil([] { return false; }, 500);
  rig.port.WriteString("echo zel$((6*7))\r");
  EXPECT_TRUE(rig.RunUntil([&] { return rig.Data().find("zel42") != std::string::npos; }, 10000))
      << rig.Data();

  const auto commands = OptionCommands(rig.redirect.sent);
  EXPECT_GE(commands.size(), 5u);
  for (const auto& [verb, option] : commands) {
    EXPECT_TRUE(verb == 252 || verb == 254) << "sent " << verb << " " << option;
  }
  // No negotiation byte reached the data.
  for (const char c : rig.Data()) EXPECT_NE(static_cast<unsigned char>(c), 255);
  rig.port.Close();
}

}  // namespace
}  // namespace zel
