#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "emulation/key_table.h"
#include "emulation/terminal_type.h"

namespace zel {

class ByteParser;
// The receive path's loop over one run of bytes (emulation/run_loop.h).
class RunLoop;

// A scrolling region a family keeps (the VT100's margins): lines top..bottom, 0 when none
// is set.
struct ScrollRegion {
  int top = 0;
  int bottom = 0;
  bool Set() const { return top > 0 && bottom > 0; }
  friend bool operator==(const ScrollRegion&, const ScrollRegion&) = default;
};

// How the shared screen operations of the emulation behave for a terminal type. Taken from the
// family whenever the type changes, so reading them costs no call.
struct EdgeRules {
  // Cursor moves stop at the screen edges (the DEC types); otherwise they wrap round to the
  // other edge and to the line above or below.
  bool cursorStops = false;
  // The family's scrolling region, which line feeds, reverse line feeds, inserted and deleted
  // lines (inside it only, the cursor to column 1) and the cursor's vertical stops follow;
  // nullptr: the family has none, and the whole screen is the region.
  const ScrollRegion* region = nullptr;
  // Text is written within the cursor line: a character in the last column leaves the wrap
  // pending (the family's AutoWrap decides what the next one does), and insert mode pushes the
  // line's cells right.
  bool writesWithinLine = false;
  // A line's columns are the ones it shows (half of them on a double-size line) for the
  // cursor's right edge and the tab stops.
  bool doubleSizeLines = false;
  // Tab on the last column does nothing, BackTab without a stop before the cursor stops at
  // column 1 (otherwise they go on to the lines around).
  bool tabsWithinLine = false;
  // Clearing all tab stops takes every column's; otherwise those of an 80-column screen and one
  // more.
  bool clearsEveryTabStop = false;
  // Erasing to the start of a line erases the cursor's cell too.
  bool eraseTakesCursorCell = false;
  // Scrolling brings in lines of the current colours (in colour mode), as erasing does.
  bool scrollsInCurrentColours = false;
  // The attribute bits of the cell under the cursor that text written there keeps, before the
  // rendition's bits are added: all of them for a form (its cells keep their look), none for
  // the types whose look is the rendition alone.
  std::uint8_t keptCellAttr = 0xFF;
  // The rendition's invisible flag reaches the cells (0x40); otherwise it is not written.
  bool writesInvisible = false;
  // Text keeps the colour words of the cells it is written into (the serial attributes stored
  // the colours in effect there), and CurrentColour becomes the cell's under the cursor.
  bool textTakesCellColour = false;
  // A line whose last column was written goes on at the start of the next line at once, with
  // the rendition off (Videotex; with writesWithinLine nothing scrolls on the way).
  bool newLineAtLineEnd = false;
  // The cells carry colours because of the type itself (the colour switch aside).
  bool colourTerminal = false;
  // ResetEmulation brings the family's default colours.
  bool coloursOnReset = false;
  // Backspace sends DEL by default (the hosts of the VT100 types erase with it), else BS.
  bool backspaceIsDel = false;
  // The screen holds Unicode cells (code points, pens, styles) beside its bytes.
  bool unicodeCells = false;
  // The family's Rolls() decides whether a line feed on the last line rolls the screen (a
  // form does not); without it the screen rolls, and a line feed costs no call.
  bool asksRolls = false;
};

// A change of terminal type as SelectTerminalType makes it. The family left and the family
// entered may change the size and the type that results.
struct TypeChange {
  int from = 0;       // the type in force before
  int requested = 0;  // the number asked for (12: the limited VT220)
  int type = 0;       // the type that results
  bool vt220Limited = false;
  ScreenSize size;    // the screen size that results
};

// One terminal family: the parser of its types, its own state, what the shared emulation asks
// of it (edge rules, resets, answerback, screen size on entry and exit, default colours) and
// its keys. Each family registers itself for its type numbers in the FamilyRegistry; the
// receive path, the emulation and the keyboard mapping reach the family in force through it
// and never test type numbers of other families.
class TerminalFamily {
 public:
  virtual ~TerminalFamily() = default;

  // --- the types: one profile row each (its number, names and display rules); the family is
  // registered for the types of its rows.
  virtual std::span<const TerminalProfile> Profiles() const = 0;

  // --- receiving
  // The parser of the family's types; nullptr: their bytes are taken and dropped.
  virtual ByteParser* Parser() = 0;
  // The bytes of a run through the parser (see RunLoop): this one runs the loop over
  // ByteParser; a family whose parser is hot overrides it with loop.Run(its parser, ...) in its
  // own source file, which compiles the loop over the concrete parser, its bytes inlined.
  virtual std::size_t ParseRun(RunLoop& loop, const std::uint8_t* raw, const std::uint8_t* shown,
                               std::size_t count);

  // --- the type in force
  virtual EdgeRules Rules(int type) const = 0;
  // A translation the family puts on text as it is written (the VT100's UK set), asked when
  // its type comes into force; the family changes it while in force (Emulation::SetTextMap).
  virtual const ByteMap* TextMap() const { return nullptr; }
  // Whether text that filled its line (written within it) goes on at the next line when more
  // comes; otherwise the last column is written over (the VT100's DECAWM).
  virtual bool AutoWrap() const { return true; }
  // Called on the family of the type that results, whenever a type is selected (also the type
  // in force again), after the new type is in force.
  virtual void Enter(TypeChange& /*change*/) {}
  // Called on the family in force when a type of another family is selected, before Enter.
  virtual void Leave(TypeChange& /*change*/) {}

  // --- resets and answers
  // The family's own state as at power-on: ResetEmulation resets every family, the one in
  // force or not (the shared state is reset already).
  virtual void Reset() {}
  // The family's part of ClearAndHome, before the screen is erased.
  virtual void BeforeClear() {}
  // The colours the family starts with (reset, clear and home).
  virtual void DefaultColours() {}
  virtual void SendAnswerback() {}
  // What the host's transparent printing has collected goes to the printer now (the session
  // ends); it goes on collecting.
  virtual void FlushPrinting() {}

  // --- shared screen operations the family's state changes
  // False while a line feed on the last line must not roll the screen (a form); asked only
  // when the type's rules have asksRolls.
  virtual bool Rolls() const { return true; }
  // Tab and BackTab: true when the family moved the cursor itself (to a form's next field).
  virtual bool Tab() { return false; }
  virtual bool BackTab() { return false; }
  // After Home put the cursor at (1,1) (a form goes on to its first field).
  virtual void AfterHome() {}
  // What a key unlock does beyond clearing KeyboardLocked (a form keeps the cursor).
  virtual void KeyboardUnlocked() {}
  // After the program's own clear command cleared the screen (a form is given up).
  virtual void AfterClearCommand() {}

  // --- what others show of the family's state
  // The modes the status line shows after its common pieces (the VIP7800's mode words, the
  // 5250's indicators); nothing by default.
  virtual void StatusWords(std::string& /*words*/) const {}
  // The family's own state as text, for tests that compare two runs of the same bytes.
  virtual void DumpState(std::string& /*dump*/) const {}

  // --- keys
  // The key table of a type; its hook entries call KeyHook.
  virtual const KeyTable& Keys(int type, bool vt220Limited) const = 0;
  virtual void KeyHook(KeyFunction /*function*/, KeySender& /*keys*/) {}
  // A typed character before it is sent (the locked keyboard and local echo are handled
  // already); true when the family took it (the block and form states keep it local).
  virtual bool TakeTyped(std::uint8_t /*byte*/, KeySender& /*keys*/) { return false; }
  // A key of the numeric keypad (its letter: p..y, m, n, l); true when the family sent its
  // application sequence, false when the keypad types its character.
  virtual bool KeypadKey(std::uint8_t /*letter*/, KeySender& /*keys*/) { return false; }
  // Return sends CR LF instead of CR (the VT100 types in new-line mode).
  virtual bool ReturnSendsLineFeed() const { return false; }
  // True while the block-aware key bytes go to the local parser instead of the host.
  virtual bool KeysStayLocal() const { return false; }
  // A key byte for the local parser: true when the family parsed it at once (what a key does
  // to a form is on the screen before the next key is looked at); false: it is injected into
  // the input, to be parsed with the host's bytes.
  virtual bool ParseLocally(std::uint8_t /*byte*/) { return false; }
  // A cursor, editing or function key (its PC key code) with modifiers (kModifierShift,
  // kModifierAlt, kModifierCtrl); true when the family sent it, false: the plain key acts.
  virtual bool ModifiedKey(std::uint8_t /*keyCode*/, std::uint8_t /*modifiers*/,
                           KeySender& /*keys*/) {
    return false;
  }
  // The beginning and the end of a paste (the types whose display rules mark pastes).
  virtual void PasteMark(bool /*begin*/, KeySender& /*keys*/) {}
  // After a PF or SF key was sent.
  virtual void AfterFunctionKey(KeySender& /*keys*/) {}
};

}  // namespace zel
