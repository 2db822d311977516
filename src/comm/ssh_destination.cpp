#include "comm/ssh_destination.h"

#include <algorithm>

namespace zel {
namespace {

constexpr int kLargestPort = 65535;

bool IsAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A host name or IPv4 address: letters, digits, ".", "-" and "_" (ssh configuration aliases
// use it).
bool IsHostNameCharacter(char c) { return IsAsciiAlnum(c) || c == '.' || c == '-' || c == '_'; }

// Inside brackets: an IPv6 address, with a zone after "%" ("fe80::1%eth0").
bool IsIpv6Character(char c) {
  return IsAsciiAlnum(c) || c == ':' || c == '.' || c == '%' || c == '-' || c == '_';
}

// A user name: letters, digits, ".", "-", "_", "+" and "@" (a domain user). Nothing a shell
// would act on when the user's ssh configuration puts the name into a command (%r).
bool IsUserCharacter(char c) {
  return IsAsciiAlnum(c) || c == '.' || c == '-' || c == '_' || c == '+' || c == '@';
}

std::optional<SshDestination> Refused(std::string* problem, std::string reason) {
  if (problem != nullptr) *problem = std::move(reason);
  return std::nullopt;
}

bool AllOf(std::string_view text, bool (*allowed)(char)) {
  return std::all_of(text.begin(), text.end(), allowed);
}

// Digits only, 1..65535; 0 otherwise.
int PortOf(std::string_view digits) {
  if (digits.empty() || digits.size() > 5) return 0;
  int port = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 0;
    port = port * 10 + (c - '0');
  }
  return port <= kLargestPort ? port : 0;
}

}  // namespace

std::optional<SshDestination> ParseSshDestination(std::string_view text, std::string* problem) {
  if (text.empty()) return Refused(problem, "no host given");
  if (text.size() > kMaxSshDestinationText) {
    return Refused(problem, "longer than " + std::to_string(kMaxSshDestinationText) +
                                " characters");
  }
  if (text.front() == '-') return Refused(problem, "it starts with \"-\"");
  SshDestination destination;
  std::string_view rest = text;
  if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) {
    const std::string_view user = rest.substr(0, at);
    if (user.empty()) return Refused(problem, "no user name before \"@\"");
    if (!AllOf(user, IsUserCharacter)) {
      return Refused(problem, "the user name holds a character ssh is not given");
    }
    destination.user = std::string(user);
    rest.remove_prefix(at + 1);
  }
  std::string_view portText;
  bool portGiven = false;
  const bool bracketed = !rest.empty() && rest.front() == '[';
  if (bracketed) {
    const std::size_t close = rest.find(']');
    if (close == std::string_view::npos) return Refused(problem, "no \"]\" after the address");
    const std::string_view address = rest.substr(1, close - 1);
    if (address.empty() || !AllOf(address, IsIpv6Character)) {
      return Refused(problem, "not an address in brackets");
    }
    destination.host = std::string(address);
    const std::string_view after = rest.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return Refused(problem, "text after the address");
      portText = after.substr(1);
      portGiven = true;
    }
  } else if (std::count(rest.begin(), rest.end(), ':') >= 2) {
    // A bare IPv6 address: no port can follow it.
    if (!AllOf(rest, IsIpv6Character)) return Refused(problem, "not an address");
    destination.host = std::string(rest);
  } else {
    const std::size_t colon = rest.find(':');
    destination.host = std::string(rest.substr(0, colon));
    if (colon != std::string_view::npos) {
      portText = rest.substr(colon + 1);
      portGiven = true;
    }
    if (!destination.host.empty() && destination.host.front() == '-') {
      return Refused(problem, "the host starts with \"-\"");
    }
    if (!AllOf(destination.host, IsHostNameCharacter)) {
      return Refused(problem, "the host name holds a character ssh is not given");
    }
  }
  if (destination.host.empty()) return Refused(problem, "no host given");
  if (destination.host.front() == '-') return Refused(problem, "the host starts with \"-\"");
  // Brackets hold an IPv6 address only: "[%..]" would reach ssh as a host name it never takes.
  if (bracketed && destination.host.find(':') == std::string::npos) {
    return Refused(problem, "not an address in brackets");
  }
  if (portGiven) {
    destination.port = PortOf(portText);
    if (destination.port == 0) return Refused(problem, "the port is not a number 1 to 65535");
  }
  return destination;
}

std::string SshTarget(const SshDestination& destination) {
  return destination.user.empty() ? destination.host : destination.user + "@" + destination.host;
}

std::vector<std::string> SshArguments(const SshDestination& destination, bool unattended) {
  std::vector<std::string> words = {"ssh"};
  if (destination.port != 0) words.insert(words.end(), {"-p", std::to_string(destination.port)});
  if (unattended) {
    // Nobody answers a question, so none is asked: no password, no passphrase, and a host key
    // that is not known, or not the one known, fails the connection.
    words.insert(words.end(), {"-o", "BatchMode=yes", "-o", "StrictHostKeyChecking=yes"});
  }
  words.insert(words.end(), {"--", SshTarget(destination)});
  return words;
}

}  // namespace zel
