#include "emulation/dec_families.h"

#include "emulation/emulation.h"
#include "emulation/run_loop.h"

namespace zel {
namespace tt = terminal_types;
namespace {

using F = KeyFunction;

constexpr KeyTable MakeVt52Keys() {
  KeyTable keys = key_tables::EscapeScreenKeys();
  // Transmit is passed on to the keypad's Enter, which is a hook, so both follow the keypad mode.
  keys[F::Transmit] = KeyEntry::Pressing(F::KeypadEnter);
  keys[F::KeypadEnter] = KeyEntry::Hook();
  // PF and SF 1..8 alike; 9..12 send nothing.
  keys.pf = {"\x1bP", "\x1bQ", "\x1bR", "\x1bS", "\x1bT", "\x1bU", "\x1bV", "\x1bX"};
  // The copy has to come after pf is filled.
  keys.sf = keys.pf;
  return keys;
}

// The VT100's screen keys send their sequences unless the user gave the special key a text.
constexpr KeyTable MakeVt100Keys(bool colours, bool vt220Limited) {
  KeyTable keys = key_tables::CommonKeys();
  keys[F::Left] = KeyEntry::Hook();
  keys[F::Right] = KeyEntry::Hook();
  keys[F::Up] = KeyEntry::Hook();
  keys[F::Down] = KeyEntry::Hook();
  // The AfterText numbers name the user's special key texts. Number 7 is absent from this table
  // because KeyHook checks it for the line feed key.
  keys[F::Home] = KeyEntry::Send("\x1b[H").AfterText(3);
  keys[F::EraseLine] = KeyEntry::Send("\x1b[K").AfterText(4);
  keys[F::ErasePage] = KeyEntry::Send("\x1b[J").AfterText(5);
  keys[F::Clear] = KeyEntry::Send("\x1b[2J", KeyWay::Quiet).AfterText(6);
  keys[F::Delete] = KeyEntry::Send("\x7f").AfterText(2);
  // A chain: without a user text Insert presses Transmit, which presses the keypad's Enter, which
  // ends in KeyHook.
  keys[F::Insert] = KeyEntry::Pressing(F::Transmit).AfterText(1);
  keys[F::Transmit] = KeyEntry::Pressing(F::KeypadEnter);
  keys[F::Tab] = KeyEntry::Send("\t").AfterText(8);
  keys[F::BackTab] = KeyEntry{}.AfterText(9);
  keys[F::LineFeedKey] = KeyEntry::Hook();
  keys[F::Return] = KeyEntry::Hook();
  keys[F::KeypadEnter] = KeyEntry::Hook();
  keys.pf = {"\x1bOP", "\x1bOQ", "\x1bOR", "\x1bOS", "\x1bOT", "\x1bOU",
             "\x1bOe", "\x1bOf", "\x1bOg", "\x1bOY", "\x1bOh", "\x1bOI"};
  // The first five keys are the same in both lists; from the sixth on they differ, with PF6
  // sending ESC [17~ instead of ESC O U.
  if (vt220Limited) {
    keys.pf = {"\x1bOP",   "\x1bOQ",   "\x1bOR",   "\x1bOS",   "\x1bOT",   "\x1b[17~",
               "\x1b[18~", "\x1b[19~", "\x1b[20~", "\x1b[21~", "\x1b[23~", "\x1b[24~"};
  }
  keys.programmableFunctionKeys = true;
  // The literals are split because a \x escape takes in all hex digits that follow: "\x1bA" would
  // be read as the single value 0x1BA. Letters such as P or O are not hex digits and need no
  // split.
  keys.altPrefix = colours ? "\x1b" "A" : "\x1b" "a";
  keys.altLowerCase = !colours;
  return keys;
}

// The VT100 special graphics set: its boxes and scan lines become the glyph codes; the other
// bytes stay and are drawn by the set's glyphs.
constexpr ByteMap kDecSpecialGlyphs = [] {
  ByteMap map{};
  for (int b = 0; b < 256; ++b) map[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(b);
  constexpr std::uint8_t kCodes[][2] = {
      {0x5F, 0},  {0x6A, 4},  {0x6B, 2},  {0x6C, 1},  {0x6D, 3},  {0x6E, 11},
      {0x6F, 12}, {0x70, 13}, {0x71, 9},  {0x72, 14}, {0x73, 15}, {0x74, 7},
      {0x75, 6},  {0x76, 8},  {0x77, 5},  {0x78, 10}};
  for (const auto& [byte, code] : kCodes) map[byte] = code;
  return map;
}();

// The DEC types' 0x02 is blink; the VT100s fill high intensity with its own background.
constexpr DisplayRules kVt52Display{.glyphs = GlyphSet::Vt52, .blinkAttr = kAttrDim};
constexpr DisplayRules kVt100Display{.lineGraphics = &kDecSpecialGlyphs,
                                     .glyphs = GlyphSet::DecSpecial,
                                     .blinkAttr = kAttrDim,
                                     .highFillsHighBack = true};
constexpr DisplayRules kVt100ColourDisplay{.lineGraphics = &kDecSpecialGlyphs,
                                           .glyphs = GlyphSet::DecSpecial,
                                           .blinkAttr = kAttrDim,
                                           .zeroIsDefaultColour = true,
                                           .highFillsHighBack = true};

// The limited VT220 (whose parser is a VT102's, not a VT220's) and the VT100 with colours tell
// a Telnet host they are VT100s, the description hosts know whose sequences they understand.
constexpr TerminalProfile kVt52Profiles[] = {
    {.type = tt::kVt52, .displayEntry = 5, .displayName = "Digital Vt52", .titleLabel = "Vt52:",
     .telnetName = "VT52", .termName = "vt52", .sendId = "VT52", .keywords = {"VT52"},
     .display = kVt52Display}};
constexpr TerminalProfile kVt100Profiles[] = {
    {.type = tt::kVt100, .displayEntry = 6, .displayName = "Digital Vt100/101",
     .titleLabel = "Vt100:", .telnetName = "VT100", .termName = "vt100", .sendId = "VT100",
     .keywords = {"VT100"}, .display = kVt100Display},
    {.type = tt::kVt100, .vt220Limited = true, .displayEntry = 12,
     .displayName = "Digital Vt220(limited)", .titleLabel = "Vt220:", .telnetName = "VT100",
     .termName = "vt100", .sendId = "VT100", .display = kVt100Display},
    {.type = tt::kVt100Colour, .displayEntry = 11, .displayName = "Digital Vt100 with colors",
     .titleLabel = "Vt100 with colors:", .telnetName = "VT100", .termName = "vt100",
     .sendId = "VT100COLOR", .keywords = {"VT100C", "VT100COLOR"},
     .display = kVt100ColourDisplay},
};

// The tables have static storage, so Keys can return references to them that stay valid.
constexpr KeyTable kVt52Keys = MakeVt52Keys();
constexpr KeyTable kVt100Keys = MakeVt100Keys(false, false);
constexpr KeyTable kVt220Keys = MakeVt100Keys(false, true);
constexpr KeyTable kVt100ColourKeys = MakeVt100Keys(true, false);
constexpr KeyTable kVt220ColourKeys = MakeVt100Keys(true, true);

// The keypad's Enter: its application sequence, or Return.
void KeypadEnter(bool application, std::string_view sequence, KeySender& keys) {
  if (application) {
    keys.Send(sequence, KeyWay::Quiet);
  } else {
    // Goes through the Return key rather than sending a carriage return directly, so Return's own
    // handling applies, including the VT100's new-line mode.
    keys.Press(F::Return);
  }
}

// A keypad key in application mode: the prefix and the key's letter (the plus key sends the
// comma key's letter).
bool KeypadSequence(bool application, std::string_view prefix, std::uint8_t letter,
                    KeySender& keys) {
  // The false result tells the caller that nothing was sent.
  if (!application) return false;
  keys.Send(prefix, KeyWay::Quiet);
  const char c = static_cast<char>(letter == 'k' ? 'l' : letter);
  keys.Send(std::string_view(&c, 1), KeyWay::Quiet);
  return true;
}

}  // namespace

// ---------------------------------------------------------------- VT52

Vt52Family::Vt52Family(Emulation& emulation, DecModes& modes)
    : em_(emulation), dec_(modes), parser_(emulation, modes) {
  emulation.RegisterFamily(*this);
}

std::span<const TerminalProfile> Vt52Family::Profiles() const { return kVt52Profiles; }

std::size_t Vt52Family::ParseRun(RunLoop& loop, const std::uint8_t* raw,
                                 const std::uint8_t* shown, std::size_t count) {
  return loop.Run(parser_, raw, shown, count);
}

EdgeRules Vt52Family::Rules(int) const {
  EdgeRules rules;
  rules.cursorStops = true;
  return rules;
}

// Only the VT100's own switch to the VT52 mode gives it a way back, which the VT100 parser
// sets after the switch.
void Vt52Family::Enter(TypeChange&) { dec_.vt52ReturnType = 0; }
// Cleared on leaving as well, so a return type from this stay cannot be found by a later one.
void Vt52Family::Leave(TypeChange&) { dec_.vt52ReturnType = 0; }

void Vt52Family::SendAnswerback() { em_.Host().WriteString("\x1b/Z"); }

const KeyTable& Vt52Family::Keys(int, bool) const { return kVt52Keys; }

void Vt52Family::KeyHook(KeyFunction function, KeySender& keys) {
  if (function == F::KeypadEnter) KeypadEnter(dec_.keypadApplication, "\x1b?M", keys);
}

bool Vt52Family::KeypadKey(std::uint8_t letter, KeySender& keys) {
  return KeypadSequence(dec_.keypadApplication, "\x1b?", letter, keys);
}

// ---------------------------------------------------------------- VT100

Vt100Family::Vt100Family(Emulation& emulation, DecModes& modes)
    : em_(emulation), dec_(modes), parser_(emulation, modes) {
  emulation.RegisterFamily(*this);
}

std::span<const TerminalProfile> Vt100Family::Profiles() const { return kVt100Profiles; }

std::size_t Vt100Family::ParseRun(RunLoop& loop, const std::uint8_t* raw,
                                  const std::uint8_t* shown, std::size_t count) {
  return loop.Run(parser_, raw, shown, count);
}

EdgeRules Vt100Family::Rules(int type) const {
  EdgeRules rules;
  rules.cursorStops = true;
  rules.region = &parser_.Modes().region;
  rules.writesWithinLine = true;
  rules.doubleSizeLines = true;
  rules.tabsWithinLine = true;
  rules.clearsEveryTabStop = true;
  rules.eraseTakesCursorCell = true;
  rules.scrollsInCurrentColours = true;
  rules.keptCellAttr = 0;
  rules.colourTerminal = type == tt::kVt100Colour;
  rules.coloursOnReset = type == tt::kVt100Colour;
  rules.backspaceIsDel = true;
  return rules;
}

void Vt100Family::Enter(TypeChange& change) {
  // A region set before the other types were in force is not the VT100's any more.
  if (!IsVtType(change.from)) parser_.ClearRegion();
}

void Vt100Family::DumpState(std::string& dump) const {
  const Vt100Modes& m = parser_.Modes();
  auto sets = [](const Vt100Modes::CharacterSets& s) {
    return std::string{s.g0Graphics ? 'G' : '-', s.g1Graphics ? 'g' : '-',
                       s.shiftedToG1 ? '1' : '0', s.g0Uk ? 'U' : '-', s.g1Uk ? 'u' : '-'};
  };
  dump += "|vt100 region " + std::to_string(m.region.top) + "-" + std::to_string(m.region.bottom);
  dump += m.autoWrap ? " wrap" : "";
  dump += m.originMode ? " origin" : "";
  dump += " sets " + sets(m.sets) + " saved " + sets(m.saved.sets) +
          (m.saved.originMode ? " origin " : " ") + std::to_string(m.saved.colour) +
          (m.saved.wrapPending ? " wrap" : "");
  const Vt100Parser::ControlSequence& csi = parser_.Sequence();
  dump += "|csi " + std::to_string(csi.count) + " " + std::to_string(csi.marker) + " " +
          std::to_string(csi.intermediate) + (csi.malformed ? " bad" : "");
  for (const int p : csi.params) dump += "," + std::to_string(p);
  dump += parser_.TransparentPrinting() ? "|printing " + parser_.PrintBuffer() : "";
}

void Vt100Family::SendAnswerback() { em_.Host().WriteString("\x1b/K"); }

const KeyTable& Vt100Family::Keys(int type, bool vt220Limited) const {
  if (type == tt::kVt100Colour) return vt220Limited ? kVt220ColourKeys : kVt100ColourKeys;
  return vt220Limited ? kVt220Keys : kVt100Keys;
}

bool Vt100Family::ReturnSendsLineFeed() const { return dec_.returnSendsCrLf; }

void Vt100Family::KeyHook(KeyFunction function, KeySender& keys) {
  const DecModes& st = dec_;
  switch (function) {
    case F::Left:
    case F::Right:
    case F::Up:
    case F::Down: {
      constexpr std::string_view kLetters = "DCAB";
      // The letter is found by distance from Left, so the enumerators must stay in the order Left,
      // Right, Up, Down without gaps. Up is at distance 2 and gives 'A': ESC [ A, or ESC O A in
      // application mode.
      const auto key = static_cast<std::size_t>(function) - static_cast<std::size_t>(F::Left);
      const char letter = kLetters[key];
      const char sequence[] = {'\x1b', st.cursorKeysApplication ? 'O' : '[', letter};
      // The length is given because the array has no terminating zero.
      keys.Send(std::string_view(sequence, 3), KeyWay::Plain);
      return;
    }
    case F::LineFeedKey:
      // In new-line mode Return sends the line feed; the key itself sends nothing.
      if (!st.returnSendsCrLf && !keys.SpecialText(7)) keys.Send("\n", KeyWay::Aware);
      return;
    case F::Return:
      keys.Send("\r", KeyWay::Plain);
      // The line feed is sent separately after the carriage return, with a different KeyWay, so
      // the two must not be merged into one string.
      if (st.returnSendsCrLf) keys.Send("\n", KeyWay::Aware);
      return;
    case F::KeypadEnter: KeypadEnter(st.keypadApplication, "\x1bOM", keys); return;
    default: return;
  }
}

bool Vt100Family::KeypadKey(std::uint8_t letter, KeySender& keys) {
  // With letter 'p' this sends ESC O p, where the VT52 sends ESC ? p.
  return KeypadSequence(dec_.keypadApplication, "\x1bO", letter, keys);
}

}  // namespace zel
