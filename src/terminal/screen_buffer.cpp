#include "terminal/screen_buffer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <utility>

#include "terminal/byte_runs.h"
#include "terminal/screen_history.h"

namespace zel {
namespace {

constexpr std::uint8_t kBlank = 0x20;

// Bytes WriteText stores in a cell; the others (NUL, BEL, BS, TAB, LF, VT, FF, CR) act or
// are ignored.
constexpr std::array<bool, 256> MakeStoredByteTable() {
  std::array<bool, 256> stored{};
  // The excluded bytes are 0 and 7 to 13. Bytes 1 to 6 and everything from 14 up, so also ESC
  // (27), are stored in cells as characters.
  for (int b = 0; b < 256; ++b) stored[static_cast<std::size_t>(b)] = !(b == 0 || (b >= 7 && b <= 13));
  return stored;
}
constexpr std::array<bool, 256> kStoredByte = MakeStoredByteTable();

// The glyph codes the painter stores for line graphics (a blank, corners, tees, lines, the
// cross, four scan lines, the solid cell, the edge painter's lines), as text: box pieces
// become + - |, the scan lines ~ - - _, the solid cell #.
constexpr std::string_view kGlyphStandIns = " ++++++++-|+~--_#||--";
constexpr std::uint8_t kDel = 0x7F;

}  // namespace

// Limits the terminal size so that the spare columns still fit within kMaxColumns. It also
// overwrites userColumns_, which is why SetHostColumns saves and restores that value around a
// resize.
void ScreenBuffer::SetTerminalSize(int columns, int lines) {
  terminalColumns_ = std::clamp(columns, 1, kMaxColumns - kSpareColumns);
  terminalLines_ = std::clamp(lines, 1, kMaxLines);
  userColumns_ = terminalColumns_;
}

void ScreenBuffer::Allocate() {
  bufferColumns_ = terminalColumns_ + kSpareColumns;
  bufferRows_ = terminalLines_ + kSpareRows;
  const auto cells = static_cast<std::size_t>(bufferColumns_) * static_cast<std::size_t>(bufferRows_);
  if (chars_.size() == cells && rowIndex_.size() == static_cast<std::size_t>(bufferRows_)) return;
  chars_.assign(cells, kBlank);
  attrs_.assign(cells, 0);
  colours_.assign(cells, 0);
  fields_.assign(cells, 0);
  fieldsInUse_ = false;
  lineSizes_.assign(static_cast<std::size_t>(bufferRows_), LineSize::Single);
  sizedLines_ = false;
  rowIndex_.resize(static_cast<std::size_t>(bufferRows_));
  for (int row = 0; row < bufferRows_; ++row) rowIndex_[static_cast<std::size_t>(row)] = row;
  if (unicode_) AllocateUnicodePlanes();
  cursorX_ = std::min(cursorX_, bufferColumns_ - 1);
  cursorY_ = std::min(cursorY_, bufferRows_ - 1);
}

void ScreenBuffer::Free() {
  chars_.clear();
  attrs_.clear();
  colours_.clear();
  fields_.clear();
  fieldsInUse_ = false;
  rowIndex_.clear();
  lineSizes_.clear();
  sizedLines_ = false;
  ReleaseUnicodePlanes();
  cursorX_ = 0;
  cursorY_ = 0;
  wrapPending_ = false;
}

// The limits are those of the buffer, spare columns and rows included, so a valid cell may lie
// outside the terminal area.
bool ScreenBuffer::ValidCell(int column, int line) const {
  return Allocated() && column >= 1 && column <= bufferColumns_ && line >= 1 &&
         line <= bufferRows_;
}

void ScreenBuffer::NewLine(int& spanLeft, int& spanRight) {
  // The pending span belongs to the row being left, so it is drawn before the cursor moves or the
  // rows scroll.
  DrawSpan(cursorY_, spanLeft, spanRight);
  cursorX_ = 0;
  ++cursorY_;
  if (cursorY_ >= terminalLines_) {
    // Leaving the last terminal line scrolls the whole terminal area up by one, and the cursor
    // stays on the freshly cleared bottom line.
    ScrollRegion(1, terminalLines_);
    cursorY_ = terminalLines_ - 1;
  }
  // Right below left marks an empty span: nothing is written on the new row yet.
  spanLeft = 0;
  spanRight = -1;
}

void ScreenBuffer::WriteText(const std::uint8_t* bytes, int count) {
  if (!ReadyToWrite()) return;
  wrapPending_ = false;
  int spanLeft = cursorX_;
  int spanRight = cursorX_ - 1;
  const bool colour = ColourMode();
  for (int i = 0; i < count;) {
    const std::uint8_t byte = bytes[i];
    if (kStoredByte[byte]) {
      if (cursorX_ >= terminalColumns_) NewLine(spanLeft, spanRight);
      // A run of stored bytes up to the end of the line is copied at once.
      const int room = std::min(terminalColumns_ - cursorX_, count - i);
      // Bytes from 14 up are all stored; below that the table decides.
      int run = 1 + static_cast<int>(LeadingRun(bytes + i + 1, static_cast<std::size_t>(room - 1), 14));
      while (run < room && kStoredByte[bytes[i + run]]) ++run;
      const std::size_t cell = Offset(cursorY_) + static_cast<std::size_t>(cursorX_);
      std::copy_n(bytes + i, run, chars_.begin() + static_cast<std::ptrdiff_t>(cell));
      std::fill_n(attrs_.begin() + static_cast<std::ptrdiff_t>(cell), run, currentAttr_);
      if (colour && !textKeepsColours_) {
        std::fill_n(colours_.begin() + static_cast<std::ptrdiff_t>(cell), run, currentColour_);
      }
      if (unicode_) [[unlikely]] StoreBytesAsCodes(cell, run);
      spanLeft = std::min(spanLeft, cursorX_);
      cursorX_ += run;
      spanRight = std::max(spanRight, cursorX_ - 1);
      i += run;
      if (cursorX_ >= terminalColumns_) NewLine(spanLeft, spanRight);
      continue;
    }
    ++i;
    if (byte == 13) {
      NewLine(spanLeft, spanRight);
    } else if (byte == 8) {
      if (cursorX_ > 0) {
        --cursorX_;
        chars_[Offset(cursorY_) + static_cast<std::size_t>(cursorX_)] = kBlank;
        if (unicode_) [[unlikely]] StoreBytesAsCodes(Offset(cursorY_) + static_cast<std::size_t>(cursorX_), 1);
        spanLeft = std::min(spanLeft, cursorX_);
        spanRight = std::max(spanRight, cursorX_);
      }
    } else if (byte == 7) {
      events_->Beep();
    }
    // 0, 9, 10, 11 and 12 are ignored: a line feed alone does nothing, CR makes the new line.
  }
  DrawSpan(cursorY_, spanLeft, spanRight);
  // The text moved the cursor: the caret goes with it, as it does for GotoXY.
  CaretFollows();
  ViewFollows();
}

void ScreenBuffer::WriteString(const std::string& text) {
  // At most 255 bytes are written; the rest of a longer string is dropped.
  const int count = static_cast<int>(std::min<std::size_t>(text.size(), 255));
  WriteText(reinterpret_cast<const std::uint8_t*>(text.data()), count);
}

void ScreenBuffer::InsertCells(int count) {
  if (count <= 0 || !ReadyToWrite()) return;
  wrapPending_ = false;
  const int last = LineColumns(cursorY_ + 1) - 1;
  if (cursorX_ > last) return;
  const int n = std::min(count, last - cursorX_ + 1);
  const auto first = static_cast<std::ptrdiff_t>(Offset(cursorY_)) + cursorX_;
  const auto end = static_cast<std::ptrdiff_t>(Offset(cursorY_)) + last + 1;
  std::copy_backward(chars_.begin() + first, chars_.begin() + end - n, chars_.begin() + end);
  std::copy_backward(attrs_.begin() + first, attrs_.begin() + end - n, attrs_.begin() + end);
  std::copy_backward(colours_.begin() + first, colours_.begin() + end - n, colours_.begin() + end);
  if (fieldsInUse_) {
    std::copy_backward(fields_.begin() + first, fields_.begin() + end - n, fields_.begin() + end);
  }
  if (unicode_) [[unlikely]] {
    // The characters cut at the insertion and at the cells pushed off go whole.
    CutWideBefore(cursorY_, cursorX_);
    CutWideBefore(cursorY_, last - n + 1);
    std::copy_backward(codes_.begin() + first, codes_.begin() + end - n, codes_.begin() + end);
    std::copy_backward(pens_.begin() + first, pens_.begin() + end - n, pens_.begin() + end);
    std::copy_backward(styles_.begin() + first, styles_.begin() + end - n, styles_.begin() + end);
  }
  FillCells(cursorY_, cursorX_, n, 0, ClearedColour());
  DrawSpan(cursorY_, cursorX_, last);
}

void ScreenBuffer::DeleteCells(int count) {
  if (count <= 0 || !ReadyToWrite()) return;
  wrapPending_ = false;
  const int last = LineColumns(cursorY_ + 1) - 1;
  if (cursorX_ > last) return;
  const int n = std::min(count, last - cursorX_ + 1);
  const auto first = static_cast<std::ptrdiff_t>(Offset(cursorY_)) + cursorX_;
  const auto end = static_cast<std::ptrdiff_t>(Offset(cursorY_)) + last + 1;
  std::copy(chars_.begin() + first + n, chars_.begin() + end, chars_.begin() + first);
  std::copy(attrs_.begin() + first + n, attrs_.begin() + end, attrs_.begin() + first);
  std::copy(colours_.begin() + first + n, colours_.begin() + end, colours_.begin() + first);
  if (fieldsInUse_) std::copy(fields_.begin() + first + n, fields_.begin() + end, fields_.begin() + first);
  if (unicode_) [[unlikely]] {
    CutWideBefore(cursorY_, cursorX_);
    CutWideBefore(cursorY_, cursorX_ + n);
    std::copy(codes_.begin() + first + n, codes_.begin() + end, codes_.begin() + first);
    std::copy(pens_.begin() + first + n, pens_.begin() + end, pens_.begin() + first);
    std::copy(styles_.begin() + first + n, styles_.begin() + end, styles_.begin() + first);
  }
  FillCells(cursorY_, last - n + 1, n, 0, ClearedColour());
  DrawSpan(cursorY_, cursorX_, last);
}

LineSize ScreenBuffer::GetLineSize(int line) const {
  if (!Allocated() || line < 1 || line > bufferRows_) return LineSize::Single;
  return RowLineSize(line - 1);
}

void ScreenBuffer::SetLineSize(int line, LineSize size) {
  if (!Allocated() || line < 1 || line > bufferRows_ || GetLineSize(line) == size) return;
  // The size is kept by storage row, found through the index, so it travels with its line when the
  // screen scrolls.
  lineSizes_[static_cast<std::size_t>(rowIndex_[static_cast<std::size_t>(line - 1)])] = size;
  // Setting a line back to Single doesn't reset this flag, so it means that some line may be
  // sized; clearing the screen, freeing or a fresh allocation resets it.
  if (size != LineSize::Single) sizedLines_ = true;
  if (updatesHeld_) {
    repaintOwed_ = true;
  } else {
    events_->RepaintCells(0, line - 1, bufferColumns_ - 1, line - 1);
  }
}

void ScreenBuffer::SetScreenReverse(bool on) {
  if (screenReverse_ == on) return;
  screenReverse_ = on;
  if (updatesHeld_) {
    repaintOwed_ = true;
  } else {
    RepaintTerminalArea();
  }
}

std::uint8_t ScreenBuffer::GetCellChar(int column, int line) const {
  if (!ValidCell(column, line)) return kBlank;
  return chars_[Offset(line - 1) + static_cast<std::size_t>(column - 1)];
}

std::uint8_t ScreenBuffer::GetCellAttr(int column, int line) const {
  if (!ValidCell(column, line)) return 0;
  return attrs_[Offset(line - 1) + static_cast<std::size_t>(column - 1)];
}

std::uint16_t ScreenBuffer::GetCellColour(int column, int line) const {
  if (!ValidCell(column, line)) return 0;
  return colours_[Offset(line - 1) + static_cast<std::size_t>(column - 1)];
}

// Changes attributes only and draws nothing, so showing the result is up to the caller. The count
// is cut at the end of the row, because cells beyond it belong to another storage row.
void ScreenBuffer::WriteAttrRun(std::uint8_t attr, int column, int line, int count) {
  if (!ValidCell(column, line)) return;
  const int n = std::min(count, bufferColumns_ - column + 1);
  if (n <= 0) return;
  std::fill_n(attrs_.begin() + static_cast<std::ptrdiff_t>(Offset(line - 1)) + (column - 1), n, attr);
}

void ScreenBuffer::ShowCells(int line, int firstColumn, int lastColumn) {
  if (!ValidCell(firstColumn, line)) return;
  DrawSpan(line - 1, firstColumn - 1, std::min(lastColumn, bufferColumns_) - 1);
}

void ScreenBuffer::WriteColourRun(std::uint16_t colour, int column, int line, int count) {
  if (!ValidCell(column, line)) return;
  const int n = std::min(count, bufferColumns_ - column + 1);
  if (n <= 0) return;
  std::fill_n(colours_.begin() + static_cast<std::ptrdiff_t>(Offset(line - 1)) + (column - 1), n,
              static_cast<std::uint16_t>(colour & 0x7F7F));
}

void ScreenBuffer::FillColourPlane(std::uint16_t colour, bool repaint) {
  std::fill(colours_.begin(), colours_.end(), static_cast<std::uint16_t>(colour & 0x7F7F));
  if (repaint) RepaintWindow();
}

std::uint16_t ScreenBuffer::GetFieldWord(int column, int line) const {
  if (!ValidCell(column, line)) return 0;
  return fields_[Offset(line - 1) + static_cast<std::size_t>(column - 1)];
}

void ScreenBuffer::WriteFieldRun(std::uint16_t word, int column, int line, int count) {
  if (!ValidCell(column, line)) return;
  const int n = std::min(count, bufferColumns_ - column + 1);
  if (n <= 0) return;
  // Once a nonzero word is written, inserts, deletes and fills must carry the field plane along.
  // While all words are zero they skip that work.
  if (word != 0) fieldsInUse_ = true;
  std::fill_n(fields_.begin() + static_cast<std::ptrdiff_t>(Offset(line - 1)) + (column - 1), n, word);
}

void ScreenBuffer::ChangeFieldBits(std::uint16_t bits, bool on, int column, int line, int count) {
  if (!ValidCell(column, line)) return;
  const int n = std::min(count, bufferColumns_ - column + 1);
  // Only switching bits on can make a zero word nonzero, so clearing bits leaves the flag alone.
  if (on && bits != 0 && n > 0) fieldsInUse_ = true;
  std::uint16_t* word = fields_.data() + Offset(line - 1) + (column - 1);
  for (int i = 0; i < n; ++i, ++word) {
    *word = static_cast<std::uint16_t>(on ? *word | bits : *word & ~bits);
  }
}

// Steps to the next terminal cell, going on to the following line only when reach allows it. On
// false, column and line are left unchanged.
bool ScreenBuffer::NextFieldCell(int& column, int& line, FieldReach reach) const {
  if (column < terminalColumns_) {
    ++column;
    return true;
  }
  if (reach == FieldReach::Line || line >= terminalLines_) return false;
  column = 1;
  ++line;
  return true;
}

// Finds the whole field around a cell: back to its first cell, then forward counting its length.
// Neighbouring words are compared in pairs, the earlier cell first in both directions. A protected
// cell or one outside the terminal area gives an empty span.
FieldSpan ScreenBuffer::FieldAt(int column, int line, FieldReach reach) const {
  if (!Unprotected(column, line) || column > terminalColumns_ || line > terminalLines_) return {};
  // Back to the field's first cell.
  int firstColumn = column;
  int firstLine = line;
  for (;;) {
    int c = firstColumn - 1;
    int l = firstLine;
    if (c < 1) {
      if (reach == FieldReach::Line || l <= 1) break;
      c = terminalColumns_;
      --l;
    }
    if (!SameField(GetFieldWord(c, l), GetFieldWord(firstColumn, firstLine))) break;
    firstColumn = c;
    firstLine = l;
  }
  FieldSpan field{firstColumn, firstLine, 1, 0, GetFieldWord(firstColumn, firstLine)};
  int c = firstColumn;
  int l = firstLine;
  field.trailingBlanks = GetCellChar(c, l) == kBlank ? 1 : 0;
  for (std::uint16_t before = field.word; NextFieldCell(c, l, reach);) {
    const std::uint16_t word = GetFieldWord(c, l);
    if (!SameField(before, word)) break;
    before = word;
    ++field.length;
    // Any character other than a blank restarts the count, so only the blanks at the end remain:
    // "AB" followed by two blanks gives a length of 4 and 2 trailing blanks.
    field.trailingBlanks = GetCellChar(c, l) == kBlank ? field.trailingBlanks + 1 : 0;
  }
  return field;
}

// Lists the unprotected fields met from the first position through the last, in reading order. A
// field entered before the end is returned whole, even if it runs past the range.
std::vector<FieldSpan> ScreenBuffer::FieldsIn(int column1, int line1, int column2, int line2,
                                              FieldReach reach) const {
  std::vector<FieldSpan> fields;
  if (!Allocated()) return fields;
  const int columns = terminalColumns_;
  const auto place = [columns](int column, int line) { return (line - 1) * columns + column - 1; };
  const int last = std::min(place(column2, line2), place(columns, terminalLines_));
  bool first = true;
  for (int cell = std::max(place(column1, line1), 0); cell <= last;) {
    const int column = cell % columns + 1;
    const int line = cell / columns + 1;
    if (!Unprotected(column, line)) {
      ++cell;
      continue;
    }
    FieldSpan field = FieldAt(column, line, reach);
    if (first && (field.column != column || field.line != line)) {
      // The range starts inside this field: it is taken from the range's first cell.
      const int skipped = place(column, line) - place(field.column, field.line);
      field.column = column;
      field.line = line;
      field.length -= skipped;
      field.word = GetFieldWord(column, line);
      // The cut can fall within the trailing blanks, and there can't be more of them than cells
      // left.
      field.trailingBlanks = std::min(field.trailingBlanks, field.length);
    }
    first = false;
    fields.push_back(field);
    // Continuing after the field's last cell avoids finding it again. The length is at least 1, so
    // the loop always advances.
    cell = place(field.column, field.line) + field.length;
  }
  return fields;
}

std::string ScreenBuffer::FieldText(const FieldSpan& field) const {
  std::string text;
  int column = field.column;
  int line = field.line;
  for (int i = 0; i < field.length; ++i) {
    text.push_back(static_cast<char>(GetCellChar(column, line)));
    // Fields that go on to another line continue at column 1, passing over the spare columns just
    // as FieldAt does.
    if (++column > terminalColumns_) {
      column = 1;
      ++line;
    }
  }
  return text;
}

std::string ScreenBuffer::GetLineText(int line) const {
  if (!Allocated() || line < 1 || line > bufferRows_) return {};
  const auto* row = RowChars(line - 1);
  // Only the terminal's columns are returned, trailing blanks included; the spare columns are left
  // out.
  return std::string(reinterpret_cast<const char*>(row), static_cast<std::size_t>(terminalColumns_));
}

std::string ShownCellsText(const std::uint8_t* chars, const std::uint8_t* attrs, std::size_t count,
                           std::size_t shown, char controlStandIn) {
  std::string text(reinterpret_cast<const char*>(chars), count);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    if (byte >= kBlank && byte != kDel) continue;
    const bool glyph = (attrs[i] & kAttrLineGraphics) != 0 && byte < kGlyphStandIns.size();
    text[i] = glyph ? kGlyphStandIns[byte] : controlStandIn;
  }
  // A double-size line shows half its cells; the others wait out of sight.
  if (shown < text.size()) std::fill(text.begin() + static_cast<std::ptrdiff_t>(shown), text.end(), ' ');
  return text;
}

std::string ScreenBuffer::ShownLineText(int line, char controlStandIn) const {
  if (!Allocated() || line < 1 || line > bufferRows_) return {};
  return ShownCellsText(RowChars(line - 1), RowAttrs(line - 1),
                        static_cast<std::size_t>(terminalColumns_),
                        static_cast<std::size_t>(LineColumns(line)), controlStandIn);
}

std::string ScreenBuffer::GetLineAttrs(int line) const {
  if (!Allocated() || line < 1 || line > bufferRows_) return {};
  const auto* row = RowAttrs(line - 1);
  return std::string(reinterpret_cast<const char*>(row), static_cast<std::size_t>(terminalColumns_));
}

void ScreenBuffer::FillCells(int row, int column, int count, std::uint8_t attr,
                             std::uint16_t colour) {
  const std::size_t start = Offset(row) + static_cast<std::size_t>(column);
  if (count <= 0) return;
  // Erasures are mostly short (the rest of a line): filled in place; whole lines by memset.
  FillRun(chars_.data() + start, kBlank, static_cast<std::size_t>(count));
  FillRun(attrs_.data() + start, attr, static_cast<std::size_t>(count));
  if (colour == 0) {
    // The usual case (no colours, default colours): zero bytes.
    FillRun(colours_.data() + start, 0, static_cast<std::size_t>(count) * sizeof(std::uint16_t));
  } else {
    std::fill_n(colours_.begin() + static_cast<std::ptrdiff_t>(start), count, colour);
  }
  // Last, so that the text types' fills keep their shape: a form's field words go too.
  if (fieldsInUse_ | unicode_) [[unlikely]] FillOtherPlanes(row, column, count);
}

void ScreenBuffer::FillOtherPlanes(int row, int column, int count) {
  if (fieldsInUse_) ClearFieldWords(Offset(row) + static_cast<std::size_t>(column), count);
  if (unicode_) EraseUnicodeCells(row, column, count);
}

void ScreenBuffer::ClearFieldWords(std::size_t start, int count) {
  std::fill_n(fields_.begin() + static_cast<std::ptrdiff_t>(start), count, std::uint16_t{0});
}

void ScreenBuffer::ScrollRows(int top, int bottom, std::uint16_t colour) {
  if (!Allocated()) return;
  top = std::clamp(top, 1, bufferRows_);
  bottom = std::clamp(bottom, 1, bufferRows_);
  // A line leaving the top of the whole screen is kept; a region's lines are not.
  if (history_ != nullptr && top == 1 && bottom == terminalLines_ && top < bottom) {
    history_->Keep(0);
  }
  // The rows move by their index, one place: the row that leaves comes in at the other end.
  int* const first = rowIndex_.data() + (std::min(top, bottom) - 1);
  const auto moved = static_cast<std::size_t>(std::max(top, bottom) - std::min(top, bottom));
  if (top < bottom) {
    const int row = first[0];
    std::memmove(first, first + 1, moved * sizeof(int));
    first[moved] = row;
  } else if (top > bottom) {
    const int row = first[moved];
    std::memmove(first + 1, first, moved * sizeof(int));
    first[0] = row;
  }
  const int cleared = bottom - 1;
  wrapPending_ = false;
  lineSizes_[static_cast<std::size_t>(rowIndex_[static_cast<std::size_t>(cleared)])] = LineSize::Single;
  FillCells(cleared, 0, bufferColumns_, 0, colour);
  if (updatesHeld_) {
    repaintOwed_ = true;
    return;
  }
  if (top != bottom) {
    events_->ScrollPicture(std::min(top, bottom) - 1, std::max(top, bottom) - 1, top < bottom);
  } else {
    events_->CancelSelection();
  }
  events_->ShowSpan(cleared, 0, bufferColumns_ - 1, true);
}

void ScreenBuffer::ScrollRegion(int top, int bottom) {
  ScrollRows(top, bottom, events_->DefaultColourWord());
}

void ScreenBuffer::ScrollRegionFilled(int top, int bottom, std::uint16_t colour) {
  ScrollRows(top, bottom, colour);
}

void ScreenBuffer::ClearScreen() {
  if (!ReadyToWrite()) return;
  currentAttr_ = 0;
  events_->CancelSelection();
  std::fill(chars_.begin(), chars_.end(), kBlank);
  std::fill(attrs_.begin(), attrs_.end(), 0);
  std::fill(colours_.begin(), colours_.end(), 0);
  std::fill(fields_.begin(), fields_.end(), 0);
  fieldsInUse_ = false;
  std::fill(lineSizes_.begin(), lineSizes_.end(), LineSize::Single);
  sizedLines_ = false;
  if (unicode_) {
    FillUnicodeCells(0, static_cast<int>(codes_.size()), 0);
    std::fill(wraps_.begin(), wraps_.end(), 0);
  }
  cursorX_ = 0;
  cursorY_ = 0;
  wrapPending_ = false;
  events_->ResetView();
  CaretFollows();
  if (updatesHeld_) {
    repaintOwed_ = true;
  } else {
    RepaintTerminalArea();
  }
}

void ScreenBuffer::ClearToEndOfLine() {
  if (!ReadyToWrite()) return;
  const int count = bufferColumns_ - cursorX_;
  wrapPending_ = false;
  FillCells(cursorY_, cursorX_, count, 0, 0);
  DrawSpan(cursorY_, cursorX_, bufferColumns_ - 1, false);
}

void ScreenBuffer::ClearChars(int count) {
  if (count <= 0 || !ReadyToWrite()) return;
  const int n = std::min(count, bufferColumns_ - cursorX_);
  wrapPending_ = false;
  FillCells(cursorY_, cursorX_, n, 0, ClearedColour());
  DrawSpan(cursorY_, cursorX_, cursorX_ + n - 1, false);
}

void ScreenBuffer::FillChars(int count, std::uint8_t attr) {
  currentAttr_ = attr;
  if (count <= 0 || !ReadyToWrite()) return;
  const int n = std::min(count, bufferColumns_ - cursorX_);
  wrapPending_ = false;
  const std::size_t start = Offset(cursorY_) + static_cast<std::size_t>(cursorX_);
  std::fill_n(chars_.begin() + static_cast<std::ptrdiff_t>(start), n, kBlank);
  std::fill_n(attrs_.begin() + static_cast<std::ptrdiff_t>(start), n, attr);
  if (unicode_) [[unlikely]] StoreBytesAsCodes(start, n);
  DrawSpan(cursorY_, cursorX_, cursorX_ + n - 1, (attr & kAttrLineGraphics) != 0);
}

void ScreenBuffer::ApplyBufferSize() {
  events_->ScreenApplied();
  MakeScreen();
}

void ScreenBuffer::MakeScreen() {
  bufferColumns_ = terminalColumns_ + kSpareColumns;
  bufferRows_ = terminalLines_ + kSpareRows;
  Allocate();
  ClearScreen();
  GotoXY(1, 1);
}

void ScreenBuffer::SetBufferSize(int lines, int columns) {
  Resize(lines, columns);
  userColumns_ = terminalColumns_;
}

// Changes the width without letting it count as the user's choice: Resize overwrites userColumns_,
// so the earlier value is put back afterwards.
void ScreenBuffer::SetHostColumns(int columns) {
  const int userColumns = userColumns_;
  Resize(terminalLines_, columns);
  userColumns_ = userColumns;
}

void ScreenBuffer::Resize(int lines, int columns) {
  const int column = WhereX();
  const int line = WhereY();
  const bool buttonsSaved = events_->BeforeResize();
  Free();
  SetTerminalSize(columns, lines);
  // A new size within the session: a window closed meanwhile stays closed.
  MakeScreen();
  if (updatesHeld_) {
    // The window follows when updates resume: a host that flips sizes fast is followed once.
    resizeOwed_ = true;
    buttonsReloadOwed_ = buttonsReloadOwed_ || buttonsSaved;
  } else {
    events_->AfterResize(buttonsSaved);
  }
  GotoXY(column, line);
}

void ScreenBuffer::ResumeScreenUpdates() {
  updatesHeld_ = false;
  // The window follows a new size first, then the view, so that the repaint shows where the
  // cursor now is.
  if (resizeOwed_) {
    resizeOwed_ = false;
    events_->AfterResize(std::exchange(buttonsReloadOwed_, false));
  }
  if (trackOwed_) {
    trackOwed_ = false;
    events_->TextWritten();
  }
  if (repaintOwed_) {
    repaintOwed_ = false;
    RepaintTerminalArea();
  }
  if (caretOwed_) {
    caretOwed_ = false;
    events_->CursorMoved();
  }
}

void ScreenBuffer::RepaintTerminalArea() {
  if (updatesHeld_) {
    repaintOwed_ = true;
    return;
  }
  events_->RepaintCells(0, 0, terminalColumns_, terminalLines_ + 1);
}

// Turns 1-based cells into the 0-based ones the event takes.
void ScreenBuffer::RepaintCells(int column1, int line1, int column2, int line2) {
  events_->RepaintCells(column1 - 1, line1 - 1, column2 - 1, line2 - 1);
}

void ScreenBuffer::RepaintWindow() { events_->RepaintWindow(); }

}  // namespace zel
