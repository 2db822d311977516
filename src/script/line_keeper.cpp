/*
 * Sorts the complete lines of the receive path to three places: the keep file, the next
 * scroll-back consumer and the clipboard's text. KeepToFile and CloseFile switch the first,
 * KeepToClipboard and StopClipboard the last, and a line arriving while its place is off is
 * dropped. The store is reached through one pointer, whether it is the keeper's own text file or
 * one handed in.
 */
#include "script/line_keeper.h"

#include "platform/geometry.h"
#include "terminal/mouse_selection.h"

namespace zel {

bool TextKeepFile::Open(const std::string& name, bool append, WriteRule rule) {
  if (append && AppendTextFile(name, file_, rule) == 0) return true;
  return CreateTextFile(name, file_, rule) == 0;
}

void TextKeepFile::WriteLine(const std::string& line) { zel::WriteLine(file_, line); }

void TextKeepFile::Close() { CloseTextSource(file_); }

// ownStore_ is declared before store_ and so is set first, which lets store_ point into it. A
// store handed in is not owned and must outlive the keeper, whose destructor may still close it.
LineKeeper::LineKeeper(MouseSelection& selection, KeepFileStore* store)
    : selection_(selection),
      ownStore_(store == nullptr ? std::make_unique<TextKeepFile>() : nullptr),
      store_(store == nullptr ? ownStore_.get() : store) {}

LineKeeper::~LineKeeper() { CloseFile(); }

void LineKeeper::LogLine(std::string_view line) {
  if (fileOpen_) store_->WriteLine(std::string(line));
}

void LineKeeper::ScrollBackLine(std::string_view line) {
  if (scrollBack_ != nullptr) scrollBack_->ScrollBackLine(line);
}

void LineKeeper::CaptureLine(std::string_view line) {
  if (toClipboard_) selection_.AppendLineToClipboard(std::string(line), selection_.smartCopy);
}

bool LineKeeper::KeepToFile(const std::string& name, bool append, WriteRule rule) {
  // The store holds one file at a time, so the old one goes first. When the open then fails,
  // keeping is off and the old file is not taken up again.
  CloseFile();
  fileOpen_ = store_->Open(name, append, rule);
  return fileOpen_;
}

void LineKeeper::CloseFile() {
  if (!fileOpen_) return;
  store_->Close();
  fileOpen_ = false;
}

void LineKeeper::KeepToClipboard(bool emptyFirst) {
  if (emptyFirst) selection_.ClearClipboard();
  toClipboard_ = true;
}

void LineKeeper::CopyScreen(bool add, int columns, int lines) {
  if (selection_.SelectionExists()) {
    selection_.CopySelection(add, selection_.smartCopy);
    return;
  }
  // The whole area is copied as a passing selection, so that none is left behind.
  selection_.CopySelection(add, selection_.smartCopy, Rect{1, 1, columns, lines});
  selection_.CancelSelection();
}

}  // namespace zel
