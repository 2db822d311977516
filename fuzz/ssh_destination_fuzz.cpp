// Reads arbitrary bytes as the SSH line's destination: no input may crash or hang the
// reader, and whatever it accepts must reach ssh as a destination only: after "--", neither
// host nor user starting with "-", nothing but the characters a host name, an address or a
// user name is made of, a port 1..65535 or none, and the text read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "comm/ssh_destination.h"

namespace {

bool Plain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '.' || c == '-' || c == '_';
}

void CheckWord(const std::string& word, std::string_view extra) {
  if (!word.empty() && word.front() == '-') std::abort();
  for (const char c : word) {
    if (!Plain(c) && extra.find(c) == std::string_view::npos) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string problem;
  const auto destination = zel::ParseSshDestination(text, &problem);
  if (!destination.has_value()) {
    if (problem.empty()) std::abort();
    return 0;
  }
  if (destination->host.empty() || text.size() > zel::kMaxSshDestinationText) std::abort();
  if (destination->port < 0 || destination->port > 65535) std::abort();
  CheckWord(destination->user, "+@");
  CheckWord(destination->host, ":%");
  for (const bool unattended : {false, true}) {
    const std::vector<std::string> words = zel::SshArguments(*destination, unattended);
    if (words.size() < 3 || words.front() != "ssh" || words[words.size() - 2] != "--" ||
        words.back() != zel::SshTarget(*destination)) {
      std::abort();
    }
  }
  // A name read back from its target (and port) is the same destination.
  if (destination->host.find(':') == std::string::npos) {
    std::string again = zel::SshTarget(*destination);
    if (destination->port != 0) again += ":" + std::to_string(destination->port);
    const auto reread = zel::ParseSshDestination(again, nullptr);
    if (!reread.has_value() || !(*reread == *destination)) std::abort();
  }
  return 0;
}
