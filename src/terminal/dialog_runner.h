#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/geometry.h"

namespace zel {

class Dialogs;
class TerminalWindow;
class WindowSystem;

// Kinds of control a dialog template holds.
enum class ControlKind {
  Static,      // a text
  Edit,
  Button,
  DefaultButton,
  CheckBox,
  RadioButton,
  ListBox,
  ComboBox,
  DirectoryList,  // a list box filled with a directory listing
  GroupBox,
};

// Positions and sizes are in dialog units (a quarter of the average character width, an
// eighth of the character height).
struct DialogControl {
  int id = 0;  // 0: a text that no caller addresses
  ControlKind kind = ControlKind::Static;
  std::string text;  // Windows-1252
  int x = 0, y = 0, width = 0, height = 0;
};

struct DialogTemplate {
  std::string name;
  std::string caption;
  int width = 0, height = 0;
  std::vector<DialogControl> controls;
  // A question only the user who has read it may answer: keys and clicks in its first moment
  // (typed before it showed) are ignored, and its default button has the focus.
  bool ignoresEarlyInput = false;

  // The control with this number, nullptr when there is none.
  const DialogControl* Control(int id) const;
};

// The templates compiled into the program; nullptr for an unknown name. Names match without
// regard to case.
const DialogTemplate* FindDialogTemplate(const std::string& name);
// Every template compiled into the program.
const std::vector<DialogTemplate>& DialogTemplates();

struct DirectoryListPreset {
  int listControl = 0;
  int pathControl = 0;
  int editControl = 0;
  std::string pattern;  // a file pattern, possibly behind a folder: "*.SCR", "/tmp/*.TXT"
};

// What the platform is asked to show, and what it answers.
struct DialogRequest {
  const DialogTemplate* dialog = nullptr;
  std::vector<std::pair<int, std::string>> texts;
  std::vector<std::pair<int, bool>> checks;
  std::vector<DirectoryListPreset> directoryLists;
  std::vector<std::pair<int, std::string>> comboStrings;
  std::vector<std::pair<int, std::string>> listSelections;
  std::vector<int> endControls;
  int defaultResult = 0;
  int placement = 0x40;
};

struct DialogResponse {
  int result = -1;  // the control that ended the dialog; -1: not shown or closed
  std::vector<std::pair<int, std::string>> texts;  // every preset edit control, as left
  std::vector<std::pair<int, bool>> checks;        // every preset check box, as left
};

// How a dialog ends when nobody is there to answer it: as its Cancel button (control 2) does
// when it has one, else as the close box does. Nothing is read from it.
DialogResponse UnattendedResponse(const DialogRequest& request);

// True when a command from control id ends a dialog run with these end controls: OK (1),
// Cancel (2), any control below 50 and the end controls.
bool EndsDialog(int id, const std::vector<int>& endControls);

// Placement flags (DialogRunner::dialogPlacement).
constexpr int kPlaceDesktopLeft = 0x01;
constexpr int kPlaceDesktopRight = 0x02;
constexpr int kPlaceDesktopTop = 0x04;
constexpr int kPlaceDesktopBottom = 0x08;
constexpr int kPlaceCentred = 0x10;
constexpr int kPlaceOnTerminal = 0x20;
constexpr int kPlaceOverTerminal = 0x40;
constexpr int kDefaultPlacement = kPlaceOverTerminal;

// Where a window goes under the placement flags, its size unchanged: relative to the desktop
// or to the terminal window's frame. A window that does not fit the desktop both ways stays
// where it is.
Rect PlaceRect(int placement, const Rect& window, const Rect& terminal, const Rect& desktop);

// The runner of resource dialogs: presets filled before a run, results read by control
// number after it, and the placement of the next dialog or window.
class DialogRunner {
 public:
  static constexpr int kMaxTexts = 30;
  static constexpr int kMaxChecks = 24;
  static constexpr int kMaxDirectoryLists = 2;
  static constexpr int kMaxEndControls = 10;
  static constexpr std::size_t kTextLength = 80;
  static constexpr std::size_t kPatternLength = 80;
  static constexpr std::size_t kNameLength = 20;

  // windows gives the beep and the geometry of the desktop and the terminal window.
  DialogRunner(Dialogs& dialogs, WindowSystem& windows);

  Dialogs& PlatformDialogs() { return dialogs_; }

  // --- presets of the next run
  // A second text for the same control replaces the first; beyond 30 controls, dropped.
  void PresetItemText(int control, const std::string& text);
  void PresetCheck(int control, bool checked);
  void PresetDirList(int listControl, int pathControl, int editControl,
                     const std::string& pattern);
  void PresetComboString(int control, const std::string& text);
  void PresetListSelection(int control, const std::string& text);
  void AddEndControl(int control);

  // Shows the template by name; the number of the control that ended it, or -1 (with a beep)
  // when it could not be shown or was closed. The presets become the results.
  int RunDialog(const std::string& name, int endControl, int defaultResult);

  // --- results of the last run
  std::string GetItemText(int control) const;
  // The text of the index-th preset edit control (1-based, in preset order).
  std::string GetItemTextAt(int index) const;
  bool GetCheck(int control) const;
  const std::string& LastDialogName() const { return lastName_; }

  // The last run's texts and checks as left, and its other presets, preset again.
  void RestorePresets();
  void ClearDialogState();

  // Places a window of this rectangle by dialogPlacement and resets that to its default.
  Rect PlaceWindow(const Rect& window);
  // The terminal window's frame on the desktop (the desktop when there is no window).
  Rect TerminalFrame() const;
  Rect Desktop() const;

  // Flags for the next dialog or window placed; back to kDefaultPlacement after each use.
  int dialogPlacement = kDefaultPlacement;

 private:
  struct Presets {
    std::vector<std::pair<int, std::string>> texts;
    std::vector<std::pair<int, bool>> checks;
    std::vector<DirectoryListPreset> directoryLists;
    std::vector<std::pair<int, std::string>> comboStrings;
    std::vector<std::pair<int, std::string>> listSelections;
    std::vector<int> endControls;
  };

  Dialogs& dialogs_;
  WindowSystem& windows_;
  Presets presets_;
  Presets lastRun_;  // as the last run left them, for RestorePresets
  std::string lastName_;
};

}  // namespace zel
