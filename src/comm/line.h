#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "comm/port_types.h"

namespace zel {

class TelnetTerminal;

// One kind of line behind the port layer: a serial port, a TCP connection (raw, or with the
// Telnet layer over it), a program on a pseudo-terminal (a local shell, ssh). The port layer
// keeps everything else over whichever line is open: the receive buffer, the output queue,
// the data dump, injected input, the reconnection and the error box. A new kind of line is a
// new class behind this interface and one entry in PortLayer::LineFor.
//
// Only one line is open at a time. Every line object lives as long as the port layer, so that
// a kind not open still answers for its errors' words and its writes (which fail, or are
// kept for a reconnection that is due).
class Line {
 public:
  virtual ~Line() = default;

  // --- what the status line and the notices show
  // "NET ", "Com1".."Com4", "PTY ", "SSH ".
  virtual std::string Name(PortKind kind) const { return PortName(kind); }
  // The connection mode while this line is open.
  virtual ConnectionMode Mode() const = 0;
  // The line as a notice names it: "host:port", "Com1", "the local shell", the SSH destination.
  virtual std::string Where(PortKind kind, const LineSettings& settings) const = 0;
  // The notice's words for the n-th time the line is made again after a loss.
  virtual std::string AgainText(int n, const std::string& where) const {
    return "reconnection " + std::to_string(n) + " to " + where;
  }
  // The words of one of the line's error numbers in the "Communication error" box.
  virtual std::string ErrorText(int code) const = 0;

  // --- opening and closing
  struct OpenResult {
    int code = kPortOk;
    // Said in the error box before another line is asked for (none when empty), with the
    // reason on a line of its own.
    std::string errorText;
    std::string reason;
  };
  // Opens the line for kind with the settings in force; its port events carry tag.
  virtual OpenResult Open(PortKind kind, const LineSettings& settings, std::uint32_t tag) = 0;
  // Code 0 or 99; the line counts as closed either way.
  virtual int Close() = 0;
  virtual bool IsOpen() const = 0;
  // After an open: the line settings given to the line (give), or the line's own taken into
  // them. A line without such settings clears the five when they are taken.
  virtual void SettleLineSettings(LineSettings& settings, bool give);
  // The line settings changed while the line is open: given to it where it has them.
  virtual void ReapplyLineSettings(const LineSettings& settings) { (void)settings; }

  // --- receiving
  struct Polled {
    int count = 0;          // bytes that can be read now
    bool inBuffer = false;  // they were received into the buffer (else they wait in the line)
    bool received = false;  // a receive succeeded (0 bytes: the end of the stream)
    bool readError = false;  // a receive failed
  };
  // Port_Available once the receive buffer is empty: a line that receives when asked takes
  // up to size bytes into buffer in one call; a serial line tells what its driver holds.
  virtual Polled Poll(std::uint8_t* buffer, std::size_t size) = 0;
  // Port_ReadChar's refill: bytes moved into buffer by a line that waits to be read
  // (serial); 0 for the others, which receive when polled.
  virtual std::size_t Refill(std::uint8_t* buffer, std::size_t size) {
    (void)buffer;
    (void)size;
    return 0;
  }
  // A read event arrived for the line.
  virtual void ReadEvent() {}
  // The number of the last receive failure, for the notice of a lost line.
  virtual int LastError() const { return 0; }

  // A layer that sees every received byte (Telnet): FilterByte gives the byte to deliver (0
  // when consumed), PlainRun how much of a run needs no look (up to the next command).
  virtual bool FiltersBytes() const { return false; }
  virtual std::uint8_t FilterByte(std::uint8_t byte) { return byte; }
  virtual std::size_t PlainRun(const std::uint8_t* bytes, std::size_t count) const {
    (void)bytes;
    return count;
  }

  // --- sending
  // One byte to the line (or its output queue): code 0 or the failure.
  virtual int WriteByte(std::uint8_t byte) = 0;
  // Bytes as WriteByte would send them one by one, in one piece (a file transfer's records):
  // how many were taken before the first that was not (0: the line takes them one by one).
  virtual std::size_t WriteBytes(const std::uint8_t* bytes, std::size_t count) {
    (void)bytes;
    (void)count;
    return 0;
  }
  // While a stream of bulk output runs (a file transfer), the system's send buffer of the
  // line holds this many bytes; 0: the size it was opened with.
  virtual void SetBulkSendBuffer(int bytes) { (void)bytes; }
  // The line service, once a cycle and before the idle sleep: a changed window size goes to
  // the far end.
  virtual void Service() {}
  // Code 0: a line without a break does nothing.
  virtual int SendBreak() { return kPortOk; }
  // Hangs up the line's own way (serial: DTR off for a second) and answers true; false for a
  // line that is hung up by closing and opening it again.
  virtual bool Hangup() { return false; }

  // --- the far end
  // What the terminal is: the type's name and the window size.
  virtual void SetTerminal(const TelnetTerminal* terminal) { (void)terminal; }
  // Why the far end closed, for the notice: "connection closed by the host".
  virtual std::string ClosedWhy() const { return "connection closed by the host"; }
  // The far end's close was a failure (a program that ended with an error status): an
  // unattended run ends on it rather than reconnecting.
  virtual bool EndedInFailure() const { return false; }
  // The network trace ("NetDump") follows this line.
  virtual bool TracedAsNetwork() const { return false; }
};

inline void Line::SettleLineSettings(LineSettings& settings, bool give) {
  if (give) return;
  settings.lineSpeed = 0;
  settings.lineParity = 0;
  settings.lineDataBits = 0;
  settings.lineStopBits = 0;
  settings.lineXon = 0;
}

}  // namespace zel
