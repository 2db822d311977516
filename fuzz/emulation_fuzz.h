#pragma once

// Drives one emulation with host bytes taken from the input: the first bytes choose the
// screen width, the drawing thresholds and how the bytes arrive (chunk sizes, idle passes
// between chunks). No input may crash, hang or write outside the screen buffer, and bytes
// taken in runs must end as bytes taken one by one. The program's own commands come between
// the chunks (after each chunk whose last byte is odd), wherever the host left the parser:
// each must reach the action commands whole and in order, and the host's bytes must end as
// they end without them.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/emulation_fixture.h"

namespace zel::fuzz {

// Feeds the input to a fresh rig; runs false makes the line offer every byte on its own;
// commands puts the program's own commands between the chunks; table, when given, is the
// receive table the bytes go through.
inline std::string FeedEmulation(int type, const std::uint8_t* data, std::size_t size, bool runs,
                                 bool commands, const ReceiveTable* table = nullptr) {
  static constexpr const char* kCommands[] = {"Q", "WS 5", "W READY\xFF" "DONE", "A keep.fil"};
  static constexpr int kWidths[] = {80, 40, 132, 256};
  const std::uint8_t config = data[0];
  const std::size_t piece = 1 + data[1];
  data += 2;
  size -= 2;
  test::EmulationRig rig(type, kWidths[config & 3], (config & 4) != 0 ? 24 : 3);
  rig.line.offerRuns = runs;
  rig.receive.SetReceiveTable(table);
  if ((config & 8) != 0) {
    rig.receive.inqThreshold = 0;
    rig.receive.lfThreshold = 1;
  }
  rig.line.chunk = (config & 16) != 0 ? 7 : 1000;
  rig.lineInput.active = (config & 32) != 0;
  rig.lineInput.max = 255;
  rig.lineInput.echo = (config & 64) != 0 ? '*' : 0;
  rig.em.state.statusWriteMode = (config & 128) != 0 && size > 0 && (data[0] & 1) != 0;
  std::vector<std::pair<std::string, bool>> injected;
  for (std::size_t at = 0; at < size; at += piece) {
    const std::size_t n = at + piece < size ? piece : size - at;
    rig.Send(std::string_view(reinterpret_cast<const char*>(data + at), n));
    rig.Settle();
    const std::uint8_t last = data[at + n - 1];
    if (commands && (last & 1) != 0) {
      injected.emplace_back(kCommands[injected.size() % 4], (last & 2) != 0);
      rig.line.InjectCommand(injected.back().first, injected.back().second);
    }
    const ScreenBuffer& screen = rig.screen;
    if (screen.WhereX() < 1 || screen.WhereX() > screen.BufferColumns() || screen.WhereY() < 1 ||
        screen.WhereY() > screen.BufferRows() || screen.BufferColumns() > ScreenBuffer::kMaxColumns ||
        rig.em.PendingText().size() > Emulation::kMaxText ||
        rig.em.LineLog().size() > Emulation::kMaxText ||
        rig.lineInput.text.size() > LineInput::kMaxText) {
      std::abort();
    }
  }
  rig.Send({});  // the last command is taken
  if (rig.links.injectedCommands != injected) std::abort();
  rig.links.injectedCommands.clear();
  return rig.StateDump();
}

// Also checks that taking the bytes in runs, with the program's commands between them, ends in
// the same state as taking them singly without the commands.
inline int RunEmulation(int type, const std::uint8_t* data, std::size_t size,
                        const ReceiveTable* table = nullptr) {
  if (size < 2) return 0;
  const std::string withCommands = FeedEmulation(type, data, size, true, true, table);
  if (withCommands != FeedEmulation(type, data, size, false, false, table)) std::abort();
  return 0;
}

}  // namespace zel::fuzz
