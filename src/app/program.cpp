#include "app/program.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "app/command_line.h"
#include "app/settings_binding.h"
#include "app/program_object.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/window_system.h"

namespace zel {

Program::Program(Platform& platformServices, std::vector<std::string> commandLine)
    : platform(platformServices),
      arguments(std::move(commandLine)),
      window(screen, platform.windows, platform.clock),
      painter(screen, window, platform.windows.Surface(), colours),
      keyboard(window),
      selection(screen, window, painter, platform.windows.Surface(), platform.clipboard),
      display(screen, window, painter, keyboard, selection),
      dialogRunner(platform.dialogs, platform.windows),
      appearance(screen, window, painter, colours, dialogRunner, platform.dialogs, strings),
      tables(strings, platform.windows, dialogRunner),
      printing(platform.clock, platform.windows, screen, selection, tables, platform.printer),
      portDialogs(dialogRunner),
      port(window, platform.clock, platform.dialogs, platform.lines, portDialogs, lineSettings),
      receive(screen, window, platform.clock, colours),
      telnetTerminal(receive.emulation(), screen),
      statusLine(screen, window, platform.dialogs, colours),
      printNotices(statusLine),
      hostWriteNotices(statusLine),
      keyOutput(port),
      keys(receive.emulation(), keyOutput, session.pendingScriptLine),
      script(ScriptEngineParts{screen, platform.windows, platform.clock, calendar, dialogRunner,
                               platform.files, strings, receive.emulation().lineInput}),
      ipcServer(platform.ipc, script, platform.clock),
      ipcClient(IpcClientParts{platform.ipc, ipcServer, platform.dialogs, platform.processes,
                               platform.clock, window}),
      variables(platform.windows),
      scriptArguments(variables, dialogRunner, platform.files, platform.windows),
      scriptSession(*this),
      receivedData(port),
      hostLines(receive.emulation()),
      lastCharacter(receive.families().Videotex().parser()),
      conditions(ScriptConditionsParts{receivedData, selection, screen, script,
                                       receive.emulation().lineInput, hostLines, dialogRunner,
                                       keyboard.keyClick, selection.buttonClick, variables,
                                       strings}),
      scriptCommands(ScriptCommandsParts{script, variables, receive.emulation().lineInput,
                                         dialogRunner, platform.files, platform.windows}),
      programs(platform.processes, platform.sound, platform.help, window, platform.windows,
               dialogRunner, platform.dialogs, platform.files),
      scriptEditor(dialogRunner, platform.files, scriptArguments, programs),
      actionPort(port),
      keeper(selection),
      actions(ActionCommandsParts{receive, script, keys, actionPort, programs, dialogRunner,
                                  platform.windows, keeper, platform.clock}),
      menus(platform.windows),
      userMenus(menus),
      history(screen),
      scrollBack(platform.dialogs, platform.windows),
      scrollBackWindow(platform.forms, scrollBack),
      phonebook(PhonebookParts{dialogRunner, platform.dialogs, platform.files, strings, script}),
      macros(KeyMacrosParts{screen, window, platform.windows, port.pendingKeys, statusLine}),
      macroLinks(macros, window, platform.windows),
      playbackScreen(screen, receive),
      recording(platform.clock, playbackScreen),
      viewLinks(display, screen),
      picture(BackgroundPictureParts{painter, window, dialogRunner, platform.files,
                                     platform.pictures}),
      settingsFile(platform.files),
      settingsChanges(SettingsChangeParts{OwnersOf(*this), settings, strings, statusLine,
                                          platform.windows, parts}),
      settingsWindow(SettingsWindowParts{settingsChanges, platform.dialogs, dialogRunner,
                                         strings, port.serialPaths, parts, session, settings,
                                         scriptArguments, printing, statusLine,
                                         receive.emulation().Families()}),
      hostClipboard(platform.clipboard, keeper.hostClipboard),
      commandFiles(session, settings, scriptArguments, script, buttons),
      hostFiles(&commandFiles, &hostWrites),
      parts(*this),
      transferLinks(TransferLinkParts{port, lineSettings, window, parts, statusLine,
                                      receive.emulation()}),
      transfer(transfer::TransferParts{window, platform.clock, transferLinks, transferLinks,
                                       tables, dialogRunner, platform.files, printing,
                                       platform.forms, &hostFiles}),
      commands(*this),
      buttonLinks(ButtonLinkParts{window, screen, painter, colours, selection, script, statusLine,
                                  commands, scriptEditor, appearance}),
      buttons(ButtonsParts{platform.windows.Controls(), buttonLinks, buttonLinks, dialogRunner,
                           platform.files, hostFiles}),
      buttonDesigner(buttons, buttonLinks, dialogRunner),
      timeLimit(platform.clock),
      lineFailure(session, screen),
      mainLoop(session, screen, window, parts, platform) {
  mainLoop.SetTimeLimit(&timeLimit);
  portDialogs.editLineSettings = [this] { return settingsWindow.ChooseLine(); };
  window.windowTitle = "Zel";
  ReceiveLinks links;
  links.session = &parts;
  links.script = &script;
  links.actions = &actions;
  links.lines = &keeper;
  links.print = &printing;
  receive.SetLinks(links);
  receive.SetReceiveTable(&tables.receiveTable);
  receive.families().Xterm().SetLinks(&hostClipboard);
  receive.families().Vip().parser().SetSendTable(&tables.sendTable);
  receive.families().Vip().parser().SetReceiveTable(&tables.receiveTable);
  printing.SetNotices(&printNotices);
  // The host's files: one place, one set of limits, one record for every part that writes
  // or reads them.
  hostWrites.SetNotices(&hostWriteNotices);
  if (const char* home = std::getenv("HOME")) hostWrites.SetHomeFolder(home);
  printing.SetHostWrites(&hostWrites);
  keeper.SetHostWrites(&hostWrites);
  transfer.SetHostWrites(&hostWrites);
  conditions.SetHostFiles(&hostFiles, &hostWrites);
  conditions.SetLastCharacterSource(&lastCharacter);
  script.SetHostWrites(&hostWrites);
  script.SetSession(&parts);
  script.SetTranslator(&scriptCommands);
  scriptCommands.SetLinks(ScriptCommandLinks{&conditions, &scriptSession, &hostFiles});
  script.SetValues(&conditions);
  ActionLinks actionLinks;
  actionLinks.session = &parts;
  actionLinks.menus = &userMenus;
  actionLinks.hostFiles = &hostFiles;
  actionLinks.transfer = &transfer;
  actionLinks.settings = &settingsChanges;
  actionLinks.buttons = &buttons;
  actionLinks.macros = &macros;
  actionLinks.recordings = &recording;
  actionLinks.view = &viewLinks;
  actionLinks.picture = &picture;
  actions.SetLinks(actionLinks);
  // The session tools.
  display.SetHistory(&history);
  keeper.SetScrollBack(&scrollBack);
  keys.SetMacros(&macroLinks);
  port.SetHostDataHooks(&recording);
  commandFiles.SetSessionTools(&phonebook, &macros, &recording);
  script.SetUnattended(HeadlessRequested(arguments));
  port.unattended = HeadlessRequested(arguments);
  receive.SetHostLine(&port);
  port.SetListener(&parts);
  port.SetFailureListener(&lineFailure);
  port.SetTelnetTerminal(&telnetTerminal);
  keys.SetTransfers(&transfer);
  StatusLineViews views;
  views.port = &parts;
  views.emulation = &parts;
  views.session = &parts;
  views.macros = &macros;
  views.buttons = &buttons;
  statusLine.SetViews(views);
  display.SetOverlay(&buttons);
  keys.SetButtons(&buttons);
  selection.SetButtons(&buttons);
  buttons.SetEditor(&buttonDesigner);
  // ZEL_COM1..ZEL_COM4 name the device of a COM port for this run.
  port.serialPaths.ReadEnvironment([](const char* name) { return std::getenv(name); });
  // ZEL_PRINTER_DEVICE names the printer device for this run.
  printing.devicePath.ReadEnvironment([](const char* name) { return std::getenv(name); });
  // ZEL_CALCULATOR, ZEL_TEXT_EDITOR, ... choose the desktop programs of the menus.
  programs.ReadEnvironment([](const char* name) { return std::getenv(name); });
}

void Program::ReportIpcProblem(const std::string& problem) {
  std::fprintf(stderr, "zel: other programs cannot send script lines to this one: %s\n",
               problem.c_str());
}

int RunProgram(Platform& platform, const std::vector<std::string>& arguments) {
  Program program(platform, arguments);
  // Run() turns a status of 0 into 3 when a script was stopped by an error; a non-zero status from
  // the sessions is passed on unchanged.
  return program.Run();
}

std::optional<int> AnswerBeforeStart(const std::vector<std::string>& arguments) {
  const CommandLineResult result = ParseCommandLine(arguments, 1);
  // Both flags must be set. A command line that ends the program without asking for standard
  // output gets nullopt here and is ended later by ProgramParts::ParseCommandLine, which also
  // writes the lines to the screen.
  if (!result.endProgram || !result.printToStdout) return std::nullopt;
  for (const std::string& line : result.outputLines) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  return result.exitStatus;
}

bool HeadlessRequested(const std::vector<std::string>& arguments) {
  // The word is a copy, so upper-casing it leaves the arguments as given: "hl" and "Headless"
  // match, "head" does not.
  return std::any_of(arguments.begin(), arguments.end(), [](std::string word) {
    // The unsigned char parameter keeps bytes above 127 in the range toupper accepts.
    std::transform(word.begin(), word.end(), word.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return word == "HEADLESS" || word == "HL";
  });
}

}  // namespace zel
