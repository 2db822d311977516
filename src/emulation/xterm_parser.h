#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "emulation/emulation.h"
#include "emulation/receive_links.h"
#include "emulation/terminal_family.h"
#include "emulation/transparent_print.h"
#include "terminal/screen_buffer.h"

namespace zel {

// What the xterm's host reaches above the emulation: the window title is read through the
// family (the status line shows it); these are the rest. Each default does nothing.
class XtermLinks {
 public:
  virtual ~XtermLinks() = default;
  // OSC 52: the host puts text on the clipboard. The link writes it only while the user allows
  // the host the clipboard.
  virtual void WriteClipboard(std::string_view /*utf8*/) {}
  // DECSCUSR and DECTCEM: the caret's shape (0 the user's own, 1..2 a block, 3..4 an
  // underline, 5..6 a bar; odd ones blink) changed.
  virtual void CaretShape(int /*style*/) {}
};

// How the host asked to be told of the mouse (DECSET 9, 1000, 1002, 1003) and in which form
// (1005 UTF-8, 1006 SGR, 1015 decimal).
enum class MouseTracking : std::uint8_t { Off, Presses, Buttons, Drags, Motion };
enum class MouseEncoding : std::uint8_t { Plain, Utf8, Sgr, Decimal };

// The xterm's modes beside the shared state.
struct XtermModes {
  // The four character sets a designation may fill, of which G0 or G1 is in use.
  enum class Charset : std::uint8_t { Ascii, DecGraphics, Uk };
  // What DECSC keeps beyond the shared saved cursor.
  struct Saved {
    std::array<Charset, 4> sets{};
    int shift = 0;
    bool originMode = false;
    ScreenBuffer::Pen pen = 0;
    std::uint8_t style = 0;
    bool wrapPending = false;
    bool saved = false;  // DECRC without a DECSC goes home
  };

  ScrollRegion region;
  bool autoWrap = true;
  bool originMode = false;
  bool cursorKeysApplication = false;
  bool keypadApplication = false;
  bool cursorVisible = true;
  int cursorStyle = 0;
  bool bracketedPaste = false;
  bool focusEvents = false;
  bool alternateScreen = false;
  MouseTracking mouse = MouseTracking::Off;
  MouseEncoding encoding = MouseEncoding::Plain;
  std::array<Charset, 4> sets{};
  int shift = 0;  // 0: G0 in use (SI), 1: G1 (SO)
  Saved saved;
  Saved savedMain;  // 1049's cursor of the main screen
  Charset InUse() const { return sets[static_cast<std::size_t>(shift)]; }
};

// The xterm parser: UTF-8 text into Unicode cells (wide characters take two, combining marks
// join their character, a bad sequence shows U+FFFD and never takes the bytes after it), C0
// controls, escape sequences, control sequences with sub-parameters, OSC and DCS strings, the
// VT102's functions and those of xterm that its terminfo entry and today's programs use.
class XtermParser final : public ByteParser {
 public:
  static constexpr std::size_t kMaxParams = 32;
  static constexpr int kMaxValue = 65535;
  static constexpr std::size_t kMaxOsc = 65536;   // more of an OSC string is dropped
  static constexpr std::size_t kMaxTitle = 256;   // bytes of a title kept
  static constexpr std::size_t kMaxTitleStack = 10;

  enum class State : std::uint8_t {
    Ground,
    Escape,
    EscapeIntermediate,
    CsiEntry,
    CsiParam,
    CsiIntermediate,
    CsiIgnore,
    OscString,
    DcsString,    // DCS, and the SOS, PM and APC strings: taken and dropped
    StringEscape  // an ESC inside a string: ST if a backslash follows
  };

  // A control sequence: parameters (an empty one is -1 until read), each with whether a colon
  // joined it to the one before, the private marker and the intermediate byte.
  struct Sequence {
    std::array<int, kMaxParams> params{};
    std::uint32_t subParams = 0;  // bit i: params[i] came after ":"
    std::size_t count = 0;
    std::uint8_t marker = 0;
    std::uint8_t intermediate = 0;
    bool overflow = false;  // two intermediates and the like: ignored
    int Param(std::size_t i, int missing = 0) const {
      return i < count && params[i] >= 0 ? params[i] : missing;
    }
    bool Sub(std::size_t i) const { return i < 32 && (subParams >> i & 1u) != 0; }
  };

  XtermParser(Emulation& emulation, XtermLinks*& links) : em_(emulation), links_(links) {}

  void ParseByte(std::uint8_t raw, std::uint8_t shown) override;
  std::size_t ParseMany(const std::uint8_t* raw, const std::uint8_t* shown,
                        std::size_t count) override;
  void DefaultColours() override;

  const XtermModes& Modes() const { return modes_; }
  XtermModes& Modes() { return modes_; }
  State ParserState() const { return state_; }
  const Sequence& CurrentSequence() const { return seq_; }
  // The host's window title (OSC 0 and 2), control characters taken out; empty for none.
  const std::string& Title() const { return title_; }
  const std::string& OscText() const { return osc_; }
  // The UTF-8 bytes of a character begun and not yet ended.
  std::uint32_t Utf8Pending() const { return utf8Code_ | utf8Need_ << 24; }
  bool TransparentPrinting() const { return print_.Active(); }
  const std::string& PrintBuffer() const { return print_.Buffer(); }
  void FlushPrintBuffer();
  // Power-on state of the parser's own modes (the shared state is reset by the emulation).
  void Reset();
  // The type was entered (its rules gave the screen Unicode cells): text takes the pen.
  void Entered();
  char32_t LastCharacter() const { return last_; }

 private:
  // --- text
  // Printable ASCII at the start of raw; returns how many were taken.
  std::size_t TakeAscii(const std::uint8_t* raw, std::size_t count);
  // UTF-8 text at the start of raw, up to a control byte; returns how many bytes were taken.
  std::size_t TakeUtf8(const std::uint8_t* raw, std::size_t count);
  // One byte of UTF-8 text (from ParseByte).
  void TextByte(std::uint8_t byte);
  // A finished code point of text; bad sequences come as U+FFFD.
  void Character(char32_t c);
  // Code points written at the cursor, each with its width (wide ones wrap before the last
  // column, combining marks join the cell before).
  void WriteCharacters(const char32_t* codes, std::size_t count);
  void WriteAscii(const std::uint8_t* bytes, std::size_t count);
  // Before a character is written at a pending wrap: the next line.
  void WrapIfPending();
  void PutCells(const char32_t* cells, int count);
  void SetWritingPen();
  void LogText(const char32_t* codes, std::size_t count);
  // The character set in use applied to an ASCII byte.
  char32_t Designated(std::uint8_t byte) const;

  // --- controls and sequences
  void ControlByte(std::uint8_t byte);
  void EscapeByte(std::uint8_t byte);
  void EscapeDispatch(std::uint8_t final);
  void CsiByte(std::uint8_t byte);
  void CsiDispatch(std::uint8_t final);
  void CsiPlain(std::uint8_t final);
  void CsiPrivate(std::uint8_t final);
  void CsiIntermediateFinal(std::uint8_t final);
  void OscByte(std::uint8_t byte);
  void OscDispatch();
  void StringByte(std::uint8_t byte);
  void StartSequence(State state);
  // A whole "ESC [ numbers final" at the start of raw; its length, 0 when it is not one.
  std::size_t TakeWholeCsi(const std::uint8_t* raw, std::size_t count);
  void Param(std::uint8_t byte);

  // --- functions
  int Count(std::size_t i = 0) const;
  void CursorPosition(int line, int column);
  void CursorColumn(int column);
  void CursorLine(int line);
  void EraseInDisplay(int how);
  void EraseCharacters(int count);
  void Repeat(int count);
  void TabForward(int count);
  void TabBackward(int count);
  void ScrollUp(int count);
  void ScrollDown(int count);
  void SetMode(int mode, bool on);
  void SetPrivateMode(int mode, bool on);
  void ReportMode(int mode, bool privateMode);
  void SwitchScreen(int mode, bool on);
  void SelectRendition();
  // An extended colour (38, 48, 58) from i on; returns the last parameter it used.
  std::size_t ExtendedColour(std::size_t i, bool foreground);
  void SetFore(unicode_cells::PenColour colour);
  void SetBack(unicode_cells::PenColour colour);
  void SetScrollingRegion();
  void DeviceStatus(int which, bool privateForm);
  void WindowOperation();
  void SaveCursor();
  void RestoreCursor();
  void SoftReset();
  void FullReset();
  void Designate(std::uint8_t intermediate, std::uint8_t final);
  void LineSizeOrAlignment(std::uint8_t final);
  void SetTitle(std::string_view text);
  void Answer(std::string_view bytes);
  int Lines() const { return em_.Screen().TerminalLines(); }
  int Columns() const { return em_.Screen().TerminalColumns(); }

  Emulation& em_;
  XtermLinks*& links_;
  State state_ = State::Ground;
  State stringState_ = State::Ground;  // the string an ESC came in
  Sequence seq_;
  bool paramStarted_ = false;
  std::uint8_t escIntermediate_ = 0;
  std::string osc_;
  bool oscOverflow_ = false;
  // UTF-8: the code point so far, the bytes still wanted, the range the next one must be in.
  std::uint32_t utf8Code_ = 0;
  std::uint32_t utf8Need_ = 0;
  std::uint8_t utf8Low_ = 0x80;
  std::uint8_t utf8High_ = 0xBF;
  char32_t last_ = U' ';  // the last character written, for REP
  XtermModes modes_;
  ScreenBuffer::Pen pen_ = 0;
  std::uint8_t style_ = 0;
  std::string title_;
  std::array<std::string, kMaxTitleStack> titleStack_{};
  std::size_t titleDepth_ = 0;
  TransparentPrint print_{"\x1b[4i", "\x1b[?4i"};
};

}  // namespace zel
