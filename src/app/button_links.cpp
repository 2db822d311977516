#include "app/button_links.h"

#include "app/command_dispatch.h"
#include "app/script_form.h"
#include "emulation/status_line.h"
#include "script/script_engine.h"
#include "terminal/appearance_commands.h"
#include "terminal/colour_slots.h"
#include "terminal/mouse_selection.h"
#include "terminal/painter.h"
#include "terminal/screen_buffer.h"
#include "terminal/terminal_window.h"

namespace zel {

CellGrid ProgramButtonLinks::Grid() const {
  return CellGrid{Point{p_.painter.CellToPixelX(1), p_.painter.CellToPixelY(1)},
                  Size{p_.window.CharWidth(), p_.window.CharHeight()}};
}

ButtonsFileGeometry ProgramButtonLinks::FileGeometry() const {
  ButtonsFileGeometry geometry;
  geometry.terminalLines = p_.screen.TerminalLines();
  geometry.bufferColumns = p_.screen.BufferColumns();
  geometry.bufferRows = p_.screen.BufferRows();
  const Margins& margins = p_.window.margins;
  const int width = p_.window.CharWidth();
  const int height = p_.window.CharHeight();
  geometry.leftMargin = margins.left / width;
  geometry.topMargin = margins.top / height;
  geometry.rightMargin = margins.right / width;
  geometry.bottomMargin = margins.bottom / height;
  return geometry;
}

ButtonLook ProgramButtonLinks::Look(Rgb colour) {
  ButtonLook look;
  look.font = Painter::ButtonFontRequest(p_.painter.ButtonFont());
  const int slot = p_.colours.FindOrAddColour(colour);
  look.face = slot != 0 ? p_.colours.ColourOf(slot) : ButtonDef::kDefaultColour;
  look.textPen = p_.colours.RoleColour(ColourSlots::kText);
  look.borderText = p_.colours.RoleColour(ColourSlots::kBorderText);
  return look;
}

void ProgramButtonLinks::Beep() { p_.window.Beep(); }
void ProgramButtonLinks::PumpWait(int milliseconds) { p_.window.PumpWait(milliseconds); }

void ProgramButtonLinks::ShowArrangeCursor(bool arranging) {
  p_.window.SetMouseCursor(arranging ? MouseCursor::Cross : MouseCursor::Arrow);
}

void ProgramButtonLinks::QueueScriptLine(const std::string& line, bool fromHost) {
  p_.script.QueueScriptCommand(line, fromHost ? LineOrigin::Host : LineOrigin::User);
}

std::optional<CellRect> ProgramButtonLinks::Selection() const {
  const std::optional<Rect> selection = p_.selection.GetSelectionRect();
  if (!selection) return std::nullopt;
  return CellsOfSelection(*selection);
}

void ProgramButtonLinks::CancelSelection() { p_.selection.CancelSelection(); }

void ProgramButtonLinks::ButtonsChangedShown() {
  p_.statusLine.MarkStatusLine();
  p_.commands.UpdateMenuStates();
}

std::optional<std::vector<std::string>> ProgramButtonLinks::EditScript(
    const std::vector<std::string>& lines) {
  return p_.scriptEditor.EditLines(lines);
}

std::optional<Rgb> ProgramButtonLinks::ChooseColour(Rgb current) {
  const int picked = p_.appearance.PickSlot(p_.colours.FindOrAddColour(current));
  if (picked == 0) return std::nullopt;
  return p_.colours.ColourOf(picked);
}

}  // namespace zel
