#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zel {

class ScreenBuffer;

// The fields of a VIP form as the screen holds them. A field is a run of unprotected cells
// on one line that all have the dim bit of its first cell; the transmit lets a field that
// runs to the last column go on at column 1 of the next line.
namespace vip_fields {

struct Cell {
  int column = 1;
  int line = 1;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// a comes before b in reading order.
inline bool Before(const Cell& a, const Cell& b) {
  return a.line < b.line || (a.line == b.line && a.column < b.column);
}

bool Unprotected(const ScreenBuffer& screen, int column, int line);
bool Dim(const ScreenBuffer& screen, int column, int line);

// A field's cells on one line, first..last.
struct LineField {
  int line = 1;
  int first = 1;
  int last = 1;
  int Length() const { return last - first + 1; }
};
// The field that holds the cell; nullopt when the cell is protected.
std::optional<LineField> FieldAt(const ScreenBuffer& screen, int column, int line);
// The run of a field from the cell to the field's end; nullopt when the cell is protected.
std::optional<LineField> FieldFrom(const ScreenBuffer& screen, int column, int line);
int TrailingBlanks(const ScreenBuffer& screen, const LineField& field);

// One field of a transmit range, its text read across line ends.
struct RangeField {
  Cell first;
  std::string text;  // every cell of it, trailing blanks included
  bool dim = false;
  int TrailingBlanks() const;
};

// The fields of a range of cells in reading order (first and last included): a field
// starts at an unprotected cell and goes on over unprotected cells with its first cell's dim
// bit, from the last column to column 1 of the next line, up to the end of the range.
class RangeFields {
 public:
  RangeFields(const ScreenBuffer& screen, Cell first, Cell last)
      : screen_(screen), at_(first), last_(last), done_(Before(last, first)) {}
  std::optional<RangeField> Next();

 private:
  // Moves to the next cell of the range; false past its end.
  bool Step();

  const ScreenBuffer& screen_;
  Cell at_;
  Cell last_;
  bool done_;
};

// Writes bytes from (first, line) on within the line, each cell keeping its own attribute;
// the cursor and the current attribute are kept.
void RewriteCells(ScreenBuffer& screen, int line, int first, const std::uint8_t* bytes, int count);

}  // namespace vip_fields
}  // namespace zel
