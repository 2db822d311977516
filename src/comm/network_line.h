#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "comm/telnet.h"
#include "platform/line_device.h"

namespace zel {

class Clock;
class DataDump;
class NetTrace;
class Pump;

// The network line behind the port layer: one TCP connection, output queued and sent in
// blocks, input received straight into the port layer's receive buffer, one system call for
// as much as the buffer takes, the Telnet handling for port 23, and the "NetDump" trace.
//
// Sending never waits for the host: what the connection does not take now stays queued and
// goes out at the next attempt (the line service, a write event, the next block). Only a
// host that leaves megabytes unread makes the writer wait, with the window alive. Queued
// bytes are given up only when the connection is gone or has taken nothing for a minute;
// they are counted, and the port layer tells the user.
class NetworkLine final : private TelnetReplies {
 public:
  // Output is handed to the connection once this much waits, without waiting for the line
  // service.
  static constexpr std::size_t kSendBufferSize = 512;
  // Output a host may leave unread before the writer waits for it.
  static constexpr std::size_t kMaxQueuedOutput = std::size_t{4} << 20;
  // What a writer may add beyond that while the user has asked for something (a key, a
  // command, a click): the wait ends so that it is taken at once. The queue never holds
  // more: a write beyond it (the session is ending) is counted as not sent.
  static constexpr std::size_t kQueueOvershoot = std::size_t{64} << 10;
  // A drained output queue that grew beyond this is given back, and one whose sent part is
  // this large is compacted.
  static constexpr std::size_t kCompactAt = 64000;
  // How often a waiting writer tries again.
  static constexpr int kRoomWaitMs = 10;
  // Queued output the connection has taken nothing of for this long is given up.
  static constexpr int kSendStallMs = 60000;
  static constexpr int kPollIntervalMs = 100;
  // How long opening waits for the connection to be made: the time-out of a connection
  // attempt.
  static constexpr int kConnectTimeoutMs = 21000;
  static constexpr int kErrorInterrupted = 10004;
  static constexpr int kErrorWouldBlock = 10035;
  static constexpr int kErrorNoBufferSpace = 10055;
  static constexpr int kErrorNotConnected = 10057;
  static constexpr int kErrorShutDown = 10058;
  static constexpr int kErrorTimedOut = 10060;

  NetworkLine(Pump& pump, const Clock& clock, LineDevices& devices, DataDump& dump,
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
  // The connection's system send buffer, for a stream of bulk output (a file transfer):
  // bytes, or 0 for the size it was opened with.
  void SetSendBuffer(int bytes);
  bool IsOpen() const { return socket_ != nullptr; }
  std::uint32_t Tag() const { return tag_; }

  struct PollResult {
    int count = 0;           // bytes that can be read now
    bool received = false;   // a receive succeeded (0 bytes: the peer closed)
    bool readError = false;  // a receive failed
  };
  // The poll of Port_Available once the port layer's buffer is empty: receives what the
  // connection holds, up to size bytes, into buffer.
  PollResult Poll(std::uint8_t* buffer, std::size_t size);

  // One byte to the output queue, doubled when it is IAC on a Telnet connection: code 0, or
  // the Winsock error (99 when there is none) when there is no connection to queue for.
  int WriteByte(std::uint8_t byte, bool telnet);
  // The bytes as WriteByte would send them one by one; how many were taken before the first
  // that failed (all of them when none did).
  std::size_t WriteBytes(const std::uint8_t* bytes, std::size_t count, bool telnet);
  // Hands the queued output to the connection as far as it takes it now, without waiting:
  // bytes sent, -1 when the connection failed (its queue is then given up).
  long ForceSend();
  // Output waiting for the host.
  std::size_t Queued() const { return send_.size() - sendHead_; }
  // While on, output written without a connection is kept for the next one (a reconnection
  // is due). Turned off without a connection, what was kept is given up.
  void HoldOutput(bool on);
  // Bytes given up since the last call and the Winsock error that says why; false when none.
  bool TakeUnsent(std::size_t* count, int* error);
  // When queued output that the host does not take will be given up; empty when nothing
  // waits to be sent.
  std::optional<std::int64_t> StallDeadline() const;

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
  // net_send: bytes taken into the output queue, 0 when there is nothing to queue for.
  long Send(const std::uint8_t* bytes, std::size_t count);
  // The writer's wait while the host leaves too much unread.
  void WaitForRoom();
  bool UserAskedForSomething();
  // Queued bytes counted as not sent, for error.
  void GiveUpQueue(int error);
  void CountUnsent(std::size_t count, int error);
  void CompactQueue();
  // Bytes received, 0 when the peer closed or (nothingWaiting) nothing waits, -1 on failure.
  long Read(std::uint8_t* buffer, std::size_t size, bool* nothingWaiting);
  void SendCommand(const std::uint8_t* bytes, std::size_t count) override;
  void Trace(const std::string& line);

  Pump& pump_;
  const Clock& clock_;
  LineDevices& devices_;
  DataDump& dump_;
  NetTrace& trace_;
  int openedSendSize_ = 0;  // the send buffer the connection was opened with
  TelnetLayer telnet_;
  TelnetPolicy telnetPolicy_ = TelnetPolicy::Negotiate;

  bool netStarted_ = false;
  std::string ownHostName_;
  std::unique_ptr<NetSocket> socket_;
  std::uint32_t tag_ = 0;
  std::vector<std::uint8_t> send_;  // the output queue; sent from sendHead_ on
  std::size_t sendHead_ = 0;
  std::int64_t lastProgress_ = 0;  // when the connection last took output (or the queue began)
  bool sendBlocked_ = false;        // the last attempt found the connection full
  bool sendFailed_ = false;         // the connection refused output: nothing more is queued
  bool answersQueued_ = false;      // Telnet answers wait for the end of the received block
  bool holdOutput_ = false;
  std::size_t unsent_ = 0;
  int unsentError_ = 0;
  bool dataPending_ = false;
  std::int64_t lastPoll_ = 0;
  int lastError_ = 0;
};

// The address of a dotted IPv4 text "a.b.c.d" (host byte order); false for anything else.
bool ParseDottedAddress(const std::string& text, std::uint32_t* address);

}  // namespace zel
