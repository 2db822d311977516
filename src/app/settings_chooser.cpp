/*
 * Lists the settings files of a directory and turns the user's answers in the dialogs into file
 * names. RunSettingsChooser offers the list, with the file dialog behind its browse call, and
 * reduces every outcome to one string that is empty when nothing was chosen. The open and save
 * questions share one helper and differ in the dialog kind and in the extension added on saving.
 */
#include "app/settings_chooser.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/dialogs.h"
#include "platform/windows1252.h"
#include "terminal/file_names.h"

namespace zel {
namespace {

// One pair per extension, ".ZEL" shown first.
constexpr const char* kSettingsFilter = "*.ZEL|*.ZEL|*.SET|*.SET";

// std::tolower is undefined for negative values other than EOF, and a char above 0x7F can be
// negative, hence the cast.
char LowerAscii(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

std::string LowerAscii(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](char c) { return LowerAscii(c); });
  return text;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool IsSettingsFileName(const std::string& name) {
  const std::string lower = LowerAscii(name);
  return EndsWith(lower, ".zel") || EndsWith(lower, ".set");
}

// Names that differ only in case are ordered by their bytes, "A.ZEL" before "a.zel", so the sorted
// order does not depend on the order in which the directory yields them.
bool CaselessLess(const std::string& a, const std::string& b) {
  const std::string lowerA = LowerAscii(a);
  const std::string lowerB = LowerAscii(b);
  return lowerA != lowerB ? lowerA < lowerB : a < b;
}

// A dot in the last part of the name, after its first character (".rc" is a name, not an
// extension).
bool HasExtension(const std::string& name) {
  // In "conf.d/main" the dot is at 4 and the last part starts at 7, so there is no extension; in
  // "conf.d/main.set" the dot at 11 counts.
  const std::size_t folder = name.find_last_of('/');
  const std::size_t start = folder == std::string::npos ? 0 : folder + 1;
  const std::size_t dot = name.rfind('.');
  return dot != std::string::npos && dot > start;
}

std::optional<std::string> AskSettingsFile(Dialogs& dialogs, FileDialogKind kind,
                                           const std::string& currentName) {
  FileDialogRequest request;
  request.kind = kind;
  request.title = kSettingsDialogTitle;
  request.initialName = NativeFileName(currentName);
  request.filter = kSettingsFilter;
  request.filterIndex = 1;
  const FileDialogAnswer answer = dialogs.AskFile(request);
  // A cancelled dialog and an accepted empty name look the same to the callers.
  if (answer.status != FileDialogStatus::Chosen || answer.name.empty()) return std::nullopt;
  return answer.name;
}

bool IsWorkingDirectory(const std::string& directory) {
  return directory.empty() || directory == ".";
}

// The directory must not be empty, since back() needs a character. Both "sets" and "sets/" give
// "sets/A.ZEL".
std::string InDirectory(const std::string& directory, const std::string& name) {
  return directory.back() == '/' ? directory + name : directory + "/" + name;
}

}  // namespace

// Errors are not reported: a directory that cannot be opened gives an empty list, and a failure
// midway ends the loop with the names found so far.
std::vector<std::string> ListSettingsFiles(const std::string& directory) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code error;
  fs::directory_iterator entries(IsWorkingDirectory(directory) ? "." : directory, error);
  for (const fs::directory_iterator end; !error && entries != end; entries.increment(error)) {
    // Kept apart from error, so that one entry whose type cannot be read is skipped without ending
    // the listing.
    std::error_code typeError;
    if (!entries->is_regular_file(typeError)) continue;
    const std::string name = entries->path().filename().string();
    if (IsSettingsFileName(name)) names.push_back(Utf8ToWindows1252(name));
  }
  std::sort(names.begin(), names.end(), CaselessLess);
  return names;
}

std::optional<std::string> ChooseSettingsFileName(Dialogs& dialogs, const std::string& currentName) {
  return AskSettingsFile(dialogs, FileDialogKind::Open, currentName);
}

std::optional<std::string> AskSaveSettingsName(Dialogs& dialogs, const std::string& currentName) {
  std::optional<std::string> name = AskSettingsFile(dialogs, FileDialogKind::Save, currentName);
  // "office" becomes "office.ZEL", while "office.old" stays as typed.
  if (name && !HasExtension(*name)) *name += ".ZEL";
  return name;
}

std::string RunSettingsChooser(Dialogs& dialogs, const std::string& directory) {
  SettingsChooserRequest request;
  request.files = ListSettingsFiles(directory);
  // No settings file is in use yet: the dialog starts where the program runs.
  request.browse = [&dialogs] { return ChooseSettingsFileName(dialogs, std::string()); };
  const SettingsChooserAnswer answer = dialogs.RunSettingsChooser(request);
  switch (answer.choice) {
    case SettingsChoice::UseSelected:
      // The list holds bare file names, so the directory is put back in front. An empty name is
      // returned as it is; joined, it would yield the directory itself.
      if (answer.name.empty() || IsWorkingDirectory(directory)) return answer.name;
      return InDirectory(NativeFileName(directory), answer.name);
    case SettingsChoice::Browsed: return answer.name;
    case SettingsChoice::UseDefault: return kDefaultSettingsFileName;
    case SettingsChoice::Cancel: return std::string();
  }
  return std::string();
}

}  // namespace zel
