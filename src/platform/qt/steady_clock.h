#pragma once

#include <chrono>
#include <cstdint>

#include "platform/clock.h"

namespace zel {

// The monotonic clock of the system, in milliseconds from an arbitrary start.
class SteadyClock final : public Clock {
 public:
  std::int64_t NowMs() const override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
};

}  // namespace zel
