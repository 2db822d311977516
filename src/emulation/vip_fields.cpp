/*
 * Reads a form's fields straight from the attributes in the screen buffer, keeping no copy, so a
 * result describes the screen only as it was when asked. FieldAt widens from one cell in both
 * directions within its line, while RangeFields walks forward once and carries a field over line
 * ends. RewriteCells is the one function here that changes the screen.
 */
#include "emulation/vip_fields.h"

#include <algorithm>

#include "terminal/screen_buffer.h"

namespace zel::vip_fields {
namespace {

constexpr std::uint8_t kBlank = 0x20;

// The dim bit that decides where a field ends (0x80; 0x02 is the blink rendition).
constexpr std::uint8_t kFieldDim = kAttrDim2;

}  // namespace

bool Unprotected(const ScreenBuffer& screen, int column, int line) {
  return (screen.GetCellAttr(column, line) & kAttrUnprotected) != 0;
}

bool Dim(const ScreenBuffer& screen, int column, int line) {
  return (screen.GetCellAttr(column, line) & kFieldDim) != 0;
}

// With columns 5 to 9 unprotected and only 8 and 9 dim, column 6 gives 5..7 and column 8 gives
// 8..9.
std::optional<LineField> FieldAt(const ScreenBuffer& screen, int column, int line) {
  if (!Unprotected(screen, column, line)) return std::nullopt;
  const bool dim = Dim(screen, column, line);
  LineField field{line, column, column};
  // The field's first cell: its left neighbour is protected or has the other dim bit.
  while (field.first > 1 && Unprotected(screen, field.first - 1, line) &&
         Dim(screen, field.first - 1, line) == dim) {
    --field.first;
  }
  const int columns = screen.TerminalColumns();
  while (field.last < columns && Unprotected(screen, field.last + 1, line) &&
         Dim(screen, field.last + 1, line) == dim) {
    ++field.last;
  }
  return field;
}

std::optional<LineField> FieldFrom(const ScreenBuffer& screen, int column, int line) {
  std::optional<LineField> field = FieldAt(screen, column, line);
  if (field) field->first = column;
  return field;
}

// Counts back from the field's end, so a field of blanks gives its full length.
int TrailingBlanks(const ScreenBuffer& screen, const LineField& field) {
  int blanks = 0;
  for (int column = field.last; column >= field.first; --column) {
    if (screen.GetCellChar(column, field.line) != kBlank) break;
    ++blanks;
  }
  return blanks;
}

int RangeField::TrailingBlanks() const {
  // "AB  " keeps index 1, giving 4 - 1 - 1 = 2; text without a non-blank counts whole.
  const std::size_t kept = text.find_last_not_of(' ');
  return static_cast<int>(kept == std::string::npos ? text.size() : text.size() - kept - 1);
}

bool RangeFields::Step() {
  // Tested before moving, so the last cell is still visited and at_ never leaves the range.
  if (at_ == last_) {
    done_ = true;
    return false;
  }
  if (++at_.column > screen_.TerminalColumns()) {
    at_.column = 1;
    ++at_.line;
  }
  return true;
}

std::optional<RangeField> RangeFields::Next() {
  while (!done_ && !Unprotected(screen_, at_.column, at_.line)) Step();
  if (done_) return std::nullopt;
  RangeField field;
  field.first = at_;
  field.dim = Dim(screen_, at_.column, at_.line);
  // Step comes first in the condition, so nothing is read past the range. The cell that ends this
  // field stays in at_, where the next call may start a field at once.
  do {
    field.text.push_back(static_cast<char>(screen_.GetCellChar(at_.column, at_.line)));
  } while (Step() && Unprotected(screen_, at_.column, at_.line) &&
           Dim(screen_, at_.column, at_.line) == field.dim);
  return field;
}

void RewriteCells(ScreenBuffer& screen, int line, int first, const std::uint8_t* bytes, int count) {
  const int cursorColumn = screen.WhereX();
  const int cursorLine = screen.WhereY();
  const std::uint8_t currentAttr = screen.CurrentAttr();
  // Clips at the line's end: from column 78 of 80, at most 3 cells are written.
  count = std::min(count, screen.TerminalColumns() - first + 1);
  // One write for each run of cells that share an attribute.
  for (int done = 0; done < count;) {
    const std::uint8_t attr = screen.GetCellAttr(first + done, line);
    int run = 1;
    while (done + run < count && screen.GetCellAttr(first + done + run, line) == attr) ++run;
    screen.GotoXY(first + done, line);
    screen.SetCurrentAttr(attr);
    screen.WriteInLine(bytes + done, run);
    done += run;
  }
  screen.SetCurrentAttr(currentAttr);
  screen.GotoXY(cursorColumn, cursorLine);
}

}  // namespace zel::vip_fields
