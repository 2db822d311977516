#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace zel::test {

// Every entry under a folder as one line each, sorted: a file with its text, a link with its
// target, a folder or anything else by its kind. Links are not followed; the names in `skip`
// (relative to the folder) are left out.
inline std::string FolderSnapshot(const std::filesystem::path& folder,
                                  const std::set<std::string>& skip = {}) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> entries;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder).string();
    if (skip.count(name) != 0) continue;
    const fs::file_status status = entry.symlink_status();
    if (fs::is_symlink(status)) {
      entries[name] = "link to " + fs::read_symlink(entry.path()).string();
    } else if (fs::is_regular_file(status)) {
      std::ifstream in(entry.path(), std::ios::binary);
      entries[name] = "file: " + std::string(std::istreambuf_iterator<char>(in), {});
    } else {
      entries[name] = fs::is_directory(status) ? "folder" : "other";
    }
  }
  std::ostringstream out;
  for (const auto& [name, what] : entries) out << name << " = " << what << "\n";
  return out.str();
}

}  // namespace zel::test
