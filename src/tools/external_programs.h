#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/processes.h"

namespace zel {

class DialogRunner;
class Dialogs;
class Files;
class HelpViewer;
class SoundPlayer;
class Pump;
class WindowSystem;

// The longest command list; longer text is cut before it is split.
constexpr std::size_t kCommandListLength = 80;
// What ">" becomes in a command while `RedirectGreater` is on: the folder separator.
constexpr char kRedirectedGreater = '/';
// How often a waited-for program is checked; window messages are handled in between.
constexpr int kProgramPollMs = 100;
// The batch file that commands fall back to in batch mode, looked for in the working folder.
constexpr const char* kBatchFileName = "ZEL.BAT";

// The commands of a list: the text cut to 80 characters, split at every ";" outside double
// quotes, the quotes dropped, ">" made "/" when redirectGreater. Every piece is kept, empty
// ones too: "A;" gives "A" and "".
std::vector<std::string> SplitCommandList(std::string_view list, bool redirectGreater);

// The words of a command, separated by blanks or tabs.
std::vector<std::string> CommandWords(std::string_view command);

// A program name of the commands ("CALC.EXE") that stands for a program of the desktop.
struct StandIn {
  std::string name;  // matched in any case, also behind a "\" path
  // Tried in order until one starts; the command's own arguments follow its words.
  std::vector<std::string> commandLines;
};

// The names the menus start and the desktop programs tried for them.
constexpr const char* kCalculatorName = "CALC.EXE";
constexpr const char* kTextEditorName = "NOTEPAD.EXE";
constexpr const char* kWordProcessorName = "WRITE.EXE";
constexpr const char* kClockName = "clock.exe";
std::vector<StandIn> DefaultStandIns();

// The batch file is a shell script; it gets the words of the command as its arguments.
constexpr const char* kBatchShell = "sh";

// Other programs started from the action commands, the menus and the keys, the help window,
// sound files and the About box. Waiting for a program keeps the window's messages handled.
class ExternalPrograms {
 public:
  ExternalPrograms(Processes& processes, SoundPlayer& sound, HelpViewer& help,
                   Pump& pump, WindowSystem& windows, DialogRunner& runner, Dialogs& dialogs,
                   const Files& files);
  ExternalPrograms(const ExternalPrograms&) = delete;
  ExternalPrograms& operator=(const ExternalPrograms&) = delete;

  // `RedirectGreater`: ">" in commands becomes "/"; the program action turns it on.
  bool redirectGreater = false;

  // On only while waiting for a started program to end.
  bool ProgramBusy() const { return programBusy_; }
  // The exit code of the last program waited for to its end.
  std::optional<int> LastExitCode() const { return lastExitCode_; }

  // Runs each command of the list in order. "?" stops for "Press OK please" in batch mode
  // (and is skipped otherwise); an empty command ends the list. noWait: do not wait for the
  // programs.
  void RunCommandList(std::string_view text, bool batch, bool noWait);
  // Starts one command's program (a stand-in first when the command names one) and, unless
  // noWait, waits for its end. A program that is not there or cannot run falls back: in
  // batch mode to the batch file "ZEL.BAT" of the working folder when there is one, else
  // to the shell (sh -c), without waiting. An ending session ends the wait; the program
  // goes on.
  void RunOneCommand(std::string_view command, bool batch, bool noWait);
  // The DOSCOMMAND dialog, again after each line run (batch, waiting), until it is
  // cancelled or left empty.
  void AskAndRunCommands();
  // The program action: `RedirectGreater` on; an empty argument asks with the dialog,
  // otherwise the argument is run as a command list. noWait: option A; hidden: option H
  // (not batch mode). The CR that option C sends afterwards is the caller's.
  void ProgramAction(std::string_view argument, bool noWait, bool hidden);

  // Menu commands: 151 calculator, 153 clock, 158 text editor, 159 word processor; none is
  // waited for. 152 is AskAndRunCommands.
  void StartCalculator() { StartDesktopProgram(kCalculatorName); }
  void ShowTime() { StartDesktopProgram(kClockName); }
  void StartTextEditor() { StartDesktopProgram(kTextEditorName); }
  void StartWordProcessor() { StartDesktopProgram(kWordProcessorName); }
  // The text editor on one file, not waited for; the name is one argument, blanks and all.
  // A beep when no editor starts.
  void StartTextEditorOn(const std::string& file);

  // The help window at its contents page (menu 901, the help action and key); a beep when
  // it cannot be shown.
  void ShowHelp();
  // The About box (menu 101).
  void ShowAbout();
  // Plays a sound file (the sound action); nothing is reported either way.
  void PlaySoundFile(const std::string& name);

  // The programs tried for a stand-in name, replacing any earlier list (an empty list: the
  // name is started as it is).
  void SetStandIn(const std::string& name, std::vector<std::string> commandLines);
  // ZEL_CALCULATOR, ZEL_TEXT_EDITOR, ZEL_WORD_PROCESSOR and ZEL_CLOCK: a command line of the
  // user's choice, tried before the desktop programs of its stand-in.
  void ReadEnvironment(const std::function<const char*(const char*)>& lookup);
  // The programs tried for a name; empty when it is no stand-in.
  std::vector<std::string> StandInFor(const std::string& name) const;

 private:
  void StartDesktopProgram(const char* name);
  void AskToPressOk();
  const StandIn* FindStandIn(const std::string& program) const;
  // Starts the first stand-in program that can be started; its result, or nullopt.
  std::optional<StartResult> StartStandIn(const StandIn& standIn,
                                          const std::vector<std::string>& words);
  void FallBack(const std::string& command, bool batch);
  std::string FindBatchFile() const;
  void Finish(ProcessId process, bool noWait);
  void WaitForEnd(ProcessId process);

  Processes& processes_;
  SoundPlayer& sound_;
  HelpViewer& help_;
  Pump& pump_;
  WindowSystem& windows_;  // the wait cursor
  DialogRunner& runner_;
  Dialogs& dialogs_;
  const Files& files_;
  std::vector<StandIn> standIns_;
  bool programBusy_ = false;
  std::optional<int> lastExitCode_;
};

}  // namespace zel
