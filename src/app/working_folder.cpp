#include "app/working_folder.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace zel {
namespace {

namespace fs = std::filesystem;

std::string Variable(const EnvironmentReader& environment, const char* name) {
  const char* value = environment(name);
  return value != nullptr ? value : "";
}

// Makes the folder and every missing parent with the user's rights alone.
std::error_code MakePrivateFolders(const fs::path& folder) {
  std::vector<fs::path> missing;
  std::error_code error;
  for (fs::path part = folder; !part.empty() && !fs::exists(part, error) && !error;
       part = part.parent_path()) {
    missing.push_back(part);
    if (part == part.parent_path()) break;
  }
  if (error) return error;
  for (auto part = missing.rbegin(); part != missing.rend(); ++part) {
    // Another program may make the same folder meanwhile: that one is taken as it is.
    if (!fs::create_directory(*part, error)) {
      if (error) return error;
      continue;
    }
    fs::permissions(*part, fs::perms::owner_all, fs::perm_options::replace, error);
    if (error) return error;
  }
  return {};
}

std::string CopyExamples(const fs::path& examples, const fs::path& folder) {
  std::error_code error;
  if (!fs::is_directory(examples, error)) return examples.string() + ": not a folder";
  fs::copy(examples, folder / "examples", fs::copy_options::recursive, error);
  return error ? examples.string() + ": " + error.message() : std::string();
}

}  // namespace

std::optional<std::string> UserDataFolder(const EnvironmentReader& environment) {
  const fs::path data(Variable(environment, "XDG_DATA_HOME"));
  if (data.is_absolute()) return (data / "zel").string();
  const fs::path home(Variable(environment, "HOME"));
  if (!home.is_absolute()) return std::nullopt;
  return (home / ".local" / "share" / "zel").string();
}

EnteredFolder EnterWorkingFolder(const std::string& folder, const std::string& examples) {
  EnteredFolder result;
  const fs::path path(folder);
  std::error_code error;
  if (!fs::exists(path, error) && !error) {
    error = MakePrivateFolders(path);
    result.made = !error;
  }
  if (!error && !fs::is_directory(path, error) && !error) {
    error = std::make_error_code(std::errc::not_a_directory);
  }
  if (error) {
    result.problem = error.message();
    return result;
  }
  // Copied before the folder is entered: both names may be relative to where the program
  // was started.
  if (result.made && !examples.empty()) result.examplesProblem = CopyExamples(examples, path);
  fs::current_path(path, error);
  result.entered = !error;
  if (error) result.problem = error.message();
  return result;
}

}  // namespace zel
