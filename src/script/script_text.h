#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zel {

struct DateTime;

// "§" in Windows-1252: ends an argument list; the rest of the line is ignored.
inline constexpr char kSectionSign = '\xA7';
// "|": separates commands on one line.
inline constexpr char kCommandSeparator = '|';

// The next token of a script line, removed from `line` together with what ends it.
// Tabs count as blanks and leading blanks are skipped. A token is a word up to the next
// blank, or a text in double quotes or apostrophes up to the same quote again. It ends early,
// without consuming it, before a "§"; a "§" met first gives the empty token and is removed.
// A "|" ends the token and the line: the text after it goes to `rest` (for the immediate
// queue) and `line` is emptied. The empty token also marks the end of the line.
std::string NextToken(std::string& line, std::string& rest);

// What the "&" references of a line resolve to.
class ReferenceLookup {
 public:
  virtual ~ReferenceLookup() = default;
  // The value of a single digit "0".."9" or of a name in upper case (letters a-z raised);
  // nullopt when it names nothing.
  virtual std::optional<std::string> ReferenceValue(std::string_view name) const = 0;
};

// A value's references are substituted in turn, so a variable whose value names itself would
// grow the line for ever. One line therefore gets at most kMaxReplacements references
// replaced by values; any "&" left after that stays as written. While substituting, the line
// is kept to kMaxWorkingLine characters, and the result to kMaxSubstitutedLine, the length of
// an action line.
inline constexpr int kMaxReplacements = 100;
inline constexpr std::size_t kMaxWorkingLine = 1024;
inline constexpr std::size_t kMaxSubstitutedLine = 255;
inline constexpr std::size_t kMaxReferenceName = 80;
inline constexpr std::size_t kMaxIndexText = 16;

// Replaces the "&" references of a line, always the first "&" left: "&" and a digit, "&&"
// (one "&" that is kept as it is), or "&" and a name of letters, digits, "_" and the letters
// Å å Ä ä Ö ö, optionally followed by an index part "[a,b]" (a third index is ignored) that
// cuts the value to b characters (255 when missing or 0) from character a (1 when missing or
// 0). A reference that resolves to nothing loses its "&" and leaves the name as plain text.
std::string SubstituteReferences(std::string_view line, const ReferenceLookup& lookup);

// The date and time references: DATE "yyyy-mm-dd", TIME "hh:mm.ss", YEAR or YYYY, YY, MONTH
// or MO, DAY or DD, HOUR or HH, MIN or MI, SEC or SS. nullopt for any other name.
std::optional<std::string> DateTimePart(std::string_view name, const DateTime& now);


}  // namespace zel
