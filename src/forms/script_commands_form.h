#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "platform/dialogs.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace zel {

// "Script editor": script commands, one per line. "&OK" keeps the lines and ends accepted,
// "&Cancel" (also Escape and the close box) ends without them, "Cl&ear" empties the text,
// "&Undo" brings back the lines the form opened with, "&Arguments..." runs the request's
// arguments editor. The drop-down list shows the names of the script variables.
class ScriptCommandsForm final : public QDialog {
  Q_OBJECT

 public:
  static constexpr const char* kCaption = "Script editor";
  static constexpr int kButtonGap = 5;  // between the buttons and the bottom edge

  explicit ScriptCommandsForm(ScriptFormRequest request, QWidget* parent = nullptr);

  // Not accepted until "&OK"; then the lines as they were.
  ScriptFormAnswer Answer() const { return ScriptFormAnswer{accepted_, undoCopy_}; }

  QLabel* Caption() const { return caption_; }
  QPlainTextEdit* Memo() const { return memo_; }
  QComboBox* VariableList() const { return variableList_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }
  QPushButton* ClearButton() const { return clear_; }
  QPushButton* UndoButton() const { return undo_; }
  QPushButton* ArgumentsButton() const { return arguments_; }

  // The memo's text as lines; a line end at the very end starts no line of its own.
  std::vector<std::string> MemoLines() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildControls();
  std::vector<QWidget*> BottomRow() const;
  static int ControlWidth(const QWidget* control);
  int ControlsWidth() const;
  void LayOut();
  void ShowLines(const std::vector<std::string>& lines);
  void Ok();
  void Clear();
  void EditArguments();

  ScriptFormRequest request_;
  std::vector<std::string> undoCopy_;
  bool accepted_ = false;
  QLabel* caption_ = nullptr;
  QPlainTextEdit* memo_ = nullptr;
  QComboBox* variableList_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* clear_ = nullptr;
  QPushButton* undo_ = nullptr;
  QPushButton* arguments_ = nullptr;
};

}  // namespace zel
