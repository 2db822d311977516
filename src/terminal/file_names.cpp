/*
 * Turns file names into the form used here and asks the user for input and output files. Names get
 * "/" separators before they go to Files, and full paths and chosen names are cut to kPathLength.
 * Both Ask functions run through AskFileName, which tries the platform's file dialog first and
 * runs a resource dialog only when the answer is neither a choice nor a cancel. Nothing is stored
 * here between calls, but that second way replaces the presets held by the DialogRunner.
 */
#include "terminal/file_names.h"

#include <algorithm>

#include "platform/dialogs.h"
#include "platform/files.h"
#include "terminal/dialog_runner.h"

namespace zel {
namespace {

std::string Clipped(std::string text) {
  if (text.size() > kPathLength) text.resize(kPathLength);
  return text;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// A name that names its folder itself: a drive, a leading separator or any folder part.
bool IsAbsoluteName(const std::string& name) {
  // A ":" in second place marks a drive, as in "C:A.SCR". One separator anywhere is enough, so
  // "sub/A.SCR" counts too and gets no folder put in front.
  return (name.size() > 1 && name[1] == ':') || std::any_of(name.begin(), name.end(), IsSeparator);
}

std::string Joined(const std::vector<std::string>& patterns, const std::string& separator) {
  std::string out;
  for (const std::string& pattern : patterns) {
    if (!out.empty()) out += separator;
    out += pattern.substr(0, kFilePatternLength);
  }
  return out;
}

FileChoice AskFileName(FileDialogKind kind, DialogRunner& runner, const Files& files,
                       const std::string& title, const std::string& initialName,
                       const std::vector<std::string>& patterns) {
  FileDialogRequest request;
  request.kind = kind;
  request.title = title;
  request.initialName = NativeFileName(initialName);
  request.filter = FileFilter(patterns);
  request.filterIndex = 1;
  const FileDialogAnswer answer = runner.PlatformDialogs().AskFile(request);
  if (answer.status == FileDialogStatus::Chosen) return FileChoice{true, 0, Clipped(answer.name)};
  if (answer.status == FileDialogStatus::Cancelled) return FileChoice{};

  // No system dialog: the program's own, over a directory listing.
  std::string pattern = "*.*";
  // The caller's first pattern wins. Without one, an initial name such as "*.SCR" serves as the
  // pattern itself, unless it holds a backslash.
  if (!patterns.empty()) {
    pattern = patterns.front().substr(0, kFilePatternLength);
  } else if (initialName.find('*') != std::string::npos &&
             initialName.find('\\') == std::string::npos) {
    pattern = initialName;
  }
  // Clear first, then preset: texts or lists left from another dialog would otherwise go into this
  // run.
  runner.ClearDialogState();
  runner.PresetItemText(501, title);
  runner.PresetItemText(201, initialName);
  runner.PresetItemText(502, FullPath(files, "."));
  runner.PresetDirList(301, 502, 201, NativeFileName(pattern));
  const int result =
      runner.RunDialog(kind == FileDialogKind::Open ? "OPENINFILE" : "OPENOUTFILE", 1, 1);
  if (result != 1) return FileChoice{};
  std::string name = runner.GetItemText(201);
  // The folder is read from control 502 after the run, not from the preset: "A.SCR" with "/tmp"
  // there gives "/tmp/A.SCR". An empty name stays empty instead of becoming a bare folder.
  if (!name.empty() && !IsAbsoluteName(name)) name = runner.GetItemText(502) + "/" + name;
  return FileChoice{true, 0, Clipped(NativeFileName(name))};
}

}  // namespace

std::string NativeFileName(const std::string& name) {
  std::string out = name;
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

std::string ChangeExtension(const std::string& name, const std::string& extension) {
  const std::string ext = !extension.empty() && extension[0] == '*' ? extension.substr(1) : extension;
  const std::size_t folder = name.find_last_of("/\\");
  const std::size_t dot = name.rfind('.');
  // A dot counts only behind the last separator: "/a.b/log" with "*.TXT" becomes "/a.b/log.TXT",
  // not "/a.TXT". The extension has to bring its own dot.
  const bool hasExtension = dot != std::string::npos && (folder == std::string::npos || dot > folder);
  return Clipped((hasExtension ? name.substr(0, dot) : name) + ext);
}

std::string FullPath(const Files& files, const std::string& name) {
  return Clipped(files.FullPath(NativeFileName(name)));
}

int FileInUse(const Files& files, const std::string& name) {
  const std::string path = NativeFileName(name);
  // Tested first, so that a missing file gives -1 and is not taken for one that is free.
  if (!files.Exists(path)) return -1;
  return files.InUse(path) ? 1 : 0;
}

int OpenLocked(Files& files, const std::string& name) {
  return files.OpenLocked(NativeFileName(name), nullptr);
}

void CloseLocked(Files& files, int handle) {
  // A failed OpenLocked gives -1, which may be passed on here without a test by the caller.
  if (handle >= 0) files.CloseLocked(handle);
}

std::string FileFilter(const std::vector<std::string>& patterns) {
  // Without this the result would be a lone "|". Two patterns "*.SCR" and "*.TXT" give "*.SCR and
  // *.TXT|*.SCR;*.TXT".
  if (patterns.empty()) return {};
  return Joined(patterns, " and ") + "|" + Joined(patterns, ";");
}

FileChoice AskInputFile(DialogRunner& runner, const Files& files, const std::string& title,
                        const std::string& initialName, const std::vector<std::string>& patterns) {
  return AskFileName(FileDialogKind::Open, runner, files, title, initialName, patterns);
}

FileChoice AskOutputFile(DialogRunner& runner, const Files& files, const std::string& title,
                         const std::string& initialName, const std::vector<std::string>& patterns) {
  return AskFileName(FileDialogKind::Save, runner, files, title, initialName, patterns);
}

}  // namespace zel
