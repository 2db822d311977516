#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "settings/settings_record.h"
#include "settings/settings_table.h"

namespace zel {

class Files;

// Reads a settings text into record. The first line is the line speed; every further line is
// a keyword, matched against the whole line, followed by its value lines, or else skipped.
// Lines end at LF, CR LF or a lone CR; an empty line is a value line like any other. Value
// lines missing at the end of the text read as empty. A number is a decimal integer with
// optional leading blanks and sign and nothing after it ("12abc" and "7 " read as 0,
// " 7" as 7). An empty text leaves even the line speed alone.
//
// StartMaximised, StartMinimised and ScrollBarsWanted are reset first, so they are on only
// when the text names them; so is the Backspace choice, which a text without "BACKSPACEDEL"
// or "BACKSPACEBS" leaves to the terminal type. "COLOR" appends to record.colours.
void ParseSettingsText(std::string_view text, SettingsRecord& record,
                       const SettingsReadOptions& options = {});

// Lines of their own for rows of the settings table, by the row's index, written in place of
// the record's: the user's values of the rows a host changed.
using KeptRowTexts = std::map<std::size_t, std::string>;

// The settings text for record: the items in their fixed order, each line ended by CR LF.
// A text value ends before any CR or LF it holds and is cut to its width. A row in kept is
// written as its kept text.
std::string FormatSettingsText(const SettingsRecord& record, const KeptRowTexts& kept = {});

// True when a text can be a settings file: its first line is a line speed or a keyword (a
// file that lost its first line), or it is empty. Any other file is not read, nor written
// over.
bool LooksLikeSettingsText(std::string_view text);

// A settings file on disk and the lock that keeps other copies of the program off it while
// this one uses it. Names are taken whole (a cut name would be another file); longer ones
// than kMaxName are refused.
class SettingsFile {
 public:
  static constexpr std::size_t kMaxName = 4096;
  // Larger files are refused as unreadable rather than read into memory.
  static constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;
  // The complete new text is written here first and then renamed over the file.
  static constexpr std::string_view kNewFileSuffix = ".new";

  explicit SettingsFile(Files& files) : files_(files) {}
  ~SettingsFile() { Release(); }
  SettingsFile(const SettingsFile&) = delete;
  SettingsFile& operator=(const SettingsFile&) = delete;

  static constexpr const char* kLockedReason = "another program holds it";
  static constexpr const char* kNotSettingsReason = "it is not a settings file";

  // Releases the lock held, then locks the file and reads it into record. False, with record
  // unchanged and no lock held, when the file is missing, locked by another, not a regular
  // file, too large, unreadable or no settings file; problem then says why in words.
  bool Read(const std::string& name, SettingsRecord& record,
            const SettingsReadOptions& options = {}, std::string* problem = nullptr);

  // Writes record to the file, replacing it in one step: a program that dies midway leaves
  // the old file whole. When a lock was held it is taken on the written file afterwards.
  // False when the file is locked by another or the new text cannot be written or renamed
  // into place; the old file and the lock then stay as they were.
  bool Write(const std::string& name, const SettingsRecord& record,
             const KeptRowTexts& kept = {});

  // True when another holder has the file locked; the lock held here does not count.
  bool InUse(const std::string& name) const;
  void Release();
  bool Locked() const { return lock_ >= 0; }

 private:
  bool TakeLock(const std::string& path);
  bool HoldsLockOn(const std::string& path) const;

  Files& files_;
  int lock_ = -1;
  std::string lockedPath_;  // the full path of the locked file
};

}  // namespace zel
