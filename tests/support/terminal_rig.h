#pragma once

#include "support/fake_platform.h"
#include "terminal/colour_slots.h"
#include "terminal/keyboard_input.h"
#include "terminal/mouse_selection.h"
#include "terminal/painter.h"
#include "terminal/screen_buffer.h"
#include "terminal/terminal_display.h"
#include "terminal/terminal_window.h"

namespace zel::test {

// The terminal window's modules wired as the program wires them, over the fake platform.
struct TerminalRig {
  FakePlatform fake;
  ScreenBuffer screen;
  TerminalWindow window{screen, fake.windows, fake.clock};
  ColourSlots colours;
  Painter painter{screen, window, fake.windows.Surface(), colours};
  KeyboardInput keyboard{window};
  MouseSelection selection{screen, window, painter, fake.windows.Surface(), fake.clipboard};
  TerminalDisplay display{screen, window, painter, keyboard, selection};
};

}  // namespace zel::test
