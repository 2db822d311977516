#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zel {

class DialogRunner;
class ExternalPrograms;
class Files;
class ScriptArguments;

// The script command form ("&Do script command...") and the editing of script files with the
// text editor.
class ScriptEditor {
 public:
  static constexpr const char* kNewFileTitle = "Start edit on a new script file";
  static constexpr const char* kExistingFileTitle = "Open a script file";
  static constexpr const char* kDefaultScriptName = "Zelscrpt.scr";
  static constexpr const char* kScriptExtension = ".scr";

  // Takes one script line to run.
  using QueueCommand = std::function<void(const std::string&)>;

  // runner: the form, its placement and the file dialogs; arguments: the variables listed
  // and the arguments editor behind "&Arguments..."; programs: the text editor.
  ScriptEditor(DialogRunner& runner, const Files& files, ScriptArguments& arguments,
               ExternalPrograms& programs);
  ScriptEditor(const ScriptEditor&) = delete;
  ScriptEditor& operator=(const ScriptEditor&) = delete;

  // The commands last accepted in the form, for the whole program run.
  const std::vector<std::string>& LastCommands() const { return lastCommands_; }

  // Menu 105: the form over LastCommands; closed with "&OK", its lines become LastCommands
  // and every non-empty one goes to queue, in order.
  void DoScriptCommands(const QueueCommand& queue);
  // The form over these lines for another part (a button's script); the lines as left when it
  // was closed with "&OK". LastCommands stays as it was.
  std::optional<std::vector<std::string>> EditLines(const std::vector<std::string>& lines);
  // Menus 109 (isNew) and 114: a script file asked for, with the extension ".scr", opened in
  // the text editor, which is not waited for.
  void EditScriptFile(bool isNew);

 private:
  DialogRunner& runner_;
  const Files& files_;
  ScriptArguments& arguments_;
  ExternalPrograms& programs_;
  std::vector<std::string> lastCommands_;
};

}  // namespace zel
