#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "emulation/key_table.h"

namespace zel {

class DialogRunner;
class Emulation;

// Where the keyboard's bytes go: the line, the local emulation (injected as if the host had
// sent them), or the pending-keys text. The program binds it to the port layer.
class KeyOutput {
 public:
  virtual ~KeyOutput() = default;
  virtual void WriteChar(std::uint8_t /*byte*/) {}
  virtual void InjectChar(std::uint8_t /*byte*/) {}
  virtual void AppendPendingKeys(std::string_view /*text*/) {}
  // A byte for the host, to wait in the pending keys behind the keys before it and be sent as
  // it is (not typed): ESC, kHostByteCode and the byte, all three or none.
  virtual void AppendPendingHostByte(std::uint8_t byte);
  virtual void SendBreak() {}
  virtual void ToggleDump() {}
  // True while what is written is collected as pending keys (a key pressed by its name).
  virtual bool Collecting() const { return false; }
};

// The keyboard macros a key plays: the keys file of an unmapped extended key code, or of an
// Alt letter that nothing else takes. The defaults play nothing.
class KeyMacroPlayer {
 public:
  virtual ~KeyMacroPlayer() = default;
  virtual void PlayKeyMacro(std::uint8_t /*code*/) {}
  virtual void PlayAltMacro(std::uint8_t /*letter*/) {}
};

// The file transfer the local keys start (in neither block nor forms state). The defaults do
// nothing.
class KeyTransfers {
 public:
  virtual ~KeyTransfers() = default;
  virtual void SendFileToHost() {}
  virtual void ReceiveFileFromHost() {}
};

// The on-screen buttons an Alt letter clicks. The default knows none.
class AltKeyButtons {
 public:
  virtual ~AltKeyButtons() = default;
  // True when an on-screen button has this Alt key and ran. fromHost: the key was pressed by
  // a host's line (or came from text a host may have put among the pending keys), so the
  // button's lines run as host lines.
  virtual bool RunAltButton(std::uint8_t /*letter*/, bool /*fromHost*/) { return false; }
};

// The parts a key reaches that live elsewhere: the script's string wait. Each default does
// nothing.
class KeyboardLinks {
 public:
  virtual ~KeyboardLinks() = default;
  // Asks for a string to wait for and starts the wait.
  virtual void AskStringWait() {}
  // Keeps the program running for this long while a named key waits.
  virtual void PumpWait(int /*milliseconds*/) {}
};

// The bytes that pending keys stand for: each byte a key pressed by its name sends to the
// host as itself (for text read as if the host had sent it).
std::string PendingKeysAsBytes(std::string_view keys);

// The programmable key groups.
enum class KeyGroup { Pf, Sf, Special, Alt };

// Numbers of the special keys in their group.
namespace special_keys {
inline constexpr int kInsert = 1;
inline constexpr int kDelete = 2;
inline constexpr int kHome = 3;
inline constexpr int kEnd = 4;
inline constexpr int kShiftEnd = 5;
inline constexpr int kPageUp = 6;
inline constexpr int kPageDown = 7;
inline constexpr int kTab = 8;
inline constexpr int kBackTab = 9;
}  // namespace special_keys

// The user's texts for PF1..PF12, SF1..SF12, the nine special keys and Alt+A..Alt+Z; each is
// a script command line of at most 80 characters.
class ProgrammableTexts {
 public:
  static constexpr std::size_t kMaxText = 80;

  // Keys of a group are numbered from 1.
  static int Count(KeyGroup group);
  // Empty for a number outside the group.
  const std::string& Text(KeyGroup group, int number) const;
  // Clipped to 80 characters; a number outside the group is ignored.
  void SetText(KeyGroup group, int number, std::string_view text);

 private:
  // The place of a key in texts_ (PF, SF, special, Alt in turn), or -1.
  static int Index(KeyGroup group, int number);

  std::array<std::string, 12 + 12 + 9 + 26> texts_;
  std::string none_;
};

// What the Backspace key sends: by default DEL for the VT100 types (their hosts erase with
// it) and BS for the others; a user's choice holds for every type.
enum class BackspaceChoice { ByTerminalType, Del, Bs };

// Turns what the user types into what the host receives, by the key table of the terminal
// type's family (TerminalFamily::Keys; its hooks for the keys that depend on the family's
// state): typed characters (with the locked keyboard, the block and form states and local
// echo), extended keys through the key-code table, Alt+letters, the PF and SF keys, the
// programmable texts and the key names scripts and buttons press.
class KeyboardMapping final : private KeySender {
 public:
  static constexpr std::uint8_t kNoMapping = 0x20;
  static constexpr std::size_t kMaxKeyText = 80;
  static constexpr int kMaxRepeat = 999;
  static constexpr int kWaitMs = 1000;

  // pendingScriptLine is the session's line a programmable key's text goes to.
  KeyboardMapping(Emulation& emulation, KeyOutput& output, std::string& pendingScriptLine);
  KeyboardMapping(const KeyboardMapping&) = delete;
  KeyboardMapping& operator=(const KeyboardMapping&) = delete;

  void SetLinks(KeyboardLinks* links) { links_ = links != nullptr ? links : &noLinks_; }
  void SetMacros(KeyMacroPlayer* macros) { macros_ = macros != nullptr ? macros : &noMacros_; }
  void SetTransfers(KeyTransfers* transfers) {
    transfers_ = transfers != nullptr ? transfers : &noTransfers_;
  }
  void SetButtons(AltKeyButtons* buttons) { buttons_ = buttons != nullptr ? buttons : &noButtons_; }

  // The table as set at start.
  static std::array<std::uint8_t, 256> DefaultKeyCodeTable();

  // --- what the main cycle calls
  void TypedChar(std::uint8_t byte);
  // modifiers: of a modified key (kModifierShift, kModifierAlt, kModifierCtrl), which the
  // family sends; the plain key acts when it does not.
  void ExtendedKey(std::uint8_t code, std::uint8_t modifiers = 0);
  // fromHost: pressed by a host's line, or taken from the pending keys, which may hold a
  // host's text; a button it clicks runs its lines as host lines.
  void AltKey(std::uint8_t letter, bool fromHost = false);

  // --- key actions
  // One action by internal key code; the first one sets KeysDirect.
  void KeyAction(std::uint8_t internal);
  void Press(KeyFunction function) override;
  void PfKey(int number);
  void SfKey(int number);
  // Presses the named key ("PF3", "TAB(3)", "CTL-C", ...) as the key itself acts: what it
  // sends to the host goes there, also while the host keeps the keyboard locked. The Return
  // key and the Ctrl letters are typed characters, and so is a text that names no key.
  // fromHost: a host's line presses it (an Alt key's button then runs as the host's).
  void SendKeyName(std::string_view text, bool fromHost = false);

  // --- sending (until KeysDirect, and while a key is pressed by its name, the bytes wait in
  // the pending keys)
  void SendKeyByte(std::uint8_t byte);
  void SendKeyByteQuiet(std::uint8_t byte);
  void SendBlockAware(std::uint8_t byte);
  // Types a character as the keyboard does (TypedChar), once the keys before it are typed.
  void TypeKey(std::uint8_t byte);
  // Return sends CR LF rather than CR alone (the VT100 types with ReturnSendsCrLf).
  bool ReturnSendsLineFeed() const;

  // --- programmable keys
  enum class KeysDialog { PfKeys, SpecialKeys, AltKeys };
  // Shows "PFKEYS", "SPECKEYS" or "ALTKEYS" filled with the texts; true when left with OK
  // (the texts are then read back).
  bool EditProgrammableKeys(DialogRunner& dialogs, KeysDialog which);

  bool KeysDirect() const { return keysDirect_; }

  // DEL or BS, by the choice and the terminal type.
  std::uint8_t BackspaceByte() const;
  // The menu's switch: Backspace sends the other byte. A choice is kept only where it differs
  // from what the terminal type sends by default.
  void SwitchBackspace();

  std::array<std::uint8_t, 256> keyCodeTable;  // KeyCodeTable
  ProgrammableTexts texts;
  bool autoTab = true;            // AutoTab (on unless the settings turn it off)
  bool sendAltSequences = false;  // SendAltSequences
  BackspaceChoice backspace = BackspaceChoice::ByTerminalType;

 private:
  int Type() const;
  bool BlockOrForm() const;
  // The key bytes wait in the pending keys: KeysDirect is not set yet, or a key is pressed by
  // its name.
  bool Deferred() const { return !keysDirect_ || out_.Collecting(); }
  const KeyTable& Keys() const;
  // KeySender, for the families' key hooks.
  void Send(std::string_view bytes, KeyWay way) override;
  // A special key's text to the script line; true when there was one.
  bool SpecialText(int number) override;
  void Inject(std::uint8_t byte) override;
  bool AutoTab() const override { return autoTab; }
  void Beep() override;
  bool ToScriptLine(const std::string& text);
  void SendQuiet(std::string_view bytes);
  void SendAware(std::string_view bytes);
  void SendPlain(std::string_view bytes);
  // A key of the numeric keypad: its character, or in application mode its sequence.
  void KeypadKey(std::uint8_t internal);
  void FunctionKey(int number, bool shifted);
  // Alt with a character where the type's Alt prefix goes before any character.
  void AltCharacter(std::uint8_t character, bool fromHost);
  void PressName(const std::string& name, bool prefixed, std::string_view original, bool fromHost);

  Emulation& em_;
  KeyOutput& out_;
  std::string& pendingScriptLine_;
  KeyboardLinks noLinks_;
  KeyboardLinks* links_ = &noLinks_;
  KeyMacroPlayer noMacros_;
  KeyMacroPlayer* macros_ = &noMacros_;
  KeyTransfers noTransfers_;
  KeyTransfers* transfers_ = &noTransfers_;
  AltKeyButtons noButtons_;
  AltKeyButtons* buttons_ = &noButtons_;
  bool keysDirect_ = false;  // KeysDirect
};

}  // namespace zel
