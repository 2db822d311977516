#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zel {

// One of the program's own action commands, taken from its input: the text after its "%",
// and whether it was put there on the host's behalf.
struct InjectedCommand {
  std::string text;
  bool fromHost = false;
};

// What the receive path and the emulation parsers need of the port layer. The port layer
// implements it; tests use an in-memory line.
class HostLine {
 public:
  // ReadChar results; any other value is a line error.
  static constexpr int kByteRead = 0;
  static constexpr int kNothingWaiting = 10;

  virtual ~HostLine() = default;

  // Port_Available: bytes that can be read now, 0 when none.
  virtual int Available() = 0;
  // Port_ReadChar: kByteRead with the byte, kNothingWaiting, or an error code.
  virtual int ReadChar(std::uint8_t* byte) = 0;
  // The received bytes that can be taken now as one run, as they lie in the line's buffer:
  // bytes that ReadChar would deliver unchanged, from the line, with nothing to trace, record
  // or decode on the way. Empty when the next bytes must be read one by one. The span stays
  // valid until the next call on the line.
  virtual std::span<const std::uint8_t> PeekRun() { return {}; }
  // Takes the first count bytes of the run just peeked, with the effects count ReadChar calls
  // would have had.
  virtual void TakeRun(std::size_t /*count*/) {}
  // Port_CountInBuffer: occurrences of byte among the unread received bytes, scanning at most
  // maxScan bytes and stopping at maxHits (each limit only when it is 1 or more).
  virtual int CountInBuffer(std::uint8_t byte, int maxScan, int maxHits) = 0;
  // Port_WriteChar and Port_WriteString: bytes to the host.
  virtual void WriteChar(std::uint8_t byte) = 0;
  virtual void WriteString(std::string_view text) {
    for (const char c : text) WriteChar(static_cast<std::uint8_t>(c));
  }
  // While held, text the program injected waits and only the line's own bytes are read: a
  // command the host is sending in pieces is being collected, and the program's own text must
  // not mix into it. The program's own commands are not held: they never reach its bytes.
  virtual void HoldInjectedInput(bool /*held*/) {}
  // Sends what the line holds back in its send buffer; called before the program waits, so
  // that nothing typed sits in a buffer while the program sleeps.
  virtual void FlushOutput() {}
  // When the line service has work although no message may come (a reconnection's pause
  // ending, output a silent host leaves unread); empty while only messages bring it work.
  // The program does not sleep past it.
  virtual std::optional<std::int64_t> LineServiceDueAt() const { return std::nullopt; }
  // True when the byte ReadChar delivered last came from the line, false when the program
  // injected it (internal action commands, play-back).
  virtual bool LastByteFromLine() const = 0;
  // Port_ReportError: the "Communication error" box.
  virtual void ReportError(const std::string& text, int code) = 0;
  // Before a cursor jump to another line: a data dump that has written on its current line
  // gets a line end and restarts its column count.
  virtual void DataDumpLineBreak() = 0;
  // HostActivity: host data arrived (releases the pending keystrokes).
  virtual void SetHostActivity() = 0;
  // NoReaderThread: the serial port is polled instead of having its reader thread.
  virtual bool NoReaderThread() const = 0;
  // The program's own action command that is next in its input, taken; none while text the
  // program injected before it is unread. The receive path carries it out where it stands,
  // without a parser, so that no state the host left a parser in can cut, eat or print it.
  virtual std::optional<InjectedCommand> TakeInjectedCommand() { return std::nullopt; }
  // The next byte ReadChar delivers is text the program injected (not a line byte).
  virtual bool InjectedTextNext() const { return false; }
  // What the program injected is not all read yet: text held behind a host's command, or a
  // command the receive path has not reached.
  virtual bool InjectedInputWaiting() const { return false; }
  // False while the keys waiting for the host fill the room a script may use: the script's
  // next step waits until the keyboard path has typed some, instead of their being cut.
  virtual bool RoomForScriptKeys() const { return true; }
};

// No line: nothing ever arrives and what is sent goes nowhere.
class NullHostLine final : public HostLine {
 public:
  int Available() override { return 0; }
  int ReadChar(std::uint8_t*) override { return kNothingWaiting; }
  int CountInBuffer(std::uint8_t, int, int) override { return 0; }
  void WriteChar(std::uint8_t) override {}
  bool LastByteFromLine() const override { return false; }
  void ReportError(const std::string&, int) override {}
  void DataDumpLineBreak() override {}
  void SetHostActivity() override {}
  bool NoReaderThread() const override { return false; }
};

}  // namespace zel
