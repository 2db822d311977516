#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace zel {

// Declared with the dialog runner (terminal/dialog_runner.h).
struct DialogRequest;
struct DialogResponse;

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No };
enum class MessageIcon { None, Warning, Information };

struct MessageBoxRequest {
  std::string caption;  // Windows-1252
  std::string text;     // Windows-1252
  MessageButtons buttons = MessageButtons::Ok;
  // What an unattended run answers. A question that guards an action defaults to No/Cancel.
  MessageAnswer unattendedAnswer = MessageAnswer::Ok;
  MessageIcon icon = MessageIcon::None;
};

enum class FileDialogKind { Open, Save };

struct FileDialogRequest {
  FileDialogKind kind = FileDialogKind::Open;
  std::string title;        // Windows-1252
  std::string initialName;  // Windows-1252; "/" separates folders
  // Pairs of description and patterns, each part ended by "|" except the last:
  // "*.SCR and *.DOC|*.SCR;*.DOC". Empty: every file.
  std::string filter;
  int filterIndex = 1;  // 1-based pair shown first
};

enum class FileDialogStatus { Chosen, Cancelled, Unavailable };

struct FileDialogAnswer {
  FileDialogStatus status = FileDialogStatus::Cancelled;
  std::string name;  // Windows-1252; the chosen file when Chosen
};

// The window that asks which settings file to use when none was given.
struct SettingsChooserRequest {
  std::vector<std::string> files;  // the existing settings files as listed, Windows-1252
  // "Select another settings file...": the name the user picked, nullopt when cancelled.
  std::function<std::optional<std::string>()> browse;
};

enum class SettingsChoice { UseSelected, Browsed, UseDefault, Cancel };

struct SettingsChooserAnswer {
  SettingsChoice choice = SettingsChoice::Cancel;
  std::string name;  // Windows-1252; the listed or browsed file for UseSelected and Browsed
};

// One script variable as the arguments editor shows it; Windows-1252.
struct ArgumentEntry {
  std::string name;
  std::string value;
  std::string information;
  friend bool operator==(const ArgumentEntry&, const ArgumentEntry&) = default;
};

// The arguments editor ("Arguments editor") over the script variables.
struct ArgumentsEditorRequest {
  std::vector<ArgumentEntry> entries;  // sorted by name
  std::string fileName;                // "Current arguments file:", Windows-1252
  int placement = 0x40;                // the dialog placement flags of the form
};

struct ArgumentsEditorAnswer {
  std::vector<ArgumentEntry> entries;  // as the user left them
  bool modified = false;               // "&Modify" was used
};

// The script command form ("Script editor").
struct ScriptFormRequest {
  std::vector<std::string> lines;          // the commands shown at first, Windows-1252
  std::vector<std::string> variableNames;  // sorted
  std::function<void()> editArguments;     // "&Arguments...": runs the arguments editor
  int placement = 0x40;                    // the dialog placement flags of the form
};

struct ScriptFormAnswer {
  bool accepted = false;           // closed with "&OK"
  std::vector<std::string> lines;  // the commands as left, when accepted
};

// One control of the settings window; Windows-1252 texts.
struct SettingsWindowControl {
  enum class Kind { Check, Number, Text, Radio, List, EditableList };
  int id = 0;
  std::string objectName;
  int page = 0;         // index into the request's pages
  std::string group;    // the box it stands in, empty for none
  std::string caption;
  Kind kind = Kind::Check;
  std::vector<std::string> items;  // Radio: the buttons; List, EditableList: the entries
  std::string text;     // Number, Text, EditableList: the text shown
  int index = -1;       // Radio, List: the entry chosen (-1: none)
  bool checked = false;  // Check
  // The port list's entries it is enabled with, bit n for entry n; 0: enabled whatever the
  // list shows.
  unsigned lines = 0;
  int enabledBy = 0;    // a check box this control is editable with, 0 for none
  friend bool operator==(const SettingsWindowControl&, const SettingsWindowControl&) = default;
};

// The settings window: its pages of controls; the port list decides which line's controls are
// enabled.
struct SettingsWindowRequest {
  std::string caption;
  std::vector<std::string> pages;
  std::vector<SettingsWindowControl> controls;
  int portControl = 0;
  int placement = 0x40;  // the dialog placement flags of the window
};

enum class SettingsWindowEnd { Cancel, Ok, SaveAs };

struct SettingsWindowAnswer {
  SettingsWindowEnd end = SettingsWindowEnd::Cancel;
  std::vector<SettingsWindowControl> controls;  // as the user left them (Ok, SaveAs)
};

// The fields of the button design form ("Button design") as they stand; Windows-1252.
struct ButtonFormFields {
  std::string text;            // "&Button text"
  std::string altKey;          // "&Alt-key": one character at most, upper case
  bool executeAtLoad = false;  // "&Execute at load"
  bool keepSelecting = false;  // "c&ontinue selecting buttons"
  friend bool operator==(const ButtonFormFields&, const ButtonFormFields&) = default;
};

// The button design form. Each of its buttons hands the fields to its handler; the form
// closes when a handler answers true, and on "Cancel" or its close box (nothing handled).
struct ButtonFormRequest {
  ButtonFormFields fields;
  Rgb colour = 0xC0C0C0;         // the face colour the form shows
  bool existing = false;         // "Erase" is enabled
  bool selectionExists = false;  // "&Move to selection" and "Cop&y to selection" are enabled
  int placement = 0x40;          // the dialog placement flags of the form
  std::function<bool(const ButtonFormFields&)> ok;  // "OK"
  std::function<std::optional<Rgb>()> chooseColour;  // "&Color": the colour shown next
  std::function<void()> editScript;                  // "&Script..."
  // "&Move to selection": true when it moved (the two selection buttons are disabled then).
  std::function<bool()> moveToSelection;
  std::function<bool()> copyToSelection;  // "Cop&y to selection"
  std::function<bool()> erase;            // "Erase"
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual MessageAnswer ShowMessageBox(const MessageBoxRequest& request) = 0;
  // Shows a dialog built from its template modally, presets applied, and answers how it
  // ended and what its preset controls held then.
  virtual DialogResponse RunDialog(const DialogRequest& request) = 0;
  // The system's file-open or file-save dialog; Unavailable when there is none to show.
  virtual FileDialogAnswer AskFile(const FileDialogRequest& request) = 0;
  // The system colour picker, the initial colour chosen and 16 custom colours offered (and
  // left as the user edited them). nullopt when cancelled.
  virtual std::optional<Rgb> PickColour(Rgb initial, std::array<Rgb, 16>& customColours) = 0;
  // A small stay-on-top window with a caption and a read-only text, shown without waiting
  // for the user until HideNotice; a second notice replaces the first.
  virtual void ShowNotice(const std::string& caption, const std::string& text) = 0;
  virtual void HideNotice() = 0;
  // The settings chooser, shown modally until the user picks a way out.
  virtual SettingsChooserAnswer RunSettingsChooser(const SettingsChooserRequest& request) = 0;
  // The arguments editor, shown modally until "&Done" or its close box.
  virtual ArgumentsEditorAnswer RunArgumentsEditor(const ArgumentsEditorRequest& request) = 0;
  // The script command form, shown modally until "&OK", "&Cancel" or its close box.
  virtual ScriptFormAnswer RunScriptForm(const ScriptFormRequest& request) = 0;
  // The settings window, shown modally until "OK", "Save as...", "Cancel" or its close box.
  virtual SettingsWindowAnswer RunSettingsWindow(const SettingsWindowRequest& request) = 0;
  // The button design form, shown modally until a handler closes it, "Cancel" or its close
  // box.
  virtual void RunButtonForm(const ButtonFormRequest& request) = 0;
};

}  // namespace zel
