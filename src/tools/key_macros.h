#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "emulation/status_line.h"
#include "script/action_links.h"

namespace zel {

class ScreenBuffer;
class StatusLine;
class TerminalWindow;
class WindowSystem;

// What the keyboard macros use of the program: the pending keys they fill, the status line
// they ask on, the key they read, the beeps.
struct KeyMacrosParts {
  ScreenBuffer& screen;
  TerminalWindow& window;
  WindowSystem& windows;
  std::string& pendingKeys;
  StatusLine& statusLine;
};

// Keyboard macros: the keys the main cycle takes are recorded while recording is on, saved
// under a key the user hits (a small keys file named after the key), and a keys file played
// becomes the pending keys, which the main cycle types as if they came from the keyboard.
//
// The keys file's first line is the macro, byte for byte (its leading blanks are keys too);
// a CR is stored as 0xEA, so that the file's line end is not a key. Any text file serves.
class KeyMacros final : public ActionMacros, public StatusMacrosView {
 public:
  static constexpr std::size_t kMaxMacro = 255;
  static constexpr std::size_t kMaxName = 40;
  static constexpr std::size_t kMaxFileName = 80;
  static constexpr const char* kDefaultPrefix = "ZELMacr";
  static constexpr std::uint8_t kStoredCr = 0xEA;
  static constexpr const char* kEscText = "ESC to exit";
  static constexpr const char* kSavePrompt = "Hit save key for macro: ";
  static constexpr const char* kReadPrompt = "Hit macro key to read : ";

  explicit KeyMacros(const KeyMacrosParts& parts) : p_(parts) {}

  // Start of a session: nothing recorded, the pending keys empty.
  void Reset();

  // --- recording (menu 154, 155; the main cycle hands every key it takes)
  void RecordOn();
  // Ends recording; every key recorded is kept.
  void RecordOff();
  void RecordKey(std::uint8_t key);
  bool Recording() const { return recording_; }
  const std::string& MacroText() const { return macroText_; }

  // --- saving and playing (menu 156, 157)
  // Nothing when nothing was recorded; else asks for the key and writes the macro under it.
  void SaveMacro();
  void ExecuteMacro();
  // The prompt on the status line and the key read; the keys file of the key becomes
  // KeysFileName. False when the user left with the Esc key or the window closed.
  bool AskMacroKey(bool saving);
  // The keys file of a key code: the prefix, the character and ".mac" for a printable
  // character (33..126); otherwise the prefix, "." and the code in three places, blank-padded.
  std::string MacroFileName(std::uint8_t key) const;
  // PendingKeys becomes the first line of the keys file (at most 255 bytes), or a double beep
  // when it cannot be read.
  void PlayKeysFile();

  std::string keysFileName;  // KeysFileName, at most 40 characters
  const std::string& Prefix() const { return prefix_; }

  // ActionMacros: %MX, %M and the command line's MACROINIT.
  void SetMacroPrefix(const std::string& name) override;
  void PlayKeysFile(const std::string& name) override;
  // The keyboard mapping's unmapped keys: the keys file of the code.
  void PlayKeyMacro(std::uint8_t code);
  // An Alt letter's keys file, the letter as given or in the other case (a file saved under
  // "a" plays with Alt+A); false, and nothing played, when neither file exists.
  bool PlayAltMacro(std::uint8_t letter);
  // StatusMacrosView
  bool MacroRecording() const override { return recording_; }
  bool PendingKeysWaiting() const override { return !p_.pendingKeys.empty(); }

 private:
  void Refresh();

  KeyMacrosParts p_;
  bool recording_ = false;
  std::string macroText_;
  std::string prefix_ = kDefaultPrefix;
};

}  // namespace zel
