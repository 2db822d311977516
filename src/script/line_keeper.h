#pragma once

#include <memory>
#include <string>

#include "emulation/receive_links.h"
#include "terminal/text_source.h"

namespace zel {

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

// A keep file on disk; appending to a file that is not there creates it.
class TextKeepFile final : public KeepFileStore {
 public:
  bool Open(const std::string& name, bool append, WriteRule rule) override;
  void WriteLine(const std::string& line) override;
  void Close() override;

 private:
  TextSource file_;
};

// Keeps complete host lines: to the keep file while one is open, and to the clipboard's text
// while clipboard keeping is on. It is the receive path's line consumer; scroll-back lines
// are handed on to the next consumer when there is one.
class LineKeeper final : public LineConsumers {
 public:
  // store: nullptr keeps lines in text files.
  explicit LineKeeper(MouseSelection& selection, KeepFileStore* store = nullptr);
  ~LineKeeper() override;
  LineKeeper(const LineKeeper&) = delete;
  LineKeeper& operator=(const LineKeeper&) = delete;

  // The scroll-back window's consumer (nullptr: none).
  void SetScrollBack(LineConsumers* scrollBack) { scrollBack_ = scrollBack; }

  // LineConsumers
  void LogLine(std::string_view line) override;
  void ScrollBackLine(std::string_view line) override;
  void CaptureLine(std::string_view line) override;

  // An open keep file is closed first; false when the new one cannot be opened.
  bool KeepToFile(const std::string& name, bool append, WriteRule rule = WriteRule::AsNamed);
  void CloseFile();
  bool KeepingToFile() const { return fileOpen_; }

  // emptyFirst: the clipboard's text is emptied before the first line.
  void KeepToClipboard(bool emptyFirst);
  void StopClipboard() { toClipboard_ = false; }
  bool KeepingToClipboard() const { return toClipboard_; }

  // The selection, or the whole terminal area (columns x lines) when there is none, copied to
  // the clipboard (add: appended to its text), with the smart-copy switch.
  void CopyScreen(bool add, int columns, int lines);

 private:
  MouseSelection& selection_;
  std::unique_ptr<KeepFileStore> ownStore_;
  KeepFileStore* store_;
  LineConsumers* scrollBack_ = nullptr;
  bool fileOpen_ = false;
  bool toClipboard_ = false;
};

}  // namespace zel
