#pragma once

// A whole file's bytes, read and written, for the tests that compare files.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace zel::test {

inline std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace zel::test
