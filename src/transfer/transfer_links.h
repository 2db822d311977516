#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace zel::transfer {

// The line as the transfer uses it: the port layer's bytes both ways, its send buffer and
// its flow-control switch. While a transfer runs the main cycle does not, so Available also
// takes the line's queued events (they tell it that the host sent something) before it asks.
// ProgramTransferLinks binds it to the port layer; tests use an in-memory line.
class TransferLine {
 public:
  static constexpr int kByteRead = 0;

  virtual ~TransferLine() = default;
  // Port_Available: bytes that can be read now.
  virtual int Available() = 0;
  // The line's queued events handled without a read (a write event lets the line send what it
  // holds back); Available does it too.
  virtual void TakeEvents() {}
  // Port_ReadChar: kByteRead with the byte, anything else when none can be read.
  virtual int ReadChar(std::uint8_t* byte) = 0;
  // The received bytes ReadChar would deliver next, as they lie in the line's buffer, to be
  // taken as one run (TakeRun: the first count of them); empty when they must be read one by
  // one. Valid until the next call on the line.
  virtual std::span<const std::uint8_t> PeekRun() { return {}; }
  virtual void TakeRun(std::size_t /*count*/) {}
  // Port_WriteChar.
  virtual void WriteChar(std::uint8_t byte) = 0;
  // The bytes as WriteChar sends them one by one.
  virtual void WriteBytes(std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes) WriteChar(byte);
  }
  // Port_Flush: what waits in the send buffer goes out now.
  virtual void Flush() = 0;
  // A stream of records starts (on) or ends: the line may hold more of what it sends.
  virtual void StreamOutput(bool /*on*/) {}
  // Bytes the line holds that it has not sent yet.
  virtual std::size_t OutputQueued() const { return 0; }
  // LineXon: the line has flow control of its own (no pacing needed).
  virtual bool LineXon() const = 0;
  // False once the line is closed: a read then fails at once instead of timing out.
  virtual bool LineOpen() const { return true; }
};

// The session around a transfer: the error window, the cursor kept from the start to the
// end, and text written on the terminal screen.
class TransferSession {
 public:
  virtual ~TransferSession() = default;
  // ShowErrorWindow: two short beeps, then the error window with the text for ms.
  virtual void ShowErrorWindow(const std::string& text, int ms) = 0;
  virtual void SaveCursor() = 0;
  virtual void RestoreCursor() = 0;
  // Written on the terminal screen at the cursor (a control file's PC file names).
  virtual void WriteOnScreen(const std::string& text) = 0;
};

}  // namespace zel::transfer
