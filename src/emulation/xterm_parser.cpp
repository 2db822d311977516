#include "emulation/xterm_parser.h"

#include <algorithm>
#include <array>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "emulation/control_bytes.h"
#include "platform/windows1252.h"
#include "terminal/colour_slots.h"

namespace zel {
namespace {

using namespace control_bytes;
namespace uc = unicode_cells;

// Repeated moves beyond any screen extent change nothing more.
constexpr int kMaxRepeat = ScreenBuffer::kMaxColumns;
// The code points one piece of text is decoded into before it is written.
constexpr std::size_t kDecodeRun = 512;

// The primary attributes xterm gives as a VT420 (132 columns, printer, selective erase,
// national sets, technical characters, windowing, ANSI colour), without the horizontal
// scrolling and rectangular editing this terminal does not do; the secondary ones name xterm
// and its patch level, by which programs know what it does.
constexpr std::string_view kPrimaryAttributes = "\x1b[?64;1;2;6;9;15;18;22c";
constexpr std::string_view kSecondaryAttributes = "\x1b[>41;379;0c";
constexpr std::string_view kTerminalParameters = ";1;1;128;128;1;0x";

// The DEC special graphics set for the bytes 0x5F..0x7E, as Unicode.
constexpr std::array<char32_t, 32> kDecGraphics = {
    0x00A0, 0x25C6, 0x2592, 0x2409, 0x240C, 0x240D, 0x240A, 0x00B0, 0x00B1, 0x2424, 0x240B,
    0x2518, 0x2510, 0x250C, 0x2514, 0x253C, 0x23BA, 0x23BB, 0x2500, 0x23BC, 0x23BD, 0x251C,
    0x2524, 0x2534, 0x252C, 0x2502, 0x2264, 0x2265, 0x03C0, 0x2260, 0x00A3, 0x00B7};

// How many of the first count bytes are printable ASCII (0x20..0x7E).
std::size_t AsciiTextRun(const std::uint8_t* bytes, std::size_t count) {
  std::size_t length = 0;
#if defined(__SSE2__)
  const __m128i below = _mm_set1_epi8(0x1F);
  const __m128i del = _mm_set1_epi8(0x7F);
  while (length + 16 <= count) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + length));
    // Signed: 0x20..0x7F are above 0x1F, the bytes from 0x80 on are negative.
    const __m128i text = _mm_andnot_si128(_mm_cmpeq_epi8(v, del), _mm_cmpgt_epi8(v, below));
    const unsigned stops = ~static_cast<unsigned>(_mm_movemask_epi8(text)) & 0xFFFFu;
    if (stops != 0) return length + static_cast<std::size_t>(__builtin_ctz(stops));
    length += 16;
  }
#endif
  while (length < count && bytes[length] >= 0x20 && bytes[length] < 0x7F) ++length;
  return length;
}

bool IsFinal(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }
bool IsIntermediate(std::uint8_t b) { return b >= 0x20 && b <= 0x2F; }

// A code point that is a C1 control: never shown.
bool IsC1(char32_t c) { return c >= 0x80 && c < 0xA0; }

}  // namespace

// ---------------------------------------------------------------- bytes

void XtermParser::ParseByte(std::uint8_t raw, std::uint8_t) {
  if (print_.Active()) [[unlikely]] {
    print_.Take(raw, em_.Print());
    return;
  }
  if (state_ == State::Ground) {
    if (raw >= 0x20 && raw != kDel) {
      TextByte(raw);
      return;
    }
    if (utf8Need_ != 0) {
      // A control byte ends a character begun: what came of it shows as U+FFFD.
      utf8Need_ = 0;
      utf8Code_ = 0;
      Character(uc::kReplacement);
    }
    ControlByte(raw);
    return;
  }
  switch (state_) {
    case State::OscString: OscByte(raw); return;
    case State::DcsString: StringByte(raw); return;
    case State::StringEscape:
      // ESC \ ends the string; any other byte ends it too and begins the escape it makes.
      if (raw == '\\') {
        if (stringState_ == State::OscString) OscDispatch();
        state_ = State::Ground;
      } else {
        if (stringState_ == State::OscString) OscDispatch();
        StartSequence(State::Escape);
        EscapeByte(raw);
      }
      return;
    default: break;
  }
  if (raw == kCan || raw == kSub) {
    state_ = State::Ground;
    return;
  }
  if (raw == kEsc) {
    StartSequence(State::Escape);
    return;
  }
  if (raw < 0x20) {
    // Controls inside a sequence act where they are.
    ControlByte(raw);
    return;
  }
  if (state_ == State::Escape || state_ == State::EscapeIntermediate) {
    EscapeByte(raw);
  } else {
    CsiByte(raw);
  }
}

[[gnu::flatten]] std::size_t XtermParser::ParseMany(const std::uint8_t* raw,
                                                    const std::uint8_t* shown, std::size_t count) {
  const int type = em_.TerminalType();
  std::size_t done = 0;
  while (done < count) {
    std::size_t taken = 0;
    if (state_ == State::Ground && utf8Need_ == 0 && !print_.Active() &&
        !em_.state.statusWriteMode) {
      const std::uint8_t b = raw[done];
      if (b >= 0x20 && b < 0x7F) {
        taken = TakeAscii(raw + done, count - done);
      } else if (b >= 0x80) {
        taken = TakeUtf8(raw + done, count - done);
      } else if (b == kEsc) {
        taken = TakeWholeCsi(raw + done, count - done);
      }
    }
    if (taken == 0) {
      const std::uint8_t byte = raw[done];
      if (byte != 0) {
        if (byte == kEsc) em_.escapeFromLine = true;
        ParseByte(byte, shown[done]);
      }
      taken = 1;
    }
    done += taken;
    if (em_.TerminalType() != type || em_.lineInput.active || em_.actionPending) break;
  }
  return done;
}

// ---------------------------------------------------------------- text

std::size_t XtermParser::TakeAscii(const std::uint8_t* raw, std::size_t count) {
  const std::size_t length = AsciiTextRun(raw, count);
  WriteAscii(raw, length);
  return length;
}

std::size_t XtermParser::TakeUtf8(const std::uint8_t* raw, std::size_t count) {
  std::array<char32_t, kDecodeRun> codes;
  std::size_t n = 0;
  std::size_t i = 0;
  while (i < count && n < kDecodeRun) {
    const std::uint8_t b = raw[i];
    if (b < 0x80) {
      if (b < 0x20 || b == kDel) break;
      codes[n++] = b;
      ++i;
      continue;
    }
    // A whole sequence in the run, checked as the byte-by-byte decoder checks it.
    std::uint32_t need;
    std::uint32_t code;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1;
      code = b & 0x1Fu;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2;
      code = b & 0x0Fu;
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3;
      code = b & 0x07u;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    } else {
      codes[n++] = uc::kReplacement;
      ++i;
      continue;
    }
    if (i + need >= count) break;  // the sequence goes on beyond the run: byte by byte
    // A NUL never reaches the parser, not even inside a character: byte by byte too.
    if (std::find(raw + i + 1, raw + i + need + 1, std::uint8_t{0}) != raw + i + need + 1) break;
    std::size_t j = 1;
    for (; j <= need; ++j) {
      const std::uint8_t c = raw[i + j];
      if (c < low || c > high) break;
      code = code << 6 | (c & 0x3Fu);
      low = 0x80;
      high = 0xBF;
    }
    if (j <= need) {
      // A maximal part of a sequence is one U+FFFD; the byte that broke it is read afresh.
      codes[n++] = uc::kReplacement;
      i += j;
      continue;
    }
    if (!IsC1(code)) codes[n++] = code;
    i += need + 1;
  }
  if (i == 0) return 0;
  WriteCharacters(codes.data(), n);
  return i;
}

void XtermParser::TextByte(std::uint8_t byte) {
  if (utf8Need_ == 0) {
    if (byte < 0x80) {
      Character(byte);
      return;
    }
    utf8Low_ = 0x80;
    utf8High_ = 0xBF;
    if (byte >= 0xC2 && byte <= 0xDF) {
      utf8Need_ = 1;
      utf8Code_ = byte & 0x1Fu;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      utf8Need_ = 2;
      utf8Code_ = byte & 0x0Fu;
      if (byte == 0xE0) utf8Low_ = 0xA0;
      if (byte == 0xED) utf8High_ = 0x9F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      utf8Need_ = 3;
      utf8Code_ = byte & 0x07u;
      if (byte == 0xF0) utf8Low_ = 0x90;
      if (byte == 0xF4) utf8High_ = 0x8F;
    } else {
      Character(uc::kReplacement);
    }
    return;
  }
  if (byte >= utf8Low_ && byte <= utf8High_) {
    utf8Code_ = utf8Code_ << 6 | (byte & 0x3Fu);
    utf8Low_ = 0x80;
    utf8High_ = 0xBF;
    if (--utf8Need_ == 0) {
      const char32_t code = utf8Code_;
      utf8Code_ = 0;
      if (!IsC1(code)) Character(code);
    }
    return;
  }
  // The sequence broke off: what came of it is one U+FFFD, and this byte begins afresh.
  utf8Need_ = 0;
  utf8Code_ = 0;
  Character(uc::kReplacement);
  TextByte(byte);
}

void XtermParser::Character(char32_t c) {
  if (em_.state.statusWriteMode) {
    const int byte = UnicodeToWindows1252(c);
    em_.WriteStatusByte(static_cast<std::uint8_t>(byte >= 0x20 ? byte : '?'));
    return;
  }
  if (c < 0x80) {
    const auto byte = static_cast<std::uint8_t>(c);
    WriteAscii(&byte, 1);
  } else {
    WriteCharacters(&c, 1);
  }
}

char32_t XtermParser::Designated(std::uint8_t byte) const {
  switch (modes_.InUse()) {
    case XtermModes::Charset::DecGraphics:
      if (byte >= 0x5F && byte <= 0x7E) return kDecGraphics[static_cast<std::size_t>(byte - 0x5F)];
      break;
    case XtermModes::Charset::Uk:
      if (byte == '#') return 0x00A3;
      break;
    case XtermModes::Charset::Ascii: break;
  }
  return byte;
}

void XtermParser::SetWritingPen() {
  ScreenBuffer& screen = em_.Screen();
  screen.SetCurrentAttr(static_cast<std::uint8_t>(em_.state.rendition.display & ~Rendition::kGraphics));
  screen.SetCurrentPen(pen_);
  screen.SetCurrentStyle(style_);
}

void XtermParser::WrapIfPending() {
  ScreenBuffer& screen = em_.Screen();
  if (!screen.WrapPending() || !modes_.autoWrap) return;
  // The line goes on at the next: a selection takes the two as one.
  screen.SetLineWraps(screen.WhereY(), true);
  em_.FlushAll();
  em_.WrapToNextLine();
}

void XtermParser::WriteAscii(const std::uint8_t* bytes, std::size_t count) {
  if (count == 0) return;
  if (modes_.InUse() != XtermModes::Charset::Ascii) [[unlikely]] {
    std::array<char32_t, kDecodeRun> codes;
    while (count > 0) {
      const std::size_t n = std::min(count, kDecodeRun);
      for (std::size_t i = 0; i < n; ++i) codes[i] = Designated(bytes[i]);
      WriteCharacters(codes.data(), n);
      bytes += n;
      count -= n;
    }
    return;
  }
  ScreenBuffer& screen = em_.Screen();
  SetWritingPen();
  em_.MarkOutput();
  while (count > 0) {
    WrapIfPending();
    const int room = std::max(screen.LineColumns(screen.WhereY()) - screen.WhereX() + 1, 1);
    // Without autowrap the rest writes over the last column.
    const std::size_t take = modes_.autoWrap ? std::min(count, static_cast<std::size_t>(room)) : count;
    if (em_.state.insertMode) [[unlikely]] {
      screen.InsertCells(static_cast<int>(std::min(take, static_cast<std::size_t>(room))));
    }
    screen.WriteAsciiInLine(bytes, static_cast<int>(take));
    em_.TakeWrittenText({reinterpret_cast<const char*>(bytes), take});
    last_ = bytes[take - 1];
    bytes += take;
    count -= take;
  }
}

void XtermParser::PutCells(const char32_t* cells, int count) {
  if (count <= 0) return;
  ScreenBuffer& screen = em_.Screen();
  if (em_.state.insertMode) [[unlikely]] screen.InsertCells(count);
  screen.WriteCellsInLine(cells, count);
  LogText(cells, static_cast<std::size_t>(count));
}

void XtermParser::LogText(const char32_t* codes, std::size_t count) {
  std::array<char, kDecodeRun * 4> text;
  std::size_t length = 0;
  for (std::size_t i = 0; i < count && length + 4 <= text.size(); ++i) {
    const char32_t c = codes[i];
    if (c == uc::kWideTail) continue;
    if (c < 0x80) {
      text[length++] = static_cast<char>(c);
    } else if (c < 0x800) {
      text[length++] = static_cast<char>(0xC0 | (c >> 6));
      text[length++] = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      text[length++] = static_cast<char>(0xE0 | (c >> 12));
      text[length++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      text[length++] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      text[length++] = static_cast<char>(0xF0 | (c >> 18));
      text[length++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      text[length++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      text[length++] = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  em_.TakeWrittenText({text.data(), length});
}

void XtermParser::WriteCharacters(const char32_t* codes, std::size_t count) {
  if (count == 0) return;
  ScreenBuffer& screen = em_.Screen();
  SetWritingPen();
  em_.MarkOutput();
  std::array<char32_t, ScreenBuffer::kMaxColumns> cells;
  int n = 0;
  int column = 0;  // where cells[n] goes
  int lineColumns = 0;
  auto flush = [&] {
    PutCells(cells.data(), n);
    n = 0;
  };
  auto begin = [&] {
    WrapIfPending();
    column = screen.WrapPending() ? screen.WhereX() : screen.WhereX();
    lineColumns = screen.LineColumns(screen.WhereY());
  };
  bool begun = false;
  for (std::size_t i = 0; i < count; ++i) {
    const char32_t c = codes[i];
    const int width = uc::CharacterWidth(c);
    if (width == 0) {
      // A combining mark joins the character before it (the cursor's own with the wrap
      // pending); at the start of a line there is none.
      flush();
      begun = false;
      const int at = screen.WrapPending() ? screen.WhereX() : screen.WhereX() - 1;
      if (at >= 1) screen.JoinMark(at, screen.WhereY(), c);
      continue;
    }
    if (!begun) {
      begin();
      begun = true;
    }
    if (column + width - 1 > lineColumns) {
      // No room left on the line for this character.
      flush();
      if (modes_.autoWrap) {
        if (width == 2 && column <= lineColumns) {
          // A wide character never splits: the last column stays as it is.
          screen.SetLineWraps(screen.WhereY(), true);
          em_.FlushAll();
          em_.WrapToNextLine();
        } else {
          WrapIfPending();
        }
        column = screen.WhereX();
        lineColumns = screen.LineColumns(screen.WhereY());
      } else {
        // Without autowrap the last cells are written over.
        const int at = std::max(lineColumns - width + 1, 1);
        screen.GotoXY(at, screen.WhereY());
        column = at;
      }
      if (column + width - 1 > lineColumns) continue;  // a wide character on a 1-column line
    }
    cells[static_cast<std::size_t>(n++)] = c;
    if (width == 2) cells[static_cast<std::size_t>(n++)] = uc::kWideTail;
    column += width;
    last_ = c;
    if (column > lineColumns) {
      // The line is full: the next character wraps (or writes over the last column).
      flush();
      begun = false;
    }
  }
  flush();
}

// ---------------------------------------------------------------- controls

void XtermParser::ControlByte(std::uint8_t byte) {
  EmulationState& st = em_.state;
  if (byte == kEsc) {
    StartSequence(State::Escape);
    return;
  }
  const CellPosition before = em_.BeginControl();
  switch (byte) {
    case kBel: em_.Beep(); break;
    case kBs: em_.CursorLeft(); break;
    case kHt: em_.Tab(); break;
    case kSo: modes_.shift = 1; break;
    case kSi: modes_.shift = 0; break;
    case kCr: em_.CarriageReturn(); break;
    case kLf:
    case kVt:
    case kFf:
      if (st.newLineMode) em_.CarriageReturn();
      em_.LineFeed();
      break;
    default: break;  // ENQ answers nothing; the other controls do nothing
  }
  em_.EndControl(before);
}

void XtermParser::StartSequence(State state) {
  state_ = state;
  escIntermediate_ = 0;
  seq_.count = 0;
  seq_.subParams = 0;
  seq_.marker = 0;
  seq_.intermediate = 0;
  seq_.overflow = false;
  paramStarted_ = false;
}

void XtermParser::EscapeByte(std::uint8_t byte) {
  if (byte == '%' && state_ == State::Escape) {
    // The program's action marker: its command follows in the input.
    state_ = State::Ground;
    em_.MarkAction();
    return;
  }
  if (IsIntermediate(byte)) {
    if (escIntermediate_ == 0) {
      escIntermediate_ = byte;
    } else {
      seq_.overflow = true;
    }
    state_ = State::EscapeIntermediate;
    return;
  }
  if (state_ == State::EscapeIntermediate) {
    state_ = State::Ground;
    if (!seq_.overflow) {
      const CellPosition before = em_.BeginControl();
      if (escIntermediate_ == '#') {
        LineSizeOrAlignment(byte);
      } else if (escIntermediate_ >= '(' && escIntermediate_ <= '+') {
        Designate(escIntermediate_, byte);
      }
      em_.EndControl(before);
    }
    return;
  }
  EscapeDispatch(byte);
}

void XtermParser::EscapeDispatch(std::uint8_t final) {
  state_ = State::Ground;
  switch (final) {
    case '[': StartSequence(State::CsiEntry); return;
    case ']':
      state_ = State::OscString;
      osc_.clear();
      oscOverflow_ = false;
      return;
    case 'P':
    case 'X':
    case '^':
    case '_':
      state_ = State::DcsString;
      return;
    default: break;
  }
  const CellPosition before = em_.BeginControl();
  switch (final) {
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
    case '=': modes_.keypadApplication = true; break;
    case '>': modes_.keypadApplication = false; break;
    case 'Z': Answer(kPrimaryAttributes); break;
    default: break;  // ST alone, the single shifts, locking shifts of G2 and G3: nothing
  }
  em_.EndControl(before);
}

// ---------------------------------------------------------------- control sequences

void XtermParser::Param(std::uint8_t byte) {
  Sequence& s = seq_;
  if (!paramStarted_) {
    paramStarted_ = true;
    s.count = 1;
    s.params[0] = -1;
  }
  if (byte >= '0' && byte <= '9') {
    if (s.count > kMaxParams) return;
    int& value = s.params[s.count - 1];
    value = std::min((value < 0 ? 0 : value) * 10 + (byte - '0'), kMaxValue);
    return;
  }
  // ";" begins the next parameter, ":" the next part of this one.
  if (s.count >= kMaxParams) {
    s.count = kMaxParams + 1;  // more are taken and dropped
    return;
  }
  if (byte == ':') s.subParams |= 1u << s.count;
  s.params[s.count++] = -1;
}

void XtermParser::CsiByte(std::uint8_t byte) {
  if (byte == kDel) return;
  if (byte >= 0x80) return;  // not part of any sequence: dropped
  if (state_ == State::CsiIgnore) {
    if (IsFinal(byte)) state_ = State::Ground;
    return;
  }
  if ((byte >= '0' && byte <= ';')) {
    if (state_ == State::CsiIntermediate) {
      state_ = State::CsiIgnore;
      return;
    }
    state_ = State::CsiParam;
    Param(byte);
    return;
  }
  if (byte >= '<' && byte <= '?') {
    if (state_ != State::CsiEntry) {
      state_ = State::CsiIgnore;
      return;
    }
    seq_.marker = byte;
    state_ = State::CsiParam;
    return;
  }
  if (IsIntermediate(byte)) {
    if (seq_.intermediate != 0) seq_.overflow = true;
    seq_.intermediate = byte;
    state_ = State::CsiIntermediate;
    return;
  }
  state_ = State::Ground;
  if (seq_.count > kMaxParams) seq_.count = kMaxParams;
  if (!seq_.overflow) CsiDispatch(byte);
}

std::size_t XtermParser::TakeWholeCsi(const std::uint8_t* raw, std::size_t count) {
  if (count < 3 || raw[1] != '[') return 0;
  std::size_t i = 2;
  StartSequence(State::CsiEntry);
  if (raw[i] >= '<' && raw[i] <= '?') seq_.marker = raw[i++];
  for (; i < count; ++i) {
    const std::uint8_t b = raw[i];
    if (b >= '0' && b <= ';') {
      Param(b);
    } else {
      break;
    }
  }
  if (i < count && IsIntermediate(raw[i])) seq_.intermediate = raw[i++];
  if (i >= count || !IsFinal(raw[i])) {
    state_ = State::Ground;  // the byte-by-byte way takes it from its ESC again
    return 0;
  }
  state_ = State::Ground;
  if (seq_.count > kMaxParams) seq_.count = kMaxParams;
  CsiDispatch(raw[i]);
  return i + 1;
}

int XtermParser::Count(std::size_t i) const {
  return std::min(std::max(seq_.Param(i), 1), kMaxRepeat);
}

void XtermParser::CsiDispatch(std::uint8_t final) {
  const CellPosition before = em_.BeginControl();
  if (seq_.intermediate != 0) {
    CsiIntermediateFinal(final);
  } else if (seq_.marker == 0) {
    CsiPlain(final);
  } else if (seq_.marker == '?') {
    CsiPrivate(final);
  } else if (seq_.marker == '>' && final == 'c' && seq_.Param(0) == 0) {
    Answer(kSecondaryAttributes);
  }
  em_.EndControl(before);
}

void XtermParser::CsiPlain(std::uint8_t final) {
  ScreenBuffer& screen = em_.Screen();
  switch (final) {
    case '@': screen.InsertCells(Count()); break;
    case 'A': for (int i = Count(); i > 0; --i) em_.CursorUp(); break;
    case 'B':
    case 'e':
      for (int i = Count(); i > 0; --i) em_.CursorDown();
      break;
    case 'C':
    case 'a':
      for (int i = Count(); i > 0; --i) em_.CursorRight();
      break;
    case 'D': for (int i = Count(); i > 0; --i) em_.CursorLeft(); break;
    case 'E':
      for (int i = Count(); i > 0; --i) em_.CursorDown();
      CursorColumn(1);
      break;
    case 'F':
      for (int i = Count(); i > 0; --i) em_.CursorUp();
      CursorColumn(1);
      break;
    case 'G':
    case '`':
      CursorColumn(seq_.Param(0, 1));
      break;
    case 'H':
    case 'f':
      CursorPosition(seq_.Param(0, 1), seq_.Param(1, 1));
      break;
    case 'I': TabForward(Count()); break;
    case 'J': EraseInDisplay(seq_.Param(0)); break;
    case 'K': em_.EraseInLine(seq_.Param(0)); break;
    case 'L': em_.InsertLines(Count()); break;
    case 'M': em_.DeleteLines(Count()); break;
    case 'P': screen.DeleteCells(Count()); break;
    case 'S': ScrollUp(Count()); break;
    case 'T':
      if (seq_.count <= 1) ScrollDown(Count());  // with more it is the mouse's highlight
      break;
    case 'X': EraseCharacters(Count()); break;
    case 'Z': TabBackward(Count()); break;
    case 'b': Repeat(seq_.Param(0, 1)); break;
    case 'c':
      if (seq_.Param(0) == 0) Answer(kPrimaryAttributes);
      break;
    case 'd': CursorLine(seq_.Param(0, 1)); break;
    case 'g':
      if (seq_.Param(0) == 0) {
        em_.ClearTabStop();
      } else if (seq_.Param(0) == 3) {
        em_.ClearAllTabStops();
      }
      break;
    case 'h':
    case 'l':
      for (std::size_t i = 0; i < std::max<std::size_t>(seq_.count, 1); ++i) {
        SetMode(seq_.Param(i), final == 'h');
      }
      break;
    case 'i':
      if (seq_.Param(0) == 5) {
        print_.Start(em_.Print());
      } else if (seq_.Param(0) == 4) {
        print_.End(em_.Print());
      } else if (seq_.Param(0) == 0) {
        em_.Print().PrintScreen();
      }
      break;
    case 'm': SelectRendition(); break;
    case 'n': DeviceStatus(seq_.Param(0), false); break;
    case 'r': SetScrollingRegion(); break;
    case 's': SaveCursor(); break;
    case 't': WindowOperation(); break;
    case 'u': RestoreCursor(); break;
    case 'x':
      if (seq_.Param(0) <= 1) {
        Answer("\x1b[" + std::to_string(seq_.Param(0) + 2) + std::string(kTerminalParameters));
      }
      break;
    default: break;
  }
}

void XtermParser::CsiPrivate(std::uint8_t final) {
  switch (final) {
    case 'h':
    case 'l':
      for (std::size_t i = 0; i < std::max<std::size_t>(seq_.count, 1); ++i) {
        SetPrivateMode(seq_.Param(i), final == 'h');
      }
      break;
    case 'J': EraseInDisplay(seq_.Param(0)); break;  // selective erase: all is erasable
    case 'K': em_.EraseInLine(seq_.Param(0)); break;
    case 'n': DeviceStatus(seq_.Param(0), true); break;
    default: break;
  }
}

void XtermParser::CsiIntermediateFinal(std::uint8_t final) {
  switch (seq_.intermediate) {
    case ' ':
      if (final == 'q' && seq_.marker == 0) {
        // DECSCUSR: the caret's shape.
        modes_.cursorStyle = std::clamp(seq_.Param(0), 0, 6);
        links_->CaretShape(modes_.cursorStyle);
      }
      break;
    case '!':
      if (final == 'p' && seq_.marker == 0) SoftReset();
      break;
    case '$':
      if (final == 'p') ReportMode(seq_.Param(0), seq_.marker == '?');
      break;
    default: break;
  }
}

// ---------------------------------------------------------------- OSC and DCS strings

void XtermParser::OscByte(std::uint8_t byte) {
  if (byte == kBel) {
    OscDispatch();
    state_ = State::Ground;
    return;
  }
  if (byte == kEsc) {
    stringState_ = State::OscString;
    state_ = State::StringEscape;
    return;
  }
  if (byte == kCan || byte == kSub) {
    state_ = State::Ground;
    return;
  }
  if (byte < 0x20) return;  // other controls inside the string are dropped
  if (osc_.size() < kMaxOsc) {
    osc_.push_back(static_cast<char>(byte));
  } else {
    oscOverflow_ = true;
  }
}

void XtermParser::StringByte(std::uint8_t byte) {
  if (byte == kEsc) {
    stringState_ = State::DcsString;
    state_ = State::StringEscape;
  } else if (byte == kCan || byte == kSub) {
    state_ = State::Ground;
  }
}

namespace {

// The value of a base64 digit; -1 for a byte that is none.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

std::string DecodeBase64(std::string_view text) {
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    const int value = Base64Value(c);
    if (value < 0) continue;  // padding and line breaks
    bits = bits << 6 | static_cast<std::uint32_t>(value);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<char>((bits >> count) & 0xFF));
    }
  }
  return out;
}

// "rgb:RRRR/GGGG/BBBB" of a colour, as xterm answers a colour query.
std::string ColourSpec(Rgb rgb) {
  char text[32];
  std::snprintf(text, sizeof text, "rgb:%02x%02x/%02x%02x/%02x%02x", RedOf(rgb), RedOf(rgb),
                GreenOf(rgb), GreenOf(rgb), BlueOf(rgb), BlueOf(rgb));
  return text;
}

}  // namespace

void XtermParser::OscDispatch() {
  if (oscOverflow_) return;
  const std::string_view text = osc_;
  const std::size_t semicolon = text.find(';');
  int number = 0;
  for (std::size_t i = 0; i < std::min(semicolon, text.size()); ++i) {
    if (text[i] < '0' || text[i] > '9') return;
    number = std::min(number * 10 + (text[i] - '0'), kMaxValue);
  }
  const std::string_view value = semicolon == std::string_view::npos ? std::string_view{}
                                                                      : text.substr(semicolon + 1);
  switch (number) {
    case 0:
    case 2:
      SetTitle(value);
      break;
    case 10:
    case 11:
      if (value == "?") {
        const ColourSlots& colours = em_.Colours();
        const Rgb rgb = colours.RoleColour(number == 10 ? ColourSlots::kText : ColourSlots::kBack);
        Answer("\x1b]" + std::to_string(number) + ";" + ColourSpec(rgb) + "\x1b\\");
      }
      break;
    case 52: {
      // OSC 52 ; targets ; base64: the host fills the clipboard; it never reads it ("?").
      const std::size_t data = value.find(';');
      if (data == std::string_view::npos) break;
      const std::string_view payload = value.substr(data + 1);
      if (payload == "?") break;
      links_->WriteClipboard(DecodeBase64(payload));
      break;
    }
    default: break;  // icon names, colours, hyperlinks, the working folder: not kept
  }
}

void XtermParser::SetTitle(std::string_view text) {
  // Bounded, control characters out (they would act wherever the title is shown), cut only
  // between characters.
  std::string title;
  for (std::size_t i = 0; i < text.size() && title.size() < kMaxTitle; ++i) {
    const auto b = static_cast<std::uint8_t>(text[i]);
    if (b < 0x20 || b == kDel) continue;
    if (b == 0xC2 && i + 1 < text.size() && static_cast<std::uint8_t>(text[i + 1]) < 0xA0) {
      ++i;  // a C1 control in UTF-8
      continue;
    }
    title.push_back(static_cast<char>(b));
  }
  while (!title.empty() && title.size() >= kMaxTitle &&
         (static_cast<std::uint8_t>(title.back()) & 0xC0) == 0x80) {
    title.pop_back();
  }
  if (!title.empty() && static_cast<std::uint8_t>(title.back()) >= 0xC0) title.pop_back();
  if (title == title_) return;
  title_ = title;
  em_.Session().MarkStatusLine();
}

// ---------------------------------------------------------------- cursor moves

void XtermParser::CursorPosition(int line, int column) {
  int top = 1;
  int bottom = Lines();
  if (modes_.originMode) {
    top = em_.RegionTop();
    bottom = em_.RegionBottom();
  }
  line = std::min(std::max(line, 1) + top - 1, bottom);
  column = std::min(std::max(column, 1), em_.Screen().LineColumns(line));
  em_.CursorAddress(column, line);
}

void XtermParser::CursorColumn(int column) {
  ScreenBuffer& screen = em_.Screen();
  const int line = screen.WhereY();
  screen.GotoXY(std::clamp(column, 1, screen.LineColumns(line)), line);
}

void XtermParser::CursorLine(int line) {
  const int column = em_.Screen().WhereX();
  CursorPosition(line, 1);
  CursorColumn(column);
}

void XtermParser::TabForward(int count) {
  for (int i = 0; i < count; ++i) em_.Tab();
}

void XtermParser::TabBackward(int count) {
  for (int i = 0; i < count; ++i) em_.BackTab();
}

// SU and SD: the region's lines move, the cursor stays.
void XtermParser::ScrollUp(int count) {
  ScreenBuffer& screen = em_.Screen();
  const CellPosition cursor = em_.Cursor();
  screen.GotoXY(1, em_.RegionTop());
  em_.DeleteLines(std::min(count, Lines()));
  screen.GotoXY(cursor.column, cursor.line);
}

void XtermParser::ScrollDown(int count) {
  ScreenBuffer& screen = em_.Screen();
  const CellPosition cursor = em_.Cursor();
  screen.GotoXY(1, em_.RegionTop());
  em_.InsertLines(std::min(count, Lines()));
  screen.GotoXY(cursor.column, cursor.line);
}

// ---------------------------------------------------------------- erasing

void XtermParser::EraseInDisplay(int how) {
  ScreenBuffer& screen = em_.Screen();
  const CellPosition cursor = em_.Cursor();
  auto single = [&screen](int from, int to) {
    for (int line = from; line <= to; ++line) screen.SetLineSize(line, LineSize::Single);
  };
  switch (how) {
    case 0:
      em_.EraseToEndOfScreen();
      single(cursor.column == 1 ? cursor.line : cursor.line + 1, Lines());
      break;
    case 1:
      em_.EraseToStartOfScreen();
      single(1, cursor.line - 1);
      break;
    case 2:
      em_.Home();
      em_.EraseToEndOfScreen();
      single(1, Lines());
      screen.GotoXY(cursor.column, cursor.line);
      break;
    default: break;  // 3: the saved lines, which the screen does not keep
  }
}

void XtermParser::EraseCharacters(int count) {
  ScreenBuffer& screen = em_.Screen();
  const int room = screen.LineColumns(screen.WhereY()) - screen.WhereX() + 1;
  if (room > 0) screen.ClearChars(std::min(count, room));
}

void XtermParser::Repeat(int count) {
  if (last_ < 0x20 || uc::CharacterWidth(last_) == 0) return;
  // More than a screen of the character writes nothing more.
  count = std::min(count, Lines() * Columns());
  std::array<char32_t, kDecodeRun> codes;
  codes.fill(last_);
  while (count > 0) {
    const int n = std::min(count, static_cast<int>(kDecodeRun));
    WriteCharacters(codes.data(), static_cast<std::size_t>(n));
    count -= n;
  }
}

// ---------------------------------------------------------------- modes

void XtermParser::SetMode(int mode, bool on) { em_.SetAnsiMode(mode, on); }

void XtermParser::SetPrivateMode(int mode, bool on) {
  ScreenBuffer& screen = em_.Screen();
  switch (mode) {
    case 1: modes_.cursorKeysApplication = on; break;
    case 5: screen.SetScreenReverse(on); break;
    case 6:
      modes_.originMode = on;
      CursorPosition(1, 1);
      break;
    case 7: modes_.autoWrap = on; break;
    case 25:
      modes_.cursorVisible = on;
      em_.caretOff = !on;
      if (!on) em_.Session().HideCaret();
      break;
    case 9: modes_.mouse = on ? MouseTracking::Presses : MouseTracking::Off; break;
    case 1000: modes_.mouse = on ? MouseTracking::Buttons : MouseTracking::Off; break;
    case 1002: modes_.mouse = on ? MouseTracking::Drags : MouseTracking::Off; break;
    case 1003: modes_.mouse = on ? MouseTracking::Motion : MouseTracking::Off; break;
    case 1004: modes_.focusEvents = on; break;
    case 1005: modes_.encoding = on ? MouseEncoding::Utf8 : MouseEncoding::Plain; break;
    case 1006: modes_.encoding = on ? MouseEncoding::Sgr : MouseEncoding::Plain; break;
    case 1015: modes_.encoding = on ? MouseEncoding::Decimal : MouseEncoding::Plain; break;
    case 66: modes_.keypadApplication = on; break;
    case 47:
    case 1047:
    case 1049:
      SwitchScreen(mode, on);
      break;
    case 1048:
      if (on) {
        SaveCursor();
      } else {
        RestoreCursor();
      }
      break;
    case 2004: modes_.bracketedPaste = on; break;
    default: break;  // 132 columns, smooth scroll, blinking caret and the rest: no effect
  }
}

void XtermParser::SwitchScreen(int mode, bool on) {
  ScreenBuffer& screen = em_.Screen();
  if (on == screen.AlternateScreenInUse()) return;
  if (mode == 1049 && on) {
    SaveCursor();
    modes_.savedMain = modes_.saved;
  }
  em_.FlushAll();
  screen.UseAlternateScreen(on);
  modes_.alternateScreen = on;
  if (mode == 1049 && !on) {
    modes_.saved = modes_.savedMain;
    RestoreCursor();
  }
  em_.Session().MarkStatusLine();
}

void XtermParser::ReportMode(int mode, bool privateMode) {
  // 1 set, 2 reset, 0 a mode this terminal does not know.
  int state = 0;
  const EmulationState& st = em_.state;
  auto set = [](bool on) { return on ? 1 : 2; };
  if (privateMode) {
    switch (mode) {
      case 1: state = set(modes_.cursorKeysApplication); break;
      case 5: state = set(em_.Screen().ScreenReverse()); break;
      case 6: state = set(modes_.originMode); break;
      case 7: state = set(modes_.autoWrap); break;
      case 25: state = set(modes_.cursorVisible); break;
      case 1000: state = set(modes_.mouse == MouseTracking::Buttons); break;
      case 1002: state = set(modes_.mouse == MouseTracking::Drags); break;
      case 1003: state = set(modes_.mouse == MouseTracking::Motion); break;
      case 1004: state = set(modes_.focusEvents); break;
      case 1006: state = set(modes_.encoding == MouseEncoding::Sgr); break;
      case 1049: state = set(modes_.alternateScreen); break;
      case 2004: state = set(modes_.bracketedPaste); break;
      default: break;
    }
  } else {
    switch (mode) {
      case 4: state = set(st.insertMode); break;
      case 20: state = set(st.newLineMode); break;
      default: break;
    }
  }
  Answer(std::string("\x1b[") + (privateMode ? "?" : "") + std::to_string(mode) + ";" +
         std::to_string(state) + "$y");
}

// ---------------------------------------------------------------- rendition

void XtermParser::SetFore(uc::PenColour colour) {
  pen_ = uc::MakePen(colour, uc::BackOf(pen_));
}

void XtermParser::SetBack(uc::PenColour colour) {
  pen_ = uc::MakePen(uc::ForeOf(pen_), colour);
}

std::size_t XtermParser::ExtendedColour(std::size_t i, bool foreground) {
  const auto apply = [&](uc::PenColour colour) {
    if (foreground) {
      SetFore(colour);
    } else {
      SetBack(colour);
    }
  };
  const auto byte = [](int v) { return std::clamp(v, 0, 255); };
  if (i + 1 < seq_.count && seq_.Sub(i + 1)) {
    // The colon form: 38:5:n, 38:2::r:g:b or 38:2:r:g:b, all of it joined by colons.
    std::size_t last = i + 1;
    while (last + 1 < seq_.count && seq_.Sub(last + 1)) ++last;
    const int kind = seq_.Param(i + 1);
    const std::size_t values = last - (i + 1);
    if (kind == 5 && values >= 1) apply(uc::Palette(byte(seq_.Param(i + 2))));
    if (kind == 2 && values >= 3) {
      apply(uc::Direct(byte(seq_.Param(last - 2)), byte(seq_.Param(last - 1)),
                       byte(seq_.Param(last))));
    }
    return last;
  }
  const int kind = seq_.Param(i + 1);
  if (kind == 5) {
    if (i + 2 < seq_.count) apply(uc::Palette(byte(seq_.Param(i + 2))));
    return i + 2;
  }
  if (kind == 2) {
    if (i + 4 < seq_.count) {
      apply(uc::Direct(byte(seq_.Param(i + 2)), byte(seq_.Param(i + 3)), byte(seq_.Param(i + 4))));
    }
    return i + 4;
  }
  return i + 1;
}

void XtermParser::SelectRendition() {
  Rendition& r = em_.state.rendition;
  const std::size_t count = std::max<std::size_t>(seq_.count, 1);
  for (std::size_t i = 0; i < count; ++i) {
    const int p = seq_.Param(i);
    if (seq_.Sub(i)) continue;  // a part of a parameter handled with it
    switch (p) {
      case 0:
        r.DisplayOff();
        pen_ = 0;
        style_ = 0;
        break;
      case 1: r.Set(Rendition::kBold); break;
      case 2: r.Set(kAttrDim2); break;
      case 3: style_ |= uc::kStyleItalic; break;
      case 4:
        if (i + 1 < seq_.count && seq_.Sub(i + 1)) {
          // 4:0 none, 4:2 double, the other kinds single.
          const int kind = seq_.Param(++i);
          r.Set(Rendition::kUnderline, kind != 0);
          style_ = static_cast<std::uint8_t>(kind == 2 ? style_ | uc::kStyleDoubleUnderline
                                                       : style_ & ~uc::kStyleDoubleUnderline);
        } else {
          r.Set(Rendition::kUnderline);
        }
        break;
      case 5:
      case 6:
        r.Set(Rendition::kBlink);
        break;
      case 7: r.Set(Rendition::kReverse); break;
      case 8: r.Set(Rendition::kInvisible); break;
      case 9: style_ |= uc::kStyleStrike; break;
      case 21:
        r.Set(Rendition::kUnderline);
        style_ |= uc::kStyleDoubleUnderline;
        break;
      case 22:
        r.Set(Rendition::kBold, false);
        r.Set(kAttrDim2, false);
        break;
      case 23: style_ &= static_cast<std::uint8_t>(~uc::kStyleItalic); break;
      case 24:
        r.Set(Rendition::kUnderline, false);
        style_ &= static_cast<std::uint8_t>(~uc::kStyleDoubleUnderline);
        break;
      case 25: r.Set(Rendition::kBlink, false); break;
      case 27: r.Set(Rendition::kReverse, false); break;
      case 28: r.Set(Rendition::kInvisible, false); break;
      case 29: style_ &= static_cast<std::uint8_t>(~uc::kStyleStrike); break;
      case 38: i = ExtendedColour(i, true); break;
      case 39: SetFore(uc::kDefaultColour); break;
      case 48: i = ExtendedColour(i, false); break;
      case 49: SetBack(uc::kDefaultColour); break;
      case 53: style_ |= uc::kStyleOverline; break;
      case 55: style_ &= static_cast<std::uint8_t>(~uc::kStyleOverline); break;
      case 58: {
        // The underline's colour: its parameters are taken and not kept.
        const ScreenBuffer::Pen kept = pen_;
        i = ExtendedColour(i, true);
        pen_ = kept;
        break;
      }
      default:
        if (p >= 30 && p <= 37) {
          SetFore(uc::Palette(p - 30));
        } else if (p >= 40 && p <= 47) {
          SetBack(uc::Palette(p - 40));
        } else if (p >= 90 && p <= 97) {
          SetFore(uc::Palette(p - 90 + 8));
        } else if (p >= 100 && p <= 107) {
          SetBack(uc::Palette(p - 100 + 8));
        }
        break;
    }
  }
  // Erasures take the background at once.
  SetWritingPen();
}

void XtermParser::DefaultColours() {
  pen_ = 0;
  em_.Screen().SetCurrentPen(0);
}

// ---------------------------------------------------------------- reports and windows

void XtermParser::Answer(std::string_view bytes) { em_.Host().WriteString(std::string(bytes)); }

void XtermParser::DeviceStatus(int which, bool privateForm) {
  const ScreenBuffer& screen = em_.Screen();
  const int line = screen.WhereY() - (modes_.originMode ? em_.RegionTop() - 1 : 0);
  const std::string position = std::to_string(line) + ";" + std::to_string(screen.WhereX());
  if (!privateForm) {
    if (which == 5) Answer("\x1b[0n");
    if (which == 6) Answer("\x1b[" + position + "R");
    return;
  }
  switch (which) {
    case 6: Answer("\x1b[?" + position + "R"); break;
    case 15: Answer("\x1b[?13n"); break;
    case 25: Answer("\x1b[?20n"); break;
    case 26: Answer("\x1b[?27;1n"); break;
    case 53:
    case 55:
      Answer("\x1b[?50n");
      break;
    default: break;
  }
}

void XtermParser::WindowOperation() {
  // Reports and the title stack; a host never moves, sizes or raises the user's window.
  switch (seq_.Param(0)) {
    case 11: Answer("\x1b[1t"); break;
    case 18:
    case 19:
      Answer("\x1b[" + std::to_string(seq_.Param(0) - 10) + ";" + std::to_string(Lines()) + ";" +
             std::to_string(Columns()) + "t");
      break;
    case 22:
      if (titleDepth_ < kMaxTitleStack) {
        titleStack_[titleDepth_++] = title_;
      } else {
        std::rotate(titleStack_.begin(), titleStack_.begin() + 1, titleStack_.end());
        titleStack_.back() = title_;
      }
      break;
    case 23:
      if (titleDepth_ > 0) SetTitle(titleStack_[--titleDepth_]);
      break;
    default: break;
  }
}

void XtermParser::SetScrollingRegion() {
  const int lines = Lines();
  const int top = std::max(seq_.Param(0, 1), 1);
  int bottom = seq_.Param(1, lines);
  if (bottom < 1 || bottom > lines) bottom = lines;
  if (top >= bottom) return;
  modes_.region = top == 1 && bottom == lines ? ScrollRegion{} : ScrollRegion{top, bottom};
  CursorPosition(1, 1);
}

// ---------------------------------------------------------------- cursor save, resets

void XtermParser::SaveCursor() {
  em_.SaveCursor();
  modes_.saved = {modes_.sets, modes_.shift, modes_.originMode, pen_, style_,
                  em_.Screen().WrapPending(), true};
}

void XtermParser::RestoreCursor() {
  if (!modes_.saved.saved) {
    // Nothing was saved: home, in the default rendition.
    em_.Screen().GotoXY(1, 1);
    em_.state.rendition.DisplayOff();
    pen_ = 0;
    style_ = 0;
    SetWritingPen();
    return;
  }
  em_.RestoreCursor();
  const XtermModes::Saved& saved = modes_.saved;
  modes_.sets = saved.sets;
  modes_.shift = saved.shift;
  modes_.originMode = saved.originMode;
  pen_ = saved.pen;
  style_ = saved.style;
  SetWritingPen();
  if (saved.wrapPending) em_.Screen().SetWrapPending();
}

void XtermParser::Designate(std::uint8_t intermediate, std::uint8_t final) {
  XtermModes::Charset set = XtermModes::Charset::Ascii;
  if (final == '0' || final == '2') set = XtermModes::Charset::DecGraphics;
  if (final == 'A') set = XtermModes::Charset::Uk;
  modes_.sets[static_cast<std::size_t>(intermediate - '(')] = set;
}

void XtermParser::LineSizeOrAlignment(std::uint8_t final) {
  ScreenBuffer& screen = em_.Screen();
  const int line = screen.WhereY();
  LineSize size;
  switch (final) {
    case '3': size = LineSize::DoubleHeightTop; break;
    case '4': size = LineSize::DoubleHeightBottom; break;
    case '5': size = LineSize::Single; break;
    case '6': size = LineSize::DoubleWidth; break;
    case '8': {
      // Screen alignment: every cell an "E" in the normal rendition, no margins.
      const ScreenBuffer::Pen pen = pen_;
      screen.SetCurrentAttr(0);
      screen.SetCurrentPen(0);
      screen.SetCurrentStyle(0);
      const std::string row(static_cast<std::size_t>(Columns()), 'E');
      for (int l = 1; l <= Lines(); ++l) {
        screen.SetLineSize(l, LineSize::Single);
        screen.SetLineWraps(l, false);
        screen.GotoXY(1, l);
        screen.WriteAsciiInLine(reinterpret_cast<const std::uint8_t*>(row.data()),
                                static_cast<int>(row.size()));
      }
      pen_ = pen;
      SetWritingPen();
      modes_.region = {};
      CursorPosition(1, 1);
      return;
    }
    default:
      return;
  }
  if (line > Lines()) return;
  screen.SetLineSize(line, size);
  const int columns = screen.LineColumns(line);
  if (screen.WhereX() > columns) screen.GotoXY(columns, line);
}

void XtermParser::SoftReset() {
  EmulationState& st = em_.state;
  st.insertMode = false;
  st.rendition = Rendition{};
  st.savedCursor = SavedCursor{};
  modes_.region = {};
  modes_.originMode = false;
  modes_.autoWrap = true;
  modes_.cursorKeysApplication = false;
  modes_.keypadApplication = false;
  modes_.cursorVisible = true;
  em_.caretOff = false;
  modes_.sets = {};
  modes_.shift = 0;
  modes_.saved = {};
  pen_ = 0;
  style_ = 0;
  SetWritingPen();
  if (st.keyboardLocked) {
    em_.UnlockKeyboard();
    em_.Session().MarkStatusLine();
  }
}

void XtermParser::Reset() {
  const std::string title = title_;
  modes_ = XtermModes{};
  state_ = State::Ground;
  utf8Need_ = 0;
  utf8Code_ = 0;
  osc_.clear();
  pen_ = 0;
  style_ = 0;
  last_ = U' ';
  title_ = title;  // the title stays, as xterm keeps it
}

void XtermParser::FullReset() {
  ScreenBuffer& screen = em_.Screen();
  if (screen.AlternateScreenInUse()) screen.UseAlternateScreen(false);
  Reset();
  em_.caretOff = false;
  links_->CaretShape(0);
  screen.SetScreenReverse(false);
  em_.FullReset();
  SetWritingPen();
  for (int line = 1; line <= Lines(); ++line) {
    screen.SetLineSize(line, LineSize::Single);
    screen.SetLineWraps(line, false);
  }
}

void XtermParser::Entered() { SetWritingPen(); }

void XtermParser::FlushPrintBuffer() { print_.Flush(em_.Print()); }

}  // namespace zel
