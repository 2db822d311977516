#pragma once

// The one file a fuzz target writes its input to, made once in /tmp under its own name, for
// the readers that take a file name.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace zel::fuzz {

inline std::string MakeScratchFile(const char* prefix) {
  std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
  const int fd = ::mkstemp(pattern.data());
  if (fd >= 0) ::close(fd);
  return pattern;
}

// Writes the bytes to the file; false when it cannot be written.
inline bool WriteScratchFile(const std::string& path, const std::uint8_t* data,
                             std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  return true;
}

}  // namespace zel::fuzz
