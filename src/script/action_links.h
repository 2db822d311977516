#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "script/script_engine.h"
#include "terminal/text_source.h"

namespace zel {

class HostFileRule;
struct ParsedAction;

// What the action commands need of the port layer: the injected input, the pending keys with
// their collect switch, a byte to the host and the hang-up. PortActionPort binds it to the
// port layer; tests use an in-memory one. What the user puts there is kept whole; what a host's
// line puts there is bounded (the calls say how many bytes found no room).
class ActionPort {
 public:
  virtual ~ActionPort() = default;
  // Port_InjectInput: text that reads back as if the host had sent it; returns the bytes
  // dropped.
  virtual std::size_t InjectInput(std::string_view text, LineOrigin origin) = 0;
  // One of the program's own action commands (the text after its "%"), carried out where it
  // stands in the input, never by a parser; false when a host's found no room.
  virtual bool InjectCommand(std::string_view text, LineOrigin origin) = 0;
  virtual bool InjectedInputEmpty() const = 0;
  // PendingKeys: keystrokes waiting for the keyboard path, taken out whole, and put back.
  virtual std::string TakePendingKeys() = 0;
  virtual void SetPendingKeys(std::string text) = 0;
  // Returns the bytes dropped.
  virtual std::size_t AppendPendingKeys(std::string_view text, LineOrigin origin) = 0;
  // CollectOutput: while on, a byte written to the host is appended to PendingKeys instead.
  virtual bool CollectOutput() const = 0;
  virtual void SetCollectOutput(bool on) = 0;
  // Port_WriteChar.
  virtual void WriteChar(std::uint8_t byte) = 0;
  // Port_Hangup: false when it failed.
  virtual bool Hangup() = 0;
};

// The session around the commands. The defaults do nothing.
class ActionSession {
 public:
  virtual ~ActionSession() = default;
  // EndSession with the extended-key code 16; a name not empty becomes RestartSettingsFile,
  // the settings file of the next session.
  virtual void EndSession(const std::string& /*restartSettingsFile*/) {}
  // PumpWait: the window's messages handled for this long.
  virtual void PumpWait(int /*milliseconds*/) {}
  virtual void RefreshStatusLine() {}
  // The menu check marks brought up to date (the kept-lines items follow LineKeeper).
  virtual void RefreshMenuChecks() {}
  // IdleCounter of the receive path set to 1, so that its idle checks start over.
  virtual void RestartIdleCounter() {}
  // One line for the diagnostic log (the data dump when it is on): unknown commands and
  // refused host file names.
  virtual void DiagnosticLine(const std::string& /*text*/) {}
};

// The user menus on the menu bar: menu n (1..4) at position n + 5, its popup numbered
// 1000 + 100 x n, up to 10 items (1-based) each bound to an action line. Every change redraws
// the menu bar. The defaults hold no menu.
class UserMenuTarget {
 public:
  virtual ~UserMenuTarget() = default;
  virtual bool MenuExists(int /*menu*/) const { return false; }
  virtual int ItemCount(int /*menu*/) const { return 0; }
  // A new popup appended to the menu bar with this title.
  virtual void CreateMenu(int /*menu*/, const std::string& /*title*/) {}
  // A new last item with its command number and action line (at most 80 characters). An item
  // the host added should queue its line as a host line when picked.
  virtual void AppendItem(int /*menu*/, int /*command*/, const std::string& /*text*/,
                          const std::string& /*actionLine*/, LineOrigin /*origin*/) {}
  virtual void EnableItem(int /*menu*/, int /*item*/, bool /*enabled*/) {}
  // The item and its action line go; the items after it move down one place.
  virtual void RemoveItem(int /*menu*/, int /*item*/) {}
  // The popup and every item in it.
  virtual void EnableMenu(int /*menu*/, bool /*enabled*/) {}
  // Every item (with its action line) and the popup removed; the later menus move up one
  // place in the table.
  virtual void RemoveMenu(int /*menu*/) {}
  // The menu's title on the menu bar drawn highlighted, or normally again.
  virtual void HighlightMenu(int /*menu*/, bool /*on*/) {}
};

// The script lines of an on-screen button, and whether they are a host's.
struct ButtonScript {
  std::vector<std::string> lines;
  bool fromHost = false;
};

// The on-screen buttons. The defaults know no button.
class ActionButtons {
 public:
  virtual ~ActionButtons() = default;
  // The first button whose text, its "&" marks aside and compared in upper case, is text;
  // nullopt when no button has it.
  virtual std::optional<ButtonScript> ButtonNamed(const std::string& /*text*/) {
    return std::nullopt;
  }
  // Reads a buttons file, replacing every button (running the at-load scripts) or adding to
  // them; an empty name with replace removes every button. (The user's commands only: a host
  // names no buttons file.)
  virtual void LoadButtonsFile(const std::string& /*name*/, bool /*add*/) {}
  virtual void SaveButtonsFile(const std::string& /*name*/, WriteRule /*rule*/) {}
  // ENABLE and DISABLE BUTTONS: the buttons of that text, or of that group, or every button
  // (a group without a name); a host's line reaches only the buttons of a file the host
  // wrote, never the user's.
  virtual void EnableButtons(const std::string& /*name*/, bool /*group*/, bool /*enable*/,
                             LineOrigin /*origin*/) {}
};

// Keyboard macros.
class ActionMacros {
 public:
  virtual ~ActionMacros() = default;
  // The keyboard-macro prefix name (at most 40 characters).
  virtual void SetMacroPrefix(const std::string& /*name*/) {}
  // KeysFileName = name, then PlayKeysFile: PendingKeys becomes the file's first line, or a
  // double beep when it cannot be opened.
  virtual void PlayKeysFile(const std::string& /*name*/) {}
};

// The recording of host data and its play-back (class L: PLAY, PLAY REPEAT, RECORD,
// CLEAR PLAY). The defaults do nothing.
class ActionRecordings {
 public:
  virtual ~ActionRecordings() = default;
  // An empty name: the record file "Play.fil".
  virtual void PlayBack(const std::string& /*name*/, bool /*repeat*/) {}
  virtual void Record(const std::string& /*name*/) {}
  virtual void StopRecordPlay() {}
};

// The terminal window's view over the lines it keeps (SCREEN UP, DOWN, HOME). The defaults
// do nothing.
class ActionView {
 public:
  virtual ~ActionView() = default;
  // A page towards the older lines (back) or the newer ones.
  virtual void ScrollViewPage(bool /*back*/) {}
  virtual void ViewToLive() {}
};

// The background picture.
class ActionPicture {
 public:
  virtual ~ActionPicture() = default;
  virtual bool HasPicture() const { return false; }
  virtual void ReleasePicture() {}
  // False when the picture cannot be loaded.
  virtual bool LoadPicture(const std::string& /*name*/) { return false; }
  // A host's name shows for the session; the settings keep the user's choice.
  virtual void SetPictureName(const std::string& /*name*/, LineOrigin /*origin*/) {}
  // The window laid out again.
  virtual void Relayout() {}
};

// The SET command: it reads the argument and the option letters of the command; a host's
// command goes through the host's rules.
class ActionSettings {
 public:
  virtual ~ActionSettings() = default;
  virtual void RunSetCommand(const ParsedAction& /*command*/, LineOrigin /*origin*/) {}
};

// The host file transfer: it reads the file name and the transfer options of the command.
class ActionTransfer {
 public:
  virtual ~ActionTransfer() = default;
  // origin: whose command it is (a host's transfer that cannot start tells the host).
  virtual void SendFile(const ParsedAction& /*command*/, LineOrigin /*origin*/) {}
  // The file is created with this rule: Confined for a name the host gave (it has passed the
  // HostFileRule), and only then is the host's half waiting for the transfer.
  virtual void ReceiveFile(const ParsedAction& /*command*/, WriteRule /*rule*/) {}
  // A host's %R or %S whose file name the host-file rule refused.
  virtual void Refused(const ParsedAction& /*command*/) {}
};

// The parts the commands reach besides their fixed ones; null members stand for the defaults.
struct ActionLinks {
  ActionSession* session = nullptr;
  UserMenuTarget* menus = nullptr;
  ActionButtons* buttons = nullptr;
  ActionMacros* macros = nullptr;
  ActionRecordings* recordings = nullptr;
  ActionView* view = nullptr;
  ActionPicture* picture = nullptr;
  ActionSettings* settings = nullptr;
  ActionTransfer* transfer = nullptr;
  // The rule for the host's file names, with the names in force.
  const HostFileRule* hostFiles = nullptr;
};

}  // namespace zel
