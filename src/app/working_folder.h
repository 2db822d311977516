#pragma once

#include <functional>
#include <optional>
#include <string>

namespace zel {

// Reads one environment variable: its value, or null when it is not set.
using EnvironmentReader = std::function<const char*(const char*)>;

// The zel folder of the user's data directory: $XDG_DATA_HOME/zel, or ~/.local/share/zel
// when XDG_DATA_HOME is unset, empty or relative (a relative one is no data directory, by
// the XDG rule). Nullopt when neither it nor HOME names a folder.
std::optional<std::string> UserDataFolder(const EnvironmentReader& environment);

// What entering a working folder came to.
struct EnteredFolder {
  bool entered = false;
  bool made = false;            // the folder did not exist and was made now
  std::string problem;          // why it was not entered
  std::string examplesProblem;  // why the examples were not copied into a folder made now
};

// Makes folder the current directory. A missing folder is made with its missing parents,
// each readable by the user alone (it will hold settings and scripts, passwords too); a
// folder made now gets a copy of the examples folder, when one is named, as its "examples".
// An existing folder is entered as it is, and nothing in it is touched.
EnteredFolder EnterWorkingFolder(const std::string& folder, const std::string& examples);

}  // namespace zel
