#include "settings/settings_table.h"

#include <algorithm>
#include <array>
#include <type_traits>

#include "app/main_loop.h"
#include "app/menus.h"
#include "buttons/buttons.h"
#include "comm/port_layer.h"
#include "comm/port_types.h"
#include "emulation/keyboard_mapping.h"
#include "emulation/receive_path.h"
#include "print/national_tables.h"
#include "print/printing.h"
#include "script/line_keeper.h"
#include "script/script_arguments.h"
#include "terminal/colour_slots.h"
#include "terminal/host_writes.h"
#include "terminal/keyboard_input.h"
#include "terminal/mouse_selection.h"
#include "terminal/painter.h"
#include "terminal/screen_buffer.h"
#include "terminal/screen_history.h"
#include "terminal/terminal_window.h"
#include "terminal/text_helpers.h"
#include "tools/background_picture.h"
#include "tools/phonebook.h"
#include "tools/scroll_back.h"

// A row names only what it has: the members left out keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace zel {

// --- lines, reading and writing

std::string_view SettingsLines::Next() {
  if (AtEnd()) return {};
  const std::size_t end = std::min(text_.find_first_of("\r\n", pos_), text_.size());
  const std::string_view line = text_.substr(pos_, end - pos_);
  pos_ = end;
  if (pos_ < text_.size()) {
    const bool carriageReturn = text_[pos_] == '\r';
    ++pos_;
    if (carriageReturn && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
  }
  return line;
}

namespace {
// Numbers are read from at most this many characters, as the number helper reads them.
constexpr std::size_t kNumberWidth = 80;
}  // namespace

int ReadContext::Number() {
  return TextToNumber(std::string(lines.Next().substr(0, kNumberWidth)));
}
std::string ReadContext::Text(std::size_t width) {
  return std::string(lines.Next().substr(0, width));
}

std::string_view WrittenText(std::string_view text, std::size_t width) {
  return text.substr(0, text.find_first_of("\r\n")).substr(0, width);
}

void SettingsWriter::Line(std::string_view text) {
  text_.append(WrittenText(text, text.size()));
  text_.append("\r\n");
}

void SettingsWriter::Numbers(std::string_view keyword, std::initializer_list<int> values) {
  Line(keyword);
  for (const int n : values) Number(n);
}

void SettingsWriter::Text(std::string_view keyword, std::string_view text, std::size_t width) {
  Line(keyword);
  Line(WrittenText(text, width));
}

void SettingsWriter::TextUnlessEmpty(std::string_view keyword, std::string_view text,
                                     std::size_t width) {
  if (!WrittenText(text, width).empty()) Text(keyword, text, width);
}

void SettingsWriter::KeyDefinition(std::string_view keyword, std::size_t index,
                                   std::string_view text) {
  if (WrittenText(text, kSettingsKeyTextWidth).empty()) return;
  Numbers(keyword, {static_cast<int>(index + 1)});
  Line(WrittenText(text, kSettingsKeyTextWidth));
}

std::string_view ListWord(std::string_view list, int n) {
  for (int i = 0; i < n; ++i) {
    const std::size_t bar = list.find('|');
    if (bar == std::string_view::npos) return {};
    list.remove_prefix(bar + 1);
  }
  return list.substr(0, list.find('|'));
}

int ListIndex(std::string_view list, std::string_view word) {
  if (list.empty()) return -1;
  for (int i = 0;; ++i) {
    const std::size_t bar = list.find('|');
    if (list.substr(0, bar) == word) return i;
    if (bar == std::string_view::npos) return -1;
    list.remove_prefix(bar + 1);
  }
}

namespace {

using R = SettingsRecord;
using O = SettingsOwners;
using G = ApplyGroup;

// --- fields

template <auto Member>
constexpr SettingField FieldOf() {
  return {[](const R& r) { return static_cast<int>(r.*Member); },
          [](R& r, int v) {
            using T = std::remove_reference_t<decltype(r.*Member)>;
            if constexpr (std::is_same_v<T, bool>) {
              r.*Member = v != 0;
            } else {
              r.*Member = static_cast<T>(v);
            }
          }};
}

constexpr SettingField kMarginTop{[](const R& r) { return r.margins.top; },
                                  [](R& r, int v) { r.margins.top = v; }};
constexpr SettingField kMarginLeft{[](const R& r) { return r.margins.left; },
                                   [](R& r, int v) { r.margins.left = v; }};
constexpr SettingField kMarginRight{[](const R& r) { return r.margins.right; },
                                    [](R& r, int v) { r.margins.right = v; }};
constexpr SettingField kMarginBottom{[](const R& r) { return r.margins.bottom; },
                                     [](R& r, int v) { r.margins.bottom = v; }};
constexpr SettingField kScrollBackOn{[](const R& r) { return r.scrollBack.enabled ? 1 : 0; },
                                     [](R& r, int v) { r.scrollBack.enabled = v != 0; }};
constexpr SettingField kScrollBackLines{[](const R& r) { return r.scrollBack.lines; },
                                        [](R& r, int v) { r.scrollBack.lines = v; }};
// The wait before the caret shows: the long wait of the menu's item 874.
constexpr int kMdShort = 200;
constexpr int kMdLong = 2000;
constexpr SettingField kLongCaretWait{[](const R& r) { return r.md == kMdLong ? 1 : 0; },
                                      [](R& r, int v) { r.md = v != 0 ? kMdLong : kMdShort; }};
constexpr SettingField kBackspaceDelField{
    [](const R& r) { return r.backspace == kBackspaceDel ? 1 : 0; },
    [](R& r, int v) { r.backspace = v != 0 ? kBackspaceDel : kBackspaceBs; }};

// --- generic readers and writers

template <auto Member>
void ReadNumber(ReadContext& c, int) {
  c.record.*Member = c.Number();
}
template <auto Member>
void ReadOn(ReadContext& c, int) {
  c.record.*Member = true;
}
// The first keyword of the row sets the switch, the second clears it.
template <auto Member>
void ReadChoice(ReadContext& c, int which) {
  c.record.*Member = which == 0;
}
template <auto Member, std::size_t Width>
void ReadText(ReadContext& c, int) {
  c.record.*Member = c.Text(Width);
}
// 0 keeps the current value.
template <auto Member>
void ReadUnlessZero(ReadContext& c, int) {
  if (const int n = c.Number(); n != 0) c.record.*Member = n;
}

template <auto Member>
void WriteNumber(SettingsWriter& w, const R& r, std::string_view k) {
  w.Numbers(ListWord(k, 0), {r.*Member});
}
template <auto Member>
void WriteNumberUnlessZero(SettingsWriter& w, const R& r, std::string_view k) {
  if (r.*Member != 0) w.Numbers(ListWord(k, 0), {r.*Member});
}
template <auto Member>
void WriteFlag(SettingsWriter& w, const R& r, std::string_view k) {
  if (r.*Member) w.Line(ListWord(k, 0));
}
template <auto Member>
void WriteChoice(SettingsWriter& w, const R& r, std::string_view k) {
  w.Line(ListWord(k, r.*Member ? 0 : 1));
}
template <auto Member, std::size_t Width>
void WriteText(SettingsWriter& w, const R& r, std::string_view k) {
  w.Text(ListWord(k, 0), r.*Member, Width);
}
template <auto Member, std::size_t Width>
void WriteTextUnlessEmpty(SettingsWriter& w, const R& r, std::string_view k) {
  w.TextUnlessEmpty(ListWord(k, 0), r.*Member, Width);
}
void WriteNothing(SettingsWriter&, const R&, std::string_view) {}

// --- rows of several values and their own rules

void ReadScreenSize(ReadContext& c, int) {
  // A size of no lines or columns would make a one-cell screen: the size in force stays.
  const int lines = c.Number();
  const int columns = c.Number();
  if (lines >= 1 && columns >= 1) {
    c.record.terminalLines = lines;
    c.record.terminalColumns = columns;
  }
}

void ReadLine(ReadContext& c, int) {
  c.record.lineStopBits = c.Number();
  c.record.lineDataBits = c.Number();
  c.record.lineParity = c.Number();
}

void ReadColourPair(ReadContext& c, SettingsColourPair& pair) {
  pair.text = c.Number();
  pair.back = c.Number();
}

void ReadFontChoice(ReadContext& c, int) {
  const int n = c.Number();
  if (n == 0) return;
  c.record.fontChoice = n >= 1 && n <= kSettingsMaxFontChoice ? n : kSettingsFallbackFontChoice;
}

void ReadMargins(ReadContext& c, int) {
  SettingsMargins& m = c.record.margins;
  m.top = c.Number();
  m.left = c.Number();
  m.right = c.Number();
  m.bottom = c.Number();
}

// "PORTNET", "PORT1".."PORT4", "PORTLOCAL", "PORTSSH" (each the port kind it stands at), and
// the old "PORTA" and "PORTB" for COM1 and COM2.
constexpr std::string_view kPortKeywords =
    "PORTNET|PORT1|PORT2|PORT3|PORT4|PORTLOCAL|PORTSSH|PORTA|PORTB";
constexpr int kOldPortKeywords = kPortLastKind + 1;
void ReadPort(ReadContext& c, int which) {
  c.record.currentPort = which < kOldPortKeywords ? which : which - kOldPortKeywords + 1;
}
void WritePort(SettingsWriter& w, const R& r, std::string_view k) {
  if (IsPortKind(r.currentPort)) w.Line(ListWord(k, r.currentPort));
}

// The local command and the SSH destination are never cut (cut short they would name another
// command or host): a longer value reads as empty, and one that cannot be written whole is
// left out.
template <auto Member, std::size_t Width>
void ReadWholeText(ReadContext& c, int) {
  const std::string line = c.Text(Width + 1);
  c.record.*Member = line.size() <= Width ? line : std::string();
}
template <auto Member, std::size_t Width>
void WriteWholeText(SettingsWriter& w, const R& r, std::string_view k) {
  const std::string& text = r.*Member;
  if (text.empty() || text.size() > Width || text.find_first_of("\r\n") != text.npos) return;
  w.Text(ListWord(k, 0), text, Width);
}

void ReadProtocol(ReadContext& c, int which) { c.record.netProtocol = which + 1; }
void WriteProtocol(SettingsWriter& w, const R& r, std::string_view k) {
  if (r.netProtocol >= kNetTelnet && r.netProtocol <= kNetRaw) {
    w.Line(ListWord(k, r.netProtocol - 1));
  }
}

template <int Port>
void ReadDevice(ReadContext& c, int) {
  c.record.serialDevices[Port] = c.Text(kSettingsFileNameWidth);
}
template <int Port>
void WriteDevice(SettingsWriter& w, const R& r, std::string_view k) {
  w.TextUnlessEmpty(k, r.serialDevices[Port], kSettingsFileNameWidth);
}

void ReadButtonsRect(ReadContext& c, int) {
  c.record.saveButtons = c.lines.Next() == "TRUE";
  if (c.options.buttonsFileOnCommandLine) {
    c.Skip();
  } else {
    c.record.buttonsFile = c.Text(kSettingsButtonsFileWidth);
  }
}
void WriteButtonsRect(SettingsWriter& w, const R& r, std::string_view k) {
  if (!r.saveButtons || WrittenText(r.buttonsFile, kSettingsButtonsFileWidth).empty()) return;
  w.Line(k);
  w.Line("TRUE");
  w.Line(WrittenText(r.buttonsFile, kSettingsButtonsFileWidth));
}

// A table chosen by number is written by number, else one chosen by name by name.
template <auto Number, auto Name>
void WriteTableName(SettingsWriter& w, const R& r, std::string_view k) {
  if (r.*Number == 0) w.TextUnlessEmpty(k, r.*Name, kSettingsTableNameWidth);
}

void WriteMenuStyle(SettingsWriter& w, const R& r, std::string_view k) {
  if (r.menuStyle >= kMenuStyleNoAlt && r.menuStyle <= kMenuStyleShort) {
    // "USEALTMENU|USENOALTMENU|USESHORTMENU" name the styles 2, 1, 3.
    constexpr int kKeywordOfStyle[] = {0, 1, 0, 2};
    w.Line(ListWord(k, kKeywordOfStyle[r.menuStyle]));
  }
}
void ReadMenuStyle(ReadContext& c, int which) {
  constexpr int kStyleOfKeyword[] = {kMenuStyleAlt, kMenuStyleNoAlt, kMenuStyleShort};
  c.record.menuStyle = kStyleOfKeyword[which];
}

void ReadBackspace(ReadContext& c, int which) {
  c.record.backspace = which == 0 ? kBackspaceDel : kBackspaceBs;
}
void WriteBackspace(SettingsWriter& w, const R& r, std::string_view k) {
  if (r.backspace == kBackspaceDel) w.Line(ListWord(k, 0));
  if (r.backspace == kBackspaceBs) w.Line(ListWord(k, 1));
}

void ReadScrollBack(ReadContext& c, int) {
  c.record.scrollBack.enabled = true;
  c.record.scrollBack.lines = c.Number();
}
void WriteScrollBack(SettingsWriter& w, const R& r, std::string_view k) {
  const SettingsScrollBack& s = r.scrollBack;
  if (!s.enabled) return;
  w.Numbers(k, {s.lines});
  w.Numbers("SCROLLBACKPOS", {s.left, s.top, s.width, s.height});
}
// The scroll-back window as it is: collecting, its bound and its place. A change in the
// session starts the collecting or closes the window.
void GatherScrollBack(const SettingsOwners& o, R& r) {
  SettingsScrollBack& s = r.scrollBack;
  s.enabled = o.scrollBack.Collecting();
  s.lines = o.scrollBack.MaxLines();
  const ScrollBackPlace place = o.scrollBack.Place();
  s.left = place.left;
  s.top = place.top;
  s.width = place.width;
  s.height = place.height;
}
void ApplyScrollBack(SettingsOwners& o, const R& r) {
  const SettingsScrollBack& s = r.scrollBack;
  o.session.requests.scrollBackActive = s.enabled;
  o.scrollBack.SetPlace(ScrollBackPlace{s.left, s.top, s.width, s.height});
  if (!s.enabled) {
    o.scrollBack.Close();
    return;
  }
  o.scrollBack.SetMaxLines(s.lines);
  o.scrollBack.SetCollecting(true);
}
void ReadScrollBackPosition(ReadContext& c, int) {
  SettingsScrollBack& s = c.record.scrollBack;
  s.left = c.Number();
  s.top = c.Number();
  s.width = c.Number();
  s.height = c.Number();
}

// A key number and its text; the text of a number out of range is dropped.
template <std::size_t N>
void ReadKeyDefinition(ReadContext& c, std::array<std::string, N>& keys) {
  const int number = c.Number();
  std::string text = c.Text(kSettingsKeyTextWidth);
  if (number >= 1 && static_cast<std::size_t>(number) <= N) {
    keys[static_cast<std::size_t>(number - 1)] = std::move(text);
  }
}
// "PF" i before "SF" i, for i from 1 to 12.
void ReadFunctionKey(ReadContext& c, int which) {
  ReadKeyDefinition(c, which == 0 ? c.record.pfKeys : c.record.sfKeys);
}
void WriteFunctionKeys(SettingsWriter& w, const R& r, std::string_view k) {
  for (std::size_t i = 0; i < kSettingsPfKeys; ++i) {
    w.KeyDefinition(ListWord(k, 0), i, r.pfKeys[i]);
    w.KeyDefinition(ListWord(k, 1), i, r.sfKeys[i]);
  }
}
template <auto Keys>
void ReadKeys(ReadContext& c, int) {
  ReadKeyDefinition(c, c.record.*Keys);
}
template <auto Keys>
void WriteKeys(SettingsWriter& w, const R& r, std::string_view k) {
  const auto& keys = r.*Keys;
  for (std::size_t i = 0; i < keys.size(); ++i) w.KeyDefinition(k, i, keys[i]);
}

void WriteCursorPlace(SettingsWriter& w, const R& r, std::string_view k) {
  if (!r.saveScreenCopy) return;
  w.Numbers(k, {r.cursorColumn});
  w.Numbers("YPOS", {r.cursorLine});
}

// --- owners

constexpr int kRgbMask = 0xFFFFFF;
Rgb ToRgb(int windowsColour) { return static_cast<Rgb>(windowsColour & kRgbMask); }
int ToWindowsColour(Rgb rgb) { return static_cast<int>(rgb & kRgbMask); }

SettingsColourPair RolePair(const ColourSlots& colours, ColourSlots::Role text,
                            ColourSlots::Role back) {
  return {ToWindowsColour(colours.RoleColour(text)), ToWindowsColour(colours.RoleColour(back))};
}
void SetRolePair(ColourSlots& colours, const SettingsColourPair& pair, ColourSlots::Role text,
                 ColourSlots::Role back) {
  colours.SetRole(text, colours.FindOrAddColour(ToRgb(pair.text)));
  colours.SetRole(back, colours.FindOrAddColour(ToRgb(pair.back)));
}

void GatherColours(const O& o, R& r) {
  r.textColours = RolePair(o.colours, ColourSlots::kText, ColourSlots::kBack);
  r.highColours = RolePair(o.colours, ColourSlots::kHighText, ColourSlots::kHighBack);
  r.frameColours = RolePair(o.colours, ColourSlots::kBorderText, ColourSlots::kBorderBack);
  r.colours.clear();
  for (int slot = 1; slot <= ColourSlots::kSlots; ++slot) {
    if (o.colours.InUse(slot) && o.colours.ColourOf(slot) != 0) {
      r.colours.push_back(ToWindowsColour(o.colours.ColourOf(slot)));
    }
  }
}
// The listed colours first, in slot order, so that slot numbers stay as they were; then the
// roles.
void ApplyColours(O& o, const R& r) {
  ColourSlots& colours = o.colours;
  for (const int colour : r.colours) colours.FindOrAddColour(ToRgb(colour));
  SetRolePair(colours, r.textColours, ColourSlots::kText, ColourSlots::kBack);
  SetRolePair(colours, r.highColours, ColourSlots::kHighText, ColourSlots::kHighBack);
  SetRolePair(colours, r.frameColours, ColourSlots::kBorderText, ColourSlots::kBorderBack);
  colours.SetRole(ColourSlots::kDefaultText, colours.RoleSlot(ColourSlots::kText));
  colours.SetRole(ColourSlots::kDefaultBack, colours.RoleSlot(ColourSlots::kBack));
}

void GatherLine(const O& o, R& r) {
  const LineSettings& line = o.line;
  r.lineStopBits = line.lineStopBits;
  r.lineDataBits = line.lineDataBits;
  r.lineParity = line.lineParity;
}
void ApplyLine(O& o, const R& r) {
  o.line.lineStopBits = r.lineStopBits;
  o.line.lineDataBits = r.lineDataBits;
  o.line.lineParity = r.lineParity;
}

// TERM: the type's number, or "xterm" (in any case) for the xterm type; written as its number.
void ReadTerminalType(ReadContext& c, int) {
  const std::string text(c.lines.Next().substr(0, kNumberWidth));
  c.record.terminalType =
      UpperCase(text) == "XTERM" ? terminal_types::kXterm : TextToNumber(text);
}

void GatherTerminalType(const O& o, R& r) {
  const Emulation& em = o.receive.emulation();
  r.terminalType = em.TerminalType();
  r.terminalSubtype = em.Vt220Limited() ? 1 : 0;
}
void ApplyTerminalType(O& o, const R& r) {
  o.receive.emulation().SetTerminalType(r.terminalType, r.terminalSubtype == 1);
}

void GatherTables(const O& o, R& r) {
  r.screenTableNumber = o.tables.ScreenTableNumber();
  r.screenTableName = o.tables.ScreenTableFile();
  r.printerTableNumber = o.tables.PrinterTableNumber();
  r.printerTableName = o.tables.PrinterTableFile();
}
// The sources are kept as the tables' own until the start of the session loads them.
void ApplyTables(O& o, const R& r) {
  StartupRequests& requests = o.session.requests;
  requests.screenTableNumber = r.screenTableNumber;
  requests.screenTableFile = r.screenTableName;
  requests.printerTableNumber = r.printerTableNumber;
  requests.printerTableFile = r.printerTableName;
  o.tables.KeepSources(r.screenTableNumber, r.screenTableName, r.printerTableNumber,
                       r.printerTableName);
}

template <std::size_t N>
void GatherKeys(const ProgrammableTexts& keys, KeyGroup group, std::array<std::string, N>& texts) {
  for (std::size_t i = 0; i < N; ++i) texts[i] = keys.Text(group, static_cast<int>(i + 1));
}
template <std::size_t N>
void ApplyKeys(ProgrammableTexts& keys, KeyGroup group, const std::array<std::string, N>& texts) {
  for (std::size_t i = 0; i < N; ++i) keys.SetText(group, static_cast<int>(i + 1), texts[i]);
}

int BackspaceSetting(BackspaceChoice choice) {
  switch (choice) {
    case BackspaceChoice::Del: return kBackspaceDel;
    case BackspaceChoice::Bs: return kBackspaceBs;
    case BackspaceChoice::ByTerminalType: break;
  }
  return kBackspaceByTerminalType;
}
BackspaceChoice BackspaceChoiceOf(int setting) {
  switch (setting) {
    case kBackspaceDel: return BackspaceChoice::Del;
    case kBackspaceBs: return BackspaceChoice::Bs;
    default: return BackspaceChoice::ByTerminalType;
  }
}

constexpr int kSmallestFont = 8;
constexpr int kLargestFont = 72;

// --- SET words

constexpr SetWord kDirectionWords[] = {
    {"RL|RIGHTLEFT", SetKind::Fixed, FieldOf<&R::statusDirection>(), 0},
    {"LR|LEFTRIGHT", SetKind::Fixed, FieldOf<&R::statusDirection>(), -1},
};
constexpr SetWord kScreenSizeWords[] = {
    {"LI|LINES", SetKind::Number, FieldOf<&R::terminalLines>()},
    {"COL|COLUMNS", SetKind::Number, FieldOf<&R::terminalColumns>()},
};
constexpr SetWord kLineWords[] = {
    {"7DATA", SetKind::Fixed, FieldOf<&R::lineDataBits>(), 2},
    {"8DATA", SetKind::Fixed, FieldOf<&R::lineDataBits>(), 3},
    {"1STOP", SetKind::Fixed, FieldOf<&R::lineStopBits>(), 0},
    {"EVEN|EVENPAR|EVENPARITY", SetKind::Fixed, FieldOf<&R::lineParity>(), 2},
    {"ODD|ODDPAR|ODDPARITY", SetKind::Fixed, FieldOf<&R::lineParity>(), 1},
    {"NOPAR|NOPARITY", SetKind::Fixed, FieldOf<&R::lineParity>(), 0},
};
constexpr SetWord kSpeedWords[] = {{"BPS", SetKind::Rate, FieldOf<&R::lineSpeed>()}};
constexpr SetWord kPointsWords[] = {
    {"9", SetKind::Fixed, FieldOf<&R::fontPoints>(), 9},
    {"10", SetKind::Fixed, FieldOf<&R::fontPoints>(), 10},
    {"12", SetKind::Fixed, FieldOf<&R::fontPoints>(), 12},
    {"15", SetKind::Fixed, FieldOf<&R::fontPoints>(), 15},
    {"18", SetKind::Fixed, FieldOf<&R::fontPoints>(), 18},
    {"24", SetKind::Fixed, FieldOf<&R::fontPoints>(), 24},
    {"FS|FONTSIZE|POINTS", SetKind::Number, FieldOf<&R::fontPoints>(), 0, true},
    {"SM|SMALL", SetKind::Fixed, FieldOf<&R::fontPoints>(), 6},
};
// The system's fixed font and the ANSI fixed font are the font choices 1 and 2.
constexpr SetWord kFontChoiceWords[] = {
    {"SYSTEMFONT", SetKind::Fixed, FieldOf<&R::fontChoice>(), 1},
    {"ANSIFONT", SetKind::Fixed, FieldOf<&R::fontChoice>(), 2},
};
constexpr SetWord kMarginWords[] = {
    {"TM|TOPMARGIN", SetKind::Number, kMarginTop},
    {"BM|BOTTOMMARGIN", SetKind::Number, kMarginBottom},
    {"LM|LEFTMARGIN", SetKind::Number, kMarginLeft},
    {"RM|RIGHTMARGIN", SetKind::Number, kMarginRight},
};
constexpr SetWord kTwoColourWords[] = {
    {"TC|TWOCOLOR|TWOCOLORS", SetKind::Switch, FieldOf<&R::twoColour>()}};
constexpr SetWord kTerminalTypeWords[] = {
    {"7200|VIP7200", SetKind::Fixed, FieldOf<&R::terminalType>(), 1},
    {"7800|VIP7800", SetKind::Fixed, FieldOf<&R::terminalType>(), 2},
    {"7001|DKU7001|7102|DKU7102", SetKind::Fixed, FieldOf<&R::terminalType>(), 4},
    {"VT52", SetKind::Fixed, FieldOf<&R::terminalType>(), 5},
    {"VT100", SetKind::Fixed, FieldOf<&R::terminalType>(), 6},
    {"VT100C|VT100COLOR", SetKind::Fixed, FieldOf<&R::terminalType>(), 11},
    {"5250", SetKind::Fixed, FieldOf<&R::terminalType>(), 10},
    {"TTY", SetKind::Fixed, FieldOf<&R::terminalType>(), 7},
    {"VTEX|VIDEOTEX", SetKind::Fixed, FieldOf<&R::terminalType>(), 8},
    {"XTERM", SetKind::Fixed, FieldOf<&R::terminalType>(), terminal_types::kXterm},
};
constexpr SetWord kPortWords[] = {
    {"COM1", SetKind::Fixed, FieldOf<&R::currentPort>(), 1},
    {"COM2", SetKind::Fixed, FieldOf<&R::currentPort>(), 2},
    {"COM3", SetKind::Fixed, FieldOf<&R::currentPort>(), 3},
    {"COM4", SetKind::Fixed, FieldOf<&R::currentPort>(), 4},
};
constexpr SetWord kXonWords[] = {{"XON", SetKind::Switch, FieldOf<&R::lineXon>()}};
constexpr SetWord kButtonClickWords[] = {
    {"BUTTONCLICK|BC", SetKind::Switch, FieldOf<&R::buttonClick>()}};
constexpr SetWord kKeyClickWords[] = {{"KEYCLICK|KC", SetKind::Switch, FieldOf<&R::keyClick>()}};
constexpr SetWord kAltWords[] = {
    {"SENDALTKEY|SA", SetKind::Switch, FieldOf<&R::sendAltSequences>()}};
constexpr SetWord kBackspaceWords[] = {{"BACKSPACEDEL", SetKind::Switch, kBackspaceDelField}};
constexpr SetWord kScreenTableWords[] = {{"LA|LANGUAGE", SetKind::Word}};
constexpr SetWord kPrinterTableWords[] = {{"PL|PTRLANGUAGE", SetKind::Word}};

// --- the settings window's controls

using C = SettingControl;
using K = SettingControlKind;
using P = ControlPage;

// The port list's entries a line's controls are enabled with, a bit each.
constexpr unsigned kOnNetwork = PortBit(kPortNetwork);
constexpr unsigned kOnSerial = PortBit(1) | PortBit(2) | PortBit(3) | PortBit(4);
constexpr unsigned kOnLocal = PortBit(kPortLocal);
constexpr unsigned kOnSsh = PortBit(kPortSsh);

constexpr C kScreenSizeControls[] = {
    {.kind = K::Number, .id = 105, .objectName = "ELines", .group = "Terminal area size",
     .caption = "number of lines", .field = FieldOf<&R::terminalLines>(), .lowest = 1,
     .highest = 80},
    {.kind = K::Number, .id = 106, .objectName = "EColumns", .group = "Terminal area size",
     .caption = ".. columns", .field = FieldOf<&R::terminalColumns>(), .lowest = 1,
     .highest = 255},
};
constexpr C kMarginControls[] = {
    {.kind = K::Number, .id = 107, .objectName = "ETopMargin", .group = "Border margins",
     .caption = "... above", .field = kMarginTop, .lowest = 0,
     .highest = Margins::kLargest},
    {.kind = K::Number, .id = 108, .objectName = "ELeftMargin", .group = "Border margins",
     .caption = "... to left", .field = kMarginLeft, .lowest = 0,
     .highest = Margins::kLargest},
    {.kind = K::Number, .id = 109, .objectName = "ERightMargin", .group = "Border margins",
     .caption = "... to right", .field = kMarginRight, .lowest = 0,
     .highest = Margins::kLargest},
    {.kind = K::Number, .id = 110, .objectName = "EBottomMargin", .group = "Border margins",
     .caption = "... below", .field = kMarginBottom, .lowest = 0,
     .highest = Margins::kLargest},
};
constexpr std::string_view kThresholdGroup =
    "Port input threshholds, when to suspend screen output";
constexpr C kInqControls[] = {{.kind = K::Number, .id = 111, .objectName = "EInqThresh",
                               .group = kThresholdGroup,
                               .caption = "number of characters in input queue",
                               .field = FieldOf<&R::inqThreshold>()}};
constexpr C kLfControls[] = {{.kind = K::Number, .id = 112, .objectName = "ELfThresh",
                              .group = kThresholdGroup, .caption = "... number of lines feeds",
                              .field = FieldOf<&R::lfThreshold>()}};
constexpr C kScrollBackControls[] = {
    {.kind = K::Check, .id = 113, .objectName = "CBScrollBack", .group = "Scroll back",
     .caption = "scroll back active", .field = kScrollBackOn},
    {.kind = K::Number, .id = 114, .objectName = "EScrollBackLines", .group = "Scroll back",
     .caption = "max lines", .field = kScrollBackLines, .lowest = 5, .highest = 10000},
};
constexpr C kKeyClickControls[] = {{.kind = K::Check, .id = 103, .objectName = "CBKeyClick",
                                    .group = "Sound", .caption = "&Key click",
                                    .field = FieldOf<&R::keyClick>()}};
constexpr C kButtonClickControls[] = {{.kind = K::Check, .id = 104,
                                       .objectName = "CBButtonClick", .group = "Sound",
                                       .caption = "&Button click",
                                       .field = FieldOf<&R::buttonClick>()}};
constexpr C kAutoTabControls[] = {{.kind = K::Check, .id = 115, .objectName = "CBAutoTab",
                                   .group = "Advanced settings",
                                   .caption = "auto tab when in forms mode",
                                   .field = FieldOf<&R::autoTab>()}};
constexpr C kLocalEchoControls[] = {{.kind = K::Check, .id = 116, .objectName = "CBLocalEcho",
                                     .group = "Advanced settings", .caption = "local echo",
                                     .field = FieldOf<&R::localEcho>()}};
constexpr C kBlockCursorControls[] = {{.kind = K::Check, .id = 117,
                                       .objectName = "CBBlockCursor",
                                       .group = "Advanced settings", .caption = "block cursor",
                                       .field = FieldOf<&R::cursorBlock>()}};
constexpr C kAltControls[] = {{.kind = K::Check, .id = 118, .objectName = "CBAltKeys",
                               .group = "Advanced settings", .caption = "send alt-key sequences",
                               .field = FieldOf<&R::sendAltSequences>()}};
constexpr C kCaretWaitControls[] = {{.kind = K::Check, .id = 119, .objectName = "CBCursorWait",
                                     .group = "Advanced settings",
                                     .caption = "wait before cursor shows",
                                     .field = kLongCaretWait}};
constexpr C kTerminalTypeControls[] = {{.kind = K::List, .id = 101, .objectName = "CBTermType",
                                        .caption = "&Terminal type",
                                        .field = FieldOf<&R::terminalType>(),
                                        .list = ListKind::TerminalType}};
constexpr C kScreenTableControls[] = {{.kind = K::List, .id = 102, .objectName = "CBLanguage",
                                       .caption = "screen language",
                                       .list = ListKind::ScreenTable}};

constexpr C kPortControls[] = {{.kind = K::List, .page = P::Line, .id = 201,
                                .objectName = "CBPort", .caption = "&port",
                                .field = FieldOf<&R::currentPort>(), .list = ListKind::Port}};
constexpr C kSpeedControls[] = {{.kind = K::List, .page = P::Line, .id = 202,
                                 .objectName = "CBSpeed", .group = "Serial line",
                                 .caption = "&speed",
                                 .field = FieldOf<&R::lineSpeed>(), .list = ListKind::Speed,
                                 .lines = kOnSerial}};
constexpr C kLineControls[] = {
    {.kind = K::Radio, .page = P::Line, .id = 203, .objectName = "RGDataBits",
     .group = "Databits", .caption = "&7-bits|&8-bits", .field = FieldOf<&R::lineDataBits>(),
     .values = {2, 3}, .lines = kOnSerial},
    {.kind = K::Radio, .page = P::Line, .id = 204, .objectName = "RGStopBits",
     .group = "Stopbits", .caption = "&1|&2", .field = FieldOf<&R::lineStopBits>(),
     .values = {0, 1}, .lines = kOnSerial},
    {.kind = K::Radio, .page = P::Line, .id = 205, .objectName = "RGParity", .group = "Parity",
     .caption = "&even|&odd|&none", .field = FieldOf<&R::lineParity>(), .values = {2, 1, 0},
     .lines = kOnSerial},
};
constexpr C kXonControls[] = {{.kind = K::Radio, .page = P::Line, .id = 206,
                               .objectName = "RGXon", .group = "Xon", .caption = "&yes|n&o",
                               .field = FieldOf<&R::lineXon>(), .values = {1, 0},
                               .lines = kOnSerial}};
constexpr SettingTextField kHostNameText{
    [](const R& r) { return r.hostName; }, [](R& r, std::string t) { r.hostName = std::move(t); },
    kSettingsHostNameWidth};
constexpr SettingTextField kWinsockText{
    [](const R& r) { return r.winsockPath; },
    [](R& r, std::string t) { r.winsockPath = std::move(t); }, kSettingsWinsockWidth};
template <int Port>
constexpr SettingTextField DeviceText() {
  return {[](const R& r) { return r.serialDevices[Port]; },
          [](R& r, std::string t) { r.serialDevices[Port] = std::move(t); },
          kSettingsFileNameWidth};
}
constexpr C kHostControls[] = {{.kind = K::Text, .page = P::Line, .id = 207,
                                .objectName = "EHostName", .group = "Network",
                                .caption = "&host ip address or name", .text = kHostNameText,
                                .lines = kOnNetwork}};
constexpr C kHostPortControls[] = {{.kind = K::List, .page = P::Line, .id = 208,
                                    .objectName = "CBHostPort", .group = "Network",
                                    .caption = "port",
                                    .field = FieldOf<&R::hostPort>(),
                                    .list = ListKind::HostPort, .lines = kOnNetwork}};
constexpr C kProtocolControls[] = {{.kind = K::List, .page = P::Line, .id = 209,
                                    .objectName = "CBProtocol", .group = "Network",
                                    .caption = "protocol",
                                    .field = FieldOf<&R::netProtocol>(),
                                    .list = ListKind::Protocol, .lines = kOnNetwork}};
constexpr C kWinsockControls[] = {{.kind = K::Text, .page = P::Line, .id = 210,
                                   .objectName = "EWinsock", .group = "Network",
                                   .caption = "path to Winsock.DLL",
                                   .text = kWinsockText, .lines = kOnNetwork}};
// A program's end closes its line as a host's does a connection.
constexpr C kExitControls[] = {{.kind = K::Check, .page = P::Line, .id = 211,
                                .objectName = "CBExitOnClose", .group = "Network",
                                .caption = "exit when port is closed",
                                .field = FieldOf<&R::exitWhenPortClosed>(),
                                .lines = kOnNetwork | kOnLocal | kOnSsh}};
constexpr SettingTextField kLocalCommandText{
    [](const R& r) { return r.localCommand; },
    [](R& r, std::string t) { r.localCommand = std::move(t); }, kSettingsLocalCommandWidth,
    true};
constexpr SettingTextField kSshHostText{
    [](const R& r) { return r.sshDestination; },
    [](R& r, std::string t) { r.sshDestination = std::move(t); }, kSettingsSshHostWidth, true};
constexpr C kLocalCommandControls[] = {{.kind = K::Text, .page = P::Line, .id = 216,
                                        .objectName = "ELocalCommand", .group = "Local shell",
                                        .caption = "command (empty: your login shell)",
                                        .text = kLocalCommandText, .lines = kOnLocal}};
constexpr C kSshHostControls[] = {{.kind = K::Text, .page = P::Line, .id = 217,
                                   .objectName = "ESshHost", .group = "SSH",
                                   .caption = "[user@]host[:port]", .text = kSshHostText,
                                   .lines = kOnSsh}};
constexpr C kDeviceControls[4][1] = {
    {{.kind = K::Text, .page = P::Line, .id = 212, .objectName = "ECom1Device",
      .group = "Serial devices", .caption = "Com1", .text = DeviceText<0>(),
      .lines = kOnSerial}},
    {{.kind = K::Text, .page = P::Line, .id = 213, .objectName = "ECom2Device",
      .group = "Serial devices", .caption = "Com2", .text = DeviceText<1>(),
      .lines = kOnSerial}},
    {{.kind = K::Text, .page = P::Line, .id = 214, .objectName = "ECom3Device",
      .group = "Serial devices", .caption = "Com3", .text = DeviceText<2>(),
      .lines = kOnSerial}},
    {{.kind = K::Text, .page = P::Line, .id = 215, .objectName = "ECom4Device",
      .group = "Serial devices", .caption = "Com4", .text = DeviceText<3>(),
      .lines = kOnSerial}},
};

constexpr C kOrientationControls[] = {{.kind = K::Radio, .page = P::Printer, .id = 301,
                                       .objectName = "RGOrientation",
                                       .group = "Printout orientation",
                                       .caption = "&portrait|&landscape",
                                       .field = FieldOf<&R::printerOrientation>(),
                                       .values = {1, 2}}};
constexpr C kCopiesControls[] = {{.kind = K::Number, .page = P::Printer, .id = 302,
                                  .objectName = "ECopies", .group = "Print copies",
                                  .caption = "number of print copies",
                                  .field = FieldOf<&R::printerCopies>(), .lowest = 0}};
constexpr C kPrinterTableControls[] = {{.kind = K::List, .page = P::Printer, .id = 303,
                                        .objectName = "CBPtrLanguage", .group = "Language",
                                        .caption = "Printer language",
                                        .list = ListKind::PrinterTable}};

// --- the table

constexpr SettingRow kRows[] = {
    {.keywords = "BTYPE", .read = ReadNumber<&R::buttonType>,
     .write = WriteNumber<&R::buttonType>},
    {.keywords = "BUTTONFRAME", .read = ReadOn<&R::buttonFrame>,
     .write = WriteFlag<&R::buttonFrame>},
    {.keywords = "DIRECTION", .read = ReadNumber<&R::statusDirection>,
     .write = WriteNumber<&R::statusDirection>, .group = G::Screen, .setWords = kDirectionWords},
    {.keywords = "SCRSIZE", .read = ReadScreenSize,
     .write = [](SettingsWriter& w, const R& r, std::string_view k) {
       w.Numbers(k, {r.terminalLines, r.terminalColumns});
     },
     .gather = [](const O& o, R& r) {
       r.terminalLines = o.screen.TerminalLines();
       r.terminalColumns = o.screen.UserColumns();  // a host's 80/132 switch is not the user's
     },
     .apply = [](O& o, const R& r) {
       o.screen.SetTerminalSize(r.terminalColumns, r.terminalLines);
     },
     .group = G::Screen, .setWords = kScreenSizeWords, .controls = kScreenSizeControls},
    {.keywords = "LINE", .read = ReadLine,
     .write = [](SettingsWriter& w, const R& r, std::string_view k) {
       w.Numbers(k, {r.lineStopBits, r.lineDataBits, r.lineParity});
     },
     .gather = GatherLine, .apply = ApplyLine, .group = G::Line, .setWords = kLineWords,
     .controls = kLineControls},
    {.keywords = "LINESPEED", .read = ReadNumber<&R::lineSpeed>,
     .write = WriteNumber<&R::lineSpeed>,
     .gather = [](const O& o, R& r) { r.lineSpeed = static_cast<int>(o.line.lineSpeed); },
     .apply = [](O& o, const R& r) {
       o.line.lineSpeed = static_cast<std::uint32_t>(std::max(r.lineSpeed, 0));
     },
     .group = G::Line, .setWords = kSpeedWords, .controls = kSpeedControls},
    {.keywords = "C", .read = [](ReadContext& c, int) { ReadColourPair(c, c.record.textColours); },
     .write = [](SettingsWriter& w, const R& r, std::string_view k) {
       w.Numbers(k, {r.textColours.text, r.textColours.back});
     },
     .gather = GatherColours, .apply = ApplyColours, .group = G::Owner},
    {.keywords = "COLHIGH",
     .read = [](ReadContext& c, int) { ReadColourPair(c, c.record.highColours); },
     .write = [](SettingsWriter& w, const R& r, std::string_view k) {
       w.Numbers(k, {r.highColours.text, r.highColours.back});
     },
     .gather = GatherColours, .apply = ApplyColours, .group = G::Owner},
    {.keywords = "COLFRAME",
     .read = [](ReadContext& c, int) { ReadColourPair(c, c.record.frameColours); },
     .write = [](SettingsWriter& w, const R& r, std::string_view k) {
       w.Numbers(k, {r.frameColours.text, r.frameColours.back});
     },
     .gather = GatherColours, .apply = ApplyColours, .group = G::Owner},
    {.keywords = "COLOR",
     .read = [](ReadContext& c, int) { c.record.colours.push_back(c.Number()); },
     .write = [](SettingsWriter& w, const R& r, std::string_view k) {
       for (const int colour : r.colours) {
         if (colour != 0) w.Numbers(k, {colour});
       }
     },
     .gather = GatherColours, .apply = ApplyColours, .group = G::Owner},
    {.keywords = "F", .read = ReadNumber<&R::fontPoints>, .write = WriteNumber<&R::fontPoints>,
     .group = G::Screen, .setWords = kPointsWords},
    {.keywords = "FONTSIZE", .read = ReadNumber<&R::fontSize>, .write = WriteNumber<&R::fontSize>,
     .gather = [](const O& o, R& r) {
       if (o.painter.customFontSize != 0) r.fontSize = o.painter.customFontSize;
     },
     .apply = [](O& o, const R& r) {
       if (r.fontSize >= kSmallestFont && r.fontSize <= kLargestFont) {
         o.painter.customFontSize = r.fontSize;
       }
     },
     .group = G::Screen},
    {.keywords = "T", .read = ReadFontChoice, .write = WriteNumber<&R::fontChoice>,
     .gather = [](const O& o, R& r) { r.fontChoice = o.painter.ScreenFont(); },
     .apply = [](O& o, const R& r) { o.painter.SelectScreenFont(r.fontChoice); },
     .group = G::Screen, .setWords = kFontChoiceWords},
    // A value nothing reads: 0 is written and the reader skips it.
    {.keywords = "Y", .read = [](ReadContext& c, int) { c.Skip(); },
     .write = [](SettingsWriter& w, const R&, std::string_view k) { w.Numbers(k, {0}); }},
    {.keywords = "R",
     .read = [](ReadContext& c, int) {
       c.record.windowOrigin.x = c.Number();
       c.record.windowOrigin.y = c.Number();
     },
     .write = [](SettingsWriter& w, const R& r, std::string_view k) {
       w.Numbers(k, {r.windowOrigin.x, r.windowOrigin.y});
     },
     .gather = [](const O& o, R& r) { r.windowOrigin = o.window.windowOrg; },
     .apply = [](O& o, const R& r) { o.window.windowOrg = r.windowOrigin; }, .group = G::Owner},
    {.keywords = "TERMMARG", .read = ReadMargins,
     .write = [](SettingsWriter& w, const R& r, std::string_view k) {
       w.Numbers(k, {r.margins.top, r.margins.left, r.margins.right, r.margins.bottom});
     },
     .gather = [](const O& o, R& r) {
       const Margins& m = o.window.margins;
       r.margins = {m.top, m.left, m.right, m.bottom};
     },
     .apply = [](O& o, const R& r) {
       o.window.margins =
           Margins{r.margins.left, r.margins.top, r.margins.right, r.margins.bottom}.Held();
     },
     .group = G::Screen, .setWords = kMarginWords, .controls = kMarginControls},
    {.keywords = "RECLF", .read = ReadOn<&R::newLineMode>, .write = WriteFlag<&R::newLineMode>,
     .gather = [](const O& o, R& r) { r.newLineMode = o.receive.emulation().state.newLineMode; },
     .apply = [](O& o, const R& r) { o.receive.emulation().state.newLineMode = r.newLineMode; },
     .group = G::Owner},
    {.keywords = "SENDLF", .read = ReadOn<&R::returnSendsCrLf>,
     .write = WriteFlag<&R::returnSendsCrLf>,
     .gather = [](const O& o, R& r) {
       r.returnSendsCrLf = o.receive.families().Dec().returnSendsCrLf;
     },
     .apply = [](O& o, const R& r) {
       o.receive.families().Dec().returnSendsCrLf = r.returnSendsCrLf;
     },
     .group = G::Owner},
    {.keywords = kPortKeywords, .read = ReadPort, .write = WritePort,
     .gather = [](const O& o, R& r) { r.currentPort = static_cast<int>(o.line.currentPort); },
     .apply = [](O& o, const R& r) {
       if (IsPortKind(r.currentPort)) o.line.currentPort = static_cast<PortKind>(r.currentPort);
     },
     .group = G::Line, .setWords = kPortWords, .controls = kPortControls},
    {.keywords = "NETHOST", .read = ReadText<&R::hostName, kSettingsHostNameWidth>,
     .write = WriteText<&R::hostName, kSettingsHostNameWidth>,
     .gather = [](const O& o, R& r) { r.hostName = o.line.hostName; },
     .apply = [](O& o, const R& r) { o.line.hostName = r.hostName; }, .group = G::Line,
     .controls = kHostControls},
    {.keywords = "NETPORT", .read = ReadNumber<&R::hostPort>, .write = WriteNumber<&R::hostPort>,
     .gather = [](const O& o, R& r) { r.hostPort = o.line.hostPort; },
     .apply = [](O& o, const R& r) { o.line.hostPort = r.hostPort; }, .group = G::Line,
     .controls = kHostPortControls},
    // Telnet or a raw connection whatever the port; neither: Telnet on port 23 only.
    {.keywords = "NETTELNET|NETRAW", .read = ReadProtocol, .write = WriteProtocol,
     .gather = [](const O& o, R& r) { r.netProtocol = static_cast<int>(o.line.protocol); },
     .apply = [](O& o, const R& r) {
       o.line.protocol = r.netProtocol >= kNetTelnet && r.netProtocol <= kNetRaw
                             ? static_cast<NetProtocol>(r.netProtocol)
                             : NetProtocol::ByPort;
     },
     .group = G::Line, .controls = kProtocolControls},
    {.keywords = "TELNETREFUSE", .read = ReadOn<&R::telnetRefuseAll>,
     .write = WriteFlag<&R::telnetRefuseAll>,
     .gather = [](const O& o, R& r) { r.telnetRefuseAll = o.line.telnetRefuseAll; },
     .apply = [](O& o, const R& r) { o.line.telnetRefuseAll = r.telnetRefuseAll; },
     .group = G::Owner},
    {.keywords = "LOCALCOMMAND",
     .read = ReadWholeText<&R::localCommand, kSettingsLocalCommandWidth>,
     .write = WriteWholeText<&R::localCommand, kSettingsLocalCommandWidth>,
     .gather = [](const O& o, R& r) { r.localCommand = o.line.localCommand; },
     .apply = [](O& o, const R& r) { o.line.localCommand = r.localCommand; }, .group = G::Line,
     .controls = kLocalCommandControls},
    {.keywords = "SSHHOST", .read = ReadWholeText<&R::sshDestination, kSettingsSshHostWidth>,
     .write = WriteWholeText<&R::sshDestination, kSettingsSshHostWidth>,
     .gather = [](const O& o, R& r) { r.sshDestination = o.line.sshDestination; },
     .apply = [](O& o, const R& r) { o.line.sshDestination = r.sshDestination; },
     .group = G::Line, .controls = kSshHostControls},
    {.keywords = "WINSOCK", .read = ReadText<&R::winsockPath, kSettingsWinsockWidth>,
     .write = WriteTextUnlessEmpty<&R::winsockPath, kSettingsWinsockWidth>,
     .controls = kWinsockControls},
    {.keywords = "COM1DEVICE", .read = ReadDevice<0>, .write = WriteDevice<0>,
     .gather = [](const O& o, R& r) { r.serialDevices[0] = o.port.serialPaths.settings[0]; },
     .apply = [](O& o, const R& r) { o.port.serialPaths.settings[0] = r.serialDevices[0]; },
     .group = G::Line, .controls = kDeviceControls[0]},
    {.keywords = "COM2DEVICE", .read = ReadDevice<1>, .write = WriteDevice<1>,
     .gather = [](const O& o, R& r) { r.serialDevices[1] = o.port.serialPaths.settings[1]; },
     .apply = [](O& o, const R& r) { o.port.serialPaths.settings[1] = r.serialDevices[1]; },
     .group = G::Line, .controls = kDeviceControls[1]},
    {.keywords = "COM3DEVICE", .read = ReadDevice<2>, .write = WriteDevice<2>,
     .gather = [](const O& o, R& r) { r.serialDevices[2] = o.port.serialPaths.settings[2]; },
     .apply = [](O& o, const R& r) { o.port.serialPaths.settings[2] = r.serialDevices[2]; },
     .group = G::Line, .controls = kDeviceControls[2]},
    {.keywords = "COM4DEVICE", .read = ReadDevice<3>, .write = WriteDevice<3>,
     .gather = [](const O& o, R& r) { r.serialDevices[3] = o.port.serialPaths.settings[3]; },
     .apply = [](O& o, const R& r) { o.port.serialPaths.settings[3] = r.serialDevices[3]; },
     .group = G::Line, .controls = kDeviceControls[3]},
    {.keywords = "M1|M0", .read = ReadChoice<&R::m1>, .write = WriteChoice<&R::m1>},
    {.keywords = "MAXSAVESCR", .read = ReadNumber<&R::maxSaveScreens>,
     .write = WriteNumber<&R::maxSaveScreens>},
    {.keywords = "MAXDISKSCR", .read = ReadNumber<&R::maxDiskScreens>,
     .write = WriteNumber<&R::maxDiskScreens>},
    {.keywords = "MEMLOW|NOMEMLOW", .read = ReadChoice<&R::memLow>,
     .write = WriteChoice<&R::memLow>},
    // Written only when 1; a file without it leaves the value as it is.
    {.keywords = "USEXON", .read = [](ReadContext& c, int) { c.record.lineXon = 1; },
     .write = [](SettingsWriter& w, const R& r, std::string_view k) {
       if (r.lineXon == 1) w.Line(k);
     },
     .gather = [](const O& o, R& r) { r.lineXon = o.line.lineXon; },
     .apply = [](O& o, const R& r) {
       if (r.lineXon == 1) o.line.lineXon = 1;
     },
     .group = G::Line, .setWords = kXonWords, .controls = kXonControls},
    {.keywords = "DISPSCREENCOPY", .read = ReadOn<&R::dispScreenCopy>,
     .write = WriteFlag<&R::dispScreenCopy>},
    {.keywords = "AUTOSCREENCOPY", .read = ReadOn<&R::autoScreenCopy>,
     .write = WriteFlag<&R::autoScreenCopy>},
    {.keywords = "SAVESCREENCOPY", .read = ReadOn<&R::saveScreenCopy>,
     .write = WriteFlag<&R::saveScreenCopy>},
    {.keywords = "INTELLIGENTCOPY", .read = ReadOn<&R::intelligentCopy>,
     .write = WriteFlag<&R::intelligentCopy>,
     .gather = [](const O& o, R& r) { r.intelligentCopy = o.selection.smartCopy; },
     .apply = [](O& o, const R& r) { o.selection.smartCopy = r.intelligentCopy; },
     .group = G::Menus, .menu = {.toggle = 306}, .field = FieldOf<&R::intelligentCopy>()},
    {.keywords = "SINGLECLICK", .read = ReadOn<&R::singleClick>,
     .write = WriteFlag<&R::singleClick>},
    {.keywords = "TWOCOL", .read = ReadOn<&R::twoColour>, .write = WriteFlag<&R::twoColour>,
     .group = G::Screen, .setWords = kTwoColourWords},
    {.keywords = "BUTTTWOCOL", .read = ReadOn<&R::buttonTwoColour>,
     .write = WriteFlag<&R::buttonTwoColour>},
    {.keywords = "SOFTSCROLL", .read = ReadOn<&R::softScroll>, .write = WriteFlag<&R::softScroll>},
    {.keywords = "CURSORBLOCK|CURSORUNDER", .read = ReadChoice<&R::cursorBlock>,
     .write = WriteChoice<&R::cursorBlock>,
     .gather = [](const O& o, R& r) { r.cursorBlock = o.window.blockCaret; },
     .apply = [](O& o, const R& r) { o.window.blockCaret = r.cursorBlock; }, .group = G::Caret,
     .controls = kBlockCursorControls, .menu = {.toggle = 873},
     .field = FieldOf<&R::cursorBlock>()},
    {.keywords = "CURSORWAIT", .read = ReadNumber<&R::cursorWait>,
     .write = WriteNumber<&R::cursorWait>},
    {.keywords = "MD", .read = ReadNumber<&R::md>, .write = WriteNumber<&R::md>,
     .gather = [](const O& o, R& r) { r.md = o.session.mdValue; },
     .apply = [](O& o, const R& r) { o.session.mdValue = r.md; }, .group = G::Menus,
     .controls = kCaretWaitControls, .menu = {.toggle = 874}, .field = kLongCaretWait},
    {.keywords = "TERM", .read = ReadTerminalType,
     .write = WriteNumber<&R::terminalType>, .gather = GatherTerminalType,
     .apply = ApplyTerminalType, .group = G::TerminalType, .setWords = kTerminalTypeWords,
     .controls = kTerminalTypeControls},
    {.keywords = "TERMSUBTYPE", .read = ReadNumber<&R::terminalSubtype>,
     .write = WriteNumber<&R::terminalSubtype>, .gather = GatherTerminalType,
     .apply = ApplyTerminalType, .group = G::TerminalType},
    {.keywords = "RECT", .read = ReadButtonsRect, .write = WriteButtonsRect,
     .gather = [](const O& o, R& r) {
       r.saveButtons = o.session.requests.saveButtonsAtEnd;
       // The file the user last read or wrote the buttons in, else the session's first.
       const std::string& buttonsFile = o.buttons.ButtonsFileName();
       r.buttonsFile = buttonsFile.empty() ? o.session.requests.buttonsFile : buttonsFile;
     },
     .apply = [](O& o, const R& r) {
       o.session.requests.saveButtonsAtEnd = r.saveButtons;
       o.session.requests.buttonsFile = r.buttonsFile;
     },
     .group = G::Owner},
    {.keywords = "ARGSFILE", .read = ReadText<&R::argumentsFile, kSettingsFileNameWidth>,
     .write = WriteTextUnlessEmpty<&R::argumentsFile, kSettingsFileNameWidth>,
     .gather = [](const O& o, R& r) { r.argumentsFile = o.arguments.ArgsFileName(); },
     .apply = [](O& o, const R& r) { o.session.requests.argumentsFile = r.argumentsFile; },
     .group = G::Owner},
    {.keywords = "PHONEFILE", .read = ReadText<&R::phonebookFile, kSettingsFileNameWidth>,
     .write = WriteTextUnlessEmpty<&R::phonebookFile, kSettingsFileNameWidth>,
     .gather = [](const O& o, R& r) { r.phonebookFile = o.phonebook.fileName; },
     .apply = [](O& o, const R& r) {
       if (!r.phonebookFile.empty()) o.phonebook.fileName = r.phonebookFile;
     },
     .group = G::Owner},
    {.keywords = "PICFILE", .read = ReadText<&R::pictureFile, kSettingsPictureFileWidth>,
     .write = WriteTextUnlessEmpty<&R::pictureFile, kSettingsPictureFileWidth>,
     // The picture the user chose (a host's picture is not kept for the next start).
     .gather = [](const O& o, R& r) { r.pictureFile = o.picture.SettingsName(); },
     .apply = [](O& o, const R& r) {
       o.session.requests.backgroundPicture = r.pictureFile;
       o.picture.SetSettingsName(r.pictureFile);
     },
     .group = G::Owner},
    {.keywords = "LANGUAGEID", .read = ReadNumber<&R::screenTableNumber>,
     .write = WriteNumberUnlessZero<&R::screenTableNumber>, .gather = GatherTables,
     .apply = ApplyTables, .group = G::Tables, .setWords = kScreenTableWords,
     .controls = kScreenTableControls},
    {.keywords = "LANGUAGE", .read = ReadText<&R::screenTableName, kSettingsTableNameWidth>,
     .write = WriteTableName<&R::screenTableNumber, &R::screenTableName>,
     .gather = GatherTables, .apply = ApplyTables, .group = G::Tables},
    {.keywords = "PTRLANGUAGEID", .read = ReadNumber<&R::printerTableNumber>,
     .write = WriteNumberUnlessZero<&R::printerTableNumber>, .gather = GatherTables,
     .apply = ApplyTables, .group = G::Tables, .setWords = kPrinterTableWords,
     .controls = kPrinterTableControls},
    {.keywords = "PTRLANGUAGE", .read = ReadText<&R::printerTableName, kSettingsTableNameWidth>,
     .write = WriteTableName<&R::printerTableNumber, &R::printerTableName>,
     .gather = GatherTables, .apply = ApplyTables, .group = G::Tables},
    {.keywords = "PTRTOFILE", .read = ReadOn<&R::printToFile>, .write = WriteFlag<&R::printToFile>,
     .gather = [](const O& o, R& r) { r.printToFile = o.printing.printToFile; },
     .apply = [](O& o, const R& r) { o.printing.printToFile = r.printToFile; },
     .group = G::Owner},
    {.keywords = "PTRTOLST", .read = ReadOn<&R::printToLst>, .write = WriteFlag<&R::printToLst>,
     .gather = [](const O& o, R& r) { r.printToLst = o.printing.printToLst; },
     .apply = [](O& o, const R& r) { o.printing.printToLst = r.printToLst; }, .group = G::Owner},
    {.keywords = "PTRALWAYSON", .read = ReadOn<&R::printerAlwaysOn>,
     .write = WriteFlag<&R::printerAlwaysOn>,
     .gather = [](const O& o, R& r) { r.printerAlwaysOn = o.printing.printerAlwaysOn; },
     .apply = [](O& o, const R& r) { o.printing.printerAlwaysOn = r.printerAlwaysOn; },
     .group = G::Owner},
    {.keywords = "PTRFONT", .read = ReadUnlessZero<&R::printerFont>,
     .write = WriteNumber<&R::printerFont>,
     .gather = [](const O& o, R& r) { r.printerFont = o.printing.PrinterFont(); },
     .apply = [](O& o, const R& r) { o.printing.SetPrinterFont(r.printerFont); },
     .group = G::Owner},
    {.keywords = "PTRORIENT", .read = ReadUnlessZero<&R::printerOrientation>,
     .write = WriteNumber<&R::printerOrientation>,
     .gather = [](const O& o, R& r) { r.printerOrientation = o.printing.PrinterOrientation(); },
     .apply = [](O& o, const R& r) { o.printing.SetPrinterOrientation(r.printerOrientation); },
     .group = G::Printer, .controls = kOrientationControls},
    // Not in the file: the copies of this run's prints.
    {.gather = [](const O& o, R& r) { r.printerCopies = o.printing.PrinterCopies(); },
     .apply = [](O& o, const R& r) { o.printing.SetPrinterCopies(r.printerCopies); },
     .group = G::Owner, .controls = kCopiesControls},
    {.keywords = "BUTTFONT", .read = ReadUnlessZero<&R::buttonFont>,
     .write = WriteNumber<&R::buttonFont>,
     .gather = [](const O& o, R& r) { r.buttonFont = o.painter.ButtonFont(); },
     .apply = [](O& o, const R& r) { o.painter.SelectButtonFont(r.buttonFont); },
     .group = G::Owner},
    {.keywords = "SCROLLBARS|NOSCROLLBARS", .read = ReadChoice<&R::scrollBars>,
     .write = WriteChoice<&R::scrollBars>,
     .gather = [](const O& o, R& r) { r.scrollBars = o.window.scrollBarsWanted; },
     .apply = [](O& o, const R& r) { o.window.scrollBarsWanted = r.scrollBars; },
     .group = G::Owner},
    {.keywords = "SCROLLBACK", .read = ReadScrollBack, .write = WriteScrollBack,
     .gather = GatherScrollBack, .apply = ApplyScrollBack, .group = G::Owner,
     .controls = kScrollBackControls},
    // Written with "SCROLLBACK".
    {.keywords = "SCROLLBACKPOS", .read = ReadScrollBackPosition, .write = WriteNothing},
    {.keywords = "SCROLLBACKSHOW",
     .read = [](ReadContext& c, int) { c.record.scrollBack.shownAtStart = true; },
     .write = [](SettingsWriter& w, const R& r, std::string_view k) {
       if (r.scrollBack.shownAtStart) w.Line(k);
     },
     // Shown at the next start when it is shown at the end of this session.
     .gather = [](const O& o, R& r) { r.scrollBack.shownAtStart = o.scrollBack.Visible(); },
     .apply = [](O& o, const R& r) {
       o.session.requests.scrollBackShownAtStart = r.scrollBack.shownAtStart;
     },
     .group = G::Owner},
    // The lines the terminal window keeps for scrolling back, written when not the default.
    {.keywords = "HISTORYLINES", .read = ReadNumber<&R::historyLines>,
     .write = [](SettingsWriter& w, const R& r, std::string_view k) {
       if (r.historyLines != kSettingsDefaultHistoryLines) w.Numbers(k, {r.historyLines});
     },
     .gather = [](const O& o, R& r) { r.historyLines = o.history.Capacity(); },
     .apply = [](O& o, const R& r) { o.history.SetCapacity(r.historyLines); },
     .group = G::Owner},
    {.keywords = "MAXIMIZED", .read = ReadOn<&R::maximised>, .write = WriteFlag<&R::maximised>,
     .gather = [](const O& o, R& r) { r.maximised = o.window.startMaximised; },
     .apply = [](O& o, const R& r) { o.window.startMaximised = r.maximised; },
     .group = G::Owner},
    {.keywords = "MINIMIZED", .read = ReadOn<&R::minimised>, .write = WriteFlag<&R::minimised>,
     .gather = [](const O& o, R& r) { r.minimised = o.window.startMinimised; },
     .apply = [](O& o, const R& r) { o.window.startMinimised = r.minimised; },
     .group = G::Owner},
    {.keywords = "KEYCLICK", .read = ReadOn<&R::keyClick>, .write = WriteFlag<&R::keyClick>,
     .gather = [](const O& o, R& r) { r.keyClick = o.keyboard.keyClick; },
     .apply = [](O& o, const R& r) { o.keyboard.keyClick = r.keyClick; }, .group = G::Menus,
     .setWords = kKeyClickWords, .controls = kKeyClickControls,
     .menu = {.on = 861, .off = 862}, .field = FieldOf<&R::keyClick>()},
    {.keywords = "BUTTONCLICK", .read = ReadOn<&R::buttonClick>,
     .write = WriteFlag<&R::buttonClick>,
     .gather = [](const O& o, R& r) { r.buttonClick = o.selection.buttonClick; },
     .apply = [](O& o, const R& r) { o.selection.buttonClick = r.buttonClick; },
     .group = G::Menus, .setWords = kButtonClickWords, .controls = kButtonClickControls,
     .menu = {.on = 863, .off = 864}, .field = FieldOf<&R::buttonClick>()},
    {.keywords = "AUTOTAB|NOAUTOTAB", .read = ReadChoice<&R::autoTab>,
     .write = WriteChoice<&R::autoTab>,
     .gather = [](const O& o, R& r) { r.autoTab = o.keys.autoTab; },
     .apply = [](O& o, const R& r) { o.keys.autoTab = r.autoTab; }, .group = G::Menus,
     .controls = kAutoTabControls, .menu = {.toggle = 871}, .field = FieldOf<&R::autoTab>()},
    {.keywords = "SINGLE|MULTI", .read = ReadChoice<&R::singleInstance>,
     .write = WriteChoice<&R::singleInstance>,
     .gather = [](const O& o, R& r) { r.singleInstance = o.session.singleInstance; },
     .apply = [](O& o, const R& r) { o.session.singleInstance = r.singleInstance; },
     .group = G::Owner},
    {.keywords = "USECOLORATTRIB|NOUSECOLORATTRIB", .read = ReadChoice<&R::useColourAttributes>,
     .write = WriteChoice<&R::useColourAttributes>},
    {.keywords = "USEALTMENU|USENOALTMENU|USESHORTMENU", .read = ReadMenuStyle,
     .write = WriteMenuStyle,
     .gather = [](const O& o, R& r) { r.menuStyle = o.menus.MenuStyle(); },
     .apply = [](O& o, const R& r) { o.menus.StoreMenuStyle(r.menuStyle); }, .group = G::Owner},
    {.keywords = "SENDALTSEQ", .read = ReadOn<&R::sendAltSequences>,
     .write = WriteFlag<&R::sendAltSequences>,
     .gather = [](const O& o, R& r) { r.sendAltSequences = o.keys.sendAltSequences; },
     .apply = [](O& o, const R& r) { o.keys.sendAltSequences = r.sendAltSequences; },
     .group = G::Menus, .setWords = kAltWords, .controls = kAltControls,
     .menu = {.toggle = 875}, .field = FieldOf<&R::sendAltSequences>()},
    // Neither keyword: the terminal type decides.
    {.keywords = "BACKSPACEDEL|BACKSPACEBS", .read = ReadBackspace, .write = WriteBackspace,
     .gather = [](const O& o, R& r) { r.backspace = BackspaceSetting(o.keys.backspace); },
     .apply = [](O& o, const R& r) { o.keys.backspace = BackspaceChoiceOf(r.backspace); },
     .group = G::Menus, .setWords = kBackspaceWords},
    {.keywords = "EXITONCLOSE", .read = ReadOn<&R::exitWhenPortClosed>,
     .write = WriteFlag<&R::exitWhenPortClosed>,
     .gather = [](const O& o, R& r) { r.exitWhenPortClosed = o.line.exitWhenPortClosed; },
     .apply = [](O& o, const R& r) { o.line.exitWhenPortClosed = r.exitWhenPortClosed; },
     .group = G::Owner, .controls = kExitControls},
    {.keywords = "HOSTMAXFILES", .read = ReadNumber<&R::hostMaxFiles>,
     .write = WriteNumberUnlessZero<&R::hostMaxFiles>,
     .gather = [](const O& o, R& r) { r.hostMaxFiles = o.hostWrites.maxFiles; },
     .apply = [](O& o, const R& r) { o.hostWrites.maxFiles = r.hostMaxFiles; },
     .group = G::Owner},
    {.keywords = "HOSTMAXMB", .read = ReadNumber<&R::hostMaxMegabytes>,
     .write = WriteNumberUnlessZero<&R::hostMaxMegabytes>,
     .gather = [](const O& o, R& r) { r.hostMaxMegabytes = o.hostWrites.maxMegabytes; },
     .apply = [](O& o, const R& r) { o.hostWrites.maxMegabytes = r.hostMaxMegabytes; },
     .group = G::Owner},
    {.keywords = "HOSTCLIPBOARD", .read = ReadOn<&R::hostClipboard>,
     .write = WriteFlag<&R::hostClipboard>,
     .gather = [](const O& o, R& r) { r.hostClipboard = o.keeper.hostClipboard; },
     .apply = [](O& o, const R& r) { o.keeper.hostClipboard = r.hostClipboard; },
     .group = G::Owner},
    {.keywords = "3DEFFECT", .read = ReadNumber<&R::frameStyle>,
     .write = WriteNumber<&R::frameStyle>,
     .gather = [](const O& o, R& r) { r.frameStyle = static_cast<int>(o.painter.frameStyle()); },
     .apply = [](O& o, const R& r) {
       o.painter.SetFrameStyle(static_cast<FrameStyle>(std::clamp(r.frameStyle, 0, 4)));
     },
     .group = G::Owner},
    {.keywords = "INQTHRESH", .read = ReadNumber<&R::inqThreshold>,
     .write = WriteNumber<&R::inqThreshold>,
     .gather = [](const O& o, R& r) { r.inqThreshold = o.receive.inqThreshold; },
     .apply = [](O& o, const R& r) { o.receive.inqThreshold = r.inqThreshold; },
     .group = G::Owner, .controls = kInqControls},
    {.keywords = "LFTHRESH", .read = ReadNumber<&R::lfThreshold>,
     .write = WriteNumber<&R::lfThreshold>,
     .gather = [](const O& o, R& r) { r.lfThreshold = o.receive.lfThreshold; },
     .apply = [](O& o, const R& r) { o.receive.lfThreshold = r.lfThreshold; },
     .group = G::Owner, .controls = kLfControls},
    {.keywords = "SCREENSIZE",
     .read = [](ReadContext& c, int) {
       c.record.windowSize.width = c.Number();
       c.record.windowSize.height = c.Number();
     },
     .write = [](SettingsWriter& w, const R& r, std::string_view k) {
       w.Numbers(k, {r.windowSize.width, r.windowSize.height});
     },
     .gather = [](const O& o, R& r) { r.windowSize = o.window.windowSize; },
     .apply = [](O& o, const R& r) { o.window.windowSize = r.windowSize; }, .group = G::Owner},
    {.keywords = "PF|SF", .read = ReadFunctionKey, .write = WriteFunctionKeys,
     .gather = [](const O& o, R& r) {
       GatherKeys(o.keys.texts, KeyGroup::Pf, r.pfKeys);
       GatherKeys(o.keys.texts, KeyGroup::Sf, r.sfKeys);
     },
     .apply = [](O& o, const R& r) {
       ApplyKeys(o.keys.texts, KeyGroup::Pf, r.pfKeys);
       ApplyKeys(o.keys.texts, KeyGroup::Sf, r.sfKeys);
     },
     .group = G::Owner},
    {.keywords = "SPECKEY", .read = ReadKeys<&R::specialKeys>, .write = WriteKeys<&R::specialKeys>,
     .gather = [](const O& o, R& r) { GatherKeys(o.keys.texts, KeyGroup::Special, r.specialKeys); },
     .apply = [](O& o, const R& r) { ApplyKeys(o.keys.texts, KeyGroup::Special, r.specialKeys); },
     .group = G::Owner},
    {.keywords = "ALTKEY", .read = ReadKeys<&R::altKeys>, .write = WriteKeys<&R::altKeys>,
     .gather = [](const O& o, R& r) { GatherKeys(o.keys.texts, KeyGroup::Alt, r.altKeys); },
     .apply = [](O& o, const R& r) { ApplyKeys(o.keys.texts, KeyGroup::Alt, r.altKeys); },
     .group = G::Owner},
    // The cursor's place, kept while "SAVESCREENCOPY" is on: "XPOS" and "YPOS".
    {.keywords = "XPOS", .read = ReadNumber<&R::cursorColumn>, .write = WriteCursorPlace,
     .gather = [](const O& o, R& r) {
       if (o.screen.Allocated()) {
         r.cursorColumn = o.screen.WhereX();
         r.cursorLine = o.screen.WhereY();
       }
     }},
    {.keywords = "YPOS", .read = ReadNumber<&R::cursorLine>, .write = WriteNothing},
    // Not in the file: local echo is the session's, and the menu's.
    {.gather = [](const O& o, R& r) { r.localEcho = o.receive.emulation().state.localEcho; },
     .apply = [](O& o, const R& r) { o.receive.emulation().state.localEcho = r.localEcho; },
     .group = G::Owner, .controls = kLocalEchoControls},
};

bool SameField(const SettingField& field, const R& a, const R& b) {
  return !field || field.get(a) == field.get(b);
}

bool RowChanged(const SettingRow& row, const R& before, const R& after) {
  if (RowText(row, before) != RowText(row, after)) return true;
  if (!SameField(row.field, before, after)) return true;
  for (const SetWord& word : row.setWords) {
    if (!SameField(word.field, before, after)) return true;
  }
  for (const SettingControl& control : row.controls) {
    if (!SameField(control.field, before, after)) return true;
    if (control.text && control.text.get(before) != control.text.get(after)) return true;
  }
  return false;
}

}  // namespace

std::span<const SettingRow> SettingsTable() { return kRows; }

const SettingRow* FindSettingsKeyword(std::string_view line, int* which) {
  if (line.empty()) return nullptr;
  for (const SettingRow& row : kRows) {
    const int index = ListIndex(row.keywords, line);
    if (index < 0 || row.read == nullptr) continue;
    if (which != nullptr) *which = index;
    return &row;
  }
  return nullptr;
}

const SettingRow* FindSettingsMenuCommand(int command) {
  if (command == 0) return nullptr;
  for (const SettingRow& row : kRows) {
    const SettingMenu& m = row.menu;
    if (m.toggle == command || m.on == command || m.off == command) return &row;
  }
  return nullptr;
}

std::string RowText(const SettingRow& row, const SettingsRecord& record) {
  if (row.write == nullptr) return {};
  SettingsWriter writer;
  row.write(writer, record, row.keywords);
  return writer.Take();
}

void GatherRows(const SettingsOwners& owners, SettingsRecord& record) {
  for (const SettingRow& row : kRows) {
    if (row.gather != nullptr) row.gather(owners, record);
  }
}

void ApplyRows(SettingsOwners& owners, const SettingsRecord& record) {
  for (const SettingRow& row : kRows) {
    if (row.apply != nullptr) row.apply(owners, record);
  }
}

std::uint32_t ApplyChangedRows(SettingsOwners& owners, SettingsSteps& steps,
                               const SettingsRecord& before, const SettingsRecord& after) {
  std::uint32_t groups = 0;
  for (const SettingRow& row : kRows) {
    if (!RowChanged(row, before, after)) continue;
    // The terminal area and the terminal type are set by their steps in the running session
    // (the area is resized, the type selected), not as a read file sets them.
    const bool byStep = row.group == ApplyGroup::Screen ||
                        row.group == ApplyGroup::TerminalType ||
                        row.group == ApplyGroup::Tables;
    if (row.apply != nullptr && !byStep) row.apply(owners, after);
    groups |= GroupBit(row.group);
  }
  for (int g = static_cast<int>(ApplyGroup::TerminalType); g < static_cast<int>(ApplyGroup::kCount);
       ++g) {
    const auto group = static_cast<ApplyGroup>(g);
    if ((groups & GroupBit(group)) != 0) steps.Reapply(group, before, after);
  }
  return groups;
}

}  // namespace zel
