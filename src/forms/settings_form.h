#pragma once

#include <QDialog>
#include <map>
#include <vector>

#include "platform/dialogs.h"

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QPushButton;
class QTabWidget;

namespace zel {

struct ScriptedDialogAnswer;

// The settings window: a page of controls for each of the request's pages, each control
// named as the request names it ("CBPort", "EHostName", ...) and in the box of its group;
// "OK" (the default button), "Save as..." and "Cancel". The port list enables the network's
// controls while it shows the network and the serial line's otherwise; a control that follows
// a check box is editable only while the box is ticked.
class SettingsForm final : public QDialog {
  Q_OBJECT

 public:
  explicit SettingsForm(SettingsWindowRequest request, QWidget* parent = nullptr);

  SettingsWindowAnswer Answer() const;

  QTabWidget* Pages() const { return pages_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* SaveAsButton() const { return saveAs_; }
  QPushButton* CancelButton() const { return cancel_; }
  // The widget of a control by its number, nullptr when there is none (a radio group's box).
  QWidget* Control(int id) const;

  // Plays an answer as a user works the controls: list entries picked (a radio group's
  // button by its caption), texts typed, boxes ticked, then the button clicked (1 OK,
  // 2 Cancel, 3 Save as..., ScriptedDialogAnswer::kCloseBox).
  void Play(const ScriptedDialogAnswer& answer);
  static constexpr int kSaveAsEnd = 3;

 private:
  void Build();
  QWidget* MakeControl(const SettingsWindowControl& control, QWidget* parent);
  void FollowPortList();
  void FollowChecks();
  void End(SettingsWindowEnd end);

  SettingsWindowRequest request_;
  SettingsWindowEnd end_ = SettingsWindowEnd::Cancel;
  QTabWidget* pages_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* saveAs_ = nullptr;
  QPushButton* cancel_ = nullptr;
  std::map<int, QWidget*> controls_;
  std::map<int, QButtonGroup*> radios_;
};

}  // namespace zel
