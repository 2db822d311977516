#pragma once

#include <cstddef>
#include <string>

namespace zel {

class DialogRunner;
class Files;
class ScriptVariables;
class TextSource;
class WindowSystem;

// The arguments file (".ARG") over the script variables: its first line "TP-ARGSFILE", then
// per variable "01" + name, "02" + value, "03" + information. `ArgsFileName` is the file last
// read or written; while it is set the session writes the variables to it at its end.
class ScriptArguments {
 public:
  static constexpr const char* kFileTag = "TP-ARGSFILE";
  static constexpr const char* kDefaultFileName = "ZelDeflt.arg";
  static constexpr const char* kFilePattern = "*.ARG";
  static constexpr const char* kExtension = ".ARG";
  // Lines are cut to this length when read.
  static constexpr std::size_t kLineLength = 80;

  // runner and files: the file dialogs; windows: the beeps.
  ScriptArguments(ScriptVariables& variables, DialogRunner& runner, const Files& files,
                  WindowSystem& windows);
  ScriptArguments(const ScriptArguments&) = delete;
  ScriptArguments& operator=(const ScriptArguments&) = delete;

  ScriptVariables& Variables() { return variables_; }

  const std::string& ArgsFileName() const { return argsFileName_; }
  // The "ARGSFILE" setting, or empty for none.
  void SetArgsFileName(const std::string& name);

  // Writes every variable to the file; an empty name asks with the file-save dialog (the
  // chosen name gets ".ARG"). Nothing at all with an empty table or a cancelled dialog; a
  // beep when the file cannot be written. True when written; the name is then ArgsFileName.
  bool SaveArguments(const std::string& name);
  // Reads the file into the variables (others keep their values); an empty name asks with
  // the file-open dialog. A beep when the file cannot be opened or lacks its first line.
  // True when read; the name is then ArgsFileName.
  bool LoadArguments(const std::string& name);

  // Menu 115: off when ArgsFileName is set (it is emptied), else SaveArguments asking.
  void ToggleSaveAtEnd();
  // The check mark of menu 115.
  bool SaveAtEndChecked() const { return !argsFileName_.empty(); }
  // Menu 133.
  void SaveCommand() { SaveArguments(std::string()); }
  // Menu 134.
  void LoadCommand() { LoadArguments(std::string()); }
  // The end of a session: the variables to ArgsFileName when it is set.
  void SaveAtEndOfSession();

 private:
  std::string AskFileName(bool forSaving);
  std::string OfferedName() const;
  bool WriteFile(const std::string& name);
  void ReadVariables(TextSource& source);

  ScriptVariables& variables_;
  DialogRunner& runner_;
  const Files& files_;
  WindowSystem& windows_;
  std::string argsFileName_;
};

}  // namespace zel
