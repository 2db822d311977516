#include "settings/set_command.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

#include "comm/serial_line.h"
#include "emulation/emulation.h"
#include "settings/settings_table.h"
#include "terminal/text_helpers.h"

namespace zel {

namespace {

bool IsSeparator(char c) { return c == ' ' || c == ',' || c == ';'; }

constexpr int kMaxCells = 32768;
constexpr int kMaxColumns = 255;
constexpr int kMaxPoints = 24;

// The words SET knows beyond the settings table: they act on no setting of the file.
constexpr std::string_view kFontStyleWords[] = {"N|NORMAL", "I|ITALIC", "O|OUTLINE",
                                                "S|SHADOW", "C|CONDENSE|CONDENSED",
                                                "E|EXTEND|EXTENDED"};
constexpr std::string_view kSpeedWords = "FULLSPEED|NORMALSPEED";
constexpr std::string_view kTermModeWord = "TERMMODE";
constexpr std::string_view kTermModes = "CHAR|BLOCK|FORM|TEXT";
constexpr int kBlockStateOfMode[] = {block_states::kChar, block_states::kBlck,
                                     block_states::kForm, block_states::kText};

bool IsRateWord(const std::string& word) {
  return word.size() >= 4 && word.compare(word.size() - 3, 3, "BPS") == 0;
}

class SetReader {
 public:
  SetReader(std::string_view text, SetOptions options, const SettingsRecord& before,
            SetOnlySwitches& switches, bool fromHost)
      : words_(text), options_(options), before_(before), switches_(switches),
        fromHost_(fromHost) {
    outcome_.pending = before;
  }

  SetOutcome Run() {
    while (std::optional<std::string> word = words_.Next()) Word(*word);
    Hold();
    return std::move(outcome_);
  }

 private:
  // A switch value: the option letters, else the next word.
  bool SwitchValue(bool current) {
    if (options_.allOn) return true;
    if (options_.allOff) return false;
    std::optional<std::string> next = words_.Peek();
    while (next && (*next == "TO" || *next == "AS")) {
      words_.Next();
      next = words_.Peek();
    }
    if (!next || *next == "ON" || *next == "TRUE") {
      if (next) words_.Next();
      return true;
    }
    if (*next == "OFF" || *next == "FALSE") {
      words_.Next();
      return false;
    }
    if (*next == "FLIP" || *next == "NOT" || *next == "TOGGLE") {
      words_.Next();
      return !current;
    }
    return current;  // the word is the next keyword
  }

  // A number value: n replaces, +n and -n count from base.
  int NumberValue(int base) {
    const std::string word = words_.Next().value_or("");
    if (!word.empty() && (word[0] == '+' || word[0] == '-')) {
      const long long n = TextToNumber(word.substr(1));
      const long long value = word[0] == '+' ? base + n : base - n;
      return static_cast<int>(std::clamp<long long>(value, -kMaxCells, kMaxCells));
    }
    return TextToNumber(word);
  }

  void Word(const std::string& word) {
    for (const SettingRow& row : SettingsTable()) {
      for (const SetWord& setWord : row.setWords) {
        if (Matches(setWord, word)) return Act(setWord, word);
      }
    }
    OwnWord(word);
  }

  static bool Matches(const SetWord& setWord, const std::string& word) {
    if (setWord.kind == SetKind::Rate) return IsRateWord(word);
    return ListIndex(setWord.words, word) >= 0;
  }

  void Act(const SetWord& setWord, const std::string& word) {
    SettingsRecord& pending = outcome_.pending;
    const SettingField& field = setWord.field;
    switch (setWord.kind) {
      case SetKind::Fixed:
        if (fromHost_ && IsPortWord(word)) {
          outcome_.refused.push_back(word);
          return;
        }
        field.set(pending, setWord.value);
        return;
      case SetKind::Switch:
        field.set(pending, SwitchValue(field.get(pending) != 0) ? 1 : 0);
        return;
      case SetKind::Number:
        field.set(pending,
                  NumberValue(setWord.fromPending ? field.get(pending) : field.get(before_)));
        return;
      case SetKind::Rate: {
        const long long rate = TextToNumber(word.substr(0, word.size() - 3));
        const auto bitRate = static_cast<std::uint32_t>(std::clamp<long long>(rate, 0, 0x7FFFFFFF));
        field.set(pending, static_cast<int>(LineSpeedOfRate(bitRate)));
        return;
      }
      case SetKind::Word: {
        // A table's name keeps its case: it may be a file's.
        const std::string name = words_.Next(true).value_or("");
        if (name.empty()) return;
        const bool screen = ListIndex(setWord.words, "LA") >= 0;
        outcome_.actions.push_back(
            {screen ? SetAction::Kind::ScreenTable : SetAction::Kind::PrinterTable, 0, name});
        return;
      }
    }
  }

  static bool IsPortWord(const std::string& word) {
    return word.size() == 4 && word.compare(0, 3, "COM") == 0;
  }

  // The words that change no setting of the file.
  void OwnWord(const std::string& word) {
    const int style = FontStyle(word);
    if (style == 0) {
      switches_ = {false, false, false, false, false, switches_.normalSpeed};
    } else if (style > 0) {
      FontStyleSwitch(style);
    } else if (const int speed = ListIndex(kSpeedWords, word); speed >= 0) {
      switches_.normalSpeed = speed == 1;
    } else if (word == kTermModeWord) {
      const int mode = ListIndex(kTermModes, words_.Next().value_or(""));
      if (mode >= 0) {
        outcome_.actions.push_back(
            {SetAction::Kind::BlockState, kBlockStateOfMode[static_cast<std::size_t>(mode)], {}});
      }
    }
    // Any other word is ignored, and the rest of the line still read.
  }

  static int FontStyle(const std::string& word) {
    for (std::size_t i = 0; i < std::size(kFontStyleWords); ++i) {
      if (ListIndex(kFontStyleWords[i], word) >= 0) return static_cast<int>(i);
    }
    return -1;
  }

  void FontStyleSwitch(int style) {
    bool* const targets[] = {nullptr, &switches_.italic, &switches_.outline, &switches_.shadow,
                             &switches_.condensed, &switches_.extended};
    bool& target = *targets[style];
    target = SwitchValue(target);
    // Condensed and extended exclude each other.
    if (target && style == 4) switches_.extended = false;
    if (target && style == 5) switches_.condensed = false;
  }

  // Only what the command changed is held: a setting it left alone stays as it is.
  void Hold() {
    SettingsRecord& p = outcome_.pending;
    for (const auto member : {&SettingsMargins::top, &SettingsMargins::left,
                              &SettingsMargins::right, &SettingsMargins::bottom}) {
      if (p.margins.*member != before_.margins.*member) {
        p.margins.*member = std::max(p.margins.*member, 0);
      }
    }
    if (p.terminalLines != before_.terminalLines ||
        p.terminalColumns != before_.terminalColumns) {
      p.terminalLines = std::max(p.terminalLines, 1);
      p.terminalColumns = std::clamp(p.terminalColumns, 1, kMaxColumns);
      if (static_cast<long long>(p.terminalLines) * p.terminalColumns >= kMaxCells) {
        p.terminalLines = before_.terminalLines;
        p.terminalColumns = before_.terminalColumns;
      }
    }
    if (p.fontPoints != before_.fontPoints) p.fontPoints = std::clamp(p.fontPoints, 1, kMaxPoints);
  }

  SetWordReader words_;
  SetOptions options_;
  const SettingsRecord& before_;
  SetOnlySwitches& switches_;
  bool fromHost_;
  SetOutcome outcome_;
};

}  // namespace

std::optional<std::string> SetWordReader::Next(bool keepCase) {
  while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  if (pos_ >= text_.size()) return std::nullopt;
  std::string word;
  while (pos_ < text_.size() && !IsSeparator(text_[pos_]) && word.size() < kMaxWord) {
    const auto c = static_cast<unsigned char>(text_[pos_]);
    word.push_back(keepCase ? static_cast<char>(c) : static_cast<char>(std::toupper(c)));
    ++pos_;
  }
  if (pos_ < text_.size() && IsSeparator(text_[pos_])) ++pos_;
  return word;
}

std::optional<std::string> SetWordReader::Peek() const {
  SetWordReader copy = *this;
  return copy.Next();
}

SetOutcome ReadSetCommand(std::string_view text, SetOptions options, const SettingsRecord& before,
                          SetOnlySwitches& switches, bool fromHost) {
  return SetReader(text, options, before, switches, fromHost).Run();
}

std::vector<std::string_view> SetVocabulary() {
  std::vector<std::string_view> words;
  for (const SettingRow& row : SettingsTable()) {
    for (const SetWord& setWord : row.setWords) words.push_back(setWord.words);
  }
  for (const std::string_view style : kFontStyleWords) words.push_back(style);
  words.push_back(kSpeedWords);
  words.push_back(kTermModeWord);
  return words;
}

}  // namespace zel
