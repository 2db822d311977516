#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/geometry.h"

namespace zel {

// Declared with the dialog runner (terminal/dialog_runner.h).
struct DialogTemplate;

// What the user does with a modeless form. The core's model of the form implements it; the
// platform calls it while the core pumps the window's messages, so a handler runs on the
// user-interface thread between two steps of whatever the core is doing.
class ModelessFormEvents {
 public:
  virtual ~ModelessFormEvents() = default;
  // A button of the form was clicked (its control number); Enter clicks the default button,
  // Escape the one numbered 2 (Cancel).
  virtual void FormCommand(int control) = 0;
  // The form's close box; the form stays until the core closes it.
  virtual void FormCloseRequested() {}
};

// A form to show beside the terminal window: its layout is a dialog template, its edit
// controls show texts and take none.
struct ModelessFormRequest {
  const DialogTemplate* layout = nullptr;
  std::vector<std::pair<int, std::string>> texts;  // the controls' first texts, Windows-1252
  bool stayOnTop = false;
  int placement = 0x10;  // dialog placement flags (terminal/dialog_runner.h): centred
};

// A form on the screen. It never takes the focus from the terminal window by itself and
// never holds the program: the core goes on and changes its texts as it works. Destroying the
// object closes the window.
class ModelessForm {
 public:
  virtual ~ModelessForm() = default;
  virtual void SetText(int control, const std::string& text) = 0;
};

// The buttons of a list window's bottom panel.
enum class ListWindowButton { Hide, Close, Top, Bottom, Track, Back };

// What the user does with a list window; called on the user-interface thread.
class ModelessListEvents {
 public:
  virtual ~ModelessListEvents() = default;
  virtual void ListButton(ListWindowButton button) = 0;
  // A click on a line (0-based).
  virtual void ListLineClicked(int index) = 0;
  // A key pressed in the list (the list still acts on it).
  virtual void ListKey() = 0;
  // The find dialog's find next: the text and the direction.
  virtual void ListFind(const std::string& text, bool down) = 0;
  // The window's close box.
  virtual void ListCloseRequested() = 0;
};

// A window that shows lines of text in a list with a panel of buttons below it and a find
// dialog: the scroll-back window. Its lines are only text (Windows-1252); nothing in them
// reaches a file or a command. It never holds the program; destroying the object closes it.
class ModelessList {
 public:
  virtual ~ModelessList() = default;
  // Shown at the place (an empty one: its own size), or made visible again where it was.
  virtual void Show(const Rect& place) = 0;
  virtual void Hide() = 0;
  virtual bool Visible() const = 0;
  // Where the window is on the desktop.
  virtual Rect Place() const = 0;
  virtual void AppendLines(const std::vector<std::string>& lines) = 0;
  virtual void RemoveFirstLines(int count) = 0;
  // Scrolled so that the line is the first one shown, as far as the list goes.
  virtual void ShowFromLine(int index) = 0;
  // The selected line, -1 for none.
  virtual void SelectLine(int index) = 0;
  virtual void EnableTrack(bool enabled) = 0;
  // The keyboard back to the terminal window.
  virtual void FocusTerminal() = 0;
};

// The host of the program's modeless forms (the progress of a file transfer; the session
// tools' windows after it).
class ModelessForms {
 public:
  virtual ~ModelessForms() = default;
  // Shows the form without waiting for the user; events go to `events` while the form lives.
  // nullptr when no form can be shown (no display, an unattended run).
  virtual std::unique_ptr<ModelessForm> OpenForm(const ModelessFormRequest& request,
                                                 ModelessFormEvents& events) = 0;
  // A list window with the caption, hidden until shown; nullptr when none can be shown.
  virtual std::unique_ptr<ModelessList> OpenList(const std::string& caption,
                                                 ModelessListEvents& events) = 0;
};

}  // namespace zel
