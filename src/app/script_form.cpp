#include "app/script_form.h"

#include "app/arguments_editor.h"
#include "platform/dialogs.h"
#include "script/script_arguments.h"
#include "terminal/dialog_runner.h"
#include "terminal/file_names.h"
#include "tools/external_programs.h"

namespace zel {

ScriptEditor::ScriptEditor(DialogRunner& runner, const Files& files, ScriptArguments& arguments,
                           ExternalPrograms& programs)
    : runner_(runner), files_(files), arguments_(arguments), programs_(programs) {}

std::optional<std::vector<std::string>> ScriptEditor::EditLines(
    const std::vector<std::string>& lines) {
  ScriptFormRequest request;
  request.lines = lines;
  request.variableNames = SortedVariableNames(arguments_.Variables());
  request.editArguments = [this] { EditArguments(runner_, arguments_); };
  request.placement = runner_.dialogPlacement;
  runner_.dialogPlacement = kDefaultPlacement;
  ScriptFormAnswer answer = runner_.PlatformDialogs().RunScriptForm(request);
  if (!answer.accepted) return std::nullopt;
  return std::move(answer.lines);
}

void ScriptEditor::DoScriptCommands(const QueueCommand& queue) {
  std::optional<std::vector<std::string>> accepted = EditLines(lastCommands_);
  if (!accepted) return;
  lastCommands_ = std::move(*accepted);
  if (!queue) return;
  for (const std::string& line : lastCommands_) {
    if (!line.empty()) queue(line);
  }
}

void ScriptEditor::EditScriptFile(bool isNew) {
  const std::vector<std::string> patterns{"*.SCR", "*.DOC"};
  const FileChoice choice =
      isNew ? AskOutputFile(runner_, files_, kNewFileTitle, std::string(), patterns)
            : AskInputFile(runner_, files_, kExistingFileTitle, std::string(), patterns);
  if (!choice.chosen) return;
  // A choice can be accepted with an empty name, which stands for the default script.
  const std::string name =
      choice.name.empty() ? kDefaultScriptName : ChangeExtension(choice.name, kScriptExtension);
  programs_.StartTextEditorOn(name);
}

}  // namespace zel
