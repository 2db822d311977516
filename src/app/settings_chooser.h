#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zel {

class Dialogs;

constexpr const char* kSettingsDialogTitle = "Name of settings file";
// The settings file of "Use the default settings".
constexpr const char* kDefaultSettingsFileName = "ZelDeflt.zel";

// The files of a folder that are settings files (".ZEL" or ".SET" in any case), names only,
// Windows-1252, sorted without regard to case. An empty list when the folder cannot be read.
std::vector<std::string> ListSettingsFiles(const std::string& directory);

// The open-file dialog for a settings file, starting at currentName; nullopt when cancelled
// or when there is no dialog to show.
std::optional<std::string> ChooseSettingsFileName(Dialogs& dialogs, const std::string& currentName);

// The save-file dialog for a settings file, starting at currentName; a name chosen without
// extension gets ".ZEL". nullopt when cancelled or when there is no dialog to show.
std::optional<std::string> AskSaveSettingsName(Dialogs& dialogs, const std::string& currentName);

// The "Select settings" window over the settings files of a folder. The file to use: a listed
// one (inside that folder; the name alone for "" and "."), a browsed one, the default file, or
// the empty name when the user cancelled.
std::string RunSettingsChooser(Dialogs& dialogs, const std::string& directory);

}  // namespace zel
