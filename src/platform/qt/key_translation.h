#pragma once

#include <cstdint>
#include <vector>

#include "platform/messages.h"

class QKeyEvent;
class QString;

namespace zel {

// Turns Qt key events into the key messages the terminal window handles, in the order the
// window system of the core's world produces them: the key message first (KeyDown, or
// SysKeyDown while Alt is held without Ctrl, and always for F10), then the character
// messages of the key (Char, or SysChar for Alt with a character key).

// The virtual-key code of a Qt key; keypad tells a keypad key from its main-block twin.
// 0 when the key has none.
std::uint32_t VirtualKeyOf(int qtKey, bool keypad);

std::vector<Message> TranslateKeyPress(const QKeyEvent& event);
// Empty for the releases of auto-repeat and for keys without a virtual-key code.
std::vector<Message> TranslateKeyRelease(const QKeyEvent& event);
// Text committed by an input method (composed characters): one Char per character.
std::vector<Message> TranslateCommittedText(const QString& text);

// Whether the terminal window takes a key before any shortcut sees it (Alt with a letter or
// digit, and F10), so that menu mnemonics never steal them.
bool TakesKeyBeforeShortcuts(const QKeyEvent& event);

}  // namespace zel
