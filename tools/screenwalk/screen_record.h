#pragma once
// What a terminal showed at one point of a walk, in a form that two terminals can be
// compared by and that a person can read: the text of every line (Unicode), the renditions
// of its cells, the line's size (DEC double width and height), the cursor as the terminal
// itself reports it, and whether the screen is light or dark.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zel::screenwalk {

// Cell renditions, as a hex digit in the record.
enum Rendition : std::uint8_t {
  kBold = 0x1,
  kUnderline = 0x2,
  kBlink = 0x4,
  kReverse = 0x8,
};

enum class LineSize : char {
  Single = '-',
  DoubleWidth = 'w',
  DoubleTop = 't',
  DoubleBottom = 'b',
};

struct ScreenRow {
  std::u32string text;                 // one character per cell, trailing blanks dropped
  std::vector<std::uint8_t> renditions;  // per cell of `text`, and blank cells beyond it
  LineSize size = LineSize::Single;
};

struct ScreenRecord {
  std::string name;
  std::string title;
  std::vector<ScreenRow> rows;
  int cursorLine = 0;  // 0: not asked, or no answer
  int cursorColumn = 0;
  char background = '?';  // 'd' dark, 'l' light, '?' not looked at

  // Drops trailing blanks and trailing cells without a rendition, and the cells a double
  // width line cannot show (beyond half the columns).
  void Normalise(int columns);
};

// One record as text: a header line, the lines of text prefixed by "|", then the renditions
// and line sizes of the lines that have any.
std::string FormatRecord(const ScreenRecord& record);
// The records of a file written by FormatRecord (one after another); lines starting with "#"
// are comments.
std::vector<ScreenRecord> ParseRecords(std::string_view text);
// What differs, one line each; empty when the records show the same.
std::vector<std::string> Differences(const ScreenRecord& expected, const ScreenRecord& actual);

std::string ToUtf8(std::u32string_view text);
std::u32string FromUtf8(std::string_view text);

}  // namespace zel::screenwalk
