#include "emulation/status_line.h"

#include <algorithm>
#include <cctype>

#include "emulation/emulation.h"
#include "platform/dialogs.h"
#include "terminal/colour_slots.h"
#include "terminal/screen_buffer.h"
#include "terminal/terminal_window.h"

namespace zel {
namespace {

constexpr std::size_t kWaitWidth = 8;
constexpr std::size_t kMaxTitle = 80;
constexpr const char* kTitlePrefix = "Zel for Win32 ";

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  // The length test must come first: std::equal reads as many characters of b as a has and would
  // run past a shorter b.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // A plain char above 0x7F can be negative, which std::tolower does not accept.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

// Both times count in seconds. No wait gives eight blanks; a string wait without a time limit, or
// a time already reached, gives "*Wait*".
std::string StatusWaitText(bool stringWaiting, std::int64_t waitUntil, std::int64_t now) {
  if (!stringWaiting && waitUntil < 1) return std::string(kWaitWidth, ' ');
  std::string text = "*Wait*";
  if (waitUntil > now) {
    const std::int64_t r = waitUntil - now;
    // The limits include 60: 60 seconds left shows "*60", 61 shows "*1.1".
    if (r < 61) {
      text = "*" + std::to_string(r);
    } else {
      std::int64_t m = r / 60;
      const std::int64_t s = r % 60;
      // Parts are not padded with zeros: 3659 gives "*60.59", while 3725 gives m = 62, so h = 1, m
      // = 2 and "1:2.5".
      if (m < 61) {
        text = "*" + std::to_string(m) + "." + std::to_string(s);
      } else {
        const std::int64_t h = m / 60;
        m %= 60;
        text = std::to_string(h) + ":" + std::to_string(m) + "." + std::to_string(s);
      }
    }
  }
  // A very long wait is cut so that the pieces after it keep their columns.
  text.resize(kWaitWidth, ' ');
  return text;
}

std::string WindowTitleText(std::string_view titleLabel, const std::string& settingsFile) {
  std::string title = kTitlePrefix;
  title += titleLabel;
  // The name in use is a full path; the default file is told by its own name, wherever it is.
  const std::size_t slash = settingsFile.find_last_of('/');
  const std::string fileName =
      slash == std::string::npos ? settingsFile : settingsFile.substr(slash + 1);
  if (!SameIgnoringCase(fileName, StatusSessionView::kDefaultSettingsFile)) {
    title += ' ';
    title += settingsFile;
  }
  if (title.size() > kMaxTitle) title.resize(kMaxTitle);
  return title;
}

StatusModes EmulationStatusModes(const Emulation& emulation) {
  StatusModes modes;
  modes.titleLabel = emulation.Profile().titleLabel;
  emulation.Family().StatusWords(modes.modeWords);
  return modes;
}

StatusLine::StatusLine(ScreenBuffer& screen, TerminalWindow& window, Dialogs& dialogs,
                       ColourSlots& colours)
    : screen_(screen), window_(window), dialogs_(dialogs), colours_(colours) {}

void StatusLine::SetViews(const StatusLineViews& views) {
  port_ = views.port != nullptr ? views.port : &nullPort_;
  emulation_ = views.emulation != nullptr ? views.emulation : &nullEmulation_;
  session_ = views.session != nullptr ? views.session : &nullSession_;
  macros_ = views.macros != nullptr ? views.macros : &nullMacros_;
  buttons_ = views.buttons != nullptr ? views.buttons : &nullButtons_;
}

void StatusLine::RedrawIfMarked() {
  if (dirty_) DrawStatusLine();
}

bool StatusLine::PortOpen() const {
  switch (port_->Mode()) {
    case ConnectionMode::Serial: return true;
    case ConnectionMode::Telnet:
    case ConnectionMode::RawTcp:
    case ConnectionMode::Program: return port_->IsConnected();
    case ConnectionMode::Closed: break;
  }
  return false;
}

void StatusLine::Put(const std::string& piece) {
  // Columns count from 1, so the last one stays unwritten: with 80 columns and the cursor at 75,
  // five characters fit, in 75 to 79.
  const int room = screen_.TerminalColumns() - screen_.WhereX();
  if (room <= 0 || piece.empty()) return;
  screen_.WriteString(piece.substr(0, static_cast<std::size_t>(room)));
}

void StatusLine::DrawStatusLine() {
  dirty_ = false;
  emulation_->HideCaret();

  const int column = screen_.WhereX();
  const int line = screen_.WhereY() > screen_.TerminalLines() ? 1 : screen_.WhereY();
  const std::uint8_t attr = screen_.CurrentAttr();
  const std::uint16_t colour = screen_.CurrentColour();
  const int textSlot = colours_.RoleSlot(ColourSlots::kText);
  const int backSlot = colours_.RoleSlot(ColourSlots::kBack);
  screen_.SetCurrentAttr(kStatusAttr);
  screen_.SetCurrentColour(0);
  colours_.SetRole(ColourSlots::kText, colours_.RoleSlot(ColourSlots::kBorderText));
  colours_.SetRole(ColourSlots::kBack, colours_.RoleSlot(ColourSlots::kBorderBack));

  const StatusModes modes = emulation_->Modes();
  screen_.GotoXY(1, screen_.StatusLine());
  Put(port_->PortName() + " ");
  Put(PortOpen() ? "op " : "cl ");
  Put(buttons_->ButtonsExist() ? "# " : "  ");
  Put(port_->DumpOn() ? "Dump " : "     ");
  Put(StatusWaitText(session_->StringWaiting(), session_->WaitUntil(), session_->TimeStampNow()));
  Put(session_->ScriptRunning() ? "Script " : "       ");
  const int onStrings = session_->OnStringCount();
  Put(onStrings == 1 ? "Onstring  " : onStrings >= 2 ? "Onstrings " : std::string(10, ' '));
  Put(macros_->MacroRecording()       ? "Macro on   "
      : macros_->PendingKeysWaiting() ? "Exec macro "
                                      : std::string(11, ' '));
  Put(modes.modeWords);
  screen_.ClearToEndOfLine();
  UpdateWindowTitle(session_->SettingsFileName());

  colours_.SetRole(ColourSlots::kText, textSlot);
  colours_.SetRole(ColourSlots::kBack, backSlot);
  screen_.SetCurrentColour(colour);
  screen_.SetCurrentAttr(attr);
  screen_.GotoXY(column, line);
}

void StatusLine::UpdateWindowTitle(const std::string& settingsFileName) {
  const StatusModes modes = emulation_->Modes();
  const std::string title = WindowTitleText(modes.titleLabel, settingsFileName);
  if (title != window_.windowTitle) window_.SetTitle(title);
}

void StatusLine::ShowBox(const char* caption, const std::string& text, bool warning) {
  window_.Beep();
  MessageBoxRequest request;
  request.caption = caption;
  request.text = text.substr(0, kMaxMessage);
  request.icon = warning ? MessageIcon::Warning : MessageIcon::Information;
  dialogs_.ShowMessageBox(request);
}

void StatusLine::ErrorBox(const std::string& text) { ShowBox("Error", text, true); }

void StatusLine::InfoBox(const std::string& text) { ShowBox("Info", text, false); }

void StatusLine::ShowErrorWindow(const std::string& text, int milliseconds) {
  for (int beep = 0; beep < 2; ++beep) {
    window_.PumpWait(kBeepPauseMs);
    window_.Beep();
    window_.PumpWait(kBeepPauseMs);
  }
  dialogs_.ShowNotice(kErrorWindowCaption, text.substr(0, kMaxMessage));
  // The call returns only after the notice is hidden; a negative time counts as 0.
  window_.PumpWait(std::max(milliseconds, 0));
  dialogs_.HideNotice();
}

}  // namespace zel
