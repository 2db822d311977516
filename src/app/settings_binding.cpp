#include "app/settings_binding.h"

#include "app/program_object.h"
#include "settings/settings_record.h"

namespace zel {

SettingsOwners OwnersOf(Program& p) {
  return SettingsOwners{p.lineSettings, p.port,     p.receive,         p.screen,
                        p.window,       p.colours,  p.painter,         p.keyboard,
                        p.selection,    p.keys,     p.menus,           p.hostWrites,
                        p.keeper,       p.session,  p.scriptArguments, p.tables,
                        p.printing,     p.buttons,  p.scrollBack,      p.history,
                        p.phonebook,    p.picture};
}

void GatherSettings(Program& program, SettingsRecord& record) {
  GatherRows(OwnersOf(program), record);
}

void ApplySettings(Program& program, const SettingsRecord& record) {
  SettingsOwners owners = OwnersOf(program);
  ApplyRows(owners, record);
}

}  // namespace zel
