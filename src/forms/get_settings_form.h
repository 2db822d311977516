#pragma once

#include <QDialog>

#include "platform/dialogs.h"

class QListWidget;
class QPushButton;

namespace zel {

// "Select settings": asks which settings file to use when none was given. The list holds the
// existing settings files; "Use the selected settings file" (also a double click on an entry)
// takes the selected one, "Select another settings file..." asks the request's browse and
// ends when that gives a name, "Use the default settings" and "Cancel" end at once. The
// close box and Escape count as Cancel.
class GetSettingsForm final : public QDialog {
  Q_OBJECT

 public:
  static constexpr const char* kCaption = "Select settings";

  explicit GetSettingsForm(SettingsChooserRequest request, QWidget* parent = nullptr);

  // How the window ended; Cancel until it has.
  const SettingsChooserAnswer& Answer() const { return answer_; }

  QListWidget* FileList() const { return fileList_; }
  QPushButton* UseSelectedButton() const { return useSelected_; }
  QPushButton* BrowseButton() const { return browse_; }
  QPushButton* UseDefaultButton() const { return useDefault_; }
  QPushButton* CancelButton() const { return cancel_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildControls();
  void CentreOnScreen();
  void UpdateUseSelected();
  void UseSelected();
  void Browse();
  void UseDefault();
  void EndWith(SettingsChoice choice, std::string name);

  SettingsChooserRequest request_;
  SettingsChooserAnswer answer_;
  bool centred_ = false;
  QListWidget* fileList_ = nullptr;
  QPushButton* useSelected_ = nullptr;
  QPushButton* browse_ = nullptr;
  QPushButton* useDefault_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace zel
