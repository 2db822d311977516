#include "tools/external_programs.h"

#include <algorithm>

#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/help.h"
#include "platform/sound.h"
#include "terminal/dialog_runner.h"
#include "terminal/file_names.h"
#include "platform/window_system.h"
#include "terminal/pump.h"
#include "terminal/text_helpers.h"

namespace zel {
namespace {

constexpr int kOk = 1;
constexpr int kCommandEdit = 201;
constexpr char kSeparator = ';';
constexpr char kQuote = '"';

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

std::string_view WithoutLeadingBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

// The program's name without a Windows folder in front: "C:\WINDOWS\NOTEPAD.EXE" is
// "NOTEPAD.EXE".
std::string_view BareProgramName(std::string_view program) {
  const std::size_t folder = program.rfind('\\');
  return folder == std::string_view::npos ? program : program.substr(folder + 1);
}

}  // namespace

// Quotes guard only the separator: a;"b;c" gives "a" and "b;c". A quote left open, also by the cut
// at 80, keeps later semicolons as text. ">" is replaced inside quotes too.
std::vector<std::string> SplitCommandList(std::string_view list, bool redirectGreater) {
  list = list.substr(0, std::min(list.size(), kCommandListLength));
  // One empty command exists from the start, so back() is valid and an empty list gives one empty
  // string.
  std::vector<std::string> commands(1);
  bool quoted = false;
  for (const char ch : list) {
    if (ch == kQuote) {
      quoted = !quoted;
    } else if (ch == kSeparator && !quoted) {
      commands.emplace_back();
    } else {
      commands.back() += redirectGreater && ch == '>' ? kRedirectedGreater : ch;
    }
  }
  return commands;
}

// Blanks are skipped before each word, so neither runs of them nor a trailing one give an empty
// word: " a  b " gives "a" and "b".
std::vector<std::string> CommandWords(std::string_view command) {
  std::vector<std::string> words;
  for (command = WithoutLeadingBlanks(command); !command.empty();
       command = WithoutLeadingBlanks(command)) {
    const auto end = std::find_if(command.begin(), command.end(), IsBlank);
    const std::size_t length = static_cast<std::size_t>(end - command.begin());
    words.emplace_back(command.substr(0, length));
    command.remove_prefix(length);
  }
  return words;
}

std::vector<StandIn> DefaultStandIns() {
  return {
      {kCalculatorName,
       {"gnome-calculator", "kcalc", "galculator", "mate-calc", "qalculate-gtk", "xcalc"}},
      {kTextEditorName,
       {"gnome-text-editor", "gedit", "kate", "kwrite", "xed", "pluma", "mousepad",
        "featherpad", "leafpad"}},
      {kWordProcessorName, {"libreoffice --writer", "lowriter", "abiword"}},
      {kClockName, {"gnome-clocks", "xclock"}},
  };
}

ExternalPrograms::ExternalPrograms(Processes& processes, SoundPlayer& sound, HelpViewer& help,
                                   Pump& pump, WindowSystem& windows, DialogRunner& runner,
                                   Dialogs& dialogs, const Files& files)
    : processes_(processes),
      sound_(sound),
      help_(help),
      pump_(pump),
      windows_(windows),
      runner_(runner),
      dialogs_(dialogs),
      files_(files),
      standIns_(DefaultStandIns()) {}

// ---------------------------------------------------------------- command lists

void ExternalPrograms::RunCommandList(std::string_view text, bool batch, bool noWait) {
  for (const std::string& command : SplitCommandList(text, redirectGreater)) {
    if (command.empty() || pump_.SessionEnding()) return;
    if (command == "?") {
      if (batch) AskToPressOk();
      continue;
    }
    RunOneCommand(command, batch, noWait);
  }
}

void ExternalPrograms::AskToPressOk() {
  pump_.Beep();
  MessageBoxRequest request;
  request.caption = "Error";
  request.text = "Press OK please";
  request.icon = MessageIcon::Warning;
  dialogs_.ShowMessageBox(request);
}

void ExternalPrograms::RunOneCommand(std::string_view command, bool batch, bool noWait) {
  const std::string trimmed(WithoutLeadingBlanks(command));
  const std::vector<std::string> words = CommandWords(trimmed);
  if (words.empty()) return;
  if (const StandIn* standIn = FindStandIn(words[0])) {
    if (const std::optional<StartResult> started = StartStandIn(*standIn, words)) {
      return Finish(started->process, noWait);
    }
  }
  const StartResult result = processes_.Start(words);
  if (result.Started()) return Finish(result.process, noWait);
  // Other failures end the command here, with no fallback.
  if (result.failure == StartFailure::NotFound || result.failure == StartFailure::NotRunnable) {
    FallBack(trimmed, batch);
  }
}

std::optional<StartResult> ExternalPrograms::StartStandIn(const StandIn& standIn,
                                                          const std::vector<std::string>& words) {
  for (const std::string& commandLine : standIn.commandLines) {
    std::vector<std::string> arguments = CommandWords(commandLine);
    if (arguments.empty()) continue;
    arguments.insert(arguments.end(), words.begin() + 1, words.end());
    const StartResult result = processes_.Start(arguments);
    if (result.Started()) return result;
  }
  return std::nullopt;
}

void ExternalPrograms::FallBack(const std::string& command, bool batch) {
  if (batch) {
    if (const std::string batchFile = FindBatchFile(); !batchFile.empty()) {
      std::vector<std::string> arguments{kBatchShell, batchFile};
      const std::vector<std::string> words = CommandWords(command);
      arguments.insert(arguments.end(), words.begin(), words.end());
      const StartResult result = processes_.Start(arguments);
      if (result.Started()) processes_.Release(result.process);
      // Once a batch file is found the shell command is not tried, even when sh did not start.
      return;
    }
  }
  // The shell gets the command as one text. With redirectGreater on, ">" was replaced during the
  // split, so "ls > x" arrives as "ls / x".
  const StartResult result = processes_.StartShell(command);
  if (result.Started()) processes_.Release(result.process);
}

std::string ExternalPrograms::FindBatchFile() const {
  // File names are case-sensitive here; the name is looked for as written and in lower case.
  for (const char* name : {kBatchFileName, "zel.bat"}) {
    const std::string path = files_.FullPath(name);
    if (files_.Exists(path)) return path;
  }
  return {};
}

void ExternalPrograms::Finish(ProcessId process, bool noWait) {
  if (noWait) {
    processes_.Release(process);
    return;
  }
  windows_.SetMouseCursor(MouseCursor::Wait);
  programBusy_ = true;
  WaitForEnd(process);
  programBusy_ = false;
  windows_.SetMouseCursor(MouseCursor::Arrow);
}

void ExternalPrograms::WaitForEnd(ProcessId process) {
  for (;;) {
    if (const std::optional<int> code = processes_.ExitCode(process)) {
      lastExitCode_ = code;
      return;
    }
    if (pump_.SessionEnding()) {
      processes_.Release(process);
      return;
    }
    pump_.PumpWait(kProgramPollMs);
  }
}

void ExternalPrograms::AskAndRunCommands() {
  while (!pump_.SessionEnding()) {
    runner_.PresetItemText(kCommandEdit, "");
    if (runner_.RunDialog("DOSCOMMAND", kOk, kOk) != kOk) return;
    const std::string line = runner_.GetItemText(kCommandEdit);
    if (WithoutLeadingBlanks(line).empty()) return;
    RunCommandList(line, true, false);
  }
}

// hidden turns batch mode off, so "?" is skipped and the batch file is not looked for. Neither
// option reaches the dialog, whose lines run in batch mode and are waited for.
void ExternalPrograms::ProgramAction(std::string_view argument, bool noWait, bool hidden) {
  redirectGreater = true;
  if (WithoutLeadingBlanks(argument).empty()) {
    AskAndRunCommands();
  } else {
    RunCommandList(argument, !hidden, noWait);
  }
}

// Batch mode is off, so a missing program goes straight to the shell. The trailing blank adds no
// word.
void ExternalPrograms::StartDesktopProgram(const char* name) {
  RunCommandList(std::string(name) + " ", false, true);
}

void ExternalPrograms::StartTextEditorOn(const std::string& file) {
  const std::vector<std::string> words{kTextEditorName, file};
  if (const StandIn* standIn = FindStandIn(kTextEditorName)) {
    if (const std::optional<StartResult> started = StartStandIn(*standIn, words)) {
      return Finish(started->process, true);
    }
  }
  const StartResult result = processes_.Start(words);
  if (result.Started()) return Finish(result.process, true);
  pump_.Beep();
}

// ---------------------------------------------------------------- stand-ins

const StandIn* ExternalPrograms::FindStandIn(const std::string& program) const {
  const std::string upper = UpperCase(std::string(BareProgramName(program)));
  for (const StandIn& standIn : standIns_) {
    if (UpperCase(standIn.name) == upper) return &standIn;
  }
  return nullptr;
}

void ExternalPrograms::SetStandIn(const std::string& name, std::vector<std::string> commandLines) {
  for (StandIn& standIn : standIns_) {
    if (UpperCase(standIn.name) == UpperCase(name)) {
      standIn.commandLines = std::move(commandLines);
      return;
    }
  }
  standIns_.push_back(StandIn{name, std::move(commandLines)});
}

void ExternalPrograms::ReadEnvironment(const std::function<const char*(const char*)>& lookup) {
  const std::pair<const char*, const char*> kVariables[] = {
      {"ZEL_CALCULATOR", kCalculatorName},
      {"ZEL_TEXT_EDITOR", kTextEditorName},
      {"ZEL_WORD_PROCESSOR", kWordProcessorName},
      {"ZEL_CLOCK", kClockName},
  };
  for (const auto& [variable, name] : kVariables) {
    const char* chosen = lookup(variable);
    if (chosen == nullptr || *chosen == '\0') continue;
    std::vector<std::string> commandLines = StandInFor(name);
    // The choice goes in front and the old list stays behind it: ZEL_CLOCK=xclock gives xclock,
    // gnome-clocks, xclock.
    commandLines.insert(commandLines.begin(), chosen);
    SetStandIn(name, std::move(commandLines));
  }
}

std::vector<std::string> ExternalPrograms::StandInFor(const std::string& name) const {
  const StandIn* standIn = FindStandIn(name);
  return standIn != nullptr ? standIn->commandLines : std::vector<std::string>{};
}

// ---------------------------------------------------------------- help, about, sound

void ExternalPrograms::ShowHelp() {
  if (!help_.ShowPage(HelpViewer::kContentsPage)) pump_.Beep();
}

void ExternalPrograms::ShowAbout() { runner_.RunDialog("ABOUT", kOk, kOk); }

void ExternalPrograms::PlaySoundFile(const std::string& name) {
  if (!name.empty()) sound_.PlayFile(NativeFileName(name));
}

}  // namespace zel
