#pragma once

#include <cstdint>
#include <string>

namespace zel {

// Unusable: the file exists but cannot be a settings file (a folder, a FIFO, too large, not
// readable, not a settings file); it is left as it is.
enum class SettingsReadResult { Read, NotFound, InUse, Unusable };

// The calls the start-up sequence, the main cycle and the shutdown make into the other
// parts of the program, in the order the spine makes them. The program's implementation
// forwards each to the module that owns it; tests drive the spine with a recording fake.
class SessionParts {
 public:
  virtual ~SessionParts() = default;

  // Outer loop.
  virtual void InitialiseWindowModule() = 0;  // colour slots and fonts
  virtual void ReleaseSessionResources() = 0;  // sound, drawing, dialogs, printer fonts, picture

  // Start-up of a session.
  virtual void SetSessionDefaults() = 0;
  virtual void SetPortDefaults() = 0;
  virtual void ParseCommandLine(int pass) = 0;
  virtual void LoadMenus() = 0;
  virtual void ResetMacrosAndPendingKeys() = 0;
  virtual void InitialiseNationalTables() = 0;
  // The settings chooser; an empty name means the user left it.
  virtual std::string ChooseSettingsFile() = 0;
  virtual bool SettingsFileInUse(const std::string& name) = 0;
  // problem: why the file is Unusable, in words.
  virtual SettingsReadResult ReadSettingsFile(const std::string& path, std::string* problem) = 0;
  virtual void ResetEmulation() = 0;
  // false when the line cannot be opened and the user gives up; askForLine: the line is asked
  // for before the first try.
  virtual bool OpenPort(bool askForLine) = 0;
  virtual void MarkStatusLine() = 0;
  virtual void UpdateMenuStates() = 0;
  virtual void LoadRequestedTables() = 0;
  virtual void LoadRequestedPictureAndButtons() = 0;
  virtual void SetMenuInForce() = 0;
  virtual void DialRequestedNumber() = 0;
  virtual void StartRequestedScriptAndArguments() = 0;
  virtual void StartScrollBack() = 0;
  virtual void StartInitialScript() = 0;

  // Main cycle.
  virtual void RedrawStatusLineIfMarked() = 0;
  virtual void UpdateEditMenuIfNeeded() = 0;
  virtual void SendLineBreakIfRequested() = 0;
  virtual bool PendingKeyAvailable() = 0;  // the pending-keys text has a released byte
  virtual std::uint8_t TakePendingKey() = 0;
  virtual bool TakeScriptWaitFlag() = 0;  // true when it was set; clears it
  virtual bool ScriptRunningOrWaiting() = 0;
  virtual void StopScriptAndWaits() = 0;
  virtual void RecordMacroKey(std::uint8_t key) = 0;
  virtual std::uint8_t TranslateKey(std::uint8_t key) = 0;  // key translation table
  virtual void TypedChar(std::uint8_t key) = 0;
  // modifiers: kModifierShift, kModifierAlt and kModifierCtrl of a modified key; 0: none.
  virtual void ExtendedKey(std::uint8_t code, std::uint8_t modifiers) = 0;
  // fromKeyboard: typed, not taken from the pending keys (which may hold a host's text).
  virtual void AltKey(std::uint8_t letter, bool fromKeyboard) = 0;
  virtual void SendToHost(std::uint8_t byte) = 0;
  virtual void ExecuteCommand(int command) = 0;
  virtual void HandleQueuedClick(std::uint32_t entry) = 0;
  virtual void ExecuteScriptLine(const std::string& line) = 0;
  virtual void HandlePortEvents() = 0;
  virtual void ReceiveStep() = 0;
  virtual int ReceivedPending() = 0;
  virtual void ClearReceivedPending() = 0;
  virtual void ServiceLine() = 0;

  // Shutdown of a session.
  virtual void ClosePort() = 0;
  virtual void CloseSessionFiles() = 0;  // keep file, collected lines, script text file
  virtual void ClosePrinter() = 0;
  virtual void SaveButtonsIfChanged() = 0;
  virtual void SaveArguments() = 0;
  virtual void WriteSettingsFile(const std::string& path) = 0;
  virtual void FinalCleanup() = 0;  // buttons, menus, fonts, network library
};

}  // namespace zel
