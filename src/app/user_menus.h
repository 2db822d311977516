#pragma once

#include <string>

#include "app/menus.h"
#include "script/action_links.h"

namespace zel {

// The action commands' user menus (class U) kept in the menus' table: menus 1..4, up to ten
// items each, every change shown on the menu bar at once.
class UserMenus final : public UserMenuTarget {
 public:
  explicit UserMenus(Menus& menus) : menus_(menus) {}

  bool MenuExists(int menu) const override;
  int ItemCount(int menu) const override;
  void CreateMenu(int menu, const std::string& title) override;
  void AppendItem(int menu, int command, const std::string& text, const std::string& actionLine,
                  LineOrigin origin) override;
  void EnableItem(int menu, int item, bool enabled) override;
  void RemoveItem(int menu, int item) override;
  void EnableMenu(int menu, bool enabled) override;
  void RemoveMenu(int menu) override;
  void HighlightMenu(int menu, bool on) override;

 private:
  Menus::UserMenu* Menu(int menu);
  const Menus::UserMenu* Menu(int menu) const;

  Menus& menus_;
};

}  // namespace zel
