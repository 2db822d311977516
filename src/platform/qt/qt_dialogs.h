#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/dialogs.h"
#include "platform/modeless_forms.h"
#include "platform/qt/qt_dialog_runner.h"

class QFileDialog;
class QPlainTextEdit;
class QWidget;

namespace zel {

class QtWindowSystem;

// A scripted answer to one file dialog: a file chosen (accepted) or the dialog cancelled.
struct ScriptedFileAnswer {
  bool accept = true;
  std::string name;  // Windows-1252; the file selected before accepting
  std::function<void(QFileDialog&)> inspect;  // sees the dialog before it is answered
};

// Message boxes, template dialogs and file dialogs over the terminal window. In a headless run
// nothing is shown: a message goes to stderr as "<caption>: <text>" and gets the unattended
// answer; a dialog writes its caption (a file dialog its title) as a line to stderr and ends
// as cancelled (the settings chooser prints "Select settings" and answers Cancel, the
// arguments editor prints "Arguments editor" and changes nothing, the script command form
// prints "Script editor" and answers Cancel, the button design form prints "Button design"
// and is cancelled, the settings window prints its caption and answers Cancel); a notice is
// printed as "<caption>: <text>", and a modeless form prints its caption and is not shown.
class QtDialogs final : public Dialogs, public ModelessForms {
 public:
  // windows, when given, supplies the terminal window as the parent of the boxes.
  explicit QtDialogs(bool headless, const QtWindowSystem* windows = nullptr);
  ~QtDialogs() override;
  QtDialogs(const QtDialogs&) = delete;
  QtDialogs& operator=(const QtDialogs&) = delete;

  MessageAnswer ShowMessageBox(const MessageBoxRequest& request) override;
  DialogResponse RunDialog(const DialogRequest& request) override;
  FileDialogAnswer AskFile(const FileDialogRequest& request) override;
  std::optional<Rgb> PickColour(Rgb initial, std::array<Rgb, 16>& customColours) override;
  void ShowNotice(const std::string& caption, const std::string& text) override;
  void HideNotice() override;
  SettingsChooserAnswer RunSettingsChooser(const SettingsChooserRequest& request) override;
  ArgumentsEditorAnswer RunArgumentsEditor(const ArgumentsEditorRequest& request) override;
  ScriptFormAnswer RunScriptForm(const ScriptFormRequest& request) override;
  // A modeless form at its placement, as its own top-level window.
  std::unique_ptr<ModelessForm> OpenForm(const ModelessFormRequest& request,
                                         ModelessFormEvents& events) override;
  // A list window of its own, hidden until shown; none when unattended or without widgets.
  std::unique_ptr<ModelessList> OpenList(const std::string& caption,
                                         ModelessListEvents& events) override;
  // The settings window; an answer of ScriptAnswers, when one waits, is played into it.
  SettingsWindowAnswer RunSettingsWindow(const SettingsWindowRequest& request) override;
  void RunButtonForm(const ButtonFormRequest& request) override;

  // The notice window while one is shown, else nullptr.
  const QWidget* Notice() const;

  // The program is being ended (a termination signal): the modal dialogs and boxes shown now
  // are closed as cancelled, and later ones are answered as an unattended run answers them,
  // since nobody is there to answer.
  void EndModalDialogs();
  // True when nobody is there to answer: a headless run, or one being ended.
  bool Unattended() const { return headless_ || ending_; }
  // The terminal window, the parent of the boxes; nullptr when there is none.
  QWidget* Parent() const;

  // Answers for the next dialogs, one each, played into their real widgets (for tests and
  // unattended demonstrations). A dialog without an answer waits for the user.
  void ScriptAnswers(std::deque<ScriptedDialogAnswer> answers) { answers_ = std::move(answers); }
  void ScriptFileAnswers(std::deque<ScriptedFileAnswer> answers) {
    fileAnswers_ = std::move(answers);
  }

 private:
  // Moves a form by the dialog placement flags over the terminal window.
  void PlaceForm(QWidget& form, int placement) const;
  void FocusTerminal() const;

  const bool headless_;
  bool ending_ = false;
  const QtWindowSystem* const windows_;
  std::deque<ScriptedDialogAnswer> answers_;
  std::deque<ScriptedFileAnswer> fileAnswers_;
  std::unique_ptr<QWidget> notice_;
  QPlainTextEdit* noticeText_ = nullptr;  // owned by notice_
};

}  // namespace zel
