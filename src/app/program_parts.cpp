#include "app/program_parts.h"

#include "app/program_object.h"
#include "platform/files.h"

namespace zel {

void ProgramParts::InitialiseWindowModule() { program_.painter.SelectScreenFont(); }

void ProgramParts::SetSessionDefaults() {
  program_.painter.textColour = MakeRgb(0, 0, 0);
  program_.painter.backColour = MakeRgb(0, 0xFF, 0xFF);
}

bool ProgramParts::SettingsFileInUse(const std::string& name) {
  return program_.platform.files.InUse(name);
}

SettingsReadResult ProgramParts::ReadSettingsFile(const std::string& path) {
  // Reading the file is not built yet; a file another copy holds is still refused.
  if (program_.platform.files.InUse(path)) return SettingsReadResult::InUseOrUnreadable;
  return program_.platform.files.Exists(path) ? SettingsReadResult::Read
                                              : SettingsReadResult::NotFound;
}

void ProgramParts::HandlePortEvents() {
  // No line is built yet: queued port events are taken and dropped.
  while (program_.window.TakeEvent().message != 0) {
  }
}

void ProgramParts::ReceiveStep() { program_.receive.ReceiveStep(); }
int ProgramParts::ReceivedPending() { return program_.receive.receivedPending; }
void ProgramParts::ClearReceivedPending() { program_.receive.receivedPending = 0; }

}  // namespace zel
