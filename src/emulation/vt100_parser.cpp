#include "emulation/vt100_parser.h"

#include <algorithm>
#include <array>
#include <string>

#include "emulation/emulation.h"
#include "platform/geometry.h"
#include "terminal/colour_slots.h"
#include "terminal/screen_buffer.h"

namespace zel {
namespace tt = terminal_types;
namespace {

constexpr std::uint8_t kBel = 0x07;
constexpr std::uint8_t kBs = 0x08;
constexpr std::uint8_t kHt = 0x09;
constexpr std::uint8_t kLf = 0x0A;
constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kSo = 0x0E;
constexpr std::uint8_t kSi = 0x0F;
constexpr std::uint8_t kCan = 0x18;
constexpr std::uint8_t kSub = 0x1A;
constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kDel = 0x7F;
constexpr int kMaxCsiLength = 10;
constexpr int kMaxDigits = 8;
constexpr int kWideColumns = 132;
// Repeated moves beyond any screen extent change nothing more; the count is bounded so that
// a huge count costs no time.
constexpr int kMaxRepeat = ScreenBuffer::kMaxColumns;

constexpr std::string_view kDeviceAttributes = "\x1b[?1;0c";

constexpr std::array<bool, 256> MakeCsiFinals() {
  std::array<bool, 256> finals{};
  for (const char c : std::string_view("ABCDHftJKLMX@abcghlimnpqyr")) {
    finals[static_cast<unsigned char>(c)] = true;
  }
  return finals;
}
constexpr std::array<bool, 256> kCsiFinal = MakeCsiFinals();

// What a byte does inside a CSI sequence taken whole: CAN, SUB and ESC end it, NUL is skipped;
// those take the byte-by-byte way.
enum class CsiByte : std::uint8_t { Parameter, Final, ByteByByte };
constexpr std::array<CsiByte, 256> MakeCsiBytes() {
  std::array<CsiByte, 256> kinds{};
  for (int b = 0; b < 256; ++b) {
    kinds[static_cast<std::size_t>(b)] = kCsiFinal[static_cast<std::size_t>(b)] ? CsiByte::Final
                                                                                  : CsiByte::Parameter;
  }
  for (const std::uint8_t b : {std::uint8_t{0}, kCan, kSub, kEsc}) kinds[b] = CsiByte::ByteByByte;
  return kinds;
}
constexpr std::array<CsiByte, 256> kCsiBytes = MakeCsiBytes();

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
constexpr int kPaletteWindowBackground = 17;

}  // namespace

void Vt100Parser::ParseOtherByte(std::uint8_t raw, std::uint8_t shown) {
  if (transparentPrint_) {
    TransparentByte(raw);
    return;
  }
  const EmulationState& st = em_.state;
  if (st.sequenceActive) {
    SequenceByte(raw);
  } else if (st.escapeSeen) {
    EscapeByte(raw);
  } else if (shown < 0x20 || raw == kDel) {
    ControlByte(raw, shown);
  } else {
    em_.TakePrintable(shown, Emulation::Margin::PastLastColumn);
  }
}

std::size_t Vt100Parser::ParseMany(const std::uint8_t* raw, const std::uint8_t* shown,
                                   std::size_t count) {
  const EmulationState& st = em_.state;
  const int type = em_.TerminalType();
  std::size_t done = 0;
  while (done < count && !transparentPrint_ && !st.sequenceActive && !st.escapeSeen) {
    const bool control = shown[done] < 0x20 || raw[done] == kDel;
    std::size_t taken = control ? 0
                                : em_.TakePrintableRun(raw + done, shown + done, count - done,
                                                       Emulation::Margin::PastLastColumn, true);
    if (taken == 0) taken = TakeWholeCsi(raw + done, shown + done, count - done);
    if (taken == 0) break;
    done += taken;
    if (em_.TerminalType() != type || em_.lineInput.active || em_.actionPending) break;
  }
  return done;
}

std::size_t Vt100Parser::TakeWholeCsi(const std::uint8_t* raw, const std::uint8_t* shown,
                                      std::size_t count) {
  // The ESC must be one that acts as a control byte (the receive table may show it as text).
  if (count < 3 || raw[0] != kEsc || shown[0] >= 0x20 || raw[1] != '[') return 0;
  // Byte by byte, each parameter byte is collected up to ten bytes and a final byte ends the
  // sequence; CAN, SUB, ESC and NUL take the byte-by-byte way.
  const std::size_t limit = std::min(count, static_cast<std::size_t>(kMaxCsiLength) + 2);
  std::size_t length = 2;
  CsiByte kind = CsiByte::ByteByByte;
  while (length < limit) {
    kind = kCsiBytes[raw[length++]];
    if (kind != CsiByte::Parameter) break;
  }
  if (kind != CsiByte::Final) return 0;
  EmulationState& st = em_.state;
  const CellPosition before = em_.BeginControl();  // what the ESC does first
  st.sequenceParams.fill(0);
  const std::size_t parameters = length - 3;
  std::copy_n(raw + 2, parameters, st.sequenceParams.begin());
  st.sequenceIntro = '[';
  st.sequenceLength = static_cast<int>(parameters + 1);
  st.sequenceRemaining = 0;
  st.sequenceActive = false;
  st.escapeSeen = false;
  em_.escapeFromLine = true;
  CsiFinal(raw[length - 1]);
  em_.EndControl(before);
  return length;
}

void Vt100Parser::DefaultColours() { em_.Screen().SetCurrentColour(0); }

// ---------------------------------------------------------------- transparent printing

void Vt100Parser::TransparentByte(std::uint8_t raw) {
  printBuffer_.push_back(static_cast<char>(raw));
  for (const std::string_view end : {std::string_view("\x1b[4i"), std::string_view("\x1b[?4i")}) {
    if (printBuffer_.ends_with(end)) {
      printBuffer_.resize(printBuffer_.size() - end.size());
      EndTransparentPrint();
      return;
    }
  }
  if (printBuffer_.size() > kPrintPieceLimit) {
    const std::size_t piece = printBuffer_.size() - kPrintCarry;
    em_.Print().PrintLine(std::string_view(printBuffer_).substr(0, piece));
    printBuffer_.erase(0, piece);
  }
}

void Vt100Parser::FlushPrintBuffer() {
  if (printBuffer_.empty()) return;
  em_.Print().PrintLine(printBuffer_);
  printBuffer_.clear();
}

void Vt100Parser::EndTransparentPrint() {
  if (!printBuffer_.empty()) em_.Print().PrintLine(printBuffer_);
  printBuffer_.clear();
  transparentPrint_ = false;
  em_.Print().StopHostPrint();
}

// ---------------------------------------------------------------- sequences

void Vt100Parser::SequenceByte(std::uint8_t raw) {
  EmulationState& st = em_.state;
  if (st.sequenceLength < 0 || st.sequenceLength >= EmulationState::kParamBytes) {
    st.AbandonSequence();
    return;
  }
  st.sequenceParams[static_cast<std::size_t>(st.sequenceLength)] = raw;
  if (raw == kCan || raw == kSub) {
    st.AbandonSequence();
    return;
  }
  if (raw == kEsc) {
    st.AbandonSequence();
    st.escapeSeen = true;
    return;
  }
  ++st.sequenceLength;
  if (--st.sequenceRemaining >= 1) return;
  // A CSI parameter byte only extends the collection; nothing acts, so nothing moves.
  if (st.sequenceIntro == '[' && !kCsiFinal[raw]) {
    st.escapeSeen = false;
    if (st.sequenceLength < kMaxCsiLength) {
      st.sequenceRemaining = 1;  // collecting goes on up to 10 bytes
    } else {
      st.sequenceActive = false;
    }
    return;
  }
  st.sequenceActive = false;
  st.escapeSeen = false;
  const CellPosition before = em_.Cursor();
  switch (st.sequenceIntro) {
    case '(':
    case ')':
      Designate(st.sequenceIntro, raw);
      break;
    case '[':
      CompleteCsi();
      break;
    default:  // "#" and anything else: nothing
      break;
  }
  em_.EndControl(before);
}

// The final byte ends the parameter text.
void Vt100Parser::CompleteCsi() {
  EmulationState& st = em_.state;
  auto& last = st.sequenceParams[static_cast<std::size_t>(st.sequenceLength - 1)];
  const std::uint8_t final = last;
  last = 0;
  CsiFinal(final);
}

void Vt100Parser::EscapeByte(std::uint8_t raw) {
  EmulationState& st = em_.state;
  const CellPosition before = em_.BeginControl();
  switch (raw) {
    case '%': em_.MarkAction(); break;
    case 'D': em_.LineFeed(); break;
    case 'E':
      em_.CarriageReturn();
      em_.LineFeed();
      break;
    case 'H': em_.SetTabStop(); break;
    case 'M': em_.ReverseLineFeed(); break;
    case 'c': em_.FullReset(); break;
    case '7': em_.SaveCursor(); break;
    case '8': em_.RestoreCursor(); break;
    case '=': st.keypadApplication = true; break;
    case '>': st.keypadApplication = false; break;
    case 'Z': em_.Host().WriteString(kDeviceAttributes); break;
    case '[':
    case '#':
    case '(':
    case ')':
      st.StartCollecting(raw, 1);
      break;
    default:  // q, /, \ and the rest: nothing
      break;
  }
  st.escapeSeen = false;
  em_.EndControl(before);
}

void Vt100Parser::ControlByte(std::uint8_t raw, std::uint8_t shown) {
  EmulationState& st = em_.state;
  Rendition& r = st.rendition;
  const CellPosition before = em_.BeginControl();
  switch (raw) {
    case kBel: em_.Beep(); break;
    case kBs: em_.CursorLeft(); break;
    case kHt: em_.Tab(); break;
    case kSo:
      r.shiftedToG1 = true;
      r.graphics = r.g1Graphics;
      break;
    case kSi:
      r.shiftedToG1 = false;
      r.graphics = r.g0Graphics;
      break;
    case kCr:
      em_.CarriageReturn();
      if (st.newLineMode) em_.LineFeed();
      break;
    case kLf:
      if (!st.newLineMode) em_.LineFeed();
      break;
    case kEsc: st.escapeSeen = true; break;
    default:
      // A byte the receive table turned into a control byte is shown as it is.
      if (raw >= 0x1F && shown < 0x20) em_.WriteWithRendition(std::string(1, static_cast<char>(shown)));
      break;
  }
  em_.EndControl(before);
}

void Vt100Parser::Designate(std::uint8_t set, std::uint8_t choice) {
  Rendition& r = em_.state.rendition;
  const bool graphics = choice == '0' || choice == '2';
  if (set == '(') {
    r.g0Graphics = graphics;
    if (!r.shiftedToG1) r.graphics = graphics;
  } else {
    r.g1Graphics = graphics;
    if (r.shiftedToG1) r.graphics = graphics;
  }
}

// ---------------------------------------------------------------- CSI

std::string_view Vt100Parser::ParamText() const {
  const auto& params = em_.state.sequenceParams;
  const auto* begin = reinterpret_cast<const char*>(params.data());
  std::size_t length = 0;
  while (length < params.size() && params[length] != 0) ++length;
  return {begin, length};
}

int Vt100Parser::Param(int index) const {
  const std::string_view text = ParamText();
  std::size_t pos = 0;
  for (int i = 0; i < index; ++i) {
    pos = text.find(';', pos);
    if (pos == std::string_view::npos) return 0;
    ++pos;
  }
  int value = 0;
  for (int digits = 0; pos < text.size() && digits < kMaxDigits; ++pos, ++digits) {
    const char c = text[pos];
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return value;
}

void Vt100Parser::CsiFinal(std::uint8_t final) {
  ScreenBuffer& screen = em_.Screen();
  const std::string_view params = ParamText();
  const char first = params.empty() ? '0' : params[0];
  const auto count = [this] { return std::min(std::max(Param(0), 1), kMaxRepeat); };
  switch (final) {
    case 'A': for (int i = count(); i > 0; --i) em_.CursorUp(); break;
    case 'B': for (int i = count(); i > 0; --i) em_.CursorDown(); break;
    case 'C': for (int i = count(); i > 0; --i) em_.CursorRight(); break;
    case 'D': for (int i = count(); i > 0; --i) em_.CursorLeft(); break;
    case 'H':
    case 'f':
    case 't': {
      int line = Param(0);
      int column = Param(1);
      // Out-of-range values go to 1, not to the nearest edge.
      if (line < 1 || line > screen.TerminalLines()) line = 1;
      if (column < 1 || column > screen.TerminalColumns()) column = 1;
      em_.CursorAddress(column, line);
      break;
    }
    case 'J':
      if (first == '0') {
        em_.EraseToEndOfScreen();
      } else if (first == '1') {
        em_.EraseToStartOfScreen();
      } else if (first == '2') {
        const CellPosition cursor = em_.Cursor();
        em_.Home();
        em_.EraseToEndOfScreen();
        screen.GotoXY(cursor.column, cursor.line);
      }
      break;
    case 'K':
      if (first == '0') {
        em_.EraseToEndOfLine();
      } else if (first == '1') {
        em_.EraseToStartOfLine();
      } else if (first == '2') {
        const CellPosition cursor = em_.Cursor();
        screen.GotoXY(1, cursor.line);
        em_.EraseToEndOfLine();
        screen.GotoXY(cursor.column, cursor.line);
      }
      break;
    case 'L': em_.InsertLines(count()); break;
    case 'M': em_.DeleteLines(count()); break;
    case 'a':
    case 'b':
      if (em_.TerminalType() == tt::kVt100Colour) PaletteColour(final == 'a', Param(0));
      break;
    case 'c': em_.Host().WriteString(kDeviceAttributes); break;
    case 'g':
      if (first == '0') {
        em_.ClearTabStop();
      } else if (first == '3') {
        em_.ClearAllTabStops();
      }
      break;
    case 'h':
    case 'l':
      SetMode(params, final == 'h');
      break;
    case 'i': PrinterControl(params); break;
    case 'm': SelectRendition(params); break;
    case 'n': StatusReport(params); break;
    case 'p': em_.FullReset(); break;
    case 'r': SetScrollingRegion(); break;
    default:  // X, @, q, y: nothing
      break;
  }
}

void Vt100Parser::SetScrollingRegion() {
  ScreenBuffer& screen = em_.Screen();
  const int lines = screen.TerminalLines();
  int top = Param(0);
  if (top < 1 || top > lines) top = 1;
  int bottom = Param(1);
  if (bottom < 1 || bottom > lines || bottom < top) bottom = lines;
  em_.state.scrollTop = top;
  em_.state.scrollBottom = bottom;
  screen.GotoXY(1, 1);
}

void Vt100Parser::SetMode(std::string_view params, bool on) {
  EmulationState& st = em_.state;
  ScreenBuffer& screen = em_.Screen();
  // The whole parameter text is compared: combined parameters match nothing.
  if (params == "2") {
    if (on) {
      st.keyboardLocked = true;
    } else {
      em_.UnlockKeyboard();
    }
    em_.Session().MarkStatusLine();
  } else if (params == "4") {
    st.insertMode = on;
  } else if (params == "20") {
    st.newLineMode = on;
    st.returnSendsCrLf = on;
    em_.Session().RefreshMenuChecks();
  } else if (params == "?1") {
    st.cursorKeysApplication = on;
  } else if (params == "?2") {
    em_.SelectTerminalType(tt::kVt52);
    st.rendition.DisplayOff();
    em_.Session().RefreshStatusLine();
  } else if (params == "?3") {
    if (on) {
      if (screen.TerminalColumns() == kWideColumns) return;
      // 132 columns: the screen is widened to match (its lines stay), so that the buffer is
      // never narrower than the emulation's column count.
      screen.SetBufferSize(screen.TerminalLines(), kWideColumns);
    }
    em_.Home();
    em_.EraseToEndOfScreen();
  }
  // ?7 is accepted and has no effect.
}

void Vt100Parser::PrinterControl(std::string_view params) {
  if (params == "15") {
    em_.Host().WriteString("\x1b[?10i");
  } else if (params == "5" || params == "?5") {
    transparentPrint_ = true;
    printBuffer_.clear();
    em_.Print().StartHostPrint();
  } else if (params == "4" || params == "?4") {
    EndTransparentPrint();
  } else if (params == "0") {
    em_.Print().PrintScreen();
  }
}

void Vt100Parser::StatusReport(std::string_view params) {
  ScreenBuffer& screen = em_.Screen();
  const char first = params.empty() ? '0' : params[0];
  if (first == '5') {
    em_.Host().WriteString("\x1b[0n");
  } else if (first == '6') {
    em_.Host().WriteString("\x1b[" + std::to_string(screen.WhereY()) + ";" +
                           std::to_string(screen.WhereX()) + "R");
  } else if (first == '?') {
    const std::string_view which = params.substr(1, 2);
    if (which == "15") {
      em_.Host().WriteString("\x1b[?13n");
    } else if (which == "25") {
      em_.Host().WriteString("\x1b[?20n");
    } else if (which == "26") {
      em_.Host().WriteString("\x1b[?27;0n");
    }
  }
}

// ---------------------------------------------------------------- rendition and colours

void Vt100Parser::SelectRendition(std::string_view params) {
  if (params.empty()) params = "0";
  Rendition& r = em_.state.rendition;
  const bool colours = em_.TerminalType() == tt::kVt100Colour;
  const std::size_t size = params.size();
  for (std::size_t i = 0; i < size; ++i) {
    const bool hasNext = i + 1 < size;
    switch (params[i]) {
      case '0': r.DisplayOff(); break;
      case '1': r.bold = true; break;
      case '2':
        if (!hasNext) break;
        switch (params[++i]) {
          case '2': r.bold = false; break;
          case '4': r.underline = false; break;
          case '5': r.blink = false; break;
          case '7': r.reverse = false; break;
          default: break;
        }
        break;
      case '3':
        if (!hasNext) break;
        ++i;
        if (colours) TableColour(true, static_cast<std::uint8_t>(params[i]));
        break;
      case '4':
        if (!colours) {
          r.underline = true;
        } else if (hasNext) {
          TableColour(false, static_cast<std::uint8_t>(params[++i]));
        }
        break;
      case '5': r.blink = true; break;
      case '7': r.reverse = true; break;
      case '8': r.invisible = true; break;
      case ';':
        if (i == 0) r.DisplayOff();
        break;
      default: break;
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

void Vt100Parser::TableColour(bool foreground, std::uint8_t digit) {
  if (digit < '0' || digit > '7') return;
  SetColourByte(foreground, em_.Colours().FindOrAddColour(kTableColours[digit - '0']));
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
