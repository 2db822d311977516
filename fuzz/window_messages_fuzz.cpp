// Feeds the terminal window's procedure and pump with messages made from the input, as a
// misbehaving platform or a flood of events could: no crash, no hang, queues within bounds.
// Some messages arrive later, in the middle of a wait: a close there ends the wait at once,
// and no wait after it waits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "support/fake_platform.h"
#include "terminal/keyboard_input.h"
#include "terminal/colour_slots.h"
#include "terminal/painter.h"
#include "terminal/screen_buffer.h"
#include "terminal/terminal_display.h"
#include "terminal/terminal_window.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zel::test::FakePlatform fake;
  zel::ScreenBuffer screen;
  zel::TerminalWindow window(screen, fake.windows, fake.clock);
  zel::ColourSlots colours;
  colours.Initialise();
  zel::Painter painter(screen, window, fake.windows.Surface(), colours);
  zel::KeyboardInput keyboard(window);
  zel::MouseSelection selection(screen, window, painter, fake.windows.Surface(), fake.clipboard);
  zel::TerminalDisplay display(screen, window, painter, keyboard, selection);
  screen.ApplyBufferSize();
  window.LoadShortcutTable("MYACCEL");
  for (std::size_t i = 0; i + 4 <= size; i += 4) {
    zel::Message m;
    m.kind = static_cast<zel::MessageKind>(data[i] % 24);
    m.key = data[i + 1];
    m.code = static_cast<int>(data[i + 1]) * 8 - 100;
    m.x = static_cast<int>(data[i + 2]) * 5 - 200;
    m.y = static_cast<int>(data[i + 3]) * 5 - 200;
    m.position = m.x;
    m.control = data[i + 2] & 3;
    m.notify = data[i + 3] & 7;
    m.modifiers = {(data[i + 3] & 1) != 0, (data[i + 3] & 2) != 0, (data[i + 3] & 4) != 0};
    m.flags = static_cast<std::uint32_t>(data[i + 2]) << 24;
    m.rect = zel::Rect{m.x, m.y, m.x + 100, m.y + 100};
    if (m.kind == zel::MessageKind::User) m.code = 1024 + data[i + 1] % 102;
    if ((data[i] & 0x40) != 0) {
      // Later, during a wait of up to a quarter of a second.
      fake.windows.ScriptAt(fake.clock.now + (data[i + 2] & 63), m);
      window.PumpWait(data[i + 3]);
    } else {
      fake.windows.Send(m);
    }
    if ((data[i] & 0x80) != 0) {
      while (window.KeyAvailable() && !window.SessionEnding()) window.ReadKey();
    } else {
      window.PumpPending();
    }
    if (window.SessionEnding()) {
      const std::int64_t ended = fake.clock.now;
      window.PumpWait(1000);
      if (fake.clock.now != ended) std::abort();
      break;
    }
    while (window.TakeEvent().message != 0) {
    }
    window.TakeCommand();
    window.TakeButton();
  }
  return 0;
}
