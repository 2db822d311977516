#include "terminal/painter.h"

#include <algorithm>

#include "platform/windows1252.h"
#include "terminal/colour_slots.h"
#include "terminal/screen_buffer.h"
#include "terminal/screen_history.h"
#include "terminal/terminal_window.h"
#include "terminal/unicode_cells.h"

namespace zel {
namespace {

constexpr Rgb kWhite = 0xFFFFFF;
constexpr Rgb kBlack = 0x000000;
TextScale ScaleOf(LineSize size) {
  switch (size) {
    case LineSize::DoubleWidth: return TextScale::DoubleWidth;
    case LineSize::DoubleHeightTop: return TextScale::DoubleHeightTop;
    case LineSize::DoubleHeightBottom: return TextScale::DoubleHeightBottom;
    case LineSize::Single: break;
  }
  return TextScale::Normal;
}

// Windows-1252 characters the fonts have for some set glyphs.
constexpr std::uint8_t kDegree = 0xB0;
constexpr std::uint8_t kPlusMinus = 0xB1;
constexpr std::uint8_t kPound = 0xA3;
constexpr std::uint8_t kMiddleDot = 0xB7;
constexpr std::uint8_t kEllipsis = 0x85;
constexpr std::uint8_t kDivide = 0xF7;
constexpr std::uint8_t kPilcrow = 0xB6;

// The gap from 0x40 to 0x5F is left to the font, so capitals can stand among the mosaics. 0x20 is
// outside as well and is drawn as a text blank.
bool IsMosaicByte(std::uint8_t b) { return (b >= 0x21 && b <= 0x3F) || (b >= 0x60 && b <= 0x7F); }

}  // namespace

// Leaves the surface as it is; a screen font gets there through SelectScreenFont or FitScreenFont.
Painter::Painter(ScreenBuffer& screen, const TerminalWindow& window, DrawingSurface& surface,
                 const ColourSlots& colours)
    : screen_(screen), window_(window), surface_(surface), colours_(colours) {}

// ---------------------------------------------------------------- fonts

FontRequest Painter::ScreenFontRequest(int slot, int customSize) {
  // Slots without a case, 2 among them, take the default at the end. Where a case sets no width,
  // the one FontRequest starts with stays.
  FontRequest font;
  switch (slot) {
    case 1: font.face = "System"; font.height = 16; break;
    case 3: font.height = 8; font.width = 4; break;
    case 4: font.height = 10; font.width = 5; break;
    case 5: font.height = 12; font.width = 6; break;
    case 6: font.height = 15; font.width = 9; break;
    case 7: font.height = 18; break;
    case 8: font.height = 20; break;
    case 9: font.face = "Terminal"; font.height = 12; break;
    case 10: font.face = "Terminal"; font.height = 20; break;
    case 11: font.height = 28; break;
    case 12: {
      // The custom slot takes its height from the setting, with 8 for zero or a negative size. The
      // width is six tenths of the height, rounded: 8 gives 53 / 10 = 5 and 15 gives 95 / 10 = 9.
      const int size = customSize > 0 ? customSize : 8;
      font.height = size;
      font.width = (size * 6 + 5) / 10;
      break;
    }
    default: font.face = "ANSI"; font.height = 16; break;
  }
  // Weight follows the nominal height: slot 11 with its 28 is bold, and so is a custom size from
  // 26 up. FitScreenFont copies this flag, so stretching a small font does not make it bold.
  font.bold = font.height >= 26;
  return font;
}

// The button counterpart of ScreenFontRequest, with proportional faces. Slot 2 and unknown slots
// share the default, and weight is set by slot here, not by height.
FontRequest Painter::ButtonFontRequest(int slot) {
  FontRequest font;
  font.fixedPitch = false;
  switch (slot) {
    case 1: font.face = "System"; font.height = 16; break;
    case 3: font.face = "Arial"; font.height = 10; break;
    case 4: font.face = "Arial"; font.height = 12; break;
    case 5: font.face = "Arial"; font.height = 15; break;
    case 6: font.face = "Arial"; font.height = 20; font.bold = true; break;
    default: font.face = "ANSI Variable"; font.height = 16; break;
  }
  return font;
}

// Clamps first, so a slot out of range selects the nearest valid one. customFontSize is read at
// this moment: after a change to it the font must be selected again to show.
void Painter::SelectScreenFont(int slot) {
  screenFont_ = std::clamp(slot, 1, kScreenFontSlots);
  surface_.SelectFont(ScreenFontRequest(screenFont_, customFontSize));
}

// Stretches the chosen font to the largest height whose cell still fits the given one, leaves that
// font selected and returns its metrics. If the font's own height already reaches the cell's, the
// search does not run and the own font stays, even if it is too big.
FontMetrics Painter::FitScreenFont(Size cell) {
  const FontRequest own = ScreenFontRequest(screenFont_, customFontSize);
  surface_.SelectFont(own);
  FontMetrics best = surface_.Metrics();
  // A font's cell grows with the height asked for: the largest height that fits is searched
  // between the font's own and the cell's, whose height no larger font's cell can stay within.
  auto scaled = [&own](int height) {
    FontRequest font = own;
    font.height = height;
    // Keeps the proportions, rounded to the nearest pixel: a 6 by 12 font at height 20 gets (120 +
    // 6) / 12 = 10. At the font's own height this gives back its own width. A request without a
    // width stays without one.
    if (own.width > 0) font.width = (own.width * height + own.height / 2) / own.height;
    return font;
  };
  // Binary search: fits is the own height or one that was measured and fitted, tooLarge is one
  // past the cell or a height that failed. With 16 and a cell of 24 the bounds start at 16 and 25
  // and the first try is 20.
  int fits = own.height;
  int tooLarge = cell.height + 1;
  while (tooLarge - fits > 1) {
    const int height = fits + (tooLarge - fits) / 2;
    surface_.SelectFont(scaled(height));
    const FontMetrics m = surface_.Metrics();
    // Both dimensions must hold, as a font can be low enough and still too wide. best is stored
    // along with fits so that the two describe the same font.
    if (m.averageWidth <= cell.width && m.height <= cell.height) {
      fits = height;
      best = m;
    } else {
      tooLarge = height;
    }
  }
  // The last height tried may have been one that failed, so the surface could be holding the wrong
  // font at this point.
  surface_.SelectFont(scaled(fits));
  return best;
}

// Remembers the slot and does not select it on the surface, which keeps the screen font.
void Painter::SelectButtonFont(int slot) { buttonFont_ = std::clamp(slot, 1, kButtonFontSlots); }

// ---------------------------------------------------------------- colours

Rgb Painter::SlotOrDefault(int slot, Rgb fallback) const {
  // Slots count from 1, so 0 means no slot. The range is tested before InUse and ColourOf are
  // asked about the slot.
  if (slot < 1 || slot > colours_.ColourCount() || !colours_.InUse(slot)) return fallback;
  return colours_.ColourOf(slot);
}

bool Painter::ColourFromWord() const { return screen_.ColourMode(); }

CellColours Painter::SelectCellColours(std::uint8_t attr, std::uint16_t colourWord) const {
  int f = colours_.RoleSlot(ColourSlots::kText);
  int b = colours_.RoleSlot(ColourSlots::kBack);
  if (ColourFromWord()) {
    const bool ownDefaults = rules_.zeroIsDefaultColour;
    const int fg = (colourWord >> 8) & 0x7F;
    const int bg = colourWord & 0x7F;
    const int defaultF = colours_.RoleSlot(ownDefaults ? ColourSlots::kDefaultText : ColourSlots::kText);
    const int defaultB = colours_.RoleSlot(ownDefaults ? ColourSlots::kDefaultBack : ColourSlots::kBack);
    f = fg == 0 || fg > ColourSlots::kSlots ? defaultF : fg;
    b = bg == 0 || bg > ColourSlots::kSlots ? defaultB : bg;
  }
  Rgb fore = SlotOrDefault(f, kBlack);
  const Rgb back = SlotOrDefault(b, kWhite);
  // The blinking bit is drawn with the other attributes.
  attr = static_cast<std::uint8_t>(attr & ~rules_.blinkAttr);
  const bool reverse = (attr & kAttrReverse) != 0;
  const bool high = (attr & kAttrHigh) != 0;
  if ((attr & (kAttrDim | kAttrDim2)) != 0) {
    if (back == kWhite || back == kBlack) fore = colours_.ColourOf(colours_.BaseSlot(ColourSlots::kGrey));
    return {fore, back};
  }
  if (reverse && !high) return {back, fore};
  if (high && !reverse) {
    return {colours_.RoleColour(ColourSlots::kHighText), colours_.RoleColour(ColourSlots::kHighBack)};
  }
  if (high && reverse) {
    return {colours_.RoleColour(ColourSlots::kHighBack), colours_.RoleColour(ColourSlots::kHighText)};
  }
  if ((attr & kAttrInvisible) != 0) return {back, back};
  return {fore, back};
}

bool Painter::Blinks(std::uint8_t attr) const { return (attr & rules_.blinkAttr) != 0; }

// The colours as they appear now, with the screen-wide reverse and the blink phase applied to
// SelectCellColours' result. The swap comes first: a hidden blink must take the background that is
// really shown.
CellColours Painter::ShownColours(std::uint8_t attr, std::uint16_t colourWord) const {
  CellColours colours = SelectCellColours(attr, colourWord);
  if (screen_.ScreenReverse()) std::swap(colours.text, colours.back);
  if (blinkHidden_ && Blinks(attr)) colours.text = colours.back;
  return colours;
}

// Pens for a line with a light and a shaded side. first goes on the upper and left side of a
// three-line stroke, second on the lower and right side, middle between them, and third is for the
// single-line edge styles. Bump and Recessive start with white; a reversed cell turns that round.
// Normal Bump gives white, grey and black for first, second and third, reversed Bump gives grey,
// white and white.
Painter::Pens Painter::ThreeDPens(std::uint8_t attr) const {
  const Rgb grey = colours_.ColourOf(colours_.BaseSlot(ColourSlots::kGrey));
  const bool lightFirst = frameStyle_ == FrameStyle::Bump || frameStyle_ == FrameStyle::Recessive;
  const bool reverse = (attr & kAttrReverse) != 0;
  Pens pens{};
  pens.first = (lightFirst != reverse) ? kWhite : grey;
  pens.second = pens.first == kWhite ? grey : kWhite;
  pens.third = (lightFirst != reverse) ? kBlack : kWhite;

  using C = ColourSlots;
  const int back = colours_.RoleSlot(C::kBack);
  const int text = colours_.RoleSlot(C::kText);
  auto is = [this](int slot, C::Base base) { return slot == colours_.BaseSlot(base); };
  // The middle line is matched to the background first: a dark background gets a brighter shade of
  // its colour. The text colour is consulted if the background has no such match, and light grey
  // is what remains.
  int middle = colours_.BaseSlot(C::kLightGrey);
  if (is(back, C::kDarkBlue)) {
    middle = colours_.BaseSlot(C::kLightBlue);
  } else if (is(back, C::kDarkGreen)) {
    middle = colours_.BaseSlot(C::kGreen);
  } else if (is(back, C::kDarkRed)) {
    middle = colours_.BaseSlot(C::kRed);
  } else if (is(back, C::kDarkYellow)) {
    middle = colours_.BaseSlot(C::kLightYellow);
  } else if (is(back, C::kPurple)) {
    middle = colours_.BaseSlot(C::kMagenta);
  } else if (is(text, C::kLightYellow) || is(text, C::kLightGrey) || is(text, C::kWhite) ||
             is(text, C::kLightBlue)) {
    middle = text;
  }
  pens.middle = colours_.ColourOf(middle);
  return pens;
}

// ---------------------------------------------------------------- geometry

int Painter::CellToPixelX(int column) const {
  // Columns count from 1 and OriginX is in cells. With a width of 8, a left margin of 10 and
  // origin 0, column 3 starts at pixel 26. Columns scrolled off to the left give positions before
  // the margin.
  return (column - 1 - window_.OriginX()) * window_.CharWidth() + window_.TerminalLeft();
}

int Painter::CellToPixelY(int line) const {
  return (line - 1 - window_.OriginY()) * window_.CharHeight() + window_.TerminalTop();
}

// The inverse of CellToPixelX and CellToPixelY, without clamping: a point outside the terminal
// gives a cell outside it, which callers have to expect.
Point Painter::PixelToCell(int x, int y) const {
  auto cell = [](int pixel, int margin, int size, int origin) {
    const int offset = pixel - margin;
    // Rounds down for negative offsets as well, where plain division would round towards zero.
    // With a size of 8, offset -1 gives -8 / 8 = -1 and so cell 0; plain division would give cell
    // 1, the same as inside the area.
    const int index = offset >= 0 ? offset / size : (offset - size + 1) / size;
    return index + 1 + origin;
  };
  return Point{cell(x, window_.TerminalLeft(), window_.CharWidth(), window_.OriginX()),
               cell(y, window_.TerminalTop(), window_.CharHeight(), window_.OriginY())};
}

// The cells plus half a cell on each side, right and bottom exclusive. For 80 columns of 8 pixels
// at a margin of 10 it runs from 6 to 654. It moves with the origin, as it is built from cell
// positions.
Rect Painter::TerminalFrame() const {
  const int cw = window_.CharWidth();
  const int ch = window_.CharHeight();
  return Rect{CellToPixelX(1) - cw / 2, CellToPixelY(1) - ch / 2,
              CellToPixelX(screen_.TerminalColumns()) + cw + cw / 2,
              CellToPixelY(screen_.TerminalLines()) + ch + ch / 2};
}

// ---------------------------------------------------------------- spans

bool Painter::Drawable() const { return window_.Created() && screen_.Allocated(); }

bool Painter::ScrolledBack() const { return history_ != nullptr && history_->ScrolledBack(); }

int Painter::ShownAt(int screenRow) const {
  if (!ScrolledBack() || screenRow >= screen_.TerminalLines()) return screenRow;
  const int shown = screenRow + history_->Offset();
  return shown < screen_.TerminalLines() ? shown : -1;
}

ShownRowCells Painter::Row(int row) const {
  int screenRow = row;
  if (ScrolledBack() && row < screen_.TerminalLines()) {
    screenRow = history_->ScreenRowAt(row);
    if (screenRow < 0) return history_->ShownRow(row);
  }
  ShownRowCells cells;
  cells.chars = screen_.RowChars(screenRow);
  cells.attrs = screen_.RowAttrs(screenRow);
  cells.colours = screen_.RowColours(screenRow);
  cells.mutableChars = screen_.MutableRowChars(screenRow);
  cells.size = screen_.RowLineSize(screenRow);
  return cells;
}

void Painter::ShowSpan(int row, int firstColumn, int lastColumn, bool draw) {
  if (!screen_.Allocated() || row < 0 || row >= screen_.BufferRows()) return;
  firstColumn = std::max(firstColumn, 0);
  lastColumn = std::min(lastColumn, screen_.BufferColumns() - 1);
  if (lastColumn < firstColumn) return;
  // Where the row stands in the view: scrolled back, it may be out of sight.
  const int shown = ShownAt(row);
  if (selection_ != nullptr && !inPaint_ && shown >= 0 && selection_->SelectionOnRow(shown)) {
    selection_->CancelSelection();
  }
  // Line-graphic bytes just written become glyph codes; the edge painter reads the bytes
  // as written for the left neighbours, so keep them.
  // (Only a drawing reads them: a held write skips the copy.)
  const std::uint8_t* attrs = screen_.RowAttrs(row);
  std::uint8_t* chars = screen_.MutableRowChars(row);
  const bool drawing = draw && Drawable() && shown >= 0;
  std::array<std::uint8_t, ScreenBuffer::kMaxColumns> written;
  if (drawing) {
    std::copy(chars, chars + std::min(screen_.BufferColumns(), ScreenBuffer::kMaxColumns),
              written.begin());
  }
  // Most spans have no line graphics: a plain scan finds that before any cell is mapped.
  const auto graphic = [](std::uint8_t attr) { return (attr & kAttrLineGraphics) != 0; };
  const ByteMap* map = rules_.lineGraphics;
  if (map != nullptr && std::any_of(attrs + firstColumn, attrs + lastColumn + 1, graphic)) {
    for (int c = firstColumn; c <= lastColumn; ++c) {
      if (graphic(attrs[c])) chars[c] = (*map)[chars[c]];
    }
  }
  if (!drawing) return;
  writtenBytes_ = &written;
  DrawRow(shown, firstColumn, lastColumn);
  writtenBytes_ = nullptr;
  if (shown == 0 && ScrolledBack()) DrawScrollIndicator();
}

void Painter::DrawRow(int row, int firstColumn, int lastColumn) {
  const int statusRow = screen_.StatusLine() - 1;
  int limit;
  if (row < screen_.TerminalLines()) {
    // A double-size line shows half the columns, each twice as wide.
    limit = Row(row).size == LineSize::Single ? screen_.TerminalColumns() - 1
                                               : std::max(screen_.TerminalColumns() / 2, 1) - 1;
  } else if (row == statusRow) {
    limit = screen_.TerminalColumns() - 2;
  } else {
    return;  // spare rows are not shown
  }
  lastColumn = std::min({lastColumn, limit, ScreenBuffer::kMaxColumns - 1});
  if (lastColumn < firstColumn) return;
  // A kept line shown in the scrolled view is drawn from its bytes.
  if (rules_.unicodeCells && screen_.UnicodeCells() && row != statusRow && Row(row).chars ==
      screen_.RowChars(row)) {
    DrawUnicodeRow(row, firstColumn, lastColumn);
    return;
  }
  const ShownRowCells cells = Row(row);
  const std::uint8_t* attrs = cells.attrs;
  const std::uint16_t* colours = cells.colours;
  const bool byColour = ColourFromWord();
  for (int start = firstColumn; start <= lastColumn;) {
    int end = start;
    while (end < lastColumn && attrs[end + 1] == attrs[start] &&
           (!byColour || colours[end + 1] == colours[start])) {
      ++end;
    }
    if (row == statusRow) {
      statusRun_ = true;
      DrawTextRun(row, start, end - start + 1, 0, 0);
      statusRun_ = false;
    } else if ((attrs[start] & kAttrLineGraphics) != 0) {
      DrawLineGraphics(row, start, end);
    } else {
      DrawTextRun(row, start, end - start + 1, attrs[start], byColour ? colours[start] : 0);
    }
    start = end + 1;
  }
}

void Painter::DrawTextRun(int row, int firstColumn, int count, std::uint8_t attr,
                          std::uint16_t colour) {
  const ShownRowCells cells = Row(row);
  const LineSize size = statusRun_ ? LineSize::Single : cells.size;
  const int scale = size == LineSize::Single ? 1 : 2;
  const int x = CellToPixelX(firstColumn * scale + 1);
  const int y = CellToPixelY(row + 1);
  const int cw = window_.CharWidth() * scale;
  const int ch = window_.CharHeight();
  CellColours cell;
  Rgb fill;
  if (statusRun_) {
    cell = {colours_.RoleColour(ColourSlots::kBorderText), colours_.RoleColour(ColourSlots::kBorderBack)};
    fill = cell.back;
  } else {
    cell = ShownColours(attr, colour);
    fill = cell.back;
    const bool reverse = (attr & kAttrReverse) != 0;
    const bool high = (attr & kAttrHigh) != 0;
    const bool dim = (attr & (kAttrDim | kAttrDim2)) != 0;
    if (!dim && high && !reverse && !rules_.highFillsHighBack) {
      // High intensity keeps the normal background where the rules do not fill it.
      fill = ShownColours(0, colour).back;
    }
    if (Blinks(attr)) blinkShown_ = true;
  }
  const std::uint8_t* bytes = cells.chars + firstColumn;
  if (!statusRun_ && size == LineSize::Single && OverPicture(attr, colour)) {
    DrawPicturePiece(Rect{x, y, x + count * cw, y + ch});
    surface_.DrawTextOver(x, y, cw, bytes, count, cell.text, fill);
  } else if (size == LineSize::Single) {
    surface_.DrawTextRun(x, y, cw, bytes, count, cell.text, fill);
  } else {
    surface_.DrawScaledTextRun(x, y, cw, bytes, count, cell.text, fill, ScaleOf(size));
  }
  // The underline is at the foot of the character: not on the top half of a double-height one.
  if ((attr & kAttrUnderline) != 0 && size != LineSize::DoubleHeightTop) {
    Line(x, y + ch - 2, x + count * cw - 1, y + ch - 2, cell.text);
  }
}

// ---------------------------------------------------------------- Unicode cells

namespace {
namespace uc = unicode_cells;

Rgb Blend(Rgb a, Rgb b) {
  return MakeRgb((RedOf(a) + RedOf(b)) / 2, (GreenOf(a) + GreenOf(b)) / 2,
                 (BlueOf(a) + BlueOf(b)) / 2);
}
}  // namespace

CellColours Painter::PenColours(std::uint8_t attr, std::uint64_t pen) const {
  const Rgb defaultFore = colours_.RoleColour(ColourSlots::kText);
  const Rgb defaultBack = colours_.RoleColour(ColourSlots::kBack);
  uc::PenColour foreColour = uc::ForeOf(pen);
  const bool bold = (attr & kAttrHigh) != 0;
  Rgb fore;
  if (bold && foreColour == uc::kDefaultColour) {
    fore = colours_.RoleColour(ColourSlots::kHighText);
  } else {
    // Bold keeps its colour, the brighter one of the eight.
    if (bold && (foreColour & uc::kKindMask) == uc::kPaletteKind) {
      foreColour = uc::Palette(uc::BrightIndex(static_cast<int>(foreColour & 0xFF)));
    }
    fore = uc::PenRgb(foreColour, defaultFore);
  }
  Rgb back = uc::PenRgb(uc::BackOf(pen), defaultBack);
  if ((attr & kAttrDim2) != 0) fore = Blend(fore, back);
  if ((attr & kAttrReverse) != 0) std::swap(fore, back);
  if ((attr & kAttrInvisible) != 0) fore = back;
  if (screen_.ScreenReverse()) std::swap(fore, back);
  if (blinkHidden_ && Blinks(attr)) fore = back;
  return {fore, back};
}

void Painter::DrawUnicodeRow(int row, int firstColumn, int lastColumn) {
  const char32_t* codes = screen_.RowCodes(row);
  // The second cell of a wide character is drawn with its first.
  if (firstColumn > 0 && codes[firstColumn] == uc::kWideTail) --firstColumn;
  const std::uint8_t* attrs = screen_.RowAttrs(row);
  const std::uint64_t* pens = screen_.RowPens(row);
  const std::uint8_t* styles = screen_.RowStyles(row);
  const auto style = [styles](int c) { return styles[c] & ~uc::kStyleWide; };
  for (int start = firstColumn; start <= lastColumn;) {
    int end = start;
    while (end < lastColumn && attrs[end + 1] == attrs[start] && pens[end + 1] == pens[start] &&
           style(end + 1) == style(start)) {
      ++end;
    }
    DrawUnicodeRun(row, start, end);
    start = end + 1;
  }
}

void Painter::DrawUnicodeRun(int row, int firstColumn, int lastColumn) {
  const LineSize size = screen_.RowLineSize(row);
  const int scale = size == LineSize::Single ? 1 : 2;
  const int cw = window_.CharWidth() * scale;
  const int ch = window_.CharHeight();
  const int y = CellToPixelY(row + 1);
  const std::uint8_t attr = screen_.RowAttrs(row)[firstColumn];
  const std::uint8_t style = screen_.RowStyles(row)[firstColumn];
  const CellColours cell = PenColours(attr, screen_.RowPens(row)[firstColumn]);
  if (Blinks(attr)) blinkShown_ = true;
  const char32_t* codes = screen_.RowCodes(row);
  const std::uint8_t* bytes = screen_.RowChars(row);
  const std::uint8_t* styles = screen_.RowStyles(row);
  const auto x = [&](int column) { return CellToPixelX(column * scale + 1); };
  // A cell whose byte is its character draws as text, from the font's cached cells.
  const auto byByte = [&](int c) {
    const char32_t code = codes[c];
    return (styles[c] & uc::kStyleWide) == 0 && (code & uc::kCombinedBit) == 0 &&
           code != uc::kWideTail && (code < 0x80 || Windows1252ToUnicode(bytes[c]) == code);
  };
  for (int c = firstColumn; c <= lastColumn;) {
    if (byByte(c)) {
      int end = c;
      while (end < lastColumn && byByte(end + 1)) ++end;
      const int count = end - c + 1;
      if (size == LineSize::Single) {
        surface_.DrawTextRun(x(c), y, cw, bytes + c, count, cell.text, cell.back);
      } else {
        surface_.DrawScaledTextRun(x(c), y, cw, bytes + c, count, cell.text, cell.back,
                                   ScaleOf(size));
      }
      c = end + 1;
      continue;
    }
    const int cells = (styles[c] & uc::kStyleWide) != 0 ? 2 : 1;
    const std::string text = codes[c] == uc::kWideTail
                                 ? std::string(" ")  // a second half without its first
                                 : screen_.UnicodeText(row + 1, c + 1, c + 1, ' ');
    surface_.DrawCharacter(x(c), y, cw, cells, text, cell.text, cell.back);
    c += cells;
  }
  const int left = x(firstColumn);
  const int right = x(lastColumn + 1) - 1;
  if ((attr & kAttrUnderline) != 0 && size != LineSize::DoubleHeightTop) {
    Line(left, y + ch - 2, right, y + ch - 2, cell.text);
    if ((style & uc::kStyleDoubleUnderline) != 0) Line(left, y + ch - 4, right, y + ch - 4, cell.text);
  }
  if ((style & uc::kStyleStrike) != 0) Line(left, y + ch / 2, right, y + ch / 2, cell.text);
  if ((style & uc::kStyleOverline) != 0) Line(left, y, right, y, cell.text);
}

// ---------------------------------------------------------------- line graphics

// Lines here are given with both ends drawn; the surface leaves its end point out.
void Painter::Line(int x1, int y1, int x2, int y2, Rgb colour) {
  // Moves the end one pixel further along the line. A line of a single point counts as horizontal
  // and so becomes one pixel long. Slanted lines are not extended; DrawStrokes adds their last
  // pixel.
  if (y1 == y2) {
    x2 += x2 >= x1 ? 1 : -1;
  } else if (x1 == x2) {
    y2 += y2 >= y1 ? 1 : -1;
  }
  if (clipping_) {
    // Only the part within the pixel rows of the double-height line's own line is drawn.
    if (y1 == y2) {
      if (y1 < clipTop_ || y1 >= clipBottom_) return;
    } else {
      // The clipped ends as fractions of the line, which works upwards too. From y 20 to 4 with a
      // clip of 8 to 16, t1 is 0.25 and t2 is 0.75. For a line wholly outside, both ends clamp to
      // the same edge, the fractions are equal and nothing is drawn.
      const double t1 = (std::clamp(y1, clipTop_, clipBottom_) - y1) / static_cast<double>(y2 - y1);
      const double t2 = (std::clamp(y2, clipTop_, clipBottom_) - y1) / static_cast<double>(y2 - y1);
      if (t1 >= t2) return;
      const int dx = x2 - x1;
      const int dy = y2 - y1;
      // The end is computed before the start, since both are measured from the unclipped x1 and
      // y1.
      x2 = x1 + static_cast<int>(t2 * dx);
      y2 = y1 + static_cast<int>(t2 * dy);
      x1 = x1 + static_cast<int>(t1 * dx);
      y1 = y1 + static_cast<int>(t1 * dy);
      if (x1 == x2 && y1 == y2) return;
    }
  }
  surface_.DrawLine(Point{x1, y1}, Point{x2, y2}, colour, 1);
}

Rect Painter::PictureRect() const {
  const Rect frame = TerminalFrame();
  return Rect{frame.left + 2, frame.top + 2, frame.right - 2, frame.bottom - 2};
}

bool Painter::OverPicture(std::uint8_t attr, std::uint16_t colourWord) const {
  if (background_ == nullptr) return false;
  // Reverse and high-intensity cells keep their fill, and so does a cell the host gave a
  // background colour of its own.
  return (attr & (kAttrReverse | kAttrHigh)) == 0 && (colourWord & 0x7F) == 0;
}

void Painter::DrawPicturePiece(const Rect& clip) {
  surface_.DrawPicture(*background_, PictureRect(), clip);
}

// Right and bottom are exclusive. Clipping cuts top and bottom alone, because a double-height
// glyph is too tall for its row but not too wide.
void Painter::Fill(const Rect& rect, Rgb colour) {
  if (!clipping_) {
    surface_.FillRect(rect, colour);
    return;
  }
  const Rect clipped{rect.left, std::max(rect.top, clipTop_), rect.right, std::min(rect.bottom, clipBottom_)};
  if (clipped.top < clipped.bottom && clipped.left < clipped.right) surface_.FillRect(clipped, colour);
}

void Painter::DrawGlyphText(const Cell& cell, std::uint8_t byte) {
  // Surfaces are given a blank for byte 0, the code for an empty line-graphic cell.
  const std::uint8_t shown = byte == 0 ? static_cast<std::uint8_t>(' ') : byte;
  // Text is placed at rowTop, not at the box's top: for a bottom half the box starts a row higher,
  // while the scale already tells the surface which half to show.
  if (cell.scale == TextScale::Normal) {
    surface_.DrawTextRun(cell.box.left, cell.rowTop, cell.box.Width(), &shown, 1, cell.fore, cell.back);
  } else {
    surface_.DrawScaledTextRun(cell.box.left, cell.rowTop, cell.box.Width(), &shown, 1, cell.fore,
                               cell.back, cell.scale);
  }
}

// Draws a glyph code with single lines through the middle of the cell. Arms run to the cell's
// border so that neighbours join without a gap. Codes 17 to 20 look like 10 and 9 here, so cells
// stored by DrawGlyphEdge still draw after a change of frame style.
void Painter::DrawGlyphFlat(const Cell& cell, int code, Rgb pen) {
  const Rect& r = cell.box;
  const int cx = r.left + r.Width() / 2;
  const int cy = r.top + r.Height() / 2;
  const int hy = r.Height() / 2;
  const int right = r.right - 1;
  const int bottom = r.bottom - 1;
  switch (code) {
    case 1: Line(cx, cy, right, cy, pen); Line(cx, cy, cx, bottom, pen); break;
    case 2: Line(r.left, cy, cx, cy, pen); Line(cx, cy, cx, bottom, pen); break;
    case 3: Line(cx, cy, right, cy, pen); Line(cx, r.top, cx, cy, pen); break;
    case 4: Line(r.left, cy, cx, cy, pen); Line(cx, r.top, cx, cy, pen); break;
    case 5: Line(r.left, cy, right, cy, pen); Line(cx, cy, cx, bottom, pen); break;
    case 6: Line(r.left, cy, cx, cy, pen); Line(cx, r.top, cx, bottom, pen); break;
    case 7: Line(cx, cy, right, cy, pen); Line(cx, r.top, cx, bottom, pen); break;
    case 8: Line(r.left, cy, right, cy, pen); Line(cx, r.top, cx, cy, pen); break;
    case 9: case 19: case 20: Line(r.left, cy, right, cy, pen); break;
    case 10: case 17: case 18: Line(cx, r.top, cx, bottom, pen); break;
    case 11: Line(r.left, cy, right, cy, pen); Line(cx, r.top, cx, bottom, pen); break;
    // The scan lines share the cell with code 9 in the middle. In a cell 16 high, codes 12, 13, 9,
    // 14 and 15 lie at rows 0, 4, 8, 11 and 15.
    case 12: Line(r.left, r.top, right, r.top, pen); break;
    case 13: Line(r.left, r.top + hy / 2, right, r.top + hy / 2, pen); break;
    case 14: Line(r.left, bottom - hy / 2, right, bottom - hy / 2, pen); break;
    case 15: Line(r.left, bottom, right, bottom, pen); break;
    case 16: Fill(r, pen); break;
    default:
      // Other codes are bytes of the terminal's own set; what that set does not draw goes to the
      // font.
      if (!DrawSetGlyph(cell, static_cast<std::uint8_t>(code))) {
        DrawGlyphText(cell, static_cast<std::uint8_t>(code));
      }
      break;
  }
}

// ---------------------------------------------------------------- the sets' own glyphs

namespace {

using Stroke = Painter::Stroke;
// Letters and digits of the small glyphs, on a grid of 0..8 each way.
constexpr Stroke kSmallH[] = {{0, 0, 0, 8}, {8, 0, 8, 8}, {0, 4, 8, 4}};
// Strokes run from x1, y1 to x2, y2 with y downwards: this one is a bar along the top and a stem
// down the middle.
constexpr Stroke kSmallT[] = {{0, 0, 8, 0}, {4, 0, 4, 8}};
constexpr Stroke kSmallF[] = {{0, 0, 0, 8}, {0, 0, 8, 0}, {0, 4, 6, 4}};
constexpr Stroke kSmallC[] = {{8, 0, 0, 0}, {0, 0, 0, 8}, {0, 8, 8, 8}};
constexpr Stroke kSmallR[] = {{0, 8, 0, 0}, {0, 0, 8, 0}, {8, 0, 8, 4}, {8, 4, 0, 4}, {0, 4, 8, 8}};
constexpr Stroke kSmallL[] = {{0, 0, 0, 8}, {0, 8, 8, 8}};
constexpr Stroke kSmallN[] = {{0, 8, 0, 0}, {0, 0, 8, 8}, {8, 8, 8, 0}};
constexpr Stroke kSmallV[] = {{0, 0, 4, 8}, {4, 8, 8, 0}};
constexpr Stroke kDigit0[] = {{0, 0, 8, 0}, {8, 0, 8, 8}, {8, 8, 0, 8}, {0, 8, 0, 0}};
constexpr Stroke kDigit1[] = {{4, 0, 4, 8}, {2, 2, 4, 0}};
constexpr Stroke kDigit2[] = {{0, 0, 8, 0}, {8, 0, 8, 4}, {8, 4, 0, 4}, {0, 4, 0, 8}, {0, 8, 8, 8}};
constexpr Stroke kDigit3[] = {{0, 0, 8, 0}, {8, 0, 8, 8}, {8, 8, 0, 8}, {2, 4, 8, 4}};
constexpr Stroke kDigit4[] = {{0, 0, 0, 4}, {0, 4, 8, 4}, {8, 0, 8, 8}};
constexpr Stroke kDigit5[] = {{8, 0, 0, 0}, {0, 0, 0, 4}, {0, 4, 8, 4}, {8, 4, 8, 8}, {8, 8, 0, 8}};
constexpr Stroke kDigit6[] = {{8, 0, 0, 0}, {0, 0, 0, 8}, {0, 8, 8, 8}, {8, 8, 8, 4}, {8, 4, 0, 4}};
constexpr Stroke kDigit7[] = {{0, 0, 8, 0}, {8, 0, 8, 8}};
constexpr Stroke kDigit8[] = {{0, 0, 8, 0}, {8, 0, 8, 8}, {8, 8, 0, 8}, {0, 8, 0, 0}, {0, 4, 8, 4}};
constexpr Stroke kDigit9[] = {{8, 4, 0, 4}, {0, 4, 0, 0}, {0, 0, 8, 0}, {8, 0, 8, 8}, {8, 8, 0, 8}};

// The spans refer to constants that live as long as the program. A character without strokes gives
// an empty span, for which DrawStrokes draws nothing.
std::span<const Stroke> SmallCharacter(char c) {
  switch (c) {
    case 'H': return kSmallH;
    case 'T': return kSmallT;
    case 'F': return kSmallF;
    case 'C': return kSmallC;
    case 'R': return kSmallR;
    case 'L': return kSmallL;
    case 'N': return kSmallN;
    case 'V': return kSmallV;
    case '0': return kDigit0;
    case '1': return kDigit1;
    case '2': return kDigit2;
    case '3': return kDigit3;
    case '4': return kDigit4;
    case '5': return kDigit5;
    case '6': return kDigit6;
    case '7': return kDigit7;
    case '8': return kDigit8;
    case '9': return kDigit9;
    default: return {};
  }
}

// Symbols on the same grid. The slanted part ends at 6, which leaves a gap above the bar at 8.
constexpr Stroke kLessEqual[] = {{8, 0, 0, 3}, {0, 3, 8, 6}, {0, 8, 8, 8}};
constexpr Stroke kGreaterEqual[] = {{0, 0, 8, 3}, {8, 3, 0, 6}, {0, 8, 8, 8}};
constexpr Stroke kPi[] = {{0, 2, 8, 2}, {2, 2, 2, 8}, {6, 2, 6, 8}};
constexpr Stroke kNotEqual[] = {{0, 3, 8, 3}, {0, 6, 8, 6}, {6, 0, 2, 8}};
constexpr Stroke kRightArrow[] = {{0, 4, 8, 4}, {5, 1, 8, 4}, {8, 4, 5, 7}};
constexpr Stroke kDownArrow[] = {{4, 0, 4, 8}, {1, 5, 4, 8}, {4, 8, 7, 5}};

// The box of a whole small glyph: the cell less a margin, at the height of small letters.
Rect SymbolBox(const Rect& r) {
  // The result is inclusive, as DrawStrokes expects: a cell of 8 by 16 at 0, 0 gives 1, 4, 6, 11.
  // The margin is at least one pixel, so symbols in neighbouring cells do not touch.
  const int mx = std::max(r.Width() / 8, 1);
  return Rect{r.left + mx, r.top + r.Height() / 4, r.right - 1 - mx, r.bottom - 1 - r.Height() / 4};
}

}  // namespace

// Scales the 0 to 8 grid onto the box, with 0 on its first pixel and 8 on its last. In a box from
// 0 to 6, grid 4 lands on 3. Fractions are cut off, so small boxes can merge neighbouring grid
// lines.
void Painter::DrawStrokes(const Rect& box, std::span<const Stroke> strokes, Rgb pen) {
  // box is inclusive here: its right and bottom are the last pixels.
  auto x = [&box](int g) { return box.left + g * (box.right - box.left) / 8; };
  auto y = [&box](int g) { return box.top + g * (box.bottom - box.top) / 8; };
  for (const Stroke& s : strokes) {
    const int x1 = x(s.x1), y1 = y(s.y1), x2 = x(s.x2), y2 = y(s.y2);
    // Tested after scaling: in a tiny box a slanted stroke can collapse into a straight one, whose
    // end Line already draws.
    if (x1 == x2 || y1 == y2) {
      Line(x1, y1, x2, y2, pen);
    } else {
      // A slanted stroke: the surface leaves out its end point, which is drawn on its own.
      Line(x1, y1, x2, y2, pen);
      Fill(Rect{x2, y2, x2 + 1, y2 + 1}, pen);
    }
  }
}

// Puts two small characters in one cell, the first in the upper left quarter and the second in the
// lower right. In an 8 by 16 cell their inclusive boxes are 1, 1, 3, 7 and 4, 8, 6, 14, so they do
// not overlap.
void Painter::DrawPair(const Cell& cell, char first, char second) {
  const Rect& r = cell.box;
  const int midX = r.left + r.Width() / 2;
  const int midY = r.top + r.Height() / 2;
  DrawStrokes(Rect{r.left + 1, r.top + 1, midX - 1, midY - 1}, SmallCharacter(first), cell.fore);
  DrawStrokes(Rect{midX, midY, r.right - 2, r.bottom - 2}, SmallCharacter(second), cell.fore);
}

void Painter::DrawDiamond(const Cell& cell) {
  const Rect& r = cell.box;
  const int cx = r.left + r.Width() / 2;
  const int cy = r.top + r.Height() / 2;
  // The minimum of 1 keeps the division in the loop from dividing by zero in a very low cell.
  const int halfHeight = std::max(r.Height() / 4, 1);
  const int halfWidth = std::max(r.Width() / 2 - 1, 1);
  for (int dy = -halfHeight; dy <= halfHeight; ++dy) {
    // Narrows the row in proportion to its distance from the middle. With half sizes of 4 and 3,
    // the spans from the middle outwards are 3, 2, 1, 0 and 0; a span of 0 still draws one pixel.
    const int span = halfWidth * (halfHeight - std::abs(dy)) / halfHeight;
    Line(cx - span, cy + dy, cx + span, cy + dy, cell.fore);
  }
}

void Painter::DrawCheckerboard(const Cell& cell) {
  const Rect& r = cell.box;
  for (int y = r.top; y < r.bottom; ++y) {
    // Fill would clip these rows as well; leaving them out here saves a call for each pixel.
    if (clipping_ && (y < clipTop_ || y >= clipBottom_)) continue;
    // Odd rows start one pixel to the right, counted from the cell's top, so the pattern is the
    // same in cells of one size.
    for (int x = r.left + (y - r.top) % 2; x < r.right; x += 2) Fill(Rect{x, y, x + 1, y + 1}, cell.fore);
  }
}

bool Painter::DrawSetGlyph(const Cell& cell, std::uint8_t byte) {
  switch (rules_.glyphs) {
    case GlyphSet::DecSpecial: return DrawDecGlyph(cell, byte);
    case GlyphSet::Vt52: return DrawVt52Glyph(cell, byte);
    case GlyphSet::None:
    case GlyphSet::Mosaic: break;
  }
  return false;
}

// MapVt100 turns 0x6A to 0x78 and 0x5F into glyph codes, which is why they have no case here.
// Shapes are drawn with strokes, while characters the font has at another code go to
// DrawGlyphText.
bool Painter::DrawDecGlyph(const Cell& cell, std::uint8_t byte) {
  const Rect box = SymbolBox(cell.box);
  switch (byte) {
    case 0x60: DrawDiamond(cell); return true;
    case 0x61: DrawCheckerboard(cell); return true;
    case 0x62: DrawPair(cell, 'H', 'T'); return true;
    case 0x63: DrawPair(cell, 'F', 'F'); return true;
    case 0x64: DrawPair(cell, 'C', 'R'); return true;
    case 0x65: DrawPair(cell, 'L', 'F'); return true;
    case 0x66: DrawGlyphText(cell, kDegree); return true;
    case 0x67: DrawGlyphText(cell, kPlusMinus); return true;
    case 0x68: DrawPair(cell, 'N', 'L'); return true;
    case 0x69: DrawPair(cell, 'V', 'T'); return true;
    case 0x79: DrawStrokes(box, kLessEqual, cell.fore); return true;
    case 0x7A: DrawStrokes(box, kGreaterEqual, cell.fore); return true;
    case 0x7B: DrawStrokes(box, kPi, cell.fore); return true;
    case 0x7C: DrawStrokes(box, kNotEqual, cell.fore); return true;
    case 0x7D: DrawGlyphText(cell, kPound); return true;
    case 0x7E: DrawGlyphText(cell, kMiddleDot); return true;
    default: return false;
  }
}

bool Painter::DrawVt52Glyph(const Cell& cell, std::uint8_t byte) {
  const Rect& r = cell.box;
  // Returns true although nothing is drawn: false would make the caller show the byte as a
  // character. The background has already been filled by DrawLineGraphics.
  if (byte == 0x5F || byte == 0x60) return true;  // blank (0x60 is reserved)
  if (byte == 0x61) {
    Fill(r, cell.fore);  // a solid rectangle
    return true;
  }
  if (byte >= 0x62 && byte <= 0x65) {
    // The fractions 1/, 3/, 5/ and 7/: the numerator small at the top left, then the slash.
    const char numerator = static_cast<char>('1' + 2 * (byte - 0x62));
    const int midX = r.left + r.Width() / 2;
    const int midY = r.top + r.Height() / 2;
    DrawStrokes(Rect{r.left + 1, r.top + 1, midX - 1, midY - 1}, SmallCharacter(numerator), cell.fore);
    constexpr Stroke kSlash[] = {{0, 8, 8, 0}};
    // The slash starts a pixel left of the middle and lower than the numerator. In an 8 by 16 cell
    // it rises from 3, 14 to 6, 4.
    DrawStrokes(Rect{midX - 1, r.top + r.Height() / 4, r.right - 2, r.bottom - 2}, kSlash, cell.fore);
    return true;
  }
  if (byte >= 0x6C && byte <= 0x73) {
    // Eight scan lines from the top of the cell to its bottom.
    const int y = r.top + (byte - 0x6C) * (r.Height() - 1) / 7;
    // Multiplying before the division puts the last line exactly on the bottom row: for a height
    // of 16 the rows are 0, 2, 4, 6, 8, 10, 12 and 15.
    Line(r.left, y, r.right - 1, y, cell.fore);
    return true;
  }
  if (byte >= 0x74 && byte <= 0x7D) {
    // Subscript digits: small, in the lower half.
    const int quarter = r.Width() / 4;
    // A quarter of the width stays free on both sides. An 8 by 16 cell gives the inclusive box 2,
    // 8, 5, 14, and 0x74 to 0x7D become '0' to '9'.
    DrawStrokes(Rect{r.left + quarter, r.top + r.Height() / 2, r.right - 1 - quarter, r.bottom - 2},
                SmallCharacter(static_cast<char>('0' + (byte - 0x74))), cell.fore);
    return true;
  }
  const Rect box = SymbolBox(r);
  switch (byte) {
    case 0x66: DrawGlyphText(cell, kDegree); return true;
    case 0x67: DrawGlyphText(cell, kPlusMinus); return true;
    case 0x68: DrawStrokes(box, kRightArrow, cell.fore); return true;
    case 0x69: DrawGlyphText(cell, kEllipsis); return true;
    case 0x6A: DrawGlyphText(cell, kDivide); return true;
    case 0x6B: DrawStrokes(box, kDownArrow, cell.fore); return true;
    case 0x7E: DrawGlyphText(cell, kPilcrow); return true;
    default: return false;
  }
}

// Draws straight pieces and corners as three parallel lines. The first pen stays above or left of
// the middle line and the second below or right of it, in the corners too, so the light seems to
// come from one side along a whole box.
void Painter::DrawGlyphThreeLine(const Cell& cell, int code) {
  const Rect& r = cell.box;
  const Pens pens = ThreeDPens(cell.attr);
  const int cx = r.left + r.Width() / 2;
  const int cy = r.top + r.Height() / 2;
  const int right = r.right - 1;
  const int bottom = r.bottom - 1;
  switch (code) {
    case 9: case 19: case 20:
      Line(r.left, cy, right, cy, pens.middle);
      Line(r.left, cy - 1, right, cy - 1, pens.first);
      Line(r.left, cy + 1, right, cy + 1, pens.second);
      return;
    case 10: case 17: case 18:
      Line(cx, r.top, cx, bottom, pens.middle);
      Line(cx - 1, r.top, cx - 1, bottom, pens.first);
      Line(cx + 1, r.top, cx + 1, bottom, pens.second);
      return;
    case 1:
      DrawGlyphFlat(cell, code, pens.middle);
      // The outer lines meet at cx - 1, cy - 1 and the inner ones at cx + 1, cy + 1. The lengths
      // differ from corner to corner so that lines of one pen join without crossing the middle
      // line.
      Line(cx - 1, cy - 1, right, cy - 1, pens.first);
      Line(cx - 1, cy - 1, cx - 1, bottom, pens.first);
      Line(cx + 1, cy + 1, right, cy + 1, pens.second);
      Line(cx + 1, cy + 1, cx + 1, bottom, pens.second);
      return;
    case 2:
      DrawGlyphFlat(cell, code, pens.middle);
      Line(r.left, cy - 1, cx + 1, cy - 1, pens.first);
      Line(cx - 1, cy + 1, cx - 1, bottom, pens.first);
      Line(r.left, cy + 1, cx - 1, cy + 1, pens.second);
      Line(cx + 1, cy, cx + 1, bottom, pens.second);
      return;
    case 3:
      DrawGlyphFlat(cell, code, pens.middle);
      Line(cx + 1, cy - 1, right, cy - 1, pens.first);
      Line(cx - 1, r.top, cx - 1, cy + 1, pens.first);
      Line(cx - 1, cy + 1, right, cy + 1, pens.second);
      Line(cx + 1, r.top, cx + 1, cy - 1, pens.second);
      return;
    case 4:
      DrawGlyphFlat(cell, code, pens.middle);
      Line(r.left, cy - 1, cx - 1, cy - 1, pens.first);
      Line(cx - 1, r.top, cx - 1, cy - 1, pens.first);
      Line(r.left, cy + 1, cx + 1, cy + 1, pens.second);
      Line(cx + 1, r.top, cx + 1, cy + 1, pens.second);
      return;
    default:
      // Tees, the cross, scan lines and the set's own glyphs have no three-line form and use the
      // cell's text colour.
      DrawGlyphFlat(cell, code, cell.fore);
      return;
  }
}

int Painter::DrawGlyphEdge(const Cell& cell, int code) {
  const Rect& r = cell.box;
  const Pens pens = ThreeDPens(cell.attr);
  const int cx = r.left + r.Width() / 2;
  const int cy = r.top + r.Height() / 2;
  const int right = r.right - 1;
  const int bottom = r.bottom - 1;
  const int column = cell.column + 1;
  const int line = cell.row + 1;
  switch (code) {
    case 1:
      Line(cx, cy, right, cy, pens.third);
      Line(cx, cy, cx, bottom, pens.third);
      AddEdge(openLeft_, {column, line});
      RemoveEdgeColumn(openBottom_, column);
      return code;
    case 2:
      Line(r.left, cy, cx, cy, pens.third);
      Line(cx, cy + 1, cx, bottom, pens.first);
      AddEdge(openRight_, {column, line});
      return code;
    case 3:
      Line(cx, r.top, cx, cy, pens.third);
      Line(cx + 1, cy, right, cy, pens.first);
      RemoveEdgeColumn(openLeft_, column);
      AddEdge(openBottom_, {column, line});
      return code;
    case 4:
      Line(r.left, cy, cx, cy, pens.first);
      Line(cx, r.top, cx, cy, pens.first);
      RemoveEdgeColumn(openRight_, column);
      RemoveEdgeColumn(openBottom_, column);
      return code;
    case 9: case 19: case 20: {
      const int left = LeftNeighbour(cell);
      if (code == 19 || EdgeOnLine(openLeft_, line) || left == 19) {
        Line(r.left, cy, right, cy, pens.third);
        return 19;
      }
      if (code == 20 || EdgeOnLine(openBottom_, line) || left == 20) {
        Line(r.left, cy, right, cy, pens.first);
        return 20;
      }
      if (left < 0 || left >= 0x20) {
        Line(r.left, cy, right, cy, pens.third);
        return 19;
      }
      DrawGlyphThreeLine(cell, 9);
      return code;
    }
    case 10: case 17: case 18: {
      const int above = cell.row > 0 ? Row(cell.row - 1).chars[cell.column] : -1;
      if (code == 17 || EdgeInColumn(openLeft_, column) || above == 17) {
        Line(cx, r.top, cx, bottom, pens.third);
        return 17;
      }
      if (code == 18 || EdgeInColumn(openRight_, column) || above == 18) {
        Line(cx, r.top, cx, bottom, pens.first);
        return 18;
      }
      DrawGlyphThreeLine(cell, 10);
      return code;
    }
    default:
      DrawGlyphFlat(cell, code, cell.fore);
      return code;
  }
}

int Painter::LeftNeighbour(const Cell& cell) const {
  if (cell.column == 0) return -1;
  if (writtenBytes_ != nullptr && cell.column > spanStart_) {
    return (*writtenBytes_)[static_cast<std::size_t>(cell.column - 1)];
  }
  return Row(cell.row).chars[cell.column - 1];
}

void Painter::DrawMosaic(const Cell& cell, std::uint8_t byte) {
  if (!IsMosaicByte(byte)) {
    DrawGlyphText(cell, byte);
    return;
  }
  const Rect& r = cell.box;
  Fill(r, cell.back);
  // Bits of the six blocks, in pairs from the top, left before right. 0x35 gives 0x15, the three
  // left blocks; 0x7F gives 0x5F, which is the whole cell. Bit 0x20 stands for no block, so the
  // last one is 0x40.
  const int bits = byte - 0x20;
  const int midX = r.left + r.Width() / 2;
  const int third = r.Height() / 3;
  // The middle row takes the remainder, so the blocks fill the cell without a gap: a height of 16
  // is split into 5, 6 and 5.
  const int rows[4] = {r.top, r.top + third, r.bottom - third, r.bottom};
  const int sextantBits[6] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x40};
  for (int i = 0; i < 6; ++i) {
    if ((bits & sextantBits[i]) == 0) continue;
    const int rowIndex = i / 2;
    const Rect part{(i % 2 == 0) ? r.left : midX, rows[rowIndex], (i % 2 == 0) ? midX : r.right,
                    rows[rowIndex + 1]};
    Fill(part, cell.fore);
  }
}

void Painter::DrawLineGraphics(int row, int firstColumn, int lastColumn) {
  const ShownRowCells cells = Row(row);
  std::uint8_t* chars = cells.mutableChars;
  const std::uint8_t* attrs = cells.attrs;
  const std::uint16_t* colourWords = cells.colours;
  const bool byColour = ColourFromWord();
  spanStart_ = firstColumn;
  const bool mosaics = rules_.glyphs == GlyphSet::Mosaic;
  std::array<std::uint8_t, ScreenBuffer::kMaxColumns> codes{};
  // Double-size lines: each glyph twice as wide; on double-height lines twice as high as
  // well, the line showing its top or bottom half.
  const LineSize size = cells.size;
  const int scale = size == LineSize::Single ? 1 : 2;
  const bool tall = size == LineSize::DoubleHeightTop || size == LineSize::DoubleHeightBottom;
  const int rowTop = CellToPixelY(row + 1);
  clipping_ = tall;
  clipTop_ = rowTop;
  clipBottom_ = rowTop + window_.CharHeight();
  for (int c = firstColumn; c <= lastColumn; ++c) {
    const CellColours plain = ShownColours(0, byColour ? colourWords[c] : 0);
    const bool reverse = (attrs[c] & kAttrReverse) != 0;
    Cell cell{row, c, Rect{}, reverse ? plain.back : plain.text, reverse ? plain.text : plain.back,
              attrs[c], ScaleOf(size), rowTop};
    if (Blinks(attrs[c])) {
      blinkShown_ = true;
      if (blinkHidden_) cell.fore = cell.back;
    }
    cell.box.left = CellToPixelX(c * scale + 1);
    cell.box.top = size == LineSize::DoubleHeightBottom ? rowTop - window_.CharHeight() : rowTop;
    cell.box.right = cell.box.left + window_.CharWidth() * scale;
    cell.box.bottom = cell.box.top + window_.CharHeight() * (tall ? 2 : 1);
    if (!tall && !reverse && OverPicture(attrs[c], byColour ? colourWords[c] : 0)) {
      DrawPicturePiece(cell.box);
    } else {
      Fill(cell.box, cell.back);
    }
    int code = chars[c];
    if (mosaics) {
      DrawMosaic(cell, chars[c]);
    } else if (frameStyle_ == FrameStyle::None) {
      DrawGlyphFlat(cell, code, cell.fore);
    } else if (frameStyle_ == FrameStyle::Bump || frameStyle_ == FrameStyle::Dip) {
      DrawGlyphThreeLine(cell, code);
    } else {
      code = DrawGlyphEdge(cell, code);
    }
    codes[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(code);
  }
  clipping_ = false;
  if (mosaics) return;  // the buffer keeps the bytes as written
  for (int c = firstColumn; c <= lastColumn; ++c) chars[c] = codes[static_cast<std::size_t>(c)];
}

// ---------------------------------------------------------------- edge lists

void Painter::ClearEdgeLists() {
  // Pieces already stored as 17 to 20 still carry their side in the buffer; a plain 9 or 10 has to
  // find it from its neighbours afterwards.
  openLeft_.clear();
  openRight_.clear();
  openBottom_.clear();
}

void Painter::AddEdge(std::vector<EdgeCell>& list, EdgeCell cell) {
  // A full list drops the new corner. Repaints draw the same corners again, so duplicates are
  // skipped to keep them from filling the list.
  if (list.size() >= static_cast<std::size_t>(kEdgeListSize)) return;
  if (std::find(list.begin(), list.end(), cell) != list.end()) return;
  list.push_back(cell);
}

// Removes the oldest entry of the column and leaves later ones: with 5, 3 and 5, 10 in the list,
// closing column 5 leaves 5, 10. Without a match the list stays as it is.
void Painter::RemoveEdgeColumn(std::vector<EdgeCell>& list, int column) {
  const auto it = std::find_if(list.begin(), list.end(),
                               [column](const EdgeCell& e) { return e.column == column; });
  if (it != list.end()) list.erase(it);
}

// Whichever column the corner is in, it counts for the whole line.
bool Painter::EdgeOnLine(const std::vector<EdgeCell>& list, int line) {
  return std::any_of(list.begin(), list.end(), [line](const EdgeCell& e) { return e.line == line; });
}

bool Painter::EdgeInColumn(const std::vector<EdgeCell>& list, int column) {
  return std::any_of(list.begin(), list.end(),
                     [column](const EdgeCell& e) { return e.column == column; });
}

// ---------------------------------------------------------------- full repaint

void Painter::PaintBorderAndFrame() {
  const Size client = window_.ClientSizeForPaint();
  const Rect frame = TerminalFrame();
  const Rgb border = colours_.RoleColour(ColourSlots::kBorderBack);
  // A screen in reverse video has the text colour for its background.
  const Rgb back = colours_.RoleColour(screen_.ScreenReverse() ? ColourSlots::kText : ColourSlots::kBack);
  // Four strips around the frame, the top and bottom ones over the full width. The frame's inside
  // is left out and filled further down with the terminal's background.
  surface_.FillRect(Rect{0, 0, client.width, frame.top}, border);
  surface_.FillRect(Rect{0, frame.top, frame.left, frame.bottom}, border);
  surface_.FillRect(Rect{frame.right, frame.top, client.width, frame.bottom}, border);
  surface_.FillRect(Rect{0, frame.bottom, client.width, client.height}, border);

  const Pens pens = ThreeDPens(0);
  const Margins& m = window_.margins;
  auto outline = [this](const Rect& r, Rgb colour) {
    Line(r.left, r.top, r.right - 1, r.top, colour);
    Line(r.left, r.bottom - 1, r.right - 1, r.bottom - 1, colour);
    Line(r.left, r.top, r.left, r.bottom - 1, colour);
    Line(r.right - 1, r.top, r.right - 1, r.bottom - 1, colour);
  };
  auto inset = [](const Rect& r, int by) {
    return Rect{r.left + by, r.top + by, r.right - by, r.bottom - by};
  };
  // Without a margin on these sides there is no room for a frame: the area is filled, and a
  // three-pixel rule right below the last terminal line stands in for it.
  if (m.left < 1 || m.top < 1 || m.right < 1) {
    surface_.FillRect(frame, back);
    const int y = CellToPixelY(screen_.TerminalLines()) + window_.CharHeight();
    Line(frame.left, y, frame.right - 1, y, pens.first);
    Line(frame.left, y + 1, frame.right - 1, y + 1, pens.middle);
    Line(frame.left, y + 2, frame.right - 1, y + 2, pens.second);
    return;
  }
  switch (frameStyle_) {
    case FrameStyle::None:
    case FrameStyle::Bump:
    case FrameStyle::Dip: {
      // A negative inset grows the rectangle, so this outline lies one pixel outside the frame.
      outline(inset(frame, -1), pens.first);
      outline(frame, pens.middle);
      outline(inset(frame, 1), pens.middle);
      const Rect inner = inset(frame, 2);
      // The fill goes before the inner outline and the lines below, which lie inside it and would
      // be erased.
      surface_.FillRect(inner, back);
      outline(inner, pens.second);
      if (frameStyle_ != FrameStyle::None) {
        Line(inner.left + 1, inner.bottom - 2, inner.right - 2, inner.bottom - 2, pens.first);
        Line(inner.right - 2, inner.top + 1, inner.right - 2, inner.bottom - 2, pens.first);
        Line(frame.left + 2, frame.bottom + 1, frame.right + 1, frame.bottom + 1, pens.second);
        Line(frame.right + 1, frame.top + 2, frame.right + 1, frame.bottom + 1, pens.second);
      }
      return;
    }
    case FrameStyle::Raised:
    case FrameStyle::Recessive:
      surface_.FillRect(frame, back);
      // Two pixels thick, with the pens the other way round from the three-line glyphs: second at
      // the top and left, first at the right and bottom.
      for (int i = 0; i < 2; ++i) {
        Line(frame.left, frame.top + i, frame.right - 1, frame.top + i, pens.second);
        Line(frame.left + i, frame.top, frame.left + i, frame.bottom - 1, pens.second);
        Line(frame.right - 1 - i, frame.top, frame.right - 1 - i, frame.bottom - 1, pens.first);
        Line(frame.left, frame.bottom - 1 - i, frame.right - 1, frame.bottom - 1 - i, pens.first);
      }
      return;
  }
}

void Painter::PaintStatusLine() {
  const int row = screen_.StatusLine() - 1;
  // The buffer may have no row for the status line.
  if (row >= screen_.BufferRows()) return;
  DrawRow(row, 0, screen_.TerminalColumns() - 2);
}

void Painter::WindowPaint(const Rect&) {
  if (!Drawable()) return;
  if (paintSuppress > 0) {
    --paintSuppress;
    return;
  }
  inPaint_ = true;
  if (history_ != nullptr) {
    // Everything is drawn as the view shows it now: what a kept line did meanwhile is shown.
    history_->TakeHeldPlace();
    history_->TakeViewShifted();
  }
  if (selection_ != nullptr) selection_->HideSelection();
  PaintBorderAndFrame();
  if (background_ != nullptr) DrawPicturePiece(PictureRect());
  const int lines = std::min(screen_.TerminalLines(), screen_.BufferRows());
  for (int row = 0; row < lines; ++row) DrawRow(row, 0, screen_.TerminalColumns() - 1);
  PaintStatusLine();
  if (ScrolledBack()) DrawScrollIndicator();
  if (const PageEdge& edge = rules_.pageEdge; edge.column > 0) {
    const int x = CellToPixelX(edge.column) + 3;
    const Rgb colour = colours_.RoleColour(ColourSlots::kText);
    Line(x, CellToPixelY(1), x, CellToPixelY(edge.lastLine), colour);
  }
  if (selection_ != nullptr) selection_->ShowSelection();
  inPaint_ = false;
}

bool Painter::BlinkStep() {
  blinkHidden_ = !blinkHidden_;
  if (rules_.blinkAttr == 0 || !screen_.Allocated()) {
    blinkHidden_ = false;
    return false;
  }
  const int lines = std::min(screen_.TerminalLines(), screen_.BufferRows());
  const int columns = std::min(screen_.TerminalColumns(), ScreenBuffer::kMaxColumns);
  const bool draw = Drawable() && !screen_.UpdatesAreHeld();
  bool any = false;
  bool hidden = false;  // the selection's highlight, taken off for the drawing
  for (int row = 0; row < lines; ++row) {
    const std::uint8_t* attrs = Row(row).attrs;
    const std::uint8_t blink = rules_.blinkAttr;
    if (std::none_of(attrs, attrs + columns,
                     [blink](std::uint8_t a) { return (a & blink) != 0; })) {
      continue;
    }
    any = true;
    if (!draw) continue;
    if (!hidden && selection_ != nullptr) {
      selection_->HideSelection();
      hidden = true;
    }
    DrawRow(row, 0, columns - 1);
  }
  if (hidden) selection_->ShowSelection();
  blinkShown_ = false;
  if (!any) blinkHidden_ = false;
  return any;
}

void Painter::RepaintCells(int firstColumn, int firstRow, int lastColumn, int lastRow) {
  if (!Drawable()) return;
  firstRow = std::max(firstRow, 0);
  lastRow = std::min(lastRow, screen_.BufferRows() - 1);
  if (firstRow == 0 && lastRow >= screen_.TerminalLines() && firstColumn <= 0) {
    WindowPaint(Rect{});
    return;
  }
  bool firstLineDrawn = false;
  for (int row = firstRow; row <= lastRow; ++row) {
    const int shown = ShownAt(row);
    if (shown < 0) continue;
    DrawRow(shown, std::max(firstColumn, 0), lastColumn);
    firstLineDrawn = firstLineDrawn || shown == 0;
  }
  if (firstLineDrawn && ScrolledBack()) DrawScrollIndicator();
}

void Painter::RepaintView() {
  if (!Drawable()) return;
  if (selection_ != nullptr) selection_->HideSelection();
  const int lines = std::min(screen_.TerminalLines(), screen_.BufferRows());
  for (int row = 0; row < lines; ++row) DrawRow(row, 0, screen_.TerminalColumns() - 1);
  if (ScrolledBack()) DrawScrollIndicator();
  if (selection_ != nullptr) selection_->ShowSelection();
}

void Painter::ScrollPicture(int top, int bottom, bool up) {
  if (!Drawable()) return;
  if (ScrolledBack()) {
    // A line the history took while the view is scrolled back: what is shown stays where it
    // is; only the count over the first line changes.
    if (history_->TakeViewShifted()) {
      RepaintView();
    } else if (history_->TakeHeldPlace()) {
      DrawRow(0, 0, screen_.TerminalColumns() - 1);
      DrawScrollIndicator();
    } else {
      RepaintCells(0, top, screen_.BufferColumns() - 1, bottom);
    }
    return;
  }
  const int firstShown = window_.OriginY();
  const int lastShown = window_.OriginY() + window_.ClientRows();
  // The picture behind the lines stays where it is: the lines are drawn again over it.
  if (top < firstShown || bottom > lastShown || window_.OriginX() != 0 || background_ != nullptr) {
    RepaintCells(0, top, screen_.BufferColumns() - 1, bottom);
    return;
  }
  const int right = CellToPixelX(screen_.TerminalColumns()) + window_.CharWidth();
  const Rect area{CellToPixelX(1), CellToPixelY(top + 1), right, CellToPixelY(bottom + 2)};
  surface_.ScrollArea(area, 0, up ? -window_.CharHeight() : window_.CharHeight());
}

void Painter::DrawScrollIndicator() {
  // The longest of the texts that fits the line.
  const std::string back = std::to_string(history_->Offset());
  const bool more = history_->MoreArrived();
  const std::string texts[] = {
      " Scrolled back " + back + " lines" + (more ? " - more below, Shift+End " : " "),
      " " + back + " back" + (more ? ", more below " : " "),
      " -" + back + (more ? "+ " : " "),
  };
  const int columns = screen_.TerminalColumns();
  std::string text = texts[2];
  for (const std::string& candidate : texts) {
    if (static_cast<int>(candidate.size()) <= columns) {
      text = candidate;
      break;
    }
  }
  const int count = std::min(static_cast<int>(text.size()), columns);
  const CellColours cell{colours_.RoleColour(ColourSlots::kBorderText),
                         colours_.RoleColour(ColourSlots::kBorderBack)};
  surface_.DrawTextRun(CellToPixelX(columns - count + 1), CellToPixelY(1), window_.CharWidth(),
                       reinterpret_cast<const std::uint8_t*>(text.data()), count, cell.text,
                       cell.back);
}

void Painter::DrawTextAtCursor(const std::string& text) {
  if (!Drawable() || text.empty()) return;
  // Draws on the surface without storing the text, so a later repaint of these cells brings back
  // what the buffer holds. The colours come from SelectCellColours directly, without screen
  // reverse or blink phase.
  const CellColours cell = SelectCellColours(screen_.CurrentAttr(), screen_.CurrentColour());
  surface_.DrawTextRun(CellToPixelX(screen_.WhereX()), CellToPixelY(screen_.WhereY()),
                       window_.CharWidth(), reinterpret_cast<const std::uint8_t*>(text.data()),
                       static_cast<int>(text.size()), cell.text, cell.back);
}

}  // namespace zel
