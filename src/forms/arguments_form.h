#pragma once

#include <QDialog>

#include "platform/dialogs.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace zel {

// "Arguments editor": the script variables by name. Choosing a name (a click, or the focus
// entering the list) shows its value and information; "&Modify" keeps what the two edits
// hold for that name. "&Done", Escape and the close box end the form; its answer holds the
// entries as left and whether "&Modify" was used.
class ArgumentsForm final : public QDialog {
  Q_OBJECT

 public:
  static constexpr const char* kCaption = "Arguments editor";

  explicit ArgumentsForm(ArgumentsEditorRequest request, QWidget* parent = nullptr);

  const ArgumentsEditorAnswer& Answer() const { return answer_; }

  QListWidget* ListArgs() const { return listArgs_; }
  QLineEdit* ValueEdit() const { return valueEdit_; }
  QLineEdit* InformationEdit() const { return informationEdit_; }
  QLabel* FileLabel() const { return fileLabel_; }
  QPushButton* ModifyButton() const { return modify_; }
  QPushButton* DoneButton() const { return done_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  ArgumentEntry* SelectedEntry();
  void ShowSelected();
  void Modify();

  ArgumentsEditorAnswer answer_;
  QListWidget* listArgs_ = nullptr;
  QLineEdit* valueEdit_ = nullptr;
  QLineEdit* informationEdit_ = nullptr;
  QLabel* fileLabel_ = nullptr;
  QPushButton* modify_ = nullptr;
  QPushButton* done_ = nullptr;
};

}  // namespace zel
