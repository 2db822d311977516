#pragma once

#include <string>
#include <vector>

namespace zel {

// One entry of a menu: a command item (id > 0), a separator, or a popup with entries of its
// own. Texts are Windows-1252; "&" marks the mnemonic and "\t" starts the shortcut text.
struct MenuEntry {
  int id = 0;
  std::string text;
  bool separator = false;
  std::vector<MenuEntry> entries;  // a popup when not empty
  bool enabled = true;
  bool checked = false;
  bool highlighted = false;  // a popup's title drawn as selected (a brief notice of a change)

  static MenuEntry Item(int id, std::string text) { return MenuEntry{id, std::move(text), false, {}}; }
  static MenuEntry Separator() { return MenuEntry{0, {}, true, {}}; }
  static MenuEntry Popup(std::string text, std::vector<MenuEntry> entries) {
    return MenuEntry{0, std::move(text), false, std::move(entries)};
  }
};

// A menu bar: its popups from left to right.
struct MenuBar {
  std::vector<MenuEntry> popups;
};

}  // namespace zel
