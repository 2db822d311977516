#pragma once

// Drives one emulation with host bytes taken from the input: the first bytes choose the
// screen width, the drawing thresholds, how the bytes arrive (chunk sizes, idle passes
// between chunks), whether the host is slow to read (each byte sent waits, the window's
// messages handled meanwhile) and when the window is closed. No input may crash, hang,
// write outside the screen buffer or touch the screen after the close freed it, and bytes
// taken in runs must end as bytes taken one by one (unless the writes wait: the pauses then
// fall at other places of a run). The program's own commands come between the chunks (after
// each chunk whose last byte is odd), wherever the host left the parser: each must reach the
// action commands whole and in order (while the session lasts), and the host's bytes must end
// as they end without them.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/emulation_fixture.h"

namespace zel::fuzz {

inline constexpr std::size_t kConfigBytes = 3;

// What the terminal window does with the screen: once the session ends, writes are refused;
// the close frees the planes (FreeIfClosed, called the moment a wait that took it returns).
class WindowScreenEvents final : public NullScreenEvents {
 public:
  WindowScreenEvents(ScreenBuffer& screen, const TerminalWindow& window)
      : screen_(screen), window_(window) {}
  void FreeIfClosed() {
    if (window_.SessionEnding() && screen_.Allocated()) screen_.Free();
  }
  bool ReadyForText() override { return !window_.SessionEnding(); }

 private:
  ScreenBuffer& screen_;
  const TerminalWindow& window_;
};

// The third configuration byte: bit 0, every byte sent waits 10 ms; the rest, when not 0, the
// time (in 20 ms) after which the window is closed.
inline bool WritesWait(std::uint8_t timing) { return (timing & 1) != 0; }

// Feeds the input to a fresh rig; runs false makes the line offer every byte on its own;
// commands puts the program's own commands between the chunks; table, when given, is the
// receive table the bytes go through.
inline std::string FeedEmulation(int type, const std::uint8_t* data, std::size_t size, bool runs,
                                 bool commands, const ReceiveTable* table = nullptr) {
  static constexpr const char* kCommands[] = {"Q", "WS 5", "W READY\xFF" "DONE", "A keep.fil"};
  static constexpr int kWidths[] = {80, 40, 132, 256};
  const std::uint8_t config = data[0];
  const std::size_t piece = 1 + data[1];
  const std::uint8_t timing = data[2];
  data += kConfigBytes;
  size -= kConfigBytes;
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
  WindowScreenEvents events(rig.screen, rig.window);
  rig.screen.SetEvents(&events);
  if (WritesWait(timing)) {
    rig.line.onWrite = [&rig, &events] {
      rig.window.PumpWait(10);
      events.FreeIfClosed();
    };
  }
  if ((timing >> 1) != 0) {
    Message close;
    close.kind = MessageKind::Close;
    rig.fake.windows.ScriptAt(rig.fake.clock.now + (timing >> 1) * 20, close);
  }
  std::vector<std::pair<std::string, bool>> injected;
  for (std::size_t at = 0; at < size; at += piece) {
    const std::size_t n = at + piece < size ? piece : size - at;
    rig.Send(std::string_view(reinterpret_cast<const char*>(data + at), n));
    events.FreeIfClosed();
    rig.Settle();
    events.FreeIfClosed();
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
    // After the close nothing waits any more.
    if (rig.window.SessionEnding()) {
      const std::int64_t before = rig.fake.clock.now;
      rig.window.PumpWait(1000);
      if (rig.fake.clock.now != before || rig.screen.Allocated()) std::abort();
    }
  }
  rig.Send({});  // the last command is taken
  // After the close no command is taken any more.
  if (!rig.window.SessionEnding() && rig.links.injectedCommands != injected) std::abort();
  rig.links.injectedCommands.clear();
  std::string dump = rig.StateDump();
  rig.screen.SetEvents(nullptr);
  return dump;
}

// Also checks that taking the bytes in runs, with the program's commands between them, ends in
// the same state as taking them singly without the commands.
inline int RunEmulation(int type, const std::uint8_t* data, std::size_t size,
                        const ReceiveTable* table = nullptr) {
  if (size < kConfigBytes) return 0;
  const std::string withCommands = FeedEmulation(type, data, size, true, true, table);
  const std::string singly = FeedEmulation(type, data, size, false, false, table);
  if (!WritesWait(data[2]) && withCommands != singly) std::abort();
  return 0;
}

}  // namespace zel::fuzz
