#include "buttons/button_designer.h"

#include <optional>

#include "buttons/buttons.h"
#include "platform/dialogs.h"
#include "terminal/dialog_runner.h"

namespace zel {
namespace {

constexpr const char* kConfirmDialog = "AREYOUSURE";
constexpr int kYes = 1;
constexpr int kCancel = 2;

std::vector<std::string> NonEmpty(const std::vector<std::string>& lines) {
  std::vector<std::string> kept;
  for (const std::string& line : lines) {
    if (!line.empty()) kept.push_back(line);
  }
  return kept;
}

}  // namespace

ButtonDesigner::ButtonDesigner(Buttons& buttons, ButtonSession& session, DialogRunner& dialogs)
    : buttons_(buttons), session_(session), dialogs_(dialogs) {}

void ButtonDesigner::DefineButton() {
  const std::optional<CellRect> selection = session_.Selection();
  if (!selection) {
    buttons_.Beep();
    return;
  }
  Edit edit;
  edit.rect = *selection;
  ButtonFormFields fields;
  fields.keepSelecting = buttons_.SelectButtonsMode();
  Run(edit, fields);
}

void ButtonDesigner::EditButton(int id) {
  ButtonList& list = buttons_.List();
  list.TakeArrangedCells();
  const ButtonDef* button = list.Find(id);
  if (button == nullptr) return;
  Edit edit;
  edit.id = id;
  edit.rect = button->rect;
  edit.colour = button->colour;
  edit.flags = button->flags;
  edit.picture = button->pictureName;
  edit.lines = NonEmpty(button->script);
  ButtonFormFields fields;
  fields.text = TextWithoutMnemonic(button->text);
  if (button->altKey != 0) fields.altKey = std::string(1, button->altKey);
  fields.executeAtLoad = (button->flags & button_flags::kRunAtLoad) != 0;
  fields.keepSelecting = buttons_.SelectButtonsMode();
  Run(edit, fields);
}

void ButtonDesigner::Run(Edit& edit, const ButtonFormFields& fields) {
  ButtonFormRequest request;
  request.fields = fields;
  request.colour = edit.colour;
  request.existing = edit.Existing();
  request.selectionExists = session_.Selection().has_value();
  request.placement = dialogs_.dialogPlacement;
  dialogs_.dialogPlacement = kDefaultPlacement;
  request.ok = [this, &edit](const ButtonFormFields& now) { return Ok(edit, now); };
  request.chooseColour = [this, &edit]() -> std::optional<Rgb> {
    if (const std::optional<Rgb> chosen = session_.ChooseColour(edit.colour)) edit.colour = *chosen;
    return edit.colour;
  };
  request.editScript = [this, &edit] { EditScript(edit); };
  request.moveToSelection = [this, &edit] { return MoveToSelection(edit); };
  request.copyToSelection = [this, &edit] { return CopyToSelection(edit); };
  request.erase = [this, &edit] { return Erase(edit); };
  dialogs_.PlatformDialogs().RunButtonForm(request);
}

void ButtonDesigner::EditScript(Edit& edit) {
  const std::optional<std::vector<std::string>> lines = session_.EditScript(edit.lines);
  if (!lines) return;
  edit.lines = *lines;
  edit.scriptAccepted = true;
  buttons_.SetChanged();
}

bool ButtonDesigner::MoveToSelection(Edit& edit) {
  const std::optional<CellRect> selection = session_.Selection();
  if (!selection) return false;
  session_.CancelSelection();
  edit.rect = *selection;
  if (edit.Existing()) buttons_.List().MoveTo(edit.id, edit.rect);
  buttons_.SetChanged();
  return true;
}

bool ButtonDesigner::CopyToSelection(const Edit& edit) {
  const std::optional<CellRect> selection = session_.Selection();
  if (!selection || !edit.Existing()) return false;
  session_.CancelSelection();
  if (buttons_.List().DuplicateButton(edit.id, *selection) <= 0) buttons_.Beep();
  buttons_.SetChanged();
  session_.ButtonsChangedShown();
  return true;
}

bool ButtonDesigner::Erase(const Edit& edit) {
  if (!edit.Existing() || dialogs_.RunDialog(kConfirmDialog, kYes, kCancel) != kYes) return false;
  buttons_.List().RemoveButton(edit.id);
  buttons_.SetChanged();
  session_.ButtonsChangedShown();
  return true;
}

bool ButtonDesigner::Ok(Edit& edit, const ButtonFormFields& fields) {
  session_.CancelSelection();
  const char altKey = fields.altKey.empty() ? '\0' : fields.altKey[0];
  if (fields.executeAtLoad) {
    edit.flags |= button_flags::kRunAtLoad;
  } else {
    edit.flags &= static_cast<std::uint16_t>(~button_flags::kRunAtLoad);
  }
  ButtonDef button;
  button.rect = edit.rect;
  button.colour = edit.colour;
  button.flags = edit.flags;
  button.text = fields.text;
  button.pictureName = edit.picture.empty() ? ButtonDef::kDefaultPicture : edit.picture;
  ButtonList& list = buttons_.List();
  int id = edit.id;
  if (edit.Existing()) {
    list.UpdateButton(id, button);
    list.SetAltKey(id, altKey);
  } else {
    button.altKey = altKey;
    id = list.CreateButton(button);
    if (id <= 0) {
      buttons_.Beep();
      return false;
    }
  }
  list.ClearLines(id);
  for (const std::string& line : NonEmpty(edit.lines)) list.AddLine(id, line);
  // Lines the user accepted in the script editor are the user's, whoever gave the button.
  if (edit.scriptAccepted) list.SetFromHost(id, false);
  KeepSelecting(id, fields.keepSelecting);
  buttons_.SetChanged();
  session_.ButtonsChangedShown();
  return true;
}

void ButtonDesigner::KeepSelecting(int id, bool keep) {
  const bool selecting = buttons_.SelectButtonsMode();
  if (selecting && keep) {
    buttons_.List().FrameForArranging(id);
  } else if (selecting != keep) {
    buttons_.SetSelectButtonsMode(keep);
  }
}

}  // namespace zel
