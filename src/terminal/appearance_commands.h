#pragma once

#include <string>

namespace zel {

class ColourSlots;
class DialogRunner;
class Dialogs;
class Painter;
class ScreenBuffer;
class StringResources;
class TerminalWindow;

// The look of the terminal window as the menu changes it: the colour, font-size, margins and
// screen-size dialogs, the screen and button font commands and the frame styles.
class AppearanceCommands {
 public:
  AppearanceCommands(ScreenBuffer& screen, TerminalWindow& window, Painter& painter,
                     ColourSlots& colours, DialogRunner& runner, Dialogs& dialogs,
                     const StringResources& strings);

  // 838 window colours, 839 high-intensity colours, 840 border colours.
  void ColourDialog(int command);
  // The name of a slot's colour ("--No name--" for colours that are not base colours).
  std::string ColourName(int slot) const;
  // GETFONTSIZE; true on OK.
  bool FontSizeDialog();
  void MarginsDialog();
  void LineColumnDialog();
  // 821..832.
  void ScreenFontCommand(int command);
  // 961..966.
  void ButtonFontCommand(int command);
  // 891 none, 892 dip, 893 bump, 894 raised, 895 recessive.
  void FrameStyleCommand(int command);
  // Runs the colour picker on one slot, the custom colours those of slots 15..30; the chosen
  // colour's slot, or 0 when cancelled.
  int PickSlot(int slot);

 private:
  void ApplyWindowColours(int text, int back);

  ScreenBuffer& screen_;
  TerminalWindow& window_;
  Painter& painter_;
  ColourSlots& colours_;
  DialogRunner& runner_;
  Dialogs& dialogs_;
  const StringResources& strings_;
};

}  // namespace zel
