/*
 * Turns Qt key events into the queued message form that the core handles. A press is classified by
 * its modifiers into a system key, a Ctrl combination or plain typing, and yields a key message
 * followed by whatever characters belong to it. A release yields at most one KeyUp, and text that
 * arrives without a key yields bare Char messages. The functions keep no state between calls, so
 * each result rests on the event's own key, text, modifiers and native key symbol. Callers must
 * keep the order of the returned messages, since a character follows its key message.
 */
#include "platform/qt/key_translation.h"

#include <QKeyEvent>
#include <QString>

#include "platform/windows1252.h"

namespace zel {
namespace {

// Virtual-key codes used below.
constexpr std::uint32_t kVkBack = 0x08;
constexpr std::uint32_t kVkTab = 0x09;
constexpr std::uint32_t kVkReturn = 0x0D;
constexpr std::uint32_t kVkShift = 0x10;
constexpr std::uint32_t kVkControl = 0x11;
constexpr std::uint32_t kVkMenu = 0x12;
constexpr std::uint32_t kVkEscape = 0x1B;
constexpr std::uint32_t kVkF1 = 0x70;
constexpr std::uint32_t kVkF10 = 0x79;

// Native key symbols (X11 keysyms, also what Wayland reports) of the right-hand modifiers.
constexpr quint32 kKeysymControlR = 0xFFE4;
constexpr quint32 kKeysymAltR = 0xFFEA;

// Qt numbers its letter and digit keys by their ASCII codes, letters in upper case whatever Shift
// does. That is why code below can return such a key directly as a virtual key or a character.
bool IsLetter(int key) { return key >= Qt::Key_A && key <= Qt::Key_Z; }
bool IsDigit(int key) { return key >= Qt::Key_0 && key <= Qt::Key_9; }

// Keys that never produce characters of their own, whatever text Qt attaches (Delete comes
// with DEL, for instance). Escape, Return, Tab and Backspace are handled separately.
bool IsNonTextKey(int key) {
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return true;
  switch (key) {
    case Qt::Key_Insert: case Qt::Key_Delete: case Qt::Key_Pause: case Qt::Key_Print:
    case Qt::Key_SysReq: case Qt::Key_Clear: case Qt::Key_Home: case Qt::Key_End:
    case Qt::Key_Left: case Qt::Key_Up: case Qt::Key_Right: case Qt::Key_Down:
    case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Shift: case Qt::Key_Control:
    case Qt::Key_Meta: case Qt::Key_Alt: case Qt::Key_AltGr: case Qt::Key_CapsLock:
    case Qt::Key_NumLock: case Qt::Key_ScrollLock: case Qt::Key_Menu: case Qt::Key_Help:
      return true;
    default:
      return false;
  }
}

// The extended-key bit: set for the keypad Enter, the right Ctrl and Alt, and the grey
// navigation keys (their keypad twins arrive with the keypad modifier and do not get it).
bool IsExtended(const QKeyEvent& event, bool keypad) {
  switch (event.key()) {
    case Qt::Key_Enter: case Qt::Key_AltGr: case Qt::Key_NumLock: case Qt::Key_Print:
    case Qt::Key_Meta: case Qt::Key_Menu:
      return true;
    case Qt::Key_Insert: case Qt::Key_Delete: case Qt::Key_Home: case Qt::Key_End:
    case Qt::Key_Left: case Qt::Key_Up: case Qt::Key_Right: case Qt::Key_Down:
    case Qt::Key_PageUp: case Qt::Key_PageDown:
      return !keypad;
    case Qt::Key_Slash:
      return keypad;
    case Qt::Key_Control:
      // Qt reports the left and right Ctrl under the same key code, so the native key symbol has
      // to tell them apart.
      return event.nativeVirtualKey() == kKeysymControlR;
    case Qt::Key_Alt:
      return event.nativeVirtualKey() == kKeysymAltR;
    default:
      return false;
  }
}

// The modifier state as the core expects it while a modifier key itself goes down or up:
// down while pressed, up once released.
KeyModifiers ModifiersOf(const QKeyEvent& event, bool press) {
  const Qt::KeyboardModifiers m = event.modifiers();
  KeyModifiers result{(m & Qt::ShiftModifier) != 0, (m & Qt::ControlModifier) != 0,
                      (m & Qt::AltModifier) != 0};
  // The event's own modifier flags may not yet reflect the key that is changing, so its bit is
  // forced here. AltGr has no case: it does not count as Alt, and its press goes out as KeyDown
  // rather than SysKeyDown.
  switch (event.key()) {
    case Qt::Key_Shift: result.shift = press; break;
    case Qt::Key_Control: result.ctrl = press; break;
    case Qt::Key_Alt: result.alt = press; break;
    default: break;
  }
  return result;
}

Message KeyMessage(MessageKind kind, std::uint32_t key, std::uint32_t flags, KeyModifiers mods) {
  Message m;
  m.kind = kind;
  m.key = key;
  m.flags = flags;
  m.modifiers = mods;
  return m;
}

// The character Ctrl gives with a key, or -1 for none.
int ControlCharacterOf(int key) {
  // Ctrl+C: 0x43 - 0x41 + 1 = 3.
  if (IsLetter(key)) return key - Qt::Key_A + 1;
  switch (key) {
    // Zero is a real character here, so "none" has to be -1 and callers must test for >= 0.
    case Qt::Key_At: return 0;
    case Qt::Key_BracketLeft: return 27;
    case Qt::Key_Backslash: return 28;
    case Qt::Key_BracketRight: return 29;
    case Qt::Key_AsciiCircum: return 30;
    case Qt::Key_Underscore: return 31;
    case Qt::Key_Space: return 0;  // NUL, as Ctrl+@
    case Qt::Key_Return: case Qt::Key_Enter: return '\n';
    case Qt::Key_Backspace: return 0x7F;
    default: return -1;
  }
}

// The character of the keys whose key message is followed by a control character.
int ControlKeyCharacterOf(int key) {
  switch (key) {
    case Qt::Key_Escape: return 27;
    case Qt::Key_Return: case Qt::Key_Enter: return '\r';
    case Qt::Key_Tab: case Qt::Key_Backtab: return '\t';
    case Qt::Key_Backspace: return '\b';
    default: return -1;
  }
}

// The character of an Alt+key: letters upper-cased, other keys by their text; -1 for none.
int SystemCharacterOf(const QKeyEvent& event) {
  const int key = event.key();
  if (IsLetter(key) || IsDigit(key)) return key;
  // Enter, Tab, Escape and Backspace are left out here, so with Alt held they give a SysKeyDown
  // without a SysChar.
  if (IsNonTextKey(key) || ControlKeyCharacterOf(key) >= 0) return -1;
  const QList<uint> text = event.text().toUcs4();
  if (text.isEmpty() || text.front() < 0x20 || text.front() == 0x7F) return -1;
  // Upper-casing can leave Windows-1252: the micro sign U+00B5 becomes the Greek capital U+039C,
  // which has no byte there. The unchanged character is then used, and the result stays negative
  // if that has no byte either.
  const int upper = UnicodeToWindows1252(QChar::toUpper(text.front()));
  return upper >= 0 ? upper : UnicodeToWindows1252(text.front());
}

void AppendTextCharacters(const QString& text, std::uint32_t flags, KeyModifiers mods,
                          std::vector<Message>& out) {
  for (const char32_t c : text.toUcs4()) {
    // Control characters are dropped because the callers produce them from the key code; passing
    // them on from the text as well could send them twice.
    if (c < 0x20 || c == 0x7F) continue;
    const int byte = UnicodeToWindows1252(c);
    // A character with no Windows-1252 byte is skipped silently, and the rest of the text still
    // goes out.
    if (byte < 0) continue;
    out.push_back(KeyMessage(MessageKind::Char, static_cast<std::uint32_t>(byte), flags, mods));
  }
}

}  // namespace

// Gives 0 for a key without a virtual-key code. The keypad checks must come before the general
// table, because Qt uses the same key codes for both blocks: "+" is 0x6B on the keypad but 0xBB on
// the main block.
std::uint32_t VirtualKeyOf(int qtKey, bool keypad) {
  if (IsLetter(qtKey)) return static_cast<std::uint32_t>(qtKey);  // 'A'..'Z'
  if (IsDigit(qtKey)) {
    const auto digit = static_cast<std::uint32_t>(qtKey - Qt::Key_0);
    // Digit 5 gives 0x65 on the keypad and 0x35 on the main block.
    return keypad ? 0x60 + digit : 0x30 + digit;
  }
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) {
    // F10 gives 0x70 + 9 = 0x79, the value TranslateKeyPress compares with kVkF10.
    return kVkF1 + static_cast<std::uint32_t>(qtKey - Qt::Key_F1);
  }
  if (keypad) {
    switch (qtKey) {
      case Qt::Key_Asterisk: return 0x6A;
      case Qt::Key_Plus: return 0x6B;
      case Qt::Key_Minus: return 0x6D;
      case Qt::Key_Period: case Qt::Key_Comma: return 0x6E;
      case Qt::Key_Slash: return 0x6F;
      default: break;
    }
  }
  switch (qtKey) {
    case Qt::Key_Backspace: return kVkBack;
    // Qt reports Shift+Tab as Backtab; both are the same physical key.
    case Qt::Key_Tab: case Qt::Key_Backtab: return kVkTab;
    case Qt::Key_Clear: return 0x0C;
    case Qt::Key_Return: case Qt::Key_Enter: return kVkReturn;
    case Qt::Key_Shift: return kVkShift;
    case Qt::Key_Control: return kVkControl;
    case Qt::Key_Alt: case Qt::Key_AltGr: return kVkMenu;
    case Qt::Key_Pause: return 0x13;
    case Qt::Key_CapsLock: return 0x14;
    case Qt::Key_Escape: return kVkEscape;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Print: case Qt::Key_SysReq: return 0x2C;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    case Qt::Key_Help: return 0x2F;
    case Qt::Key_Meta: return 0x5B;
    case Qt::Key_Menu: return 0x5D;
    case Qt::Key_NumLock: return 0x90;
    case Qt::Key_ScrollLock: return 0x91;
    // Punctuation of the main block, shifted or not, by its US-layout key.
    case Qt::Key_Semicolon: case Qt::Key_Colon: return 0xBA;
    case Qt::Key_Equal: case Qt::Key_Plus: return 0xBB;
    case Qt::Key_Comma: case Qt::Key_Less: return 0xBC;
    case Qt::Key_Minus: case Qt::Key_Underscore: return 0xBD;
    case Qt::Key_Period: case Qt::Key_Greater: return 0xBE;
    case Qt::Key_Slash: case Qt::Key_Question: return 0xBF;
    case Qt::Key_QuoteLeft: case Qt::Key_AsciiTilde: return 0xC0;
    case Qt::Key_BracketLeft: case Qt::Key_BraceLeft: return 0xDB;
    case Qt::Key_Backslash: case Qt::Key_Bar: return 0xDC;
    case Qt::Key_BracketRight: case Qt::Key_BraceRight: return 0xDD;
    case Qt::Key_Apostrophe: case Qt::Key_QuoteDbl: return 0xDE;
    // Shifted digits of the US layout.
    case Qt::Key_ParenRight: return 0x30;
    // Qt names a key by the symbol it produces, so Shift+1 on a US layout arrives as Key_Exclam
    // and is mapped back to the digit key, 0x31.
    case Qt::Key_Exclam: return 0x31;
    case Qt::Key_At: return 0x32;
    case Qt::Key_NumberSign: return 0x33;
    case Qt::Key_Dollar: return 0x34;
    case Qt::Key_Percent: return 0x35;
    case Qt::Key_AsciiCircum: return 0x36;
    case Qt::Key_Ampersand: return 0x37;
    case Qt::Key_Asterisk: return 0x38;
    case Qt::Key_ParenLeft: return 0x39;
    default: return 0;
  }
}

std::vector<Message> TranslateKeyPress(const QKeyEvent& event) {
  const int key = event.key();
  const bool keypad = (event.modifiers() & Qt::KeypadModifier) != 0;
  const KeyModifiers mods = ModifiersOf(event, true);
  const std::uint32_t vk = VirtualKeyOf(key, keypad);
  std::uint32_t flags = 0;
  if (event.isAutoRepeat()) flags |= kKeyFlagPreviousDown;
  if (IsExtended(event, keypad)) flags |= kKeyFlagExtended;

  std::vector<Message> out;
  // Ctrl+Alt is not a system combination and falls through to the Ctrl branch below. F10 takes the
  // system path even without Alt, but then has no SysChar.
  const bool system = mods.alt && !mods.ctrl;
  if (system || vk == kVkF10) {
    // A key with no virtual-key code can still give a SysChar from its text, so the two messages
    // are decided separately.
    if (vk != 0) out.push_back(KeyMessage(MessageKind::SysKeyDown, vk, flags, mods));
    // Keypad keys give no SysChar, so Alt with a keypad digit sends just the SysKeyDown.
    const int c = system && !keypad ? SystemCharacterOf(event) : -1;
    if (c >= 0) {
      out.push_back(KeyMessage(MessageKind::SysChar, static_cast<std::uint32_t>(c), flags, mods));
    }
    return out;
  }

  if (vk != 0) out.push_back(KeyMessage(MessageKind::KeyDown, vk, flags, mods));
  // The event's text is ignored while Ctrl is held. Ctrl+C sends KeyDown 0x43 and then Char 3;
  // Ctrl+F1 sends just its KeyDown.
  if (mods.ctrl) {
    // Ctrl+Alt gives no character (AltGr characters arrive without these modifiers).
    const int c = mods.alt ? -1 : ControlCharacterOf(key);
    if (c >= 0) {
      out.push_back(KeyMessage(MessageKind::Char, static_cast<std::uint32_t>(c), flags, mods));
    }
    return out;
  }
  // These keys need their own branch, because AppendTextCharacters would drop their control
  // characters and no Char would follow the KeyDown.
  const int control = ControlKeyCharacterOf(key);
  if (control >= 0) {
    out.push_back(KeyMessage(MessageKind::Char, static_cast<std::uint32_t>(control), flags, mods));
    return out;
  }
  // The text may hold several characters, each becoming a Char with the same flags and modifiers.
  // It is sent even when no KeyDown was, as for an accented letter with no entry in VirtualKeyOf.
  if (!IsNonTextKey(key)) AppendTextCharacters(event.text(), flags, mods, out);
  return out;
}

std::vector<Message> TranslateKeyRelease(const QKeyEvent& event) {
  // Qt can report a held key as repeated release and press pairs. Dropping these releases leaves a
  // run of key-down messages and one KeyUp at the real end.
  if (event.isAutoRepeat()) return {};
  const bool keypad = (event.modifiers() & Qt::KeypadModifier) != 0;
  const std::uint32_t vk = VirtualKeyOf(event.key(), keypad);
  if (vk == 0) return {};
  std::uint32_t flags = kKeyFlagPreviousDown;  // a released key was down before
  if (IsExtended(event, keypad)) flags |= kKeyFlagExtended;
  // Releases use KeyUp for system keys too. Passing false clears the bit of a released modifier,
  // so letting go of Shift reports shift as up.
  return {KeyMessage(MessageKind::KeyUp, vk, flags, ModifiersOf(event, false))};
}

// There is no key event behind this text, so the characters carry zero flags and no modifiers.
std::vector<Message> TranslateCommittedText(const QString& text) {
  std::vector<Message> out;
  AppendTextCharacters(text, 0, KeyModifiers{}, out);
  return out;
}

bool TakesKeyBeforeShortcuts(const QKeyEvent& event) {
  const Qt::KeyboardModifiers m = event.modifiers();
  const int key = event.key();
  if (key == Qt::Key_F10) return true;
  // Alt with punctuation answers false here, although TranslateKeyPress would turn it into system
  // messages. Ctrl+Alt is excluded, matching the system test there.
  return (m & Qt::AltModifier) && !(m & Qt::ControlModifier) && (IsLetter(key) || IsDigit(key));
}

}  // namespace zel
