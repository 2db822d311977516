#pragma once

#include "app/session_parts.h"
#include "comm/port_interfaces.h"
#include "emulation/receive_links.h"
#include "emulation/status_line.h"
#include "script/action_links.h"
#include "script/script_engine.h"

namespace zel {

class Program;
struct CommandLineAction;

// The spine's calls into the program's modules. Steps whose module is not built yet are
// plain no-ops here, and only here; docs/ARCHITECTURE.md lists them.
class ProgramParts final : public SessionParts,
                           public SessionLink,
                           public PortListener,
                           public StatusPortView,
                           public StatusEmulationView,
                           public StatusSessionView,
                           public ScriptSession,
                           public ActionSession {
 public:
  explicit ProgramParts(Program& program) : program_(program) {}

  void InitialiseWindowModule() override;
  void ReleaseSessionResources() override;

  void SetSessionDefaults() override;
  void SetPortDefaults() override;
  void ParseCommandLine(int pass) override;
  void LoadMenus() override;
  void ResetMacrosAndPendingKeys() override;
  void InitialiseNationalTables() override;
  std::string ChooseSettingsFile() override;
  bool SettingsFileInUse(const std::string& name) override;
  SettingsReadResult ReadSettingsFile(const std::string& path, std::string* problem) override;
  void ResetEmulation() override;
  bool OpenPort(bool askForLine) override;
  void MarkStatusLine() override;
  void UpdateMenuStates() override;
  void LoadRequestedTables() override;
  void LoadRequestedPictureAndButtons() override;
  void SetMenuInForce() override;
  void DialRequestedNumber() override {}
  void StartRequestedScriptAndArguments() override;
  void StartScrollBack() override;
  void StartInitialScript() override;

  void RedrawStatusLineIfMarked() override;
  void UpdateEditMenuIfNeeded() override;
  void SendLineBreakIfRequested() override {}
  bool PendingKeyAvailable() override;
  std::uint8_t TakePendingKey() override;
  bool TakeScriptWaitFlag() override { return false; }
  bool ScriptRunningOrWaiting() override;
  void StopScriptAndWaits() override;
  void RecordMacroKey(std::uint8_t key) override;
  std::uint8_t TranslateKey(std::uint8_t key) override;
  void TypedChar(std::uint8_t key) override;
  void ExtendedKey(std::uint8_t code, std::uint8_t modifiers) override;
  void AltKey(std::uint8_t letter, bool fromKeyboard) override;
  void SendToHost(std::uint8_t byte) override;
  void ExecuteCommand(int id) override;
  void HandleQueuedClick(std::uint32_t entry) override;
  void ExecuteScriptLine(const std::string& line) override { QueueScriptCommand(line); }
  void HandlePortEvents() override;
  void ReceiveStep() override;
  int ReceivedPending() override;
  void ClearReceivedPending() override;
  void ServiceLine() override;

  void ClosePort() override;
  void CloseSessionFiles() override;
  void ClosePrinter() override;
  void SaveButtonsIfChanged() override;
  void SaveArguments() override;
  void WriteSettingsFile(const std::string& name) override;
  void FinalCleanup() override;

  // The settings-file commands of the menu.
  void OpenSettingsCommand();
  void SaveSettingsCommand();
  void SaveSettingsAsCommand();
  // A script command line for the script engine's queue.
  void QueueScriptCommand(const std::string& line, LineOrigin origin = LineOrigin::User);

  // SessionLink: what the receive path tells the rest of the program. The menu's checks follow
  // the host's switches at the next pass of the main cycle (UpdateEditMenuIfNeeded): a host
  // that switches a thousand times a pass costs one update of the menus.
  void RefreshMenuChecks() override { menuChecksOwed_ = true; }
  int StatusDirection() const override;
  void TerminalTypeInForce(const TerminalProfile& profile) override;
  void RefreshStatusLine() override { MarkStatusLine(); }
  // PortListener: the line is gone for good, or its state changed. ScriptSession: an
  // unattended script stopped on an error.
  void EndSession() override;
  void StatusLineChanged() override { MarkStatusLine(); }

  // What the status line reads of the line and the emulation.
  std::string PortName() const override;
  ConnectionMode Mode() const override;
  bool IsConnected() const override;
  bool DumpOn() const override;
  StatusModes Modes() const override;

  // What the status line reads of the script engine.
  bool ScriptRunning() const override;
  bool StringWaiting() const override;
  std::int64_t WaitUntil() const override;
  std::int64_t TimeStampNow() const override;
  int OnStringCount() const override;
  std::string SettingsFileName() const override;

  // ScriptSession: what the script engine tells the rest of the program.
  void UpdateScriptMenus() override { UpdateMenuStates(); }
  void SetMatchCheckDue(int value) override;

  // ActionSession: what the action commands ask of the session.
  void EndSession(const std::string& restartSettingsFile) override;
  void PumpWait(int milliseconds) override;
  void ClearPendingKeys() override;
  void RestartIdleCounter() override;
  void DiagnosticLine(const std::string& text) override;

 private:
  void EndWithOutput(const std::vector<std::string>& lines, bool toStdout, int status);
  void RunCommandLineAction(const CommandLineAction& action);

  Program& program_;
  bool firstPassDone_ = false;  // DIR, DUMP and DOSCRIPT act once per program start
  bool selectionShown_ = false;  // the selection state the Edit menu last showed
  bool menuChecksOwed_ = false;  // the host changed what the menu's checks show
};

}  // namespace zel
