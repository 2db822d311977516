#include "emulation/dku_parser.h"

#include <algorithm>
#include <optional>
#include <string>

#include "emulation/control_bytes.h"
#include "emulation/emulation.h"
#include "emulation/terminal_type.h"
#include "terminal/screen_buffer.h"

namespace zel {
namespace {

using namespace control_bytes;

constexpr std::uint8_t kFirstShownControl = 0x1F;  // from here on a control byte is shown
constexpr int kAddressOffset = 31;
// More lines or characters than a screen has change nothing further: counts and positions
// are capped.
constexpr int kMaxCount = 9999;

// A byte outside this set is collected as a parameter, so an unknown letter does not end a
// sequence. The m is listed although it does nothing, so that its sequence ends there.
constexpr std::string_view kFinalBytes = "ABCDHJNKLMPcfghlmp";

bool IsFinal(std::uint8_t byte) {
  return byte != 0 && kFinalBytes.find(static_cast<char>(byte)) != std::string_view::npos;
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The count of L, M and P: the number every decimal digit among the parameter bytes makes; a
// sequence without parameters counts 1, parameters without a digit 0.
int CountOf(std::string_view params) {
  if (params.empty()) return 1;
  int n = 0;
  for (const char c : params) {
    // Other bytes are skipped and do not separate numbers: "1;2" counts 12. Capping at each digit
    // keeps a long number from overflowing.
    if (IsDigit(c)) n = std::min(n * 10 + (c - '0'), kMaxCount);
  }
  return n;
}

// The index-th of the ";"-separated parameters, made of its digits; none when it has no digit.
std::optional<int> Parameter(std::string_view params, int index) {
  // Drops the parameters before the wanted one. For index 1, "5;12" leaves "12", while "5" has no
  // second parameter and gives none.
  for (int i = 0; i < index; ++i) {
    const std::size_t semicolon = params.find(';');
    if (semicolon == std::string_view::npos) return std::nullopt;
    params.remove_prefix(semicolon + 1);
  }
  params = params.substr(0, params.find(';'));
  // Stays empty until a digit is met, which lets the caller tell a missing number from a 0.
  std::optional<int> value;
  for (const char c : params) {
    if (IsDigit(c)) value = std::min(value.value_or(0) * 10 + (c - '0'), kMaxCount);
  }
  return value;
}

// ESC f column line: each byte is 31 above its value; a control byte or a value beyond the
// screen gives 1.
int AddressValue(std::uint8_t byte, int limit) {
  // With 80 columns, 0x20 gives 1 and 0x6F gives 80, while 0x70 would give 81 and so becomes 1.
  // Below 0x20 the subtraction would give 0 or less.
  if (byte < 0x20) return 1;
  const int value = byte - kAddressOffset;
  return value > limit ? 1 : value;
}

// The first parameter byte, 0 when there is none.
char FirstByte(std::string_view params) { return params.empty() ? '\0' : params.front(); }

}  // namespace

void DkuParser::ParseByte(std::uint8_t raw, std::uint8_t shown) {
  const EmulationState& st = em_.state;
  // The order matters: within a sequence or after ESC, control bytes and text alike belong to the
  // command and must not be acted on or shown by themselves.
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

std::size_t DkuParser::ParseMany(const std::uint8_t* raw, const std::uint8_t* shown,
                                 std::size_t count) {
  const EmulationState& st = em_.state;
  // Taking nothing leaves these bytes to ParseByte, which alone looks at the sequence state.
  if (st.sequenceActive || st.escapeSeen) return 0;
  // Every control byte begins by writing the pending text (BeginControl), so a run that one
  // follows may be written at once.
  return em_.TakePrintableRun(raw, shown, count, Emulation::Margin::AtLastColumn,
                              /*controlsFlush=*/true);
}

void DkuParser::ControlByte(std::uint8_t raw, std::uint8_t shown) {
  EmulationState& st = em_.state;
  const CellPosition before = em_.BeginControl();
  switch (raw) {
    case 0: break;
    case kBel: em_.Beep(); break;
    case kBs: em_.CursorLeft(); break;
    case kHt: em_.Tab(); break;
    case kCr: em_.CarriageReturn(); break;
    case kLf: em_.LineFeed(); break;
    case kFf:
      // A new page: the emulation starts afresh, the cursor keeps its column.
      em_.FullReset();
      // FullReset has moved the cursor to column 1, so the column comes from the position taken
      // before it.
      em_.Screen().GotoXY(before.column, 1);
      break;
    case kSo: st.rendition.Set(Rendition::kGraphics); break;
    case kSi: st.rendition.Set(Rendition::kGraphics, false); break;
    case kEsc: st.escapeSeen = true; break;
    default:
      // 0x1F and DEL get here and are shown. Lower control bytes without a case are dropped,
      // though the pending text has been written by then.
      if (raw >= kFirstShownControl) em_.WriteWithRendition(std::string(1, static_cast<char>(shown)));
      break;
  }
  em_.EndControl(before);
}

void DkuParser::EscapeByte(std::uint8_t raw, std::uint8_t shown) {
  EmulationState& st = em_.state;
  const CellPosition before = em_.BeginControl();
  // One byte after ESC decides; commands that need more bytes go on through StartCollecting.
  st.escapeSeen = false;
  switch (raw) {
    // These are accepted without effect. Without their cases the default branch would show them as
    // text.
    case kStx:
    case kEtx:
    case '<':
    case 'b':
    case 'k':
    case '\\':
      break;
    case '%': em_.MarkAction(); break;
    case 'A': em_.CursorUp(); break;
    case 'B': em_.CursorDown(); break;
    case 'C': em_.CursorRight(); break;
    case 'D': em_.CursorLeft(); break;
    case 'H': em_.Home(); break;
    case 'J': em_.EraseToEndOfScreen(); break;
    case 'K': em_.EraseToEndOfLine(); break;
    case 'c': em_.FullReset(); break;
    case 'e': st.rendition.DisplayOff(); break;
    // The 2 is the number of address bytes that AddressByte counts down. The sequences started
    // with 0 find their end in CsiByte or IgnoredByte.
    case 'f': st.StartCollecting(raw, 2); break;
    case 'n': em_.Host().WriteChar(kEtx); break;
    case '[': st.StartCollecting(raw, 0); break;
    case '`': em_.ClearAndHome(); break;
    default:
      if (raw == 'P' || IsDigit(static_cast<char>(raw))) {
        st.StartCollecting(raw, 0);
        break;
      }
      {
        // An unknown command is shown: ESC and the byte as characters.
        const char text[] = {static_cast<char>(kEsc), static_cast<char>(shown)};
        // The array has no terminating NUL, so its length is passed along.
        em_.WriteWithRendition(std::string_view(text, sizeof text));
      }
      break;
  }
  em_.EndControl(before);
}

void DkuParser::SequenceByte(std::uint8_t raw) {
  switch (em_.state.sequenceIntro) {
    case 'f': AddressByte(raw); break;
    case '[': CsiByte(raw); break;
    // ESC P and ESC with a digit end up here.
    default: IgnoredByte(raw); break;
  }
}

void DkuParser::AddressByte(std::uint8_t raw) {
  EmulationState& st = em_.state;
  st.sequenceParams[static_cast<std::size_t>(st.sequenceLength++)] = raw;
  // The first address byte is only stored; the second completes the command.
  if (--st.sequenceRemaining > 0) return;
  st.sequenceActive = false;
  const ScreenBuffer& screen = em_.Screen();
  const int column = AddressValue(st.sequenceParams[0], screen.TerminalColumns());
  const int line = AddressValue(st.sequenceParams[1], screen.TerminalLines());
  const CellPosition before = em_.BeginControl();
  em_.CursorAddress(column, line);
  em_.EndControl(before);
}

void DkuParser::CsiByte(std::uint8_t raw) {
  EmulationState& st = em_.state;
  if (IsFinal(raw)) {
    // Collecting ends before the command runs, so the byte after the final one is data again,
    // whatever the command does.
    st.sequenceActive = false;
    // The command changes no parameter byte: they are read where they were collected.
    const std::string_view params(reinterpret_cast<const char*>(st.sequenceParams.data()),
                                  static_cast<std::size_t>(st.sequenceLength));
    const CellPosition before = em_.BeginControl();
    CsiCommand(raw, params);
    em_.EndControl(before);
    return;
  }
  // The byte is stored before the length is tested, so sequenceParams needs room for kMaxCsiBytes
  // + 1 bytes.
  st.sequenceParams[static_cast<std::size_t>(st.sequenceLength++)] = raw;
  // Too long for a DKU sequence: dropped, and what follows is data again.
  if (st.sequenceLength > kMaxCsiBytes) st.AbandonSequence();
}

void DkuParser::IgnoredByte(std::uint8_t raw) {
  EmulationState& st = em_.state;
  // The closing "s" is swallowed too. Without one, the tenth byte is the last to be dropped and
  // the next is data.
  if (raw == 's') {
    st.sequenceActive = false;
    return;
  }
  st.sequenceParams[static_cast<std::size_t>(st.sequenceLength++)] = raw;
  if (st.sequenceLength >= kMaxIgnoredBytes) st.sequenceActive = false;
}

void DkuParser::CsiCommand(std::uint8_t final, std::string_view params) {
  switch (final) {
    case 'A': em_.CursorUp(); break;
    case 'B': em_.CursorDown(); break;
    case 'C': em_.CursorRight(); break;
    case 'D': em_.CursorLeft(); break;
    case 'H': em_.Home(); break;
    case 'J':
    case 'N':
      EraseInDisplay(params);
      break;
    case 'K': EraseInLine(params); break;
    case 'L': em_.InsertLines(CountOf(params)); break;
    case 'M': em_.DeleteLines(CountOf(params)); break;
    case 'P': em_.Screen().DeleteCells(CountOf(params)); break;
    case 'c': DeviceAttributes(params); break;
    case 'f': CursorPosition(params); break;
    case 'g': {
      const char first = FirstByte(params);
      if (first == '\0' || first == '0') {
        em_.ClearTabStop();
      } else if (first == '1' || first == '2') {
        em_.ClearAllTabStops();
      }
      break;
    }
    case 'h': SetMode(params, true); break;
    case 'l': SetMode(params, false); break;
    case 'p': {
      const char terminator = params.empty() ? static_cast<char>(kDc1) : params.front();
      messageTerminator_ = std::string(1, terminator);
      break;
    }
    default: break;  // m: no character attributes on the DKU
  }
}

void DkuParser::EraseInDisplay(std::string_view params) {
  // The first byte alone decides, so "2;5" acts as "2". A first byte other than 0 or 2 erases
  // nothing.
  const char first = FirstByte(params);
  if (first == '\0' || first == '0') {
    em_.EraseToEndOfScreen();
  } else if (first == '2') {
    // Erasing starts at the cursor, so it goes home for the whole screen and is put back
    // afterwards.
    const CellPosition cursor = em_.Cursor();
    em_.Home();
    em_.EraseToEndOfScreen();
    em_.Screen().GotoXY(cursor.column, cursor.line);
  }
}

void DkuParser::EraseInLine(std::string_view params) {
  const char first = FirstByte(params);
  if (first == '\0' || first == '0') {
    em_.EraseToEndOfLine();
  } else if (first == '2') {
    const CellPosition cursor = em_.Cursor();
    // The erase runs from the cursor to the line's end, so starting at column 1 covers the whole
    // line.
    em_.Screen().GotoXY(1, cursor.line);
    em_.EraseToEndOfLine();
    em_.Screen().GotoXY(cursor.column, cursor.line);
  }
}

void DkuParser::CursorPosition(std::string_view params) {
  const std::optional<int> line = Parameter(params, 0);
  const std::optional<int> column = Parameter(params, 1);
  if (!line || !column || *line == 0 || *column == 0) return;
  const ScreenBuffer& screen = em_.Screen();
  em_.CursorAddress(*column > screen.TerminalColumns() ? 1 : *column,
                    *line > screen.TerminalLines() ? 1 : *line);
}

void DkuParser::DeviceAttributes(std::string_view params) {
  HostLine& host = em_.Host();
  const ScreenBuffer& screen = em_.Screen();
  // Columns come first: 80 columns and 24 lines give "80:24".
  const std::string size =
      std::to_string(screen.TerminalColumns()) + ":" + std::to_string(screen.TerminalLines());
  // The parameters are compared as a whole, so a form such as "00" gets no answer.
  if (params.empty() || params == "0") {
    host.WriteString("\x1b[25c");
    SendTerminator();
  } else if (params == "?" || params == "?9") {
    host.WriteString("\x1bP<q25:1;3:4:5:6:7;1:2:20;4:=:18:<0:?=;0;0:K:5:H:L:6:Z:3:R:>:U;25:1:5:");
    host.WriteString(size);
    host.WriteString(":1;\x1b\\");
    SendTerminator();
    SendTerminator();
  } else if (params == "?0") {
    host.WriteString("\x1bP<0q25:1:");
    host.WriteString(size);
    host.WriteString(":1\x1b\\");
    SendTerminator();
  } else if (params == "?1" || params == "?2") {
    // These two requests are answered with the terminator alone.
    SendTerminator();
  }
}

void DkuParser::SetMode(std::string_view params, bool set) {
  EmulationState& st = em_.state;
  SessionLink& session = em_.Session();
  // The whole parameter string must match, so one sequence sets one mode: "4;12" changes nothing.
  if (params == "12") {
    st.localEcho = set;
    session.RefreshStatusLine();
  } else if (params == "18") {
    // Both forms set a stop at the cursor.
    em_.SetTabStop();
  } else if (params == "4") {
    st.insertMode = set;
    session.RefreshStatusLine();
  } else if (params == "=") {
    st.rollMode = set;
    // Setting roll mode also drops the tab stops; resetting it does not bring them back.
    if (set) em_.ClearAllTabStops();
    session.RefreshStatusLine();
  } else if (params == ">") {
    // Only the reset form acts, returning the block state to character mode.
    if (!set) {
      st.blockState = block_states::kChar;
      session.RefreshStatusLine();
    }
  } else if (params == "?=") {
    // Both types are registered with one family, so its Leave is not called and this parser stays
    // in charge.
    em_.SelectTerminalType(set ? terminal_types::kDku7102 : terminal_types::kDku7001);
    st.rendition.DisplayOff();
    session.RefreshStatusLine();
  }
  // "? >" is accepted and has no effect; other parameters change nothing.
}

void DkuParser::SendTerminator() { em_.Host().WriteString(messageTerminator_); }

}  // namespace zel
