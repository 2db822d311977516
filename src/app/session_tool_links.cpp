#include "app/session_tool_links.h"

#include <algorithm>

#include "emulation/receive_path.h"
#include "terminal/screen_buffer.h"
#include "terminal/terminal_display.h"
#include "terminal/terminal_window.h"
#include "terminal/text_helpers.h"
#include "tools/key_macros.h"

namespace zel {

void ProgramPlaybackScreen::HoldDrawingForPlayback() {
  if (receive_.inqThreshold < 1) return;
  screen_.HoldScreenUpdates();
  screen_.OweRepaint();
}

void ProgramKeyMacroLinks::PlayKeyMacro(std::uint8_t code) { macros_.PlayKeyMacro(code); }

void ProgramKeyMacroLinks::PlayAltMacro(std::uint8_t letter) {
  if (macros_.PlayAltMacro(letter)) return;
  if (letter == 'C' || letter == 'c') {
    window_.QueueCommand(kPhonebookCommand);
    return;
  }
  // No keys file for the letter: as a keys file that cannot be read.
  DoubleBeep(windows_);
}

void ProgramViewLinks::ScrollViewPage(bool back) {
  const int page = std::max(screen_.TerminalLines() - 1, 1);
  display_.ScrollView(back ? page : -page);
}

void ProgramViewLinks::ViewToLive() { display_.ViewToLive(); }

}  // namespace zel
