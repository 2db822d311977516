#pragma once

#include <map>
#include <string>

#include "script/action_links.h"
#include "settings/set_command.h"
#include "settings/settings_file.h"
#include "settings/settings_table.h"

namespace zel {

class StatusLine;
class StringResources;
class WindowSystem;

// What the changes of the settings use, and nothing else of the program.
struct SettingsChangeParts {
  SettingsOwners owners;
  SettingsRecord& settings;  // the program's record: the values no module owns
  const StringResources& strings;  // the listed national tables
  StatusLine& statusLine;
  WindowSystem& windows;   // beeps
  ActionSession& session;  // the menus' checks (at the next pass), diagnostic lines
};

// Changes of the settings in the running session, whoever makes them (SET, the settings
// window, a menu item of a switch row): the owners get the changed rows' values, each changed
// group's step runs once, and the program's settings record keeps the values no module owns.
//
// SET from a host line goes through the rules in force for the host: it never moves the line
// elsewhere ("COM1".."COM4" are refused) and never names a file (a national table is taken by
// a listed name only, never a table file, whose name the settings file would keep); a refusal
// beeps and writes a diagnostic line. Everything else a host may set, as the user's SET does,
// for this session only: the settings file keeps the user's value of each row a host changed
// (until the user changes the row), so that a host never chooses what the next start reads.
class SettingsChanges final : public ActionSettings, public SettingsSteps {
 public:
  static constexpr const char* kRefusedText = "Refused host SET <";

  explicit SettingsChanges(const SettingsChangeParts& parts) : p_(parts) {}
  SettingsChanges(const SettingsChanges&) = delete;
  SettingsChanges& operator=(const SettingsChanges&) = delete;

  // The %F handler: the command's argument, its options T and F.
  void RunSetCommand(const ParsedAction& command, LineOrigin origin) override;
  // The program's settings as they are now: the record, with the owners' values.
  SettingsRecord Current();
  // after becomes the session's settings; before is what they were. Without openLine the
  // line settings are only stored (the line is being chosen, and its caller opens it).
  void Apply(const SettingsRecord& before, const SettingsRecord& after, bool openLine = true);
  // A menu item of a switch row: the switch toggled or set. False for other commands.
  bool MenuCommand(int command);
  // The checks of the switch rows' items.
  std::map<int, bool> MenuChecks();

  const SetOnlySwitches& Switches() const { return switches_; }
  // The user's lines of the rows a host's SET changed, for the settings file.
  const KeptRowTexts& UsersRowsAHostChanged() const { return hostChangedRows_; }
  // A settings file was read: its values are the user's.
  void ForgetHostChanges() { hostChangedRows_.clear(); }

  void Reapply(ApplyGroup group, const SettingsRecord& before,
               const SettingsRecord& after) override;

 private:
  void ApplyFrom(const SettingsRecord& before, const SettingsRecord& after, bool openLine,
                 LineOrigin origin);
  void RunAction(const SetAction& action, LineOrigin origin);
  void Refused(const std::string& what);
  void ScreenStep(const SettingsRecord& before, const SettingsRecord& after);
  void LineStep(const SettingsRecord& before, const SettingsRecord& after);
  void TablesStep(const SettingsRecord& before, const SettingsRecord& after);

  SettingsChangeParts p_;
  SetOnlySwitches switches_;
  bool lineStepHeld_ = false;
  KeptRowTexts hostChangedRows_;
};

}  // namespace zel
