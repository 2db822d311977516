#pragma once

#include <array>
#include <memory>
#include <string>

#include "emulation/receive_links.h"
#include "script/script_engine.h"
#include "terminal/text_source.h"

namespace zel {

class HostWrites;
class MouseSelection;

// Where kept lines are written. The default is a text file.
class KeepFileStore {
 public:
  virtual ~KeepFileStore() = default;
  // Opens the file (a path of this system) at its end, or anew, by the rule (Confined for a
  // name the host gave); false when it cannot.
  virtual bool Open(const std::string& name, bool append, WriteRule rule) = 0;
  virtual void WriteLine(const std::string& line) = 0;
  virtual void Close() = 0;
};

// A keep file on disk; appending to a file that is not there creates it. With HostWrites, a
// file opened confined is counted against the host's limits.
class TextKeepFile final : public KeepFileStore {
 public:
  void SetHostWrites(HostWrites* writes) { file_.SetHostWrites(writes); }
  bool Open(const std::string& name, bool append, WriteRule rule) override;
  void WriteLine(const std::string& line) override;
  void Close() override;

 private:
  TextSource file_;
};

// Keeps complete host lines: to the keep files while they are open, and to the clipboard's
// text while clipboard keeping is on. It is the receive path's line consumer; scroll-back
// lines are handed on to the next consumer when there is one.
//
// The user and the host keep apart: each has a keep file of its own (the host's opened
// confined) and a switch of its own for the clipboard, and a host's NOSAVE ends only what the
// host started, so the user's own keeping goes on whatever the host sends. The host keeps to
// the clipboard only while the user allows it (`hostClipboard`, "HOSTCLIPBOARD"; the action
// commands check it).
class LineKeeper final : public LineConsumers {
 public:
  // Stores: nullptr keeps lines in text files.
  explicit LineKeeper(MouseSelection& selection, KeepFileStore* userStore = nullptr,
                      KeepFileStore* hostStore = nullptr);
  ~LineKeeper() override;
  LineKeeper(const LineKeeper&) = delete;
  LineKeeper& operator=(const LineKeeper&) = delete;

  // The user allows the host to write the desktop clipboard (and to paste from it).
  bool hostClipboard = false;

  // The scroll-back window's consumer (nullptr: none).
  void SetScrollBack(LineConsumers* scrollBack) { scrollBack_ = scrollBack; }
  // The host's limits for its own keep file (when the keeper writes text files).
  void SetHostWrites(HostWrites* writes);

  // LineConsumers
  void LogLine(std::string_view line) override;
  void ScrollBackLine(std::string_view line) override;
  void CaptureLine(std::string_view line) override;

  // The keep file of that origin: its open one is closed first; false when the new one
  // cannot be opened. The host's is opened confined.
  bool KeepToFile(const std::string& name, bool append, LineOrigin origin = LineOrigin::User);
  void CloseFile(LineOrigin origin = LineOrigin::User);
  // The user's keep file is open.
  bool KeepingToFile(LineOrigin origin = LineOrigin::User) const;

  // emptyFirst: the clipboard's text is emptied before the first line.
  void KeepToClipboard(bool emptyFirst, LineOrigin origin = LineOrigin::User);
  void StopClipboard(LineOrigin origin = LineOrigin::User);
  bool KeepingToClipboard(LineOrigin origin = LineOrigin::User) const;

  // NOSAVE: the host's ends the host's keeping; the user's (and the end of a session) ends
  // every keeping.
  void StopKeeping(LineOrigin origin);

  // The selection, or the whole terminal area (columns x lines) when there is none, copied to
  // the clipboard (add: appended to its text), with the smart-copy switch.
  void CopyScreen(bool add, int columns, int lines);

 private:
  struct Keeping {
    KeepFileStore* store = nullptr;
    bool fileOpen = false;
    bool toClipboard = false;
  };
  Keeping& Of(LineOrigin origin) { return keeping_[origin == LineOrigin::Host ? 1 : 0]; }
  const Keeping& Of(LineOrigin origin) const {
    return keeping_[origin == LineOrigin::Host ? 1 : 0];
  }

  MouseSelection& selection_;
  std::unique_ptr<TextKeepFile> ownUserStore_;
  std::unique_ptr<TextKeepFile> ownHostStore_;
  std::array<Keeping, 2> keeping_;  // the user's, the host's
  LineConsumers* scrollBack_ = nullptr;
};

}  // namespace zel
