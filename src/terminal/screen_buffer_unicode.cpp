// The Unicode cells of the screen buffer (the xterm type): the code point, pen and style
// planes, wide characters, combining marks, the wrap marks, the alternate screen and the
// resize that keeps the cells.
#include <algorithm>
#include <string>
#include <utility>

#include "platform/windows1252.h"
#include "terminal/screen_buffer.h"

namespace zel {
namespace {

namespace uc = unicode_cells;

constexpr std::uint8_t kBlank = 0x20;
constexpr char32_t kBlankCode = U' ';
// Cells with marks held aside at most, and the marks one character keeps.
constexpr std::size_t kMaxCombined = 4096;
constexpr std::size_t kMaxMarks = 4;
constexpr std::uint8_t kUnknownByte = '?';

// The Windows-1252 form of a code point, for the readers of the byte plane.
std::uint8_t ByteFormOf(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<std::uint8_t>(c);
  if (c == uc::kWideTail) return kBlank;
  if (c < 0x152 || c > 0x2122) return kUnknownByte;
  const int byte = UnicodeToWindows1252(c);
  return byte >= 0 ? static_cast<std::uint8_t>(byte) : kUnknownByte;
}

}  // namespace

void ScreenBuffer::SetUnicodeCells(bool on) {
  if (on == unicode_) return;
  unicode_ = on;
  if (!on) {
    // The byte plane holds each cell's form already; the kept screen goes.
    if (alternateInUse_) UseAlternateScreen(false);
    ReleaseUnicodePlanes();
    return;
  }
  currentPen_ = 0;
  currentStyle_ = 0;
  if (Allocated()) AllocateUnicodePlanes();
}

void ScreenBuffer::ReleaseUnicodePlanes() {
  codes_.clear();
  pens_.clear();
  styles_.clear();
  wraps_.clear();
  combined_.clear();
  freeCombined_.clear();
  kept_ = KeptScreen{};
  alternateInUse_ = false;
}

void ScreenBuffer::AllocateUnicodePlanes() {
  const std::size_t cells = chars_.size();
  codes_.resize(cells);
  // What the screen shows stays: the bytes become their code points.
  for (std::size_t i = 0; i < cells; ++i) {
    codes_[i] = chars_[i] < kBlank ? kBlankCode : Windows1252ToUnicode(chars_[i]);
  }
  pens_.assign(cells, 0);
  styles_.assign(cells, 0);
  wraps_.assign(static_cast<std::size_t>(bufferRows_), 0);
}

void ScreenBuffer::StoreBytesAsCodes(std::size_t cell, int count) {
  const auto row = static_cast<int>(cell / static_cast<std::size_t>(bufferColumns_));
  const auto column = static_cast<int>(cell % static_cast<std::size_t>(bufferColumns_));
  // The rows here are storage rows: the edges of the bytes are cut in the same row.
  auto cut = [&](int at) {
    if (at <= 0 || at >= bufferColumns_) return;
    const std::size_t c = static_cast<std::size_t>(row) * static_cast<std::size_t>(bufferColumns_) +
                          static_cast<std::size_t>(at);
    if (codes_[c] != uc::kWideTail) return;
    codes_[c - 1] = codes_[c] = kBlankCode;
    styles_[c - 1] = styles_[c] = 0;
  };
  cut(column);
  cut(column + count);
  for (int i = 0; i < count; ++i) {
    const std::size_t c = cell + static_cast<std::size_t>(i);
    codes_[c] = chars_[c] < kBlank ? kBlankCode : Windows1252ToUnicode(chars_[c]);
    pens_[c] = currentPen_;
    styles_[c] = static_cast<std::uint8_t>(currentStyle_ & ~uc::kStyleWide);
  }
}

void ScreenBuffer::FillUnicodeCells(std::size_t start, int count, Pen pen) {
  if (count <= 0) return;
  const auto n = static_cast<std::ptrdiff_t>(count);
  const auto first = static_cast<std::ptrdiff_t>(start);
  std::fill_n(codes_.begin() + first, n, kBlankCode);
  std::fill_n(pens_.begin() + first, n, pen);
  std::fill_n(styles_.begin() + first, n, std::uint8_t{0});
}

void ScreenBuffer::EraseUnicodeCells(int row, int column, int count) {
  CutWideBefore(row, column);
  CutWideBefore(row, column + count);
  FillUnicodeCells(Offset(row) + static_cast<std::size_t>(column), count,
                   uc::ErasePen(currentPen_));
  // A line erased to its end no longer goes on at the next.
  if (column + count >= bufferColumns_) WrapMark(row) = 0;
}

void ScreenBuffer::CutWideBefore(int row, int column) {
  if (column <= 0 || column >= bufferColumns_) return;
  const std::size_t cell = Offset(row) + static_cast<std::size_t>(column);
  if (codes_[cell] != uc::kWideTail) return;
  for (const std::size_t c : {cell - 1, cell}) {
    codes_[c] = kBlankCode;
    chars_[c] = kBlank;
    styles_[c] = 0;
  }
}

void ScreenBuffer::WriteCellsInLine(const char32_t* cells, int count) {
  if (count <= 0 || !ReadyToWrite()) return;
  const int last = LineColumns(cursorY_ + 1) - 1;
  const int left = std::min(cursorX_, last);
  int stored = std::min(count, last - left + 1);
  // The second cell of a wide character belongs with its first.
  if (stored < count && stored > 0 && cells[stored] == uc::kWideTail) --stored;
  if (stored <= 0) return;
  const std::size_t cell = Offset(cursorY_) + static_cast<std::size_t>(left);
  CutWideBefore(cursorY_, left);
  CutWideBefore(cursorY_, left + stored);
  for (int i = 0; i < stored; ++i) {
    const std::size_t c = cell + static_cast<std::size_t>(i);
    const char32_t code = cells[i];
    codes_[c] = code;
    chars_[c] = ByteFormOf(code);
    const bool wideFirst = i + 1 < stored && cells[i + 1] == uc::kWideTail;
    styles_[c] = static_cast<std::uint8_t>(wideFirst ? currentStyle_ | uc::kStyleWide
                                                     : currentStyle_ & ~uc::kStyleWide);
  }
  FillShortRun(attrs_.data() + cell, currentAttr_, static_cast<std::size_t>(stored));
  std::fill_n(pens_.begin() + static_cast<std::ptrdiff_t>(cell), stored, currentPen_);
  FinishWriteInLine(left, stored, last);
}

void ScreenBuffer::WriteAsciiInLine(const std::uint8_t* bytes, int count) {
  if (count <= 0 || !ReadyToWrite()) return;
  const int last = LineColumns(cursorY_ + 1) - 1;
  const int left = std::min(cursorX_, last);
  const int stored = std::min(count, last - left + 1);
  const std::size_t cell = Offset(cursorY_) + static_cast<std::size_t>(left);
  CutWideBefore(cursorY_, left);
  CutWideBefore(cursorY_, left + stored);
  CopyShortRun(chars_.data() + cell, bytes, static_cast<std::size_t>(stored));
  char32_t* codes = codes_.data() + cell;
  for (int i = 0; i < stored; ++i) codes[i] = bytes[i];
  if (count > stored) {
    chars_[cell + static_cast<std::size_t>(stored - 1)] = bytes[count - 1];
    codes[stored - 1] = bytes[count - 1];
  }
  FillShortRun(attrs_.data() + cell, currentAttr_, static_cast<std::size_t>(stored));
  FillShortRun(styles_.data() + cell, static_cast<std::uint8_t>(currentStyle_ & ~uc::kStyleWide),
               static_cast<std::size_t>(stored));
  std::fill_n(pens_.data() + cell, stored, currentPen_);
  FinishWriteInLine(left, stored, last);
}

void ScreenBuffer::FinishWriteInLine(int left, int stored, int last) {
  const int right = left + stored - 1;
  wrapPending_ = right == last;
  cursorX_ = wrapPending_ ? last : right + 1;
  if (updatesHeld_) {
    repaintOwed_ = caretOwed_ = trackOwed_ = true;
    events_->HeldSpan(cursorY_, left, right, false);
    return;
  }
  events_->TextShownInRow(cursorY_, left, right, true);
}

char32_t ScreenBuffer::HoldCombined(std::u32string text) {
  if (freeCombined_.empty() && combined_.size() >= kMaxCombined) CollectCombined();
  std::uint32_t index;
  if (!freeCombined_.empty()) {
    index = freeCombined_.back();
    freeCombined_.pop_back();
    combined_[index] = std::move(text);
  } else if (combined_.size() < kMaxCombined) {
    index = static_cast<std::uint32_t>(combined_.size());
    combined_.push_back(std::move(text));
  } else {
    return text.front();  // every one in use: the mark is not kept
  }
  return uc::kCombinedBit | index;
}

void ScreenBuffer::CollectCombined() {
  std::vector<bool> used(combined_.size(), false);
  for (const std::vector<char32_t>* plane : {&codes_, &kept_.codes}) {
    for (const char32_t code : *plane) {
      if ((code & uc::kCombinedBit) != 0 && (code & ~uc::kCombinedBit) < used.size()) {
        used[code & ~uc::kCombinedBit] = true;
      }
    }
  }
  freeCombined_.clear();
  for (std::size_t i = combined_.size(); i-- > 0;) {
    if (!used[i]) {
      combined_[i].clear();
      freeCombined_.push_back(static_cast<std::uint32_t>(i));
    }
  }
}

std::u32string_view ScreenBuffer::CombinedText(char32_t code) const {
  const std::size_t index = code & ~uc::kCombinedBit;
  if ((code & uc::kCombinedBit) == 0 || index >= combined_.size()) return {};
  return combined_[index];
}

void ScreenBuffer::JoinMark(int column, int line, char32_t mark) {
  if (!unicode_ || !ValidCell(column, line)) return;
  std::size_t cell = Offset(line - 1) + static_cast<std::size_t>(column - 1);
  if (codes_[cell] == uc::kWideTail && column > 1) --cell;
  const char32_t code = codes_[cell];
  if (code == uc::kWideTail) return;
  if ((code & uc::kCombinedBit) != 0) {
    std::u32string& text = combined_[code & ~uc::kCombinedBit];
    if (text.size() > kMaxMarks) return;
    text += mark;
  } else {
    codes_[cell] = HoldCombined(std::u32string{code, mark});
  }
  const int row = line - 1;
  const int first = static_cast<int>(cell - Offset(row));
  DrawSpan(row, first, std::min(first + 1, bufferColumns_ - 1), false);
}

char32_t ScreenBuffer::GetCellCode(int column, int line) const {
  if (!ValidCell(column, line)) return kBlankCode;
  const std::size_t cell = Offset(line - 1) + static_cast<std::size_t>(column - 1);
  if (!unicode_) return Windows1252ToUnicode(chars_[cell]);
  const char32_t code = codes_[cell];
  if ((code & uc::kCombinedBit) != 0) {
    const std::u32string_view text = CombinedText(code);
    return text.empty() ? kBlankCode : text.front();
  }
  return code;
}

ScreenBuffer::Pen ScreenBuffer::GetCellPen(int column, int line) const {
  if (!unicode_ || !ValidCell(column, line)) return 0;
  return pens_[Offset(line - 1) + static_cast<std::size_t>(column - 1)];
}

std::uint8_t ScreenBuffer::GetCellStyle(int column, int line) const {
  if (!unicode_ || !ValidCell(column, line)) return 0;
  return styles_[Offset(line - 1) + static_cast<std::size_t>(column - 1)];
}

std::u32string ScreenBuffer::CellText(int column, int line) const {
  if (!ValidCell(column, line)) return U" ";
  const std::size_t cell = Offset(line - 1) + static_cast<std::size_t>(column - 1);
  if (!unicode_) return std::u32string(1, Windows1252ToUnicode(chars_[cell]));
  const char32_t code = codes_[cell];
  if (code == uc::kWideTail) return {};
  if ((code & uc::kCombinedBit) != 0) return std::u32string(CombinedText(code));
  return std::u32string(1, code);
}

std::string ScreenBuffer::UnicodeText(int line, int firstColumn, int lastColumn,
                                      char controlStandIn) const {
  std::string text;
  if (!Allocated() || line < 1 || line > bufferRows_) return text;
  firstColumn = std::max(firstColumn, 1);
  lastColumn = std::min(lastColumn, bufferColumns_);
  for (int column = firstColumn; column <= lastColumn; ++column) {
    for (const char32_t c : CellText(column, line)) {
      if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0 && unicode_)) {
        text += controlStandIn;
      } else {
        AppendUtf8(text, c);
      }
    }
  }
  return text;
}

bool ScreenBuffer::LineWraps(int line) const {
  if (!unicode_ || !Allocated() || line < 1 || line > bufferRows_) return false;
  return wraps_[static_cast<std::size_t>(rowIndex_[static_cast<std::size_t>(line - 1)])] != 0;
}

void ScreenBuffer::SetLineWraps(int line, bool wraps) {
  if (!unicode_ || !Allocated() || line < 1 || line > bufferRows_) return;
  WrapMark(line - 1) = wraps ? 1 : 0;
}

// ---------------------------------------------------------------- the alternate screen

void ScreenBuffer::SwapKeptScreen() {
  std::swap(chars_, kept_.chars);
  std::swap(attrs_, kept_.attrs);
  std::swap(colours_, kept_.colours);
  std::swap(fields_, kept_.fields);
  std::swap(rowIndex_, kept_.rowIndex);
  std::swap(lineSizes_, kept_.lineSizes);
  std::swap(codes_, kept_.codes);
  std::swap(pens_, kept_.pens);
  std::swap(styles_, kept_.styles);
  std::swap(wraps_, kept_.wraps);
  std::swap(sizedLines_, kept_.sizedLines);
  std::swap(fieldsInUse_, kept_.fieldsInUse);
}

void ScreenBuffer::UseAlternateScreen(bool on) {
  if (on == alternateInUse_ || !Allocated()) return;
  SwapKeptScreen();
  alternateInUse_ = on;
  if (on) {
    // A new alternate screen each time: blank, in the default colours.
    const std::size_t cells = kept_.chars.size();
    chars_.assign(cells, kBlank);
    attrs_.assign(cells, 0);
    colours_.assign(cells, 0);
    fields_.assign(cells, 0);
    fieldsInUse_ = false;
    rowIndex_ = kept_.rowIndex;
    std::sort(rowIndex_.begin(), rowIndex_.end());
    lineSizes_.assign(kept_.lineSizes.size(), LineSize::Single);
    sizedLines_ = false;
    if (unicode_) {
      codes_.assign(cells, kBlankCode);
      pens_.assign(cells, 0);
      styles_.assign(cells, 0);
      wraps_.assign(kept_.wraps.size(), 0);
    }
  }
  // The status line stays what it was on the screen left.
  const int status = StatusLine() - 1;
  if (status < bufferRows_) {
    const std::size_t from = static_cast<std::size_t>(kept_.rowIndex[static_cast<std::size_t>(status)]) *
                             static_cast<std::size_t>(bufferColumns_);
    const auto to = static_cast<std::ptrdiff_t>(Offset(status));
    const auto n = static_cast<std::ptrdiff_t>(bufferColumns_);
    const auto at = static_cast<std::ptrdiff_t>(from);
    std::copy_n(kept_.chars.begin() + at, n, chars_.begin() + to);
    std::copy_n(kept_.attrs.begin() + at, n, attrs_.begin() + to);
    if (unicode_) std::copy_n(kept_.codes.begin() + at, n, codes_.begin() + to);
  }
  if (!on) kept_ = KeptScreen{};
  wrapPending_ = false;
  if (updatesHeld_) {
    repaintOwed_ = true;
  } else {
    RepaintTerminalArea();
  }
}

// ---------------------------------------------------------------- resizing

void ScreenBuffer::ResizePlanesKeeping(int oldColumns, int oldRows) {
  const int columns = bufferColumns_;
  const int rows = bufferRows_;
  const std::size_t cells = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
  const int keptColumns = std::min(columns, oldColumns);
  const int keptRows = std::min(rows - kSpareRows, oldRows - kSpareRows);
  auto remake = [&](auto& plane, auto blank) {
    using Plane = std::remove_reference_t<decltype(plane)>;
    Plane fresh(cells, blank);
    if (!plane.empty()) {
      for (int row = 0; row < keptRows; ++row) {
        const std::size_t from = static_cast<std::size_t>(rowIndex_[static_cast<std::size_t>(row)]) *
                                 static_cast<std::size_t>(oldColumns);
        std::copy_n(plane.begin() + static_cast<std::ptrdiff_t>(from), keptColumns,
                    fresh.begin() + static_cast<std::ptrdiff_t>(row) * columns);
      }
    }
    plane = std::move(fresh);
  };
  remake(chars_, kBlank);
  remake(attrs_, std::uint8_t{0});
  remake(colours_, std::uint16_t{0});
  remake(fields_, std::uint16_t{0});
  if (unicode_) {
    remake(codes_, kBlankCode);
    remake(pens_, Pen{0});
    remake(styles_, std::uint8_t{0});
    std::vector<std::uint8_t> wraps(static_cast<std::size_t>(rows), 0);
    for (int row = 0; row < keptRows && !wraps_.empty(); ++row) {
      // A narrower line no longer reaches its old end: it wraps only where it did and kept it.
      wraps[static_cast<std::size_t>(row)] =
          columns == oldColumns ? wraps_[static_cast<std::size_t>(rowIndex_[static_cast<std::size_t>(row)])] : 0;
    }
    wraps_ = std::move(wraps);
    // A wide character cut at the new right edge goes.
    if (columns < oldColumns) {
      for (int row = 0; row < rows; ++row) {
        const std::size_t last = static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                                 static_cast<std::size_t>(columns - 1);
        if ((styles_[last] & uc::kStyleWide) != 0) {
          codes_[last] = kBlankCode;
          chars_[last] = kBlank;
          styles_[last] = 0;
        }
      }
    }
  }
  std::vector<LineSize> sizes(static_cast<std::size_t>(rows), LineSize::Single);
  for (int row = 0; row < keptRows; ++row) {
    sizes[static_cast<std::size_t>(row)] =
        lineSizes_[static_cast<std::size_t>(rowIndex_[static_cast<std::size_t>(row)])];
  }
  lineSizes_ = std::move(sizes);
  rowIndex_.resize(static_cast<std::size_t>(rows));
  for (int row = 0; row < rows; ++row) rowIndex_[static_cast<std::size_t>(row)] = row;
}

void ScreenBuffer::ResizeKeepingCells(int lines, int columns) {
  if (!Allocated()) {
    SetTerminalSize(columns, lines);
    return;
  }
  const int oldColumns = bufferColumns_;
  const int oldRows = bufferRows_;
  const int oldLines = terminalLines_;
  // Lines that no longer fit below the cursor's go off the top, as a terminal whose window
  // shrinks pushes them up; the status line is drawn anew.
  const int keptLines = std::clamp(lines, 1, kMaxLines);
  const int up = std::max(cursorY_ + 1 - keptLines, 0);
  if (up > 0 && cursorY_ < oldLines) {
    for (int i = 0; i < up; ++i) {
      std::rotate(rowIndex_.begin(), rowIndex_.begin() + 1, rowIndex_.begin() + oldLines);
    }
    cursorY_ -= up;
  }
  // The status line moves to its new row as it stands, until it is drawn anew.
  const int statusRow = terminalLines_ + 1;
  std::string statusChars, statusAttrs;
  if (statusRow < bufferRows_) {
    const auto* chars = reinterpret_cast<const char*>(RowChars(statusRow));
    const auto* attrs = reinterpret_cast<const char*>(RowAttrs(statusRow));
    statusChars.assign(chars, static_cast<std::size_t>(bufferColumns_));
    statusAttrs.assign(attrs, static_cast<std::size_t>(bufferColumns_));
    FillCells(statusRow, 0, bufferColumns_, 0, 0);
  }
  SetTerminalSize(columns, lines);
  bufferColumns_ = terminalColumns_ + kSpareColumns;
  bufferRows_ = terminalLines_ + kSpareRows;
  ResizePlanesKeeping(oldColumns, oldRows);
  sizedLines_ = std::any_of(lineSizes_.begin(), lineSizes_.end(),
                            [](LineSize s) { return s != LineSize::Single; });
  fieldsInUse_ = std::any_of(fields_.begin(), fields_.end(), [](std::uint16_t w) { return w != 0; });
  if (alternateInUse_) {
    // The main screen kept aside takes the new size too.
    SwapKeptScreen();
    ResizePlanesKeeping(oldColumns, oldRows);
    SwapKeptScreen();
  }
  const int newStatusRow = terminalLines_ + 1;
  const std::size_t kept = std::min(statusChars.size(), static_cast<std::size_t>(bufferColumns_));
  if (newStatusRow < bufferRows_ && kept > 0) {
    const std::size_t at = Offset(newStatusRow);
    std::copy_n(statusChars.begin(), kept, chars_.begin() + static_cast<std::ptrdiff_t>(at));
    std::copy_n(statusAttrs.begin(), kept, attrs_.begin() + static_cast<std::ptrdiff_t>(at));
    if (unicode_) {
      for (std::size_t i = 0; i < kept; ++i) {
        codes_[at + i] = Windows1252ToUnicode(static_cast<std::uint8_t>(statusChars[i]));
      }
    }
  }
  cursorX_ = std::min(cursorX_, bufferColumns_ - 1);
  cursorY_ = std::min(cursorY_, terminalLines_ - 1);
  wrapPending_ = false;
  events_->ResetView();
  RepaintWindow();
  CaretFollows();
}

}  // namespace zel
