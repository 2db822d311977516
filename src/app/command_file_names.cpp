#include "app/command_file_names.h"

#include "app/main_loop.h"
#include "buttons/buttons.h"
#include "script/script_arguments.h"
#include "script/script_engine.h"
#include "settings/settings_record.h"
#include "tools/host_recording.h"
#include "tools/key_macros.h"
#include "tools/phonebook.h"

namespace zel {

std::vector<std::string> SessionCommandFiles::NamesInForce() const {
  const StartupRequests& requests = session_.requests;
  std::vector<std::string> names = {
      session_.settingsFileName, session_.restartSettingsFile, requests.startScript,
      requests.keysFile,         requests.buttonsFile,         requests.screenTableFile,
      requests.printerTableFile, requests.argumentsFile,       settings_.buttonsFile,
      settings_.argumentsFile,   settings_.phonebookFile,      settings_.screenTableName,
      settings_.printerTableName, arguments_.ArgsFileName(),     buttons_.ButtonsFileName(),
  };
  for (std::string& name : script_.ScriptFileNames()) names.push_back(std::move(name));
  if (phonebook_ != nullptr) names.push_back(phonebook_->fileName);
  if (macros_ != nullptr) names.push_back(macros_->keysFileName);
  if (recording_ != nullptr) names.push_back(recording_->FileName());
  return names;
}

std::string SessionCommandFiles::MacroPrefix() const {
  return macros_ != nullptr ? macros_->Prefix() : session_.macroPrefix;
}

}  // namespace zel
