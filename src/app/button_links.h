#pragma once

#include "buttons/button_links.h"

namespace zel {

class AppearanceCommands;
class ColourSlots;
class CommandDispatcher;
class MouseSelection;
class Painter;
class ScreenBuffer;
class ScriptEditor;
class ScriptEngine;
class StatusLine;
class TerminalWindow;

// The modules the buttons use, and nothing else of the program.
struct ButtonLinkParts {
  TerminalWindow& window;
  const ScreenBuffer& screen;
  const Painter& painter;
  ColourSlots& colours;
  MouseSelection& selection;
  ScriptEngine& script;
  StatusLine& statusLine;
  CommandDispatcher& commands;  // the menus' states
  ScriptEditor& scriptEditor;
  AppearanceCommands& appearance;  // the colour choice
};

// The buttons' adapter onto the program: the terminal window's grid, the button font and
// the colour slots, the selection, the script engine's queue, the status line and the menus,
// the script editor form. The buttons hold this, not the program.
class ProgramButtonLinks final : public ButtonWindow, public ButtonSession {
 public:
  explicit ProgramButtonLinks(const ButtonLinkParts& parts) : p_(parts) {}

  // ButtonWindow
  CellGrid Grid() const override;
  ButtonsFileGeometry FileGeometry() const override;
  ButtonLook Look(Rgb colour) override;
  void Beep() override;
  void PumpWait(int milliseconds) override;
  void ShowArrangeCursor(bool arranging) override;

  // ButtonSession
  void QueueScriptLine(const std::string& line, bool fromHost) override;
  std::optional<CellRect> Selection() const override;
  void CancelSelection() override;
  void ButtonsChangedShown() override;
  std::optional<std::vector<std::string>> EditScript(
      const std::vector<std::string>& lines) override;
  std::optional<Rgb> ChooseColour(Rgb current) override;

 private:
  ButtonLinkParts p_;
};

}  // namespace zel
