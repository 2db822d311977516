#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zel {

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
  CommandFile,    // (writing) a file the program reads as commands or settings
  ThroughLink,    // (writing) a symbolic link on the way or as the file, or a second hard link
  NotPlainFile,   // (writing) a folder, a pipe or a device
  NotAName,       // holds a NUL byte: the system would take only the part before it
};

// The reason a verdict gives, for the diagnostic line: "outside the working folder", ...
std::string VerdictText(HostFileVerdict verdict);

// True when a file name the host gives stays inside the working folder by its text: every
// part between ";" is a relative path without a ".." step ("\" read as "/").
bool HostFileNameAllowed(std::string_view name);

// True when the last part of the name marks it as a file the program reads as commands or
// settings, in any case: the extensions .ZEL .SET (settings), .SCR .DOC (scripts), .REC .BUT
// (buttons), .NAT .PNA (national tables), .PHN (phonebooks), .ARG (script arguments), .MAC
// (keyboard macros); the names ZEL.BAT (the command interpreter's fall-back) and Play.fil
// (recorded host data, played back into the receive path); a name beginning with the default
// keyboard-macro prefix "ZELMacr".
bool IsCommandFileName(std::string_view name);

// The one rule every file name from a host line passes before the file is read or written.
//
// Reading: the name stays inside the working folder by its text, and does not lead out of it
// through a symbolic link. Writing, besides: the file is none the program reads as commands or
// settings (by its name or extension, or because it is a name in force), no symbolic link lies
// on its way or is the file, and a file already there is a plain file with no other hard link.
// The writers open such a name with WriteRule::Confined as well, so that a link put in place
// after the check is not followed either.
class HostFileRule {
 public:
  static constexpr const char* kDefaultMacroPrefix = "ZELMacr";

  explicit HostFileRule(const CommandFileNames* names = nullptr);
  // Null: no names in force beyond the extensions.
  void SetNames(const CommandFileNames* names);

  HostFileVerdict Check(const std::string& name, HostFileUse use) const;

 private:
  HostFileVerdict CheckRead(const std::string& name) const;
  HostFileVerdict CheckWrite(const std::string& name) const;
  bool NamedInForce(const std::string& systemName) const;

  CommandFileNames defaultNames_;
  const CommandFileNames* names_ = &defaultNames_;
};

}  // namespace zel
