#include "app/program_parts.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include "app/command_line.h"
#include "app/program.h"
#include "app/program_object.h"
#include "app/settings_binding.h"
#include "app/settings_chooser.h"
#include "app/working_folder.h"
#include "platform/files.h"
#include "platform/ipc.h"
#include "platform/windows1252.h"

namespace zel {

namespace {

// A folder that cannot be worked in ends the program: working on in the folder it was
// started in (the home folder, from the desktop) would scatter its files there.
bool EnterWorkingFolderOrEnd(Program& program, const WorkingFolderRequest& request) {
  const std::optional<std::string> folder =
      request.userData ? UserDataFolder([](const char* name) { return std::getenv(name); })
                       : SystemFileName(request.folder);
  EnteredFolder entered;
  if (folder) {
    entered = EnterWorkingFolder(*folder, program.platform.folders.examples);
  } else {
    entered.problem = "XDG_DATA_HOME and HOME unset";
  }
  if (!entered.examplesProblem.empty()) {
    std::fprintf(stderr, "zel: the examples were not copied: %s\n",
                 entered.examplesProblem.c_str());
  }
  if (entered.entered) return true;
  const std::string name = folder ? Utf8ToWindows1252(*folder) : "the user's data folder";
  // The reason first: the box cuts a long text at its end.
  program.statusLine.ErrorBox("No working folder (" + entered.problem + "): " + name);
  program.session.endProgram = true;
  program.session.exitStatus = 1;
  return false;
}

}  // namespace

void ProgramParts::InitialiseWindowModule() {
  program_.colours.Initialise();
  program_.painter.ClearEdgeLists();
  program_.painter.SelectScreenFont();
}

// Of the session's resources, the background picture is released (its name is kept); sound,
// dialogs and printer fonts need nothing.
void ProgramParts::ReleaseSessionResources() { program_.picture.ReleasePicture(); }

// The text and default-text roles get the same slot, as do the two background roles, so a session
// starts with its current colours equal to its defaults. The slots are looked up through BaseSlot
// because roles refer to slots, not to colours directly.
void ProgramParts::SetSessionDefaults() {
  ColourSlots& colours = program_.colours;
  const int black = colours.BaseSlot(ColourSlots::kBlack);
  const int lightBlue = colours.BaseSlot(ColourSlots::kLightBlue);
  colours.SetRole(ColourSlots::kText, black);
  colours.SetRole(ColourSlots::kBack, lightBlue);
  colours.SetRole(ColourSlots::kDefaultText, black);
  colours.SetRole(ColourSlots::kDefaultBack, lightBlue);
}

void ProgramParts::ParseCommandLine(int pass) {
  const CommandLineResult result = zel::ParseCommandLine(program_.arguments, pass);
  if (result.endProgram) {
    EndWithOutput(result.outputLines, result.printToStdout, result.exitStatus);
    return;
  }
  ApplyToSession(result, program_.session);
  ApplyToLineSettings(result, program_.lineSettings);
  ApplyToSerialDevicePaths(result, program_.port.serialPaths);
  if (result.printerDevice) program_.printing.devicePath.commandLine = *result.printerDevice;
  PortLayer& port = program_.port;
  SessionState& session = program_.session;
  if (result.initPort) port.initPort = *result.initPort;
  if (result.hostActivity) port.hostActivity = *result.hostActivity;
  if (result.timerMode) program_.window.SetTimerMode(*result.timerMode);
  if (result.noReaderThread) port.SetNoReaderThread(*result.noReaderThread);
  if (result.singleInstance) session.singleInstance = *result.singleInstance;
  if (result.modemUp) session.modemUp = *result.modemUp;
  if (result.macroPrefix) {
    session.macroPrefix = *result.macroPrefix;
    program_.macros.SetMacroPrefix(*result.macroPrefix);
  }
  if (result.phonebookFile) program_.phonebook.fileName = *result.phonebookFile;
  if (result.recordFile) {
    program_.recording.RequestAtStart(HostRecording::StartKind::Record, *result.recordFile);
  }
  if (result.playFile) {
    program_.recording.RequestAtStart(HostRecording::StartKind::Play, *result.playFile);
  }
  if (result.telephoneNumber) port.callString = *result.telephoneNumber;
  session.lineOnCommandLine = result.currentPort.has_value();
  // The acting options take effect once per program start, not again in later sessions.
  if (pass == 1 && !firstPassDone_) {
    firstPassDone_ = true;
    // The run's time limit counts from the program's start.
    if (result.timeLimitSeconds) program_.timeLimit.Start(*result.timeLimitSeconds);
    // The working folder comes first: DIR and every file name are taken in it.
    if (result.workingFolder && !EnterWorkingFolderOrEnd(program_, *result.workingFolder)) return;
    for (const CommandLineAction& action : result.actions) RunCommandLineAction(action);
  }
}

void ProgramParts::RunCommandLineAction(const CommandLineAction& action) {
  switch (action.kind) {
    case CommandLineAction::Kind::EnterDirectory: {
      std::error_code error;
      // The error_code form reports a failure instead of throwing; the user sees a box and the
      // remaining actions still run.
      std::filesystem::current_path(SystemFileName(action.text), error);
      if (error) program_.statusLine.ErrorBox("DIR " + action.text + ": " + error.message());
      break;
    }
    case CommandLineAction::Kind::ToggleDump: program_.port.ToggleDump(); break;
    case CommandLineAction::Kind::QueueScriptCommand: QueueScriptCommand(action.text); break;
  }
}

// The lines go to the terminal window's text output (and to the standard streams, for a
// user at a shell); a window left open stays until its user closes it.
void ProgramParts::EndWithOutput(const std::vector<std::string>& lines, bool toStdout,
                                 int status) {
  // Set before the output, so the request to end stands whichever way this method returns.
  program_.session.endProgram = true;
  program_.session.exitStatus = status;
  // With toStdout false, status 0 still writes to standard output, while a non-zero status goes to
  // standard error. With toStdout true the status does not matter.
  std::FILE* stream = toStdout || status == 0 ? stdout : stderr;
  for (const std::string& line : lines) {
    std::fputs((line + "\n").c_str(), stream);
    // The screen gets a carriage return as line end where the stream gets a newline.
    if (!toStdout) program_.screen.WriteString(line + "\r");
  }
  std::fflush(stream);
  TerminalWindow& window = program_.window;
  // There is nobody to wait for when the answer went to standard output or the run is unattended,
  // and nothing to close when no window was created.
  if (toStdout || HeadlessRequested(program_.arguments) || !window.Created()) return;
  // The title "Zel" becomes "(Inactive Zel)", which tells the user that the window left open no
  // longer runs a session. The loop that follows keeps handling window events until it is closed
  // or the desktop session ends.
  window.windowTitle = "(Inactive " + window.windowTitle + ")";
  program_.platform.windows.SetTitle(window.windowTitle);
  while (window.Created() && !window.SessionEnding()) window.PumpWait(250);
}

bool ProgramParts::SettingsFileInUse(const std::string& name) {
  return program_.settingsFile.InUse(name);
}

SettingsReadResult ProgramParts::ReadSettingsFile(const std::string& path, std::string* problem) {
  if (program_.settingsFile.InUse(path)) return SettingsReadResult::InUse;
  // Whatever its name, what a host wrote never chooses the session's line, keys or programs.
  if (program_.hostWrites.Wrote(path)) {
    if (problem != nullptr) *problem = "the host wrote it";
    return SettingsReadResult::Unusable;
  }
  if (!program_.platform.files.Exists(path)) return SettingsReadResult::NotFound;
  // Items the file does not name keep their session defaults.
  SettingsRecord record = program_.settings;
  GatherSettings(program_, record);
  SettingsReadOptions options;
  options.buttonsFileOnCommandLine = !program_.session.requests.buttonsFile.empty();
  std::string why;
  if (!program_.settingsFile.Read(path, record, options, &why)) {
    if (why == SettingsFile::kLockedReason) return SettingsReadResult::InUse;
    if (problem != nullptr) *problem = why;
    return SettingsReadResult::Unusable;
  }
  program_.settings = record;
  ApplySettings(program_, record);
  program_.settingsChanges.ForgetHostChanges();
  return SettingsReadResult::Read;
}

void ProgramParts::WriteSettingsFile(const std::string& name) {
  GatherSettings(program_, program_.settings);
  if (!program_.settingsFile.Write(name, program_.settings,
                                   program_.settingsChanges.UsersRowsAHostChanged())) {
    program_.statusLine.ErrorBox("Could not write the settings file " + name);
  }
}

std::string ProgramParts::ChooseSettingsFile() {
  return RunSettingsChooser(program_.platform.dialogs, "");
}

// The current settings are written before the chooser opens, so they are kept even when the user
// then cancels. Cancelling or giving an empty name leaves the session running; a chosen name is
// left in the session record for the restart.
void ProgramParts::OpenSettingsCommand() {
  SessionState& session = program_.session;
  if (!session.settingsFileName.empty()) WriteSettingsFile(session.settingsFileName);
  const std::optional<std::string> chosen =
      ChooseSettingsFileName(program_.platform.dialogs, session.settingsFileName);
  if (!chosen || chosen->empty()) return;
  // The session is rebuilt on the chosen file; the shutdown writes the current one first.
  session.restartSettingsFile = *chosen;
  session.endSession = true;
}

void ProgramParts::SaveSettingsCommand() {
  const std::string& name = program_.session.settingsFileName;
  if (name.empty()) {
    SaveSettingsAsCommand();
  } else {
    WriteSettingsFile(name);
  }
}

void ProgramParts::SaveSettingsAsCommand() {
  SessionState& session = program_.session;
  const std::optional<std::string> name =
      AskSaveSettingsName(program_.platform.dialogs, session.settingsFileName);
  if (!name || name->empty()) return;
  GatherSettings(program_, program_.settings);
  if (!program_.settingsFile.Write(*name, program_.settings,
                                   program_.settingsChanges.UsersRowsAHostChanged())) {
    program_.statusLine.ErrorBox("Could not write the settings file " + *name);
    return;
  }
  session.settingsFileName = program_.platform.files.FullPath(*name);
  MarkStatusLine();
}

void ProgramParts::QueueScriptCommand(const std::string& line, LineOrigin origin) {
  program_.script.QueueScriptCommand(line, origin);
}

// Arguments are loaded before the script is started, so that they are in place when it begins.
// Either request may be empty and is then skipped.
void ProgramParts::StartRequestedScriptAndArguments() {
  const std::string& argumentsFile = program_.session.requests.argumentsFile;
  if (!argumentsFile.empty()) {
    // The name stays set (and is written at the end) even when the file is not there yet.
    program_.scriptArguments.SetArgsFileName(argumentsFile);
    program_.scriptArguments.LoadArguments(argumentsFile);
  }
  const std::string& script = program_.session.requests.startScript;
  if (!script.empty()) program_.script.RunScriptFileDialog(script);
}

void ProgramParts::SaveArguments() { program_.scriptArguments.SaveAtEndOfSession(); }

void ProgramParts::StartInitialScript() { program_.script.StartInitialScript(); }

void ProgramParts::StartScrollBack() {
  const StartupRequests& requests = program_.session.requests;
  if (!requests.scrollBackActive) return;
  program_.scrollBack.SetCollecting(true);
  if (!requests.scrollBackShownAtStart) return;
  program_.scrollBack.Show();
  program_.scrollBack.Back();
}

void ProgramParts::RecordMacroKey(std::uint8_t key) { program_.macros.RecordKey(key); }

// A script counts as busy in three ways: running, waiting for a string, or waiting for a time.
// WaitUntil() is 0 when no timed wait is set.
bool ProgramParts::ScriptRunningOrWaiting() {
  const ScriptEngine& script = program_.script;
  return script.ScriptRunning() || script.StringWaiting() || script.WaitUntil() != 0;
}

void ProgramParts::StopScriptAndWaits() { program_.script.StopScriptAndWaits(); }

void ProgramParts::CloseSessionFiles() {
  // The kept-lines file and clipboard keeping end with the session (their lines finished).
  program_.actions.RunActionCommand("AC", LineOrigin::User);
  // A recording ends with its last line written.
  program_.recording.Stop();
  program_.conditions.CloseScriptFile();
  program_.script.EndSession();
  // The next session's host counts its files afresh; the record of what it wrote stays.
  program_.hostWrites.StartSession();
}

// An empty name leaves a restart file requested earlier in place, so this call cannot cancel a
// pending restart. The form without arguments leaves it alone too.
void ProgramParts::EndSession(const std::string& restartSettingsFile) {
  if (!restartSettingsFile.empty()) program_.session.restartSettingsFile = restartSettingsFile;
  program_.session.endSession = true;
}

void ProgramParts::PumpWait(int milliseconds) { program_.window.PumpWait(milliseconds); }
void ProgramParts::RestartIdleCounter() { program_.receive.RestartIdleCounter(); }
void ProgramParts::DiagnosticLine(const std::string& text) { program_.port.DumpEventLine(text); }

bool ProgramParts::ScriptRunning() const { return program_.script.ScriptRunning(); }
bool ProgramParts::StringWaiting() const { return program_.script.StringWaiting(); }
std::int64_t ProgramParts::WaitUntil() const { return program_.script.WaitUntil(); }
std::int64_t ProgramParts::TimeStampNow() const { return program_.script.TimeStampNow(); }
int ProgramParts::OnStringCount() const { return program_.script.OnStringCount(); }
std::string ProgramParts::SettingsFileName() const { return program_.session.settingsFileName; }

void ProgramParts::SetMatchCheckDue(int value) { program_.receive.matchCheckDue = value; }
void ProgramParts::ClearPendingKeys() { program_.port.pendingKeys.clear(); }

// Read from the settings record, so it changes when a settings file is read and not through a part
// of its own.
int ProgramParts::StatusDirection() const { return program_.settings.statusDirection; }

void ProgramParts::HandleQueuedClick(std::uint32_t entry) {
  const QueuedClickAction action = program_.selection.HandleQueuedClick(entry);
  if (action.kind == QueuedClickAction::Kind::PressWord) program_.keys.SendKeyName(action.word);
  if (action.kind != QueuedClickAction::Kind::ClickButton) return;
  if (program_.selection.buttonClick) program_.window.Beep();
  program_.buttons.ClickButton(action.button, action.clickKind);
}

// The background picture is not built yet; the buttons are.
void ProgramParts::LoadRequestedPictureAndButtons() {
  const std::string& picture = program_.session.requests.backgroundPicture;
  if (!picture.empty()) program_.picture.SetBackgroundPicture(picture);
  program_.buttons.LoadAtStart(program_.session.requests.buttonsFile);
}

void ProgramParts::SaveButtonsIfChanged() {
  program_.buttons.SaveAtEndOfSession(program_.session.requests.saveButtonsAtEnd);
}

// Of the final clean-up, the buttons are built; the menus, fonts and network library need none.
void ProgramParts::FinalCleanup() { program_.buttons.RemoveAllAtEnd(); }

// The pending keys are released once the host has sent something (or at once, NOWAIT).
bool ProgramParts::PendingKeyAvailable() {
  // Both conditions are needed: with keys waiting but hostActivity still false, the answer is
  // false and the keys stay queued.
  return !program_.port.pendingKeys.empty() && program_.port.hostActivity;
}

// Call this after PendingKeyAvailable() has returned true, since front() on an empty string is
// undefined. Keys leave in the order they were queued: from "ab" it returns 'a' and keeps "b".
std::uint8_t ProgramParts::TakePendingKey() {
  std::string& keys = program_.port.pendingKeys;
  const auto key = static_cast<std::uint8_t>(keys.front());
  keys.erase(0, 1);
  return key;
}

// National tables and printing.
void ProgramParts::InitialiseNationalTables() { program_.tables.Initialise(); }
void ProgramParts::LoadRequestedTables() {
  const StartupRequests& r = program_.session.requests;
  program_.tables.LoadStartTables(r.screenTableNumber, r.screenTableFile, r.printerTableFile,
                                  r.printerTableNumber);
}
std::uint8_t ProgramParts::TranslateKey(std::uint8_t key) {
  return program_.tables.TranslateSent(key);
}
void ProgramParts::ClosePrinter() {
  program_.receive.families().FlushPrinting();  // what the host printed last, not lost
  program_.printing.ClosePrinter();
}

void ProgramParts::TypedChar(std::uint8_t key) { program_.keys.TypedChar(key); }
void ProgramParts::ExtendedKey(std::uint8_t code, std::uint8_t modifiers) {
  program_.keys.ExtendedKey(code, modifiers);
}
void ProgramParts::AltKey(std::uint8_t letter, bool fromKeyboard) {
  program_.keys.AltKey(letter, !fromKeyboard);
}

void ProgramParts::SetPortDefaults() {
  // Assigned in place, so the object whose reference the port layer received at construction
  // remains the same one.
  program_.lineSettings = LineSettings{};
  program_.port.ResetReceivedCount();
}

void ProgramParts::ResetMacrosAndPendingKeys() {
  program_.recording.Stop();
  program_.macros.Reset();
  // MACROINIT: the keys file's first line is typed once the host has sent something.
  const std::string& keysFile = program_.session.requests.keysFile;
  if (!keysFile.empty()) program_.macros.PlayKeysFile(keysFile);
  // RECORD and PLAY of the command line, in the first session.
  program_.recording.StartRequested();
}

bool ProgramParts::OpenPort(bool askForLine) { return program_.port.OpenWithDialogs(askForLine); }

void ProgramParts::LoadMenus() {
  program_.menus.LoadMenus();
  // The set takes effect when the menu states are next updated, not at once.
  program_.menus.SetNotBuilt(CommandDispatcher::NotBuilt());
}

void ProgramParts::UpdateMenuStates() {
  selectionShown_ = program_.selection.SelectionExists();
  menuChecksOwed_ = false;
  program_.commands.UpdateMenuStates();
}

void ProgramParts::UpdateEditMenuIfNeeded() {
  if (menuChecksOwed_ || program_.selection.SelectionExists() != selectionShown_) {
    UpdateMenuStates();
  }
}

void ProgramParts::ExecuteCommand(int id) { program_.commands.DispatchCommand(id); }

// Besides showing the bar, this step sends the call string to the line. Its ending follows the
// Return key's setting: carriage return and line feed when ReturnSendsLineFeed() is true,
// otherwise a carriage return alone.
void ProgramParts::SetMenuInForce() {
  program_.menus.ShowMenuInForce();
  program_.port.SendCallString(program_.keys.ReturnSendsLineFeed() ? "\r\n" : "\r");
}

void ProgramParts::SendToHost(std::uint8_t byte) { program_.port.WriteChar(byte); }
void ProgramParts::HandlePortEvents() {
  // The IPC channel's events share the window's event queue with the line's.
  while (const std::optional<PortEvent> event = program_.window.TakeEventOf(kIpcEventMessage)) {
    program_.ipcServer.HandleEvent(event->wparam);
  }
  program_.ipcServer.ServiceIfDue();
  program_.port.DoUser();
}
void ProgramParts::ServiceLine() { program_.port.ServiceLine(); }
void ProgramParts::ClosePort() { program_.port.Close(); }
void ProgramParts::EndSession() { program_.session.endSession = true; }

void ProgramParts::MarkStatusLine() { program_.statusLine.MarkStatusLine(); }
void ProgramParts::RedrawStatusLineIfMarked() { program_.statusLine.RedrawIfMarked(); }

std::string ProgramParts::PortName() const { return program_.port.LineName(); }
ConnectionMode ProgramParts::Mode() const { return program_.port.Mode(); }
bool ProgramParts::IsConnected() const { return program_.port.IsConnected(); }
bool ProgramParts::DumpOn() const { return program_.port.DumpOn(); }

StatusModes ProgramParts::Modes() const {
  return EmulationStatusModes(program_.receive.emulation());
}

void ProgramParts::ResetEmulation() { program_.receive.emulation().ResetEmulation(); }
void ProgramParts::TerminalTypeInForce(const TerminalProfile& profile) {
  program_.painter.SetDisplayRules(profile.display);
  program_.keyboard.ctrlKeys = profile.display.ctrlKeys;
  program_.keyboard.modifiedKeys = profile.display.modifiedKeys;
  program_.window.markPastes = profile.display.marksPastes;
  program_.window.sizeFollowsWindow = profile.display.sizeFollowsWindow;
}

void ProgramParts::ReceiveStep() { program_.receive.ReceiveStep(); }
int ProgramParts::ReceivedPending() { return program_.receive.receivedPending; }
void ProgramParts::ClearReceivedPending() { program_.receive.receivedPending = 0; }

}  // namespace zel
