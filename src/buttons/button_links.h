#pragma once

#include <optional>
#include <string>
#include <vector>

#include "buttons/button_def.h"
#include "buttons/button_face.h"
#include "buttons/button_layout.h"
#include "buttons/buttons_file.h"

namespace zel {

// What the buttons need of the terminal window and its painting. The program's adapter
// (app/button_links.h) binds it; tests use a fixed grid.
class ButtonWindow {
 public:
  virtual ~ButtonWindow() = default;
  // The grid the buttons stand on now (it changes with the font's size and the view).
  virtual CellGrid Grid() const = 0;
  // What a buttons file's rectangles are checked against.
  virtual ButtonsFileGeometry FileGeometry() const = 0;
  // The look of a face of this colour: the button font, the face colour through the colour
  // slots (light grey when no slot can be had), the pens.
  virtual ButtonLook Look(Rgb colour) = 0;
  virtual void Beep() = 0;
  // The window's messages handled for this long (a button blinks).
  virtual void PumpWait(int milliseconds) = 0;
  // The mouse cursor over the terminal window: the cross in the arrange mode, else the arrow.
  virtual void ShowArrangeCursor(bool arranging) = 0;
};

// What the buttons ask of the rest of the session.
class ButtonSession {
 public:
  virtual ~ButtonSession() = default;
  // A button's script line for the script engine, as a host line when the host gave it.
  virtual void QueueScriptLine(const std::string& line, bool fromHost) = 0;
  // The mouse selection's cells; nullopt when there is none.
  virtual std::optional<CellRect> Selection() const = 0;
  // The selection goes, its highlight taken off.
  virtual void CancelSelection() = 0;
  // Buttons came or went: the status line's "# " and the menus' states follow.
  virtual void ButtonsChangedShown() = 0;
  // The script editor form over these lines; the lines when it was closed with OK.
  virtual std::optional<std::vector<std::string>> EditScript(
      const std::vector<std::string>& lines) = 0;
  // The colour choice of the colour slots, started on this colour; the colour chosen.
  virtual std::optional<Rgb> ChooseColour(Rgb current) = 0;
};

// The button design form, opened by a click on a button (the form builds on the buttons,
// so they reach it through this link).
class ButtonEditor {
 public:
  virtual ~ButtonEditor() = default;
  virtual void EditButton(int /*id*/) {}
};

}  // namespace zel
