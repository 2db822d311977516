#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zel {

struct TerminalProfile;

// The receive path's calls into the parts built above it. Each default does nothing (or
// reports "nothing there"), so the receive path runs before those parts exist; the program
// binds the real ones.

// The script engine: the end of a line input, the awaited strings, the on-strings and the
// script step. (The line input itself and MatchCheckDue are records of the emulation and
// the receive path, which the script engine sets and reads.)
class ScriptLink {
 public:
  virtual ~ScriptLink() = default;

  // A line input ended (the emulation cleared its active flag): the script ends its time
  // wait and refreshes the status line.
  virtual void LineInputEnded() {}

  virtual bool ScriptRunning() const { return false; }
  virtual bool ImmediateQueueEmpty() const { return true; }
  // The tick (ms) at which the script next needs a step: now or earlier while it has lines to
  // run, the time of its next time check while it waits for a time, nullopt while it needs no
  // step until something happens (idle, or waiting for a string that only host data or a key
  // can end).
  virtual std::optional<std::int64_t> StepDueAt() const {
    if (ScriptRunning() || !ImmediateQueueEmpty()) return 0;
    return std::nullopt;
  }
  // The next action line to carry out, or empty.
  virtual std::string ScriptStep() { return {}; }

  // WaitStrings[slot], slot 1..4, upper case.
  virtual std::string WaitString(int) const { return {}; }
  // WaitStrings[1] emptied and StringWaiting cleared.
  virtual void EndStringWait() {}

  virtual int OnStringCount() const { return 0; }
  virtual void SetOnStringCount(int) {}
  // OnStrings[slot], slot 1..4: the pattern (upper case) and its action line.
  virtual std::string OnStringPattern(int) const { return {}; }
  virtual std::string OnStringAction(int) const { return {}; }
  virtual void ClearOnString(int) {}
};

// The internal action commands.
class ActionLink {
 public:
  virtual ~ActionLink() = default;
  virtual void RunActionLine(const std::string&) {}
  // The action command that followed an ESC % marker, collected whole up to its end byte
  // 0x01 (not included) or its 255-byte limit; fromHost: the marker's ESC came from the line.
  virtual void RunMarkedAction(const std::string& /*text*/, bool /*fromHost*/) {}
  // A marked action command whose end did not come in time: dropped.
  virtual void DropMarkedAction(const std::string& /*text*/, bool /*fromHost*/) {}
  // When a command waiting for its pause is due (nothing waits for it meanwhile); empty when
  // none waits. RunDue carries out what is due by then.
  virtual std::optional<std::int64_t> DueAt() const { return std::nullopt; }
  virtual void RunDue() {}
  // One of the program's own action commands, taken from its input where it stood (the text
  // after its "%"); fromHost: put there on the host's behalf.
  virtual void RunInjectedCommand(const std::string& /*text*/, bool /*fromHost*/) {}
};

// Printing: host print lines, the print job and its time-outs.
class PrintLink {
 public:
  virtual ~PrintLink() = default;
  virtual void StartHostPrint() {}
  virtual void StopHostPrint() {}
  // Prints one print line (PrintLineBuffer) and empties it.
  virtual void PrintLine(std::string_view) {}
  virtual void PrintScreen() {}
  virtual void EndPrintJob() {}
  virtual bool PrinterOpen() const { return false; }
  // The host's print mode (StartHostPrint until StopHostPrint or the job's end): the job then
  // waits for the host deadline instead of the idle one.
  virtual bool HostPrintActive() const { return false; }
  // Tick counts (ms) after which the open job is closed.
  virtual std::int64_t HostPrintDeadline() const { return 0; }
  virtual std::int64_t PrintIdleDeadline() const { return 0; }
};

// Where finished host lines go: the received-lines log file, the scroll-back window and the
// clipboard capture. Each one decides whether it is on.
class LineConsumers {
 public:
  virtual ~LineConsumers() = default;
  virtual void LogLine(std::string_view) {}
  virtual void ScrollBackLine(std::string_view) {}
  virtual void CaptureLine(std::string_view) {}
};

// The rest of the session: status line, menus, on-screen buttons, the settings record, the
// display rules in force and the caret.
class SessionLink {
 public:
  virtual ~SessionLink() = default;
  virtual void MarkStatusLine() {}
  virtual void RefreshStatusLine() {}
  virtual void RefreshMenuChecks() {}
  // Redraws the on-screen buttons that lie on lines firstLine..lastLine (1-based).
  virtual void RedrawButtons(int, int) {}
  // The DIRECTION setting: not 0 writes the status text from the right.
  virtual int StatusDirection() const { return 0; }
  // SelectTerminalType copies its result into the settings record.
  virtual void StoreTerminalTypeSetting(int, bool) {}
  // The type in force, whose display rules the painter and the keyboard input follow; called
  // whenever the terminal type changes.
  virtual void TerminalTypeInForce(const TerminalProfile&) {}
  virtual bool CaretExists() const { return false; }
  virtual void HideCaret() {}
  virtual void ShowCaret() {}
};

// A parser of one terminal family that the receive path dispatches to.
class ByteParser {
 public:
  virtual ~ByteParser() = default;
  // One host byte as received (raw) and after the receive table (shown).
  virtual void ParseByte(std::uint8_t raw, std::uint8_t shown) = 0;
  // As many bytes at the start of a run (raw and shown side by side, all from the line) as
  // the parser can take together, each with the effect ParseByte would have: plain text, and
  // complete sequences where the parser knows them. Stops after a byte that changes the
  // terminal type, starts line input or marks an action. Returns how many it took; 0 when
  // the next byte must go through ParseByte.
  virtual std::size_t ParseMany(const std::uint8_t* /*raw*/, const std::uint8_t* /*shown*/,
                                std::size_t /*count*/) {
    return 0;
  }
  // The family's default colours (reset and clear-and-home).
  virtual void DefaultColours() {}
};

// The links the receive path calls; null members stand for the do-nothing defaults.
struct ReceiveLinks {
  ScriptLink* script = nullptr;
  ActionLink* actions = nullptr;
  PrintLink* print = nullptr;
  LineConsumers* lines = nullptr;
  SessionLink* session = nullptr;
};

}  // namespace zel
