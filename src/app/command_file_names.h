#pragma once

#include <string>
#include <vector>

#include "script/host_files.h"

namespace zel {

class Buttons;
class HostRecording;
class KeyMacros;
class Phonebook;
class ScriptArguments;
class ScriptEngine;
struct SessionState;
struct SettingsRecord;

// The files this session reads as commands or settings by their names, for the rule on the
// host's file names: the settings file in use and the one to restart with, the start script
// and the scripts running, the keys file, the buttons, arguments, phonebook and national
// table files named by the command line or the settings, the buttons file, the phonebook, the
// keys file and the recording in use, and the keyboard-macro prefix.
class SessionCommandFiles final : public CommandFileNames {
 public:
  SessionCommandFiles(const SessionState& session, const SettingsRecord& settings,
                      const ScriptArguments& arguments, const ScriptEngine& script,
                      const Buttons& buttons)
      : session_(session),
        settings_(settings),
        arguments_(arguments),
        script_(script),
        buttons_(buttons) {}

  // The session tools' names in force: the phonebook, the keys file and the macro prefix, the
  // recording. Null: none of theirs.
  void SetSessionTools(const Phonebook* phonebook, const KeyMacros* macros,
                       const HostRecording* recording) {
    phonebook_ = phonebook;
    macros_ = macros;
    recording_ = recording;
  }

  std::vector<std::string> NamesInForce() const override;
  std::string MacroPrefix() const override;

 private:
  const SessionState& session_;
  const SettingsRecord& settings_;
  const ScriptArguments& arguments_;
  const ScriptEngine& script_;
  const Buttons& buttons_;
  const Phonebook* phonebook_ = nullptr;
  const KeyMacros* macros_ = nullptr;
  const HostRecording* recording_ = nullptr;
};

}  // namespace zel
