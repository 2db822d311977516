#pragma once

#include <string>

namespace zel {

// File services the core needs beyond plain standard-library streams.
class Files {
 public:
  virtual ~Files() = default;
  // The absolute form of a name, keeping its case.
  virtual std::string FullPath(const std::string& name) const = 0;
  virtual bool Exists(const std::string& path) const = 0;
  // True when another process holds the file's exclusive lock.
  virtual bool InUse(const std::string& path) const = 0;
};

}  // namespace zel
