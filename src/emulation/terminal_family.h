#pragma once

#include <cstddef>
#include <cstdint>

#include "emulation/key_table.h"

namespace zel {

class ByteParser;
class TtyParser;
class Vt52Parser;
class Vt100Parser;

struct ScreenSize {
  int lines = 24;
  int columns = 80;
  friend bool operator==(const ScreenSize&, const ScreenSize&) = default;
};

// The receive path's loop over one run of bytes (the hold test, NUL bytes, the pending count,
// the stops after a type change, a line input or an action marker). A family hands it its
// own parser: the overloads for the concrete parsers run the loop compiled over that type, so
// that the parser's byte handling is inlined; any other parser runs it through ByteParser.
// One virtual call per run, none per byte.
class RunLoop {
 public:
  virtual std::size_t Run(ByteParser& parser, const std::uint8_t* raw, const std::uint8_t* shown,
                          std::size_t count) = 0;
  virtual std::size_t Run(TtyParser& parser, const std::uint8_t* raw, const std::uint8_t* shown,
                          std::size_t count) = 0;
  virtual std::size_t Run(Vt52Parser& parser, const std::uint8_t* raw, const std::uint8_t* shown,
                          std::size_t count) = 0;
  virtual std::size_t Run(Vt100Parser& parser, const std::uint8_t* raw, const std::uint8_t* shown,
                          std::size_t count) = 0;

 protected:
  ~RunLoop() = default;
};

// How the shared screen operations of the emulation behave for a terminal type. Taken from the
// family whenever the type changes, so reading them costs no call.
struct EdgeRules {
  // Cursor moves stop at the screen edges (the DEC types); otherwise they wrap round to the
  // other edge and to the line above or below.
  bool cursorStops = false;
  // The VT100's rules: the scrolling region (line feeds, reverse line feeds, inserted and
  // deleted lines, the cursor's stops), double-size lines, text written within the cursor
  // line (pending wrap, insert mode, the UK set), erasing to the start of a line takes the
  // cursor's cell, Tab on the last column does nothing and BackTab stops at column 1.
  bool vt100 = false;
  // The attribute text starts from before the rendition's bits are added.
  enum class TextAttr : std::uint8_t {
    CellUnderCursor,  // the cell's own: a form's cells keep their look
    None,             // 0
    Invisible,        // 0x40 while the rendition is invisible, else 0 (the 5250)
  };
  TextAttr textAttr = TextAttr::CellUnderCursor;
  // Text takes the colour word of the cell under the cursor (serial attributes, Videotex).
  bool textTakesCellColour = false;
  // A line whose last column was written goes on at the start of the next line at once, with
  // the rendition off (Videotex).
  bool newLineAtLineEnd = false;
  // The cells carry colours because of the type itself (the colour switch aside).
  bool colourTerminal = false;
  // ResetEmulation brings the family's default colours.
  bool coloursOnReset = false;
  // Backspace sends DEL by default (the hosts of the VT100 types erase with it), else BS.
  bool backspaceIsDel = false;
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

  // --- receiving
  // The parser of the family's types; nullptr: their bytes are taken and dropped.
  virtual ByteParser* Parser() = 0;
  // The bytes of a run through the parser (see RunLoop); the families of the hot parsers
  // override it to hand over their concrete parser.
  virtual std::size_t ParseRun(RunLoop& loop, const std::uint8_t* raw, const std::uint8_t* shown,
                               std::size_t count);

  // --- the type in force
  virtual EdgeRules Rules(int type) const = 0;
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

  // --- shared screen operations the family's state changes
  // False while a line feed on the last line must not roll the screen (a form).
  virtual bool Rolls() const { return true; }
  // Tab and BackTab: true when the family moved the cursor itself (to a form's next field).
  virtual bool Tab() { return false; }
  virtual bool BackTab() { return false; }
  // After Home put the cursor at (1,1) (a form goes on to its first field).
  virtual void AfterHome() {}
  // What a key unlock does beyond clearing KeyboardLocked (a form keeps the cursor).
  virtual void KeyboardUnlocked() {}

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
  // After a PF or SF key was sent.
  virtual void AfterFunctionKey(KeySender& /*keys*/) {}
};

}  // namespace zel
