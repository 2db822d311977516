#include "terminal/screen_history.h"

#include <algorithm>

namespace zel {
namespace {

constexpr std::uint8_t kBlank = 0x20;
constexpr std::size_t kFirstRing = 256;

}  // namespace

void ScreenHistory::SetCapacity(int lines) {
  lines = std::clamp(lines, 0, kMostLines);
  if (lines == capacity_) return;
  // The newest lines stay, in order, in a ring of the new size.
  const std::size_t kept = std::min(count_, static_cast<std::size_t>(lines));
  std::vector<KeptLine> ring(std::min(static_cast<std::size_t>(lines), std::max(kept, kFirstRing)));
  for (std::size_t i = 0; i < kept; ++i) {
    ring[i] = std::move(ring_[(first_ + count_ - kept + i) % ring_.size()]);
  }
  ring_ = std::move(ring);
  first_ = 0;
  count_ = kept;
  capacity_ = lines;
  ++generation_;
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
  const std::uint8_t* chars = screen_.RowChars(row);
  const std::uint8_t* attrs = screen_.RowAttrs(row);
  const std::uint16_t* colours = screen_.ColourMode() ? screen_.RowColours(row) : nullptr;
  // Trailing blanks with nothing to show are not kept.
  int length = columns;
  while (length > 0 && chars[length - 1] == kBlank && attrs[length - 1] == 0 &&
         (colours == nullptr || colours[length - 1] == 0)) {
    --length;
  }
  const bool coloured =
      colours != nullptr && std::any_of(colours, colours + length, [](std::uint16_t c) { return c != 0; });

  const bool full = count_ == static_cast<std::size_t>(capacity_);
  KeptLine* line;
  if (full) {
    // The oldest line's place takes the new one.
    line = &ring_[first_];
    first_ = (first_ + 1) % ring_.size();
  } else {
    if (count_ == ring_.size()) {
      const std::size_t room = std::min(static_cast<std::size_t>(capacity_),
                                        std::max(kFirstRing, ring_.size() * 2));
      std::vector<KeptLine> grown(room);
      for (std::size_t i = 0; i < count_; ++i) grown[i] = std::move(ring_[(first_ + i) % ring_.size()]);
      ring_ = std::move(grown);
      first_ = 0;
    }
    line = &ring_[(first_ + count_) % ring_.size()];
    ++count_;
  }
  line->chars.assign(chars, chars + length);
  line->attrs.assign(attrs, attrs + length);
  if (coloured) {
    line->colours.assign(colours, colours + length);
  } else {
    line->colours.clear();
  }
  line->size = screen_.RowLineSize(row);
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
  const KeptLine& line = Kept(index);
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
  const std::size_t length = line.chars.size();
  std::copy(line.chars.begin(), line.chars.end(), row.chars.begin());
  std::fill(row.chars.begin() + static_cast<std::ptrdiff_t>(length), row.chars.end(), kBlank);
  std::copy(line.attrs.begin(), line.attrs.end(), row.attrs.begin());
  std::fill(row.attrs.begin() + static_cast<std::ptrdiff_t>(length), row.attrs.end(), 0);
  std::fill(row.colours.begin(), row.colours.end(), 0);
  std::copy(line.colours.begin(), line.colours.end(), row.colours.begin());
  return cells;
}

std::string ScreenHistory::KeptText(const KeptLine& line, bool trailingBlanks) const {
  const std::size_t columns =
      static_cast<std::size_t>(std::min(screen_.TerminalColumns(), ScreenBuffer::kMaxColumns));
  const std::size_t count = trailingBlanks ? columns : std::min(columns, line.chars.size());
  std::vector<std::uint8_t> chars(count, kBlank);
  std::vector<std::uint8_t> attrs(count, 0);
  const std::size_t stored = std::min(count, line.chars.size());
  std::copy_n(line.chars.begin(), stored, chars.begin());
  std::copy_n(line.attrs.begin(), stored, attrs.begin());
  const std::size_t shown = line.size == LineSize::Single ? count : std::max<std::size_t>(columns / 2, 1);
  std::string text = ShownCellsText(chars.data(), attrs.data(), count, shown, ':');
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
  std::size_t bytes = ring_.capacity() * sizeof(KeptLine) + shown_.capacity() * sizeof(Expanded);
  for (const KeptLine& line : ring_) {
    bytes += line.chars.capacity() + line.attrs.capacity() +
             line.colours.capacity() * sizeof(std::uint16_t);
  }
  return bytes;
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
