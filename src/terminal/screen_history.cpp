#include "terminal/screen_history.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "terminal/byte_runs.h"

namespace zel {
namespace {

constexpr std::uint8_t kBlank = 0x20;
constexpr std::size_t kFirstRing = 256;

}  // namespace

ScreenHistory::KeptCells ScreenHistory::Kept(std::size_t index) const {
  const std::size_t slot = Slot(index);
  const SlotInfo& info = info_[slot];
  return KeptCells{chars_.data() + Cell(slot), info.attrs ? attrs_.data() + Cell(slot) : nullptr,
                   info.coloured ? colours_.data() + Cell(slot) : nullptr, info.length, info.size};
}

void ScreenHistory::Relaid(std::size_t index, std::size_t count, std::size_t width) {
  std::vector<std::uint8_t> chars(count * width, kBlank);
  std::vector<std::uint8_t> attrs(count * width, 0);
  std::vector<std::uint16_t> colours(colours_.empty() ? 0 : count * width, 0);
  std::vector<SlotInfo> info(count);
  for (std::size_t i = 0; i < count; ++i) {
    const KeptCells line = Kept(index + i);
    const std::size_t cells = std::min(line.length, width);
    std::copy_n(line.chars, cells, chars.data() + i * width);
    if (line.attrs != nullptr) std::copy_n(line.attrs, cells, attrs.data() + i * width);
    if (line.colours != nullptr) std::copy_n(line.colours, cells, colours.data() + i * width);
    info[i] = info_[Slot(index + i)];
    info[i].length = static_cast<std::uint16_t>(cells);
  }
  chars_ = std::move(chars);
  attrs_ = std::move(attrs);
  colours_ = std::move(colours);
  info_ = std::move(info);
  slots_ = count;
  first_ = 0;
  count_ = count;
  stride_ = static_cast<int>(width);
  ++generation_;
}

void ScreenHistory::ResizePlanes(std::size_t slots) {
  // Reserved first: a vector grown by resize alone would keep twice the room.
  const std::size_t cells = slots * static_cast<std::size_t>(stride_);
  chars_.reserve(cells);
  attrs_.reserve(cells);
  chars_.resize(cells, kBlank);
  attrs_.resize(cells, 0);
  if (!colours_.empty()) {
    colours_.reserve(cells);
    colours_.resize(cells, 0);
  }
  info_.resize(slots);
  slots_ = slots;
}

void ScreenHistory::Restride(int columns) {
  const std::size_t slots = slots_;
  Relaid(0, count_, static_cast<std::size_t>(columns));
  ResizePlanes(slots);
}

void ScreenHistory::Grow() {
  // Only a ring below its capacity grows, and that one is in order from slot 0.
  ResizePlanes(std::min(static_cast<std::size_t>(capacity_), std::max(kFirstRing, slots_ * 2)));
}

void ScreenHistory::SetCapacity(int lines) {
  lines = std::clamp(lines, 0, kMostLines);
  if (lines == capacity_) return;
  // The newest lines stay, in order from slot 0, in as many slots as they need.
  const std::size_t kept = std::min(count_, static_cast<std::size_t>(lines));
  Relaid(count_ - kept, kept, static_cast<std::size_t>(stride_));
  capacity_ = lines;
  offset_ = std::min(offset_, static_cast<int>(count_));
  if (offset_ == 0) moreArrived_ = false;
}

void ScreenHistory::Clear() {
  ++generation_;
  first_ = 0;
  count_ = 0;
  offset_ = 0;
  moreArrived_ = false;
}

void ScreenHistory::Keep(int row) {
  if (capacity_ <= 0 || !screen_.Allocated()) return;
  const int columns = std::min(screen_.TerminalColumns(), ScreenBuffer::kMaxColumns);
  if (RoundedStride(columns) != stride_) Restride(RoundedStride(columns));
  const bool full = count_ == static_cast<std::size_t>(capacity_);
  std::size_t slot;
  if (full) {
    // The oldest line's place takes the new one.
    slot = first_;
    if (++first_ == slots_) first_ = 0;
  } else {
    if (count_ == slots_) Grow();
    slot = Slot(count_);
    ++count_;
  }
  // The row is kept whole: a slot has room for it anyway, and a scan for the last cell that
  // shows anything costs more than the copy (the text read back is trimmed).
  const std::uint8_t* chars = screen_.RowChars(row);
  const std::uint8_t* attrs = screen_.RowAttrs(row);
  const std::uint16_t* colours = screen_.ColourMode() ? screen_.RowColours(row) : nullptr;
  const auto length = static_cast<std::size_t>(columns);
  SlotInfo& info = info_[slot];
  info.length = static_cast<std::uint16_t>(length);
  info.size = screen_.RowLineSize(row);
  info.attrs = AnyNonZero(attrs, length);
  info.coloured = colours != nullptr && AnyNonZero(colours, length * 2);
  CopyShortRun(chars_.data() + Cell(slot), chars, length);
  if (info.attrs) CopyShortRun(attrs_.data() + Cell(slot), attrs, length);
  if (info.coloured) {
    if (colours_.empty()) colours_.assign(slots_ * static_cast<std::size_t>(stride_), 0);
    CopyShortRun(colours_.data() + Cell(slot), colours, length * 2);
  }
  ++generation_;

  if (offset_ == 0) return;
  moreArrived_ = true;
  if (full && offset_ == static_cast<int>(count_)) {
    viewShifted_ = true;
  } else {
    ++offset_;
    heldPlace_ = true;
  }
}

bool ScreenHistory::ScrollBy(int lines) {
  const int wanted = std::clamp(offset_ + lines, 0, static_cast<int>(count_));
  if (wanted == offset_) return false;
  if (offset_ == 0) moreArrived_ = false;
  offset_ = wanted;
  if (offset_ == 0) moreArrived_ = false;
  return true;
}

bool ScreenHistory::ToLive() { return ScrollBy(-offset_); }
bool ScreenHistory::ToOldest() { return ScrollBy(static_cast<int>(count_) - offset_); }

bool ScreenHistory::TakeHeldPlace() {
  const bool held = heldPlace_;
  heldPlace_ = false;
  return held;
}

bool ScreenHistory::TakeViewShifted() {
  const bool shifted = viewShifted_;
  viewShifted_ = false;
  return shifted;
}

ShownRowCells ScreenHistory::ShownRow(int displayRow) {
  ShownRowCells cells;
  if (displayRow < 0 || displayRow >= offset_) return cells;
  const std::size_t index = count_ - static_cast<std::size_t>(offset_) +
                            static_cast<std::size_t>(displayRow);
  const KeptCells line = Kept(index);
  if (shown_.size() <= static_cast<std::size_t>(displayRow)) {
    shown_.resize(static_cast<std::size_t>(displayRow) + 1);
  }
  Expanded& row = shown_[static_cast<std::size_t>(displayRow)];
  cells.chars = row.chars.data();
  cells.attrs = row.attrs.data();
  cells.colours = row.colours.data();
  cells.mutableChars = row.chars.data();
  cells.size = line.size;
  // The glyph codes the painter stored stay until the line shown there changes.
  if (row.index == index && row.generation == generation_) return cells;
  row.index = index;
  row.generation = generation_;
  const std::size_t length = line.length;
  std::copy_n(line.chars, length, row.chars.begin());
  std::fill(row.chars.begin() + static_cast<std::ptrdiff_t>(length), row.chars.end(), kBlank);
  std::fill(row.attrs.begin(), row.attrs.end(), 0);
  if (line.attrs != nullptr) std::copy_n(line.attrs, length, row.attrs.begin());
  std::fill(row.colours.begin(), row.colours.end(), 0);
  if (line.colours != nullptr) std::copy_n(line.colours, length, row.colours.begin());
  return cells;
}

std::string ScreenHistory::KeptText(const KeptCells& line, bool trailingBlanks) const {
  const std::size_t columns =
      static_cast<std::size_t>(std::min(screen_.TerminalColumns(), ScreenBuffer::kMaxColumns));
  std::vector<std::uint8_t> chars(columns, kBlank);
  std::vector<std::uint8_t> attrs(columns, 0);
  const std::size_t stored = std::min(columns, line.length);
  std::copy_n(line.chars, stored, chars.begin());
  if (line.attrs != nullptr) std::copy_n(line.attrs, stored, attrs.begin());
  const std::size_t shown = line.size == LineSize::Single ? columns : std::max<std::size_t>(columns / 2, 1);
  std::string text = ShownCellsText(chars.data(), attrs.data(), columns, shown, ':');
  if (!trailingBlanks) text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string ScreenHistory::ShownLineText(int line) const {
  const int row = line - 1;
  if (row >= 0 && row < offset_) {
    const std::size_t index = count_ - static_cast<std::size_t>(offset_) + static_cast<std::size_t>(row);
    return KeptText(Kept(index), true);
  }
  return screen_.ShownLineText(line - offset_);
}

std::string ScreenHistory::KeptLineText(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= count_) return {};
  return KeptText(Kept(static_cast<std::size_t>(index)), false);
}

std::size_t ScreenHistory::MemoryBytes() const {
  return chars_.capacity() + attrs_.capacity() + colours_.capacity() * sizeof(std::uint16_t) +
         info_.capacity() * sizeof(SlotInfo) + shown_.capacity() * sizeof(Expanded);
}

std::vector<std::string> KeptLinesAndScreen(const ScreenHistory& history,
                                            const ScreenBuffer& screen) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(history.Size() + screen.TerminalLines()));
  for (int i = 0; i < history.Size(); ++i) lines.push_back(history.KeptLineText(i));
  for (int line = 1; line <= screen.TerminalLines(); ++line) {
    std::string text = screen.ShownLineText(line);
    text.erase(text.find_last_not_of(' ') + 1);
    lines.push_back(std::move(text));
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace zel
