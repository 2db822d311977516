#pragma once

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/menus.h"

namespace zel {

class WindowSystem;

// What the menu checks and enablings are drawn from.
struct MenuSwitches {
  bool selectButtonsMode = false;
  bool selectionExists = false;
  bool scriptRunning = false;
  bool saveArgumentsAtEnd = false;
  int terminalType = 0;
  bool linesToClipboard = false;
  bool linesToFile = false;
  bool printLinesToFile = false;
  bool printLinesToLpt = false;
  bool debugMode = false;
  bool localEcho = false;
  bool backspaceSendsDel = false;
  int printerMode = 0;
  int screenFont = 0;
  int printerFont = 0;
  int buttonFont = 0;
  int frameStyle = 0;
  // The items of the settings table's switch rows, by command: checked or not.
  std::map<int, bool> rowChecks;
};

// The long menu (resource 101) and the short menu (102).
MenuBar LongMenu();
MenuBar ShortMenu();
// Every command id the bar carries, in menu order.
std::vector<int> CommandIds(const MenuBar& bar);

// The menu bars, the one in force and the user menus that scripts add.
class Menus {
 public:
  static constexpr int kLongStyleNoAlt = 1;
  static constexpr int kLongStyleAlt = 2;
  static constexpr int kShortStyle = 3;
  static constexpr int kUserMenus = 4;
  static constexpr int kUserItems = 10;
  static constexpr std::size_t kActionLineLength = 80;

  struct UserItem {
    int command = 0;
    std::string text;
    std::string actionLine;
    bool fromHost = false;  // a host-added item's line runs as a host line
    bool enabled = true;
  };
  struct UserMenu {
    bool exists = false;
    bool enabled = true;
    bool highlighted = false;
    std::string title;
    std::vector<UserItem> items;
  };

  explicit Menus(WindowSystem& windows) : windows_(windows) {}

  // Session start: the three bars built afresh and the user menus cleared.
  void LoadMenus();
  // MenuStyle and the matching bar put on the window.
  void SetMenuStyle(int style);
  int MenuStyle() const { return style_; }
  // Stores the style without touching the window (the settings file reads it).
  void StoreMenuStyle(int style);
  // Puts the bar in force on the window (after the window is created).
  void ShowMenuInForce();
  // The rules of the checks and enablings, applied to the bar in force; commands whose part
  // is not built are shown disabled.
  void UpdateMenuStates(const MenuSwitches& switches);
  void SetNotBuilt(std::set<int> commands) { notBuilt_ = std::move(commands); }

  const MenuBar& InForce() const;
  // The state of an item of the bar in force; nullptr when the bar lacks it.
  const MenuEntry* Find(int id) const;

  std::array<UserMenu, kUserMenus>& UserMenus() { return userMenus_; }
  // The user-menu item bound to a command; nullptr when no item has the number.
  const UserItem* UserItemOf(int command) const;
  std::string ActionLineOf(int command) const;

 private:
  MenuBar& Bar();
  void Publish();

  WindowSystem& windows_;
  std::array<MenuBar, 3> bars_;
  int style_ = kLongStyleNoAlt;
  std::set<int> notBuilt_;
  std::array<UserMenu, kUserMenus> userMenus_;
};

}  // namespace zel
