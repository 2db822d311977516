#pragma once

#include <cstdint>

namespace zel {

// Monotonic millisecond clock; stands in for the tick count.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t NowMs() const = 0;
};

}  // namespace zel
