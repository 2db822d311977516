#include "comm/network_line.h"

#include <algorithm>
#include <cstring>

#include "comm/data_dump.h"
#include "comm/port_types.h"
#include "platform/clock.h"
#include "terminal/pump.h"

namespace zel {

bool ParseDottedAddress(const std::string& text, std::uint32_t* address) {
  std::uint32_t result = 0;
  int parts = 0;
  std::size_t i = 0;
  while (parts < 4) {
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    std::uint32_t part = 0;
    int digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      part = part * 10 + static_cast<std::uint32_t>(text[i] - '0');
      if (++digits > 3 || part > 255) return false;
      ++i;
    }
    result = (result << 8) | part;
    if (++parts < 4) {
      if (i >= text.size() || text[i] != '.') return false;
      ++i;
    }
  }
  if (i != text.size()) return false;
  *address = result;
  return true;
}

NetworkLine::NetworkLine(Pump& pump, const Clock& clock, LineDevices& devices,
                         DataDump& dump, NetTrace& trace, OutputQueue& output)
    : pump_(pump), clock_(clock), devices_(devices), dump_(dump), trace_(trace),
      output_(output) {}

NetworkLine::~NetworkLine() {
  if (socket_ != nullptr) {
    int error = 0;
    socket_->StopNotifications();
    socket_->Close(&error);
  }
  if (netStarted_) devices_.StopNetwork();
}

void NetworkLine::Trace(const std::string& line) { trace_.Line(line); }

std::string NetworkLine::Where(PortKind, const LineSettings& settings) const {
  return PrintableText(settings.hostName) + ":" + std::to_string(settings.hostPort);
}

bool NetworkLine::Startup(int* error) {
  if (netStarted_) return true;
  if (!devices_.StartNetwork(error)) return false;
  netStarted_ = true;
  ownHostName_ = devices_.LocalHostName().substr(0, 40);
  return true;
}

void NetworkLine::Shutdown() {
  if (!netStarted_) return;
  // The trace stays open with the data dump, so that a reconnection is traced after what
  // went before instead of being lost.
  devices_.StopNetwork();
  netStarted_ = false;
}

Line::OpenResult NetworkLine::Open(PortKind, const LineSettings& settings, std::uint32_t tag) {
  OpenResult result;
  if (socket_ != nullptr) Close();
  lastPoll_ = 0;
  tag_ = tag;
  int error = 0;
  std::unique_ptr<NetSocket> socket;
  int errorCode = 0;
  if (!Startup(&error)) {
    result.errorText = " Cannot initiate network handling";
    errorCode = error != 0 ? error : -1;
  } else {
    socket = Connect(settings.hostName, settings.hostPort, kLineQueueSize, kLineQueueSize);
    openedSendSize_ = kLineQueueSize;
    if (socket == nullptr) {
      result.errorText = "Cannot connect to network port";
      errorCode = lastError_;
    }
  }
  if (socket == nullptr) {
    tag_ = 0;
    result.code = kPortGeneralFailure;
    result.errorText += " " + settings.hostName + ":" + std::to_string(settings.hostPort);
    result.reason = WinsockErrorText(errorCode);
    return result;
  }
  socket_ = std::move(socket);
  dataPending_ = false;
  output_.Attach(*this, &trace_, tag_);
  return result;
}
std::unique_ptr<NetSocket> NetworkLine::Connect(const std::string& host, int port,
                                                int receiveSize, int sendSize) {
  int error = 0;
  if (!Startup(&error)) {
    lastError_ = error;
    pump_.Beep();
    return nullptr;
  }
  auto socket = devices_.CreateSocket(&error);
  if (socket == nullptr) {
    lastError_ = error;
    pump_.Beep();
    return nullptr;
  }
  std::uint32_t address = 0;
  if (!ParseDottedAddress(host, &address)) {
    if (trace_.Open()) Trace("net_connect. about to gethostbyname for <" + host + ">");
    if (!devices_.ResolveHost(host, &address, &error)) {
      Trace("net_connect. Problems, ip-nr not found");
      lastError_ = error;
      pump_.Beep();
      socket->Close(&error);
      return nullptr;
    }
    Trace("net_connect. OK ip-nr found");
  }
  bool failed = false;
  // What the terminal sends is gathered and handed over at once; held back until the host
  // acknowledges the last piece, a typed key's echo would come a round trip late. A system
  // that cannot do it still carries the data.
  socket->SetOption(SocketOption::NoDelay, 1, &error);
  // A Telnet host marks an interrupt with IAC DM and sends its IAC as urgent data. Taken out
  // of the stream, the IAC would be missing and the DM shown as a character; left in place,
  // the pair is the command it is.
  socket->SetOption(SocketOption::UrgentInline, 1, &error);
  if (!socket->SetOption(SocketOption::ReuseAddress, 1, &error)) pump_.Beep();
  int reuse = 1234;
  if (!socket->GetOption(SocketOption::ReuseAddress, &reuse, &error)) {
    pump_.Beep();
    lastError_ = error;
    failed = true;
  } else if (reuse == 1234) {
    pump_.Beep();
  }
  if (!failed && receiveSize != 0 &&
      !socket->SetOption(SocketOption::ReceiveBuffer, receiveSize, &error)) {
    pump_.Beep();
    lastError_ = error;
    failed = true;
  }
  if (!failed && sendSize != 0 && !socket->SetOption(SocketOption::SendBuffer, sendSize, &error)) {
    pump_.Beep();
    lastError_ = error;
    failed = true;
  }
  if (!failed && !socket->StartNotifications(tag_, &error)) {
    if (trace_.Open()) {
      Trace("net_connect. error " + std::to_string(error) + " when asyncselect was executed");
      pump_.Beep();
    }
  }
  if (failed) {
    // The socket stays, unconnected: no data will flow until the line is reopened.
    pump_.Beep();
    return socket;
  }
  bool made = socket->Connect(address, port, &error);
  if (!made) {
    lastError_ = error;
  } else {
    made = WaitForConnection(*socket);
  }
  if (!made) {
    socket->StopNotifications();
    socket->Close(&error);
    return nullptr;
  }
  return socket;
}

bool NetworkLine::WaitForConnection(NetSocket& socket) {
  // The attempt's outcome comes as a connect event; the window stays alive while it is
  // awaited, and a refused or unreachable host is reported now rather than as a line that
  // never carries data.
  const std::int64_t deadline = clock_.NowMs() + kConnectTimeoutMs;
  while (socket.State() == ConnectState::Connecting) {
    const std::int64_t now = clock_.NowMs();
    if (now >= deadline) {
      lastError_ = kErrorTimedOut;
      return false;
    }
    if (pump_.SessionEnding()) {
      lastError_ = kErrorInterrupted;
      return false;
    }
    pump_.PumpWait(static_cast<int>(std::min<std::int64_t>(10, deadline - now)));
  }
  if (socket.State() == ConnectState::Failed) {
    lastError_ = socket.ConnectError();
    return false;
  }
  return true;
}

int NetworkLine::Close() {
  if (socket_ != nullptr) {
    output_.Detach();
    int error = 0;
    socket_->StopNotifications();
    socket_->Close(&error);
    socket_.reset();
  }
  tag_ = 0;
  Shutdown();
  return kPortOk;
}

void NetworkLine::ReadEvent() {
  dataPending_ = true;
  Trace("Net_setRead. thera is data to be read");
}

long NetworkLine::Read(std::uint8_t* buffer, std::size_t size, bool* nothingWaiting) {
  *nothingWaiting = false;
  if (socket_ == nullptr || !dataPending_) return 0;
  int error = 0;
  long count = socket_->Receive(buffer, size, &error);
  if (count < 0 && error == kErrorWouldBlock) {
    // Nothing waits after all: not a failure of the connection.
    *nothingWaiting = true;
    count = 0;
  } else if (count < 0) {
    lastError_ = error;
  }
  if (trace_.Open()) {
    Trace("Net_Read. read " + std::to_string(count) + " characters");
    if (count > 0) trace_.Bytes(buffer, static_cast<std::size_t>(count), 50);
  }
  if (count == 0) dataPending_ = false;
  return count;
}

Line::Polled NetworkLine::Poll(std::uint8_t* buffer, std::size_t size) {
  Polled result;
  result.inBuffer = true;
  const std::int64_t now = clock_.NowMs();
  if (now - lastPoll_ > kPollIntervalMs) {
    lastPoll_ = now;
    dataPending_ = true;
  }
  // The receive itself is the readability test: one system call, which finds nothing
  // (would block) as cheaply as a query would.
  if (socket_ == nullptr || !dataPending_) return result;
  bool nothingWaiting = false;
  const long count = Read(buffer, size, &nothingWaiting);
  if (count < 0) {
    result.readError = true;
    return result;
  }
  if (nothingWaiting) return result;
  result.received = true;
  result.count = static_cast<int>(count);
  if (dump_.On()) dump_.EventLine("Net: read " + std::to_string(count) + " chars");
  return result;
}

long NetworkLine::SendNow(const std::uint8_t* bytes, std::size_t count, int* error) {
  if (socket_ == nullptr) {
    *error = OutputQueue::kErrorNotConnected;
    return -1;
  }
  const long sent = socket_->Send(bytes, count, error);
  if (sent >= 0) return sent;
  if (*error == kErrorWouldBlock) return 0;
  lastError_ = *error;
  return -1;
}

std::size_t NetworkLine::WriteBytes(const std::uint8_t* bytes, std::size_t count) {
  if (trace_.Open()) return 0;
  return output_.Add(bytes, count) >= static_cast<long>(count) ? count : 0;
}

void NetworkLine::SetBulkSendBuffer(int bytes) {
  if (socket_ == nullptr) return;
  const int size = bytes > 0 ? bytes : openedSendSize_;
  int error = 0;
  if (size > 0) socket_->SetOption(SocketOption::SendBuffer, size, &error);
}

int NetworkLine::WriteByte(std::uint8_t byte) {
  if (output_.Add(&byte, 1) >= 1) return kPortOk;
  const int code = lastError_ != 0 ? lastError_ : kPortGeneralFailure;
  if (dump_.On()) dump_.EventLine("__Wrtcha1. Error " + std::to_string(code));
  return code;
}

// ---------------------------------------------------------------- TelnetLine

Line::OpenResult TelnetLine::Open(PortKind kind, const LineSettings& settings,
                                  std::uint32_t tag) {
  policy_ = settings.telnetRefuseAll ? TelnetPolicy::RefuseAll : TelnetPolicy::Negotiate;
  const OpenResult result = network_.Open(kind, settings, tag);
  answersQueued_ = false;
  // A command cut off by the end of an earlier connection must not eat this one's bytes,
  // and the new host negotiates every option afresh.
  telnet_.Reset(policy_);
  return result;
}

int TelnetLine::Close() {
  const int code = network_.Close();
  answersQueued_ = false;
  telnet_.Reset(policy_);
  return code;
}

Line::Polled TelnetLine::Poll(std::uint8_t* buffer, std::size_t size) {
  if (answersQueued_) {
    answersQueued_ = false;
    output_.Send();
  }
  return network_.Poll(buffer, size);
}

std::size_t TelnetLine::PlainRun(const std::uint8_t* bytes, std::size_t count) const {
  if (telnet_.InCommand()) return 0;
  if (const void* iac = std::memchr(bytes, TelnetLayer::kIac, count)) {
    return static_cast<std::size_t>(static_cast<const std::uint8_t*>(iac) - bytes);
  }
  return count;
}

int TelnetLine::WriteByte(std::uint8_t byte) {
  const int code = network_.WriteByte(byte);
  if (code != kPortOk || byte != TelnetLayer::kIac) return code;
  return network_.WriteByte(byte);
}

std::size_t TelnetLine::WriteBytes(const std::uint8_t* bytes, std::size_t count) {
  std::size_t taken = 0;
  while (taken < count) {
    // A piece ends with an IAC, which a second one follows.
    std::size_t piece = count - taken;
    if (const void* iac = std::memchr(bytes + taken, TelnetLayer::kIac, piece)) {
      piece = static_cast<std::size_t>(static_cast<const std::uint8_t*>(iac) - (bytes + taken)) + 1;
    }
    if (network_.WriteBytes(bytes + taken, piece) < piece) return taken;
    if (bytes[taken + piece - 1] == TelnetLayer::kIac &&
        network_.WriteBytes(bytes + taken + piece - 1, 1) < 1) {
      return taken + piece;
    }
    taken += piece;
  }
  return taken;
}

void TelnetLine::SendCommand(const std::uint8_t* bytes, std::size_t count) {
  if (output_.Add(bytes, count) > 0) answersQueued_ = true;
}

}  // namespace zel
