#pragma once

#include <string>
#include <vector>

namespace zel {

class DialogRunner;
class Files;

// The result of a file-name dialog.
struct FileChoice {
  bool chosen = false;
  int reserved = 0;  // always 0
  std::string name;  // a path, at most kPathLength characters
};

constexpr std::size_t kFileNameLength = 80;
// Paths here are longer than the 80 characters of the file-name fields: a full path is kept
// whole up to the system's limit, so that a file deep in a home folder is not cut into
// another name.
constexpr std::size_t kPathLength = 4095;
constexpr std::size_t kFilePatternLength = 8;

// Names from scripts, settings and the host use "\" between folders; here that is "/".
std::string NativeFileName(const std::string& name);

// The name with its extension replaced (a leading "*" of the extension is dropped), at most
// 80 characters. A name without extension gets it appended.
std::string ChangeExtension(const std::string& name, const std::string& extension);

// The absolute path of a name, its case kept, at most kPathLength characters.
std::string FullPath(const Files& files, const std::string& name);

// 1 when the file exists but another open file holds its lock, 0 when it can be opened,
// -1 when it cannot be opened for another reason (it does not exist).
int FileInUse(const Files& files, const std::string& name);

// Opens the file holding its lock against every other reader that asks (the settings-file
// lock); -1 when that fails.
int OpenLocked(Files& files, const std::string& name);
void CloseLocked(Files& files, int handle);

// The filter of a file dialog: the patterns (8 characters each) joined by " and ", "|", then
// joined by ";". The empty text without patterns.
std::string FileFilter(const std::vector<std::string>& patterns);

// The system file-open dialog, or the resource dialog "OPENINFILE" where there is none.
FileChoice AskInputFile(DialogRunner& runner, const Files& files, const std::string& title,
                        const std::string& initialName, const std::vector<std::string>& patterns);
// The system file-save dialog, or the resource dialog "OPENOUTFILE" where there is none.
FileChoice AskOutputFile(DialogRunner& runner, const Files& files, const std::string& title,
                         const std::string& initialName, const std::vector<std::string>& patterns);

}  // namespace zel
