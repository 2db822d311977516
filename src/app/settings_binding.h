#pragma once

#include "settings/settings_table.h"

namespace zel {

class Program;
struct SettingsRecord;

// The settings file's record and the modules that own each setting, row by row of the
// settings table. Items no module uses stay in the record as read, so that they are written
// back unchanged.

// The program's owners of the settings.
SettingsOwners OwnersOf(Program& program);

// The owners' current values into the record.
void GatherSettings(Program& program, SettingsRecord& record);
// The record's values to their owners, after a read.
void ApplySettings(Program& program, const SettingsRecord& record);

}  // namespace zel
