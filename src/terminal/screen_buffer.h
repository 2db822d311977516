#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/byte_runs.h"
#include "terminal/unicode_cells.h"

namespace zel {

// CellAttr bits.
enum CellAttrBits : std::uint8_t {
  kAttrReverse = 0x01,
  kAttrDim = 0x02,
  kAttrHigh = 0x04,
  kAttrUnderline = 0x08,
  kAttrLineGraphics = 0x10,
  kAttrUnprotected = 0x20,
  kAttrInvisible = 0x40,
  kAttrDim2 = 0x80,
};

// Field words: one 16-bit word per cell beside the display attributes, the form of the
// block-mode terminals. The painter never reads them; they scroll, clear and move with their
// cells as the attributes do, and writing text leaves them as they are.
enum FieldBits : std::uint16_t {
  kFieldUnprotected = 0x0001,  // an input position
  kFieldDim = 0x0002,          // a dim field (a field ends where this bit changes)
  kFieldStart = 0x0004,        // a field starts here, also after an unprotected cell
  kFieldModified = 0x0008,     // typed into since the host wrote the field
  kField5250Mask = 0x0FF0,     // kept for the 5250's field format word
  // A Videotex serial attribute stands in the cell: one that sets the text (or mosaic) colour,
  // or the background. A colour set before it on the row stops there.
  kFieldSerialForeground = 0x1000,
  kFieldSerialBackground = 0x2000,
};

// Where a field may run: to the end of its line, or on to column 1 of the next line.
enum class FieldReach : std::uint8_t { Line, Screen };

// One field of the field plane (1-based cells).
struct FieldSpan {
  int column = 1;  // its first cell
  int line = 1;
  int length = 0;          // its cells; 0: no field
  int trailingBlanks = 0;  // the blanks at its end
  std::uint16_t word = 0;  // the field word of its first cell
  friend bool operator==(const FieldSpan&, const FieldSpan&) = default;
};

// How a line is shown: the DEC double-width lines, and the two halves of a double-height
// line (each of its lines shows half of every character, at double width).
enum class LineSize : std::uint8_t { Single, DoubleWidth, DoubleHeightTop, DoubleHeightBottom };

// What the screen buffer asks of the window and the painter. Rows and columns here are
// 0-based buffer positions; spans are inclusive.
class ScreenEvents {
 public:
  virtual ~ScreenEvents() = default;
  // Before text is stored: false while the terminal window is being destroyed (the write is
  // dropped); otherwise the window is created if it does not exist yet.
  virtual bool ReadyForText() = 0;
  // Cells firstColumn..lastColumn of a row were written; draw them now when draw is set
  // (it is clear while screen updates are held).
  virtual void ShowSpan(int row, int firstColumn, int lastColumn, bool draw) = 0;
  // The same while screen updates are held, where nothing is drawn; lineGraphics is clear
  // when no cell of the span can have the line-graphics attribute (whose bytes become glyph
  // codes as they are written), so that the span needs no look.
  virtual void HeldSpan(int row, int firstColumn, int lastColumn, bool /*lineGraphics*/) {
    ShowSpan(row, firstColumn, lastColumn, false);
  }
  // The picture of rows top..bottom moves one row up or down; called before the cleared
  // row is drawn. Cancels the selection.
  virtual void ScrollPicture(int top, int bottom, bool up) = 0;
  virtual void CancelSelection() = 0;
  // The view goes back to the top-left corner and the scroll ranges are reset.
  virtual void ResetView() = 0;
  virtual void RepaintCells(int firstColumn, int firstRow, int lastColumn, int lastRow) = 0;
  virtual void RepaintWindow() = 0;
  // The cursor moved (GotoXY, WriteText, ClearScreen): the caret follows it.
  virtual void CursorMoved() = 0;
  // After WriteText: the view follows the cursor when tracking is on.
  virtual void TextWritten() = 0;
  virtual void Beep() = 0;
  // Colour word of a line cleared by scrolling: text slot x 256 + background slot.
  virtual std::uint16_t DefaultColourWord() const = 0;
  // Around SetBufferSize: the owner keeps buttons, the status line and the window size in
  // step. BeforeResize returns whether the buttons were saved (and so are to be reloaded).
  virtual bool BeforeResize() = 0;
  virtual void AfterResize(bool reloadButtons) = 0;
  // ApplyBufferSize makes a new screen: the window may be created again.
  virtual void ScreenApplied() = 0;

  // Text was written within the cursor row and the cursor moved after it: the three calls a
  // write within a line makes, in one (a plain sink answers at once).
  virtual void TextShownInRow(int row, int firstColumn, int lastColumn, bool draw) {
    ShowSpan(row, firstColumn, lastColumn, draw);
    CursorMoved();
    TextWritten();
  }
};

// The text of cells as they read on the screen (ScreenBuffer::ShownLineText): glyph codes
// as the ASCII characters nearest to them, other control bytes as controlStandIn, the cells
// from `shown` on (those a double-size line does not show) as blanks.
std::string ShownCellsText(const std::uint8_t* chars, const std::uint8_t* attrs, std::size_t count,
                           std::size_t shown, char controlStandIn);

class ScreenHistory;

// Stands in until the window is wired; also what tests and benchmarks use without a window.
class NullScreenEvents : public ScreenEvents {
 public:
  bool ReadyForText() override { return true; }
  void ShowSpan(int, int, int, bool) override {}
  void HeldSpan(int, int, int, bool) override {}
  void ScrollPicture(int, int, bool) override {}
  void CancelSelection() override {}
  void ResetView() override {}
  void RepaintCells(int, int, int, int) override {}
  void RepaintWindow() override {}
  void CursorMoved() override {}
  void TextWritten() override {}
  void Beep() override {}
  std::uint16_t DefaultColourWord() const override { return 0; }
  bool BeforeResize() override { return false; }
  void AfterResize(bool) override {}
  void ScreenApplied() override {}
  void TextShownInRow(int, int, int, bool) override {}
};

// The character-cell model of the terminal area: three planes (character, attribute,
// colour) of BufferColumns x BufferRows cells and the field plane beside them (see FieldBits),
// and each line's size. Rows are reached through a
// row index, so that scrolling moves row references (and a line's size with its line) instead
// of cells. Public coordinates are 1-based.
class ScreenBuffer {
 public:
  static constexpr int kSpareRows = 7;
  static constexpr int kSpareColumns = 0;
  static constexpr int kMaxColumns = 256;  // the painter draws no wider lines
  static constexpr int kMaxLines = 200;

  ScreenBuffer() = default;
  ScreenBuffer(const ScreenBuffer&) = delete;
  ScreenBuffer& operator=(const ScreenBuffer&) = delete;

  void SetEvents(ScreenEvents* events) { events_ = events != nullptr ? events : &nullEvents_; }
  // Where the lines that leave the top of the whole screen are kept; null: nowhere.
  void SetHistory(ScreenHistory* history) { history_ = history; }

  // Size of the emulated screen; the buffer follows at the next ApplyBufferSize.
  int TerminalColumns() const { return terminalColumns_; }
  int TerminalLines() const { return terminalLines_; }
  void SetTerminalSize(int columns, int lines);
  // The column count the user (or the settings) chose: a host's change of the column count
  // (SetHostColumns) is the emulation's for the moment and does not change it.
  int UserColumns() const { return userColumns_; }
  int BufferColumns() const { return bufferColumns_; }
  int BufferRows() const { return bufferRows_; }
  int StatusLine() const { return terminalLines_ + 2; }
  bool Allocated() const { return !chars_.empty(); }

  // Planes. The window's create message allocates them, its destroy message frees them.
  void Allocate();
  void Free();

  void GotoXY(int column, int line) {
    const int lastColumn = std::max(bufferColumns_ - 1, 0);
    const int lastRow = std::max(bufferRows_ - 1, 0);
    cursorX_ = std::clamp(column - 1, 0, lastColumn);
    cursorY_ = std::clamp(line - 1, 0, lastRow);
    wrapPending_ = false;
    CaretFollows();
  }
  int WhereX() const { return cursorX_ + 1; }
  int WhereY() const { return cursorY_ + 1; }
  int CursorX() const { return cursorX_; }
  int CursorY() const { return cursorY_; }

  void WriteText(const std::uint8_t* bytes, int count);
  void WriteString(const std::string& text);
  // Writes every byte as a character at the cursor, within the cursor line: the cursor moves
  // after the text, or, when the text reached the line's last column, stays on that column
  // with the wrap pending (the writer decides what the next character does); bytes beyond
  // the last column overwrite it.
  void WriteInLine(const std::uint8_t* bytes, int count) {
    if (count <= 0 || !ReadyToWrite()) return;
    const int last = LineColumns(cursorY_ + 1) - 1;
    // A cursor beyond the line's end (the right half of a double-width line) writes at its end.
    const int left = std::min(cursorX_, last);
    const int stored = std::min(count, last - left + 1);
    const std::size_t cell = Offset(cursorY_) + static_cast<std::size_t>(left);
    CopyShortRun(chars_.data() + cell, bytes, static_cast<std::size_t>(stored));
    if (count > stored) chars_[cell + static_cast<std::size_t>(stored - 1)] = bytes[count - 1];
    FillShortRun(attrs_.data() + cell, currentAttr_, static_cast<std::size_t>(stored));
    if (ColourMode() && !textKeepsColours_) {
      std::fill_n(colours_.begin() + static_cast<std::ptrdiff_t>(cell), stored, currentColour_);
    }
    if (unicode_) [[unlikely]] StoreBytesAsCodes(cell, stored);
    const int right = left + stored - 1;
    wrapPending_ = right == last;
    cursorX_ = wrapPending_ ? last : right + 1;
    if (updatesHeld_) {
      // Nothing is drawn while held: the caret and the view follow once, when it ends.
      repaintOwed_ = caretOwed_ = trackOwed_ = true;
      events_->HeldSpan(cursorY_, left, right, (currentAttr_ & kAttrLineGraphics) != 0);
      return;
    }
    events_->TextShownInRow(cursorY_, left, right, true);
  }
  // True after WriteInLine filled the last column, until the cursor moves or the line changes.
  bool WrapPending() const { return wrapPending_; }
  // The wrap pending again at a cursor on its line's last column (a restored cursor).
  void SetWrapPending() { wrapPending_ = cursorX_ == LineColumns(cursorY_ + 1) - 1; }
  // Within the cursor line, from the cursor to the line's last column: count blank cells
  // inserted (the cells after them move right, those pushed past the end are lost), or count
  // cells deleted (the cells after them move left, blanks come in at the end). The blanks get
  // attribute 0 and, in colour mode, CurrentColour.
  void InsertCells(int count);
  void DeleteCells(int count);

  // Line sizes (1-based lines; a line outside the buffer is single). Setting a size redraws
  // the line; a scrolled-in line and a cleared screen are single.
  LineSize GetLineSize(int line) const;
  void SetLineSize(int line, LineSize size);
  // The columns a line shows: half the terminal columns on a double-width or double-height line.
  int LineColumns(int line) const {
    if (!sizedLines_ || line < 1 || line > static_cast<int>(rowIndex_.size()) ||
        lineSizes_[static_cast<std::size_t>(rowIndex_[static_cast<std::size_t>(line - 1)])] ==
            LineSize::Single) {
      return terminalColumns_;
    }
    return terminalColumns_ > 1 ? terminalColumns_ / 2 : 1;
  }
  // The whole screen drawn in reverse video.
  bool ScreenReverse() const { return screenReverse_; }
  void SetScreenReverse(bool on);

  std::uint8_t GetCellChar(int column, int line) const;
  std::uint8_t GetCellAttr(int column, int line) const;
  std::uint16_t GetCellColour(int column, int line) const;
  void WriteAttrRun(std::uint8_t attr, int column, int line, int count);
  // Draws cells firstColumn..lastColumn of a line again after their attributes or colours
  // changed in place (owed to the repaint while drawing is held).
  void ShowCells(int line, int firstColumn, int lastColumn);
  void WriteColourRun(std::uint16_t colour, int column, int line, int count);
  void FillColourPlane(std::uint16_t colour, bool repaint);

  // --- the field plane (no drawing: the display attributes show a field)
  std::uint16_t GetFieldWord(int column, int line) const;
  bool Unprotected(int column, int line) const {
    return (GetFieldWord(column, line) & kFieldUnprotected) != 0;
  }
  // count field words from the cell on, within its row.
  void WriteFieldRun(std::uint16_t word, int column, int line, int count);
  // Sets (on) or clears bits of count field words from the cell on, within its row.
  void ChangeFieldBits(std::uint16_t bits, bool on, int column, int line, int count);
  // The field that holds the cell (length 0 when the cell is protected). A field is a run of
  // unprotected cells with the dim bit of its first cell; a cell with kFieldStart begins a
  // new one. With FieldReach::Line it ends at the end of its line, with FieldReach::Screen
  // it runs on at column 1 of the next line (up to the last terminal line).
  FieldSpan FieldAt(int column, int line, FieldReach reach) const;
  // The fields met walking the cells (column1, line1) .. (column2, line2) in reading order: at
  // each unprotected cell a field begins (the first one from the range's first cell when a
  // field holds it), is taken to its end, also past the range's end, and the walk goes on
  // after it.
  std::vector<FieldSpan> FieldsIn(int column1, int line1, int column2, int line2,
                                  FieldReach reach) const;
  // The characters of a field in reading order, its trailing blanks included.
  std::string FieldText(const FieldSpan& field) const;
  std::string GetLineText(int line) const;
  // The line as it reads on the screen, for text that leaves the program (script files,
  // variables, the clipboard, the printer): a line-graphics glyph code as the ASCII character
  // nearest to what it draws (+ - | for a box), any other control byte (DEL too) as
  // controlStandIn, the cells a double-size line does not show as blanks.
  std::string ShownLineText(int line, char controlStandIn = ':') const;
  std::string GetLineAttrs(int line) const;

  // The line the scroll brings in has the window's default colours.
  void ScrollRegion(int top, int bottom);
  // The same, the new line's cells of this colour word (the current colours, with which the
  // VT100 types erase).
  void ScrollRegionFilled(int top, int bottom, std::uint16_t colour);
  void ClearScreen();
  void ClearToEndOfLine();
  void ClearChars(int count);
  void FillChars(int count, std::uint8_t attr);

  // The screen of a new session at the size in force (the window may be created again).
  void ApplyBufferSize();
  // A new size within the session.
  void SetBufferSize(int lines, int columns);
  // SetBufferSize with another column count for the host, the user's choice kept.
  void SetHostColumns(int columns);

  // While held, writes change the planes only: the picture, the caret, the view and the
  // window's following of a new size are brought up to date once, by ResumeScreenUpdates.
  void HoldScreenUpdates() { updatesHeld_ = true; }
  void ResumeScreenUpdates();
  void OweRepaint() { repaintOwed_ = true; }
  bool UpdatesAreHeld() const { return updatesHeld_; }

  void RepaintTerminalArea();
  void RepaintCells(int column1, int line1, int column2, int line2);
  void RepaintWindow();

  std::uint8_t CurrentAttr() const { return currentAttr_; }
  void SetCurrentAttr(std::uint8_t attr) { currentAttr_ = attr; }
  std::uint16_t CurrentColour() const { return currentColour_; }
  void SetCurrentColour(std::uint16_t colour) { currentColour_ = colour & 0x7F7F; }
  // Colour mode: set by the colour switch, or implied by a colour terminal type.
  void SetColourCells(bool on) { colourCells_ = on; }
  // Text written keeps the colour words of its cells (the colours serial attributes stored
  // there) instead of taking CurrentColour.
  void SetTextKeepsColours(bool on) { textKeepsColours_ = on; }
  void SetColourTerminal(bool on) { colourTerminal_ = on; }
  bool ColourMode() const { return colourCells_ || colourTerminal_; }

  // --- Unicode cells (the xterm type): a code point plane, a pen plane (the colours as
  // palette numbers or 24-bit values) and a style plane beside the byte plane, allocated only
  // while they are on. The byte plane keeps each cell's Windows-1252 form ('?' where it has
  // none), so that the readers of bytes read the same screen; byte writes (WriteText,
  // WriteInLine, the fills) keep the code points in step.
  using Pen = unicode_cells::Pen;
  void SetUnicodeCells(bool on);
  bool UnicodeCells() const { return unicode_; }
  Pen CurrentPen() const { return currentPen_; }
  void SetCurrentPen(Pen pen) { currentPen_ = pen; }
  std::uint8_t CurrentStyle() const { return currentStyle_; }
  void SetCurrentStyle(std::uint8_t style) { currentStyle_ = style; }
  // Writes cells at the cursor within its line, as WriteInLine writes bytes: each a code point
  // (the first of a wide character with kStyleWide, its second cell kWideTail), with
  // CurrentAttr, CurrentPen and CurrentStyle. A wide character is never cut: the caller keeps
  // it within the line.
  void WriteCellsInLine(const char32_t* cells, int count);
  // The same for ASCII bytes (0x20..0x7E), each its own code point.
  void WriteAsciiInLine(const std::uint8_t* bytes, int count);
  // A combining mark joins the character of a cell (its first cell for a wide one); a cell
  // holding marks enough, or a blank tail, takes no more.
  void JoinMark(int column, int line, char32_t mark);
  // The code point of a cell (the character of one with marks; kWideTail for the second cell
  // of a wide character); a byte's code point when the cells are not Unicode.
  char32_t GetCellCode(int column, int line) const;
  Pen GetCellPen(int column, int line) const;
  std::uint8_t GetCellStyle(int column, int line) const;
  // A cell's character with its marks; empty for the second cell of a wide character.
  std::u32string CellText(int column, int line) const;
  // Cells firstColumn..lastColumn of a line as UTF-8: each character with its marks, the
  // second cells of wide characters left out, control bytes as controlStandIn. Windows-1252
  // bytes as UTF-8 when the cells are not Unicode.
  std::string UnicodeText(int line, int firstColumn, int lastColumn, char controlStandIn = ':') const;
  // A line whose text went on at the next line by an automatic wrap (a selection takes the two
  // as one). Cleared when the line is erased or scrolled in.
  bool LineWraps(int line) const;
  void SetLineWraps(int line, bool wraps);
  // The screen's cells as they stand are kept aside and a second screen is shown, or the kept
  // one comes back (the xterm's alternate screen). A new alternate screen is blank.
  void UseAlternateScreen(bool on);
  bool AlternateScreenInUse() const { return alternateInUse_; }
  // A new size for the terminal lines that keeps what fits of the cells of both screens (their
  // top-left corners stay), the cursor moved into the new size; the window is not resized.
  void ResizeKeepingCells(int lines, int columns);
  // What a combined cell value (kCombinedBit) holds: the character and its marks.
  std::u32string_view CombinedText(char32_t code) const;
  const char32_t* RowCodes(int row) const { return &codes_[Offset(row)]; }
  const Pen* RowPens(int row) const { return &pens_[Offset(row)]; }
  const std::uint8_t* RowStyles(int row) const { return &styles_[Offset(row)]; }

  // Row access for the painter (0-based row, BufferColumns cells each).
  const std::uint8_t* RowChars(int row) const { return &chars_[Offset(row)]; }
  const std::uint8_t* RowAttrs(int row) const { return &attrs_[Offset(row)]; }
  const std::uint16_t* RowColours(int row) const { return &colours_[Offset(row)]; }
  const std::uint16_t* RowFields(int row) const { return &fields_[Offset(row)]; }
  // The painter stores glyph codes of line graphics back into the character plane.
  std::uint8_t* MutableRowChars(int row) { return &chars_[Offset(row)]; }
  LineSize RowLineSize(int row) const {
    return lineSizes_[static_cast<std::size_t>(rowIndex_[static_cast<std::size_t>(row)])];
  }

 private:
  std::size_t Offset(int row) const {
    return static_cast<std::size_t>(rowIndex_[static_cast<std::size_t>(row)]) *
           static_cast<std::size_t>(bufferColumns_);
  }
  bool ValidCell(int column, int line) const;
  // Prepares a write: false while the window goes; creates window and planes if needed.
  bool ReadyToWrite() {
    if (!events_->ReadyForText()) return false;
    if (!Allocated()) Allocate();
    return true;
  }
  void NewLine(int& spanLeft, int& spanRight);
  // The planes at the size in force, cleared, the cursor home.
  void MakeScreen();
  // The cursor moved: the caret goes with it, at once or when held updates resume.
  void CaretFollows() {
    if (updatesHeld_) {
      caretOwed_ = true;
    } else {
      events_->CursorMoved();
    }
  }
  // Text was written: the view follows the cursor, at once or when held updates resume.
  void ViewFollows() {
    if (updatesHeld_) {
      trackOwed_ = true;
    } else {
      events_->TextWritten();
    }
  }
  [[gnu::always_inline]] inline void ScrollRows(int top, int bottom, std::uint16_t colour);
  // lineGraphics: some cell of the span may have the line-graphics attribute.
  void DrawSpan(int row, int left, int right, bool lineGraphics = true) {
    if (right < left) return;
    if (updatesHeld_) {
      repaintOwed_ = true;
      events_->HeldSpan(row, left, right, lineGraphics);
      return;
    }
    events_->ShowSpan(row, left, right, true);
  }
  void FillCells(int row, int column, int count, std::uint8_t attr, std::uint16_t colour);
  void Resize(int lines, int columns);
  // The field walk: the cell after (column, line) in a field's reach, false at its end.
  bool NextFieldCell(int& column, int& line, FieldReach reach) const;
  // Whether a field goes on from one unprotected cell to the next (no new start, same dim).
  static bool SameField(std::uint16_t before, std::uint16_t next) {
    return (before & next & kFieldUnprotected) != 0 && (next & kFieldStart) == 0 &&
           (before & kFieldDim) == (next & kFieldDim);
  }
  // Field words 0 for count cells from the storage offset (FillCells, while fields are in use).
  void ClearFieldWords(std::size_t start, int count);
  // The blank cells InsertCells, DeleteCells and ClearChars make.
  std::uint16_t ClearedColour() const { return ColourMode() ? currentColour_ : 0; }

  // --- Unicode cells
  // The code points of count bytes just stored from the cell on, with the current pen.
  [[gnu::noinline]] void StoreBytesAsCodes(std::size_t cell, int count);
  void AllocateUnicodePlanes();
  // The Unicode planes, the held texts and the kept screen given up.
  void ReleaseUnicodePlanes();
  // After a write within the cursor line of `stored` cells from `left` (0-based; `last` the
  // line's last column): the cursor, the pending wrap, the drawing.
  void FinishWriteInLine(int left, int stored, int last);
  // The Unicode planes of count cells from the storage offset, blank in the pen.
  void FillUnicodeCells(std::size_t start, int count, Pen pen);
  // FillCells' part: the cells erased in the pen's background, the wide characters cut at
  // the edges blanked whole (kept out of FillCells, which the byte types run hot).
  void EraseUnicodeCells(int row, int column, int count);
  // The field words and the Unicode planes of cells FillCells filled, when they are in use.
  [[gnu::noinline]] void FillOtherPlanes(int row, int column, int count);
  // An edit (insert, delete, a write, an erasure) begins or ends between cells column - 1 and
  // column (0-based): a wide character across that edge is blanked whole.
  void CutWideBefore(int row, int column);
  std::uint8_t& WrapMark(int row) {
    return wraps_[static_cast<std::size_t>(rowIndex_[static_cast<std::size_t>(row)])];
  }
  // The planes of a cell value held aside, reused.
  char32_t HoldCombined(std::u32string text);
  // Frees the held texts no cell of either screen shows any more.
  void CollectCombined();
  // The screen that is not shown (the main screen while the alternate one is, and the other
  // way round), swapped in and out whole.
  struct KeptScreen {
    std::vector<std::uint8_t> chars, attrs;
    std::vector<std::uint16_t> colours, fields;
    std::vector<int> rowIndex;
    std::vector<LineSize> lineSizes;
    std::vector<char32_t> codes;
    std::vector<Pen> pens;
    std::vector<std::uint8_t> styles, wraps;
    bool sizedLines = false;
    bool fieldsInUse = false;
  };
  void SwapKeptScreen();
  // The planes resized to the terminal size in force, the overlapping cells kept.
  void ResizePlanesKeeping(int oldColumns, int oldRows);

  NullScreenEvents nullEvents_;
  ScreenEvents* events_ = &nullEvents_;
  ScreenHistory* history_ = nullptr;

  int terminalColumns_ = 80;
  int terminalLines_ = 24;
  int bufferColumns_ = 80;
  int bufferRows_ = 24 + kSpareRows;

  std::vector<std::uint8_t> chars_;
  std::vector<std::uint8_t> attrs_;
  std::vector<std::uint16_t> colours_;
  std::vector<int> rowIndex_;  // buffer row -> storage row
  std::vector<LineSize> lineSizes_;  // by storage row
  // False while every line is single (the usual screen): sizes need not be looked up.
  bool sizedLines_ = false;
  int userColumns_ = 80;

  int cursorX_ = 0;
  int cursorY_ = 0;
  std::uint8_t currentAttr_ = 0;
  std::uint16_t currentColour_ = 0;
  bool colourCells_ = false;
  bool colourTerminal_ = false;
  bool textKeepsColours_ = false;
  bool wrapPending_ = false;
  bool screenReverse_ = false;
  bool updatesHeld_ = false;
  bool repaintOwed_ = false;
  // A resize while updates were held: the window follows when they resume.
  bool resizeOwed_ = false;
  bool buttonsReloadOwed_ = false;
  bool caretOwed_ = false;  // the cursor moved while updates were held
  bool trackOwed_ = false;  // text was written while updates were held

  // The field plane, after the members the text path reads. fieldsInUse_ is false while every
  // field word is 0 (no form on the screen): then the plane needs no moving or clearing, and
  // the types without forms pay nothing for it.
  std::vector<std::uint16_t> fields_;
  bool fieldsInUse_ = false;

  // The Unicode planes (empty while unicode_ is off), each line's wrap mark (by storage row),
  // the texts of cells with combining marks, and the screen kept aside.
  bool unicode_ = false;
  Pen currentPen_ = 0;
  std::uint8_t currentStyle_ = 0;
  std::vector<char32_t> codes_;
  std::vector<Pen> pens_;
  std::vector<std::uint8_t> styles_;
  std::vector<std::uint8_t> wraps_;
  std::vector<std::u32string> combined_;
  std::vector<std::uint32_t> freeCombined_;
  KeptScreen kept_;
  bool alternateInUse_ = false;
};

}  // namespace zel
