#include "emulation/xterm_family.h"

#include "emulation/emulation.h"
#include "emulation/run_loop.h"
#include "platform/windows1252.h"
#include "terminal/screen_buffer.h"

namespace zel {
namespace {

using F = KeyFunction;

// The bytes of the host's title the status line shows at most.
constexpr std::size_t kStatusTitle = 40;

// The keys as xterm sends them (its "PC-style" function keys): the PC keyboard's End,
// Shift+End, Page Up and Page Down reach the key functions EraseLine, ErasePage, Clear and
// LineFeedKey; Insert is a key of its own, not Transmit.
constexpr KeyTable MakeXtermKeys() {
  KeyTable keys = key_tables::CommonKeys();
  keys[F::Left] = KeyEntry::Hook();
  keys[F::Right] = KeyEntry::Hook();
  keys[F::Up] = KeyEntry::Hook();
  keys[F::Down] = KeyEntry::Hook();
  keys[F::Home] = KeyEntry::Hook().AfterText(3);
  keys[F::EraseLine] = KeyEntry::Hook().AfterText(4);           // End
  keys[F::ErasePage] = KeyEntry::Send("\x1b[1;2F").AfterText(5);  // Shift+End
  keys[F::Clear] = KeyEntry::Send("\x1b[5~").AfterText(6);        // Page Up
  keys[F::LineFeedKey] = KeyEntry::Send("\x1b[6~").AfterText(7);  // Page Down
  keys[F::Delete] = KeyEntry::Send("\x1b[3~").AfterText(2);
  keys[F::Insert] = KeyEntry::Send("\x1b[2~").AfterText(1);
  keys[F::Transmit] = KeyEntry::Pressing(F::Return);
  keys[F::Tab] = KeyEntry::Send("\t").AfterText(8);
  keys[F::BackTab] = KeyEntry::Send("\x1b[Z").AfterText(9);
  keys[F::Return] = KeyEntry::Send("\r");
  keys[F::KeypadEnter] = KeyEntry::Hook();
  keys.pf = {"\x1bOP",   "\x1bOQ",   "\x1bOR",   "\x1bOS",   "\x1b[15~", "\x1b[17~",
             "\x1b[18~", "\x1b[19~", "\x1b[20~", "\x1b[21~", "\x1b[23~", "\x1b[24~"};
  // Shift with F1..F12.
  keys.sf = {"\x1b[1;2P",  "\x1b[1;2Q",  "\x1b[1;2R",  "\x1b[1;2S",  "\x1b[15;2~", "\x1b[17;2~",
             "\x1b[18;2~", "\x1b[19;2~", "\x1b[20;2~", "\x1b[21;2~", "\x1b[23;2~", "\x1b[24;2~"};
  keys.programmableFunctionKeys = true;
  keys.altPrefix = "\x1b";
  keys.altAnyCharacter = true;
  return keys;
}

constexpr KeyTable kXtermKeys = MakeXtermKeys();

// A modified key as xterm sends it: ESC [ number ; modifier final, the modifier 1 and the
// Shift, Alt and Ctrl bits (which the key buffer holds as xterm numbers them).
struct ModifiedKeyRow {
  std::uint8_t keyCode;  // the PC key code of the plain key
  int number;
  char final;
};

constexpr ModifiedKeyRow kModifiedKeys[] = {
    {72, 1, 'A'},  {80, 1, 'B'},  {77, 1, 'C'},  {75, 1, 'D'},  {71, 1, 'H'},  {79, 1, 'F'},
    {82, 2, '~'},  {83, 3, '~'},  {73, 5, '~'},  {81, 6, '~'},  {59, 1, 'P'},  {60, 1, 'Q'},
    {61, 1, 'R'},  {62, 1, 'S'},  {63, 15, '~'}, {64, 17, '~'}, {65, 18, '~'}, {66, 19, '~'},
    {67, 20, '~'}, {68, 21, '~'}, {69, 23, '~'}, {70, 24, '~'},
};

// Unicode cells drawn in their pens; 0x02 blinks as on the DEC types.
constexpr TerminalProfile kXtermProfiles[] = {
    {.type = terminal_types::kXterm, .displayEntry = 13, .displayName = "xterm",
     .titleLabel = "xterm:", .telnetName = "xterm-256color",
     .termName = "xterm-256color", .sendId = "XTERM",
     .keywords = {"XTERM"},
     .display = {.blinkAttr = kAttrDim, .unicodeCells = true, .sizeFollowsWindow = true,
                 .modifiedKeys = true, .marksPastes = true}},
};

}  // namespace

XtermFamily::XtermFamily(Emulation& emulation) : em_(emulation) {
  emulation.RegisterFamily(*this);
}

std::span<const TerminalProfile> XtermFamily::Profiles() const { return kXtermProfiles; }

std::size_t XtermFamily::ParseRun(RunLoop& loop, const std::uint8_t* raw,
                                  const std::uint8_t* shown, std::size_t count) {
  return loop.Run(parser_, raw, shown, count);
}

EdgeRules XtermFamily::Rules(int) const {
  EdgeRules rules;
  rules.cursorStops = true;
  rules.region = &parser_.Modes().region;
  rules.writesWithinLine = true;
  rules.doubleSizeLines = true;
  rules.tabsWithinLine = true;
  rules.clearsEveryTabStop = true;
  rules.eraseTakesCursorCell = true;
  rules.keptCellAttr = 0;
  rules.backspaceIsDel = true;
  rules.unicodeCells = true;
  return rules;
}

void XtermFamily::Enter(TypeChange& change) {
  if (change.from != terminal_types::kXterm) parser_.Reset();
  parser_.Entered();
}

void XtermFamily::Leave(TypeChange&) { em_.caretOff = false; }

void XtermFamily::StatusWords(std::string& words) const {
  // The host's title (OSC 0 and 2), in the status line's bytes, kept short.
  std::string title = Utf8ToWindows1252(parser_.Title());
  if (title.size() > kStatusTitle) title.resize(kStatusTitle);
  words += title;
}

void XtermFamily::DumpState(std::string& dump) const {
  const XtermModes& m = parser_.Modes();
  const XtermParser::Sequence& seq = parser_.CurrentSequence();
  dump += "|xterm state " + std::to_string(static_cast<int>(parser_.ParserState())) + " region " +
          std::to_string(m.region.top) + "-" + std::to_string(m.region.bottom);
  dump += m.autoWrap ? " wrap" : "";
  dump += m.originMode ? " origin" : "";
  dump += m.cursorKeysApplication ? " ckm" : "";
  dump += m.keypadApplication ? " kpam" : "";
  dump += m.cursorVisible ? "" : " hidden";
  dump += m.bracketedPaste ? " paste" : "";
  dump += m.focusEvents ? " focus" : "";
  dump += m.alternateScreen ? " alt" : "";
  dump += " caret " + std::to_string(m.cursorStyle) + " mouse " +
          std::to_string(static_cast<int>(m.mouse)) + "/" +
          std::to_string(static_cast<int>(m.encoding)) + " sets";
  for (const auto set : m.sets) dump += std::to_string(static_cast<int>(set));
  dump += " shift " + std::to_string(m.shift) + " utf8 " + std::to_string(parser_.Utf8Pending()) +
          " last " + std::to_string(static_cast<std::uint32_t>(parser_.LastCharacter()));
  dump += "|csi " + std::to_string(seq.count) + " " + std::to_string(seq.marker) + " " +
          std::to_string(seq.intermediate) + " " + std::to_string(seq.subParams);
  for (std::size_t i = 0; i < seq.count && i < seq.params.size(); ++i) {
    dump += "," + std::to_string(seq.params[i]);
  }
  dump += "|title " + parser_.Title() + "|osc " + std::to_string(parser_.OscText().size());
  dump += parser_.TransparentPrinting() ? "|printing " + parser_.PrintBuffer() : "";
}

const KeyTable& XtermFamily::Keys(int, bool) const { return kXtermKeys; }

void XtermFamily::KeyHook(KeyFunction function, KeySender& keys) {
  const XtermModes& m = parser_.Modes();
  switch (function) {
    case F::Left:
    case F::Right:
    case F::Up:
    case F::Down:
    case F::Home:
    case F::EraseLine: {
      // Home and End follow the cursor keys' mode, as xterm's do.
      constexpr std::string_view kLetters = "DCABHF";
      const std::size_t key = function == F::EraseLine
                                  ? 5
                                  : static_cast<std::size_t>(function) -
                                        static_cast<std::size_t>(F::Left);
      const char sequence[] = {'\x1b', m.cursorKeysApplication ? 'O' : '[', kLetters[key]};
      keys.Send(std::string_view(sequence, 3), KeyWay::Plain);
      return;
    }
    case F::KeypadEnter:
      if (m.keypadApplication) {
        keys.Send("\x1bOM", KeyWay::Quiet);
      } else {
        keys.Press(F::Return);
      }
      return;
    default: return;
  }
}

bool XtermFamily::TakeTyped(std::uint8_t byte, KeySender& keys) {
  // Typed and pasted text goes to the host as UTF-8.
  if (byte < 0x80) return false;
  std::string utf8;
  AppendUtf8(utf8, Windows1252ToUnicode(byte));
  keys.Send(utf8, KeyWay::Plain);
  return true;
}

bool XtermFamily::ModifiedKey(std::uint8_t keyCode, std::uint8_t modifiers, KeySender& keys) {
  for (const ModifiedKeyRow& row : kModifiedKeys) {
    if (row.keyCode != keyCode) continue;
    const std::string sequence = "\x1b[" + std::to_string(row.number) + ';' +
                                 std::to_string(1 + (modifiers & 7)) + row.final;
    keys.Send(sequence, KeyWay::Quiet);
    return true;
  }
  return false;
}

void XtermFamily::PasteMark(bool begin, KeySender& keys) {
  if (begin) {
    pasteBracketed_ = parser_.Modes().bracketedPaste;
    if (pasteBracketed_) keys.Send("\x1b[200~", KeyWay::Quiet);
    return;
  }
  if (pasteBracketed_) keys.Send("\x1b[201~", KeyWay::Quiet);
  pasteBracketed_ = false;
}

bool XtermFamily::KeypadKey(std::uint8_t letter, KeySender& keys) {
  if (!parser_.Modes().keypadApplication) return false;
  const char sequence[] = {'\x1b', 'O', static_cast<char>(letter == 'k' ? 'l' : letter)};
  keys.Send(std::string_view(sequence, 3), KeyWay::Quiet);
  return true;
}

}  // namespace zel
