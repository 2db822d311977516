#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/command_dispatch.h"
#include "buttons/button_designer.h"
#include "buttons/buttons.h"
#include "app/command_file_names.h"
#include "app/emulation_telnet_terminal.h"
#include "app/line_failure.h"
#include "app/main_loop.h"
#include "app/menus.h"
#include "app/user_menus.h"
#include "app/port_dialogs.h"
#include "app/port_key_output.h"
#include "app/print_notices.h"
#include "app/program_parts.h"
#include "app/run_time_limit.h"
#include "comm/port_layer.h"
#include "comm/port_types.h"
#include "emulation/keyboard_mapping.h"
#include "emulation/receive_path.h"
#include "emulation/status_line.h"
#include "ipc/script_client.h"
#include "ipc/script_server.h"
#include "platform/platform.h"
#include "print/national_tables.h"
#include "print/printing.h"
#include "script/script_engine.h"
#include "script/script_commands.h"
#include "script/script_variables.h"
#include "script/script_arguments.h"
#include "app/script_form.h"
#include "app/settings_changes.h"
#include "app/settings_window.h"
#include "app/arguments_editor.h"
#include "app/button_links.h"
#include "app/script_command_session.h"
#include "app/session_tool_links.h"
#include "app/transfer_links.h"
#include "script/action_commands.h"
#include "script/host_files.h"
#include "script/line_keeper.h"
#include "script/port_action_port.h"
#include "tools/background_picture.h"
#include "tools/external_programs.h"
#include "tools/host_recording.h"
#include "tools/key_macros.h"
#include "tools/phonebook.h"
#include "tools/scroll_back.h"
#include "tools/scroll_back_window.h"
#include "transfer/file_transfer.h"
#include "settings/settings_file.h"
#include "settings/settings_record.h"
#include "terminal/appearance_commands.h"
#include "terminal/colour_slots.h"
#include "terminal/dialog_runner.h"
#include "terminal/host_writes.h"
#include "emulation/host_clipboard.h"
#include "terminal/keyboard_input.h"
#include "terminal/painter.h"
#include "terminal/screen_buffer.h"
#include "terminal/screen_history.h"
#include "terminal/string_resources.h"
#include "terminal/terminal_display.h"
#include "terminal/terminal_window.h"

namespace zel {

// The one program object: it owns the state record of every part, wired in the order of
// their dependencies. A test creates a fresh one over a fake platform.
class Program {
 public:
  Program(Platform& platformServices, std::vector<std::string> commandLine);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // The exit status: a script stopped by an error also makes it non-zero.
  int Run() {
    // Other programs of the user reach this one for as long as it runs.
    if (const std::optional<std::string> problem = ipcServer.Start()) ReportIpcProblem(*problem);
    const int status = mainLoop.RunSessions();
    ipcServer.Stop();
    return status == 0 && script.StoppedByError() ? kScriptErrorStatus : status;
  }
  static constexpr int kScriptErrorStatus = 3;
  // The server could not start: said on standard error, and the program runs on without it.
  static void ReportIpcProblem(const std::string& problem);

  Platform& platform;
  std::vector<std::string> arguments;
  SessionState session;
  ScreenBuffer screen;
  TerminalWindow window;
  ColourSlots colours;
  Painter painter;
  KeyboardInput keyboard;
  MouseSelection selection;
  TerminalDisplay display;
  StringResources strings;
  DialogRunner dialogRunner;
  AppearanceCommands appearance;
  NationalTables tables;
  Printing printing;
  LineSettings lineSettings;
  RunnerPortDialogs portDialogs;
  PortLayer port;
  ReceivePath receive;
  EmulationTelnetTerminal telnetTerminal;
  StatusLine statusLine;
  StatusPrintNotices printNotices;
  StatusHostWriteNotices hostWriteNotices;
  PortKeyOutput keyOutput;
  KeyboardMapping keys;
  SystemCalendarClock calendar;
  ScriptEngine script;
  // The IPC channel: the server other programs send script lines to, and the client behind
  // the script commands DDEOPEN, DDESEND and DDECLOSE.
  IpcScriptServer ipcServer;
  IpcScriptClient ipcClient;
  ScriptVariables variables;
  ScriptArguments scriptArguments;
  ProgramScriptSession scriptSession;
  PortReceivedData receivedData;
  EmulationLineLog hostLines;
  VideotexLastCharacter lastCharacter;
  ScriptConditions conditions;
  ScriptCommands scriptCommands;
  ExternalPrograms programs;
  ScriptEditor scriptEditor;
  PortActionPort actionPort;
  LineKeeper keeper;
  ActionCommands actions;
  Menus menus;
  UserMenus userMenus;
  // The session tools: the lines the terminal window keeps and its view over them, the
  // scroll-back window's list, the phonebook, the keyboard macros, the recording and play-back
  // of host data; and their adapters onto the program.
  ScreenHistory history;
  ScrollBack scrollBack;
  ScrollBackWindow scrollBackWindow;
  Phonebook phonebook;
  KeyMacros macros;
  ProgramKeyMacroLinks macroLinks;
  ProgramPlaybackScreen playbackScreen;
  HostRecording recording;
  ProgramViewLinks viewLinks;
  BackgroundPicture picture;
  // The settings file's items as last read or written; those no module owns live only here.
  SettingsRecord settings;
  SettingsFile settingsFile;
  // Settings changed in the running session: SET, the settings window, the switch items.
  SettingsChanges settingsChanges;
  // Menu 991, the settings window, and 902, "Setup info".
  SettingsWindow settingsWindow;
  // Where the host's files go, what it wrote and how much more it may write.
  HostWrites hostWrites;
  // The clipboard as the xterm's host may fill it, when the user allows it.
  HostClipboard hostClipboard;
  // The rule on the host's file names, with the names this session reads commands from.
  SessionCommandFiles commandFiles;
  HostFileRule hostFiles;
  ProgramParts parts;
  // The host file transfer, over the adapter that holds only what it uses.
  ProgramTransferLinks transferLinks;
  transfer::FileTransfer transfer;
  CommandDispatcher commands;
  // The on-screen buttons, over the adapter that holds only what they use.
  ProgramButtonLinks buttonLinks;
  Buttons buttons;
  ButtonDesigner buttonDesigner;
  RunTimeLimit timeLimit;
  // An unattended run whose line's program failed ends with its reason.
  UnattendedLineFailure lineFailure;
  MainLoop mainLoop;
};

}  // namespace zel
