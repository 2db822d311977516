#include "app/settings_window.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/main_loop.h"
#include "app/program_parts.h"
#include "app/settings_changes.h"
#include "emulation/status_line.h"
#include "print/printing.h"
#include "script/script_arguments.h"
#include "terminal/dialog_runner.h"
#include "comm/port_types.h"
#include "emulation/family_registry.h"
#include "emulation/terminal_type.h"
#include "print/national_tables.h"
#include "settings/settings_table.h"
#include "terminal/string_resources.h"
#include "terminal/text_helpers.h"

namespace zel {
namespace {

namespace tt = terminal_types;
using Control = SettingsWindowControl;

constexpr const char* kPages[] = {"&Terminal specific", "&Communications line", "&Printer"};
constexpr const char* kTelnetPortText = "telnet";
constexpr int kTelnetPort = 23;
constexpr int kPortListId = 201;
constexpr int kScrollBackCheckId = 113;
constexpr const char* kProtocols[] = {"by port (Telnet on 23)", "Telnet", "Raw"};

// The terminal-type list: the profiles of the types' entries 1..12, in order.
struct TypeList {
  std::vector<std::string> names;
  std::vector<const TerminalProfile*> profiles;
};
TypeList TerminalTypes(const FamilyRegistry& types) {
  TypeList list;
  for (int entry = 1; entry <= tt::kDisplayNameCount; ++entry) {
    const TerminalProfile* profile = types.ProfileForEntry(entry);
    if (profile == nullptr || profile->displayName.empty()) continue;
    list.names.emplace_back(profile->displayName);
    list.profiles.push_back(profile);
  }
  return list;
}

std::vector<std::string> SplitBars(std::string_view text) {
  std::vector<std::string> parts;
  for (int i = 0; !ListWord(text, i).empty(); ++i) parts.emplace_back(ListWord(text, i));
  return parts;
}

int IndexOf(const std::vector<std::string>& items, const std::string& text) {
  const auto it = std::find(items.begin(), items.end(), text);
  return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

std::vector<TableListEntry> Tables(const StringResources& strings, ListKind list) {
  return TableList(strings, list == ListKind::ScreenTable);
}

void ShowList(Control& c, const SettingControl& row, const SettingsRecord& r,
              const SettingsWindowLists& lists) {
  const StringResources& strings = lists.strings;
  const SerialDevicePaths& devices = lists.devices;
  switch (row.list) {
    case ListKind::TerminalType: {
      const TypeList types = TerminalTypes(lists.types);
      c.items = types.names;
      const TerminalProfile& profile = lists.types.Profile(r.terminalType, r.terminalSubtype == 1);
      const auto it = std::find(types.profiles.begin(), types.profiles.end(), &profile);
      c.index = it == types.profiles.end() ? -1 : static_cast<int>(it - types.profiles.begin());
      return;
    }
    case ListKind::Port:
      c.items = {"Network"};
      for (PortKind kind = kPortCom1; kind <= kPortCom4; ++kind) {
        c.items.push_back(PortName(kind) + " (" + devices.PathOf(kind) + ")");
      }
      c.items.emplace_back("Local shell");
      c.items.emplace_back("SSH");
      c.index = IsPortKind(r.currentPort) ? r.currentPort : -1;
      return;
    case ListKind::Speed:
      c.kind = Control::Kind::EditableList;
      for (std::uint32_t i = 0; i < kSpeedListSize; ++i) c.items.push_back(SpeedText(i));
      c.text = SpeedText(static_cast<std::uint32_t>(std::max(r.lineSpeed, 0)));
      return;
    case ListKind::HostPort:
      c.kind = Control::Kind::EditableList;
      c.items = {kTelnetPortText};
      c.text = r.hostPort == kTelnetPort ? kTelnetPortText : std::to_string(r.hostPort);
      return;
    case ListKind::Protocol:
      c.items.assign(std::begin(kProtocols), std::end(kProtocols));
      c.index = std::clamp(r.netProtocol, kNetByPort, kNetRaw);
      return;
    case ListKind::ScreenTable:
    case ListKind::PrinterTable: {
      const int number =
          row.list == ListKind::ScreenTable ? r.screenTableNumber : r.printerTableNumber;
      for (const TableListEntry& entry : Tables(strings, row.list)) {
        if (entry.number == number && number != 0 && c.index < 0) {
          c.index = static_cast<int>(c.items.size());
        }
        c.items.push_back(entry.name);
      }
      return;
    }
    case ListKind::None: return;
  }
}

Control ShownControl(const SettingControl& row, const SettingsRecord& r,
                     const SettingsWindowLists& lists) {
  Control c;
  c.id = row.id;
  c.objectName = std::string(row.objectName);
  c.page = static_cast<int>(row.page);
  c.group = std::string(row.group);
  c.caption = std::string(row.caption);
  c.lines = row.lines;
  if (row.id == 114) c.enabledBy = kScrollBackCheckId;
  switch (row.kind) {
    case SettingControlKind::Check:
      c.kind = Control::Kind::Check;
      c.checked = row.field.get(r) != 0;
      break;
    case SettingControlKind::Number:
      c.kind = Control::Kind::Number;
      c.text = std::to_string(row.field.get(r));
      break;
    case SettingControlKind::Text:
      c.kind = Control::Kind::Text;
      c.text = row.text.get(r);
      break;
    case SettingControlKind::Radio: {
      c.kind = Control::Kind::Radio;
      c.items = SplitBars(row.caption);
      c.caption.clear();
      const int value = row.field.get(r);
      for (std::size_t i = 0; i < c.items.size(); ++i) {
        if (row.values[i] == value) c.index = static_cast<int>(i);
      }
      break;
    }
    case SettingControlKind::List:
      c.kind = Control::Kind::List;
      ShowList(c, row, r, lists);
      break;
  }
  return c;
}

const Control* Answered(const SettingsWindowAnswer& answer, int id) {
  for (const Control& c : answer.controls) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

// A table chosen by a name other than the one shown at opening: that table, by its number.
void TakeTable(const Control& c, const Control& shown, const StringResources& strings,
               ListKind list, SettingsRecord& r) {
  if (c.index < 0 || c.index >= static_cast<int>(c.items.size())) return;
  const std::string& chosen = c.items[static_cast<std::size_t>(c.index)];
  const std::string atOpening =
      shown.index >= 0 ? shown.items[static_cast<std::size_t>(shown.index)] : std::string();
  if (chosen.empty() || UpperCase(chosen) == UpperCase(atOpening)) return;
  const int number = FindTableNumber(strings, chosen, list == ListKind::ScreenTable);
  if (number == 0) return;
  if (list == ListKind::ScreenTable) {
    r.screenTableNumber = number;
    r.screenTableName.clear();
  } else {
    r.printerTableNumber = number;
    r.printerTableName.clear();
  }
}

void TakeList(const Control& c, const Control& shown, const SettingControl& row,
              const SettingsWindowLists& lists, SettingsRecord& r) {
  const StringResources& strings = lists.strings;
  switch (row.list) {
    case ListKind::TerminalType: {
      const TypeList types = TerminalTypes(lists.types);
      if (c.index < 0 || c.index >= static_cast<int>(types.profiles.size())) return;
      const TerminalProfile& profile = *types.profiles[static_cast<std::size_t>(c.index)];
      r.terminalType = profile.type;
      r.terminalSubtype = profile.vt220Limited ? 1 : 0;
      return;
    }
    case ListKind::Port:
      if (IsPortKind(c.index)) r.currentPort = c.index;
      return;
    case ListKind::Speed: {
      const int entry = IndexOf(c.items, c.text);
      r.lineSpeed = entry >= 0 ? entry : std::max(TextToNumber(c.text), 0);
      return;
    }
    case ListKind::HostPort:
      r.hostPort = UpperCase(c.text) == UpperCase(kTelnetPortText) ? kTelnetPort
                                                                   : TextToNumber(c.text);
      return;
    case ListKind::Protocol:
      if (c.index >= kNetByPort && c.index <= kNetRaw) r.netProtocol = c.index;
      return;
    case ListKind::ScreenTable:
    case ListKind::PrinterTable: TakeTable(c, shown, strings, row.list, r); return;
    case ListKind::None: return;
  }
}

void TakeControl(const Control& c, const Control& shown, const SettingControl& row,
                 const SettingsWindowLists& lists, SettingsRecord& r) {
  switch (row.kind) {
    case SettingControlKind::Check: row.field.set(r, c.checked ? 1 : 0); return;
    case SettingControlKind::Number: {
      if (c.text == shown.text) return;  // a value left alone keeps whatever it was
      row.field.set(r, std::clamp(TextToNumber(c.text), row.lowest, row.highest));
      return;
    }
    case SettingControlKind::Text: {
      if (row.text.whole && c.text.size() > row.text.width) return;
      std::string text = c.text.substr(0, std::min(c.text.size(), row.text.width));
      row.text.set(r, std::move(text));
      return;
    }
    case SettingControlKind::Radio:
      if (c.index >= 0 && c.index < static_cast<int>(std::size(row.values))) {
        row.field.set(r, row.values[c.index]);
      }
      return;
    case SettingControlKind::List: TakeList(c, shown, row, lists, r); return;
  }
}

std::string WorkingFolder() {
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  return error ? std::string() : here.string();
}

}  // namespace

SettingsWindowRequest SettingsWindowRequestFor(const SettingsRecord& settings,
                                               const SettingsWindowLists& lists) {
  SettingsWindowRequest request;
  request.caption = SettingsWindow::kCaption;
  request.pages.assign(std::begin(kPages), std::end(kPages));
  request.portControl = kPortListId;
  for (const SettingRow& row : SettingsTable()) {
    for (const SettingControl& control : row.controls) {
      request.controls.push_back(ShownControl(control, settings, lists));
    }
  }
  // The pages in order, each in the order of its controls' numbers.
  std::stable_sort(request.controls.begin(), request.controls.end(),
                   [](const Control& a, const Control& b) { return a.id < b.id; });
  return request;
}

SettingsRecord SettingsFromWindow(const SettingsWindowAnswer& answer,
                                  const SettingsRecord& before, const SettingsWindowLists& lists) {
  SettingsRecord after = before;
  const SerialDevicePaths noDevices;
  const SettingsWindowLists shownLists{lists.strings, noDevices, lists.types};
  for (const SettingRow& row : SettingsTable()) {
    for (const SettingControl& control : row.controls) {
      const Control* c = Answered(answer, control.id);
      if (c == nullptr) continue;
      const Control shown = ShownControl(control, before, shownLists);
      TakeControl(*c, shown, control, lists, after);
    }
  }
  // The scroll-back window's lines count only while it is active.
  if (!after.scrollBack.enabled) after.scrollBack.lines = before.scrollBack.lines;
  return after;
}

void SettingsWindow::Show() { Run(true); }

bool SettingsWindow::ChooseLine() { return Run(false) != SettingsWindowEnd::Cancel; }

SettingsWindowEnd SettingsWindow::Run(bool openLine) {
  const SettingsRecord before = p_.changes.Current();
  const SettingsWindowLists lists{p_.strings, p_.devices, p_.types};
  SettingsWindowRequest request = SettingsWindowRequestFor(before, lists);
  request.placement = p_.runner.dialogPlacement;
  p_.runner.dialogPlacement = kDefaultPlacement;
  const SettingsWindowAnswer answer = p_.dialogs.RunSettingsWindow(request);
  if (answer.end == SettingsWindowEnd::Cancel) return answer.end;
  const SettingsRecord after = SettingsFromWindow(answer, before, lists);
  p_.changes.Apply(before, after, openLine);
  // The type is selected again even when it stayed the same.
  if (after.terminalType == before.terminalType &&
      after.terminalSubtype == before.terminalSubtype) {
    p_.changes.Reapply(ApplyGroup::TerminalType, before, after);
  }
  if (answer.end == SettingsWindowEnd::SaveAs) {
    p_.files.SaveSettingsAsCommand();
  } else if (!p_.session.settingsFileName.empty()) {
    p_.files.WriteSettingsFile(p_.session.settingsFileName);
  }
  p_.statusLine.MarkStatusLine();
  return answer.end;
}

void SettingsWindow::ShowSetupInfo() {
  // The printer and where print lines go: its queue, the file or the printer device.
  const Printing& printing = p_.printing;
  const std::string printer = printing.PrinterName();
  const std::string target = printing.printToFile  ? std::string("Print.fil")
                             : printing.printToLst ? printing.devicePath.Path()
                                                   : std::string("its print queue");
  const std::string lines[] = {
      p_.session.settingsFileName,
      p_.session.requests.buttonsFile,
      p_.arguments.ArgsFileName(),
      p_.settings.phonebookFile,
      WorkingFolder(),
      (printer.empty() ? std::string("(no printer)") : printer) + " on " + target,
  };
  int id = kFirstSetupLine;
  for (const std::string& line : lines) p_.runner.PresetItemText(id++, line);
  constexpr int kDone = 1;
  p_.runner.RunDialog(kSetupInfoDialog, kDone, kDone);
}

}  // namespace zel
