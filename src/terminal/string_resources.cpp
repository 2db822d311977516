/*
 * Holds a compiled-in table of numbered texts (translation tables, colour names, dialling scripts
 * and the like) and finds a text by its number. A StringResources object looks at either this
 * table or one handed to its constructor, and settles at construction which way lookups go:
 * halving the range for a table in rising order, walking from the front for another. Text rests on
 * Find and turns a missing number into an empty string. The objects change nothing in a table, and
 * the built-in one lives as long as the program.
 */
#include "terminal/string_resources.h"

#include <algorithm>
#include <array>

namespace zel {
namespace {

// Kept in number order (checked below), so that lookups can halve the range.
constexpr std::array kStringTable = std::to_array<StringResource>({
    {10, "/00011,00019    Start of of initial script"},
    {11, "Move 10000 to telephonescript"},
    {12, "move 10000 to ring"},
    {13, "move 10020 to calldirect"},

    {101, "Swedish ;1101"},
    {102, "US_Ascii ;1201"},
    {103, "Finnish ;1301"},
    {104, "Apple_Macintosh ;1401"},
    {105, "DOS ;1501"},
    {106, "Quellon_Swedish ;1601"},
    {107, "Windows ;1701"},
    {151, "7bit_Swedish_to_HP_Roman8;1651"},
    {152, "Us_Ascii;1251"},
    {153, "DOS;1551"},
    {154, "7bit_Swedish_to_Windows;1671"},
    {155, "Windows;1751"},

    {501, "Save current file first ?"},
    {502, "do script &calldirect  "},

    {1101, "* Swedish translation table 91-11-06"},
    {1102, "[/\xC4 ]/\xC5 5C/\xD6 {/\xE4 }/\xE5 |/\xF6 40/\xC9 60/\xE9 5E/\xDC 7E/\xFC @/\xC9"},
    {1501, "* PC Dos translation table 91-12-06"},
    {1502, "8F/\xC5 8E/\xC4 99/\xD6 86/\xE5 84/\xE4 94/\xF6 AE/\xAB AF/\xBB"},
    {1551, "* PC Dos printer translation table 95-02-16"},
    {1552, "8F/\xC5 8E/\xC4 99/\xD6 86/\xE5 84/\xE4 94/\xF6 AE/\xAB AF/\xBB"},
    {1601, "* Quellon-Swedish translation table 93-11-15"},
    {1602, "[/\xC4 ]/\xC5 5C/\xD6 {/\xE4 }/\xE5 |/\xF6 40/\xC9 60/\xE9 9A/\xDC 7E/\xFC"},
    {1603, "* Pilcrow below (external fe, internal f4"},
    {1604, "FE/\xB6"},
    {1651, "* Quellon-7bit-Swedish-to-HP-Roman8 table 93-11-16"},
    {1652, "* used for 5250 to HP LaserJet conversion"},
    {1653, "* format : external character/internal character"},
    {1654, "D8/[ D0/] DA/5C CC/{ D4/} CE/7C CF/7E DB/9A"},
    {1655, "C5/60"},
    {1656, "* Do not use yet : A3/40 , convert \xC9"},
    {1657, "A3/40"},
    {1671, "* Quellon-7bit-Swedish-to-Windows table 95-02-22"},
    {1672, "\xC4/[ \xC5/] \xD6/5C \xE4/{ \xE5/} \xF6/| \xC9/40 \xE9/60 \xDC/9A \xFC/7E"},
    {1701, "* Windows : no screen translation at all"},
    {1751, "* Windows : no printer translation at all"},

    {3000, "White"},
    {3001, "Black"},
    {3002, "Light gray"},
    {3003, "Gray"},
    {3004, "Red"},
    {3005, "Dark red"},
    {3006, "Light blue"},
    {3007, "Blue"},
    {3008, "Dark blue"},
    {3009, "Green"},
    {3010, "Dark green"},
    {3011, "Light yellow"},
    {3012, "Yellow"},
    {3013, "Dark yellow"},
    {3014, "As Windows background"},

    // Built-in scripts. 10000: ask for the number (arg1 offered), dial it, wait for the
    // modem's connect message and take the line speed from it ("CONNECT 9600/ARQ").
    {10000, "/10001,10019   from string , to string  arg1:telnr"},
    {10001, "* Dial a telephone number with a modem"},
    {10002, "do dialog GCOS_1 &1"},
    {10003, "ifcancel then exit"},
    {10004, "ifnothave &dialog201 then exit"},
    {10005, "sendcr atdt &dialog201"},
    {10006, "wait for connect"},
    {10007, "delay 1 s"},
    {10008, "* The speed from the connect message"},
    {10009, "move '&lastline' to connectspeed"},
    {10010, "strip ucase connect from connectspeed"},
    {10011, "strip /ARQ from connectspeed"},
    {10012, "strip all ' ' from connectspeed"},
    {10013, "ifhave &connectspeed then set &connectspeed[1,6]bps"},
    // 10020: reset and set up a Hayes modem, dial arg1, take the speed the same way.
    {10020, "/10021,10039  Call using a hayesmodem"},
    {10021, "* Call arg1 with a Hayes modem"},
    {10022, "sendcr atz"},
    {10023, "delay 2 s"},
    {10024, "sendcr atf1q0v1"},
    {10025, "delay 1 s"},
    {10026, "sendcr atdt &1"},
    {10027, "wait for connect"},
    {10028, "delay 1 s"},
    {10029, "* The speed from the connect message"},
    {10030, "move '&lastline' to connectspeed"},
    {10031, "strip ucase connect from connectspeed"},
    {10032, "strip /ARQ from connectspeed"},
    {10033, "strip all ' ' from connectspeed"},
    {10034, "ifhave &connectspeed then set &connectspeed[1,6]bps"},
});

// Usable both by the compiler, for the built-in table, and at run time, for a table given to the
// constructor. Each entry is compared with the one before it, starting at the second, so an empty
// table or a single entry counts as ordered.
constexpr bool InNumberOrder(std::span<const StringResource> table) {
  for (std::size_t i = 1; i < table.size(); ++i) {
    // Equal numbers fail too: 5, 5 is not in order, just as 5, 4 is not.
    if (table[i - 1].id >= table[i].id) return false;
  }
  return true;
}

// An entry added out of place or with a number already taken stops the build here, before a
// halving search could miss it.
static_assert(InNumberOrder(kStringTable), "string resources must be in rising number order");

}  // namespace

std::span<const StringResource> BuiltInStringTable() { return kStringTable; }

// No run-time order check is made for the built-in table, because the static_assert above has
// already proved its order.
StringResources::StringResources() : table_(kStringTable) {}

// The span doesn't own its entries, so the caller's array must outlive this object. The order is
// examined just once, here; rearranging the array afterwards would leave sorted_ stale and could
// make Find miss entries.
StringResources::StringResources(std::span<const StringResource> table)
    : table_(table), sorted_(InNumberOrder(table)) {}

// Returns a pointer into the table itself, or null when no entry has the number.
const StringResource* StringResources::Find(int id) const {
  if (sorted_) {
    // Finds the first entry whose number is not below id, which need not be a match. In the
    // built-in table 105 stops at its own entry, 14 stops at 101, and 20000 runs to the end.
    const auto it = std::lower_bound(
        table_.begin(), table_.end(), id,
        [](const StringResource& entry, int wanted) { return entry.id < wanted; });
    // The end test must come first, since the end iterator can't be read. The number test then
    // turns the 14 that stopped at 101 into null.
    return it != table_.end() && it->id == id ? &*it : nullptr;
  }
  // Without rising order every entry may have to be visited. When a number occurs twice, the
  // earlier entry wins.
  const auto it = std::find_if(table_.begin(), table_.end(),
                               [id](const StringResource& entry) { return entry.id == id; });
  return it != table_.end() ? &*it : nullptr;
}

// Returns a copy the caller may change freely. The bytes come as stored: entries such as 1102 hold
// single bytes above 0x7F, which are not valid UTF-8.
std::string StringResources::Text(int id) const {
  const StringResource* entry = Find(id);
  // A missing number and an entry with empty text look the same to the caller. The head of script
  // 10000 names 10001 to 10019, but its last entry is 10013, so 10014 gives an empty string.
  return entry != nullptr ? std::string(entry->text) : std::string();
}

}  // namespace zel
