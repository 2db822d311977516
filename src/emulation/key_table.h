#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zel {

// The actions a key can run; each terminal type sends its own bytes for them.
enum class KeyFunction {
  Left, Right, Up, Down, Home, EraseLine, ErasePage, Clear, Delete, Insert, Transmit, Tab,
  BackTab, LineFeedKey, Return, KeypadEnter, Bs, Bell, Esc, Ff, Att, SysReq, Print, Reset,
  Break, Wait,
};
inline constexpr std::size_t kKeyFunctionCount = static_cast<std::size_t>(KeyFunction::Wait) + 1;

// How a key's bytes are sent.
enum class KeyWay : std::uint8_t {
  Plain,  // SendKeyByte: with the local echo
  Aware,  // SendBlockAware: to the local parser while the family keeps keys local
  Quiet,  // SendKeyByteQuiet: without the local echo
};

// What one key function does for a terminal type.
struct KeyEntry {
  enum class Kind : std::uint8_t {
    Nothing,
    Send,   // bytes, sent the entry's way
    Press,  // another key function (Insert is Transmit on most types)
    Hook,   // the family's KeyHook: a key whose bytes depend on the family's state
  };
  Kind kind = Kind::Nothing;
  std::string_view bytes;
  KeyWay way = KeyWay::Plain;
  // 1..9: when this programmable special key has a text, the text goes to the script line and
  // the entry is not carried out; 0: none.
  int specialText = 0;
  KeyFunction press = KeyFunction::Left;

  static constexpr KeyEntry Send(std::string_view bytes, KeyWay way = KeyWay::Plain) {
    return {Kind::Send, bytes, way, 0, KeyFunction::Left};
  }
  static constexpr KeyEntry Pressing(KeyFunction function) {
    return {Kind::Press, {}, KeyWay::Plain, 0, function};
  }
  static constexpr KeyEntry Hook() { return {Kind::Hook, {}, KeyWay::Plain, 0, KeyFunction::Left}; }
  // The same entry, after the programmable special key `number`.
  constexpr KeyEntry AfterText(int number) const {
    KeyEntry entry = *this;
    entry.specialText = number;
    return entry;
  }
};

// A terminal type's keys as data: each key function, the PF and SF keys, the Alt sequences.
struct KeyTable {
  static constexpr int kFunctionKeys = 12;

  std::array<KeyEntry, kKeyFunctionCount> functions{};
  // PF1..PF12 and SF1..SF12, sent without the local echo; empty: nothing.
  std::array<std::string_view, kFunctionKeys> pf{};
  std::array<std::string_view, kFunctionKeys> sf{};
  // The programmable PF and SF texts go to the script line instead of the key's bytes, and an
  // SF key without a text and without bytes of its own sends nothing (the VT100 types).
  bool programmableFunctionKeys = false;
  // Alt+letter with SendAltSequences: this prefix and the letter (in lower case when
  // altLowerCase); empty: nothing is sent.
  std::string_view altPrefix;
  bool altLowerCase = false;
  // Alt with any character sends the prefix and the character (as typed), whether or not
  // SendAltSequences is on; a button or a programmable Alt text of the letter comes first.
  bool altAnyCharacter = false;
  // What the Pause key (the break key) does.
  KeyFunction breakKey = KeyFunction::Break;

  constexpr const KeyEntry& operator[](KeyFunction function) const {
    return functions[static_cast<std::size_t>(function)];
  }
  constexpr KeyEntry& operator[](KeyFunction function) { return functions[static_cast<std::size_t>(function)]; }
};

// What a family's key hooks may do: the keyboard mapping implements it.
class KeySender {
 public:
  virtual void Send(std::string_view bytes, KeyWay way) = 0;
  virtual void Press(KeyFunction function) = 0;
  // The programmable special key's text (1..9) to the script line; true when it has one.
  virtual bool SpecialText(int number) = 0;
  // To the local parser, as if the host had sent it.
  virtual void Inject(std::uint8_t byte) = 0;
  virtual bool AutoTab() const = 0;
  virtual void Beep() = 0;

 protected:
  ~KeySender() = default;
};

namespace key_tables {

// The keys every type has alike: Delete, Tab, Return, the line-feed key and the single bytes
// (block-aware), Insert as Transmit, the keypad's Enter as Return. The families' tables start
// from it.
constexpr KeyTable CommonKeys() {
  using F = KeyFunction;
  KeyTable keys;
  keys[F::Delete] = KeyEntry::Send("\x7f");
  keys[F::Insert] = KeyEntry::Pressing(F::Transmit);
  keys[F::Tab] = KeyEntry::Send("\t");
  keys[F::LineFeedKey] = KeyEntry::Send("\n", KeyWay::Aware);
  keys[F::Return] = KeyEntry::Send("\r");
  keys[F::KeypadEnter] = KeyEntry::Pressing(F::Return);
  keys[F::Bs] = KeyEntry::Send("\b", KeyWay::Aware);
  keys[F::Bell] = KeyEntry::Send("\a", KeyWay::Aware);
  keys[F::Esc] = KeyEntry::Send("\x1b", KeyWay::Aware);
  keys[F::Ff] = KeyEntry::Send("\f", KeyWay::Aware);
  keys[F::Att] = KeyEntry::Send("\x1b", KeyWay::Aware);
  return keys;
}

// CommonKeys with the screen keys the VT52, the VIP and the DKU send alike: the cursor keys as
// ESC A..D, Home as ESC H, ESC K and ESC J for the erase keys (all block-aware).
constexpr KeyTable EscapeScreenKeys() {
  using F = KeyFunction;
  KeyTable keys = CommonKeys();
  keys[F::Left] = KeyEntry::Send("\x1b" "D", KeyWay::Aware);
  keys[F::Right] = KeyEntry::Send("\x1b" "C", KeyWay::Aware);
  keys[F::Up] = KeyEntry::Send("\x1b" "A", KeyWay::Aware);
  keys[F::Down] = KeyEntry::Send("\x1b" "B", KeyWay::Aware);
  keys[F::Home] = KeyEntry::Send("\x1bH", KeyWay::Aware);
  keys[F::EraseLine] = KeyEntry::Send("\x1bK", KeyWay::Aware);
  keys[F::ErasePage] = KeyEntry::Send("\x1bJ", KeyWay::Aware);
  return keys;
}

// The keys of the types without screen keys of their own (none, the TTY): CommonKeys.
const KeyTable& NoKeys();

}  // namespace key_tables

}  // namespace zel
