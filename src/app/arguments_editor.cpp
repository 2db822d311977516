/*
 * Hands the dialog a sorted copy of the script variables and writes the answer back into the
 * table. The dialog works on the copies in the request, so the table changes only in ApplyEntry,
 * after the dialog has returned a modified answer. Entries are matched to variables by name and
 * not by position, so the sorting does not affect the table's own order.
 */
#include "app/arguments_editor.h"

#include <algorithm>
#include <optional>

#include "platform/dialogs.h"
#include "script/script_arguments.h"
#include "script/script_variables.h"
#include "terminal/dialog_runner.h"
#include "terminal/text_helpers.h"

namespace zel {
namespace {

bool NameBefore(const std::string& a, const std::string& b) {
  const std::string lowerA = LowerCase(a);
  const std::string lowerB = LowerCase(b);
  // The exact comparison decides only between names that differ in case alone: "ABC" comes before
  // "abc", and both come before "Abd".
  return lowerA != lowerB ? lowerA < lowerB : a < b;
}

std::vector<ArgumentEntry> SortedEntries(const ScriptVariables& variables) {
  std::vector<ArgumentEntry> entries;
  for (const ScriptVariables::Variable& v : variables.All()) {
    entries.push_back(ArgumentEntry{v.name, v.value, v.information});
  }
  std::stable_sort(
      entries.begin(), entries.end(),
      [](const ArgumentEntry& a, const ArgumentEntry& b) { return NameBefore(a.name, b.name); });
  return entries;
}

// Only what differs is set: an entry the user left alone stays exactly as it was.
void ApplyEntry(ScriptVariables& variables, const ArgumentEntry& entry) {
  if (entry.name.empty()) return;
  std::optional<std::size_t> index = variables.FindVariable(entry.name);
  // A name that cannot be added is skipped, and the entries after it are still applied.
  if (!index) index = variables.AddVariable(entry.name, entry.value);
  if (!index) return;
  const ScriptVariables::Variable& variable = variables.All()[*index];
  if (variable.value != entry.value) variables.SetVariable(*index, entry.value);
  if (variable.information != entry.information) {
    variables.SetInformation(*index, entry.information);
  }
}

}  // namespace

std::vector<std::string> SortedVariableNames(const ScriptVariables& variables) {
  std::vector<std::string> names;
  for (const ArgumentEntry& entry : SortedEntries(variables)) names.push_back(entry.name);
  return names;
}

void EditArguments(DialogRunner& runner, ScriptArguments& arguments) {
  ScriptVariables& variables = arguments.Variables();
  ArgumentsEditorRequest request;
  request.entries = SortedEntries(variables);
  request.fileName = arguments.ArgsFileName();
  request.placement = runner.dialogPlacement;
  // The placement serves one dialog only; it is reset before the dialog runs, so the next one
  // starts from the default.
  runner.dialogPlacement = kDefaultPlacement;
  const ArgumentsEditorAnswer answer = runner.PlatformDialogs().RunArgumentsEditor(request);
  // Without a change neither the table nor the arguments file is touched.
  if (!answer.modified) return;
  for (const ArgumentEntry& entry : answer.entries) ApplyEntry(variables, entry);
  arguments.SaveArguments(arguments.ArgsFileName());
}

}  // namespace zel
