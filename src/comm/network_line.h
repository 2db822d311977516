#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "comm/line.h"
#include "comm/output_queue.h"
#include "comm/telnet.h"
#include "platform/line_device.h"

namespace zel {

class Clock;
class DataDump;
class NetTrace;
class Pump;

// The network line behind the port layer: one TCP connection, its output through the port
// layer's output queue, its input received straight into the port layer's receive buffer,
// one system call for as much as the buffer takes, and the "NetDump" trace. As it stands it
// is raw TCP; TelnetLine puts the Telnet layer over it.
class NetworkLine final : public Line, private OutputSink {
 public:
  static constexpr int kPollIntervalMs = 100;
  // How long opening waits for the connection to be made: the time-out of a connection
  // attempt.
  static constexpr int kConnectTimeoutMs = 21000;
  static constexpr int kErrorInterrupted = 10004;
  static constexpr int kErrorWouldBlock = 10035;
  static constexpr int kErrorTimedOut = 10060;

  NetworkLine(Pump& pump, const Clock& clock, LineDevices& devices, DataDump& dump,
              NetTrace& trace, OutputQueue& output);
  ~NetworkLine() override;
  NetworkLine(const NetworkLine&) = delete;
  NetworkLine& operator=(const NetworkLine&) = delete;

  // --- the line
  ConnectionMode Mode() const override { return ConnectionMode::RawTcp; }
  std::string Where(PortKind kind, const LineSettings& settings) const override;
  std::string ErrorText(int code) const override { return WinsockErrorText(code); }
  // Connects to the settings' host and port; a failure is told with host:port and the
  // Winsock number.
  OpenResult Open(PortKind kind, const LineSettings& settings, std::uint32_t tag) override;
  int Close() override;
  bool IsOpen() const override { return socket_ != nullptr; }
  // The poll of Port_Available once the port layer's buffer is empty: receives what the
  // connection holds, up to size bytes, into buffer.
  Polled Poll(std::uint8_t* buffer, std::size_t size) override;
  // A read event: the connection is asked at the next poll.
  void ReadEvent() override;
  int LastError() const override { return lastError_; }
  // One byte to the output queue: code 0, or the Winsock error (99 when there is none) when
  // there is no connection to queue for.
  int WriteByte(std::uint8_t byte) override;
  // The bytes into the output queue at once; none while the trace is on, which shows each
  // byte's send as it always has.
  std::size_t WriteBytes(const std::uint8_t* bytes, std::size_t count) override;
  void SetBulkSendBuffer(int bytes) override;
  bool TracedAsNetwork() const override { return true; }

 private:
  bool Startup(int* error);
  void Shutdown();
  // net_connect: a socket (connected, or left unconnected after an option failed), or
  // nullptr with lastError_ set.
  std::unique_ptr<NetSocket> Connect(const std::string& host, int port, int receiveSize,
                                     int sendSize);
  bool WaitForConnection(NetSocket& socket);
  long SendNow(const std::uint8_t* bytes, std::size_t count, int* error) override;
  // Bytes received, 0 when the peer closed or (nothingWaiting) nothing waits, -1 on failure.
  long Read(std::uint8_t* buffer, std::size_t size, bool* nothingWaiting);
  void Trace(const std::string& line);

  Pump& pump_;
  const Clock& clock_;
  LineDevices& devices_;
  DataDump& dump_;
  NetTrace& trace_;
  OutputQueue& output_;

  bool netStarted_ = false;
  std::string ownHostName_;
  std::unique_ptr<NetSocket> socket_;
  std::uint32_t tag_ = 0;
  bool dataPending_ = false;
  std::int64_t lastPoll_ = 0;
  int lastError_ = 0;
  int openedSendSize_ = 0;  // the send buffer the connection was opened with
};

// The Telnet layer over the network line (port 23, or as the settings choose): every received
// byte passes the layer, which answers the host's negotiation; IAC is doubled on the way out;
// the window size goes to a host that asked for it whenever it changes.
class TelnetLine final : public Line, private TelnetReplies {
 public:
  TelnetLine(NetworkLine& network, OutputQueue& output, NetTrace& trace)
      : network_(network), output_(output), telnet_(trace) {}

  ConnectionMode Mode() const override { return ConnectionMode::Telnet; }
  std::string Where(PortKind kind, const LineSettings& settings) const override {
    return network_.Where(kind, settings);
  }
  std::string ErrorText(int code) const override { return network_.ErrorText(code); }
  // The connection, with every option off and the settings' policy for the host's requests.
  OpenResult Open(PortKind kind, const LineSettings& settings, std::uint32_t tag) override;
  int Close() override;
  bool IsOpen() const override { return network_.IsOpen(); }
  // The answers to the block just handled go out together, before the next block.
  Polled Poll(std::uint8_t* buffer, std::size_t size) override;
  void ReadEvent() override { network_.ReadEvent(); }
  int LastError() const override { return network_.LastError(); }
  bool FiltersBytes() const override { return true; }
  std::uint8_t FilterByte(std::uint8_t byte) override { return telnet_.HandleRead(byte, *this); }
  std::size_t PlainRun(const std::uint8_t* bytes, std::size_t count) const override;
  int WriteByte(std::uint8_t byte) override;
  // The bytes with each IAC doubled, in pieces that end at an IAC.
  std::size_t WriteBytes(const std::uint8_t* bytes, std::size_t count) override;
  void SetBulkSendBuffer(int bytes) override { network_.SetBulkSendBuffer(bytes); }
  // The window size goes to the host again when it changed (while the host asked for it).
  void Service() override { telnet_.SendWindowSizeIfChanged(*this); }
  void SetTerminal(const TelnetTerminal* terminal) override { telnet_.SetTerminal(terminal); }
  bool TracedAsNetwork() const override { return true; }

  const TelnetLayer& Layer() const { return telnet_; }

 private:
  // Answers are gathered: a burst of requests is answered in a few sends, not one each.
  void SendCommand(const std::uint8_t* bytes, std::size_t count) override;

  NetworkLine& network_;
  OutputQueue& output_;
  TelnetLayer telnet_;
  TelnetPolicy policy_ = TelnetPolicy::Negotiate;
  bool answersQueued_ = false;  // Telnet answers wait for the end of the received block
};

// The address of a dotted IPv4 text "a.b.c.d" (host byte order); false for anything else.
bool ParseDottedAddress(const std::string& text, std::uint32_t* address);

}  // namespace zel
