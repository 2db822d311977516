#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "buttons/button_def.h"
#include "buttons/button_links.h"

namespace zel {

class Buttons;
class DialogRunner;
struct ButtonFormFields;

// The button design form ("Button design"): a new button on the selection (menu 310) or one
// that was right-clicked, double-clicked or clicked in the select-buttons mode. It edits the
// text, Alt key, colour, at-load switch and script lines, moves or copies the button onto the
// selection, erases it, and switches the select-buttons mode. The form's layout is the
// platform's (forms/button_design_form.h); what its buttons do is here.
class ButtonDesigner final : public ButtonEditor {
 public:
  static constexpr std::uint16_t kNewButtonFlags = 0x21;  // framed, text inside

  ButtonDesigner(Buttons& buttons, ButtonSession& session, DialogRunner& dialogs);
  ButtonDesigner(const ButtonDesigner&) = delete;
  ButtonDesigner& operator=(const ButtonDesigner&) = delete;

  // Menu 310: a new button on the selection (a beep without one).
  void DefineButton();
  void EditButton(int id) override;

 private:
  // The working copies of the button being edited.
  struct Edit {
    int id = -1;  // -1: a new button
    CellRect rect;
    Rgb colour = ButtonDef::kDefaultColour;
    std::uint16_t flags = kNewButtonFlags;
    std::string picture;
    std::vector<std::string> lines;
    bool scriptAccepted = false;  // the script editor closed with OK
    bool Existing() const { return id > 0; }
  };

  void Run(Edit& edit, const ButtonFormFields& fields);
  bool Ok(Edit& edit, const ButtonFormFields& fields);
  bool MoveToSelection(Edit& edit);
  bool CopyToSelection(const Edit& edit);
  bool Erase(const Edit& edit);
  void EditScript(Edit& edit);
  // The select-buttons mode as "continue selecting buttons" leaves it.
  void KeepSelecting(int id, bool keep);

  Buttons& buttons_;
  ButtonSession& session_;
  DialogRunner& dialogs_;
};

}  // namespace zel
