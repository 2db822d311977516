#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "emulation/receive_links.h"
#include "script/action_links.h"
#include "script/host_files.h"
#include "script/script_engine.h"
#include "terminal/text_source.h"

namespace zel {

class Clock;
class DialogRunner;
class ExternalPrograms;
class KeyboardMapping;
class LineKeeper;
class ReceivePath;
class WindowSystem;

// The transfer option letters of a command, each the letter or a blank.
struct TransferOptions {
  char ack = ' ';      // A
  char hex = ' ';      // H
  char block = ' ';    // B (R and S imply it)
  char save = ' ';     // S
  char restore = ' ';  // R
  char xon = ' ';      // X
  char dbsl = ' ';     // D
  char noName = ' ';   // N: no file-name display
  bool fast = false;   // F
};

// One internal action command as parsed: kept after it ran, for the file transfer.
struct ParsedAction {
  static constexpr std::size_t kArgumentLength = 40;
  static constexpr std::size_t kRawArgumentLength = 255;
  static constexpr int kMaxNumbers = 9;

  char actionClass = 0;                  // ActionClass, upper case
  std::array<bool, 256> actionFlags{};   // ActionFlags: each character of the option part
  std::array<int, kMaxNumbers + 1> actionNumbers{};  // ActionNumbers[1..9]: one per digit
  int actionNumberCount = 0;             // ActionNumberCount
  std::string actionArgument;            // ActionArgument: converted, at most 40
  std::string actionRawArgument;         // ActionRawArgument: only "!" removed, at most 255
  TransferOptions transfer;

  bool Flag(char c) const { return actionFlags[static_cast<unsigned char>(c)]; }
  // ActionNumbers[index]; 0 for a number not given.
  int Number(int index) const {
    return index >= 1 && index <= actionNumberCount ? actionNumbers[static_cast<std::size_t>(index)]
                                                    : 0;
  }
};

// The command text after its "%": the class and the rest, parsed. The blank class keeps its
// rest for the action line it carries.
ParsedAction ParseActionCommand(std::string_view text);

// What the commands are built on.
struct ActionCommandsParts {
  ReceivePath& receive;      // the input the commands are read from, the emulation, the screen
  ScriptEngine& script;
  KeyboardMapping& keys;     // the key names of send texts
  ActionPort& port;
  ExternalPrograms& programs;
  DialogRunner& dialogs;     // the question before a host's program start
  WindowSystem& windows;     // beeps
  LineKeeper& keeper;        // kept lines (the receive path's line consumer)
  const Clock& clock;        // the pause before a host's upload
};

// The action-line dispatcher and the executor of the internal action commands.
//
// Safety: a command the host sent, and everything it leads to (a "%" with a blank class, a
// script command that translates into another command, the lines it queues, the scripts it
// starts, the on-strings it arms, the text it injects), is carried out as a host line. A host
// line that starts programs (class E) asks the user first (HOSTPROGRAM, naming the command;
// No unless the user picks Yes; No in an unattended run). A host never names the settings,
// keys, buttons, macros or recordings the user's session reads (M, L, and Q with a name, are
// refused; so is moving the window's view, SCREEN UP and DOWN), and a
// name it gives to read or write (A, AA, N, P, R, S, a script to run) must pass the
// HostFileRule and is taken in the host folder; the files it writes are opened with
// WriteRule::Confined. Its keep file is its own, beside the user's; it keeps to or copies to
// the clipboard only when the user allows it (LineKeeper::hostClipboard). Anything else is
// refused with a beep and a diagnostic line. The user's own scripts, buttons and keys are not
// restricted, except that they read no file the host wrote as keys or buttons.
class ActionCommands final : public ActionLink {
 public:
  static constexpr std::size_t kMaxActionLine = 255;
  static constexpr std::size_t kMaxMenuAction = 80;
  static constexpr int kUserMenus = 4;
  static constexpr int kUserMenuItems = 10;
  static constexpr int kFirstMenuCommand = 1601;
  static constexpr int kMenuHighlightMs = 200;
  static constexpr int kTransferWaitMs = 4000;
  static constexpr int kFastTransferWaitMs = 500;
  // Action lines carried out inside one another (a script command whose action line is a
  // script command again, ...); deeper ones are dropped.
  static constexpr int kMaxNesting = 8;
  // Script lines one action line may carry out as script commands, counting those of the
  // lines carried out inside it, their rests and the immediate lines.
  static constexpr int kMaxDirectLines = 100;
  static constexpr const char* kIllegalText = "Illeg % comm <";
  // The question before a host's program start, with the command line in its text lines.
  static constexpr const char* kHostProgramDialog = "HOSTPROGRAM";
  static constexpr int kFirstHostProgramLine = 501;
  static constexpr int kHostProgramLines = 4;

  explicit ActionCommands(const ActionCommandsParts& parts, const ActionLinks& links = {});
  ActionCommands(const ActionCommands&) = delete;
  ActionCommands& operator=(const ActionCommands&) = delete;

  void SetLinks(const ActionLinks& links);

  // --- ActionLink: the receive path's calls
  // A line from the script step or an on-string, with the origin the engine kept for it.
  void RunActionLine(const std::string& line) override;
  // The command that followed an ESC % marker, collected by the receive path; a host command
  // when the marker came from the line or from text injected for the host.
  void RunMarkedAction(const std::string& text, bool fromHost) override;
  // One of the program's own commands ("%" action lines), reached in the input.
  void RunInjectedCommand(const std::string& text, bool fromHost) override;
  // A marked command that never ended: a beep and a data-dump line.
  void DropMarkedAction(const std::string& text, bool fromHost) override;
  // The host's upload whose pause is over: it starts.
  std::optional<std::int64_t> DueAt() const override;
  void RunDue() override;

  // --- the other callers (keys, menus, dispatcher)
  void RunActionLine(const std::string& line, LineOrigin origin);
  // A command text with or without its leading "%".
  void RunActionCommand(const std::string& text, LineOrigin origin);

  // The command that ran last (the file transfer reads its options).
  const ParsedAction& LastAction() const { return parsed_; }

 private:
  // --- action lines
  void RunButton(const std::string& text, LineOrigin origin, bool beepWhenMissing);
  void RunScript(const std::string& nameAndArguments, LineOrigin origin);
  void SendText(std::string_view line, bool asReceived, LineOrigin origin);
  void SendKeyName(std::string_view name, bool asReceived, LineOrigin origin);
  void Inject(std::string_view text, LineOrigin origin);
  // A "%" action line into the input as one of the program's own commands.
  void InjectCommand(std::string_view line, LineOrigin origin);
  // Keys after those waiting for the host.
  void QueueKeys(std::string_view keys, LineOrigin origin);
  // A diagnostic line for what a host's line put into the input or the keys without room.
  void NoRoomForHost(std::string_view dropped);
  void RunScriptCommand(const std::string& line, LineOrigin origin);
  void RunDirectLine(const std::string& line, LineOrigin origin);

  // --- commands
  void Execute(std::string_view text, LineOrigin origin);
  void Dispatch(const ParsedAction& command, std::string_view rest, LineOrigin origin);
  // The name to use: the user's as given; the host's in the host folder when the HostFileRule
  // allows it, else nullopt (a refusal beeps and writes a diagnostic line).
  std::optional<std::string> FileFor(const ParsedAction& command, const std::string& name,
                                     LineOrigin origin, HostFileUse use);
  void Refuse(const ParsedAction& command, const std::string& name, HostFileVerdict verdict);
  // How a file a command writes is opened: confined for the host.
  static WriteRule WriteRuleFor(LineOrigin origin);
  bool Confirmed(const std::string& commandLine, LineOrigin origin);
  // The user's lines, and the host's while the user allows it; a refusal beeps and writes a
  // diagnostic line.
  bool ClipboardAllowed(const ParsedAction& command, LineOrigin origin);
  void Transfer(const ParsedAction& command, LineOrigin origin);
  void ButtonsAndMacros(const ParsedAction& command, LineOrigin origin);
  void EnableButtons(const ParsedAction& command, LineOrigin origin);
  void Picture(const ParsedAction& command, LineOrigin origin);
  void Recordings(const ParsedAction& command, LineOrigin origin);
  void ScreenView(const ParsedAction& command, LineOrigin origin);
  void Quit(const ParsedAction& command, LineOrigin origin);
  void Sound(const ParsedAction& command, LineOrigin origin);
  void Programs(const ParsedAction& command, LineOrigin origin);
  void UserMenus(const ParsedAction& command, LineOrigin origin);
  void MenuItem(const ParsedAction& command, int menu, LineOrigin origin);
  void KeepLines(const ParsedAction& command, LineOrigin origin);
  void ClearScreen();
  void Waits(const ParsedAction& command, LineOrigin origin);
  void TimeOfDayWait(const std::string& argument);
  void OnStringWait(const std::string& argument, LineOrigin origin);
  void StringWait(const std::string& text);
  void Illegal(const ParsedAction& command);

  ReceivePath& receive_;
  ScriptEngine& script_;
  KeyboardMapping& keys_;
  ActionPort& port_;
  ExternalPrograms& programs_;
  DialogRunner& dialogs_;
  WindowSystem& windows_;
  LineKeeper& keeper_;
  const Clock& clock_;

  ActionSession defaultSession_;
  UserMenuTarget defaultMenus_;
  ActionButtons defaultButtons_;
  ActionMacros defaultMacros_;
  ActionRecordings defaultRecordings_;
  ActionView defaultView_;
  ActionPicture defaultPicture_;
  ActionSettings defaultSettings_;
  ActionTransfer defaultTransfer_;
  HostFileRule defaultHostFiles_;
  ActionLinks links_;

  ParsedAction parsed_;
  // An upload the host asked for, waiting for the end of its pause (due).
  struct PendingUpload {
    ParsedAction command;
    std::int64_t due = 0;
  };
  std::optional<PendingUpload> upload_;
  int lastMenuCommand_ = kFirstMenuCommand - 1;
  int nesting_ = 0;
  int directLinesLeft_ = kMaxDirectLines;
  // The injected input may hold text put there for the host: a command read from it counts
  // as the host's until the injected input has run empty.
  bool hostInjected_ = false;
};

}  // namespace zel
