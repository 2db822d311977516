#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "terminal/screen_buffer.h"

namespace zel {

// The cells of one row as the terminal window shows it: the screen's own row, or a kept line
// drawn in the scrolled-back view. The painter may store glyph codes into mutableChars (for a
// kept line that is a copy).
struct ShownRowCells {
  const std::uint8_t* chars = nullptr;
  const std::uint8_t* attrs = nullptr;
  const std::uint16_t* colours = nullptr;
  std::uint8_t* mutableChars = nullptr;
  LineSize size = LineSize::Single;
};

// The lines that left the top of the whole screen, kept with their cells (characters,
// attributes, colours, line size), and the terminal window's view of them: scrolled back by
// some lines, or live. A line scrolled out of a scrolling region that is not the whole screen
// (a full-screen program's window) is not kept, as other terminals keep none.
//
// Host output while the view is scrolled back keeps the view where the user put it: each line
// kept moves the view one line further back, so that what is shown stays (until the oldest
// line it shows leaves a full history), and the view notes that more has arrived.
class ScreenHistory {
 public:
  static constexpr int kDefaultLines = 10000;
  static constexpr int kMostLines = 1000000;

  explicit ScreenHistory(const ScreenBuffer& screen) : screen_(screen) {}
  ScreenHistory(const ScreenHistory&) = delete;
  ScreenHistory& operator=(const ScreenHistory&) = delete;

  // How many lines are kept (0: none, the view always live); the oldest go first.
  int Capacity() const { return capacity_; }
  void SetCapacity(int lines);
  int Size() const { return static_cast<int>(count_); }
  void Clear();

  // The screen buffer's row that is about to leave the top of the whole screen.
  void Keep(int row);

  // --- the view
  // Lines the view is scrolled back by; 0 when it shows the live screen.
  int Offset() const { return offset_; }
  bool ScrolledBack() const { return offset_ > 0; }
  // Host output arrived since the view was scrolled back.
  bool MoreArrived() const { return moreArrived_; }
  // The view moved by lines (positive: back, towards older lines), within what is kept; true
  // when it moved.
  bool ScrollBy(int lines);
  bool ToLive();
  bool ToOldest();
  // After a line was kept while scrolled back: true once when the view held its place (the
  // picture does not move), and when instead the view was pushed on by the oldest line leaving
  // (everything shown moved up one row).
  bool TakeHeldPlace();
  bool TakeViewShifted();
  bool HeldPlace() const { return heldPlace_; }

  // The kept line shown at a terminal row (0-based) while the view is scrolled back over it
  // (ScreenRowAt is -1 there), padded with blanks to a whole row; no cells elsewhere.
  ShownRowCells ShownRow(int displayRow);
  // The screen row shown at a terminal row, -1 when a kept line stands there.
  int ScreenRowAt(int displayRow) const {
    return displayRow < offset_ ? -1 : displayRow - offset_;
  }
  // The text of a shown line (1-based), as ScreenBuffer::ShownLineText gives a screen line.
  std::string ShownLineText(int line) const;
  // The text of a kept line, oldest first (0-based), without trailing blanks.
  std::string KeptLineText(int index) const;

  // The memory the kept lines hold, for the benchmark's figure.
  std::size_t MemoryBytes() const;

 private:
  // One expanded kept line, as many cells as a buffer row can have, and which line it is.
  struct Expanded {
    std::array<std::uint8_t, ScreenBuffer::kMaxColumns> chars;
    std::array<std::uint8_t, ScreenBuffer::kMaxColumns> attrs;
    std::array<std::uint16_t, ScreenBuffer::kMaxColumns> colours;
    std::size_t index = 0;
    std::uint64_t generation = 0;  // 0: none expanded yet
  };
  // A kept line where it lies in the planes: its first `length` cells (the others are
  // blanks without attributes or colours); attrs null when those are all 0, colours likewise.
  struct KeptCells {
    const std::uint8_t* chars;
    const std::uint8_t* attrs;
    const std::uint16_t* colours;
    std::size_t length;
    LineSize size;
  };
  // What a slot holds: the cells written (the terminal's columns when the line was kept), and
  // whether its attributes and colour words were (a plain line writes its characters alone: a
  // history larger than the caches costs the memory's bandwidth for each byte written).
  struct SlotInfo {
    std::uint16_t length = 0;
    LineSize size = LineSize::Single;
    bool attrs = false;
    bool coloured = false;
  };
  // The ring's place of a kept line (0: the oldest), without a division.
  std::size_t Slot(std::size_t index) const {
    const std::size_t slot = first_ + index;
    return slot < slots_ ? slot : slot - slots_;
  }
  KeptCells Kept(std::size_t index) const;
  std::string KeptText(const KeptCells& line, bool trailingBlanks) const;
  // Room for more slots (the ring is in order from slot 0 then).
  void Grow();
  // The planes with room for this many slots of stride_ cells, the new ones blank.
  void ResizePlanes(std::size_t slots);
  // Each kept line to this many cells (the terminal's columns changed), the ring put in order.
  void Restride(int columns);
  // The lines index.. index + count - 1 into planes of a new width, from slot 0.
  void Relaid(std::size_t index, std::size_t count, std::size_t width);
  std::size_t Cell(std::size_t slot) const { return slot * static_cast<std::size_t>(stride_); }
  // A slot's cells: the terminal's columns rounded up to whole 16-byte blocks, so that each
  // slot's row starts on a block of its own.
  static int RoundedStride(int columns) { return (columns + 15) & ~15; }

  const ScreenBuffer& screen_;
  int capacity_ = kDefaultLines;
  // The kept lines in a ring of slots, a slot a row of stride_ cells in planes of their own
  // (the colour plane made when a line with colours is first kept), as the screen keeps its
  // rows: a line is kept by copying its row, without an allocation once the ring is grown.
  int stride_ = 0;
  std::size_t slots_ = 0;
  std::vector<std::uint8_t> chars_;
  std::vector<std::uint8_t> attrs_;
  std::vector<std::uint16_t> colours_;
  std::vector<SlotInfo> info_;
  std::size_t first_ = 0;
  std::size_t count_ = 0;
  int offset_ = 0;
  bool moreArrived_ = false;
  bool heldPlace_ = false;
  bool viewShifted_ = false;
  std::uint64_t generation_ = 1;  // changes whenever a kept line may have changed
  std::vector<Expanded> shown_;  // by terminal row, while scrolled back
};

// Every line the terminal window can show: the kept lines, oldest first, then the screen's
// terminal lines, as text without trailing blanks (the blank lines at the end left out).
std::vector<std::string> KeptLinesAndScreen(const ScreenHistory& history,
                                            const ScreenBuffer& screen);

}  // namespace zel
