#pragma once

#include <string>

#include "platform/files.h"

namespace zel {

// File services on POSIX. "In use" means: an exclusive advisory lock (flock) that someone
// else holds on the file. Locks of flock belong to an open file, so a lock this process holds
// through another descriptor counts too, as a file opened without sharing does.
class QtFiles final : public Files {
 public:
  // The absolute name with "." and ".." folded, without resolving links; case is kept.
  std::string FullPath(const std::string& name) const override;
  bool Exists(const std::string& path) const override;
  bool InUse(const std::string& path) const override;
  // The handle is the descriptor holding the lock; closing it releases the lock.
  int OpenLocked(const std::string& path, int* error) override;
  void CloseLocked(int handle) override;
};

}  // namespace zel
