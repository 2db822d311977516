/*
 * Interprets received bytes as a VT52 does and turns them into cursor, erase, rendition and text
 * calls on the Emulation. What must survive from one byte to the next lives in em_.state: ESC sets
 * escapeSeen, the next byte is taken as a command, and the two addressing commands then collect
 * two more bytes. Commands are matched on the raw byte, while the shown byte is what gets written
 * to the screen.
 */
#include "emulation/vt52_parser.h"

#include <string>

#include "emulation/control_bytes.h"
#include "emulation/emulation.h"
#include "terminal/screen_buffer.h"

namespace zel {
namespace {

using namespace control_bytes;

constexpr int kAddressOffset = 31;

// ESC Y line column: each byte is 31 above its value; a control byte or a value beyond the
// screen gives 1.
int AddressValue(std::uint8_t byte, int limit) {
  // Without this test 0x1F would give 0 and lower bytes a negative position.
  if (byte < 0x20) return 1;
  const int value = byte - kAddressOffset;
  // With a limit of 24, "7" (55) gives 24, while "8" (56) gives 25 and so falls back to 1, not to
  // the last line.
  return value > limit ? 1 : value;
}

}  // namespace

void Vt52Parser::ParseByte(std::uint8_t raw, std::uint8_t shown) {
  const EmulationState& st = em_.state;
  if (st.sequenceActive) {
    SequenceByte(raw);
  } else if (st.escapeSeen) {
    EscapeByte(raw, shown);
  } else if (shown < 0x20 || raw == kDel) {
    ControlByte(raw, shown);
  } else {
    em_.TakePrintable(shown, Emulation::Margin::AtLastColumn);
  }
}

std::size_t Vt52Parser::ParseMany(const std::uint8_t* raw, const std::uint8_t* shown,
                                  std::size_t count) {
  const EmulationState& st = em_.state;
  // While a command or address is pending the next bytes are not text, so the run takes none of
  // them.
  if (st.sequenceActive || st.escapeSeen) return 0;
  return em_.TakePrintableRun(raw, shown, count, Emulation::Margin::AtLastColumn);
}

void Vt52Parser::SequenceByte(std::uint8_t raw) {
  EmulationState& st = em_.state;
  // No byte abandons a VT52 sequence.
  if (st.sequenceLength >= 0 && st.sequenceLength < EmulationState::kParamBytes) {
    st.sequenceParams[static_cast<std::size_t>(st.sequenceLength)] = raw;
  }
  ++st.sequenceLength;
  // Of the two address bytes the first leaves 1 remaining and returns here; the second reaches 0
  // and completes the sequence.
  if (--st.sequenceRemaining > 0) return;
  st.sequenceActive = false;
  st.escapeSeen = false;
  const CellPosition before = em_.Cursor();
  if (st.sequenceIntro == 'Y' || st.sequenceIntro == 'f') {
    const ScreenBuffer& screen = em_.Screen();
    const int line = AddressValue(st.sequenceParams[0], screen.TerminalLines());
    const int column = AddressValue(st.sequenceParams[1], screen.TerminalColumns());
    em_.CursorAddress(column, line);
  }
  em_.EndControl(before);
}

void Vt52Parser::EscapeByte(std::uint8_t raw, std::uint8_t shown) {
  EmulationState& st = em_.state;
  Rendition& r = st.rendition;
  const CellPosition before = em_.BeginControl();
  switch (raw) {
    case '%': em_.MarkAction(); break;
    case '=': dec_.keypadApplication = true; break;
    case '>': dec_.keypadApplication = false; break;
    case '<':
      // A VT100 in its VT52 mode goes back; the VT52 itself has no way there.
      if (dec_.vt52ReturnType != 0) {
        em_.SelectTerminalType(dec_.vt52ReturnType);
        em_.Session().RefreshStatusLine();
      }
      break;
    // These are accepted without effect; in the default branch they would appear on the screen.
    case '1':
    case '_':
    case ']':
    case 'V':
    case 'W':
    case 'X':
      break;
    case 'A': em_.CursorUp(); break;
    case 'B': em_.CursorDown(); break;
    case 'C': em_.CursorRight(); break;
    case 'D': em_.CursorLeft(); break;
    case 'F': r.Set(Rendition::kGraphics); break;
    case 'G': r.Set(Rendition::kGraphics, false); break;
    case 'H': em_.Home(); break;
    case 'I': em_.ReverseLineFeed(); break;
    case 'J': em_.EraseToEndOfScreen(); break;
    case 'K': em_.EraseToEndOfLine(); break;
    case 'Z': em_.SendAnswerback(); break;
    case '3': r.DisplayOff(); break;
    case '4': r.Set(Rendition::kBold); break;
    case '5': r.Set(Rendition::kReverse); break;
    case '6': r.Set(Rendition::kBlink); break;
    case '7': r.Set(Rendition::kUnderline); break;
    case 'Y':
    case 'f':
      st.StartCollecting(raw, 2);
      break;
    default: {
      // An unknown command is shown: ESC and the byte as characters.
      const char text[] = {static_cast<char>(kEsc), static_cast<char>(shown)};
      em_.WriteWithRendition(std::string_view(text, sizeof text));
      break;
    }
  }
  // This holds for the addressing commands too: their address bytes are routed by sequenceActive,
  // which ParseByte tests first.
  st.escapeSeen = false;
  em_.EndControl(before);
}

void Vt52Parser::ControlByte(std::uint8_t raw, std::uint8_t shown) {
  const CellPosition before = em_.BeginControl();
  switch (raw) {
    case kBel: em_.Beep(); break;
    case kBs: em_.CursorLeft(); break;
    case kHt: em_.Tab(); break;
    case kCr: em_.CarriageReturn(); break;
    case kLf: em_.LineFeed(); break;
    // A second ESC straight after this one reaches EscapeByte as an unknown command and is written
    // out; it does not start a new escape.
    case kEsc: em_.state.escapeSeen = true; break;
    default:
      // A raw byte from 0x1F up whose shown form lies below 0x20 is written as a character; other
      // unlisted control bytes, and a DEL shown as 0x20 or above, leave no trace.
      if (raw >= 0x1F && shown < 0x20) em_.WriteWithRendition(std::string(1, static_cast<char>(shown)));
      break;
  }
  em_.EndControl(before);
}

}  // namespace zel
