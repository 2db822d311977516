#include "tools/scroll_back_window.h"

#include <vector>

namespace zel {

ScrollBackWindow::ScrollBackWindow(ModelessForms* forms, ScrollBack& list)
    : forms_(forms), list_(list) {
  list_.SetView(this);
}

ScrollBackWindow::~ScrollBackWindow() { list_.SetView(nullptr); }

void ScrollBackWindow::ShowWindow(const ScrollBackPlace& place) {
  if (window_ == nullptr) {
    if (forms_ == nullptr) return;
    window_ = forms_->OpenList(ScrollBack::kCaption, *this);
    if (window_ == nullptr) return;
    // A window opened again shows what the list kept while it was closed.
    LinesAppended(list_.Count());
  }
  window_->Show(Rect{place.left, place.top, place.left + place.width, place.top + place.height});
}

void ScrollBackWindow::HideWindow() {
  if (window_ != nullptr) window_->Hide();
}

void ScrollBackWindow::CloseWindow() { window_.reset(); }

std::optional<ScrollBackPlace> ScrollBackWindow::WindowPlace() const {
  if (window_ == nullptr) return std::nullopt;
  const Rect place = window_->Place();
  return ScrollBackPlace{place.left, place.top, place.Width(), place.Height()};
}

bool ScrollBackWindow::WindowVisible() const {
  return window_ != nullptr && window_->Visible();
}

void ScrollBackWindow::LinesAppended(int count) {
  if (window_ == nullptr || count <= 0) return;
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(count));
  for (int i = list_.Count() - count; i < list_.Count(); ++i) lines.push_back(list_.Line(i));
  window_->AppendLines(lines);
}

void ScrollBackWindow::LinesRemoved(int count) {
  if (window_ != nullptr) window_->RemoveFirstLines(count);
}

void ScrollBackWindow::ShowFromLine(int index) {
  if (window_ != nullptr) window_->ShowFromLine(index);
}

void ScrollBackWindow::SelectLine(int index) {
  if (window_ != nullptr) window_->SelectLine(index);
}

void ScrollBackWindow::EnableTrack(bool enabled) {
  if (window_ != nullptr) window_->EnableTrack(enabled);
}

void ScrollBackWindow::FocusTerminal() {
  if (window_ != nullptr) window_->FocusTerminal();
}

void ScrollBackWindow::ListButton(ListWindowButton button) {
  switch (button) {
    case ListWindowButton::Hide:
      list_.Back();
      list_.Hide();
      break;
    case ListWindowButton::Close:
      list_.Back();
      list_.Close();
      break;
    case ListWindowButton::Top: list_.Top(); break;
    case ListWindowButton::Bottom: list_.Bottom(); break;
    case ListWindowButton::Track: list_.Track(); break;
    case ListWindowButton::Back: list_.Back(); break;
  }
}

void ScrollBackWindow::ListLineClicked(int index) { list_.LineClicked(index); }

void ScrollBackWindow::ListKey() { list_.KeyInList(); }

void ScrollBackWindow::ListFind(const std::string& text, bool down) { list_.Find(text, down); }

void ScrollBackWindow::ListCloseRequested() { list_.CloseRequested(); }

}  // namespace zel
