#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zel {

// A byte line to a host: a serial device or a TCP connection. Non-blocking; readiness is
// announced by a port-event message (1125) posted into the window's queue.
class LineDevice {
 public:
  virtual ~LineDevice() = default;
  virtual bool IsOpen() const = 0;
  // Bytes read into buffer, 0 when nothing waits, -1 with *error set on failure or close.
  virtual long Read(std::uint8_t* buffer, std::size_t size, int* error) = 0;
  // Bytes written, -1 with *error set on failure.
  virtual long Write(const std::uint8_t* bytes, std::size_t count, int* error) = 0;
  virtual void Close() = 0;
};

}  // namespace zel
