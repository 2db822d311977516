#include "emulation/vt100_parser.h"

#include <algorithm>
#include <array>
#include <string>

#include "emulation/control_bytes.h"
#include "emulation/emulation.h"
#include "platform/geometry.h"
#include "terminal/colour_slots.h"
#include "terminal/screen_buffer.h"

namespace zel {
namespace tt = terminal_types;
namespace {

using namespace control_bytes;

constexpr int kNarrowColumns = 80;
constexpr int kWideColumns = 132;
// Repeated moves beyond any screen extent change nothing more; the count is bounded so that
// a huge count costs no time.
constexpr int kMaxRepeat = ScreenBuffer::kMaxColumns;

constexpr std::string_view kDeviceAttributes = "\x1b[?1;0c";
// The secondary attributes a VT100 gives: terminal 0, firmware 1.0, no cartridge.
constexpr std::string_view kSecondaryAttributes = "\x1b[>0;10;0c";
// DECREPTPARM after DECREQTPARM: no parity, 8 bits, 38400 baud both ways, clock 1, no flags.
constexpr std::string_view kTerminalParameters = ";1;1;128;128;1;0x";

// The bytes a control sequence is made of between ESC [ and its final byte.
bool IsSequenceByte(std::uint8_t b) { return b >= 0x20 && b <= 0x3F; }
bool IsFinalByte(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }
bool IsIntermediate(std::uint8_t b) { return b >= 0x20 && b <= 0x2F; }

// SGR 30..37 and 40..47: black, red, green, yellow, blue, dark yellow, magenta, white.
constexpr std::array<Rgb, 8> kTableColours = {
    MakeRgb(0, 0, 0),     MakeRgb(255, 0, 0),   MakeRgb(0, 255, 0),   MakeRgb(255, 255, 0),
    MakeRgb(0, 0, 255),   MakeRgb(128, 128, 0), MakeRgb(255, 0, 255), MakeRgb(255, 255, 255)};

// CSI n a / CSI n b, n = 1..16 (0 is the default colour, 11 none, 17 the window background).
constexpr std::array<Rgb, 17> kPalette = {
    0,
    MakeRgb(255, 255, 255), MakeRgb(0, 0, 0),     MakeRgb(128, 128, 128), MakeRgb(192, 192, 192),
    MakeRgb(255, 0, 0),     MakeRgb(0, 255, 0),   MakeRgb(0, 0, 255),     MakeRgb(255, 255, 0),
    MakeRgb(0, 255, 255),   MakeRgb(255, 0, 255), 0,                      MakeRgb(128, 0, 0),
    MakeRgb(0, 128, 0),     MakeRgb(128, 128, 0), MakeRgb(128, 0, 128),   MakeRgb(0, 0, 128)};
constexpr int kPaletteNone = 11;

// SGR 0..29: the display flags each one sets and clears (0 keeps the character set).
struct DisplayRendition {
  std::uint8_t set = 0;
  std::uint8_t clear = 0;
};
constexpr std::array<DisplayRendition, 30> kDisplayRenditions = [] {
  using R = Rendition;
  std::array<DisplayRendition, 30> table{};
  table[0].clear = R::kReverse | R::kBlink | R::kBold | R::kUnderline | R::kInvisible;
  table[1].set = R::kBold;
  table[4].set = R::kUnderline;
  table[5].set = R::kBlink;
  table[7].set = R::kReverse;
  table[8].set = R::kInvisible;
  table[22].clear = R::kBold;
  table[24].clear = R::kUnderline;
  table[25].clear = R::kBlink;
  table[27].clear = R::kReverse;
  table[28].clear = R::kInvisible;
  return table;
}();
constexpr int kPaletteWindowBackground = 17;

// The UK set: "#" shows the pound sign (Windows-1252).
constexpr ByteMap kUkSet = [] {
  ByteMap map{};
  for (int b = 0; b < 256; ++b) map[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(b);
  map['#'] = 0xA3;
  return map;
}();

}  // namespace

// ---------------------------------------------------------------- control sequence bytes

void Vt100Parser::ControlSequence::TakeOther(std::uint8_t byte) {
  if (byte >= '<' && byte <= '?') {
    // A private marker stands before every parameter; anywhere else the sequence is not one
    // a VT100 knows.
    if (count == 0 && marker == 0 && intermediate == 0) {
      marker = byte;
    } else {
      malformed = true;
    }
  } else if (IsIntermediate(byte)) {
    if (intermediate == 0) {
      intermediate = byte;
    } else {
      malformed = true;
    }
  } else {
    malformed = true;  // ":" sub-parameters
  }
}

// ---------------------------------------------------------------- dispatch of bytes

void Vt100Parser::ParseOtherByte(std::uint8_t raw, std::uint8_t shown) {
  if (print_.Active()) {
    TransparentByte(raw);
    return;
  }
  const EmulationState& st = em_.state;
  if (st.sequenceActive) {
    SequenceByte(raw, shown);
  } else if (st.escapeSeen) {
    EscapeByte(raw, shown);
  } else if (shown < 0x20 || raw == kDel) {
    ControlByte(raw, shown);
  } else {
    em_.TakePrintable(shown, Emulation::Margin::PastLastColumn);
  }
}

[[gnu::flatten]] std::size_t Vt100Parser::ParseMany(const std::uint8_t* raw,
                                                    const std::uint8_t* shown, std::size_t count) {
  const EmulationState& st = em_.state;
  const int type = em_.TerminalType();
  std::size_t done = 0;
  while (done < count) {
    std::size_t taken = 0;
    if (!print_.Active() && !st.sequenceActive && !st.escapeSeen) {
      // Text and whole control sequences in one piece each.
      const bool control = shown[done] < 0x20 || raw[done] == kDel;
      taken = control ? TakeWholeCsi(raw + done, shown + done, count - done)
                      : em_.TakePrintableRun(raw + done, shown + done, count - done,
                                             Emulation::Margin::PastLastColumn, true);
    }
    if (taken == 0) {
      // Any other byte as it comes alone: NUL skipped, an ESC known to come from the line.
      const std::uint8_t byte = raw[done];
      if (byte != 0) {
        if (byte == kEsc) em_.escapeFromLine = true;
        ParseByte(byte, shown[done]);
      }
      taken = 1;
    }
    done += taken;
    // An answer may have waited for the host while the window closed: nothing more acts.
    if (em_.TerminalType() != type || em_.lineInput.active || em_.actionPending ||
        em_.SessionEnding()) {
      break;
    }
  }
  return done;
}

void Vt100Parser::StartSequence() {
  // The collected parameters are the parser's own: the shared parameter bytes stay unused.
  EmulationState& st = em_.state;
  st.sequenceActive = true;
  st.sequenceIntro = '[';
  st.sequenceLength = 0;
  st.sequenceRemaining = 0;
  csi_.Clear();
}

std::size_t Vt100Parser::TakeWholeCsi(const std::uint8_t* raw, const std::uint8_t* shown,
                                      std::size_t count) {
  // The ESC must be one that acts as a control byte (the receive table may show it as text).
  if (count < 3 || raw[0] != kEsc || shown[0] >= 0x20 || raw[1] != '[') return 0;
  std::size_t length = 3;
  if (count > 3 && raw[3] == 'm' && static_cast<unsigned>(raw[2] - '0') < 10) {
    // One rendition of one digit, as hosts send around words: taken without the scan.
    csi_.Clear();
    csi_.params[0] = raw[2] - '0';
    csi_.count = 1;
  } else {
    // Most sequences are numbers and ";" alone: they are parsed in the scan that finds the end.
    length = ScanPlainParameters(raw, count);
    if (length >= count) return 0;
  }
  const bool plain = IsFinalByte(raw[length]);
  if (!plain) {
    // Markers and intermediates take the full collection. Control bytes inside act where
    // they are, DEL and 8-bit bytes are dropped: those take the byte-by-byte way.
    while (length < count && IsSequenceByte(raw[length])) ++length;
    if (length >= count || !IsFinalByte(raw[length])) return 0;
  }
  // No escape or sequence is open here (the run loop's condition): the state is left as the
  // byte-by-byte way leaves it after a sequence.
  EmulationState& st = em_.state;
  const CellPosition before = em_.BeginControl();  // what the ESC does first
  st.sequenceIntro = '[';
  st.sequenceLength = 0;
  st.sequenceRemaining = 0;
  em_.escapeFromLine = true;
  if (plain) {
    if (raw[length] == 'm') {
      SelectRendition();  // the cursor stays: nothing for EndControl
      return length + 1;
    }
    CsiFinal(raw[length]);
  } else {
    csi_.Clear();
    for (std::size_t i = 2; i < length; ++i) csi_.Take(raw[i]);
    Dispatch(raw[length]);
  }
  em_.EndControl(before);
  return length + 1;
}

std::size_t Vt100Parser::ScanPlainParameters(const std::uint8_t* raw, std::size_t count) {
  // The same values ControlSequence::Take collects from these bytes.
  csi_.Clear();
  int begun = 0;
  int value = 0;
  std::size_t length = 2;
  for (; length < count; ++length) {
    const std::uint8_t byte = raw[length];
    if (static_cast<unsigned>(byte - '0') < 10) {
      begun = std::max(begun, 1);
      value = std::min(value * 10 + (byte - '0'), ControlSequence::kMaxValue);
    } else if (byte == ';') {
      begun = std::max(begun, 1);
      if (begun <= ControlSequence::kMaxParams) csi_.params[static_cast<std::size_t>(begun - 1)] = value;
      value = 0;
      begun = std::min(begun + 1, ControlSequence::kMaxParams + 1);
    } else {
      break;
    }
  }
  if (begun > 0 && begun <= ControlSequence::kMaxParams) {
    csi_.params[static_cast<std::size_t>(begun - 1)] = value;
  }
  csi_.count = begun;
  return length;
}

void Vt100Parser::DefaultColours() { em_.Screen().SetCurrentColour(0); }

// ---------------------------------------------------------------- transparent printing

void Vt100Parser::TransparentByte(std::uint8_t raw) { print_.Take(raw, em_.Print()); }

void Vt100Parser::FlushPrintBuffer() { print_.Flush(em_.Print()); }

// ---------------------------------------------------------------- sequences

void Vt100Parser::SequenceByte(std::uint8_t raw, std::uint8_t shown) {
  EmulationState& st = em_.state;
  if (raw < 0x20) {
    if (raw == kCan || raw == kSub) {
      st.AbandonSequence();
    } else if (raw == kEsc) {
      st.AbandonSequence();
      st.escapeSeen = true;
    } else {
      ControlByte(raw, shown);  // acts where it comes; the sequence goes on
    }
    return;
  }
  if (raw == kDel || raw >= 0x80) return;
  if (st.sequenceIntro == '[') {
    if (!IsFinalByte(raw)) {
      csi_.Take(raw);
      return;
    }
    st.sequenceActive = false;
    st.escapeSeen = false;
    const CellPosition before = em_.Cursor();
    Dispatch(raw);
    em_.EndControl(before);
    return;
  }
  // An escape sequence with an intermediate: more intermediates make it one no VT100 knows.
  if (IsIntermediate(raw)) {
    ++st.sequenceLength;
    return;
  }
  st.sequenceActive = false;
  st.escapeSeen = false;
  const CellPosition before = em_.Cursor();
  if (st.sequenceLength == 0) EscapeFinal(st.sequenceIntro, raw);
  em_.EndControl(before);
}

void Vt100Parser::EscapeByte(std::uint8_t raw, std::uint8_t shown) {
  EmulationState& st = em_.state;
  if (raw < 0x20) {
    if (raw == kCan || raw == kSub) {
      st.escapeSeen = false;
    } else if (raw != kEsc) {
      ControlByte(raw, shown);  // acts; the escape goes on
      st.escapeSeen = true;
    }
    return;
  }
  if (raw == kDel || raw >= 0x80) return;
  const CellPosition before = em_.BeginControl();
  st.escapeSeen = false;
  switch (raw) {
    case '%': em_.MarkAction(); break;
    case 'D': em_.LineFeed(); break;
    case 'E':
      em_.CarriageReturn();
      em_.LineFeed();
      break;
    case 'H': em_.SetTabStop(); break;
    case 'M': em_.ReverseLineFeed(); break;
    case 'c': FullReset(); break;
    case '7': SaveCursor(); break;
    case '8': RestoreCursor(); break;
    case '=': dec_.keypadApplication = true; break;
    case '>': dec_.keypadApplication = false; break;
    case 'Z': em_.Host().WriteString(kDeviceAttributes); break;
    case '[': StartSequence(); break;
    default:
      // ESC ( x, ESC ) x, ESC * x, ESC + x, ESC # x and the like: the final byte follows.
      if (IsIntermediate(raw)) st.StartCollecting(raw, 1);
      // Other finals (ESC <, the single shifts, ...) do nothing on a VT100.
      break;
  }
  em_.EndControl(before);
}

void Vt100Parser::ControlByte(std::uint8_t raw, std::uint8_t shown) {
  EmulationState& st = em_.state;
  const CellPosition before = em_.BeginControl();
  switch (raw) {
    case kBel: em_.Beep(); break;
    case kBs: em_.CursorLeft(); break;
    case kHt: em_.Tab(); break;
    case kSo: ShiftTo(true); break;
    case kSi: ShiftTo(false); break;
    case kCr: em_.CarriageReturn(); break;
    case kLf:
    case kVt:
    case kFf:
      // In new-line mode the line feeds also return.
      if (st.newLineMode) em_.CarriageReturn();
      em_.LineFeed();
      break;
    case kEsc: st.escapeSeen = true; break;
    default:
      // A byte the receive table turned into a control byte is shown as it is.
      if (raw >= 0x1F && shown < 0x20) em_.WriteWithRendition(std::string(1, static_cast<char>(shown)));
      break;
  }
  em_.EndControl(before);
}

void Vt100Parser::EscapeFinal(std::uint8_t intermediate, std::uint8_t final) {
  switch (intermediate) {
    case '(':
    case ')':
      Designate(intermediate, final);
      break;
    case '#':
      LineSizeOrAlignment(final);
      break;
    default:  // G2 and G3 designations and the rest: consumed
      break;
  }
}

void Vt100Parser::Designate(std::uint8_t set, std::uint8_t choice) {
  Vt100Modes::CharacterSets& sets = modes_.sets;
  const bool graphics = choice == '0' || choice == '2';
  const bool uk = choice == 'A';
  if (set == '(') {
    sets.g0Graphics = graphics;
    sets.g0Uk = uk;
  } else {
    sets.g1Graphics = graphics;
    sets.g1Uk = uk;
  }
  ApplyCharacterSet();
}

void Vt100Parser::ShiftTo(bool g1) {
  modes_.sets.shiftedToG1 = g1;
  ApplyCharacterSet();
}

void Vt100Parser::ApplyCharacterSet() {
  em_.state.rendition.Set(Rendition::kGraphics, modes_.sets.Graphics());
  em_.SetTextMap(TextMap());
}

const ByteMap* Vt100Parser::TextMap() const { return modes_.sets.Uk() ? &kUkSet : nullptr; }

void Vt100Parser::ResetCharacterSets() {
  modes_.sets = {};
  if (IsVt100Type(em_.TerminalType())) em_.SetTextMap(nullptr);
}

void Vt100Parser::LineSizeOrAlignment(std::uint8_t final) {
  ScreenBuffer& screen = em_.Screen();
  const int line = screen.WhereY();
  LineSize size;
  switch (final) {
    case '3': size = LineSize::DoubleHeightTop; break;
    case '4': size = LineSize::DoubleHeightBottom; break;
    case '5': size = LineSize::Single; break;
    case '6': size = LineSize::DoubleWidth; break;
    case '8': {
      // Screen alignment: every cell an "E" in the normal rendition, single lines, no margins.
      const std::uint16_t colour = screen.CurrentColour();
      screen.SetCurrentAttr(0);
      screen.SetCurrentColour(0);
      const std::string row(static_cast<std::size_t>(screen.TerminalColumns()), 'E');
      for (int l = 1; l <= screen.TerminalLines(); ++l) {
        screen.SetLineSize(l, LineSize::Single);
        screen.GotoXY(1, l);
        screen.WriteInLine(reinterpret_cast<const std::uint8_t*>(row.data()),
                           static_cast<int>(row.size()));
      }
      screen.SetCurrentColour(colour);
      modes_.region = {};
      CursorPosition(1, 1);
      return;
    }
    default:
      return;
  }
  if (line > screen.TerminalLines()) return;
  // The right half of a line made double is kept, out of sight, and shows again when the line
  // is single again (as xterm does).
  screen.SetLineSize(line, size);
  const int columns = screen.LineColumns(line);
  if (screen.WhereX() > columns) screen.GotoXY(columns, line);
}

// ---------------------------------------------------------------- control sequences

int Vt100Parser::Count() const { return std::min(std::max(csi_.Param(0), 1), kMaxRepeat); }

void Vt100Parser::Dispatch(std::uint8_t final) {
  if (csi_.malformed) return;
  if (csi_.intermediate != 0) {
    if (csi_.intermediate == '!' && final == 'p' && csi_.marker == 0) SoftReset();
    return;
  }
  switch (csi_.marker) {
    case 0: CsiFinal(final); break;
    case '?': PrivateFinal(final); break;
    case '>':
      if (final == 'c' && csi_.Param(0) == 0) em_.Host().WriteString(kSecondaryAttributes);
      break;
    default:  // what a VT100 does not know: no answer
      break;
  }
}

void Vt100Parser::CsiFinal(std::uint8_t final) {
  ScreenBuffer& screen = em_.Screen();
  switch (final) {
    case 'A': for (int i = Count(); i > 0; --i) em_.CursorUp(); break;
    case 'B': for (int i = Count(); i > 0; --i) em_.CursorDown(); break;
    case 'C': for (int i = Count(); i > 0; --i) em_.CursorRight(); break;
    case 'D': for (int i = Count(); i > 0; --i) em_.CursorLeft(); break;
    case 'H':
    case 'f':
    case 't':
      CursorPosition(csi_.Param(0), csi_.Param(1));
      break;
    case 'J': EraseInDisplay(csi_.Param(0)); break;
    case 'K': em_.EraseInLine(csi_.Param(0)); break;
    case 'L': em_.InsertLines(Count()); break;
    case 'M': em_.DeleteLines(Count()); break;
    case '@': screen.InsertCells(Count()); break;
    case 'P': screen.DeleteCells(Count()); break;
    case 'X': {
      const int room = screen.LineColumns(screen.WhereY()) - screen.WhereX() + 1;
      if (room > 0) screen.ClearChars(std::min(Count(), room));
      break;
    }
    case 'a':
    case 'b':
      if (Colours()) PaletteColour(final == 'a', csi_.Param(0));
      break;
    case 'c':
      if (csi_.Param(0) == 0) em_.Host().WriteString(kDeviceAttributes);
      break;
    case 'g':
      if (csi_.Param(0) == 0) {
        em_.ClearTabStop();
      } else if (csi_.Param(0) == 3) {
        em_.ClearAllTabStops();
      }
      break;
    case 'h':
    case 'l':
      for (int i = 0; i < std::min(std::max(csi_.count, 1), ControlSequence::kMaxParams); ++i) {
        SetMode(csi_.Param(i), final == 'h');
      }
      break;
    case 'i': PrinterControl(csi_.Param(0), false); break;
    case 'm': SelectRendition(); break;
    case 'n': StatusReport(csi_.Param(0)); break;
    case 'p': FullReset(); break;
    case 'r': SetScrollingRegion(); break;
    case 'x':
      if (csi_.Param(0) <= 1) {
        em_.Host().WriteString("\x1b[" + std::to_string(csi_.Param(0) + 2) +
                               std::string(kTerminalParameters));
      }
      break;
    default:  // q, y and the finals a VT100 does not have: nothing
      break;
  }
}

void Vt100Parser::PrivateFinal(std::uint8_t final) {
  switch (final) {
    case 'h':
    case 'l':
      for (int i = 0; i < std::min(std::max(csi_.count, 1), ControlSequence::kMaxParams); ++i) {
        SetPrivateMode(csi_.Param(i), final == 'h');
        // After the switch to the VT52 mode the rest is not the VT100's.
        if (!IsVt100Type(em_.TerminalType())) return;
      }
      break;
    case 'i': PrinterControl(csi_.Param(0), true); break;
    case 'n': PrivateStatusReport(csi_.Param(0)); break;
    default: break;
  }
}

void Vt100Parser::CursorPosition(int line, int column) {
  const ScreenBuffer& screen = em_.Screen();
  int top = 1;
  int bottom = screen.TerminalLines();
  if (modes_.originMode) {
    top = em_.RegionTop();
    bottom = em_.RegionBottom();
  }
  // Addresses count from 1 (0 is 1) and past the screen (or the region) stop at its edge.
  line = std::min(std::max(line, 1) + top - 1, bottom);
  column = std::min(std::max(column, 1), screen.LineColumns(line));
  em_.CursorAddress(column, line);
}

void Vt100Parser::EraseInDisplay(int how) {
  ScreenBuffer& screen = em_.Screen();
  const CellPosition cursor = em_.Cursor();
  const int lines = screen.TerminalLines();
  // Lines erased whole become single lines again.
  auto single = [&screen](int from, int to) {
    for (int line = from; line <= to; ++line) screen.SetLineSize(line, LineSize::Single);
  };
  switch (how) {
    case 0:
      em_.EraseToEndOfScreen();
      single(cursor.column == 1 ? cursor.line : cursor.line + 1, lines);
      break;
    case 1:
      em_.EraseToStartOfScreen();
      single(1, cursor.column >= screen.LineColumns(cursor.line) ? cursor.line : cursor.line - 1);
      break;
    case 2:
      em_.Home();
      em_.EraseToEndOfScreen();
      single(1, lines);
      screen.GotoXY(cursor.column, cursor.line);
      break;
    default:
      break;
  }
}

void Vt100Parser::SetMode(int mode, bool on) {
  // LNM: Return sends CR LF as well (what the menu's check shows).
  if (mode == 20) dec_.returnSendsCrLf = on;
  em_.SetAnsiMode(mode, on);
}

void Vt100Parser::SetPrivateMode(int mode, bool on) {
  EmulationState& st = em_.state;
  switch (mode) {
    case 1: dec_.cursorKeysApplication = on; break;
    case 2:
      // ANSI mode reset: the VT52 mode, which ESC < leaves again.
      if (!on) {
        const int back = em_.Vt220Limited() ? tt::kRequestVt220Limited : em_.TerminalType();
        em_.SelectTerminalType(tt::kVt52);
        dec_.vt52ReturnType = back;
        st.rendition.DisplayOff();
        em_.Session().RefreshStatusLine();
      }
      break;
    case 3: SetColumns(on ? kWideColumns : kNarrowColumns); break;
    case 5: em_.Screen().SetScreenReverse(on); break;
    case 6:
      modes_.originMode = on;
      CursorPosition(1, 1);
      break;
    case 7: modes_.autoWrap = on; break;
    default: break;  // smooth scroll, auto-repeat, interlace and the rest: no effect
  }
}

void Vt100Parser::SetColumns(int columns) {
  em_.HoldDrawingForFrame();
  ScreenBuffer& screen = em_.Screen();
  // The screen is made that wide (its lines stay), so that the buffer is never narrower than
  // the emulation's column count; the user's own screen size stays what it was.
  if (screen.TerminalColumns() != columns) {
    screen.SetHostColumns(columns);
    em_.Session().MarkStatusLine();  // the new screen's status line is drawn again
  }
  modes_.region = {};
  em_.Home();
  em_.EraseToEndOfScreen();
  for (int line = 1; line <= screen.TerminalLines(); ++line) screen.SetLineSize(line, LineSize::Single);
}

void Vt100Parser::PrinterControl(int how, bool privateForm) {
  if (how == 15 && !privateForm) {
    em_.Host().WriteString("\x1b[?10i");
  } else if (how == 5) {
    print_.Start(em_.Print());
  } else if (how == 4) {
    print_.End(em_.Print());
  } else if (how == 0 && !privateForm) {
    em_.Print().PrintScreen();
  }
}

void Vt100Parser::StatusReport(int which) {
  ScreenBuffer& screen = em_.Screen();
  if (which == 5) {
    em_.Host().WriteString("\x1b[0n");
  } else if (which == 6) {
    // In origin mode the line counts from the region's top.
    const int line = screen.WhereY() - (modes_.originMode ? em_.RegionTop() - 1 : 0);
    em_.Host().WriteString("\x1b[" + std::to_string(line) + ";" + std::to_string(screen.WhereX()) +
                           "R");
  }
}

void Vt100Parser::PrivateStatusReport(int which) {
  switch (which) {
    case 15: em_.Host().WriteString("\x1b[?13n"); break;
    case 25: em_.Host().WriteString("\x1b[?20n"); break;
    case 26: em_.Host().WriteString("\x1b[?27;0n"); break;
    default: break;
  }
}

void Vt100Parser::SetScrollingRegion() {
  const int lines = em_.Screen().TerminalLines();
  const int top = std::max(csi_.Param(0), 1);
  int bottom = csi_.Param(1);
  if (bottom < 1 || bottom > lines) bottom = lines;
  // A region needs two lines at least; anything else is ignored.
  if (top >= bottom) return;
  modes_.region = {top, bottom};
  CursorPosition(1, 1);
}

// ---------------------------------------------------------------- cursor save, resets

void Vt100Parser::SaveCursor() {
  em_.SaveCursor();
  modes_.saved = {modes_.sets, modes_.originMode, em_.Screen().CurrentColour(),
                  em_.Screen().WrapPending()};
}

void Vt100Parser::RestoreCursor() {
  em_.RestoreCursor();
  modes_.sets = modes_.saved.sets;
  ApplyCharacterSet();
  modes_.originMode = modes_.saved.originMode;
  if (Colours()) em_.Screen().SetCurrentColour(modes_.saved.colour);
  // A cursor saved on the last column with the wrap pending wraps with the next character.
  if (modes_.saved.wrapPending) em_.Screen().SetWrapPending();
}

void Vt100Parser::ResetModes() {
  modes_ = Vt100Modes{};
  EmulationState& st = em_.state;
  st.insertMode = false;
  st.rendition = Rendition{};
  st.savedCursor = SavedCursor{};
  ApplyCharacterSet();
  dec_.cursorKeysApplication = false;
  dec_.keypadApplication = false;
}

void Vt100Parser::SoftReset() {
  // DECSTR: the modes and renditions back to their start, nothing cleared, the cursor kept.
  ResetModes();
  EmulationState& st = em_.state;
  if (st.keyboardLocked) {
    em_.UnlockKeyboard();
    em_.Session().MarkStatusLine();
  }
  if (Colours()) DefaultColours();
}

void Vt100Parser::FullReset() {
  // RIS: as at power-on, the screen at the user's own width.
  ScreenBuffer& screen = em_.Screen();
  if (screen.TerminalColumns() != screen.UserColumns()) screen.SetHostColumns(screen.UserColumns());
  ResetModes();
  screen.SetScreenReverse(false);
  em_.FullReset();
  for (int line = 1; line <= screen.TerminalLines(); ++line) screen.SetLineSize(line, LineSize::Single);
}

// ---------------------------------------------------------------- rendition and colours

bool Vt100Parser::TakeDisplayRendition(int p) {
  if (p >= static_cast<int>(kDisplayRenditions.size())) return false;
  Rendition& r = em_.state.rendition;
  const DisplayRendition change = kDisplayRenditions[static_cast<std::size_t>(p)];
  r.display = static_cast<std::uint8_t>((r.display & ~change.clear) | change.set);
  // The character set stays after 0; type 11 also takes its default colours again.
  if (p == 0 && Colours()) DefaultColours();
  return true;
}

void Vt100Parser::SelectRendition() {
  // One display flag or 0 (or none, which is 0) is what hosts send all the time.
  if (csi_.count <= 1 && TakeDisplayRendition(csi_.Param(0))) return;
  const bool colours = Colours();
  const int count = std::min(std::max(csi_.count, 1), ControlSequence::kMaxParams);
  for (int i = 0; i < count; ++i) {
    const int p = csi_.Param(i);
    if (TakeDisplayRendition(p)) continue;
    switch (p) {
      case 39:
        if (colours) SetColourByte(true, 0);
        break;
      case 49:
        if (colours) SetColourByte(false, 0);
        break;
      case 38:
      case 48: {
        // Extended colours: "5;n" or "2;r;g;b" belong to them and are no renditions.
        const int kind = csi_.Param(i + 1);
        if (kind == 5) {
          const int index = csi_.Param(i + 2);
          if (colours && index < 16) TableColour(p == 38, index % 8);
          i += 2;
        } else if (kind == 2) {
          i += 4;
        }
        break;
      }
      default:
        if (!colours) break;
        if (p >= 30 && p <= 37) {
          TableColour(true, p - 30);
        } else if (p >= 40 && p <= 47) {
          TableColour(false, p - 40);
        } else if (p >= 90 && p <= 97) {
          TableColour(true, p - 90);
        } else if (p >= 100 && p <= 107) {
          TableColour(false, p - 100);
        }
        break;
    }
  }
}

void Vt100Parser::SetColourByte(bool foreground, int slot) {
  ScreenBuffer& screen = em_.Screen();
  const auto colour = screen.CurrentColour();
  const auto byte = static_cast<std::uint16_t>(slot & 0x7F);
  screen.SetCurrentColour(foreground ? static_cast<std::uint16_t>((colour & 0x00FF) | (byte << 8))
                                     : static_cast<std::uint16_t>((colour & 0xFF00) | byte));
}

void Vt100Parser::TableColour(bool foreground, int index) {
  if (index < 0 || index > 7) return;
  SetColourByte(foreground, em_.Colours().FindOrAddColour(kTableColours[static_cast<std::size_t>(index)]));
}

void Vt100Parser::PaletteColour(bool foreground, int number) {
  if (number < 0 || number > kPaletteWindowBackground || number == kPaletteNone) return;
  int slot = 0;  // the default text or background colour
  if (number == kPaletteWindowBackground) {
    slot = em_.Colours().BaseSlot(ColourSlots::kWindowBackground);
  } else if (number > 0) {
    slot = em_.Colours().FindOrAddColour(kPalette[static_cast<std::size_t>(number)]);
  }
  SetColourByte(foreground, slot);
}

}  // namespace zel
