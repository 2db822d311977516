#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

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

// The host of the program's modeless forms (the progress of a file transfer; the session
// tools' windows after it).
class ModelessForms {
 public:
  virtual ~ModelessForms() = default;
  // Shows the form without waiting for the user; events go to `events` while the form lives.
  // nullptr when no form can be shown (no display, an unattended run).
  virtual std::unique_ptr<ModelessForm> OpenForm(const ModelessFormRequest& request,
                                                 ModelessFormEvents& events) = 0;
};

}  // namespace zel
