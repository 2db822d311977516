#include "script/script_text.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "terminal/text_helpers.h"

namespace zel {
namespace {

constexpr char kReferenceMark = '&';

bool IsNameChar(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
         b == '_' || b == 0xC5 || b == 0xE5 || b == 0xC4 || b == 0xE4 || b == 0xD6 || b == 0xF6;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One reference at an "&": what it names and how many characters it covers.
struct Reference {
  enum class Kind { Digit, Ampersand, Name };
  Kind kind = Kind::Name;
  std::string name;         // the digit or the name as written; empty: nothing follows
  std::size_t length = 1;  // the "&", the name and the index part
  bool indexed = false;
  int from = 0;   // index a
  int count = 0;  // index b
};

// The index part "[a,b,c]" at `pos` of the text after the "&": fills in the index and
// gives the offset after its "]"; npos when there is none (the "[" is then plain text).
std::size_t ParseIndex(std::string_view after, std::size_t pos, Reference& ref) {
  if (pos >= after.size() || after[pos] != '[') return std::string_view::npos;
  std::array<std::string, 3> fields;
  std::size_t field = 0;
  for (std::size_t i = pos + 1; i < after.size(); ++i) {
    const char c = after[i];
    if (c == ']') {
      ref.indexed = true;
      ref.from = TextToNumber(fields[0]);
      ref.count = TextToNumber(fields[1]);
      return i + 1;
    }
    if (c == ',') {
      if (++field >= fields.size()) break;
      continue;
    }
    if (fields[field].size() >= kMaxIndexText) break;
    fields[field] += c;
  }
  return std::string_view::npos;
}

// The reference whose "&" stands at `at`.
Reference ParseReference(std::string_view line, std::size_t at) {
  Reference ref;
  const std::string_view after = line.substr(at + 1);
  if (!after.empty() && IsDigit(after[0])) {
    ref.kind = Reference::Kind::Digit;
    ref.name = std::string(1, after[0]);
    ref.length = 2;
    return ref;
  }
  if (!after.empty() && after[0] == kReferenceMark) {
    ref.kind = Reference::Kind::Ampersand;
    ref.length = 2;
    return ref;
  }
  std::size_t end = 0;
  while (end < after.size() && end < kMaxReferenceName && IsNameChar(after[end])) ++end;
  ref.name = std::string(after.substr(0, end));
  ref.length = end + 1;
  if (ref.name.empty()) return ref;
  const std::size_t indexEnd = ParseIndex(after, end, ref);
  if (indexEnd != std::string_view::npos) ref.length = indexEnd + 1;
  return ref;
}

// The value cut by an index part: count characters (255 for 0) from character `from` (1 for 0).
std::string CutByIndex(const std::string& value, int from, int count) {
  const std::size_t start = static_cast<std::size_t>(from < 1 ? 1 : from) - 1;
  const std::size_t length = static_cast<std::size_t>(count < 1 ? 255 : count);
  return start < value.size() ? value.substr(start, length) : std::string();
}

std::string TwoDigits(int n) {
  std::array<char, 16> text{};
  std::snprintf(text.data(), text.size(), "%02d", n);
  return text.data();
}

std::string FourDigits(int n) {
  std::array<char, 16> text{};
  std::snprintf(text.data(), text.size(), "%04d", n);
  return text.data();
}


}  // namespace

std::string NextToken(std::string& line, std::string& rest) {
  std::replace(line.begin(), line.end(), '\t', ' ');
  const std::size_t start = line.find_first_not_of(' ');
  if (start == std::string::npos) {
    line.clear();
    return {};
  }
  auto splitAtBar = [&](std::size_t bar) {
    rest = line.substr(bar + 1);
    line.clear();
  };
  const char first = line[start];
  if (first == kCommandSeparator) {
    splitAtBar(start);
    return {};
  }
  if (first == kSectionSign) {
    line.erase(0, start + 1);
    return {};
  }
  const bool quoted = first == '"' || first == '\'';
  std::string token;
  for (std::size_t i = quoted ? start + 1 : start; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted ? c == first : c == ' ') {
      line.erase(0, i + 1);
      return token;
    }
    if (c == kSectionSign) {
      line.erase(0, i);
      return token;
    }
    if (c == kCommandSeparator) {
      splitAtBar(i);
      return token;
    }
    token += c;
  }
  line.clear();
  return token;
}

std::string SubstituteReferences(std::string_view input, const ReferenceLookup& lookup) {
  std::string line(input.substr(0, kMaxWorkingLine));
  int replacements = 0;
  // Everything before `pos` holds no "&" that is still to be treated, so searching on from
  // there is the same as searching from the start of the line again.
  std::size_t pos = 0;
  while ((pos = line.find(kReferenceMark, pos)) != std::string::npos) {
    const Reference ref = ParseReference(line, pos);
    if (ref.kind == Reference::Kind::Ampersand) {
      line.erase(pos, 1);
      ++pos;  // the "&" left is plain text
      continue;
    }
    if (replacements >= kMaxReplacements) break;
    const std::optional<std::string> value =
        ref.name.empty() ? std::nullopt : lookup.ReferenceValue(UpperCase(ref.name));
    if (!value) {
      line.erase(pos, 1);  // the name stays as plain text
      continue;
    }
    ++replacements;
    const std::string text = ref.indexed ? CutByIndex(*value, ref.from, ref.count) : *value;
    line.replace(pos, ref.length, text);
    if (line.size() > kMaxWorkingLine) line.resize(kMaxWorkingLine);
  }
  if (line.size() > kMaxSubstitutedLine) line.resize(kMaxSubstitutedLine);
  return line;
}

std::optional<std::string> DateTimePart(std::string_view name, const DateTime& now) {
  const std::string date =
      FourDigits(now.year) + "-" + TwoDigits(now.month) + "-" + TwoDigits(now.day);
  if (name == "DATE") return date;
  if (name == "TIME") {
    return TwoDigits(now.hour) + ":" + TwoDigits(now.minute) + "." + TwoDigits(now.second);
  }
  if (name == "YEAR" || name == "YYYY") return date.substr(0, 4);
  if (name == "YY") return date.substr(2, 2);
  if (name == "MONTH" || name == "MO") return TwoDigits(now.month);
  if (name == "DAY" || name == "DD") return TwoDigits(now.day);
  if (name == "HOUR" || name == "HH") return TwoDigits(now.hour);
  if (name == "MIN" || name == "MI") return TwoDigits(now.minute);
  if (name == "SEC" || name == "SS") return TwoDigits(now.second);
  return std::nullopt;
}

}  // namespace zel
