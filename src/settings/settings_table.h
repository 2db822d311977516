#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "settings/settings_record.h"

namespace zel {

class BackgroundPicture;
class Buttons;
class ColourSlots;
class Emulation;
class HostWrites;
class KeyboardInput;
class KeyboardMapping;
class LineKeeper;
class Menus;
class MouseSelection;
class NationalTables;
class Painter;
class PortLayer;
class Printing;
class ReceivePath;
class Phonebook;
class ScreenBuffer;
class ScreenHistory;
class ScrollBack;
class ScriptArguments;
class TerminalWindow;
struct LineSettings;
struct SessionState;

// The modules that own the settings, as the table's rows reach them.
struct SettingsOwners {
  LineSettings& line;
  PortLayer& port;
  ReceivePath& receive;
  ScreenBuffer& screen;
  TerminalWindow& window;
  ColourSlots& colours;
  Painter& painter;
  KeyboardInput& keyboard;
  MouseSelection& selection;
  KeyboardMapping& keys;
  Menus& menus;
  HostWrites& hostWrites;
  LineKeeper& keeper;
  SessionState& session;
  ScriptArguments& arguments;
  NationalTables& tables;
  Printing& printing;
  Buttons& buttons;
  ScrollBack& scrollBack;
  ScreenHistory& history;
  Phonebook& phonebook;
  BackgroundPicture& picture;
};

// --- the file form

// The lines of a settings text, split at LF, CR LF or a lone CR. Past the end every line is
// empty, which is how missing value lines read.
class SettingsLines {
 public:
  explicit SettingsLines(std::string_view text) : text_(text) {}
  bool AtEnd() const { return pos_ >= text_.size(); }
  std::string_view Next();

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

struct SettingsReadOptions {
  // A buttons file named on the command line wins: the name line of "RECT" is skipped.
  bool buttonsFileOnCommandLine = false;
};

// What a keyword's reader works with: the value lines after it and the record.
struct ReadContext {
  SettingsLines& lines;
  SettingsRecord& record;
  const SettingsReadOptions& options;

  int Number();
  std::string Text(std::size_t width);
  void Skip() { lines.Next(); }
};

// The text a writer makes, each line ended by CR LF; a text ends before any line end it
// holds and is cut to its width.
class SettingsWriter {
 public:
  void Line(std::string_view text);
  void Number(int n) { Line(std::to_string(n)); }
  void Numbers(std::string_view keyword, std::initializer_list<int> values);
  void Text(std::string_view keyword, std::string_view text, std::size_t width);
  void TextUnlessEmpty(std::string_view keyword, std::string_view text, std::size_t width);
  void KeyDefinition(std::string_view keyword, std::size_t index, std::string_view text);
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

// A text value as written: up to its first line end, cut to its width.
std::string_view WrittenText(std::string_view text, std::size_t width);

// --- what a row declares besides its file form

// One value of the record, as a number (a switch is 0 or 1).
struct SettingField {
  int (*get)(const SettingsRecord&) = nullptr;
  void (*set)(SettingsRecord&, int) = nullptr;
  explicit operator bool() const { return get != nullptr; }
};

// What must happen in the running session once a row of the group changed (SET, the
// settings window, a menu toggle): the owners get the value first, then the group's one step
// runs once however many of its rows changed.
enum class ApplyGroup : std::uint8_t {
  Stored,        // no owner: kept in the record and written back only
  Owner,         // the owner's value is all there is
  // The steps, in the order they run.
  TerminalType,  // SelectTerminalType with the type (before the area: it proposes a size)
  Screen,        // font, margins, terminal area: font rebuilt, area resized, cursor home
  Line,          // line settings: the line re-configured, or switched to another line
  Menus,         // menu check marks brought up to date
  Caret,         // the caret made again in its shape
  Tables,        // a national table loaded
  Printer,       // the printer's orientation set
  kCount,
};

// How a SET word takes its value.
enum class SetKind : std::uint8_t {
  Fixed,   // no value word: the field becomes value
  Switch,  // a switch value: T/F options, TO/AS, ON/OFF/FLIP, ...
  Number,  // a number value: n, +n, -n
  Rate,    // a word of 4 or more characters ending in "BPS"
  Word,    // the next word as it is (national table names)
};

// One text of the record, for an edit of the settings window.
struct SettingTextField {
  std::string (*get)(const SettingsRecord&) = nullptr;
  void (*set)(SettingsRecord&, std::string) = nullptr;
  std::size_t width = 0;
  // A longer text is not taken rather than cut (a command or a host name).
  bool whole = false;
  explicit operator bool() const { return get != nullptr; }
};

struct SetWord {
  std::string_view words;  // "|" between the words that mean the same
  SetKind kind = SetKind::Fixed;
  SettingField field;
  int value = 0;            // Fixed
  // Number: "+n" and "-n" count from the value pending in this command rather than from
  // the setting before it.
  bool fromPending = false;
};

// The settings window's controls.
enum class ControlPage : std::uint8_t { Terminal, Line, Printer };
enum class SettingControlKind : std::uint8_t {
  Check,         // a check box: the field 0 or 1
  Number,        // an edit for a number (not a number: 0)
  Text,          // an edit for a text of the row's width
  Radio,         // radio buttons: captions and the values they stand for
  List,          // a list whose entries the window logic makes (ListKind)
};
enum class ListKind : std::uint8_t { None, TerminalType, Port, Speed, HostPort, Protocol,
                                     ScreenTable, PrinterTable };

struct SettingControl {
  SettingControlKind kind = SettingControlKind::Check;
  ControlPage page = ControlPage::Terminal;
  int id = 0;                   // the control number the window's answers use
  std::string_view objectName;  // the form's name of the control
  std::string_view group;       // the caption of the box it stands in
  std::string_view caption;     // Radio: the buttons' captions, "|" between them
  SettingField field;
  SettingTextField text;        // Text
  ListKind list = ListKind::None;
  int values[3] = {0, 0, 0};    // Radio: the value each button stands for
  // The values a number edit is held to.
  int lowest = std::numeric_limits<int>::min();
  int highest = std::numeric_limits<int>::max();
  // The port kinds it is enabled for (PortBit each) while the port list shows one; 0: all.
  unsigned lines = 0;
};

// The menu items a switch row has: one that toggles it (checked while on), or two that set
// it on and off (each checked while it holds).
struct SettingMenu {
  int toggle = 0;
  int on = 0;
  int off = 0;
};

// One setting (or a group of values the file keeps under one keyword), declared once: the
// file's keywords and value lines in the order written, the owner's value, how a change is
// applied, the SET words, the settings window's controls and the menu items.
struct SettingRow {
  // Every keyword the reader takes for the row, "|" between them; read(context, n) is told
  // which (0 for the first).
  std::string_view keywords;
  void (*read)(ReadContext&, int keyword) = nullptr;
  // keywords: the row's own, for the lines it writes.
  void (*write)(SettingsWriter&, const SettingsRecord&, std::string_view keywords) = nullptr;
  // The owner's value into the record and back; null where no module owns it.
  void (*gather)(const SettingsOwners&, SettingsRecord&) = nullptr;
  void (*apply)(SettingsOwners&, const SettingsRecord&) = nullptr;
  ApplyGroup group = ApplyGroup::Stored;
  std::span<const SetWord> setWords;
  std::span<const SettingControl> controls;
  SettingMenu menu;
  SettingField field;  // the row's switch, for its menu items
};

// Every setting, in the order the settings file is written.
std::span<const SettingRow> SettingsTable();

// The row of a keyword the reader knows, or nullptr.
const SettingRow* FindSettingsKeyword(std::string_view line, int* which = nullptr);
// The row whose menu items include the command, or nullptr.
const SettingRow* FindSettingsMenuCommand(int command);
// The n-th word of a "|" list ("" past the end), and whether a word is one of them.
std::string_view ListWord(std::string_view list, int n);
int ListIndex(std::string_view list, std::string_view word);

// The row's lines in a written file: two records whose rows write alike hold the same value.
std::string RowText(const SettingRow& row, const SettingsRecord& record);

// The owners' values into the record, row by row, and the record's values to the owners
// (after a read, before the session's window exists).
void GatherRows(const SettingsOwners& owners, SettingsRecord& record);
void ApplyRows(SettingsOwners& owners, const SettingsRecord& record);

// What runs a group's step in the running session.
class SettingsSteps {
 public:
  virtual ~SettingsSteps() = default;
  // One step for each group with a changed row, after the owners have their values.
  virtual void Reapply(ApplyGroup group, const SettingsRecord& before,
                       const SettingsRecord& after) = 0;
};

// The rows that differ between before and after go to their owners, then each group with a
// changed row runs its step once, in the order of the groups. Returns the groups that ran.
std::uint32_t ApplyChangedRows(SettingsOwners& owners, SettingsSteps& steps,
                               const SettingsRecord& before, const SettingsRecord& after);
constexpr std::uint32_t GroupBit(ApplyGroup group) {
  return std::uint32_t{1} << static_cast<unsigned>(group);
}

}  // namespace zel
