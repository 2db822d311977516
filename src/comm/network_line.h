#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "comm/telnet.h"
#include "platform/line_device.h"

namespace zel {

class Clock;
class DataDump;
class NetTrace;
class TerminalWindow;

// The network line behind the port layer: one TCP connection, output collected in a 512-byte
// buffer and sent in blocks, input received in blocks of up to 4000 bytes and handed on in
// slices of up to 1000, the Telnet handling for port 23, and the "NetDump" trace.
class NetworkLine final : private TelnetReplies {
 public:
  static constexpr std::size_t kReceiveBufferSize = 4000;
  static constexpr std::size_t kSliceSize = 1000;
  static constexpr std::size_t kSendBufferSize = 512;
  static constexpr int kPollIntervalMs = 100;
  static constexpr int kWouldBlockWaitMs = 20;
  static constexpr int kWouldBlockRetries = 20;
  static constexpr int kAfterSendWaitMs = 2;
  // How long opening waits for the connection to be made: the time-out of a connection
  // attempt.
  static constexpr int kConnectTimeoutMs = 21000;
  static constexpr int kErrorInterrupted = 10004;
  static constexpr int kErrorWouldBlock = 10035;
  static constexpr int kErrorTimedOut = 10060;

  NetworkLine(TerminalWindow& window, const Clock& clock, LineDevices& devices, DataDump& dump,
              NetTrace& trace);
  ~NetworkLine() override;
  NetworkLine(const NetworkLine&) = delete;
  NetworkLine& operator=(const NetworkLine&) = delete;

  // What opening gave: the code, and a message for the port layer's error box (none when
  // errorText is nullptr).
  struct OpenResult {
    int code = 0;
    const char* errorText = nullptr;
    int errorCode = 0;
  };
  // Connects to host:port; the connection's port events carry tag.
  OpenResult Open(const std::string& host, int port, std::uint32_t tag, int receiveSize,
                  int sendSize);
  // Code 0.
  int Close();
  bool IsOpen() const { return socket_ != nullptr; }
  std::uint32_t Tag() const { return tag_; }

  struct PollResult {
    int count = 0;           // bytes that can be read now
    bool received = false;   // a receive succeeded (possibly with 0 bytes)
    bool readError = false;  // a receive failed
  };
  // The poll of Port_Available once the port layer's own buffers are empty.
  PollResult Poll();
  // Moves at most 1000 received bytes into buffer: the count.
  std::size_t Refill(std::uint8_t* buffer);
  // Bytes received and not yet moved on.
  std::size_t Buffered() const { return filled_ - consumed_; }

  // One byte to the send buffer, doubled when it is IAC on a Telnet connection: code 0, or
  // the Winsock error (99 when there is none).
  int WriteByte(std::uint8_t byte, bool telnet);
  // Sends what the send buffer holds: bytes sent, -1 on failure.
  long ForceSend();

  // A received byte through the Telnet layer: the byte to deliver, 0 when consumed.
  std::uint8_t TelnetRead(std::uint8_t byte) { return telnet_.HandleRead(byte, *this); }
  bool TelnetInCommand() const { return telnet_.InCommand(); }
  // How the next connection answers the host's Telnet options.
  void SetTelnetPolicy(TelnetPolicy policy) { telnetPolicy_ = policy; }
  // What the host is told of the terminal: its type's name and the window size.
  void SetTelnetTerminal(const TelnetTerminal* terminal) { telnet_.SetTerminal(terminal); }
  // The window size goes to the host again when it changed (while the host asked for it).
  void UpdateTelnetWindowSize() { telnet_.SendWindowSizeIfChanged(*this); }
  const TelnetLayer& Telnet() const { return telnet_; }

  // A read event arrived.
  void SetRead();

  int LastError() const { return lastError_; }
  bool connected = false;

 private:
  bool Startup(int* error);
  void Shutdown();
  // net_connect: a socket (connected, or left unconnected after an option failed), or
  // nullptr with lastError_ set.
  std::unique_ptr<NetSocket> Connect(const std::string& host, int port, int receiveSize,
                                     int sendSize);
  bool WaitForConnection(NetSocket& socket);
  // net_send: bytes taken into the send buffer, 0 on failure.
  long Send(const std::uint8_t* bytes, std::size_t count);
  bool CanRead();
  long Read(std::uint8_t* buffer, std::size_t size);
  void SendCommand(const std::uint8_t* bytes, std::size_t count) override;
  void Trace(const std::string& line);

  TerminalWindow& window_;
  const Clock& clock_;
  LineDevices& devices_;
  DataDump& dump_;
  NetTrace& trace_;
  TelnetLayer telnet_;
  TelnetPolicy telnetPolicy_ = TelnetPolicy::Negotiate;

  bool netStarted_ = false;
  std::string ownHostName_;
  std::unique_ptr<NetSocket> socket_;
  std::uint32_t tag_ = 0;
  std::vector<std::uint8_t> receive_;
  std::size_t filled_ = 0;
  std::size_t consumed_ = 0;
  std::array<std::uint8_t, kSendBufferSize> send_{};
  std::size_t sendInd_ = 0;
  bool dataPending_ = false;
  std::int64_t lastPoll_ = 0;
  int lastError_ = 0;
};

// The address of a dotted IPv4 text "a.b.c.d" (host byte order); false for anything else.
bool ParseDottedAddress(const std::string& text, std::uint32_t* address);

}  // namespace zel
