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

LineKeeper::LineKeeper(MouseSelection& selection, KeepFileStore* userStore,
                       KeepFileStore* hostStore)
    : selection_(selection),
      ownUserStore_(userStore == nullptr ? std::make_unique<TextKeepFile>() : nullptr),
      ownHostStore_(hostStore == nullptr ? std::make_unique<TextKeepFile>() : nullptr) {
  Of(LineOrigin::User).store = userStore != nullptr ? userStore : ownUserStore_.get();
  Of(LineOrigin::Host).store = hostStore != nullptr ? hostStore : ownHostStore_.get();
}

LineKeeper::~LineKeeper() {
  CloseFile(LineOrigin::User);
  CloseFile(LineOrigin::Host);
}

void LineKeeper::SetHostWrites(HostWrites* writes) {
  if (ownHostStore_) ownHostStore_->SetHostWrites(writes);
}

void LineKeeper::LogLine(std::string_view line) {
  for (Keeping& keeping : keeping_) {
    if (keeping.fileOpen) keeping.store->WriteLine(std::string(line));
  }
}

void LineKeeper::ScrollBackLine(std::string_view line) {
  if (scrollBack_ != nullptr) scrollBack_->ScrollBackLine(line);
}

void LineKeeper::CaptureLine(std::string_view line) {
  // Once, whoever keeps.
  if (KeepingToClipboard(LineOrigin::User) || KeepingToClipboard(LineOrigin::Host)) {
    selection_.AppendLineToClipboard(std::string(line), selection_.smartCopy);
  }
}

bool LineKeeper::KeepToFile(const std::string& name, bool append, LineOrigin origin) {
  CloseFile(origin);
  Keeping& keeping = Of(origin);
  const WriteRule rule = origin == LineOrigin::Host ? WriteRule::Confined : WriteRule::AsNamed;
  keeping.fileOpen = keeping.store->Open(name, append, rule);
  return keeping.fileOpen;
}

void LineKeeper::CloseFile(LineOrigin origin) {
  Keeping& keeping = Of(origin);
  if (!keeping.fileOpen) return;
  keeping.store->Close();
  keeping.fileOpen = false;
}

bool LineKeeper::KeepingToFile(LineOrigin origin) const { return Of(origin).fileOpen; }

void LineKeeper::KeepToClipboard(bool emptyFirst, LineOrigin origin) {
  if (emptyFirst) selection_.ClearClipboard();
  Of(origin).toClipboard = true;
}

void LineKeeper::StopClipboard(LineOrigin origin) { Of(origin).toClipboard = false; }

bool LineKeeper::KeepingToClipboard(LineOrigin origin) const { return Of(origin).toClipboard; }

void LineKeeper::StopKeeping(LineOrigin origin) {
  StopClipboard(LineOrigin::Host);
  CloseFile(LineOrigin::Host);
  if (origin == LineOrigin::Host) return;
  StopClipboard(LineOrigin::User);
  CloseFile(LineOrigin::User);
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
