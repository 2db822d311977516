#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace zel::test {

// A fresh directory for one test, removed with everything in it afterwards; optionally the
// working directory while it lives (for code that writes to the working directory).
class TemporaryDirectory {
 public:
  enum class Enter { No, Yes };

  explicit TemporaryDirectory(Enter enter = Enter::No) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zel-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    if (enter == Enter::Yes && !path_.empty()) {
      previous_ = std::filesystem::current_path();
      std::filesystem::current_path(path_);
    }
  }
  ~TemporaryDirectory() {
    std::error_code ignored;
    if (!previous_.empty()) std::filesystem::current_path(previous_, ignored);
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  bool Made() const { return !path_.empty(); }
  const std::filesystem::path& Path() const { return path_; }
  std::string Path(const char* name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

}  // namespace zel::test
