/*
 * Turns screen records into text and back, trims rows to what they can show, and lists where two
 * records differ. FormatRecord and ParseRecords share one line layout, so a change to a keyword, a
 * digit or the order of blocks must be made in both. Rows are UTF-32 in memory and UTF-8 in the
 * text, with ToUtf8 and FromUtf8 at the border. Row numbers count from 1 in the text and from 0 in
 * the vectors. Differences compares rows exactly as they stand, so trailing blanks count unless
 * Normalise has run first.
 */
#include "screen_record.h"

#include "platform/windows1252.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace zel::screenwalk {

namespace {

constexpr std::string_view kHeader = "=== ";

char HexDigit(std::uint8_t value) { return "0123456789abcdef"[value & 0xF]; }

// Knows the lower-case digits that HexDigit writes; any other character gives 0, the value of a
// plain cell.
std::uint8_t HexValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
  return 0;
}

const char* BackgroundWord(char background) {
  switch (background) {
    case 'd': return "dark";
    case 'l': return "light";
    default: return "unknown";
  }
}

// One character a cell, with '.' for a plain one: the values 0, 1, 9 give ".19".
std::string Renditions(const ScreenRow& row) {
  std::string out;
  for (const std::uint8_t r : row.renditions) out += r == 0 ? '.' : HexDigit(r);
  return out;
}

// The views point into `text`, which must outlive them. A final newline adds no empty line:
// "a\nb\n" and "a\nb" both give two.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace

std::string ToUtf8(std::u32string_view text) {
  std::string out;
  for (const char32_t c : text) zel::AppendUtf8(out, c);
  return out;
}

// Expects well-formed UTF-8: the lead byte alone decides how many bytes are taken after it.
std::u32string FromUtf8(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    // The mask keeps the lead byte's payload bits. For 0xC2 0xA3, extra is 1, 0xC2 & 0x1F is 2,
    // and (2 << 6) | 0x23 gives U+00A3.
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    ++i;
    for (; extra > 0 && i < text.size(); --extra, ++i) {
      c = (c << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    }
    out += c;
  }
  return out;
}

void ScreenRecord::Normalise(int columns) {
  for (ScreenRow& row : rows) {
    // The cut comes before the trimming below, because it can leave blanks at the new end. With 80
    // columns a double-size row keeps 40 cells. Text and renditions are trimmed apart, so a
    // reversed blank at the end of a row keeps its rendition after its character is gone.
    if (row.size != LineSize::Single) {
      const std::size_t visible = static_cast<std::size_t>(columns / 2);
      if (row.text.size() > visible) row.text.resize(visible);
      if (row.renditions.size() > visible) row.renditions.resize(visible);
    }
    while (!row.text.empty() && row.text.back() == U' ') row.text.pop_back();
    while (!row.renditions.empty() && row.renditions.back() == 0) row.renditions.pop_back();
  }
}

// Every row gets a '|' line, even an empty one, because ParseRecords numbers rows by their
// position. The later blocks name their rows and can leave out those at the default. The name must
// hold no blank, as the first one starts the title.
std::string FormatRecord(const ScreenRecord& record) {
  std::ostringstream out;
  out << kHeader << record.name;
  if (!record.title.empty()) out << ' ' << record.title;
  out << "\ncursor ";
  if (record.cursorLine > 0) {
    out << record.cursorLine << ',' << record.cursorColumn;
  } else {
    out << "none";
  }
  out << " background " << BackgroundWord(record.background) << '\n';
  for (const ScreenRow& row : record.rows) out << '|' << ToUtf8(row.text) << '\n';
  // The heading waits for the first row that needs it, so a plain screen has no such block.
  bool any = false;
  for (std::size_t i = 0; i < record.rows.size(); ++i) {
    if (record.rows[i].renditions.empty()) continue;
    if (!any) out << "renditions\n";
    any = true;
    out << i + 1 << ' ' << Renditions(record.rows[i]) << '\n';
  }
  any = false;
  for (std::size_t i = 0; i < record.rows.size(); ++i) {
    if (record.rows[i].size == LineSize::Single) continue;
    if (!any) out << "sizes\n";
    any = true;
    out << i + 1 << ' ' << static_cast<char>(record.rows[i].size) << '\n';
  }
  return out.str();
}

// The '|' lines of a record must come before its renditions and sizes, since a row number beyond
// the rows read so far is skipped.
std::vector<ScreenRecord> ParseRecords(std::string_view text) {
  std::vector<ScreenRecord> records;
  enum class Block { Rows, Renditions, Sizes } block = Block::Rows;
  for (const std::string_view line : Lines(text)) {
    if (line.substr(0, kHeader.size()) == kHeader) {
      ScreenRecord record;
      const std::string_view rest = line.substr(kHeader.size());
      const std::size_t space = rest.find(' ');
      record.name = std::string(rest.substr(0, space));
      if (space != std::string_view::npos) record.title = std::string(rest.substr(space + 1));
      records.push_back(std::move(record));
      block = Block::Rows;
      continue;
    }
    // Lines before the first header have no record to go to. A screen line that begins with '#' is
    // not lost here, because its '|' comes first.
    if (records.empty() || (!line.empty() && line[0] == '#')) continue;
    ScreenRecord& record = records.back();
    if (line.substr(0, 7) == "cursor ") {
      int l = 0, c = 0;
      char word[16] = {};
      // "cursor none" matches no number, so line and column keep their 0.
      if (std::sscanf(std::string(line).c_str(), "cursor %d,%d", &l, &c) == 2) {
        record.cursorLine = l;
        record.cursorColumn = c;
      }
      const std::size_t at = line.find("background ");
      if (at != std::string_view::npos &&
          std::sscanf(std::string(line.substr(at)).c_str(), "background %15s", word) == 1) {
        record.background = word[0] == 'd' ? 'd' : word[0] == 'l' ? 'l' : '?';
      }
    } else if (line == "renditions") {
      block = Block::Renditions;
    } else if (line == "sizes") {
      block = Block::Sizes;
    } else if (block == Block::Rows && !line.empty() && line[0] == '|') {
      ScreenRow row;
      row.text = FromUtf8(line.substr(1));
      record.rows.push_back(std::move(row));
    } else if (block != Block::Rows) {
      const std::size_t space = line.find(' ');
      if (space == std::string_view::npos) continue;
      // atoi gives 0 for a word that is no number, and a negative one turns huge as size_t; the
      // range check drops both.
      const std::size_t index = static_cast<std::size_t>(std::atoi(std::string(line.substr(0, space)).c_str()));
      if (index < 1 || index > record.rows.size()) continue;
      ScreenRow& row = record.rows[index - 1];
      const std::string_view value = line.substr(space + 1);
      if (block == Block::Renditions) {
        for (const char c : value) row.renditions.push_back(c == '.' ? 0 : HexValue(c));
      } else if (!value.empty()) {
        row.size = static_cast<LineSize>(value[0]);
      }
    }
  }
  return records;
}

// Compares rows, cursor and background, but not name or title. Text and renditions entries contain
// newlines, to set the two rows one under the other.
std::vector<std::string> Differences(const ScreenRecord& expected, const ScreenRecord& actual) {
  std::vector<std::string> out;
  const std::size_t rows = std::max(expected.rows.size(), actual.rows.size());
  // Stands in for the rows the shorter record lacks, so a missing row equals an empty one of
  // single size.
  const ScreenRow blank;
  for (std::size_t i = 0; i < rows; ++i) {
    const ScreenRow& e = i < expected.rows.size() ? expected.rows[i] : blank;
    const ScreenRow& a = i < actual.rows.size() ? actual.rows[i] : blank;
    const std::string line = "line " + std::to_string(i + 1);
    if (e.text != a.text) {
      out.push_back(line + " text\n    expected |" + ToUtf8(e.text) + "\n    shown    |" +
                    ToUtf8(a.text));
    }
    if (e.renditions != a.renditions) {
      out.push_back(line + " renditions\n    expected  " + Renditions(e) + "\n    shown     " +
                    Renditions(a));
    }
    if (e.size != a.size) {
      out.push_back(line + " size: expected " + static_cast<char>(e.size) + ", shown " +
                    static_cast<char>(a.size));
    }
  }
  if (expected.cursorLine != actual.cursorLine || expected.cursorColumn != actual.cursorColumn) {
    out.push_back("cursor: expected " + std::to_string(expected.cursorLine) + "," +
                  std::to_string(expected.cursorColumn) + ", reported " +
                  std::to_string(actual.cursorLine) + "," + std::to_string(actual.cursorColumn));
  }
  if (expected.background != actual.background) {
    out.push_back(std::string("background: expected ") + BackgroundWord(expected.background) +
                  ", shown " + BackgroundWord(actual.background));
  }
  return out;
}

}  // namespace zel::screenwalk
