#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "terminal/string_resources.h"

namespace zel {

// How a file is opened for writing. AsNamed: as the system opens the name. Confined, for a
// name the host gave: the name is relative, no part of it is "..", every folder on the way and
// the file itself are reached without following a symbolic link, and a file that is already
// there is a plain file with no other name (a second hard link would carry the write to a
// file elsewhere), and an executable is not written over. The open walks the path itself, one
// folder at a time, so a link put in place after a check is not followed either
// (OpenConfinedForWriting of terminal/host_writes.h). A confined file of a source with
// HostWrites is counted against the host's limits: made only while the host may make a file,
// and each write only while the host may write that much (EDQUOT otherwise).
enum class WriteRule { AsNamed, Confined };

class HostWrites;

// A line reader or writer over a text file or over a numbered run of string resources.
//
// Files are read with LF, CR LF or a lone CR as the line end. Lines are written with CR LF,
// the line end of the files this program exchanges with its users' other tools.
class TextSource {
 public:
  // Names are taken whole: a name cut short would open another file. Longer ones than a
  // path can be, and names holding a NUL byte (EINVAL), are refused.
  static constexpr std::size_t kNameLength = 4096;
  // A longer line is handed out in pieces of this length, so that a file without line ends
  // (a device, a binary file) never makes one read hold the program or fill its memory.
  static constexpr std::size_t kMaxLineLength = 65536;
  static constexpr std::size_t kResourceLineLength = 256;

  explicit TextSource(StringResources resources = StringResources());
  ~TextSource();
  TextSource(const TextSource&) = delete;
  TextSource& operator=(const TextSource&) = delete;

  bool IsOpen() const { return isOpen_; }
  bool FromResources() const { return fromResources_; }
  std::uint16_t NextId() const { return nextId_; }
  std::uint16_t LastId() const { return lastId_; }  // 0: until an empty or missing string
  bool AtEnd() const { return atEnd_; }
  int LastError() const { return lastError_; }  // 0, the system's error number, or -1
  // The host's limits and record for the files this source opens confined (null: none).
  void SetHostWrites(HostWrites* writes) { hostWrites_ = writes; }

 private:
  friend int OpenTextSource(const std::string& name, TextSource& source);
  friend std::string ReadLine(TextSource& source);
  friend int CreateTextFile(const std::string& name, TextSource& source, WriteRule rule);
  friend int AppendTextFile(const std::string& name, TextSource& source, WriteRule rule);
  friend int WriteLine(TextSource& source, const std::string& text);
  friend int WriteText(TextSource& source, const std::string& text);
  friend int CloseTextSource(TextSource& source);

  int OpenFile(const std::string& name, bool forWriting, bool append,
               WriteRule rule = WriteRule::AsNamed);
  std::string ReadResourceLine();
  std::string ReadFileLine();
  int Write(const std::string& text, bool lineEnd);

  StringResources resources_;
  bool isOpen_ = false;
  bool fromResources_ = false;
  std::uint16_t nextId_ = 0;
  std::uint16_t lastId_ = 0;
  bool runOver_ = false;  // the run has read string 65535
  bool atEnd_ = true;
  int lastError_ = 0;
  std::FILE* file_ = nullptr;
  HostWrites* hostWrites_ = nullptr;
  bool counted_ = false;  // open confined with HostWrites: its writes are counted
};

// Opens a name for reading: a number other than 0 that names a non-empty string resource
// reads the run of strings that resource announces; anything else is a file. 0 or the error.
int OpenTextSource(const std::string& name, TextSource& source);
// The next non-empty line; the empty text at the end (AtEnd set). Lines from a file come
// without their leading blanks and tabs.
std::string ReadLine(TextSource& source);
// Creates or truncates a file for writing.
int CreateTextFile(const std::string& name, TextSource& source,
                   WriteRule rule = WriteRule::AsNamed);
// Opens an existing file for writing at its end.
int AppendTextFile(const std::string& name, TextSource& source,
                   WriteRule rule = WriteRule::AsNamed);
// The text and a line end.
int WriteLine(TextSource& source, const std::string& text);
// The text alone, flushed to the file.
int WriteText(TextSource& source, const std::string& text);
int CloseTextSource(TextSource& source);
// True when the name opens for reading (a file or a run of string resources).
bool TextSourceExists(const std::string& name,
                      const StringResources& resources = StringResources());

}  // namespace zel
