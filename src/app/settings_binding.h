#pragma once

namespace zel {

class Program;
struct SettingsRecord;

// The settings file's record and the modules that own each setting. Items no module uses
// stay in the record as read, so that they are written back unchanged.

// The owners' current values into the record.
void GatherSettings(const Program& program, SettingsRecord& record);
// The record's values to their owners, after a read.
void ApplySettings(Program& program, const SettingsRecord& record);

}  // namespace zel
