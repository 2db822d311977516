#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "comm/port_types.h"

namespace zel {

class ColourSlots;
class Dialogs;
class Emulation;
class ScreenBuffer;
class TerminalWindow;

// What the status line reads of the line. The defaults answer "no line": name "????", closed.
class StatusPortView {
 public:
  virtual ~StatusPortView() = default;
  // The name of CurrentPort: "NET ", "Com1".."Com4" or "????".
  virtual std::string PortName() const { return "????"; }
  virtual ConnectionMode Mode() const { return ConnectionMode::Closed; }
  virtual bool IsConnected() const { return false; }
  virtual bool DumpOn() const { return false; }
};

// What the status line and the title show of the terminal type in force.
struct StatusModes {
  std::string titleLabel;  // the type's label in the title ("Vt100:"); empty for none
  // The family's modes after the common pieces (the VIP7800's mode words, the 5250's
  // indicators); empty for the others.
  std::string modeWords;
};

// The title label of the type in force and its family's mode words.
StatusModes EmulationStatusModes(const Emulation& emulation);

// What the status line reads of the emulation. The defaults: no terminal, nothing on.
class StatusEmulationView {
 public:
  virtual ~StatusEmulationView() = default;
  virtual StatusModes Modes() const { return {}; }
  // Hides the caret; the receive path shows it again 200 ms after the last output.
  virtual void HideCaret() {}
};

// What the status line shows of the script waits and on-strings and the settings file. The
// defaults answer "not active".
class StatusSessionView {
 public:
  static constexpr const char* kDefaultSettingsFile = "ZelDeflt.zel";

  virtual ~StatusSessionView() = default;
  virtual bool ScriptRunning() const { return false; }
  virtual bool StringWaiting() const { return false; }
  // WaitUntil, in seconds on the TimeStamp scale; 0 when no time wait runs.
  virtual std::int64_t WaitUntil() const { return 0; }
  // TimeStampNow on the same scale.
  virtual std::int64_t TimeStampNow() const { return 0; }
  virtual int OnStringCount() const { return 0; }
  virtual std::string SettingsFileName() const { return kDefaultSettingsFile; }
};

// What it shows of the keyboard macros: "Macro on" while one is recorded, else "Exec macro"
// while keys wait to be typed. The defaults: neither.
class StatusMacrosView {
 public:
  virtual ~StatusMacrosView() = default;
  virtual bool MacroRecording() const { return false; }
  // PendingKeys is not empty.
  virtual bool PendingKeysWaiting() const { return false; }
};

// What it shows of the on-screen buttons: "# " while one exists. The default: none.
class StatusButtonsView {
 public:
  virtual ~StatusButtonsView() = default;
  virtual bool ButtonsExist() const { return false; }
};

// The views the status line reads; null members stand for the defaults.
struct StatusLineViews {
  StatusPortView* port = nullptr;
  StatusEmulationView* emulation = nullptr;
  StatusSessionView* session = nullptr;
  StatusMacrosView* macros = nullptr;
  StatusButtonsView* buttons = nullptr;
};

// The wait piece: eight characters, blanks when neither a string wait nor a time wait runs.
std::string StatusWaitText(bool stringWaiting, std::int64_t waitUntil, std::int64_t now);
// "Zel for Win32 ", the terminal label and, unless it is the default file (in any folder),
// the settings file name; at most 80 characters.
std::string WindowTitleText(std::string_view titleLabel, const std::string& settingsFile);

// The status line below the terminal area (line TerminalLines + 2), the window title, and the
// small message windows: the error and information boxes and the error window.
class StatusLine {
 public:
  static constexpr std::uint8_t kStatusAttr = 0x82;
  static constexpr std::size_t kMaxMessage = 80;
  static constexpr int kBeepPauseMs = 100;
  static constexpr const char* kErrorWindowCaption = "Error ocurred";

  StatusLine(ScreenBuffer& screen, TerminalWindow& window, Dialogs& dialogs, ColourSlots& colours);
  StatusLine(const StatusLine&) = delete;
  StatusLine& operator=(const StatusLine&) = delete;

  void SetViews(const StatusLineViews& views);

  // StatusDirty: everything that changes what is shown marks the line.
  void MarkStatusLine() { dirty_ = true; }
  bool Marked() const { return dirty_; }
  // Each pass of the main cycle: draws the line when marked.
  void RedrawIfMarked();

  void DrawStatusLine();
  void UpdateWindowTitle(const std::string& settingsFileName);

  // A beep, then a message box with the text (at most 80 characters).
  void ErrorBox(const std::string& text);
  void InfoBox(const std::string& text);

  // Two short beeps, then the error window ("Error ocurred") with the text (at most 80
  // characters) for `milliseconds`, window messages handled meanwhile, then hidden.
  void ShowErrorWindow(const std::string& text, int milliseconds);

 private:
  void ShowBox(const char* caption, const std::string& text, bool warning);
  // Writes a piece at the cursor, clipped before the last column: a write there would wrap
  // and scroll the terminal lines.
  void Put(const std::string& piece);
  bool PortOpen() const;

  ScreenBuffer& screen_;
  TerminalWindow& window_;
  Dialogs& dialogs_;
  ColourSlots& colours_;

  StatusPortView nullPort_;
  StatusEmulationView nullEmulation_;
  StatusSessionView nullSession_;
  StatusMacrosView nullMacros_;
  StatusPortView* port_ = &nullPort_;
  StatusEmulationView* emulation_ = &nullEmulation_;
  StatusSessionView* session_ = &nullSession_;
  StatusMacrosView* macros_ = &nullMacros_;
  StatusButtonsView nullButtons_;
  StatusButtonsView* buttons_ = &nullButtons_;

  bool dirty_ = false;
};

}  // namespace zel
