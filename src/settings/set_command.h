#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings_record.h"

namespace zel {

// The words of a SET text, one at a time: leading blanks skipped, a word ends at a blank, a
// comma or a semicolon (the separator is dropped), letters in upper case, at most kMaxWord
// characters (the rest of a longer word is the next word).
class SetWordReader {
 public:
  static constexpr std::size_t kMaxWord = 80;

  explicit SetWordReader(std::string_view text) : text_(text) {}
  // The next word; nullopt when none is left. keepCase: as written (a name).
  std::optional<std::string> Next(bool keepCase = false);
  // The next word without taking it.
  std::optional<std::string> Peek() const;

 private:
  std::string text_;
  std::size_t pos_ = 0;
};

// The option letters of the command: T makes every switch word true, F false.
struct SetOptions {
  bool allOn = false;
  bool allOff = false;
};

// The switches SET keeps that nothing else reads: the five font styles and the speed switch.
struct SetOnlySwitches {
  bool italic = false;
  bool outline = false;
  bool shadow = false;
  bool condensed = false;
  bool extended = false;
  bool normalSpeed = true;  // "FULLSPEED" off, "NORMALSPEED" on
  friend bool operator==(const SetOnlySwitches&, const SetOnlySwitches&) = default;
};

// What a SET command does besides the pending values.
struct SetAction {
  enum class Kind { BlockState, ScreenTable, PrinterTable };
  Kind kind = Kind::BlockState;
  int blockState = 0;  // BlockState
  std::string name;    // a table's name as written
  friend bool operator==(const SetAction&, const SetAction&) = default;
};

struct SetOutcome {
  SettingsRecord pending;          // the settings as the command leaves them
  std::vector<SetAction> actions;  // in the order of their words
  // Words a host may not give (the line elsewhere: "COM1".."COM4"): read, and left without
  // effect.
  std::vector<std::string> refused;
};

// Reads a SET text over the settings before the command: each word of the vocabulary, in its
// order, changes the pending copy or adds an action; other words are ignored. The pending
// values are then held to their ranges (margins from 0, lines from 1, columns 1..255, the size
// of the command before it when lines x columns reach 32768, the font size 1..24).
// fromHost: the words that would move the line elsewhere are refused.
SetOutcome ReadSetCommand(std::string_view text, SetOptions options, const SettingsRecord& before,
                          SetOnlySwitches& switches, bool fromHost = false);

// The SET words of the settings table and of the SET command itself, in the order they are
// compared ("|" between words of one meaning).
std::vector<std::string_view> SetVocabulary();

}  // namespace zel
