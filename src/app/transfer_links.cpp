#include "app/transfer_links.h"

#include "app/session_parts.h"
#include "comm/port_layer.h"
#include "emulation/status_line.h"
#include "terminal/screen_buffer.h"
#include "terminal/terminal_window.h"

namespace zel {

int ProgramTransferLinks::Available() {
  // The read events tell the line that the host sent something.
  while (p_.window.EventsQueued() > 0) p_.session.HandlePortEvents();
  return p_.port.Available();
}

int ProgramTransferLinks::ReadChar(std::uint8_t* byte) { return p_.port.ReadChar(byte); }

void ProgramTransferLinks::WriteChar(std::uint8_t byte) { p_.port.WriteChar(byte); }

void ProgramTransferLinks::Flush() { p_.port.Flush(); }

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
