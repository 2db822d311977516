/*
 * Edits the table of user menus owned by Menus, addressing menus and items by numbers from 1. Each
 * change looks up its slot through Menu, is silently dropped when the number or the menu's state
 * does not fit, and otherwise ends by having the menu bar shown again. The table is held by
 * reference, so Menus must outlive this object.
 */
#include "app/user_menus.h"

#include <algorithm>

namespace zel {

Menus::UserMenu* UserMenus::Menu(int menu) {
  // Menu 1 lies at index 0. Without this check, menu 0 would become a huge unsigned index.
  if (menu < 1 || menu > Menus::kUserMenus) return nullptr;
  return &menus_.UserMenus()[static_cast<std::size_t>(menu - 1)];
}

const Menus::UserMenu* UserMenus::Menu(int menu) const {
  return const_cast<UserMenus*>(this)->Menu(menu);
}

bool UserMenus::MenuExists(int menu) const {
  const Menus::UserMenu* m = Menu(menu);
  return m != nullptr && m->exists;
}

int UserMenus::ItemCount(int menu) const {
  const Menus::UserMenu* m = Menu(menu);
  return m != nullptr && m->exists ? static_cast<int>(m->items.size()) : 0;
}

void UserMenus::CreateMenu(int menu, const std::string& title) {
  Menus::UserMenu* m = Menu(menu);
  // An existing menu keeps its title and items; it must be removed before its number can be
  // created again.
  if (m == nullptr || m->exists) return;
  *m = Menus::UserMenu{};
  m->exists = true;
  m->title = title;
  menus_.ShowMenuInForce();
}

void UserMenus::AppendItem(int menu, int command, const std::string& text,
                           const std::string& actionLine, LineOrigin origin) {
  Menus::UserMenu* m = Menu(menu);
  if (m == nullptr || !m->exists || m->items.size() >= Menus::kUserItems) return;
  Menus::UserItem item;
  item.command = command;
  item.text = text;
  // A longer action line is cut, not refused.
  item.actionLine = actionLine.substr(0, Menus::kActionLineLength);
  item.fromHost = origin == LineOrigin::Host;
  m->items.push_back(std::move(item));
  menus_.ShowMenuInForce();
}

void UserMenus::EnableItem(int menu, int item, bool enabled) {
  Menus::UserMenu* m = Menu(menu);
  if (m == nullptr || item < 1 || item > static_cast<int>(m->items.size())) return;
  m->items[static_cast<std::size_t>(item - 1)].enabled = enabled;
  menus_.ShowMenuInForce();
}

void UserMenus::RemoveItem(int menu, int item) {
  Menus::UserMenu* m = Menu(menu);
  if (m == nullptr || item < 1 || item > static_cast<int>(m->items.size())) return;
  m->items.erase(m->items.begin() + (item - 1));
  menus_.ShowMenuInForce();
}

void UserMenus::EnableMenu(int menu, bool enabled) {
  Menus::UserMenu* m = Menu(menu);
  if (m == nullptr || !m->exists) return;
  m->enabled = enabled;
  menus_.ShowMenuInForce();
}

void UserMenus::HighlightMenu(int menu, bool on) {
  Menus::UserMenu* m = Menu(menu);
  if (m == nullptr || !m->exists) return;
  m->highlighted = on;
  menus_.ShowMenuInForce();
}

// Removing menu 2 of A, B, C, D rotates the table to A, C, D, B, and clearing the last slot drops
// B. Later menus therefore change number.
void UserMenus::RemoveMenu(int menu) {
  if (Menu(menu) == nullptr) return;
  auto& table = menus_.UserMenus();
  // The later menus move up one place.
  std::rotate(table.begin() + (menu - 1), table.begin() + menu, table.end());
  table.back() = Menus::UserMenu{};
  menus_.ShowMenuInForce();
}

}  // namespace zel
