#pragma once

#include <QDialog>

#include "platform/dialogs.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace zel {

// "Button design" (TFormButton): the text and Alt key of a button, its at-load switch, the
// colour shown in a swatch, and the buttons whose work the request's handlers do: "OK",
// "&Color", "&Script...", "&Move to selection", "Cop&y to selection", "Erase". A handler that
// answers true closes the form; "Cancel", Escape and the close box close it with none.
class ButtonDesignForm final : public QDialog {
  Q_OBJECT

 public:
  static constexpr const char* kCaption = "Button design";

  explicit ButtonDesignForm(ButtonFormRequest request, QWidget* parent = nullptr);

  // The fields as they stand.
  ButtonFormFields Fields() const;

  QLineEdit* TextEdit() const { return text_; }
  QLineEdit* AltKeyEdit() const { return altKey_; }
  QCheckBox* ExecuteAtLoad() const { return executeAtLoad_; }
  QCheckBox* KeepSelecting() const { return keepSelecting_; }
  QPushButton* MoveButton() const { return move_; }
  QPushButton* CopyButton() const { return copy_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }
  QPushButton* EraseButton() const { return erase_; }
  QPushButton* ColourButton() const { return colour_; }
  QPushButton* ScriptButton() const { return script_; }
  QFrame* Swatch() const { return swatch_; }

 private:
  void BuildControls();
  void LayOut();
  void ShowFields(const ButtonFormFields& fields);
  void ShowColour(Rgb colour);
  // Runs a handler that may close the form.
  void CloseIf(bool closes);

  ButtonFormRequest request_;
  QLineEdit* text_ = nullptr;
  QLineEdit* altKey_ = nullptr;
  QCheckBox* executeAtLoad_ = nullptr;
  QGroupBox* selection_ = nullptr;
  QPushButton* move_ = nullptr;
  QPushButton* copy_ = nullptr;
  QCheckBox* keepSelecting_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* erase_ = nullptr;
  QPushButton* colour_ = nullptr;
  QPushButton* script_ = nullptr;
  QFrame* swatch_ = nullptr;
};

}  // namespace zel
