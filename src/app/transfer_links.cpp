#include "app/transfer_links.h"

#include "app/session_parts.h"
#include "comm/port_layer.h"
#include "emulation/status_line.h"
#include "terminal/screen_buffer.h"
#include "terminal/terminal_window.h"

namespace zel {

int ProgramTransferLinks::Available() {
  TakeEvents();
  return p_.port.Available();
}

void ProgramTransferLinks::TakeEvents() {
  // A read event tells the line that the host sent something, a write event that it has room.
  while (p_.window.EventsQueued() > 0) p_.session.HandlePortEvents();
}

int ProgramTransferLinks::ReadChar(std::uint8_t* byte) { return p_.port.ReadChar(byte); }

std::span<const std::uint8_t> ProgramTransferLinks::PeekRun() { return p_.port.PeekRun(); }

void ProgramTransferLinks::TakeRun(std::size_t count) { p_.port.TakeRun(count); }

void ProgramTransferLinks::WriteChar(std::uint8_t byte) { p_.port.WriteChar(byte); }

void ProgramTransferLinks::WriteBytes(std::span<const std::uint8_t> bytes) {
  p_.port.WriteString(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void ProgramTransferLinks::Flush() { p_.port.Flush(); }

void ProgramTransferLinks::StreamOutput(bool on) {
  p_.port.SetBulkSendBuffer(on ? kStreamSendBuffer : 0);
}

std::size_t ProgramTransferLinks::OutputQueued() const { return p_.port.OutputQueued(); }

bool ProgramTransferLinks::LineXon() const { return p_.lineSettings.lineXon != 0; }

bool ProgramTransferLinks::LineOpen() const { return p_.port.Mode() != ConnectionMode::Closed; }

void ProgramTransferLinks::ShowErrorWindow(const std::string& text, int ms) {
  p_.statusLine.ShowErrorWindow(text, ms);
}

void ProgramTransferLinks::SaveCursor() { cursor_ = p_.emulation.Cursor(); }

void ProgramTransferLinks::RestoreCursor() {
  p_.emulation.Screen().GotoXY(cursor_.column, cursor_.line);
}

void ProgramTransferLinks::WriteOnScreen(const std::string& text) {
  p_.emulation.Screen().WriteString(text);
}

}  // namespace zel
