#include "app/script_command_session.h"

#include "app/program_object.h"

namespace zel {

bool PortReceivedData::Seen(std::uint8_t byte) const { return port_.ReceivedSeen(byte); }
std::uint32_t PortReceivedData::Count() const { return port_.ReceivedCount(); }
void PortReceivedData::ResetCount() { port_.ResetReceivedCount(); }

std::string ProgramScriptSession::TerminalId() const {
  return std::string(program_.receive.emulation().Profile().sendId);
}
int ProgramScriptSession::BlockState() const {
  return program_.receive.emulation().state.blockState;
}
int ProgramScriptSession::TerminalColumns() const { return program_.screen.TerminalColumns(); }
int ProgramScriptSession::TerminalLines() const { return program_.screen.TerminalLines(); }
int ProgramScriptSession::CursorLine() const { return program_.screen.WhereY(); }
void ProgramScriptSession::MoveCursor(int column, int line) {
  // Text still held back belongs where the cursor was.
  program_.receive.emulation().FlushAll();
  program_.screen.GotoXY(column, line);
}
void ProgramScriptSession::ClearReceivedFlags() { program_.port.ClearReceivedSeen(); }
bool ProgramScriptSession::HostMayUseClipboard() const { return program_.keeper.hostClipboard; }

void ProgramScriptSession::Paste(bool addLineFeeds) {
  program_.selection.PasteClipboard(addLineFeeds);
}
void ProgramScriptSession::Select(int column1, int column2, int line1, int line2) {
  program_.selection.SetSelection(column1, column2, line1, line2);
}
void ProgramScriptSession::Deselect() { program_.selection.CancelSelection(); }
void ProgramScriptSession::ShowWindow(ShowState state) { program_.platform.windows.Show(state); }
void ProgramScriptSession::ScrollBack(ScrollBackRequest request) {
  switch (request) {
    case ScrollBackRequest::Show: program_.scrollBack.Show(); break;
    case ScrollBackRequest::Hide: program_.scrollBack.Hide(); break;
    case ScrollBackRequest::Close: program_.scrollBack.Close(); break;
  }
}
void ProgramScriptSession::OpenPhonebook(const std::string& file) {
  program_.phonebook.OpenNamed(file);
}
void ProgramScriptSession::ClearPicture(LineOrigin origin) {
  if (origin == LineOrigin::User) {
    program_.picture.Remove();
  } else if (program_.picture.HasPicture()) {
    program_.picture.ReleasePicture();
    program_.picture.SetPictureName({}, LineOrigin::Host);
    program_.picture.Relayout();
  }
}
void ProgramScriptSession::DdeOpen(const std::string& service, const std::string& topic,
                                   const std::string& application) {
  program_.ipcClient.OpenLink(service, topic, application);
}
void ProgramScriptSession::DdeClose() { program_.ipcClient.CloseLink(); }
void ProgramScriptSession::DdeSend(const std::string& text) { program_.ipcClient.SendData(text); }
void ProgramScriptSession::ErrorBox(const std::string& text) { program_.statusLine.ErrorBox(text); }
void ProgramScriptSession::InfoBox(const std::string& text) { program_.statusLine.InfoBox(text); }
void ProgramScriptSession::PumpWait(int milliseconds) { program_.window.PumpWait(milliseconds); }
void ProgramScriptSession::DiagnosticLine(const std::string& text) {
  program_.port.DumpEventLine(text);
}

}  // namespace zel
