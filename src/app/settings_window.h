#pragma once

#include <string>

#include "platform/dialogs.h"
#include "settings/settings_record.h"

namespace zel {

class DialogRunner;
class FamilyRegistry;
class Dialogs;
class Printing;
class ProgramParts;
class ScriptArguments;
class SettingsChanges;
class StatusLine;
class StringResources;
struct SerialDevicePaths;
struct SessionState;

// What the settings window uses, and nothing else of the program.
struct SettingsWindowParts {
  SettingsChanges& changes;
  Dialogs& dialogs;
  DialogRunner& runner;  // the placement, and the SETUPINFO dialog
  const StringResources& strings;
  const SerialDevicePaths& devices;
  ProgramParts& files;  // the settings file written, or saved under a name
  const SessionState& session;
  const SettingsRecord& settings;
  const ScriptArguments& arguments;
  const Printing& printing;
  StatusLine& statusLine;
  const FamilyRegistry& types;  // the terminal-type list: the types' profiles
};

// What the window's lists are made of: the tables' names, the COM ports' devices, the
// terminal types' profiles.
struct SettingsWindowLists {
  const StringResources& strings;
  const SerialDevicePaths& devices;
  const FamilyRegistry& types;
};

// The settings window's controls as the settings table declares them, filled from the
// settings; the port list names each COM port's device.
SettingsWindowRequest SettingsWindowRequestFor(const SettingsRecord& settings,
                                               const SettingsWindowLists& lists);
// The settings as the window's answer leaves them: numbers that are not numbers read 0, the
// sizes and counts held to their ranges, a table chosen by its name.
SettingsRecord SettingsFromWindow(const SettingsWindowAnswer& answer,
                                  const SettingsRecord& before, const SettingsWindowLists& lists);

// Menu 991, the settings window ("Zel settings"), and menu 902, "Setup info".
//
// "OK" applies what changed in the running session (a line of another port, host or protocol
// is switched to, a changed speed or parity re-configures the line in use, the terminal type
// is selected again) and writes the settings file in use, so that the change is kept even
// when the session ends some other way; "Save as..." does the same and then keeps the
// settings under a name of the user's (the "Select settings" window lists it at the next
// start); "Cancel" changes nothing.
class SettingsWindow {
 public:
  static constexpr const char* kCaption = "Zel settings";
  static constexpr const char* kSetupInfoDialog = "SETUPINFO";
  static constexpr int kFirstSetupLine = 201;  // the setup-info texts, in order

  explicit SettingsWindow(const SettingsWindowParts& parts) : p_(parts) {}
  SettingsWindow(const SettingsWindow&) = delete;
  SettingsWindow& operator=(const SettingsWindow&) = delete;

  void Show();
  void ShowSetupInfo();
  // From the line question ("&Settings..." of SELECTPORT): the window, whose OK puts its
  // settings in force without opening the line (the question's caller opens it). False when
  // cancelled.
  bool ChooseLine();

 private:
  // Runs the window; the answer's end.
  SettingsWindowEnd Run(bool openLine);

  SettingsWindowParts p_;
};

}  // namespace zel
