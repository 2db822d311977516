#include "tools/scroll_back.h"

#include <algorithm>

#include "platform/dialogs.h"
#include "platform/window_system.h"
#include "terminal/text_helpers.h"

namespace zel {
namespace {

constexpr std::size_t kFirstRing = 64;

}  // namespace

std::size_t ScrollBack::Slot(std::size_t index) const {
  const std::size_t slot = first_ + index;
  return slot < ring_.size() ? slot : slot - ring_.size();
}

const std::string& ScrollBack::Line(int index) const {
  static const std::string kNone;
  if (index < 0 || static_cast<std::size_t>(index) >= count_) return kNone;
  return ring_[Slot(static_cast<std::size_t>(index))];
}

void ScrollBack::SetMaxLines(int lines) {
  maxLines_ = std::clamp(lines, kFewestMaxLines, kMostMaxLines);
}

void ScrollBack::RemoveFirst(std::size_t count) {
  count = std::min(count, count_);
  if (count == 0) return;
  first_ = Slot(count);
  count_ -= count;
  if (selected_) {
    const int moved = *selected_ - static_cast<int>(count);
    selected_ = moved >= 0 ? std::optional<int>(moved) : std::nullopt;
  }
  if (view_ != nullptr) view_->LinesRemoved(static_cast<int>(count));
}

void ScrollBack::AddLine(std::string_view text) {
  if (!collecting_) return;
  if (count_ > static_cast<std::size_t>(maxLines_)) RemoveFirst(kRemovedBlock);
  if (count_ == ring_.size()) {
    // The ring grows towards what MaxLines lets the list hold, its lines in order.
    const std::size_t room = std::max<std::size_t>(
        count_ + 1, std::min<std::size_t>(std::max(kFirstRing, ring_.size() * 2),
                                          static_cast<std::size_t>(maxLines_) + 1));
    std::vector<std::string> grown(room);
    for (std::size_t i = 0; i < count_; ++i) {
      grown[i] = std::move(ring_[Slot(i)]);
    }
    ring_ = std::move(grown);
    first_ = 0;
  }
  ring_[Slot(count_)].assign(text);
  ++count_;
  if (view_ == nullptr) return;
  view_->LinesAppended(1);
  if (tracking_) view_->ShowFromLine(static_cast<int>(count_) - 1);
}

ScrollBackPlace ScrollBack::Place() const {
  if (view_ != nullptr) {
    if (const std::optional<ScrollBackPlace> place = view_->WindowPlace()) return *place;
  }
  return place_;
}

void ScrollBack::Show() {
  collecting_ = true;
  if (view_ == nullptr) return;
  view_->ShowWindow(place_);
  view_->EnableTrack(!tracking_);
  if (tracking_ && count_ > 0) view_->ShowFromLine(static_cast<int>(count_) - 1);
}

void ScrollBack::Hide() {
  if (!collecting_ || view_ == nullptr) return;
  place_ = Place();
  view_->HideWindow();
}

void ScrollBack::Close() {
  if (!collecting_) return;
  CloseRequested();
}

void ScrollBack::CloseRequested() {
  place_ = Place();
  collecting_ = false;
  if (view_ != nullptr) view_->CloseWindow();
}

void ScrollBack::Top() {
  if (view_ != nullptr) view_->ShowFromLine(0);
}

void ScrollBack::Bottom() {
  if (view_ != nullptr && count_ > 0) view_->ShowFromLine(static_cast<int>(count_) - 1);
}

void ScrollBack::Track() {
  Select(std::nullopt);
  tracking_ = true;
  if (view_ == nullptr) return;
  Bottom();
  view_->EnableTrack(false);
}

void ScrollBack::Back() {
  if (view_ != nullptr) view_->FocusTerminal();
}

void ScrollBack::Select(std::optional<int> index) {
  selected_ = index;
  if (view_ != nullptr) view_->SelectLine(index.value_or(-1));
}

void ScrollBack::LineClicked(int index) {
  selected_ = index >= 0 && static_cast<std::size_t>(index) < count_ ? std::optional<int>(index)
                                                                     : std::nullopt;
  tracking_ = false;
  if (view_ != nullptr) view_->EnableTrack(true);
}

void ScrollBack::KeyInList() { windows_.Beep(); }

bool ScrollBack::Find(const std::string& text, bool down) {
  if (count_ == 0) return false;
  const int last = static_cast<int>(count_) - 1;
  const int start = down ? (selected_ ? *selected_ + 1 : 0) : (selected_ ? *selected_ - 1 : last);
  const std::string wanted = LettersUpperCase(text);
  for (int i = start; i >= 0 && i <= last; i += down ? 1 : -1) {
    if (LettersUpperCase(Line(i)).find(wanted) == std::string::npos) continue;
    Select(i);
    tracking_ = false;
    if (view_ != nullptr) {
      view_->EnableTrack(true);
      view_->ShowFromLine(i);
    }
    return true;
  }
  MessageBoxRequest request;
  request.caption = kCaption;
  request.text = kNotFoundText;
  request.icon = MessageIcon::Information;
  dialogs_.ShowMessageBox(request);
  return false;
}

}  // namespace zel
