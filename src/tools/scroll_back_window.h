#pragma once

#include <memory>
#include <string>

#include "platform/modeless_forms.h"
#include "tools/scroll_back.h"

namespace zel {

// The scroll-back list on the screen: a list window of the platform, opened when the list is
// first shown and closed with it, filled with the list's lines; its buttons, clicks, keys and
// find requests go back to the list. Without a host for modeless windows the list is kept all
// the same and nothing is shown.
class ScrollBackWindow final : public ScrollBackView, public ModelessListEvents {
 public:
  ScrollBackWindow(ModelessForms* forms, ScrollBack& list);
  ~ScrollBackWindow() override;
  ScrollBackWindow(const ScrollBackWindow&) = delete;
  ScrollBackWindow& operator=(const ScrollBackWindow&) = delete;

  // ScrollBackView
  void ShowWindow(const ScrollBackPlace& place) override;
  void HideWindow() override;
  void CloseWindow() override;
  std::optional<ScrollBackPlace> WindowPlace() const override;
  bool WindowVisible() const override;
  void LinesAppended(int count) override;
  void LinesRemoved(int count) override;
  void ShowFromLine(int index) override;
  void SelectLine(int index) override;
  void EnableTrack(bool enabled) override;
  void FocusTerminal() override;

  // ModelessListEvents
  void ListButton(ListWindowButton button) override;
  void ListLineClicked(int index) override;
  void ListKey() override;
  void ListFind(const std::string& text, bool down) override;
  void ListCloseRequested() override;

 private:
  ModelessForms* forms_;
  ScrollBack& list_;
  std::unique_ptr<ModelessList> window_;
};

}  // namespace zel
