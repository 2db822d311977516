#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "emulation/family_registry.h"
#include "emulation/host_line.h"
#include "emulation/receive_links.h"
#include "emulation/terminal_family.h"
#include "emulation/terminal_type.h"
#include "terminal/byte_runs.h"
#include "terminal/screen_buffer.h"

namespace zel {

class Clock;
class ColourSlots;
class Pump;

// The character attributes the host selects.
struct Rendition {
  // The display flags, one bit each: the cell attribute bits they give to the text written
  // (blinking is drawn through the dim bit), so that a write takes them in one step.
  static constexpr std::uint8_t kReverse = kAttrReverse;
  static constexpr std::uint8_t kBlink = kAttrDim;
  static constexpr std::uint8_t kBold = kAttrHigh;
  static constexpr std::uint8_t kUnderline = kAttrUnderline;
  static constexpr std::uint8_t kGraphics = kAttrLineGraphics;  // line-graphics characters
  static constexpr std::uint8_t kInvisible = kAttrInvisible;

  std::uint8_t display = 0;

  bool Has(std::uint8_t flag) const { return (display & flag) != 0; }
  void Set(std::uint8_t flag, bool on = true) {
    display = static_cast<std::uint8_t>(on ? display | flag : display & ~flag);
  }
  // "All off": the display flags (a family's character-set choice stays).
  void DisplayOff() { display = 0; }
  friend bool operator==(const Rendition&, const Rendition&) = default;
};

struct CellPosition {
  int column = 1;
  int line = 1;
  friend bool operator==(const CellPosition&, const CellPosition&) = default;
};

struct SavedCursor {
  CellPosition position;
  Rendition rendition;
};

// BlockState of the GCOS terminals.
namespace block_states {
inline constexpr int kChar = 0;
inline constexpr int kBlck = 1;
inline constexpr int kForm = 2;
inline constexpr int kText = 3;
}  // namespace block_states

// The emulation state every parser shares; each parser uses the fields it needs.
struct EmulationState {
  static constexpr int kParamBytes = 11;
  static constexpr int kTabColumns = 255;

  bool escapeSeen = false;
  bool sequenceActive = false;
  std::uint8_t sequenceIntro = 0;
  std::array<std::uint8_t, kParamBytes> sequenceParams{};
  int sequenceLength = 0;
  int sequenceRemaining = 0;

  Rendition rendition;
  SavedCursor savedCursor;
  std::array<bool, kTabColumns + 1> tabStops{};  // index = column 1..255
  bool newLineMode = false;

  bool rollMode = true;
  bool insertMode = false;
  bool keyboardLocked = false;
  bool localEcho = false;
  int blockState = block_states::kChar;

  bool statusWriteMode = false;
  std::string statusWriteText;

  // Starts collecting a sequence of `remaining` bytes after the intro.
  void StartCollecting(std::uint8_t intro, int remaining) {
    sequenceParams.fill(0);
    sequenceActive = true;
    sequenceIntro = intro;
    sequenceLength = 0;
    sequenceRemaining = remaining;
  }
  void AbandonSequence() {
    sequenceActive = false;
    escapeSeen = false;
  }
};

// The script's line input (GETLINE, GETCHAR, WAITLINE): the script engine starts it and reads
// the text; the emulation collects what the host shows of the typed line and ends it.
struct LineInput {
  static constexpr std::size_t kMaxText = 80;
  bool active = false;     // LineInputActive
  std::uint8_t echo = ' ';  // LineInputEcho: blank not shown, 0 shown as typed, else this byte
  int max = 0;              // LineInputMax
  std::string text;         // LineInputText
  bool forHost = false;     // a host's line started it: the host may read what was typed

  void Append(std::string_view more) {
    text.append(more.substr(0, kMaxText - std::min(text.size(), kMaxText)));
  }
};

// Text of at most kCapacity bytes held in place: the pending text and the line log take
// bytes in small pieces many times a line, and must never allocate on the way.
template <std::size_t kCapacity>
class BoundedText {
 public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() { size_ = 0; }
  // Appends what fits.
  void append(std::string_view text) {
    const std::size_t n = std::min(text.size(), kCapacity - size_);
    CopyShortRun(data_.data() + size_, text.data(), n);
    size_ += n;
  }
  void push_back(char c) {
    if (size_ < kCapacity) data_[size_++] = c;
  }
  std::string_view view() const { return {data_.data(), size_}; }
  operator std::string_view() const { return view(); }

 private:
  std::array<char, kCapacity> data_;
  std::size_t size_ = 0;
};

// The terminal type, the shared emulation state and the operations every parser uses:
// cursor moves with the edge rules of each family, erasing, tab stops, line feeds with
// roll and scrolling region, resets and the answerback; and the text buffering: printable
// bytes are gathered and written in runs with the current rendition, and finished host lines
// go to the line consumers.
class Emulation {
 public:
  static constexpr std::size_t kMaxText = 255;
  static constexpr std::size_t kMaxStatusText = 80;
  static constexpr int kCaretDelayMs = 200;
  static constexpr int kCaretShown = 1;  // caretShowTick value once the caret is shown
  // caretShowTick after output whose time is not taken yet (TakeCaretTime).
  static constexpr int kCaretTimePending = -1;

  Emulation(ScreenBuffer& screen, Pump& pump, const Clock& clock, ColourSlots& colours);
  Emulation(const Emulation&) = delete;
  Emulation& operator=(const Emulation&) = delete;

  void SetHostLine(HostLine* line) { host_ = line != nullptr ? line : &nullHost_; }
  void SetLinks(const ReceiveLinks& links);
  // The families: each registers itself for the types of its profiles when it is built.
  void RegisterFamily(TerminalFamily& family);
  const FamilyRegistry& Families() const { return families_; }
  // The family of the type in force, its rules and its profile.
  TerminalFamily& Family() const { return families_.For(terminalType_); }
  const EdgeRules& Rules() const { return rules_; }
  const TerminalProfile& Profile() const { return *profile_; }
  // The family in force changes the translation its text is written with (nullptr: none).
  void SetTextMap(const ByteMap* map) { textMap_ = map; }

  // --- terminal type
  int TerminalType() const { return terminalType_; }
  bool Vt220Limited() const { return vt220Limited_; }
  // Sets the type as the settings file does: no other effect than on drawing and colour cells.
  void SetTerminalType(int type, bool vt220Limited);
  // Switches the emulation (12 requests the limited VT220). A size change (leaving or
  // entering Videotex) is applied to the screen with SetBufferSize; the size is returned.
  ScreenSize SelectTerminalType(int requested);

  // --- state
  EmulationState state;
  std::uint8_t rawByte = 0;    // RawByte: the last byte as received
  std::uint8_t shownByte = 0;  // ShownByte: after the receive table
  bool actionPending = false;   // ActionPending: an ESC % marker was seen
  bool actionFromHost = false;  // ActionFromHost: that marker's ESC came from the line
  bool escapeFromLine = false;  // whether the last ESC read came from the line
  std::int64_t caretShowTick = 0;  // CaretShowTick
  // The host turned the caret off (the Videotex DC4): output does not bring it back until the
  // host turns it on again.
  bool caretOff = false;
  // The caret is shown 200 ms after the last output. Writes only mark that there was output;
  // the receive path takes the time once per run of bytes, not once per write.
  void TakeCaretTime() {
    if (caretShowTick == kCaretTimePending) StartCaretDelay();
  }
  LineInput lineInput;

  // Ends the line input: the script is told, so that it ends its time wait.
  [[gnu::noinline]] void EndLineInput();

  // An ESC % marker: the action command follows in the input.
  void MarkAction() {
    actionPending = true;
    actionFromHost = escapeFromLine;
  }

  // --- text buffering
  enum class Margin {
    PastLastColumn,  // VT100: flush when WhereX + pending length > TerminalColumns
    AtLastColumn,    // the others: when it is >= TerminalColumns
  };
  // A printable byte: into the status line in status-write mode, else into PendingText.
  void TakePrintable(std::uint8_t shown, Margin margin) {
    if (state.statusWriteMode) {
      WriteStatusByte(shown);
      return;
    }
    // The run is also written when it is as long as one write may be (a 256-column screen).
    if (WriteColumn() + static_cast<int>(pendingText_.size()) > LastFreeReach(margin) ||
        pendingText_.size() >= kMaxText) {
      AtRightMargin(margin);
    }
    pendingText_.push_back(static_cast<char>(shown));
  }
  // The column the next character goes to: one past the last after a VT100 line filled up.
  int WriteColumn() const { return screen_.WhereX() + (screen_.WrapPending() ? 1 : 0); }
  // The printable bytes at the start of raw/shown, taken as TakePrintable takes them one by
  // one; returns how many. 0 in status-write mode, where each byte goes its own way.
  // controlsFlush: the caller's control bytes (all but NUL) each begin with BeginControl, so
  // a run that a control byte follows may be written at once instead of being kept pending.
  std::size_t TakePrintableRun(const std::uint8_t* raw, const std::uint8_t* shown,
                               std::size_t count, Margin margin, bool controlsFlush = false);
  // Before a control byte acts: pending text written, the cursor remembered.
  CellPosition BeginControl() {
    if (!pendingText_.empty()) {
      AppendPendingToLog();
      FlushPendingText();
    }
    return Cursor();
  }
  // After it acted: the line is finished when the cursor moved.
  void EndControl(CellPosition before) {
    if (Cursor() != before && (!pendingText_.empty() || !LogText().empty())) FlushAll();
  }
  void AppendPendingToLog();
  [[gnu::noinline]] void FlushPendingText();
  void StartCaretDelay();
  // What follows each write of pending text (a Videotex line that reached its end moves on).
  void AfterTextWritten();
  // A Videotex line that reached its end: the next line, the rendition off.
  [[gnu::noinline]] void NewLineAtLineEnd();
  [[gnu::noinline]] void EndLogLine();
  [[gnu::noinline]] void FlushAll();
  // withinLine: the text stays on the cursor line, the last column written over (as the
  // VT100 always writes); otherwise writing the last column goes on to the next line.
  void WriteWithRendition(std::string_view text, bool withinLine = false);
  void WriteStatusByte(std::uint8_t byte);
  // For a parser that writes its cells itself (the xterm's Unicode cells): a write is about
  // to change the screen (the caret is hidden, its delay starts after the run), and the text
  // it wrote goes to the line log and the script's line input as pending text would.
  void MarkOutput() {
    if (caretShowTick == kCaretShown) session_->HideCaret();
    caretShowTick = kCaretTimePending;
  }
  void TakeWrittenText(std::string_view text) {
    LogText().append(text);
    if (lineInput.active) [[unlikely]] {
      lineInput.Append(text);
      if (static_cast<int>(lineInput.text.size()) >= lineInput.max) EndLineInput();
    }
  }
  // The wrap of a line that filled up: column 1 of the next line, the region scrolled at its
  // bottom.
  void WrapToNextLine() { AutoWrap(); }
  std::string_view PendingText() const { return pendingText_; }
  std::string_view LineLog() const { return LogText(); }
  std::string_view LastLogLine() const { return logTexts_[1 - logIndex_].view(); }

  // --- shared screen operations (1-based cells)
  CellPosition Cursor() const { return {screen_.WhereX(), screen_.WhereY()}; }
  void CursorUp();
  void CursorDown();
  void CursorLeft();
  void CursorLeftStop();
  void CursorRight();
  void Home();
  void CarriageReturn();
  void LineFeed();
  void ReverseLineFeed();
  void EraseToEndOfLine();
  void EraseToStartOfLine();
  // ANSI EL: 0 to the line's end, 1 to its start, 2 the whole line; the cursor stays.
  void EraseInLine(int how);
  void EraseToEndOfScreen();
  void EraseToStartOfScreen();
  void InsertLines(int count);
  void DeleteLines(int count);
  // The family's scrolling region (the whole screen when none is set), clipped to the screen.
  int RegionTop() const;
  int RegionBottom() const;
  void Tab();
  void BackTab();
  void SetTabStop();
  void ClearTabStop();
  void ClearAllTabStops();
  void SaveCursor();
  void RestoreCursor();
  void CursorAddress(int column, int line) {
    if (line != screen_.WhereY()) host_->DataDumpLineBreak();
    screen_.GotoXY(column, line);
  }
  void UnlockKeyboard();
  void SetDefaultTabStops();
  // The ANSI modes the DEC-style parsers share (SM and RM): KAM 2 locks the keyboard, IRM 4
  // insert mode, SRM 12 the local echo (set: none), LNM 20 the new-line mode.
  void SetAnsiMode(int mode, bool on);

  void ResetEmulation();
  void ClearAndHome();
  void FullReset();
  void SendAnswerback();
  // What the families' transparent printing collected goes to the printer now.
  void FlushHostPrinting();
  void Beep();
  // Waits so long with the window's messages handled (PumpWait).
  void PumpWait(int ms);
  // The window was closed (or the session ends otherwise): the screen may be freed, and no
  // host byte is to act any more.
  bool SessionEnding() const;
  // Bytes to the host, one at a time as the line takes them. A write may wait for a host that
  // reads nothing; the end of the session stops what is left.
  void SendToHost(std::string_view bytes);
  // An answer the host gets after a pause: it is owed until then, and nothing waits for it
  // meanwhile. A host that asks again while one is owed gets one answer, at the time the
  // first was due, with the bytes of its latest request.
  void AnswerAfter(int ms, std::string bytes);
  // When the owed answer is due; empty when none is owed.
  std::optional<std::int64_t> AnswerDueAt() const {
    if (!answerOwed_) return std::nullopt;
    return answerDue_;
  }
  // The owed answer, once it is due at `now`.
  void SendDueAnswer(std::int64_t now);

  // A switch that redraws or resizes the whole screen (a type switch, a column change) holds
  // drawing until the frame is over: a host that switches faster than frames gets one
  // repaint a frame, not one a switch.
  static constexpr int kFrameMs = 15;
  void HoldDrawingForFrame();
  // When the frame that holds drawing ends; empty when none does.
  std::optional<std::int64_t> FrameHoldEnds() const {
    if (!frameHeld_) return std::nullopt;
    return frameEnd_;
  }
  void EndFrameHold() { frameHeld_ = false; }

  // --- what the parsers reach through the emulation
  ScreenBuffer& Screen() { return screen_; }
  const ScreenBuffer& Screen() const { return screen_; }
  ColourSlots& Colours() { return colours_; }
  HostLine& Host() { return *host_; }
  ScriptLink& Script() { return *script_; }
  ActionLink& Actions() { return *actions_; }
  PrintLink& Print() { return *print_; }
  LineConsumers& Lines() { return *lines_; }
  SessionLink& Session() { return *session_; }

 private:
  bool Vt() const { return rules_.cursorStops; }
  // A scrolling region of the family is set.
  bool InRegionRules() const { return rules_.region != nullptr && rules_.region->Set(); }
  // The largest reach (WriteColumn + pending length) at which a byte joins the pending text
  // without a write first: for the VT100 the cursor line's last column (half the screen on
  // double-width lines), for the others the column before the last.
  int LastFreeReach(Margin margin) const {
    return margin == Margin::PastLastColumn ? screen_.LineColumns(screen_.WhereY())
                                            : screen_.TerminalColumns() - 1;
  }
  // What a byte past the reach does first: the pending text is written; the VT100 then wraps
  // to the next line when its line filled up (autowrap), or writes over the last column.
  [[gnu::noinline]] void AtRightMargin(Margin margin);
  // The VT100's wrap: column 1 of the next line, scrolling the region at its bottom.
  void AutoWrap();
  // LineFeed without its effect on the script's line input; true when it rolled the screen.
  bool Index();
  // ScreenBuffer::ScrollRegion with the new line's colours of the terminal type: the VT100
  // types fill it with the current colours, as their erasures do.
  void Scroll(int top, int bottom) {
    if (rules_.scrollsInCurrentColours && screen_.ColourMode()) [[unlikely]] {
      screen_.ScrollRegionFilled(top, bottom, screen_.CurrentColour());
    } else {
      screen_.ScrollRegion(top, bottom);
    }
  }
  void EndLineInputIfActive();
  void LineInputErase();
  void TypeInForce();
  void DefaultColours();
  void ApplyScreenSize(ScreenSize size);

  ScreenBuffer& screen_;
  Pump& pump_;
  const Clock& clock_;
  ColourSlots& colours_;

  NullHostLine nullHost_;
  ScriptLink nullScript_;
  ActionLink nullActions_;
  PrintLink nullPrint_;
  LineConsumers nullLines_;
  SessionLink nullSession_;
  HostLine* host_ = &nullHost_;
  ScriptLink* script_ = &nullScript_;
  ActionLink* actions_ = &nullActions_;
  PrintLink* print_ = &nullPrint_;
  LineConsumers* lines_ = &nullLines_;
  SessionLink* session_ = &nullSession_;
  FamilyRegistry families_;
  EdgeRules rules_;  // of the type in force
  const TerminalProfile* profile_ = &families_.Profile(terminal_types::kVt100, false);
  const ByteMap* textMap_ = nullptr;

  int terminalType_ = terminal_types::kVt100;
  bool vt220Limited_ = false;

  bool frameHeld_ = false;
  std::int64_t frameEnd_ = 0;
  bool answerOwed_ = false;
  std::int64_t answerDue_ = 0;
  std::string answer_;

  BoundedText<kMaxText> pendingText_;  // PendingText
  // LineLog and LastLogLine: a finished line becomes the last line by a change of index.
  std::array<BoundedText<kMaxText>, 2> logTexts_;
  int logIndex_ = 0;
  BoundedText<kMaxText>& LogText() { return logTexts_[static_cast<std::size_t>(logIndex_)]; }
  const BoundedText<kMaxText>& LogText() const {
    return logTexts_[static_cast<std::size_t>(logIndex_)];
  }
};

}  // namespace zel
