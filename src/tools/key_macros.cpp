#include "tools/key_macros.h"

#include <algorithm>
#include <cstdio>

#include "emulation/status_line.h"
#include "terminal/file_names.h"
#include "terminal/screen_buffer.h"
#include "terminal/terminal_window.h"
#include "terminal/text_helpers.h"
#include "terminal/text_source.h"
#include "tools/raw_lines.h"

namespace zel {
namespace {

constexpr std::uint8_t kEsc = 27;
constexpr std::uint8_t kCr = 13;
// In the key buffer: the code after ESC of the Esc key itself, and of an Alt letter.
constexpr std::uint8_t kEscKeyCode = 27;
constexpr std::uint8_t kAltLetterCode = 255;
constexpr std::uint8_t kFirstNamedKey = 33;
constexpr std::uint8_t kLastNamedKey = 126;

std::uint8_t OtherCase(std::uint8_t letter) {
  if (letter >= 'a' && letter <= 'z') return static_cast<std::uint8_t>(letter - 32);
  if (letter >= 'A' && letter <= 'Z') return static_cast<std::uint8_t>(letter + 32);
  return letter;
}

}  // namespace

void KeyMacros::Reset() {
  recording_ = false;
  macroText_.clear();
  p_.pendingKeys.clear();
}

void KeyMacros::Refresh() { p_.statusLine.MarkStatusLine(); }

void KeyMacros::RecordOn() {
  recording_ = true;
  macroText_.clear();
  Refresh();
}

void KeyMacros::RecordOff() {
  // Every key recorded stays: the keys that choose the menu item go to the menu, never to the
  // key buffer (taking two off would lose the user's last two keys).
  recording_ = false;
  Refresh();
}

void KeyMacros::RecordKey(std::uint8_t key) {
  if (!recording_ || macroText_.size() >= kMaxMacro) return;
  macroText_.push_back(static_cast<char>(key == kCr ? kStoredCr : key));
}

std::string KeyMacros::MacroFileName(std::uint8_t key) const {
  std::string name = prefix_;
  if (key >= kFirstNamedKey && key <= kLastNamedKey) {
    name += static_cast<char>(key);
    name += ".mac";
  } else {
    char code[8];
    std::snprintf(code, sizeof code, ".%3u", static_cast<unsigned>(key));
    name += code;
  }
  return Clipped(name, kMaxFileName);
}

bool KeyMacros::AskMacroKey(bool saving) {
  ScreenBuffer& screen = p_.screen;
  const int column = screen.WhereX();
  const int line = screen.WhereY();
  screen.GotoXY(2, screen.StatusLine());
  const std::string prompt = std::string(kEscText) + (saving ? kSavePrompt : kReadPrompt);
  // Within the status line: a write past its end would wrap into the terminal lines.
  const int room = std::max(screen.TerminalColumns() - 2, 0);
  screen.WriteInLine(reinterpret_cast<const std::uint8_t*>(prompt.data()),
                     std::min(static_cast<int>(prompt.size()), room));
  screen.ClearToEndOfLine();
  std::uint8_t key = p_.window.ReadKey();
  bool chosen = key != 0;
  if (key == kEsc) {
    // A special key: its code follows. The Esc key itself leaves, as the prompt says; an Alt
    // letter is the letter.
    key = p_.window.KeyAvailable() ? p_.window.ReadKey() : kEscKeyCode;
    if (key == kAltLetterCode) key = p_.window.KeyAvailable() ? p_.window.ReadKey() : 0;
    chosen = key != kEscKeyCode && key != 0;
  }
  if (chosen) keysFileName = Clipped(MacroFileName(key), kMaxName);
  screen.GotoXY(column, line);
  Refresh();
  return chosen;
}

void KeyMacros::SaveMacro() {
  if (macroText_.empty()) return;
  recording_ = false;
  Refresh();
  if (!AskMacroKey(true)) return;
  TextSource file;
  if (CreateTextFile(keysFileName, file) != 0 || WriteLine(file, macroText_) != 0) {
    DoubleBeep(p_.windows);
  }
  CloseTextSource(file);
}

void KeyMacros::ExecuteMacro() {
  recording_ = false;
  if (AskMacroKey(false)) PlayKeysFile();
  Refresh();
}

void KeyMacros::PlayKeysFile() {
  p_.pendingKeys.clear();
  // The line as it stands: leading blanks are keys too.
  const std::optional<std::string> keys = ReadFirstLine(keysFileName, kMaxMacro);
  if (!keys) {
    DoubleBeep(p_.windows);
    return;
  }
  p_.pendingKeys = *keys;
  Refresh();
}

void KeyMacros::SetMacroPrefix(const std::string& name) { prefix_ = Clipped(name, kMaxName); }

void KeyMacros::PlayKeysFile(const std::string& name) {
  keysFileName = Clipped(name, kMaxName);
  PlayKeysFile();
}

void KeyMacros::PlayKeyMacro(std::uint8_t code) {
  keysFileName = Clipped(MacroFileName(code), kMaxName);
  PlayKeysFile();
}

bool KeyMacros::PlayAltMacro(std::uint8_t letter) {
  for (const std::uint8_t key : {letter, OtherCase(letter)}) {
    const std::string name = Clipped(MacroFileName(key), kMaxName);
    if (ReadFirstLine(name, 0)) {
      keysFileName = name;
      PlayKeysFile();
      return true;
    }
  }
  return false;
}

}  // namespace zel
