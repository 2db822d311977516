#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

// Where the SSH line goes: "[user@]host[:port]".
struct SshDestination {
  std::string user;  // empty: ssh's own choice (the user's configuration, or the login name)
  std::string host;  // a name (or an alias of the user's ssh configuration) or an address
  int port = 0;      // 0: ssh's own choice (the configuration, or 22)
  friend bool operator==(const SshDestination&, const SshDestination&) = default;
};

constexpr std::size_t kMaxSshDestinationText = 255;

// Reads "[user@]host[:port]": the user is everything before the last "@"; the host a name,
// an IPv4 address, or an IPv6 address in brackets ("[::1]:2222"; bare, without a port, when
// it holds two colons or more). What comes from the command line or a settings file never
// becomes anything but the destination: a host or user that starts with "-" (ssh would take
// it for an option), blanks, control bytes and the characters a shell or ssh's expansions of
// its configuration give meaning to are refused, and so are an empty host, a port outside
// 1..65535 and a text longer than 255 characters. nullopt with the reason in *problem.
std::optional<SshDestination> ParseSshDestination(std::string_view text, std::string* problem);

// The destination as ssh takes it after "--": "user@host" or "host".
std::string SshTarget(const SshDestination& destination);

// The words the system's OpenSSH client is started with: the port when one is given, in an
// unattended run the options that keep ssh from waiting for an answer nobody gives (an
// unknown or changed host key then fails the connection), "--" and the destination, so that
// nothing after it is read as an option.
std::vector<std::string> SshArguments(const SshDestination& destination, bool unattended);

}  // namespace zel
