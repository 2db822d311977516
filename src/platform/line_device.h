#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zel {

// Event codes of a port event (message 1125): the low word of its second parameter, numbered
// as socket events are. Serial devices post only kLineEventRead.
constexpr std::uint16_t kLineEventRead = 1;
constexpr std::uint16_t kLineEventWrite = 2;
constexpr std::uint16_t kLineEventConnect = 16;
constexpr std::uint16_t kLineEventClose = 32;

// Line errors a serial device reports, as bits of the driver's error record.
constexpr std::uint32_t kLineErrorOverrun = 0x0002;
constexpr std::uint32_t kLineErrorFraming = 0x0008;

enum class SerialParity : std::uint8_t { None, Odd, Even, Mark, Space };

// The fields of a serial driver's line state that the line settings reach. Every other part of
// the driver's state (modem lines, hardware flow control, special characters) stays as the
// driver has it.
struct SerialLineState {
  std::uint32_t bitRate = 9600;
  SerialParity parity = SerialParity::None;
  int dataBits = 8;  // 5..8
  int stopBits = 1;  // 1 or 2
  friend bool operator==(const SerialLineState&, const SerialLineState&) = default;
};

// One serial device, opened for exclusive use with its byte path raw (no echo, no line
// editing, no character mapping, no software flow control). Never blocks.
class SerialDevice {
 public:
  virtual ~SerialDevice() = default;
  // false with *error set to the system's error number when the device is missing, is not a
  // serial device or is in use.
  virtual bool Open(const std::string& path, int* error) = 0;
  virtual bool IsOpen() const = 0;
  // false when closing failed; the device counts as closed either way.
  virtual bool Close() = 0;
  // Starts the read notifier: when data arrives after the input queue was found empty, a
  // port event (message 1125, wparam tag, lparam kLineEventRead) is posted to the window.
  // false when no notifier can run; the caller then polls.
  virtual bool StartNotifier(std::uint32_t tag) = 0;
  // Bytes in the driver's input queue; -1 when the queue cannot be read (device gone).
  // Finding the queue empty re-arms the notifier.
  virtual int InputQueued() = 0;
  // Bytes read (0 when none wait), -1 on failure.
  virtual long Read(std::uint8_t* buffer, std::size_t size) = 0;
  // Bytes written (0 when the output queue is full), -1 on failure.
  virtual long Write(const std::uint8_t* bytes, std::size_t count) = 0;
  virtual bool GetLineState(SerialLineState* state) = 0;
  virtual bool SetLineState(const SerialLineState& state) = 0;
  virtual bool SetBreak(bool on) = 0;
  virtual bool SetDtr(bool on) = 0;
  // Line errors (kLineError* bits) seen since the last call.
  virtual std::uint32_t TakeLineErrors() = 0;
};

// NoDelay: small writes go out at once instead of waiting for the host's acknowledgement of
// the last one (TCP_NODELAY). UrgentInline: urgent data stays in the stream, in its place among
// the other bytes, instead of being taken out of it (SO_OOBINLINE).
enum class SocketOption { ReuseAddress, ReceiveBuffer, SendBuffer, NoDelay, UrgentInline };

enum class ConnectState { Idle, Connecting, Connected, Failed };

// One non-blocking TCP connection over IPv4. Error numbers are the Winsock numbers the user
// sees (10035 would block, 10054 reset, 10061 refused, ...); 0 when the system gave none.
class NetSocket {
 public:
  virtual ~NetSocket() = default;
  // Buffer sizes are minimums: a system buffer that is already larger stays as it is.
  virtual bool SetOption(SocketOption option, int value, int* error) = 0;
  virtual bool GetOption(SocketOption option, int* value, int* error) = 0;
  // Starts posting port events (message 1125, wparam tag, lparam one of kLineEvent*) for
  // read, write, connect and close.
  virtual bool StartNotifications(std::uint32_t tag, int* error) = 0;
  virtual void StopNotifications() = 0;
  // Starts connecting to an address (host byte order). true while the attempt runs or has
  // succeeded; its outcome is State() and a connect event.
  virtual bool Connect(std::uint32_t address, int port, int* error) = 0;
  virtual ConnectState State() const = 0;
  // The error that ended a failed attempt.
  virtual int ConnectError() const = 0;
  // Bytes received, 0 when the peer closed, -1 on error (10035 when nothing waits).
  virtual long Receive(std::uint8_t* buffer, std::size_t size, int* error) = 0;
  // Bytes sent, -1 on error (10035 when the system's send buffer is full).
  virtual long Send(const std::uint8_t* bytes, std::size_t count, int* error) = 0;
  virtual bool Close(int* error) = 0;
};

// A program to start on a pseudo-terminal of its own.
struct PtyProgram {
  // The program and its arguments (arguments[0] is looked for on the search path); empty:
  // the user's login shell.
  std::vector<std::string> arguments;
  // Set in the program's environment over this program's own (TERM, ...).
  std::vector<std::pair<std::string, std::string>> environment;
  // The window size the terminal starts with.
  int columns = 80;
  int lines = 24;
};

// A program running on a pseudo-terminal: in a session of its own with the terminal as its
// controlling terminal, its input, output and errors all on it. Never blocks.
class PtyDevice {
 public:
  virtual ~PtyDevice() = default;
  // Starts the program; false with *error set to the system's error number when the terminal
  // cannot be made or the program cannot be started (a missing program fails here).
  virtual bool Start(const PtyProgram& program, int* error) = 0;
  // Starts the port events (message 1125, wparam tag): kLineEventRead when output arrives
  // after the last read found none, kLineEventClose once the program has ended and its last
  // output has been read, kLineEventWrite when there is room again after a write found none.
  virtual bool StartNotifications(std::uint32_t tag) = 0;
  // The program's output: bytes read, 0 when none waits, -1 once the program has ended and
  // everything it wrote has been read.
  virtual long Read(std::uint8_t* buffer, std::size_t size) = 0;
  // Bytes written to the program's input: 0 when the terminal takes no more now, -1 with
  // *error when the program is gone.
  virtual long Write(const std::uint8_t* bytes, std::size_t count, int* error) = 0;
  // The terminal's window size; the program hears of a change (SIGWINCH).
  virtual bool SetWindowSize(int columns, int lines) = 0;
  // How the program ended once it has: its exit code, or 128 + the signal that ended it.
  virtual std::optional<int> ExitStatus() = 0;
  // Hangs the terminal up (the program's session is sent SIGHUP) and collects the program;
  // one that outlives the hang-up a little while is killed.
  virtual void Close() = 0;
};

// Where the lines come from: serial devices, sockets and name resolution, pseudo-terminals.
class LineDevices {
 public:
  virtual ~LineDevices() = default;
  virtual std::unique_ptr<SerialDevice> CreateSerialDevice() = 0;
  // The network services: false with *error when they cannot be used.
  virtual bool StartNetwork(int* error) = 0;
  virtual void StopNetwork() = 0;
  virtual std::string LocalHostName() = 0;
  // Resolves a host name to its first IPv4 address (host byte order); false with *error
  // (11001 host not found, ...) when there is none.
  virtual bool ResolveHost(const std::string& name, std::uint32_t* address, int* error) = 0;
  virtual std::unique_ptr<NetSocket> CreateSocket(int* error) = 0;
  // A pseudo-terminal for a program; nullptr where there are none.
  virtual std::unique_ptr<PtyDevice> CreatePty() { return nullptr; }
};

}  // namespace zel
