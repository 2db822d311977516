#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QDialog>
#include <QRect>
#include <QString>
#include <QStringList>

#include "terminal/dialog_runner.h"

class QKeyEvent;
class QListWidget;
class QListWidgetItem;

namespace zel {

// A scripted answer to one dialog, played into the shown dialog's widgets the way a user
// works them: list entries clicked, texts typed, check boxes clicked, then the dialog ended.
struct ScriptedDialogAnswer {
  static constexpr int kPressEnter = 0;  // the Enter key on the dialog itself
  static constexpr int kCloseBox = -1;

  std::vector<std::pair<int, std::string>> picks;  // list control, entry text (Windows-1252)
  std::vector<std::pair<int, std::string>> texts;  // Windows-1252
  std::vector<std::pair<int, bool>> checks;
  int end = 1;  // the button clicked, or kPressEnter or kCloseBox
  // Sees the dialog after the picks, texts and checks, before it is ended.
  std::function<void(QDialog&)> inspect;
};

// One folder's listing as a directory-list control shows it: "[..]", the subfolders in
// brackets, then the files that match the pattern (without regard to case, as the names of
// the program's world are matched).
class DirectoryListing {
 public:
  struct Entry {
    QString text;
    bool folder = false;
  };

  // pattern: file pattern behind an optional folder ("*.SCR", "/tmp/*.TXT", "a\\*.*"); ";"
  // separates several.
  explicit DirectoryListing(const std::string& pattern);

  const QString& Folder() const { return folder_; }
  std::vector<Entry> Entries() const;
  // Enters the folder a listed folder entry names.
  void Enter(const QString& entryText);

 private:
  QString folder_;
  QStringList masks_;
};

// A dialog built from its template and run by the generic dialog procedure: presets applied
// at the start; OK (1), Cancel (2), any control below 50 and the end controls read every
// preset control and end with their number; Enter, Cancel and Execute keys end with the
// default result; the close box ends with -1.
//
// A template that ignores early input (DialogTemplate::ignoresEarlyInput) takes no key and no
// button in its first kEarlyInputMs after it shows: a key the user was typing to the host
// when it came up does not answer it. Then its default button takes the focus.
class TemplateDialog final : public QDialog {
 public:
  static constexpr int kEarlyInputMs = 600;

  TemplateDialog(const DialogRequest& request, QWidget* parent);
  ~TemplateDialog() override;

  // The widget of a control ("control<id>"), nullptr when the template has none.
  QWidget* Control(int id) const;
  // The command of a control: ends the dialog when the control is one that ends it.
  void Command(int id);
  // Ends without reading anything, as the close box does.
  void Abandon() { EndWithoutReading(-1); }
  bool Ended() const { return ended_; }
  // Keys and buttons are taken (after the early moment of a dialog that ignores early input).
  bool TakesInput() const { return takesInput_; }
  const DialogResponse& Response() const { return response_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct DirectoryList;

  void Build();
  void ApplyPresets();
  void FillDirectoryList(DirectoryList& list);
  void DirectoryListCommand(DirectoryList& list, const QListWidgetItem* item);
  void EndReading(int result);
  void EndWithoutReading(int result);
  void EnableButtons(bool enabled);
  void TakeInput();

  const DialogRequest& request_;
  std::vector<std::pair<int, QWidget*>> controls_;
  std::vector<DirectoryList> directoryLists_;
  DialogResponse response_;
  bool ended_ = false;
  bool takesInput_ = true;
  bool shown_ = false;
};

// The widgets of a template's controls made on `parent` at their places (in dialog units of
// the parent's font), each named "control<id>"; a click of a button calls `command` with its
// number. The parent gets the template's size.
std::vector<std::pair<int, QWidget*>> BuildTemplateControls(
    QWidget& parent, const DialogTemplate& layout, const std::function<void(int)>& command);
// Sets what a control shows, as a preset does (Windows-1252).
void SetTemplateControlText(QWidget* widget, const std::string& windows1252);

// Shows the dialog modally at its placement (PlaceRect) and returns how it ended; with an
// answer, the answer is played into it.
DialogResponse RunTemplateDialog(const DialogRequest& request, QWidget* parent,
                                 const QRect& terminalFrame, const QRect& desktop,
                                 const ScriptedDialogAnswer* answer);

// The name filters of a file dialog for a filter text "description|p1;p2|...": each pattern
// matched without regard to case, the description shown.
QStringList QtFileFilters(const std::string& filter);

}  // namespace zel
