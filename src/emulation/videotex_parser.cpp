#include "emulation/videotex_parser.h"

#include <array>

#include "emulation/control_bytes.h"
#include "platform/geometry.h"
#include "terminal/colour_slots.h"
#include "terminal/screen_buffer.h"

namespace zel {
namespace {

using namespace control_bytes;

// The colours of the serial attributes: ESC A..G for text, ESC Q..W for mosaics.
constexpr std::array<Rgb, 7> kSerialColours = {
    MakeRgb(255, 0, 0),   MakeRgb(0, 255, 0),   MakeRgb(255, 255, 0), MakeRgb(0, 0, 255),
    MakeRgb(0, 0, 128),   MakeRgb(255, 0, 255), MakeRgb(255, 255, 255)};

// The bytes a mosaic cell draws as sextants: stored as received, so that a national table
// never changes them.
bool MosaicByte(std::uint8_t b) { return (b >= 0x20 && b <= 0x3F) || (b >= 0x60 && b <= 0x7F); }

// US row and column: 0x40 is the first, past the page is the first as well.
int Address(std::uint8_t byte, int limit) {
  const int value = byte - 63;
  return byte < 0x40 || value > limit ? 1 : value;
}

std::uint16_t WithColour(std::uint16_t word, bool foreground, int slot) {
  const auto byte = static_cast<std::uint16_t>(slot & 0x7F);
  return foreground ? static_cast<std::uint16_t>((word & 0x00FF) | (byte << 8))
                    : static_cast<std::uint16_t>((word & 0xFF00) | byte);
}

}  // namespace

void VideotexParser::Reset() {
  lastShown_ = ' ';
  accent_ = 0;
}

void VideotexParser::ParseByte(std::uint8_t raw, std::uint8_t shown) {
  const EmulationState& st = em_.state;
  if (st.sequenceActive) {
    CollectedByte(raw);
  } else if (st.escapeSeen) {
    Attribute(raw);
  } else if (raw == kDel && shown < 0x20) {
    Produced('?');  // a DEL the table made a control byte
  } else if (shown < 0x20) {
    ControlByte(raw);
  } else {
    Printable(raw, shown);
  }
}

std::size_t VideotexParser::ParseMany(const std::uint8_t* raw, const std::uint8_t* shown,
                                      std::size_t count) {
  const EmulationState& st = em_.state;
  if (st.sequenceActive || st.escapeSeen) return 0;
  // Mosaics keep the bytes as received: a run of them is taken whole when no table changed it.
  if (st.rendition.Has(Rendition::kGraphics) && raw != shown) return 0;
  const std::size_t taken =
      em_.TakePrintableRun(raw, shown, count, Emulation::Margin::PastLastColumn);
  if (taken > 0) lastShown_ = shown[taken - 1];
  return taken;
}

void VideotexParser::Printable(std::uint8_t raw, std::uint8_t shown) {
  EmulationState& st = em_.state;
  // A character past the end of the row: the row is finished first, and with it the rendition
  // that decides whether the byte is a mosaic.
  const auto reach = em_.WriteColumn() + static_cast<int>(em_.PendingText().size());
  if (!st.statusWriteMode && reach > em_.Screen().TerminalColumns()) {
    em_.FlushAll();
    st.rendition.DisplayOff();
  }
  const bool mosaic = st.rendition.Has(Rendition::kGraphics) && MosaicByte(raw);
  lastShown_ = mosaic ? raw : shown;
  em_.TakePrintable(lastShown_, Emulation::Margin::PastLastColumn);
}

void VideotexParser::ControlByte(std::uint8_t raw) {
  EmulationState& st = em_.state;
  const CellPosition before = em_.BeginControl();
  switch (raw) {
    case kBel: em_.Beep(); break;
    case kBs: em_.CursorLeft(); break;
    case kHt: em_.CursorRight(); break;
    case kLf: em_.CursorDown(); break;
    case kVt: em_.CursorUp(); break;
    case kFf: em_.ClearAndHome(); break;
    case kCr: em_.CarriageReturn(); break;
    case kDc1:
      // The caret comes back at the next idle step.
      em_.caretOff = false;
      em_.caretShowTick = 0;
      break;
    case kDc4:
      em_.caretOff = true;
      em_.Session().HideCaret();
      em_.caretShowTick = 0;
      break;
    case kDc2: st.StartCollecting(kDc2, 1); break;
    case kCan: em_.EraseToEndOfLine(); break;
    case kEm:
      accent_ = 0;
      st.StartCollecting(kEm, 1);
      break;
    case kEsc: st.escapeSeen = true; break;
    case kGs: Produced(kDel); break;
    case kRs: em_.Home(); break;
    case kUs: st.StartCollecting(kUs, 2); break;
    default: break;  // NUL and the other control bytes do nothing
  }
  AfterMove(before, false);
}

void VideotexParser::AfterMove(CellPosition before, bool coloursEnd) {
  em_.EndControl(before);
  if (em_.Cursor().line == before.line) return;
  // Serial attributes never outlive their row.
  em_.state.rendition.DisplayOff();
  if (coloursEnd) DefaultColours();
}

// ---------------------------------------------------------------- serial attributes

void VideotexParser::Attribute(std::uint8_t byte) {
  EmulationState& st = em_.state;
  const CellPosition before = em_.BeginControl();
  st.escapeSeen = false;
  Rendition& r = st.rendition;
  // Concealment holds up to the next escape sequence.
  r.Set(Rendition::kInvisible, false);
  if (byte == '%') {
    em_.MarkAction();
    AfterMove(before, false);
    return;
  }
  BlankAttributeCell();
  ColourSlots& colours = em_.Colours();
  if (byte >= 'A' && byte <= 'G') {
    r.Set(Rendition::kGraphics, false);
    ColourFromCursor(true, colours.FindOrAddColour(kSerialColours[byte - 'A']));
  } else if (byte >= 'Q' && byte <= 'W') {
    r.Set(Rendition::kGraphics);
    ColourFromCursor(true, colours.FindOrAddColour(kSerialColours[byte - 'Q']));
  } else {
    switch (byte) {
      case 'H': r.Set(Rendition::kBlink); break;
      case 'I': r.Set(Rendition::kBlink, false); break;
      case 'X': r.Set(Rendition::kInvisible); break;
      case '\\': ColourFromCursor(false, colours.BaseSlot(ColourSlots::kBlack)); break;
      case ']': NewBackground(); break;
      default: break;  // L, M, Y, Z and the rest: only their cell
    }
  }
  AfterMove(before, false);
  em_.CursorRight();  // the attribute takes one cell
}

void VideotexParser::BlankAttributeCell() {
  ScreenBuffer& screen = em_.Screen();
  const std::uint8_t current = screen.CurrentAttr();
  std::uint8_t attr = screen.GetCellAttr(screen.WhereX(), screen.WhereY());
  if (em_.state.rendition.Has(Rendition::kReverse)) attr |= kAttrReverse;
  screen.FillChars(1, static_cast<std::uint8_t>(attr & kAttrReverse));
  screen.SetCurrentAttr(current);
}

void VideotexParser::ColourFromCursor(bool foreground, int slot) {
  if (slot == 0) return;  // no colour slot left
  ScreenBuffer& screen = em_.Screen();
  const int line = screen.WhereY();
  const int first = screen.WhereX();
  const int columns = screen.TerminalColumns();
  const std::uint16_t mark = foreground ? kFieldSerialForeground : kFieldSerialBackground;
  int last = first;
  while (last < columns && (screen.GetFieldWord(last + 1, line) & mark) == 0) ++last;
  screen.ChangeFieldBits(mark, true, first, line, 1);
  for (int column = first; column <= last; ++column) {
    const std::uint16_t word = WithColour(screen.GetCellColour(column, line), foreground, slot);
    screen.WriteColourRun(word, column, line, 1);
  }
  screen.ShowCells(line, first, last);
  screen.SetCurrentColour(WithColour(screen.CurrentColour(), foreground, slot));
}

void VideotexParser::NewBackground() {
  em_.state.rendition.Set(Rendition::kReverse);
  ScreenBuffer& screen = em_.Screen();
  const int line = screen.WhereY();
  const int columns = screen.TerminalColumns();
  for (int column = 1; column <= columns; ++column) {
    const std::uint8_t attr = screen.GetCellAttr(column, line);
    if ((attr & kAttrReverse) == 0) {
      screen.WriteAttrRun(static_cast<std::uint8_t>(attr | kAttrReverse), column, line, 1);
    }
  }
  screen.ShowCells(line, 1, columns);
}

void VideotexParser::DefaultColours() {
  const ColourSlots& colours = em_.Colours();
  em_.Screen().SetCurrentColour(static_cast<std::uint16_t>(
      colours.BaseSlot(ColourSlots::kWhite) << 8 | colours.BaseSlot(ColourSlots::kBlack)));
}

// ---------------------------------------------------------------- collected sequences

void VideotexParser::CollectedByte(std::uint8_t byte) {
  EmulationState& st = em_.state;
  if (st.sequenceLength < EmulationState::kParamBytes) {
    st.sequenceParams[static_cast<std::size_t>(st.sequenceLength++)] = byte;
  }
  if (--st.sequenceRemaining > 0) return;
  if (st.sequenceIntro == kEm && accent_ == 0 && (byte == 'B' || byte == 'H' || byte == 'J')) {
    accent_ = byte;  // EM, the accent, then its letter
    st.sequenceRemaining = 1;
    return;
  }
  st.sequenceActive = false;
  RunSequence();
}

void VideotexParser::RunSequence() {
  const EmulationState& st = em_.state;
  const CellPosition before = em_.Cursor();
  switch (st.sequenceIntro) {
    case kUs: AddressCursor(st.sequenceParams[0], st.sequenceParams[1]); break;
    case kDc2:
      for (int i = st.sequenceParams[0] & 0x0F; i > 0; --i) Produced(lastShown_);
      break;
    case kEm:
      NationalCharacter(st.sequenceParams[static_cast<std::size_t>(st.sequenceLength - 1)]);
      accent_ = 0;
      break;
    default: break;
  }
  AfterMove(before, true);
}

void VideotexParser::AddressCursor(std::uint8_t rowByte, std::uint8_t columnByte) {
  const ScreenBuffer& screen = em_.Screen();
  em_.CursorAddress(Address(columnByte, screen.TerminalColumns()),
                    Address(rowByte, screen.TerminalLines()));
}

void VideotexParser::NationalCharacter(std::uint8_t letter) {
  const bool diaeresis = accent_ == 'J';
  std::uint8_t shown = kDel;  // an unknown letter
  switch (letter) {
    case '&': shown = '#'; break;
    case '(': shown = 'o'; break;
    case 'E': shown = 0xC9; break;  // É (Windows-1252)
    case 'A': shown = diaeresis ? 0xC4 : 0xC5; break;  // Ä, Å
    case 'O': shown = 0xD6; break;  // Ö
    case 'U': shown = 0xDC; break;  // Ü
    case 'e': shown = 0xE9; break;  // é
    case 'a': shown = diaeresis ? 0xE4 : 0xE5; break;  // ä, å
    case 'o': shown = 0xF6; break;  // ö
    case 'u': shown = 0xFC; break;  // ü
    default: break;
  }
  Produced(shown);
}

}  // namespace zel
