#pragma once

#include <string>

#include "script/script_commands.h"
#include "script/script_conditions.h"

namespace zel {

class PortLayer;
class Program;

// The port layer's received-character flags and count, as the conditions read them.
class PortReceivedData final : public ReceivedData {
 public:
  explicit PortReceivedData(PortLayer& port) : port_(port) {}
  bool Seen(std::uint8_t byte) const override;
  std::uint32_t Count() const override;
  void ResetCount() override;

 private:
  PortLayer& port_;
};

// The script commands that act at once, carried out on the program's parts.
class ProgramScriptSession final : public ScriptCommandSession {
 public:
  explicit ProgramScriptSession(Program& program) : program_(program) {}

  std::string TerminalId() const override;
  int BlockState() const override;
  int TerminalColumns() const override;
  int TerminalLines() const override;
  int CursorLine() const override;
  void MoveCursor(int column, int line) override;
  void ClearReceivedFlags() override;
  void Paste(bool addLineFeeds) override;
  bool HostMayUseClipboard() const override;
  void Select(int column1, int column2, int line1, int line2) override;
  void Deselect() override;
  void ShowWindow(ShowState state) override;
  void ScrollBack(ScrollBackRequest request) override;
  void OpenPhonebook(const std::string& file) override;
  void ClearPicture(LineOrigin origin) override;
  void DdeOpen(const std::string& service, const std::string& topic,
               const std::string& application) override;
  void DdeClose() override;
  void DdeSend(const std::string& text) override;
  void ErrorBox(const std::string& text) override;
  void InfoBox(const std::string& text) override;
  void PumpWait(int milliseconds) override;
  void DiagnosticLine(const std::string& text) override;

 private:
  Program& program_;
};

}  // namespace zel
