#include "script/script_arguments.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/window_system.h"
#include "script/script_variables.h"
#include "terminal/file_names.h"
#include "terminal/text_helpers.h"
#include "terminal/text_source.h"

namespace zel {
namespace {

constexpr std::string_view kNameCode = "01";
constexpr std::string_view kValueCode = "02";
constexpr std::string_view kInformationCode = "03";
constexpr std::size_t kCodeLength = 2;

// A line end inside a text would split its line in the file and shift every later one.
std::string OnOneLine(std::string text) {
  // Each character is replaced by one space, so "a\r\nb" becomes "a  b" and the text keeps its
  // length.
  std::replace_if(
      text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return text;
}

bool HasFileTag(const std::string& line) {
  return BeginsWith(line, ScriptArguments::kFileTag);
}

}  // namespace

ScriptArguments::ScriptArguments(ScriptVariables& variables, DialogRunner& runner,
                                 const Files& files, WindowSystem& windows)
    : variables_(variables), runner_(runner), files_(files), windows_(windows) {}

void ScriptArguments::SetArgsFileName(const std::string& name) {
  // A longer name is cut to kPathLength without notice, and the cut form is what the later save
  // uses.
  argsFileName_ = name.substr(0, std::min(name.size(), kPathLength));
}

std::string ScriptArguments::OfferedName() const {
  return argsFileName_.empty() ? std::string(kDefaultFileName) : argsFileName_;
}

std::string ScriptArguments::AskFileName(bool forSaving) {
  const std::vector<std::string> patterns{kFilePattern};
  const FileChoice choice =
      forSaving ? AskOutputFile(runner_, files_, std::string(), OfferedName(), patterns)
                : AskInputFile(runner_, files_, std::string(), OfferedName(), patterns);
  if (!choice.chosen || choice.name.empty()) return std::string();
  // Only a name for saving has its extension changed; a file to load is opened under the name
  // chosen. An empty result tells the callers to stop without a beep.
  return forSaving ? ChangeExtension(choice.name, kExtension) : choice.name;
}

// ---------------------------------------------------------------- saving

bool ScriptArguments::SaveArguments(const std::string& name) {
  // The table is tested before the dialog, so the user is not asked for a file that would get no
  // variables.
  if (variables_.Empty()) return false;
  const std::string fileName = name.empty() ? AskFileName(true) : name;
  if (fileName.empty()) return false;
  if (!WriteFile(fileName)) {
    windows_.Beep();
    return false;
  }
  SetArgsFileName(fileName);
  return true;
}

bool ScriptArguments::WriteFile(const std::string& name) {
  TextSource file;
  if (CreateTextFile(name, file) != 0) return false;
  int error = WriteLine(file, kFileTag);
  for (const ScriptVariables::Variable& variable : variables_.All()) {
    if (error != 0) break;
    // A host's variables last only for its session: they never become the user's.
    if (variable.host) continue;
    error = WriteLine(file, std::string(kNameCode) + OnOneLine(variable.name));
    if (error == 0) error = WriteLine(file, std::string(kValueCode) + OnOneLine(variable.value));
    if (error == 0) {
      error = WriteLine(file, std::string(kInformationCode) + OnOneLine(variable.information));
    }
  }
  const int closeError = CloseTextSource(file);
  return error == 0 && closeError == 0;
}

void ScriptArguments::SaveAtEndOfSession() {
  if (!argsFileName_.empty()) SaveArguments(argsFileName_);
}

void ScriptArguments::ToggleSaveAtEnd() {
  if (!argsFileName_.empty()) {
    argsFileName_.clear();
  } else {
    // A cancelled dialog or a failed write leaves argsFileName_ empty, so the switch stays off.
    SaveArguments(std::string());
  }
}

// ---------------------------------------------------------------- loading

bool ScriptArguments::LoadArguments(const std::string& name) {
  const std::string fileName = name.empty() ? AskFileName(false) : name;
  if (fileName.empty()) return false;
  TextSource file;
  if (OpenTextSource(fileName, file) != 0) {
    windows_.Beep();
    return false;
  }
  // The tag is checked before any variable is touched, so a file of another kind changes nothing.
  // An empty file is expected to fail here too, having no tag to give.
  if (!HasFileTag(ReadLine(file))) {
    CloseTextSource(file);
    windows_.Beep();
    return false;
  }
  ReadVariables(file);
  CloseTextSource(file);
  SetArgsFileName(fileName);
  return true;
}

// "01" names the variable the next lines are about; "02" and "03" without a name before them
// have nothing to set and are skipped.
void ScriptArguments::ReadVariables(TextSource& source) {
  std::string currentName;
  while (!source.AtEnd()) {
    std::string line = ReadLine(source);
    // The limit counts the two code characters, so at most 78 characters of a text are kept.
    if (line.size() > kLineLength) line.resize(kLineLength);
    const std::string_view code = std::string_view(line).substr(0, kCodeLength);
    const std::string text = line.size() > kCodeLength ? line.substr(kCodeLength) : std::string();
    if (code == kNameCode) {
      // An "01" line sets nothing by itself. An empty name also ends the current one, so the lines
      // after it are skipped until the next name.
      currentName = text.substr(0, std::min(text.size(), ScriptVariables::kNameLength));
    } else if (currentName.empty()) {
      continue;
    } else if (code == kValueCode) {
      variables_.Assign(currentName, text);
    } else if (code == kInformationCode) {
      // Information needs a variable that exists, normally the one the "02" line before it has
      // just assigned. For an unknown name the text is dropped.
      if (const std::optional<std::size_t> index = variables_.FindVariable(currentName)) {
        variables_.SetInformation(*index, text);
      }
    }
  }
}

}  // namespace zel
