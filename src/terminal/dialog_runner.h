#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zel {

class Dialogs;
class TerminalWindow;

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
  int id = 0;
  ControlKind kind = ControlKind::Static;
  std::string text;  // Windows-1252
  int x = 0, y = 0, width = 0, height = 0;
};

struct DialogTemplate {
  std::string name;
  std::string caption;
  int width = 0, height = 0;
  std::vector<DialogControl> controls;
};

// The templates compiled into the program; nullptr for an unknown name.
const DialogTemplate* FindDialogTemplate(const std::string& name);

struct DirectoryListPreset {
  int listControl = 0;
  int pathControl = 0;
  int editControl = 0;
  std::string pattern;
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

}  // namespace zel
