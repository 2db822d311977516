#pragma once

#include <string>

#include "app/session_parts.h"

namespace zel::test {

// Every call of the spine does nothing; a test overrides the ones it watches.
class NullSessionParts : public SessionParts {
 public:
  void InitialiseWindowModule() override {}
  void ReleaseSessionResources() override {}
  void SetSessionDefaults() override {}
  void SetPortDefaults() override {}
  void ParseCommandLine(int) override {}
  void LoadMenus() override {}
  void ResetMacrosAndPendingKeys() override {}
  void InitialiseNationalTables() override {}
  std::string ChooseSettingsFile() override { return {}; }
  bool SettingsFileInUse(const std::string&) override { return false; }
  SettingsReadResult ReadSettingsFile(const std::string&, std::string*) override {
    return SettingsReadResult::NotFound;
  }
  void ResetEmulation() override {}
  bool OpenPort(bool) override { return true; }
  void MarkStatusLine() override {}
  void UpdateMenuStates() override {}
  void LoadRequestedTables() override {}
  void LoadRequestedPictureAndButtons() override {}
  void SetMenuInForce() override {}
  void DialRequestedNumber() override {}
  void StartRequestedScriptAndArguments() override {}
  void StartScrollBack() override {}
  void StartInitialScript() override {}
  void RedrawStatusLineIfMarked() override {}
  void UpdateEditMenuIfNeeded() override {}
  void SendLineBreakIfRequested() override {}
  bool PendingKeyAvailable() override { return false; }
  std::uint8_t TakePendingKey() override { return 0; }
  bool TakeScriptWaitFlag() override { return false; }
  bool ScriptRunningOrWaiting() override { return false; }
  void StopScriptAndWaits() override {}
  void RecordMacroKey(std::uint8_t) override {}
  std::uint8_t TranslateKey(std::uint8_t key) override { return key; }
  void TypedChar(std::uint8_t) override {}
  void ExtendedKey(std::uint8_t, std::uint8_t) override {}
  void AltKey(std::uint8_t, bool) override {}
  void SendToHost(std::uint8_t) override {}
  void ExecuteCommand(int) override {}
  void HandleQueuedClick(std::uint32_t) override {}
  void ExecuteScriptLine(const std::string&) override {}
  void HandlePortEvents() override {}
  void ReceiveStep() override {}
  int ReceivedPending() override { return 0; }
  void ClearReceivedPending() override {}
  void ServiceLine() override {}
  void ClosePort() override {}
  void CloseSessionFiles() override {}
  void ClosePrinter() override {}
  void SaveButtonsIfChanged() override {}
  void SaveArguments() override {}
  void WriteSettingsFile(const std::string&) override {}
  void FinalCleanup() override {}
};

}  // namespace zel::test
