/*
 * Gives the VT52 and VT100 terminal types their edge rules, answerback and keyboard behaviour.
 * Each family registers itself with the emulation for its types when constructed. Keys with a
 * fixed sequence are described in tables built at compile time, while keys marked Hook are settled
 * in KeyHook, because what they send depends on the current modes. Those modes live in the
 * DecModes object that a family shares with its parser, so a mode changed by the host affects the
 * next key press.
 */
#include "emulation/dec_families.h"

#include "emulation/emulation.h"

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
  emulation.RegisterFamily(*this, {tt::kVt52});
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
  emulation.RegisterFamily(*this, {tt::kVt100, tt::kVt100Colour});
}

EdgeRules Vt100Family::Rules(int type) const {
  EdgeRules rules;
  rules.cursorStops = true;
  rules.vt100 = true;
  rules.textAttr = EdgeRules::TextAttr::None;
  // The two types of this family differ in their rules by these two colour flags alone.
  rules.colourTerminal = type == tt::kVt100Colour;
  rules.coloursOnReset = type == tt::kVt100Colour;
  rules.backspaceIsDel = true;
  return rules;
}

void Vt100Family::Enter(TypeChange& change) {
  // A region set before the other types were in force is not the VT100's any more.
  if (!IsVtType(change.from)) {
    // Both bounds go back to 0 together. Coming from another VT type skips this and keeps the
    // region.
    em_.state.scrollTop = 0;
    em_.state.scrollBottom = 0;
  }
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
