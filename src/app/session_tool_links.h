#pragma once

#include <cstdint>

#include "emulation/keyboard_mapping.h"
#include "script/action_links.h"
#include "tools/host_recording.h"

namespace zel {

class KeyMacros;
class ReceivePath;
class ScreenBuffer;
class TerminalDisplay;
class TerminalWindow;
class WindowSystem;

// The session tools' adapters onto the program: each holds only what its part uses.

// Play-back holds the drawing, when the receive path's hold threshold is in use, so that the
// played data is drawn in one repaint.
class ProgramPlaybackScreen final : public PlaybackScreen {
 public:
  ProgramPlaybackScreen(ScreenBuffer& screen, const ReceivePath& receive)
      : screen_(screen), receive_(receive) {}
  void HoldDrawingForPlayback() override;

 private:
  ScreenBuffer& screen_;
  const ReceivePath& receive_;
};

// The macros a key plays. An Alt+C that plays no macro (and that no button or Alt sequence
// took) opens the current phonebook, the menu's Alt+C.
class ProgramKeyMacroLinks final : public KeyMacroPlayer {
 public:
  static constexpr int kPhonebookCommand = 141;

  ProgramKeyMacroLinks(KeyMacros& macros, TerminalWindow& window, WindowSystem& windows)
      : macros_(macros), window_(window), windows_(windows) {}
  void PlayKeyMacro(std::uint8_t code) override;
  void PlayAltMacro(std::uint8_t letter) override;

 private:
  KeyMacros& macros_;
  TerminalWindow& window_;
  WindowSystem& windows_;
};

// The scripts' SCREEN UP, DOWN and HOME move the terminal window's view over its kept lines.
class ProgramViewLinks final : public ActionView {
 public:
  ProgramViewLinks(TerminalDisplay& display, const ScreenBuffer& screen)
      : display_(display), screen_(screen) {}
  void ScrollViewPage(bool back) override;
  void ViewToLive() override;

 private:
  TerminalDisplay& display_;
  const ScreenBuffer& screen_;
};

}  // namespace zel
