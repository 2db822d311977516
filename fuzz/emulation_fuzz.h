#pragma once

// Drives one emulation with host bytes taken from the input: the first bytes choose the
// screen width, the drawing thresholds and how the bytes arrive (chunk sizes, idle passes
// between chunks). No input may crash, hang or write outside the screen buffer, and bytes
// taken in runs must end as bytes taken one by one.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/emulation_fixture.h"

namespace zel::fuzz {

// Feeds the input to a fresh rig; runs false makes the line offer every byte on its own.
inline std::string FeedEmulation(int type, const std::uint8_t* data, std::size_t size, bool runs) {
  static constexpr int kWidths[] = {80, 40, 132, 256};
  const std::uint8_t config = data[0];
  const std::size_t piece = 1 + data[1];
  data += 2;
  size -= 2;
  test::EmulationRig rig(type, kWidths[config & 3], (config & 4) != 0 ? 24 : 3);
  rig.line.offerRuns = runs;
  if ((config & 8) != 0) {
    rig.receive.inqThreshold = 0;
    rig.receive.lfThreshold = 1;
  }
  rig.line.chunk = (config & 16) != 0 ? 7 : 1000;
  rig.lineInput.active = (config & 32) != 0;
  rig.lineInput.max = 255;
  rig.lineInput.echo = (config & 64) != 0 ? '*' : 0;
  rig.em.state.statusWriteMode = (config & 128) != 0 && size > 0 && (data[0] & 1) != 0;
  for (std::size_t at = 0; at < size; at += piece) {
    const std::size_t n = at + piece < size ? piece : size - at;
    rig.Send(std::string_view(reinterpret_cast<const char*>(data + at), n));
    rig.Settle();
    const ScreenBuffer& screen = rig.screen;
    if (screen.WhereX() < 1 || screen.WhereX() > screen.BufferColumns() || screen.WhereY() < 1 ||
        screen.WhereY() > screen.BufferRows() || screen.BufferColumns() > ScreenBuffer::kMaxColumns ||
        rig.em.PendingText().size() > Emulation::kMaxText ||
        rig.em.LineLog().size() > Emulation::kMaxText ||
        rig.lineInput.text.size() > LineInput::kMaxText) {
      std::abort();
    }
  }
  return rig.StateDump();
}

// Also checks that taking the bytes in runs ends in the same state as taking them singly.
inline int RunEmulation(int type, const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  if (FeedEmulation(type, data, size, true) != FeedEmulation(type, data, size, false)) {
    std::abort();
  }
  return 0;
}

}  // namespace zel::fuzz
