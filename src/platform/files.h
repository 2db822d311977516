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
  // True when another open file holds the file's exclusive lock.
  virtual bool InUse(const std::string& path) const = 0;
  // Opens an existing file and takes its exclusive lock, which InUse then sees from any other
  // open file, this process's own included. The handle (>= 0) holds the lock until
  // CloseLocked; -1 when the file cannot be opened or its lock is held (*error, when given,
  // gets the system's error number).
  virtual int OpenLocked(const std::string& path, int* error) = 0;
  virtual void CloseLocked(int handle) = 0;
};

}  // namespace zel
