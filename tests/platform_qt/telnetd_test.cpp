// Zel's network line against a real Telnet server: Debian's inetutils telnetd, started on an
// accepted loopback connection as inetd would start it. Zel accepts the server's echo and
// tells its terminal type and window size, so every login gets a shell that echoes what is
// typed, with TERM and the tty size of the terminal; with TELNETREFUSE every option is
// refused and the shell session still works.

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "line_rig.h"
#include "platform_qt/telnetd_session.h"
#include "support/loopback_listener.h"

namespace zel {
namespace {

using test::QtPortRig;

using test::kTelnetd;
using test::TelnetdSession;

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

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

bool TelnetdInstalled() {
  struct stat info {};
  return stat(kTelnetd, &info) == 0;
}
constexpr const char* kTelnetdMissing = " is missing: scripts/setup.sh installs it";

TEST(Telnetd, RefuseAllRefusesEveryOptionAndTheShellSessionWorks) {
  ASSERT_TRUE(TelnetdInstalled()) << kTelnetd << kTelnetdMissing;
  TelnetdSession server;
  QtPortRig rig(server.port);
  rig.settings.telnetRefuseAll = true;
  ASSERT_TRUE(rig.OpenNetwork(23));
  ASSERT_EQ(rig.port.Mode(), ConnectionMode::Telnet);
  ASSERT_TRUE(server.Start());

  // The server's negotiation, then its prompt.
  ASSERT_TRUE(rig.RunUntil([&] { return !rig.Data().empty(); }, 10000)) << rig.received;
  rig.RunUntil([] { return false; }, 500);
  rig.port.WriteString("echo zel$((6*7))\r");
  EXPECT_TRUE(rig.RunUntil([&] { return Has(rig.Data(), "zel42"); }, 10000)) << rig.Data();

  const auto commands = OptionCommands(rig.redirect.sent);
  EXPECT_GE(commands.size(), 5u);
  for (const auto& [verb, option] : commands) {
    EXPECT_TRUE(verb == 252 || verb == 254) << "sent " << verb << " " << option;
  }
  // No negotiation byte reached the data.
  for (const char c : rig.Data()) EXPECT_NE(static_cast<unsigned char>(c), 255);
  rig.port.Close();
}

// One login as a user makes it: a terminal type and size, the shell's prompt awaited before
// typing, then a size change while the shell runs.
struct LoginCase {
  std::string name;     // the terminal type's name Zel tells
  std::string term;     // TERM in the shell
  int columns;
  int lines;
  int newColumns;       // the window size after the change
  int newLines;
};

void PrintTo(const LoginCase& c, std::ostream* out) {
  *out << c.name << " " << c.columns << "x" << c.lines;
}

class Login {
 public:
  explicit Login(const LoginCase& c) : case_(c), rig_(server_.port) {
    rig_.terminal.name = c.name;
    rig_.terminal.columns = c.columns;
    rig_.terminal.lines = c.lines;
  }

  bool Start() {
    return rig_.OpenNetwork(23) && rig_.port.Mode() == ConnectionMode::Telnet && server_.Start();
  }

  // One cycle of the line, without waiting, and the next step of the dialogue once its
  // answer is in.
  void Step() {
    rig_.Cycle(0);
    const std::string data = rig_.Data();
    switch (stage_) {
      case Stage::Prompt:
        // The shell prints its prompt once the login is set up.
        if (EndsWithPrompt(data)) {
          typedFrom_ = data.size();
          rig_.port.WriteString(kCommand);
          stage_ = Stage::Answer;
        }
        break;
      case Stage::Answer:
        // The prompt again after the command's output.
        if (Has(data.substr(typedFrom_), "zel42") && EndsWithPrompt(data)) {
          answer_ = data.substr(typedFrom_);
          rig_.terminal.columns = case_.newColumns;
          rig_.terminal.lines = case_.newLines;
          resizedFrom_ = data.size();
          // The line service sends the new size before these keys go out.
          rig_.port.ServiceLine();
          rig_.port.WriteString("stty size\r");
          stage_ = Stage::Resized;
        }
        break;
      case Stage::Resized:
        if (data.size() > resizedFrom_ + 2 && EndsWithPrompt(data)) {
          resized_ = data.substr(resizedFrom_);
          stage_ = Stage::Done;
        }
        break;
      case Stage::Done:
        break;
    }
  }
  bool Done() const { return stage_ == Stage::Done; }
  // Waits up to timeoutMs for an event of any line (this one's, or another login's that the
  // toolkit queues for it).
  void WaitForEvents(int timeoutMs) { rig_.window.WaitForMessage(timeoutMs); }

  void Check() const {
    SCOPED_TRACE(testing::PrintToString(case_));
    const std::string data = rig_.Data();
    ASSERT_TRUE(Done()) << "stopped waiting for the "
                        << (stage_ == Stage::Prompt ? "prompt" : "shell") << ":\n"
                        << data;
    // The typed line comes back as it was typed: the shell echoes.
    EXPECT_TRUE(Has(answer_, "echo zel$((6*7)); echo TERM=$TERM; stty size\r\n")) << answer_;
    EXPECT_TRUE(Has(answer_, "\r\nzel42\r\n")) << answer_;
    EXPECT_TRUE(Has(answer_, "\r\nTERM=" + case_.term + "\r\n")) << answer_;
    EXPECT_TRUE(Has(answer_, SizeLine(case_.lines, case_.columns))) << answer_;
    EXPECT_TRUE(Has(resized_, "stty size\r\n")) << resized_;
    EXPECT_TRUE(Has(resized_, SizeLine(case_.newLines, case_.newColumns))) << resized_;
    for (const char c : data) EXPECT_NE(static_cast<unsigned char>(c), 255);
    // No option was accepted twice: the negotiation settled.
    std::map<std::pair<int, int>, int> accepted;
    for (const auto& command : OptionCommands(rig_.redirect.sent)) {
      if (command.first == 251 || command.first == 253) {
        EXPECT_EQ(++accepted[command], 1) << command.first << " " << command.second;
      }
    }
    for (const auto& wanted : {std::pair{253, 1}, std::pair{251, 24}, std::pair{251, 31}}) {
      EXPECT_EQ(accepted.count(wanted), 1u) << wanted.first << " " << wanted.second;
    }
  }

 private:
  enum class Stage { Prompt, Answer, Resized, Done };
  static constexpr const char* kCommand = "echo zel$((6*7)); echo TERM=$TERM; stty size\r";

  static bool EndsWithPrompt(const std::string& data) {
    return data.size() >= 2 && data[data.size() - 1] == ' ' &&
           (data[data.size() - 2] == '#' || data[data.size() - 2] == '$');
  }
  static std::string SizeLine(int lines, int columns) {
    return "\r\n" + std::to_string(lines) + " " + std::to_string(columns) + "\r\n";
  }

  LoginCase case_;
  TelnetdSession server_;
  QtPortRig rig_;
  Stage stage_ = Stage::Prompt;
  std::size_t typedFrom_ = 0;
  std::size_t resizedFrom_ = 0;
  std::string answer_;
  std::string resized_;
};

TEST(Telnetd, EveryLoginEchoesAndKnowsTheTerminalTypeAndSize) {
  ASSERT_TRUE(TelnetdInstalled()) << kTelnetd << kTelnetdMissing;
  const LoginCase kinds[] = {
      {"VT100", "vt100", 80, 24, 132, 30},
      {"VT52", "vt52", 80, 24, 80, 25},
      {"DUMB", "dumb", 40, 24, 255, 60},
  };
  constexpr int kLogins = 21;
  std::vector<LoginCase> cases;
  for (int i = 0; i < kLogins; ++i) {
    LoginCase c = kinds[i % 3];
    c.columns += i;  // every login its own size
    cases.push_back(c);
  }
  // The logins run side by side, a few at a time, as separate users would log in; one wait
  // serves all their lines.
  constexpr std::size_t kSideBySide = 7;
  for (std::size_t first = 0; first < cases.size() && !HasFailure(); first += kSideBySide) {
    std::vector<std::unique_ptr<Login>> logins;
    for (std::size_t i = first; i < std::min(cases.size(), first + kSideBySide); ++i) {
      logins.push_back(std::make_unique<Login>(cases[i]));
      ASSERT_TRUE(logins.back()->Start()) << testing::PrintToString(cases[i]);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const auto allDone = [&] {
      return std::all_of(logins.begin(), logins.end(), [](const auto& l) { return l->Done(); });
    };
    while (!allDone() && std::chrono::steady_clock::now() < deadline) {
      for (const auto& login : logins) login->Step();
      logins.front()->WaitForEvents(5);
    }
    for (const auto& login : logins) login->Check();
  }
}

// An interrupt typed to a running command: the server flushes its output and marks the point
// with a Synch (IAC DM, its IAC sent as urgent data). The mark is a command, never a character.
struct InterruptCase {
  std::string name;
  std::string command;  // runs until it is interrupted
};

void PrintTo(const InterruptCase& c, std::ostream* out) { *out << c.name; }

class TelnetdInterrupt : public testing::TestWithParam<InterruptCase> {};

TEST_P(TelnetdInterrupt, TheDataMarkIsNeverShown) {
  ASSERT_TRUE(TelnetdInstalled()) << kTelnetd << kTelnetdMissing;
  TelnetdSession server;
  QtPortRig rig(server.port);
  ASSERT_TRUE(rig.OpenNetwork(23));
  ASSERT_TRUE(server.Start());
  const auto prompted = [&](std::size_t from) {
    const std::string data = rig.Data();
    return data.size() > from + 1 && data.back() == ' ' &&
           (data[data.size() - 2] == '#' || data[data.size() - 2] == '$');
  };
  ASSERT_TRUE(rig.RunUntil([&] { return prompted(0); }, 10000)) << rig.Data();
  for (int round = 0; round < 3; ++round) {
    const std::size_t before = rig.Data().size();
    rig.port.WriteString(GetParam().command + "\r");
    ASSERT_TRUE(rig.RunUntil([&] { return Has(rig.Data().substr(before), "\r\n"); }, 10000));
    rig.RunUntil([] { return false; }, 300);  // the command runs
    const std::size_t typed = rig.Data().size();
    rig.port.WriteChar(3);  // Ctrl+C
    ASSERT_TRUE(rig.RunUntil([&] { return prompted(typed); }, 10000)) << rig.Data();
    // The terminal's echo of the interrupt is what the user sees of it.
    EXPECT_TRUE(Has(rig.Data().substr(typed), "^C\r\n")) << rig.Data().substr(typed);
  }
  EXPECT_EQ(rig.Data().find('\xF2'), std::string::npos) << rig.Data();
  rig.port.Close();
}

INSTANTIATE_TEST_SUITE_P(Commands, TelnetdInterrupt,
                         testing::Values(InterruptCase{"cat reading the terminal", "cat"},
                                         InterruptCase{"sleep", "sleep 30"}));

}  // namespace
}  // namespace zel
