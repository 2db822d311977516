#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zel {

// The names of the IPC channel. A service is served under a name of its own; names are
// compared without regard to case, as the script commands compare them, so each has one
// form on the system: its key.
inline constexpr std::string_view kScriptTopic = "ZelScript";
inline constexpr std::string_view kScriptItem = "AddZelScript";
inline constexpr std::string_view kDefaultService = "zel";
inline constexpr std::size_t kMaxServiceName = 64;

// The name in lower case when it can name a service: 1..64 ASCII letters, digits, ".", "_"
// and "-", not starting with "." or "-".
std::optional<std::string> ServiceKey(std::string_view name);

// The service of a program: its file name without the folder and the extension. A name
// that cannot name a service gives "zel".
std::string ServiceForProgram(std::string_view fileName);

// The name each copy of the program also serves, so that every copy is reachable while
// another holds the plain service name: the service, "-" and the process id.
std::string ProcessServiceName(std::string_view service, int processId);

// Names are compared as the script commands compare them: in upper case.
bool SameName(std::string_view a, std::string_view b);

}  // namespace zel
