#include "app/settings_changes.h"

#include <algorithm>
#include <span>
#include <utility>

#include "app/main_loop.h"
#include "comm/port_layer.h"
#include "emulation/family_registry.h"
#include "emulation/receive_path.h"
#include "emulation/status_line.h"
#include "platform/window_system.h"
#include "print/national_tables.h"
#include "script/action_commands.h"
#include "terminal/painter.h"
#include "terminal/screen_buffer.h"
#include "terminal/terminal_window.h"
#include "terminal/text_helpers.h"

namespace zel {
namespace {

// The painter's size for a font in points: the free size of the twelfth font choice.
constexpr int kFreeSizeFont = 12;
constexpr int kSmallestFreeSize = 8;

// The same line: the same port, and on the network the same host, port and protocol, on a
// COM port the same device (the devices of the other ports do not matter), on the local line
// the same command, on the SSH line the same destination.
bool SameLineTarget(const SettingsRecord& a, const SettingsRecord& b) {
  if (a.currentPort != b.currentPort) return false;
  if (a.currentPort == kPortNetwork) {
    return a.hostName == b.hostName && a.hostPort == b.hostPort &&
           a.netProtocol == b.netProtocol && a.winsockPath == b.winsockPath;
  }
  if (a.currentPort == kPortLocal) return a.localCommand == b.localCommand;
  if (a.currentPort == kPortSsh) return a.sshDestination == b.sshDestination;
  const auto device = static_cast<std::size_t>(a.currentPort - kPortCom1);
  return device >= a.serialDevices.size() || a.serialDevices[device] == b.serialDevices[device];
}

}  // namespace

SettingsRecord SettingsChanges::Current() {
  SettingsRecord record = p_.settings;
  GatherRows(p_.owners, record);
  return record;
}

void SettingsChanges::Apply(const SettingsRecord& before, const SettingsRecord& after,
                            bool openLine) {
  ApplyFrom(before, after, openLine, LineOrigin::User);
}

void SettingsChanges::ApplyFrom(const SettingsRecord& before, const SettingsRecord& after,
                                bool openLine, LineOrigin origin) {
  lineStepHeld_ = !openLine;
  ApplyChangedRows(p_.owners, *this, before, after);
  lineStepHeld_ = false;
  // The values no module owns live in the record; the owned ones are gathered anew.
  p_.settings = after;
  GatherRows(p_.owners, p_.settings);
  // A row the host changed keeps the user's text from before its first change; a row the
  // user changes is the user's again.
  const std::span<const SettingRow> rows = SettingsTable();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::string was = RowText(rows[i], before);
    if (was == RowText(rows[i], p_.settings)) continue;
    if (origin == LineOrigin::Host) {
      hostChangedRows_.try_emplace(i, std::move(was));
    } else {
      hostChangedRows_.erase(i);
    }
  }
}

void SettingsChanges::RunSetCommand(const ParsedAction& command, LineOrigin origin) {
  const bool fromHost = origin == LineOrigin::Host;
  const SettingsRecord before = Current();
  const SetOutcome outcome =
      ReadSetCommand(command.actionArgument, {command.Flag('T'), command.Flag('F')}, before,
                     switches_, fromHost);
  for (const std::string& word : outcome.refused) Refused(word);
  for (const SetAction& action : outcome.actions) RunAction(action, origin);
  ApplyFrom(before, outcome.pending, true, origin);
}

void SettingsChanges::RunAction(const SetAction& action, LineOrigin origin) {
  switch (action.kind) {
    case SetAction::Kind::BlockState:
      p_.owners.receive.emulation().state.blockState = action.blockState;
      p_.statusLine.MarkStatusLine();
      return;
    case SetAction::Kind::ScreenTable:
    case SetAction::Kind::PrinterTable: {
      const bool screen = action.kind == SetAction::Kind::ScreenTable;
      // A host chooses among the built-in tables only: a file's name would be read as a table
      // and kept in the settings file.
      if (origin == LineOrigin::Host && FindTableNumber(p_.strings, action.name, screen) == 0) {
        Refused((screen ? "LANGUAGE " : "PTRLANGUAGE ") + action.name);
        return;
      }
      p_.owners.tables.LoadNationalTable(action.name, screen, false);
      return;
    }
  }
}

void SettingsChanges::Refused(const std::string& what) {
  p_.windows.Beep();
  p_.session.DiagnosticLine(kRefusedText + what + ">: the user's choice");
}

bool SettingsChanges::MenuCommand(int command) {
  const SettingRow* row = FindSettingsMenuCommand(command);
  if (row == nullptr || !row->field) return false;
  const SettingsRecord before = Current();
  SettingsRecord after = before;
  const SettingMenu& menu = row->menu;
  const int value = command == menu.toggle ? (row->field.get(before) == 0 ? 1 : 0)
                                           : (command == menu.on ? 1 : 0);
  row->field.set(after, value);
  Apply(before, after);
  return true;
}

std::map<int, bool> SettingsChanges::MenuChecks() {
  const SettingsRecord now = Current();
  std::map<int, bool> checks;
  for (const SettingRow& row : SettingsTable()) {
    if (!row.field) continue;
    const bool on = row.field.get(now) != 0;
    if (row.menu.toggle != 0) checks[row.menu.toggle] = on;
    if (row.menu.on != 0) checks[row.menu.on] = on;
    if (row.menu.off != 0) checks[row.menu.off] = !on;
  }
  return checks;
}

void SettingsChanges::Reapply(ApplyGroup group, const SettingsRecord& before,
                              const SettingsRecord& after) {
  switch (group) {
    case ApplyGroup::TerminalType: {
      // The subtype asks for the limited VT220 only of the type that has that row.
      Emulation& emulation = p_.owners.receive.emulation();
      const TerminalProfile& profile =
          emulation.Families().Profile(after.terminalType, after.terminalSubtype == 1);
      emulation.SelectTerminalType(profile.vt220Limited ? terminal_types::kRequestVt220Limited
                                                        : after.terminalType);
      return;
    }
    case ApplyGroup::Screen: ScreenStep(before, after); return;
    case ApplyGroup::Line:
      if (!lineStepHeld_) LineStep(before, after);
      return;
    // At the next pass of the main cycle: a host that sets a switch a thousand times a pass
    // costs one update of the menus.
    case ApplyGroup::Menus: p_.session.RefreshMenuChecks(); return;
    case ApplyGroup::Tables: TablesStep(before, after); return;
    case ApplyGroup::Caret:  // the caret takes its shape where it is next placed
    case ApplyGroup::Printer:  // the orientation is the printer's own
    case ApplyGroup::Stored:
    case ApplyGroup::Owner:
    case ApplyGroup::kCount: return;
  }
}

// Font, margins and terminal area: the font made again, the area resized to the lines and
// columns, the cursor in the top left corner.
void SettingsChanges::ScreenStep(const SettingsRecord& before, const SettingsRecord& after) {
  SettingsOwners& p = p_.owners;
  const SettingsMargins& m = after.margins;
  p.window.margins = {m.left, m.top, m.right, m.bottom};
  int font = after.fontChoice;
  if (after.fontPoints != before.fontPoints) {
    p.painter.customFontSize = std::max(after.fontPoints, kSmallestFreeSize);
    font = kFreeSizeFont;
  } else if (after.fontSize != before.fontSize) {
    p.painter.customFontSize = after.fontSize;
  }
  p.painter.SelectScreenFont(font);
  if (!p.screen.Allocated()) {
    p.screen.SetTerminalSize(after.terminalColumns, after.terminalLines);
  } else {
    if (after.terminalLines != before.terminalLines ||
        after.terminalColumns != before.terminalColumns) {
      p.screen.SetBufferSize(after.terminalLines, after.terminalColumns);
    }
    p.window.FitWindowToBuffer();
    p.screen.GotoXY(1, 1);
  }
  p_.statusLine.MarkStatusLine();
}

// The line re-configured, or switched when it is to be another one: another port, host,
// protocol or device. A switch that fails goes back to the line in use; when that cannot be
// opened either, the session goes on without a line.
void SettingsChanges::LineStep(const SettingsRecord& before, const SettingsRecord& after) {
  SettingsOwners& p = p_.owners;
  if (SameLineTarget(before, after)) {
    p.port.ApplyLineSettings(0);
    return;
  }
  if (p.port.SwitchTo(after.currentPort)) return;
  p.line.currentPort = before.currentPort;
  if (!p.port.OpenWithDialogs()) p.session.endSession = false;
}

void SettingsChanges::TablesStep(const SettingsRecord& before, const SettingsRecord& after) {
  NationalTables& tables = p_.owners.tables;
  if (after.screenTableNumber != before.screenTableNumber && after.screenTableNumber != 0) {
    tables.LoadNationalTable(NumberToText(after.screenTableNumber), true, false);
  }
  if (after.printerTableNumber != before.printerTableNumber && after.printerTableNumber != 0) {
    tables.LoadNationalTable(NumberToText(after.printerTableNumber), false, false);
  }
}

}  // namespace zel
