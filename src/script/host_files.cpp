#include "script/host_files.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/windows1252.h"
#include "terminal/file_names.h"
#include "terminal/host_writes.h"
#include "terminal/text_helpers.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

// Extensions and names of the files the program reads as commands or settings, upper case.
constexpr const char* kCommandExtensions[] = {".ZEL", ".SET", ".SCR", ".DOC", ".REC", ".BUT",
                                              ".NAT", ".PNA", ".PHN", ".ARG", ".MAC"};
constexpr const char* kCommandNames[] = {"ZEL.BAT", "PLAY.FIL", "ZELDUMP", "NETDUMP"};

std::string AsciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

std::string WithoutOuterBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The parts of a name between ";" (a picture or a sound with resource names after it).
std::vector<std::string> NameParts(std::string_view name) { return SplitAt(name, ';'); }

// A native path part: relative and without "..".
bool PartStaysInside(std::string_view part) {
  const std::string path = WithoutOuterBlanks(part);
  if (path.empty()) return true;
  if (path[0] == '/') return false;
  for (const std::string& step : SplitAt(path, '/')) {
    if (step == "..") return false;
  }
  return true;
}

std::string LastPart(const std::string& native) {
  const std::size_t slash = native.find_last_of('/');
  return slash == std::string::npos ? native : native.substr(slash + 1);
}

// The name as the file system takes it.
std::string SystemName(const std::string& name) { return SystemFileName(NativeFileName(name)); }

// The absolute path with "." and ".." folded, links not resolved; empty when it has none.
fs::path AbsolutePath(const std::string& systemName) {
  std::error_code error;
  const fs::path absolute = fs::absolute(systemName, error);
  return error ? fs::path() : absolute.lexically_normal();
}

// True when `path` is the folder itself or lies in it (both resolved).
bool LiesIn(const fs::path& path, const fs::path& folder) {
  const fs::path relative = path.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

std::string VerdictText(HostFileVerdict verdict) {
  switch (verdict) {
    case HostFileVerdict::Allowed: return "allowed";
    case HostFileVerdict::OutsideFolder: return "outside the host's folder";
    case HostFileVerdict::CommandFile: return "one of Zel's own command, settings or record files";
    case HostFileVerdict::ThroughLink: return "reached through a link";
    case HostFileVerdict::NotPlainFile: return "not a plain file";
    case HostFileVerdict::NotAName: return "not a file name";
    case HostFileVerdict::HiddenName: return "a hidden name";
    case HostFileVerdict::Executable: return "an executable file";
    case HostFileVerdict::UsersChoice: return "the user's to choose, not the host's";
    case HostFileVerdict::HostWritten: return "a file the host wrote";
    case HostFileVerdict::UsersOpenFile: return "the file the user's script has open";
  }
  return {};
}

bool HostFileNameAllowed(std::string_view name) {
  for (const std::string& part : NameParts(NativeFileName(std::string(name)))) {
    if (!PartStaysInside(part)) return false;
  }
  return true;
}

bool HasHiddenPart(std::string_view name) {
  for (const std::string& part : NameParts(NativeFileName(std::string(name)))) {
    for (const std::string& step : SplitAt(WithoutOuterBlanks(part), '/')) {
      if (step.size() > 1 && step[0] == '.' && step != "..") return true;
    }
  }
  return false;
}

bool IsCommandFileName(std::string_view name) {
  const std::string last = AsciiUpper(LastPart(NativeFileName(WithoutOuterBlanks(name))));
  if (last.empty()) return false;
  for (const char* extension : kCommandExtensions) {
    if (EndsWith(last, extension)) return true;
  }
  for (const char* command : kCommandNames) {
    if (last == command) return true;
  }
  return BeginsWith(last, AsciiUpper(HostFileRule::kDefaultMacroPrefix));
}

HostFileRule::HostFileRule(const CommandFileNames* names, const HostWrites* writes)
    : writes_(writes) {
  SetNames(names);
}

void HostFileRule::SetNames(const CommandFileNames* names) {
  names_ = names != nullptr ? names : &defaultNames_;
}

HostFileVerdict HostFileRule::Check(const std::string& name, HostFileUse use) const {
  if (WithoutOuterBlanks(name).empty()) return HostFileVerdict::Allowed;
  if (name.find('\0') != std::string::npos) return HostFileVerdict::NotAName;
  if (!HostFileNameAllowed(name)) return HostFileVerdict::OutsideFolder;
  if (HasHiddenPart(name)) return HostFileVerdict::HiddenName;
  if (IsCommandFileName(name)) return HostFileVerdict::CommandFile;
  const std::optional<std::string> prefix =
      writes_ != nullptr ? writes_->FolderPrefix() : std::string();
  if (!prefix) return HostFileVerdict::OutsideFolder;
  if (NamedInForce(SystemName(*prefix + name))) return HostFileVerdict::CommandFile;
  if (use == HostFileUse::Read) return CheckRead(name, *prefix);
  // Without a link on its way the name stays where its text puts it.
  if (!prefix->empty()) writes_->MakeFolder();
  return CheckWrite(*prefix + name);
}

std::string HostFileRule::HostName(const std::string& name) const {
  const std::optional<std::string> prefix =
      writes_ != nullptr ? writes_->FolderPrefix() : std::string();
  return prefix ? *prefix + WithoutOuterBlanks(name) : name;
}

bool HostFileRule::WrittenByHost(const std::string& name) const {
  return writes_ != nullptr && writes_->Wrote(name);
}

HostFileVerdict HostFileRule::CheckRead(const std::string& name, const std::string& prefix) const {
  std::error_code error;
  const fs::path here = fs::canonical(fs::current_path(error), error);
  if (error) return HostFileVerdict::OutsideFolder;
  // The links that exist are followed; the rest of the name is taken as written.
  const std::string folderName = prefix.substr(0, prefix.empty() ? 0 : prefix.size() - 1);
  const fs::path folder = prefix.empty() ? here : fs::weakly_canonical(here / folderName, error);
  if (error) return HostFileVerdict::OutsideFolder;
  for (const std::string& part : NameParts(name)) {
    const std::string trimmed = WithoutOuterBlanks(part);
    if (trimmed.empty()) continue;
    const fs::path resolved = fs::weakly_canonical(folder / SystemName(trimmed), error);
    if (error || !LiesIn(resolved, folder)) return HostFileVerdict::OutsideFolder;
  }
  return HostFileVerdict::Allowed;
}

HostFileVerdict HostFileRule::CheckWrite(const std::string& name) const {
  const std::string system = SystemName(name);
  // Every part that exists, from the working folder on, is looked at without following it.
  fs::path walked;
  for (const fs::path& part : fs::path(system)) {
    if (part.empty() || part == ".") continue;
    walked /= part;
    std::error_code error;
    const fs::file_status status = fs::symlink_status(walked, error);
    if (error || !fs::exists(status)) return HostFileVerdict::Allowed;  // made new from here on
    if (fs::is_symlink(status)) return HostFileVerdict::ThroughLink;
  }
  std::error_code error;
  const fs::file_status status = fs::symlink_status(walked, error);
  if (!fs::is_regular_file(status)) return HostFileVerdict::NotPlainFile;
  if (fs::hard_link_count(walked, error) > 1 || error) return HostFileVerdict::ThroughLink;
  constexpr fs::perms kExecute = fs::perms::owner_exec | fs::perms::group_exec |
                                 fs::perms::others_exec;
  if ((status.permissions() & kExecute) != fs::perms::none) return HostFileVerdict::Executable;
  return HostFileVerdict::Allowed;
}
bool HostFileRule::NamedInForce(const std::string& systemName) const {
  const fs::path path = AbsolutePath(systemName);
  if (path.empty()) return true;  // no place to compare it with: not the host's to write
  const std::string upperPath = AsciiUpper(path.string());
  for (const std::string& name : names_->NamesInForce()) {
    if (WithoutOuterBlanks(name).empty()) continue;
    const fs::path inForce = AbsolutePath(SystemName(name));
    // Names are compared in any case: the host must not get around a name by its case.
    if (AsciiUpper(inForce.string()) == upperPath) return true;
    std::error_code error;
    if (fs::equivalent(path, inForce, error) && !error) return true;
  }
  const std::string prefix = names_->MacroPrefix();
  if (!WithoutOuterBlanks(prefix).empty()) {
    const fs::path prefixPath = AbsolutePath(SystemName(prefix));
    if (BeginsWith(upperPath, AsciiUpper(prefixPath.string()))) return true;
  }
  return false;
}

}  // namespace zel
