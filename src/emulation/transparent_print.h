#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zel {

class PrintLink;

// Transparent printing: the host's bytes go to the printer as they came, shown nowhere, until
// one of the end sequences arrives (which is removed). A buffer that grows past the piece limit
// is printed as a piece; its last bytes stay behind, so that an end sequence cut by the piece
// is still seen.
class TransparentPrint {
 public:
  static constexpr std::size_t kPieceLimit = 230;
  static constexpr std::size_t kCarry = 4;

  // The end sequences (one or two).
  TransparentPrint(std::string_view end, std::string_view otherEnd = {})
      : ends_{end, otherEnd} {}

  bool Active() const { return active_; }
  const std::string& Buffer() const { return buffer_; }

  void Start(PrintLink& print);
  // One byte as received; it may end the printing.
  void Take(std::uint8_t raw, PrintLink& print);
  // What was collected is printed and the printing ends.
  void End(PrintLink& print);
  // What was collected goes to the printer now (the session ends); collecting goes on.
  void Flush(PrintLink& print);

 private:
  std::array<std::string_view, 2> ends_;
  bool active_ = false;
  std::string buffer_;
};

}  // namespace zel
