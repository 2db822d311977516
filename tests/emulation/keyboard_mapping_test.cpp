#include "emulation/keyboard_mapping.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/emulation_fixture.h"
#include "support/pending_keys.h"
#include "terminal/dialog_runner.h"

namespace zel {
namespace {

namespace tt = terminal_types;

// Keeps a separate string for each output route, so a test can tell bytes sent to the host from
// bytes injected into the local emulation and from bytes parked as pending keys. Nothing is
// executed: an injected tab or line feed is only stored and does not move the cursor of the rig's
// screen.
class RecordingOutput final : public KeyOutput {
 public:
  // The cast keeps the bit pattern, so a byte above 0x7F such as 0xC4 compares equal to the
  // literal "\xc4" in the expected strings.
  void WriteChar(std::uint8_t byte) override { sent.push_back(static_cast<char>(byte)); }
  void InjectChar(std::uint8_t byte) override { injected.push_back(static_cast<char>(byte)); }
  void AppendPendingKeys(std::string_view text) override { pending.append(text); }
  void SendBreak() override { events.push_back("SendBreak"); }
  void ToggleDump() override { events.push_back("ToggleDump"); }

  std::string sent, injected, pending;
  std::vector<std::string> events;
};

class RecordingKeyLinks final : public KeyboardLinks, public AltKeyButtons,
                                public KeyMacroPlayer, public KeyTransfers {
 public:
  bool RunAltButton(std::uint8_t letter, bool fromHost) override {
    if (letter != buttonLetter) return false;
    events.push_back(std::string("Button ") + static_cast<char>(letter) + (fromHost ? " host" : ""));
    return true;
  }
  void PlayKeyMacro(std::uint8_t code) override {
    events.push_back("KeyMacro " + std::to_string(code));
  }
  void PlayAltMacro(std::uint8_t letter) override {
    events.push_back(std::string("AltMacro ") + static_cast<char>(letter));
  }
  void SendFileToHost() override { events.push_back("SendFile"); }
  void ReceiveFileFromHost() override { events.push_back("ReceiveFile"); }
  void AskStringWait() override { events.push_back("AskStringWait"); }
  void PumpWait(int ms) override { events.push_back("Wait " + std::to_string(ms)); }

  std::uint8_t buttonLetter = 0;
  std::vector<std::string> events;
};

// Set-up flags of a case.
enum Setup : unsigned {
  // The values are single bits so that a case can combine them, as in kForm | kAutoTab. The three
  // block state flags are the exception: they set the same field, so a case should use at most one
  // of them.
  kPlain = 0,
  kCursorApp = 1u << 0,
  kKeypadApp = 1u << 1,
  kCrLf = 1u << 2,
  kBlck = 1u << 3,
  kForm = 1u << 4,
  kText = 1u << 5,
  kEcho = 1u << 6,
  kLocked = 1u << 7,
  kAutoTab = 1u << 8,
  kAltSeq = 1u << 9,
};

struct KeyRig {
  // type 12 is the limited VT220.
  explicit KeyRig(int type, unsigned setup = kPlain) : rig(type) {
    keys.SetLinks(&links);
    keys.SetMacros(&links);
    keys.SetTransfers(&links);
    keys.SetButtons(&links);
    EmulationState& s = rig.em.state;
    DecModes& dec = rig.receive.families().Dec();
    dec.cursorKeysApplication = (setup & kCursorApp) != 0;
    dec.keypadApplication = (setup & kKeypadApp) != 0;
    dec.returnSendsCrLf = (setup & kCrLf) != 0;
    s.localEcho = (setup & kEcho) != 0;
    s.keyboardLocked = (setup & kLocked) != 0;
    if ((setup & kBlck) != 0) s.blockState = block_states::kBlck;
    if ((setup & kForm) != 0) s.blockState = block_states::kForm;
    if ((setup & kText) != 0) s.blockState = block_states::kText;
    rig.receive.families().Dku().messageTerminator = "\x03";
    keys.autoTab = (setup & kAutoTab) != 0;
    keys.sendAltSequences = (setup & kAltSeq) != 0;
  }
  // A first key action that does nothing, so that bytes go to the line.
  KeyRig& Direct() {
    keys.KeyAction(0x01);
    return *this;
  }
  int Beeps() const { return rig.fake.windows.beeps; }

  test::EmulationRig rig;
  RecordingOutput out;
  RecordingKeyLinks links;
  std::string scriptLine;
  KeyboardMapping keys{rig.em, out, scriptLine};
};

// PC key codes as the key buffer gives them.
constexpr std::uint8_t kUp = 0x48, kDown = 0x50, kLeft = 0x4B, kRight = 0x4D, kHome = 0x47,
                       kEnd = 0x4F, kShiftEnd = 0x75, kPgUp = 0x49, kPgDn = 0x51, kIns = 0x52,
                       kDelKey = 0x53, kTabKey = 0x09, kShiftTab = 0xF9, kEscKey = 0x1B,
                       kPause = 0x30, kXmit = 0xFA, kResetKey = 0xFB, kSysReqKey = 0xFC,
                       kPrintKey = 0xFD, kF1 = 0x3B, kSF1 = 0x54;
// Function key codes are consecutive: F(1) is 0x3B, F(10) is 0x44 and F(12) is 0x46. Keep n within
// 1 to 12, because F(13) would give 0x47, which is kHome.
constexpr std::uint8_t F(int n) { return static_cast<std::uint8_t>(kF1 + n - 1); }
// Works like F() from 0x54 on, so SF(12) is 0x54 + 11 = 0x5F, the last shifted function key.
constexpr std::uint8_t SF(int n) { return static_cast<std::uint8_t>(kSF1 + n - 1); }

struct ExtendedCase {
  int type;
  unsigned setup;
  std::uint8_t code;
  std::string sent;
  std::string injected;
  // What the local parser answered the host, and where it left the cursor.
  std::string parserSent = "";
  std::optional<CellPosition> cursor = std::nullopt;
};

TEST(KeyboardMappingTest, ExtendedKeysByTerminalType) {
  const std::vector<ExtendedCase> cases = {
      // VT100, normal and application cursor keys
      {tt::kVt100, kPlain, kUp, "\x1b[A", ""},
      {tt::kVt100, kPlain, kDown, "\x1b[B", ""},
      {tt::kVt100, kPlain, kLeft, "\x1b[D", ""},
      {tt::kVt100, kPlain, kRight, "\x1b[C", ""},
      {tt::kVt100, kCursorApp, kUp, "\x1bOA", ""},
      {tt::kVt100, kCursorApp, kLeft, "\x1bOD", ""},
      {tt::kVt100, kPlain, kHome, "\x1b[H", ""},
      {tt::kVt100, kPlain, kEnd, "\x1b[K", ""},
      {tt::kVt100, kPlain, kShiftEnd, "\x1b[J", ""},
      {tt::kVt100, kPlain, kPgUp, "\x1b[2J", ""},
      {tt::kVt100, kPlain, kPgDn, "\n", ""},
      {tt::kVt100, kCrLf, kPgDn, "", ""},
      {tt::kVt100, kPlain, kIns, "\r", ""},
      {tt::kVt100, kCrLf, kIns, "\r\n", ""},
      {tt::kVt100, kKeypadApp, kIns, "\x1bOM", ""},
      {tt::kVt100, kPlain, kDelKey, "\x7f", ""},
      {tt::kVt100, kPlain, kTabKey, "\t", ""},
      {tt::kVt100, kPlain, kShiftTab, "", ""},
      {tt::kVt100, kPlain, kEscKey, "\x1b", ""},
      {tt::kVt100, kPlain, kXmit, "\r", ""},
      {tt::kVt100, kPlain, kResetKey, "", ""},
      {tt::kVt100, kPlain, kSysReqKey, "", ""},
      {tt::kVt100, kPlain, kPrintKey, "", ""},
      {tt::kVt100, kPlain, F(1), "\x1bOP", ""},
      {tt::kVt100, kPlain, F(5), "\x1bOT", ""},
      {tt::kVt100, kPlain, F(6), "\x1bOU", ""},
      {tt::kVt100, kPlain, F(7), "\x1bOe", ""},
      {tt::kVt100, kPlain, F(10), "\x1bOY", ""},
      {tt::kVt100, kPlain, F(12), "\x1bOI", ""},
      {tt::kVt100, kPlain, SF(1), "", ""},
      {tt::kVt100Colour, kPlain, kUp, "\x1b[A", ""},
      {tt::kVt100Colour, kCursorApp, kRight, "\x1bOC", ""},
      {tt::kVt100Colour, kPlain, F(2), "\x1bOQ", ""},
      // the limited VT220
      {tt::kRequestVt220Limited, kPlain, F(5), "\x1bOT", ""},
      {tt::kRequestVt220Limited, kPlain, F(6), "\x1b[17~", ""},
      {tt::kRequestVt220Limited, kPlain, F(10), "\x1b[21~", ""},
      {tt::kRequestVt220Limited, kPlain, F(11), "\x1b[23~", ""},
      {tt::kRequestVt220Limited, kPlain, F(12), "\x1b[24~", ""},
      // VT52
      {tt::kVt52, kPlain, kUp, "\x1b" "A", ""},
      {tt::kVt52, kCursorApp, kUp, "\x1b" "A", ""},
      {tt::kVt52, kPlain, kHome, "\x1bH", ""},
      {tt::kVt52, kPlain, kEnd, "\x1bK", ""},
      {tt::kVt52, kPlain, kPgUp, "", ""},
      {tt::kVt52, kPlain, kIns, "\r", ""},
      {tt::kVt52, kKeypadApp, kIns, "\x1b?M", ""},
      {tt::kVt52, kCrLf, kIns, "\r", ""},
      {tt::kVt52, kPlain, F(1), "\x1bP", ""},
      {tt::kVt52, kPlain, F(8), "\x1bX", ""},
      {tt::kVt52, kPlain, F(9), "", ""},
      {tt::kVt52, kPlain, SF(2), "\x1bQ", ""},
      // TTY
      {tt::kTty, kPlain, kUp, "", ""},
      {tt::kTty, kPlain, kHome, "", ""},
      {tt::kTty, kPlain, kEnd, "", ""},
      {tt::kTty, kPlain, kPgUp, "", ""},
      {tt::kTty, kPlain, kIns, "", ""},
      {tt::kTty, kPlain, kXmit, "", ""},
      {tt::kTty, kPlain, kDelKey, "\x7f", ""},
      {tt::kTty, kPlain, kTabKey, "\t", ""},
      {tt::kTty, kPlain, kPgDn, "\n", ""},
      {tt::kTty, kPlain, F(1), "", ""},
      {tt::kTty, kPlain, kEscKey, "\x1b", ""},
      // Videotex
      {tt::kVideotex, kPlain, kLeft, "\b", ""},
      {tt::kVideotex, kPlain, kRight, "\t", ""},
      {tt::kVideotex, kPlain, kUp, "\x0b", ""},
      {tt::kVideotex, kPlain, kDown, "\n", ""},
      {tt::kVideotex, kPlain, kHome, "\x1e", ""},
      {tt::kVideotex, kPlain, kEnd, "\x18", ""},
      {tt::kVideotex, kPlain, kShiftEnd, "\x0c", ""},
      {tt::kVideotex, kPlain, kPgUp, "\x0c", ""},
      {tt::kVideotex, kPlain, kIns, "\r", ""},
      {tt::kVideotex, kPlain, kShiftTab, "", ""},
      {tt::kVideotex, kPlain, F(1), "", ""},
      // IBM 5250
      {tt::k5250, kPlain, kLeft, "\x06", ""},
      {tt::k5250, kPlain, kRight, "\x0c", ""},
      {tt::k5250, kPlain, kUp, "\x0b", ""},
      {tt::k5250, kPlain, kHome, "\x1e", ""},
      {tt::k5250, kPlain, kEnd, "\x19", ""},
      {tt::k5250, kPlain, kShiftEnd, "\x18", ""},
      {tt::k5250, kPlain, kPgUp, "\x04", ""},
      {tt::k5250, kPlain, kPgDn, "\x15", ""},
      {tt::k5250, kPlain, kDelKey, "\x17", ""},
      {tt::k5250, kPlain, kIns, "\x0e", ""},
      {tt::k5250, kPlain, kXmit, "\x1b\r", ""},
      {tt::k5250, kPlain, kShiftTab, "\x1bI", ""},
      {tt::k5250, kPlain, kEscKey, "\x1bO", ""},
      {tt::k5250, kPlain, kSysReqKey, "\x1bS", ""},
      {tt::k5250, kPlain, kPause, "\x1bS", ""},
      {tt::k5250, kPlain, kPrintKey, "\x10", ""},
      {tt::k5250, kPlain, kResetKey, "\x12", ""},
      {tt::k5250, kPlain, F(1), "\x16" "01", ""},
      {tt::k5250, kPlain, F(2), "\x16" "02", ""},
      {tt::k5250, kPlain, F(3), "\x16" "3", ""},
      {tt::k5250, kPlain, F(10), "\x16" "10", ""},
      {tt::k5250, kPlain, F(12), "\x16" "12", ""},
      {tt::k5250, kPlain, SF(1), "\x16" "13", ""},
      {tt::k5250, kPlain, SF(12), "\x16" "24", ""},
      // VIP7200
      {tt::kVip7200, kPlain, kUp, "\x1b" "A", ""},
      {tt::kVip7200, kPlain, kPgUp, "\x1b`", ""},
      {tt::kVip7200, kPlain, kIns, "\x1bi", ""},
      {tt::kVip7200, kPlain, kShiftTab, "", ""},
      {tt::kVip7200, kPlain, F(1), "\x1b" "0", ""},
      {tt::kVip7200, kPlain, F(8), "\x1bP", ""},
      {tt::kVip7200, kPlain, F(11), "\x1b\\", ""},
      {tt::kVip7200, kPlain, SF(1), "\x1b" "1", ""},
      {tt::kVip7200, kPlain, SF(12), "\x1b_", ""},
      // VIP7800 in its states
      {tt::kVip7800, kPlain, kUp, "\x1b" "A", ""},
      {tt::kVip7800, kPlain, kIns, "\r", ""},
      {tt::kVip7800, kPlain, kShiftTab, "\x1b[Z", ""},
      {tt::kVip7800, kPlain, kPgUp, "\x1b`", ""},
      {tt::kVip7800, kPlain, F(1), "\x1b" "0", ""},
      {tt::kVip7800, kText, kIns, "\x04", ""},
      {tt::kVip7800, kBlck, kUp, "", "", "", CellPosition{1, 24}},
      {tt::kVip7800, kBlck, kIns, "\r", ""},
      {tt::kVip7800, kBlck, kPgUp, "\x1b`\x04", ""},
      {tt::kVip7800, kBlck, F(1), "\x1b" "0\x04", ""},
      {tt::kVip7800, kForm, kUp, "", "", "", CellPosition{1, 24}},
      // In FORM state the local parser takes the block-aware bytes at once: its transmit
      // reaches the host, its moves the screen.
      {tt::kVip7800, kForm, kEnd, "", "", "", CellPosition{1, 1}},
      {tt::kVip7800, kForm, kIns, "", "", "\x04"},
      {tt::kVip7800, kForm, kXmit, "", "", "\x04"},
      {tt::kVip7800, kForm, kPgDn, "", "", "", CellPosition{1, 2}},
      {tt::kVip7800, kForm, kPgUp, "\x1b`\x04", ""},
      {tt::kVip7800, kForm, SF(2), "\x1b" "5\x04", ""},
      {tt::kVip7800, kForm, kEscKey, "", ""},
      // DKU7001 and DKU7102
      {tt::kDku7001, kPlain, kUp, "\x1b" "A", ""},
      {tt::kDku7001, kPlain, kIns, "", ""},
      {tt::kDku7001, kPlain, F(2), "\x1b" "2", ""},
      {tt::kDku7102, kPlain, kUp, "\x1b[A", ""},
      {tt::kDku7102, kPlain, kHome, "\x1b[H", ""},
      {tt::kDku7102, kPlain, kEnd, "\x1bK", ""},
      {tt::kDku7102, kPlain, kPgUp, "\x1b`", ""},
      {tt::kDku7102, kPlain, F(1), "\x1b[1u\x03", ""},
      {tt::kDku7102, kPlain, F(10), "\x1b[:u\x03", ""},
      {tt::kDku7102, kPlain, SF(1), "\x1b[11u\x03", ""},
  };
  for (const ExtendedCase& c : cases) {
    KeyRig k(c.type, c.setup);
    k.Direct().keys.ExtendedKey(c.code);
    SCOPED_TRACE("type " + std::to_string(c.type) + " code " + std::to_string(c.code));
    EXPECT_EQ(k.out.sent, c.sent);
    EXPECT_EQ(k.out.injected, c.injected);
    EXPECT_EQ(k.out.pending, "");
    EXPECT_EQ(k.scriptLine, "");
    EXPECT_EQ(k.rig.line.sent, c.parserSent);
    if (c.cursor) {
      EXPECT_EQ(k.rig.Cursor(), *c.cursor);
    }
  }
}

// Each key's bytes on the xterm type, as xterm sends them for the same key (TERM
// xterm-256color), in the normal and the application modes of the cursor keys and keypad.
TEST(KeyboardMappingTest, XtermKeysSendWhatXtermSends) {
  struct Case {
    std::string_view key;
    bool application;  // DECCKM and DECKPAM set
    std::uint8_t code;
    std::string_view sent;
  };
  const Case cases[] = {
      {"Up", false, kUp, "\x1b[A"},        {"Down", false, kDown, "\x1b[B"},
      {"Right", false, kRight, "\x1b[C"},  {"Left", false, kLeft, "\x1b[D"},
      {"Up, application", true, kUp, "\x1bOA"},
      {"Left, application", true, kLeft, "\x1bOD"},
      {"Home", false, kHome, "\x1b[H"},    {"End", false, kEnd, "\x1b[F"},
      {"Home, application", true, kHome, "\x1bOH"},
      {"End, application", true, kEnd, "\x1bOF"},
      {"Shift+End", false, kShiftEnd, "\x1b[1;2F"},
      {"Insert", false, kIns, "\x1b[2~"},  {"Delete", false, kDelKey, "\x1b[3~"},
      {"Page Up", false, kPgUp, "\x1b[5~"}, {"Page Down", false, kPgDn, "\x1b[6~"},
      {"Tab", false, kTabKey, "\t"},       {"Shift+Tab", false, kShiftTab, "\x1b[Z"},
      {"Backspace", false, kBackspaceKeyCode, "\x7f"},
      {"Esc", false, kEscKey, "\x1b"},
      {"F1", false, F(1), "\x1bOP"},       {"F2", false, F(2), "\x1bOQ"},
      {"F3", false, F(3), "\x1bOR"},       {"F4", false, F(4), "\x1bOS"},
      {"F5", false, F(5), "\x1b[15~"},     {"F6", false, F(6), "\x1b[17~"},
      {"F7", false, F(7), "\x1b[18~"},     {"F8", false, F(8), "\x1b[19~"},
      {"F9", false, F(9), "\x1b[20~"},     {"F10", false, F(10), "\x1b[21~"},
      {"F11", false, F(11), "\x1b[23~"},   {"F12", false, F(12), "\x1b[24~"},
      {"Shift+F1", false, SF(1), "\x1b[1;2P"},
      {"Shift+F5", false, SF(5), "\x1b[15;2~"},
      {"Shift+F12", false, SF(12), "\x1b[24;2~"},
      {"keypad 5", false, kKeypadDigitCode + 5, "5"},
      {"keypad 5, application", true, kKeypadDigitCode + 5, "\x1bOu"},
      {"keypad minus, application", true, kKeypadMinusCode, "\x1bOm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key));
    KeyRig k(tt::kXterm);
    XtermModes& modes = k.rig.receive.families().Xterm().parser().Modes();
    modes.cursorKeysApplication = c.application;
    modes.keypadApplication = c.application;
    k.Direct().keys.ExtendedKey(c.code);
    EXPECT_EQ(k.out.sent, c.sent);
  }
}

// Shift, Alt and Ctrl on the cursor, editing and function keys of the xterm type, as xterm
// sends them (its modifier parameter is 1 plus Shift 1, Alt 2, Ctrl 4), in either mode of the
// cursor keys; a type without modified keys acts as the plain key.
TEST(KeyboardMappingTest, XtermModifiedKeysSendWhatXtermSends) {
  constexpr std::uint8_t kS = kModifierShift, kA = kModifierAlt, kC = kModifierCtrl;
  struct Case {
    std::string_view key;
    std::uint8_t code;
    std::uint8_t modifiers;
    std::string_view sent;
  };
  const Case cases[] = {
      {"Shift+Up", kUp, kS, "\x1b[1;2A"},          {"Alt+Down", kDown, kA, "\x1b[1;3B"},
      {"Alt+Shift+Right", kRight, kA | kS, "\x1b[1;4C"},
      {"Ctrl+Left", kLeft, kC, "\x1b[1;5D"},       {"Ctrl+Shift+Up", kUp, kC | kS, "\x1b[1;6A"},
      {"Ctrl+Alt+Right", kRight, kC | kA, "\x1b[1;7C"},
      {"Ctrl+Alt+Shift+Left", kLeft, kC | kA | kS, "\x1b[1;8D"},
      {"Ctrl+Home", kHome, kC, "\x1b[1;5H"},       {"Ctrl+End", kEnd, kC, "\x1b[1;5F"},
      {"Alt+Insert", kIns, kA, "\x1b[2;3~"},       {"Shift+Insert", kIns, kS, "\x1b[2;2~"},
      {"Ctrl+Delete", kDelKey, kC, "\x1b[3;5~"},   {"Shift+Delete", kDelKey, kS, "\x1b[3;2~"},
      {"Alt+Page Up", kPgUp, kA, "\x1b[5;3~"},     {"Ctrl+Page Up", kPgUp, kC, "\x1b[5;5~"},
      {"Ctrl+Page Down", kPgDn, kC, "\x1b[6;5~"},
      {"Ctrl+F1", F(1), kC, "\x1b[1;5P"},          {"Alt+F2", F(2), kA, "\x1b[1;3Q"},
      {"Ctrl+Shift+F3", F(3), kC | kS, "\x1b[1;6R"},
      {"Ctrl+F4", F(4), kC, "\x1b[1;5S"},          {"Ctrl+F5", F(5), kC, "\x1b[15;5~"},
      {"Alt+F6", F(6), kA, "\x1b[17;3~"},          {"Ctrl+F7", F(7), kC, "\x1b[18;5~"},
      {"Ctrl+F8", F(8), kC, "\x1b[19;5~"},         {"Ctrl+F9", F(9), kC, "\x1b[20;5~"},
      {"Ctrl+F10", F(10), kC, "\x1b[21;5~"},       {"Ctrl+Alt+F11", F(11), kC | kA, "\x1b[23;7~"},
      {"Ctrl+F12", F(12), kC, "\x1b[24;5~"},
  };
  for (const bool application : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.key) + (application ? ", application mode" : ""));
      KeyRig k(tt::kXterm);
      k.rig.receive.families().Xterm().parser().Modes().cursorKeysApplication = application;
      k.Direct().keys.ExtendedKey(c.code, c.modifiers);
      EXPECT_EQ(k.out.sent, c.sent);
    }
  }
  KeyRig vt100(tt::kVt100);
  vt100.Direct().keys.ExtendedKey(kUp, kC);
  EXPECT_EQ(vt100.out.sent, "\x1b[A");
}

// Alt with any character sends ESC and the character as typed (UTF-8), without
// SendAltSequences; an Alt button or an Alt text of the letter comes first.
TEST(KeyboardMappingTest, XtermAltIsAnEscPrefixForAnyCharacter) {
  KeyRig k(tt::kXterm);
  k.Direct();
  for (const std::uint8_t c : {std::uint8_t{'b'}, std::uint8_t{'B'}, std::uint8_t{'.'},
                               std::uint8_t{0xE9}}) {
    k.keys.AltKey(c);
  }
  EXPECT_EQ(k.out.sent, "\x1b" "b\x1b" "B\x1b.\x1b\xc3\xa9");
  KeyRig own(tt::kXterm);
  own.keys.texts.SetText(KeyGroup::Alt, 2, "SEND b");
  own.Direct().keys.AltKey('b');
  EXPECT_EQ(own.scriptLine, "SEND b");
  EXPECT_EQ(own.out.sent, "");
  KeyRig button(tt::kXterm);
  button.links.buttonLetter = 'C';
  button.Direct().keys.AltKey('c');
  EXPECT_EQ(button.links.events, std::vector<std::string>{"Button C"});
  EXPECT_EQ(button.out.sent, "");
  KeyRig plain(tt::kVt100);
  plain.Direct().keys.AltKey('B');
  EXPECT_EQ(plain.out.sent, "");
}

TEST(KeyboardMappingTest, XtermTypedTextGoesAsUtf8AndProgrammableKeysStillOverride) {
  KeyRig k(tt::kXterm);
  k.Direct();
  for (const std::uint8_t byte : {std::uint8_t{'a'}, std::uint8_t{0xE9}, std::uint8_t{0x80}}) {
    k.keys.TypedChar(byte);
  }
  EXPECT_EQ(k.out.sent, "a\xc3\xa9\xe2\x82\xac");
  KeyRig own(tt::kXterm);
  own.keys.texts.SetText(KeyGroup::Pf, 5, "SEND x");
  own.keys.texts.SetText(KeyGroup::Special, special_keys::kPageUp, "SEND y");
  own.Direct().keys.ExtendedKey(F(5));
  EXPECT_EQ(own.scriptLine, "SEND x");
  own.scriptLine.clear();
  own.keys.ExtendedKey(kPgUp);
  EXPECT_EQ(own.scriptLine, "SEND y");
  EXPECT_EQ(own.out.sent, "");
}

// With local echo on, a key's bytes are normally injected into the emulation as well, but some
// sequences are kept quiet. On a VT100 the Up sequence is echoed, while Page Up and F1 are
// expected to inject nothing. The choice depends on the type: Page Up is quiet on a VIP7200 but
// echoed as "\x04" on a 5250.
TEST(KeyboardMappingTest, LocalEchoShowsAllButQuietBytes) {
  struct Case {
    int type;
    std::uint8_t code;
    std::string echoed;
  };
  const std::vector<Case> cases = {
      {tt::kVt100, kUp, "\x1b[A"},     {tt::kVt100, kDelKey, "\x7f"},
      {tt::kVt100, kPgUp, ""},         {tt::kVt100, F(1), ""},
      {tt::kVt100, kIns, "\r"},        {tt::kVt100, kEscKey, "\x1b"},
      {tt::kVt52, kUp, "\x1b" "A"},    {tt::kVt52, F(1), ""},
      {tt::kVip7200, kPgUp, ""},       {tt::kVip7200, kIns, "\x1bi"},
      {tt::kVip7800, kPgUp, ""},       {tt::kDku7102, F(1), ""},
      {tt::kDku7102, kPgUp, ""},       {tt::kVideotex, kPgUp, ""},
      {tt::kVideotex, kHome, "\x1e"},  {tt::k5250, F(1), ""},
      {tt::k5250, kPgUp, "\x04"},
  };
  for (const Case& c : cases) {
    // Echo is the only flag set, so anything found in injected comes from the echo and not from a
    // block or form state, which injects keys for its own reasons.
    KeyRig k(c.type, kEcho);
    k.Direct().keys.ExtendedKey(c.code);
    SCOPED_TRACE(std::to_string(c.type) + " key " + std::to_string(c.code));
    EXPECT_EQ(k.out.injected, c.echoed);
  }
}

TEST(KeyboardMappingTest, KeyBytesWaitInPendingKeysUntilTheFirstKeyAction) {
  KeyRig k(tt::kVt100, kEcho);
  k.keys.SendKeyName("TAB");
  k.keys.SendKeyName("PGUP");
  k.keys.SendKeyName("x");
  // The keys' bytes wait to go to the host as they are; the text waits to be typed. The echo
  // of what goes to the host is shown at once (Clear has none).
  EXPECT_EQ(k.out.pending, test::HostBytesPending("\t\x1b[2J") + "x");
  EXPECT_EQ(k.out.sent, "");
  EXPECT_EQ(k.out.injected, "\t");
  EXPECT_FALSE(k.keys.KeysDirect());

  k.keys.ExtendedKey(kUp);
  EXPECT_TRUE(k.keys.KeysDirect());
  EXPECT_EQ(k.out.sent, "\x1b[A");
  k.keys.SendKeyName("TAB");
  EXPECT_EQ(k.out.sent, "\x1b[A\t");
  EXPECT_EQ(k.out.pending, test::HostBytesPending("\t\x1b[2J") + "x");
}

// Covers internal codes that trigger actions instead of cursor or function key bytes. Internal
// codes and key codes are two separate number ranges: 0xF9 as a key code is the back tab, but as
// an internal code it opens the string wait. File transfers are expected to do nothing in form and
// block states, and a locked keyboard beeps instead of sending.
TEST(KeyboardMappingTest, OtherExtendedCodes) {
  struct Case {
    int type;
    unsigned setup;
    std::uint8_t internal;  // put into the table for the code 0x70
    std::string sent;
    std::vector<std::string> outEvents;
    std::vector<std::string> linkEvents;
    int beeps;
  };
  const std::vector<Case> cases = {
      {tt::kVt100, kPlain, 0xE8, "", {"ToggleDump"}, {}, 0},
      {tt::kVt100, kPlain, 0xEB, "", {"SendBreak"}, {}, 0},
      {tt::kVt100, kPlain, 0xFD, "", {}, {"SendFile"}, 0},
      {tt::kVt100, kPlain, 0xFE, "", {}, {"ReceiveFile"}, 0},
      {tt::kVip7800, kForm, 0xFD, "", {}, {}, 0},
      {tt::kVip7800, kBlck, 0xFE, "", {}, {}, 0},
      {tt::kVt100, kPlain, 0xF9, "", {}, {"AskStringWait"}, 0},
      {tt::kVt100, kPlain, 0x20, "", {}, {"KeyMacro 112"}, 0},
      {tt::kVt100, kPlain, 0x01, "", {}, {}, 1},
      {tt::kVt100, kPlain, 0xFF, "", {}, {}, 0},
      {tt::kVt100, kPlain, 0xC4, "\xc4", {}, {}, 0},
      {tt::kVt100, kPlain, 0x0A, "\n", {}, {}, 0},
      {tt::kVt100, kPlain, 0x60, "\x1b[2J", {}, {}, 0},
      {tt::kVt100, kLocked, 0xC4, "", {}, {}, 1},
  };
  for (const Case& c : cases) {
    KeyRig k(c.type, c.setup);
    k.Direct();
    // Rewriting one table entry reaches any internal code through a single key code. The macro
    // case shows which of the two is passed on: entry 0x20 leads to "KeyMacro 112", the key code
    // 0x70 and not the internal code.
    k.keys.keyCodeTable[0x70] = c.internal;
    k.keys.ExtendedKey(0x70);
    SCOPED_TRACE(c.internal);
    EXPECT_EQ(k.out.sent, c.sent);
    EXPECT_EQ(k.out.events, c.outEvents);
    EXPECT_EQ(k.links.events, c.linkEvents);
    EXPECT_EQ(k.Beeps(), c.beeps);
  }
}

// Pressing the same key twice must bring the mode back to where it started. The first press is
// also expected to refresh the status line, since otherwise the display would keep showing the old
// mode.
TEST(KeyboardMappingTest, InsertModeKeyTogglesAndRefreshesTheStatusLine) {
  KeyRig k(tt::kVt100);
  k.keys.ExtendedKey(0xB9);
  EXPECT_TRUE(k.rig.em.state.insertMode);
  EXPECT_TRUE(k.rig.links.Saw("RefreshStatusLine"));
  k.keys.ExtendedKey(0xB9);
  EXPECT_FALSE(k.rig.em.state.insertMode);
}

// Direct() is left out on purpose here: typed characters go to the host at once and do not wait as
// pending keys. With a locked keyboard the character is refused before both sending and echo,
// leaving one beep. The text state of a VIP7800 behaves like a plain line, unlike its block and
// form states.
TEST(KeyboardMappingTest, TypedCharactersOutsideBlockStates) {
  struct Case {
    int type;
    unsigned setup;
    std::uint8_t byte;
    std::string sent, injected;
    int beeps;
  };
  const std::vector<Case> cases = {
      {tt::kVt100, kPlain, 'a', "a", "", 0},
      {tt::kVt100, kEcho, 'a', "a", "a", 0},
      {tt::kVt100, kLocked, 'a', "", "", 1},
      {tt::kVt100, kLocked | kEcho, '\r', "", "", 1},
      {tt::kVip7800, kText, 'a', "a", "", 0},
      {tt::kTty, kEcho, '\r', "\r", "\r", 0},
  };
  for (const Case& c : cases) {
    KeyRig k(c.type, c.setup);
    k.keys.TypedChar(c.byte);
    SCOPED_TRACE(c.byte);
    EXPECT_EQ(k.out.sent, c.sent);
    EXPECT_EQ(k.out.injected, c.injected);
    EXPECT_EQ(k.Beeps(), c.beeps);
  }
}

TEST(KeyboardMappingTest, TypedCharactersInBlockAndFormStates) {
  // What the local parser made of the key at once: the character at the cell typed at (a
  // blank: none written), and where the cursor is for the next key.
  struct Case {
    unsigned setup;
    CellPosition at;
    std::uint8_t byte;
    char shown;
    int beeps;
    CellPosition after;
  };
  const std::vector<Case> cases = {
      {kForm, {5, 1}, 'x', 'x', 0, {6, 1}},
      {kForm | kAutoTab, {5, 1}, 'x', 'x', 0, {6, 1}},
      {kForm | kAutoTab, {7, 1}, 'x', 'x', 0, {78, 1}},
      {kForm, {7, 1}, 'x', 'x', 0, {8, 1}},
      // The field at the end of line 1 goes on at line 2: writing its last column went there.
      {kForm | kAutoTab, {80, 1}, 'x', 'x', 0, {1, 2}},
      {kForm | kAutoTab, {80, 2}, 'x', 'x', 0, {80, 24}},
      // The last cell of a form: the cursor goes home, the form does not roll.
      {kForm | kAutoTab, {80, 24}, 'x', 'x', 0, {1, 1}},
      {kForm, {10, 1}, 'x', ' ', 1, {10, 1}},
      {kForm | kEcho, {5, 1}, 0x7F, ' ', 0, {5, 1}},
      {kForm, {10, 1}, '\t', ' ', 0, {78, 1}},
      {kForm, {10, 1}, '\b', ' ', 0, {9, 1}},
      {kForm, {10, 1}, '\r', ' ', 0, {1, 1}},
      {kForm, {10, 5}, '\n', ' ', 0, {10, 6}},
      {kForm, {10, 24}, '\n', ' ', 0, {10, 1}},
      {kBlck, {10, 1}, 'x', 'x', 0, {11, 1}},
      {kBlck | kAutoTab, {10, 1}, 'x', 'x', 0, {17, 1}},
      {kBlck | kAutoTab, {5, 1}, 'x', 'x', 0, {6, 1}},
      {kForm | kLocked, {5, 1}, 'x', ' ', 1, {5, 1}},
  };
  for (const Case& c : cases) {
    KeyRig k(tt::kVip7800, c.setup);
    ScreenBuffer& screen = k.rig.screen;
    screen.WriteFieldRun(kFieldUnprotected, 5, 1, 3);   // a field at columns 5..7
    screen.WriteFieldRun(kFieldUnprotected, 78, 1, 3);  // one at the end of line 1 ...
    screen.WriteFieldRun(kFieldUnprotected, 1, 2, 2);   // ... going on at line 2
    screen.WriteFieldRun(kFieldUnprotected, 80, 2, 1);  // line 3 starts protected
    screen.WriteFieldRun(kFieldUnprotected, 80, 24, 1);
    screen.GotoXY(c.at.column, c.at.line);
    k.keys.TypedChar(c.byte);
    SCOPED_TRACE(std::to_string(c.at.column) + "," + std::to_string(c.at.line) + " byte " +
                 std::to_string(c.byte));
    EXPECT_EQ(k.out.sent, "");
    EXPECT_EQ(k.out.injected, "");
    EXPECT_EQ(k.rig.line.sent, "");
    EXPECT_EQ(static_cast<char>(screen.GetCellChar(c.at.column, c.at.line)), c.shown);
    EXPECT_EQ(k.Beeps(), c.beeps);
    EXPECT_EQ(k.rig.Cursor(), c.after);
  }
}

// In form state these three keys set the cursor directly, so neither the host nor the injected
// route sees a byte. Home goes to the first field and Tab to the next one. Back tab from column 20
// lands on column 5, the start of the field at 5 to 8, not on its end.
TEST(KeyboardMappingTest, FormStateHomeTabAndBackTabMoveLocally) {
  struct Case {
    std::uint8_t code;
    CellPosition at, after;
  };
  const std::vector<Case> cases = {
      {kHome, {30, 5}, {5, 3}},
      {kTabKey, {1, 1}, {5, 3}},
      {kShiftTab, {20, 3}, {5, 3}},
  };
  for (const Case& c : cases) {
    KeyRig k(tt::kVip7800, kForm);
    k.rig.screen.WriteFieldRun(kFieldUnprotected, 5, 3, 4);
    k.rig.screen.GotoXY(c.at.column, c.at.line);
    k.Direct().keys.ExtendedKey(c.code);
    SCOPED_TRACE(c.code);
    EXPECT_EQ(k.out.sent, "");
    EXPECT_EQ(k.out.injected, "");
    EXPECT_EQ(k.rig.Cursor(), c.after);
  }
}

// A programmable text replaces the key's normal bytes and is put into the script line. Support
// varies by type: VT52 and VIP7200 keep sending their function key sequences, and a VIP7800
// honours the text for back tab but not for Tab. With returnSendsCrLf on, Page Down yields neither
// text nor bytes.
TEST(KeyboardMappingTest, ProgrammableTextsGoToTheScriptLine) {
  struct Case {
    int type;
    unsigned setup;
    KeyGroup group;
    int number;
    std::uint8_t code;
    std::string scriptLine, sent;
  };
  const std::vector<Case> cases = {
      {tt::kVt100, kPlain, KeyGroup::Pf, 3, F(3), "SEND x", ""},
      {tt::kVt100Colour, kPlain, KeyGroup::Pf, 12, F(12), "SEND x", ""},
      {tt::kRequestVt220Limited, kPlain, KeyGroup::Pf, 7, F(7), "SEND x", ""},
      {tt::kVt100, kPlain, KeyGroup::Sf, 2, SF(2), "SEND x", ""},
      {tt::kVt100, kPlain, KeyGroup::Pf, 3, F(4), "", "\x1bOS"},
      {tt::kVt52, kPlain, KeyGroup::Pf, 1, F(1), "", "\x1bP"},
      {tt::kVip7200, kPlain, KeyGroup::Pf, 3, F(3), "", "\x1b" "6"},
      {tt::kVt100, kPlain, KeyGroup::Special, special_keys::kInsert, kIns, "SEND x", ""},
      {tt::kVt100, kPlain, KeyGroup::Special, special_keys::kDelete, kDelKey, "SEND x", ""},
      {tt::kVt100, kPlain, KeyGroup::Special, special_keys::kHome, kHome, "SEND x", ""},
      {tt::kVt100, kPlain, KeyGroup::Special, special_keys::kEnd, kEnd, "SEND x", ""},
      {tt::kVt100, kPlain, KeyGroup::Special, special_keys::kShiftEnd, kShiftEnd, "SEND x", ""},
      {tt::kVt100, kPlain, KeyGroup::Special, special_keys::kPageUp, kPgUp, "SEND x", ""},
      {tt::kVt100, kPlain, KeyGroup::Special, special_keys::kPageDown, kPgDn, "SEND x", ""},
      {tt::kVt100, kCrLf, KeyGroup::Special, special_keys::kPageDown, kPgDn, "", ""},
      {tt::kVt100, kPlain, KeyGroup::Special, special_keys::kTab, kTabKey, "SEND x", ""},
      {tt::kVt100, kPlain, KeyGroup::Special, special_keys::kBackTab, kShiftTab, "SEND x", ""},
      {tt::kVt100, kPlain, KeyGroup::Special, special_keys::kHome, kEnd, "", "\x1b[K"},
      {tt::kVt52, kPlain, KeyGroup::Special, special_keys::kHome, kHome, "", "\x1bH"},
      {tt::kVip7800, kPlain, KeyGroup::Special, special_keys::kBackTab, kShiftTab, "SEND x", ""},
      {tt::kVip7800, kPlain, KeyGroup::Special, special_keys::kTab, kTabKey, "", "\t"},
  };
  for (const Case& c : cases) {
    KeyRig k(c.type, c.setup);
    // The text is stored for exactly one key, which may differ from the key pressed. F(4) with a
    // text on number 3 must still send "\x1bOS", so a text found under the wrong number would
    // show.
    k.keys.texts.SetText(c.group, c.number, "SEND x");
    k.Direct().keys.ExtendedKey(c.code);
    SCOPED_TRACE(std::to_string(c.type) + " key " + std::to_string(c.code));
    EXPECT_EQ(k.scriptLine, c.scriptLine);
    EXPECT_EQ(k.out.sent, c.sent);
  }
}

// Numbers start at 1 and texts are cut to 80 characters. Setting a number outside the group's
// range is ignored, and reading one gives an empty string, the same as for a key without a text.
// Reading Pf 1 afterwards shows that the ignored Pf 0 did not spill into its neighbour.
TEST(KeyboardMappingTest, ProgrammableTextsAreClippedAndNumbered) {
  ProgrammableTexts texts;
  texts.SetText(KeyGroup::Alt, 26, std::string(100, 'z'));
  texts.SetText(KeyGroup::Special, 10, "dropped");
  texts.SetText(KeyGroup::Pf, 0, "dropped");
  EXPECT_EQ(texts.Text(KeyGroup::Alt, 26), std::string(80, 'z'));
  EXPECT_EQ(texts.Text(KeyGroup::Special, 10), "");
  EXPECT_EQ(texts.Text(KeyGroup::Pf, 0), "");
  EXPECT_EQ(texts.Text(KeyGroup::Pf, 1), "");

  // Every key of every group keeps its own text.
  const std::vector<std::pair<KeyGroup, std::string>> groups = {
      {KeyGroup::Pf, "pf"},
      {KeyGroup::Sf, "sf"},
      {KeyGroup::Special, "sp"},
      {KeyGroup::Alt, "alt"},
  };
  // All texts are written before the first one is read back. If two keys shared a slot, the later
  // write would replace the earlier one, and the unique labels such as "pf2" and "sf2" would
  // reveal it.
  for (const auto& [group, label] : groups) {
    for (int n = 1; n <= ProgrammableTexts::Count(group); ++n) {
      texts.SetText(group, n, label + std::to_string(n));
    }
  }
  for (const auto& [group, label] : groups) {
    for (int n = 1; n <= ProgrammableTexts::Count(group); ++n) {
      EXPECT_EQ(texts.Text(group, n), label + std::to_string(n));
    }
  }
}

struct NameCase {
  int type;
  unsigned setup;
  std::string name;
  std::string sent;
};

// Names match regardless of case and blanks, and may carry a repeat count: "tab ( 2 )" sends two
// tabs. A count of 0, an empty count or a missing closing bracket is tolerated, with "TAB(0)"
// pressing once. Text that names no key is sent literally, cut to 80 characters. A count still
// repeats it, brackets included, so "Hi(2)" gives "Hi(2)Hi(2)". Control names subtract 0x40 from
// the letter: C, 0x43, becomes 0x03, while "CTL-1" stays literal text.
TEST(KeyboardMappingTest, SendKeyNamePressesNamedKeys) {
  const std::vector<NameCase> cases = {
      {tt::kVt100, kPlain, "PF1", "\x1bOP"},
      {tt::kVt100, kPlain, "F1", "\x1bOP"},
      {tt::kVt100, kPlain, "P1", "\x1bOP"},
      {tt::kVt100, kPlain, " pf 1 ", "\x1bOP"},
      {tt::kVt100, kPlain, "f12", "\x1bOI"},
      {tt::kVt100, kPlain, "1", "1"},
      {tt::kVt100, kPlain, "F13", "F13"},
      {tt::kVt100, kPlain, "F0", "F0"},
      {tt::kVt52, kPlain, "SF3", "\x1bR"},
      {tt::kVt52, kPlain, "SPF3", "\x1bR"},
      {tt::kVt52, kPlain, "S3", "S3"},
      {tt::k5250, kPlain, "SF12", "\x16" "24"},
      {tt::kVt100, kPlain, "CTL-C", "\x03"},
      {tt::kVt100, kPlain, "CTLC", "\x03"},
      {tt::kVt100, kPlain, "^C", "\x03"},
      {tt::kVt100, kPlain, "^c", "\x03"},
      {tt::kVt100, kPlain, "\xdc" "C", "\x03"},
      {tt::kVt100, kPlain, "CTL-Z", "\x1a"},
      {tt::kVt100, kPlain, "CTL-1", "CTL-1"},
      {tt::kVt100, kPlain, "TAB(3)", "\t\t\t"},
      {tt::kVt100, kPlain, "tab ( 2 )", "\t\t"},
      {tt::kVt100, kPlain, "TAB(0)", "\t"},
      {tt::kVt100, kPlain, "TAB()", "\t"},
      {tt::kVt100, kPlain, "TAB(2", "\t\t"},
      {tt::kVt100, kPlain, "F1(2)", "\x1bOP\x1bOP"},
      {tt::kVt100, kPlain, "FF", "\x0c"},
      {tt::kVt100, kPlain, "ff(2)", "\x0c\x0c"},
      {tt::kVt100, kPlain, "CR", "\r"},
      {tt::kVt100, kCrLf, "RETURN", "\r\n"},
      {tt::kVt100, kPlain, "OK", "\r"},
      {tt::kVt100, kPlain, "LF", "\n"},
      {tt::kVt100, kCrLf, "LF", ""},
      {tt::kVt100, kPlain, "PGDN", "\n"},
      {tt::kVt100, kPlain, "PAGEDOWN", "\n"},
      {tt::kVt100, kPlain, "PGUP", "\x1b[2J"},
      {tt::kVt100, kPlain, "PAGEUP", "\x1b[2J"},
      {tt::kVt100, kPlain, "CLR", "\x1b[2J"},
      {tt::kVt100, kPlain, "BS", "\b"},
      {tt::kVt100, kPlain, "BELL", "\x07"},
      {tt::kVt100, kPlain, "BEL", "\x07"},
      {tt::kVt100, kPlain, "EOL", "\x1b[K"},
      {tt::kVt100, kPlain, "EOP", "\x1b[J"},
      {tt::kVt100, kPlain, "HOME", "\x1b[H"},
      {tt::kVt100, kPlain, "DEL", "\x7f"},
      {tt::kVt100, kPlain, "UP", "\x1b[A"},
      {tt::kVt100, kCursorApp, "DOWN", "\x1bOB"},
      {tt::kVt100, kPlain, "LEFT", "\x1b[D"},
      {tt::kVt100, kPlain, "RIGHT", "\x1b[C"},
      {tt::kVt100, kPlain, "ESC", "\x1b"},
      {tt::kVt100, kPlain, "CANCEL", "\x1b"},
      {tt::kVt100, kPlain, "BACKTAB", ""},
      {tt::kVt100, kPlain, "XMIT", "\r"},
      {tt::kVt100, kKeypadApp, "ENTER", "\x1bOM"},
      {tt::kVt100, kPlain, "ATT", "\x1b"},
      {tt::k5250, kPlain, "ATT", "\x1bO"},
      {tt::k5250, kPlain, "PRINT", "\x10"},
      {tt::k5250, kPlain, "SYSREQ", "\x1bS"},
      {tt::k5250, kPlain, "RESET", "\x12"},
      {tt::kVt100, kPlain, "PRINT", ""},
      {tt::kVt100, kPlain, "$ANSWER", ""},
      {tt::kVt100, kPlain, "Hello World", "Hello World"},
      {tt::kVt100, kPlain, "Hi(2)", "Hi(2)Hi(2)"},
      {tt::kVt100, kPlain, "FOO", "FOO"},
      {tt::kVt100, kPlain, std::string(90, 'q'), std::string(80, 'q')},
      {tt::kVt100, kAltSeq, "ALT-X", "\x1b" "ax"},
      {tt::kVt100, kAltSeq, "altx", "\x1b" "ax"},
      {tt::kVt100Colour, kAltSeq, "ALT-x", "\x1b" "AX"},
  };
  for (const NameCase& c : cases) {
    KeyRig k(c.type, c.setup);
    // Direct() is required here, because a key name on its own does not start direct output and
    // its bytes would end up in pending instead of sent.
    k.Direct().keys.SendKeyName(c.name);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(k.out.sent, c.sent);
  }
}

// Covers the names that lead to an action or a text instead of bytes. A repeat count repeats the
// whole action, so "WT(2)" asks for two waits of 1000 ms and not one longer wait. The "SF2" case
// makes sure that the text stored for Pf 2 is not used for the shifted key.
TEST(KeyboardMappingTest, SendKeyNameBreakWaitAndTexts) {
  struct Case {
    std::string name;
    std::vector<std::string> outEvents, linkEvents;
    std::string scriptLine;
  };
  const std::vector<Case> cases = {
      {"BRK", {"SendBreak"}, {}, ""},
      {"brk(2)", {"SendBreak", "SendBreak"}, {}, ""},
      {"WAIT", {}, {"Wait 1000"}, ""},
      {"WT(2)", {}, {"Wait 1000", "Wait 1000"}, ""},
      {"PF2", {}, {}, "pf two"},
      {"SF2", {}, {}, ""},
      {"ALT-B", {}, {}, "alt b"},
      {"ALT-C", {}, {"AltMacro C"}, ""},
  };
  for (const Case& c : cases) {
    KeyRig k(tt::kVt100);
    k.keys.texts.SetText(KeyGroup::Pf, 2, "pf two");
    k.keys.texts.SetText(KeyGroup::Alt, 2, "alt b");
    // Leaving sequences on for "ALT-B" shows that a stored text comes before the Alt sequence.
    // They are turned off for "ALT-C", which has no text, so that the macro is reached.
    k.keys.sendAltSequences = c.name != "ALT-C";
    k.Direct().keys.SendKeyName(c.name);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(k.out.events, c.outEvents);
    EXPECT_EQ(k.links.events, c.linkEvents);
    EXPECT_EQ(k.scriptLine, c.scriptLine);
    EXPECT_EQ(k.out.sent, "");
  }
}

// Fixes the order of precedence for an Alt key: a button first, then a stored text, then the Alt
// sequence, and a macro when sequences are off or the character has none, as for '{'. A VT100
// lowers the letter, while the colour type keeps its case. A VT52 with sequences on does nothing,
// not even a macro.
TEST(KeyboardMappingTest, AltKeys) {
  struct Case {
    int type;
    bool sendAlt;
    std::uint8_t letter;
    std::string sent, scriptLine;
    std::vector<std::string> linkEvents;
  };
  const std::vector<Case> cases = {
      {tt::kVt100, true, 'x', "\x1b" "ax", "", {}},
      {tt::kVt100, true, 'X', "\x1b" "ax", "", {}},
      {tt::kVt100Colour, true, 'x', "\x1b" "Ax", "", {}},
      {tt::kVt100Colour, true, 'X', "\x1b" "AX", "", {}},
      {tt::kVt100, true, '1', "\x1b" "a1", "", {}},
      {tt::kVt52, true, 'x', "", "", {}},
      {tt::kVt100, false, 'x', "", "", {"AltMacro x"}},
      {tt::kVt100, true, '{', "", "", {"AltMacro {"}},
      {tt::kVt100, true, 'q', "", "run q", {}},
      {tt::kVip7200, true, 'Q', "", "run q", {}},
      {tt::kVt100, true, 'b', "", "", {"Button b"}},
      {tt::kVt100, false, 'b', "", "", {"Button b"}},
  };
  for (const Case& c : cases) {
    KeyRig k(c.type);
    k.keys.sendAltSequences = c.sendAlt;
    // Alt texts are numbered by letter from A = 1, so Q is stored under 17. Both 'q' and 'Q' must
    // find it.
    k.keys.texts.SetText(KeyGroup::Alt, 'Q' - 'A' + 1, "run q");
    k.links.buttonLetter = 'b';
    k.Direct().keys.AltKey(c.letter);
    SCOPED_TRACE(c.letter);
    EXPECT_EQ(k.out.sent, c.sent);
    EXPECT_EQ(k.scriptLine, c.scriptLine);
    EXPECT_EQ(k.links.events, c.linkEvents);
  }
}

// Pins the translation from key codes to internal codes that ExtendedKey relies on. F1 gives '0'
// and shifted F1 gives '1', the characters a VIP7200 sends after the escape. Codes without a key
// of their own, such as 0x00 and 0x4A, hold 0x20, the internal code that plays a key macro.
TEST(KeyboardMappingTest, KeyCodeTableDefaults) {
  const auto table = KeyboardMapping::DefaultKeyCodeTable();
  const std::vector<std::pair<std::uint8_t, std::uint8_t>> mapped = {
      {0x09, 0x09}, {0x13, 0xFD}, {0x1B, 0x1B}, {0x1F, 0xFE}, {0x2F, 0xE8}, {0x30, 0xEB},
      {0x3B, '0'},  {0x3C, '2'},  {0x45, '\\'}, {0x46, '^'},  {0x54, '1'},  {0x5F, '_'},
      {0x47, 'H'},  {0x48, 'A'},  {0x49, 0x60}, {0x4B, 'D'},  {0x4D, 'C'},  {0x4F, 'K'},
      {0x50, 'B'},  {0x51, 0xF1}, {0x52, 'i'},  {0x53, 0xEE}, {0x75, 'J'},  {0xB9, 0xF6},
      {0xF8, 0xEC}, {0xF9, 0xED}, {0xFA, 0xEF}, {0xFB, 0xF0}, {0xFC, 0xF3}, {0xFD, 0xF4},
      {0xFE, 0xF5}, {0x00, 0x20}, {0x4A, 0x20}, {0xFF, 0x20},
  };
  for (const auto& [code, internal] : mapped) {
    // The cast makes a failure print the key code as a number; a std::uint8_t would be streamed as
    // a character.
    EXPECT_EQ(table[code], internal) << static_cast<int>(code);
  }
}

// Runs the key dialogs against scripted answers. The runner is built from the fakes inside k, so k
// must stay declared before it.
class KeysDialogTest : public ::testing::Test {
 protected:
  KeyRig k{tt::kVt100};
  DialogRunner runner{k.rig.fake.dialogs, k.rig.fake.windows};

  std::string Preset(int control) const {
    for (const auto& [id, text] : k.rig.fake.dialogs.dialogsRun.back().texts) {
      if (id == control) return text;
    }
    return "<none>";
  }
};

// Control ids are 200 plus the key number, and shifted function keys continue after the plain
// ones: Pf 12 is 212, Sf 1 is 213 and Sf 12 is 224. Testing the first and last key of each group
// catches an offset error at either end.
TEST_F(KeysDialogTest, FieldsAreFilledAndReadBackOnOk) {
  struct Case {
    KeyboardMapping::KeysDialog dialog;
    std::string name;
    KeyGroup group;
    int number, control;
  };
  using D = KeyboardMapping::KeysDialog;
  const std::vector<Case> cases = {
      {D::PfKeys, "PFKEYS", KeyGroup::Pf, 1, 201},
      {D::PfKeys, "PFKEYS", KeyGroup::Pf, 12, 212},
      {D::PfKeys, "PFKEYS", KeyGroup::Sf, 1, 213},
      {D::PfKeys, "PFKEYS", KeyGroup::Sf, 12, 224},
      {D::SpecialKeys, "SPECKEYS", KeyGroup::Special, 1, 201},
      {D::SpecialKeys, "SPECKEYS", KeyGroup::Special, 9, 209},
      {D::AltKeys, "ALTKEYS", KeyGroup::Alt, 1, 201},
      {D::AltKeys, "ALTKEYS", KeyGroup::Alt, 26, 226},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + std::to_string(c.control));
    // All cases share the fixture's rig, so the old text is set anew each time. It proves that the
    // dialog was filled from the stored texts before the answer replaced it.
    k.keys.texts.SetText(c.group, c.number, "old");
    // The answer has to be queued before the dialog runs. Result 1 accepts the dialog, and the 90
    // characters show that texts read back from it are cut to 80 just like those set directly.
    k.rig.fake.dialogs.dialogAnswers.push_back({1, {{c.control, std::string(90, 'n')}}, {}});
    EXPECT_TRUE(k.keys.EditProgrammableKeys(runner, c.dialog));
    EXPECT_EQ(k.rig.fake.dialogs.dialogsRun.back().dialog->name, c.name);
    EXPECT_EQ(Preset(c.control), "old");
    EXPECT_EQ(k.keys.texts.Text(c.group, c.number), std::string(80, 'n'));
  }
}

TEST_F(KeysDialogTest, CancelKeepsTheTexts) {
  k.keys.texts.SetText(KeyGroup::Pf, 4, "keep");
  // Result 2 ends the dialog without accepting it. The answer still carries a changed text for
  // control 204, which is Pf 4, so the test would fail if fields were read back before the result
  // was checked.
  k.rig.fake.dialogs.dialogAnswers.push_back({2, {{204, "changed"}}, {}});
  EXPECT_FALSE(k.keys.EditProgrammableKeys(runner, KeyboardMapping::KeysDialog::PfKeys));
  EXPECT_EQ(k.keys.texts.Text(KeyGroup::Pf, 4), "keep");
}

}  // namespace
}  // namespace zel
