#pragma once

#include <string>

namespace zel {

// Where the program's own files are: its help pages and its example files (settings files,
// scripts, national tables, ...). The platform finds them when the program starts and hands
// them to the core with its services.
struct ProgramFolders {
  std::string help;      // holds the help's contents page; empty when none was found
  std::string examples;  // empty when none was found
};

// The folders of a program that runs from programFolder: beside it, as the build folder has
// them ("help", "examples"), or else in the installation's data folder, which installedData
// names relative to the program's folder ("../share/zel" for bin/zel under a prefix).
ProgramFolders FindProgramFolders(const std::string& programFolder,
                                  const std::string& installedData);

}  // namespace zel
