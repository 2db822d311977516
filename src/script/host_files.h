#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zel {

class HostWrites;

// The names a session reads as commands or settings besides those its extensions give away:
// the settings file in use, the start script, the buttons, arguments, phonebook, national
// table and keys files named, the scripts running, and the keyboard-macro prefix. The
// program binds it to what it has in force; the default names none.
class CommandFileNames {
 public:
  virtual ~CommandFileNames() = default;
  // File names as they were given (relative to the working folder or absolute).
  virtual std::vector<std::string> NamesInForce() const { return {}; }
  // The keyboard-macro prefix in force (empty: the default): every file whose name begins with
  // it is a macro file.
  virtual std::string MacroPrefix() const { return {}; }
};

// What the host wants to do with a file.
enum class HostFileUse { Read, Write };

enum class HostFileVerdict {
  Allowed,
  OutsideFolder,  // absolute, climbs out with "..", or is reached through a link that leads out
  CommandFile,    // one of Zel's own: read as commands or settings, or its data dump
  ThroughLink,    // (writing) a symbolic link on the way or as the file, or a second hard link
  NotPlainFile,   // (writing) a folder, a pipe or a device
  NotAName,       // holds a NUL byte: the system would take only the part before it
  HiddenName,     // a part of the name begins with ".": the user's private files live there
  Executable,     // (writing) a file with execute permission: its text would run as commands
  // Not for a file name the host gives at all: the settings, keys, buttons and macros the
  // user's session reads.
  UsersChoice,
  HostWritten,    // (the user's session) a file the host wrote, named as settings or keys
  UsersOpenFile,  // the script file the user's script has open
};

// The reason a verdict gives, for the diagnostic line: "outside the working folder", ...
std::string VerdictText(HostFileVerdict verdict);

// True when a file name the host gives stays inside the working folder by its text: every
// part between ";" is a relative path without a ".." step ("\" read as "/").
bool HostFileNameAllowed(std::string_view name);

// True when a part of the name begins with "." (".." and "." excepted): a hidden file or
// folder, where the user's private files and the shell's and desktop's start-up files live.
bool HasHiddenPart(std::string_view name);

// True when the last part of the name marks it as one of Zel's own files, in any case: the
// extensions .ZEL .SET (settings), .SCR .DOC (scripts), .REC .BUT (buttons), .NAT .PNA
// (national tables), .PHN (phonebooks), .ARG (script arguments), .MAC (keyboard macros); the
// names ZEL.BAT (the command interpreter's fall-back), Play.fil (recorded host data, played
// back into the receive path), ZelDump and NetDump (the data dump and the network trace, with
// what the user typed); a name beginning with the default keyboard-macro prefix "ZELMacr".
bool IsCommandFileName(std::string_view name);

// The one rule every file name from a host line passes before the file is read or written.
//
// The host's names are taken in the host folder (HostWrites: the working folder, or the folder
// of the host's own when Zel runs in the home folder). Reading and writing: the name stays
// inside that folder by its text, leads out of it through no symbolic link, has no hidden
// part, and is none of Zel's own files (by its name or extension, or because it is a name in
// force). Writing, besides: no symbolic link lies on its way or is the file, and a file
// already there is a plain file with no other hard link and no execute permission. The
// writers open such a name with WriteRule::Confined as well, so that a link put in place after
// the check is not followed either.
class HostFileRule {
 public:
  static constexpr const char* kDefaultMacroPrefix = "ZELMacr";

  explicit HostFileRule(const CommandFileNames* names = nullptr,
                        const HostWrites* writes = nullptr);
  // Null: no names in force beyond the extensions.
  void SetNames(const CommandFileNames* names);
  // Where the host's files go and which the host wrote; null: the working folder, none.
  void SetHostWrites(const HostWrites* writes) { writes_ = writes; }

  // A name Check allows for writing in the home folder makes the host folder when missing.
  HostFileVerdict Check(const std::string& name, HostFileUse use) const;
  // The name to open for the host: the host's name in the host folder (as given when the
  // folder is the working folder).
  std::string HostName(const std::string& name) const;
  // True when the file a name opens is one the host wrote in this run of the program.
  bool WrittenByHost(const std::string& name) const;

 private:
  HostFileVerdict CheckRead(const std::string& name, const std::string& prefix) const;
  HostFileVerdict CheckWrite(const std::string& name) const;
  bool NamedInForce(const std::string& systemName) const;

  CommandFileNames defaultNames_;
  const CommandFileNames* names_ = &defaultNames_;
  const HostWrites* writes_ = nullptr;
};

}  // namespace zel
