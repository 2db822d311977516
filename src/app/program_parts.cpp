#include "app/program_parts.h"

#include "app/program_object.h"
#include "platform/files.h"

namespace zel {

void ProgramParts::InitialiseWindowModule() {
  program_.colours.Initialise();
  program_.painter.ClearEdgeLists();
  program_.painter.SelectScreenFont();
}

void ProgramParts::SetSessionDefaults() {
  ColourSlots& colours = program_.colours;
  const int black = colours.BaseSlot(ColourSlots::kBlack);
  const int lightBlue = colours.BaseSlot(ColourSlots::kLightBlue);
  colours.SetRole(ColourSlots::kText, black);
  colours.SetRole(ColourSlots::kBack, lightBlue);
  colours.SetRole(ColourSlots::kDefaultText, black);
  colours.SetRole(ColourSlots::kDefaultBack, lightBlue);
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

void ProgramParts::HandleQueuedClick(std::uint32_t entry) {
  // Clicks on on-screen buttons are not built yet.
  const QueuedClickAction action = program_.selection.HandleQueuedClick(entry);
  if (action.kind == QueuedClickAction::Kind::PressWord) program_.keys.SendKeyName(action.word);
}

// The pending keys are released once the host has sent something (or at once, NOWAIT).
bool ProgramParts::PendingKeyAvailable() {
  return !program_.port.pendingKeys.empty() && program_.port.hostActivity;
}

std::uint8_t ProgramParts::TakePendingKey() {
  std::string& keys = program_.port.pendingKeys;
  const auto key = static_cast<std::uint8_t>(keys.front());
  keys.erase(0, 1);
  return key;
}

void ProgramParts::TypedChar(std::uint8_t key) { program_.keys.TypedChar(key); }
void ProgramParts::ExtendedKey(std::uint8_t code) { program_.keys.ExtendedKey(code); }
void ProgramParts::AltKey(std::uint8_t letter) { program_.keys.AltKey(letter); }

void ProgramParts::SetPortDefaults() {
  program_.lineSettings = LineSettings{};
  program_.port.ResetReceivedCount();
}

void ProgramParts::ResetMacrosAndPendingKeys() {
  // Keyboard macros and record/play-back are not built yet; the pending keys are.
  program_.port.pendingKeys.clear();
}

bool ProgramParts::OpenPort() { return program_.port.OpenWithDialogs(); }

void ProgramParts::SetMenuInForce() {
  // Menus are not built yet; the call string follows them.
  program_.port.SendCallString();
}

void ProgramParts::SendToHost(std::uint8_t byte) { program_.port.WriteChar(byte); }
void ProgramParts::HandlePortEvents() { program_.port.DoUser(); }
void ProgramParts::ServiceLine() { program_.port.ServiceLine(); }
void ProgramParts::ClosePort() { program_.port.Close(); }
void ProgramParts::EndSession() { program_.session.endSession = true; }

void ProgramParts::MarkStatusLine() { program_.statusLine.MarkStatusLine(); }
void ProgramParts::RedrawStatusLineIfMarked() { program_.statusLine.RedrawIfMarked(); }

std::string ProgramParts::PortName() const { return zel::PortName(program_.lineSettings.currentPort); }
ConnectionMode ProgramParts::Mode() const { return program_.port.Mode(); }
bool ProgramParts::IsConnected() const { return program_.port.IsConnected(); }
bool ProgramParts::DumpOn() const { return program_.port.DumpOn(); }

StatusModes ProgramParts::Modes() const {
  const Emulation& emulation = program_.receive.emulation();
  const EmulationState& state = emulation.state;
  StatusModes modes;
  modes.terminalType = emulation.TerminalType();
  modes.vt220Limited = emulation.Vt220Limited();
  modes.blockState = state.blockState;
  modes.localEcho = state.localEcho;
  modes.rollMode = state.rollMode;
  modes.keyboardLocked = state.keyboardLocked;
  modes.insertMode = state.insertMode;
  modes.graphics = state.rendition.graphics;
  return modes;
}

void ProgramParts::ResetEmulation() { program_.receive.emulation().ResetEmulation(); }
void ProgramParts::TerminalTypeInForce(int type) {
  program_.painter.terminalType = type;
  program_.keyboard.terminalType = type;
}

void ProgramParts::ReceiveStep() { program_.receive.ReceiveStep(); }
int ProgramParts::ReceivedPending() { return program_.receive.receivedPending; }
void ProgramParts::ClearReceivedPending() { program_.receive.receivedPending = 0; }

}  // namespace zel
