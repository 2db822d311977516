#include "app/menus.h"

#include <algorithm>
#include <functional>

#include "platform/window_system.h"

namespace zel {
namespace {

using E = MenuEntry;

// An item that the short menu carries as well.
struct Row {
  // UpdateMenuStates picks the item to change by this number, and by fixed ranges for the font and
  // 3D groups, so renumbering a row means changing its case there too.
  int id;  // 0: separator
  // An ampersand marks the letter that selects the item, and a tab sets off the shortcut shown at
  // the right. The shortcut is only text here; nothing in this table makes the key work.
  const char* text;
  // Counts for separators as well: one marked false is left out of the short menu even when items
  // remain on both sides of it.
  bool inShort;
};

// Turns rows into entries for one menu length. The result has no separator at either end and no
// two in a row, and it is empty when the short menu keeps no row, which callers test for.
std::vector<MenuEntry> Entries(std::initializer_list<Row> rows, bool shortMenu) {
  std::vector<MenuEntry> entries;
  for (const Row& row : rows) {
    // Skipping comes before the separator test, so that test sees the last entry really kept, not
    // the last row of the table.
    if (shortMenu && !row.inShort) continue;
    if (row.id == 0) {
      // No separator at the start, none doubled: the short menu leaves items out.
      if (!entries.empty() && !entries.back().separator) entries.push_back(E::Separator());
    } else {
      entries.push_back(E::Item(row.id, row.text));
    }
  }
  while (!entries.empty() && entries.back().separator) entries.pop_back();
  // In the short File menu the rows leave Save, separator, Printer select, separator, Reconnect;
  // the rows after Reconnect are all marked false and add nothing.
  return entries;
}

MenuBar BuildMenu(bool shortMenu) {
  MenuBar bar;
  auto popup = [&](const char* title, std::vector<MenuEntry> entries) {
    if (!entries.empty()) bar.popups.push_back(E::Popup(title, std::move(entries)));
  };
  popup("&File", Entries({{201, "&Open...", false},
                          {202, "&Save", true},
                          {203, "Save &as...", false},
                          {0, "", true},
                          {204, "Printer s&elect...", true},
                          {0, "", true},
                          {102, "&Reconnect", true},
                          {0, "", false},
                          {103, "Send file to host", false},
                          {104, "Receive a file from host", false},
                          {0, "", false},
                          {111, "&Record", false},
                          {112, "&Play", false},
                          {113, "&Stop record/play", false},
                          {0, "", false},
                          {998, "&Dump data on/off", false},
                          {0, "", false},
                          {123, "Sa&ve lines to file keep.fil", false},
                          {124, "A&dd lines to file keep.fil", false},
                          {858, "Save the &kept lines to a file...", false},
                          {126, "Add print lines to &Print.fil", false},
                          {127, "Add print lines to &Lpt1", false},
                          {0, "", false},
                          {131, "&Save buttons to file...", false},
                          {132, "&Load buttons from file...", false},
                          {0, "", false},
                          {115, "Save arguments at &end of session", false},
                          {133, "&Save arguments to file...", false},
                          {134, "&Load arguments from file...", false},
                          {0, "", false},
                          {141, "Open &current phonebook...\tAlt+C", false},
                          {142, "&Open a phonebook...", false},
                          {0, "", false},
                          {154, "&Macro recording on", false},
                          {155, "Macro recording &off", false},
                          {156, "&Save macro", false},
                          {157, "E&xecute a macro", false}},
                         shortMenu));
  popup("&Edit", Entries({{301, "Cu&t", true},
                          {302, "&Copy\tCtrl+Ins", true},
                          {305, "C&opy, add to clipboard\tCtrl+Del", true},
                          {303, "&Paste\tShift+Ins", true},
                          {304, "Paste, add &LF for each CR", false},
                          {306, "&Smart copy", true},
                          {0, "", true},
                          {121, "&Save lines to clipboard", true},
                          {122, "&Add lines to clipboard", true},
                          {0, "", false},
                          {310, "&Define as button", false},
                          {311, "Select &buttons", false},
                          {312, "&Remove all buttons", false},
                          {314, "Re&arrange buttons", false}},
                         shortMenu));

  std::vector<MenuEntry> settings = Entries({{991, "&General...", false}}, shortMenu);
  if (!settings.empty()) settings.push_back(E::Separator());
  // 831 stands after 828 and 832 before 829.
  settings.push_back(E::Popup("Screen &font", Entries({{821, "&System font", true},
                                                       {822, "&Ansi font", true},
                                                       {823, "&Courier, 8", true},
                                                       {824, "Courier, &10", true},
                                                       {825, "Courier, 1&2", true},
                                                       {826, "Courier, 1&5", true},
                                                       {827, "Courier, 1&8", true},
                                                       {828, "Courier, 2&0", true},
                                                       {831, "Courier, 28", true},
                                                       {832, "&Courier, other font size...", true},
                                                       {829, "&Terminal, 12", true},
                                                       {830, "T&erminal, 20", true}},
                                                      shortMenu)));
  settings.push_back(E::Popup("&Printer font", Entries({{921, "&System font", true},
                                                        {923, "&Courier, 8", true},
                                                        {924, "Courier, &10", true},
                                                        {925, "Courier, 1&2", true},
                                                        {926, "Courier, 1&5", true},
                                                        {927, "Courier, 1&8", true},
                                                        {928, "Courier, 2&0", true},
                                                        {929, "&Terminal, 12", true},
                                                        {930, "T&erminal, 20", true}},
                                                       shortMenu)));
  settings.push_back(E::Popup("B&utton font", Entries({{961, "&System font", true},
                                                       {962, "&Ansi font", true},
                                                       {963, "Arial, &10", true},
                                                       {964, "Arial, 1&2", true},
                                                       {965, "Arial, 1&5", true},
                                                       {966, "Arial, 2&0", true}},
                                                      shortMenu)));
  settings.push_back(E::Separator());
  for (MenuEntry& entry : Entries({{838, "&Color of window", true},
                                   {839, "&High intensity colors", true},
                                   {840, "&Border colors", true},
                                   {0, "", false},
                                   {876, "Define &programmable pf keys...", false},
                                   {877, "Define programmable special &keys...", false},
                                   {878, "&Define programmable alt keys...", false},
                                   {0, "", true},
                                   {884, "Backspace sends DE&L", true}},
                                  shortMenu)) {
    settings.push_back(std::move(entry));
  }
  settings.push_back(E::Separator());
  settings.push_back(E::Popup("&3D effects", Entries({{891, "&No 3D effects", true},
                                                      {892, "&Dip type", true},
                                                      {893, "&Bump type", true},
                                                      {894, "&Raised type", true},
                                                      {895, "R&ecessive type", true}},
                                                     shortMenu)));
  settings.push_back(E::Separator());
  settings.push_back(E::Item(856, "&Show scrollback window"));
  settings.push_back(E::Item(857, "&Hide scrollback window"));
  if (!shortMenu) {
    settings.push_back(E::Separator());
    settings.push_back(E::Item(911, "Background p&icture..."));
    settings.push_back(E::Item(912, "&Remove background picture"));
  }
  settings.push_back(E::Separator());
  settings.push_back(shortMenu ? E::Item(882, "&Use long menus") : E::Item(883, "&Use short menus"));
  popup("&Settings", std::move(settings));

  popup("S&cript", Entries({{110, "&Stop script", false},
                            {105, "&Do script command...", false},
                            {106, "Do script &file...", false},
                            {0, "", false},
                            {107, "Scrip&t debug on", false},
                            {108, "S&cript debug off", false},
                            {0, "", false},
                            {109, "Edit &new script file...", false},
                            {114, "Edit &existing script file...", false},
                            {313, "Edit script &arguments...", false}},
                           shortMenu));
  popup("&Miscellaneous", Entries({{151, "Start &calculator", true},
                                   {152, "Start Windows/DOS &program", false},
                                   {153, "Show &time", true},
                                   {158, "Start &notepad", true},
                                   {159, "Start &Write", true},
                                   {0, "", true},
                                   {161, "&Print screen\tShift+Scroll Lock", true}},
                                  shortMenu));
  popup("&Help", Entries({{901, "&Help", true},
                          {902, "&Setup info", true},
                          {0, "", true},
                          {101, "About ZEL Windows95/NT ver 2.0b", true}},
                         shortMenu));
  return bar;
}

// Visits the items below an entry before the entry itself, and skips entries without a positive
// id. The callback may change an entry but must not add or remove any, as that would invalidate
// the loops running over the vectors.
void ForEachItem(std::vector<MenuEntry>& entries, const std::function<void(MenuEntry&)>& f) {
  for (MenuEntry& entry : entries) {
    if (!entry.entries.empty()) ForEachItem(entry.entries, f);
    if (entry.id > 0) f(entry);
  }
}

// Appends in menu order without clearing the list or removing repeated ids.
void CollectIds(const std::vector<MenuEntry>& entries, std::vector<int>& ids) {
  for (const MenuEntry& entry : entries) {
    if (!entry.entries.empty()) CollectIds(entry.entries, ids);
    if (entry.id > 0) ids.push_back(entry.id);
  }
}

// Depth-first search that returns the first match or null. The pointer leads into the searched
// vectors, so it must not be kept past a change to the bar, such as a reload.
const MenuEntry* FindIn(const std::vector<MenuEntry>& entries, int id) {
  for (const MenuEntry& entry : entries) {
    if (entry.id == id) return &entry;
    if (const MenuEntry* found = FindIn(entry.entries, id)) return found;
  }
  return nullptr;
}

// The item of each group that matches the value is checked, the others not.
bool InGroup(int id, int first, int last) { return id >= first && id <= last; }

// The item order differs from the numbering of the styles: style 1 checks item 893 (index 2) and
// style 2 checks item 892 (index 1), while the other three match their position.
constexpr std::array<int, 5> kFrameStyleOfItem = {0, 2, 1, 3, 4};  // 891..895

}  // namespace

MenuBar LongMenu() { return BuildMenu(false); }
MenuBar ShortMenu() { return BuildMenu(true); }

std::vector<int> CommandIds(const MenuBar& bar) {
  std::vector<int> ids;
  CollectIds(bar.popups, ids);
  return ids;
}

// Fresh bars lose earlier check marks and disabled states, so UpdateMenuStates is needed
// afterwards. The chosen style and the set of items not built are kept, and nothing is shown until
// the next Publish.
void Menus::LoadMenus() {
  bars_[0] = LongMenu();
  bars_[1] = LongMenu();
  bars_[2] = ShortMenu();
  userMenus_ = {};
}

// A style out of range is ignored and the old one stays. This protects the index into the stored
// bars, which is used without a further check. The display is left alone.
void Menus::StoreMenuStyle(int style) {
  if (style >= kLongStyleNoAlt && style <= kShortStyle) style_ = style;
}

// Publishes even when the style was refused. The bar switched to shows the states it last had,
// because UpdateMenuStates changes only the bar in force at the time.
void Menus::SetMenuStyle(int style) {
  StoreMenuStyle(style);
  Publish();
}

void Menus::ShowMenuInForce() { Publish(); }

// Styles count from 1 and the array from 0, so style 3 picks bars_[2], the short bar.
MenuBar& Menus::Bar() { return bars_[static_cast<std::size_t>(style_ - 1)]; }
const MenuBar& Menus::InForce() const { return bars_[static_cast<std::size_t>(style_ - 1)]; }

// Looks only at the stored bar in force: an item left out of the short menu gives null under that
// style, and user-defined items, which join the bar in Publish, are not found.
const MenuEntry* Menus::Find(int id) const { return FindIn(InForce().popups, id); }

void Menus::UpdateMenuStates(const MenuSwitches& s) {
  ForEachItem(Bar().popups, [&](MenuEntry& item) {
    const int id = item.id;
    item.enabled = true;
    switch (id) {
      case 301: item.enabled = false; break;
      case 311: item.checked = s.selectButtonsMode; break;
      case 302:
      case 305:
      case 310: item.enabled = s.selectionExists; break;
      case 110: item.enabled = s.scriptRunning; break;
      case 105:
      case 106: item.enabled = !s.scriptRunning; break;
      case 115: item.checked = s.saveArgumentsAtEnd; break;
      case 121: item.checked = s.linesToClipboard; break;
      case 123: item.checked = s.linesToFile; break;
      case 126: item.checked = s.printLinesToFile; break;
      case 127: item.checked = s.printLinesToLpt; break;
      case 122:
      case 124: item.checked = false; break;
      case 107: item.checked = s.debugMode; break;
      case 108: item.checked = !s.debugMode; break;
      case 872: item.checked = s.localEcho; break;
      case 884: item.checked = s.backspaceSendsDel; break;
      case 941: item.checked = s.printerMode == 1; break;
      case 942: item.checked = s.printerMode == 2; break;
      case 881: item.checked = style_ == kLongStyleAlt; break;
      case 882: item.checked = style_ == kLongStyleNoAlt; break;
      case 883: item.checked = style_ == kShortStyle; break;
      default:
        if (InGroup(id, 701, 711)) item.checked = id - 700 == s.terminalType;
        if (InGroup(id, 821, 832)) item.checked = id - 820 == s.screenFont;
        if (InGroup(id, 921, 930)) item.checked = id - 920 == s.printerFont;
        if (InGroup(id, 961, 966)) item.checked = id - 960 == s.buttonFont;
        if (InGroup(id, 891, 895)) {
          item.checked = kFrameStyleOfItem[static_cast<std::size_t>(id - 891)] == s.frameStyle;
        }
        break;
    }
    if (const auto check = s.rowChecks.find(id); check != s.rowChecks.end()) {
      item.checked = check->second;
    }
    if (notBuilt_.count(id) != 0) item.enabled = false;
  });
  Publish();
}

// Returns the first item with this command, or null, without asking whether its menu exists or is
// enabled. The pointer is good only until the user menus change.
const Menus::UserItem* Menus::UserItemOf(int command) const {
  for (const UserMenu& menu : userMenus_) {
    for (const UserItem& item : menu.items) {
      if (item.command == command) return &item;
    }
  }
  return nullptr;
}

// An unknown command and an item with an empty action line both give an empty string, so the
// caller cannot tell them apart.
std::string Menus::ActionLineOf(int command) const {
  const UserItem* item = UserItemOf(command);
  return item != nullptr ? item->actionLine : std::string();
}

void Menus::Publish() {
  // Works on a copy: added to the stored bar itself, the user menus would appear once more with
  // each call.
  MenuBar shown = InForce();
  for (const UserMenu& menu : userMenus_) {
    // An entry of userMenus_ can be present without standing for a menu, and is then passed over.
    if (!menu.exists) continue;
    std::vector<MenuEntry> items;
    for (const UserItem& item : menu.items) {
      MenuEntry entry = MenuEntry::Item(item.command, item.text);
      // Disabling a user menu disables its items too, while each item's own setting stays stored
      // and takes effect again once the menu is enabled.
      entry.enabled = item.enabled && menu.enabled;
      items.push_back(std::move(entry));
    }
    // Unlike the built-in popups, a user menu that exists is shown even when it has no items yet.
    MenuEntry popup = MenuEntry::Popup(menu.title, std::move(items));
    popup.enabled = menu.enabled;
    popup.highlighted = menu.highlighted;
    shown.popups.push_back(std::move(popup));
  }
  // The window system is given the complete bar each time, so a change to a stored bar or user
  // menu becomes visible only through this call.
  windows_.SetMenuBar(shown);
}

}  // namespace zel
