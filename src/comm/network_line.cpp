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
                         DataDump& dump, NetTrace& trace)
    : pump_(pump), clock_(clock), devices_(devices), dump_(dump), trace_(trace),
      telnet_(trace) {}

NetworkLine::~NetworkLine() {
  if (socket_ != nullptr) {
    int error = 0;
    socket_->StopNotifications();
    socket_->Close(&error);
  }
  if (netStarted_) devices_.StopNetwork();
}

void NetworkLine::Trace(const std::string& line) { trace_.Line(line); }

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

NetworkLine::OpenResult NetworkLine::Open(const std::string& host, int port, std::uint32_t tag,
                                          int receiveSize, int sendSize) {
  OpenResult result;
  if (socket_ != nullptr) Close();
  lastPoll_ = 0;
  tag_ = tag;
  int error = 0;
  std::unique_ptr<NetSocket> socket;
  if (!Startup(&error)) {
    result.errorText = " Cannot initiate network handling";
    result.errorCode = error != 0 ? error : -1;
  } else {
    socket = Connect(host, port, receiveSize, sendSize);
    openedSendSize_ = sendSize;
    if (socket == nullptr) {
      result.errorText = "Cannot connect to network port";
      result.errorCode = lastError_;
    } else {
      connected = true;
    }
  }
  if (socket == nullptr) {
    tag_ = 0;
    result.code = kPortGeneralFailure;
    return result;
  }
  socket_ = std::move(socket);
  // Output kept while a reconnection was due goes to this connection.
  if (!holdOutput_) GiveUpQueue(kErrorNotConnected);
  lastProgress_ = clock_.NowMs();
  sendBlocked_ = false;
  sendFailed_ = false;
  answersQueued_ = false;
  dataPending_ = false;
  // A command cut off by the end of an earlier connection must not eat this one's bytes,
  // and the new host negotiates every option afresh.
  telnet_.Reset(telnetPolicy_);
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
    // What the connection still takes goes out; the rest was meant for this connection and
    // is given up with it (counted, so that the user hears of it).
    ForceSend();
    int error = 0;
    socket_->StopNotifications();
    socket_->Close(&error);
    socket_.reset();
    GiveUpQueue(sendFailed_ ? lastError_ : kErrorShutDown);
  }
  tag_ = 0;
  Shutdown();
  sendBlocked_ = false;
  sendFailed_ = false;
  answersQueued_ = false;
  telnet_.Reset(telnetPolicy_);
  return kPortOk;
}

void NetworkLine::HoldOutput(bool on) {
  holdOutput_ = on;
  if (!on && socket_ == nullptr) GiveUpQueue(kErrorNotConnected);
}

bool NetworkLine::TakeUnsent(std::size_t* count, int* error) {
  if (unsent_ == 0) return false;
  *count = unsent_;
  *error = unsentError_;
  unsent_ = 0;
  unsentError_ = 0;
  return true;
}

std::optional<std::int64_t> NetworkLine::StallDeadline() const {
  if (socket_ == nullptr || Queued() == 0) return std::nullopt;
  return lastProgress_ + kSendStallMs;
}

void NetworkLine::CountUnsent(std::size_t count, int error) {
  if (count == 0) return;
  unsent_ += count;
  unsentError_ = error;
}

void NetworkLine::GiveUpQueue(int error) {
  CountUnsent(Queued(), error);
  send_.clear();
  sendHead_ = 0;
  CompactQueue();
}

void NetworkLine::CompactQueue() {
  if (sendHead_ == send_.size()) {
    send_.clear();
    sendHead_ = 0;
  } else if (sendHead_ >= kCompactAt && sendHead_ * 2 >= send_.size()) {
    send_.erase(send_.begin(), send_.begin() + static_cast<std::ptrdiff_t>(sendHead_));
    sendHead_ = 0;
  }
  // A queue that once held megabytes does not keep them once it has drained.
  if (send_.empty() && send_.capacity() > kCompactAt) {
    std::vector<std::uint8_t>().swap(send_);
  }
}

void NetworkLine::SetRead() {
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

NetworkLine::PollResult NetworkLine::Poll(std::uint8_t* buffer, std::size_t size) {
  PollResult result;
  // The Telnet answers to the block just handled go out together, before the next block.
  if (answersQueued_) ForceSend();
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

long NetworkLine::Send(const std::uint8_t* bytes, std::size_t count) {
  if (socket_ == nullptr && !holdOutput_) return 0;
  if (trace_.Open()) Trace("net_send. Sending " + std::to_string(count) + " characters");
  if (sendFailed_) {
    // The connection refused output; the bytes are counted until it is replaced.
    CountUnsent(count, lastError_);
    return static_cast<long>(count);
  }
  if (socket_ == nullptr && Queued() >= kMaxQueuedOutput) {
    CountUnsent(count, kErrorNotConnected);
    return static_cast<long>(count);
  }
  // A full block goes out before more is added, unless the connection just said it is full:
  // then the next attempt is the line service's or a write event's.
  if (Queued() >= kSendBufferSize && !sendBlocked_) ForceSend();
  if (Queued() >= kMaxQueuedOutput) WaitForRoom();
  if (sendFailed_) {
    CountUnsent(count, lastError_);
    return static_cast<long>(count);
  }
  if (Queued() >= kMaxQueuedOutput + kQueueOvershoot) {
    // The wait ended without room (the session is ending): the queue never grows past its
    // bound; what does not fit is counted as not sent.
    CountUnsent(count, kErrorNoBufferSpace);
    return static_cast<long>(count);
  }
  if (Queued() == 0) lastProgress_ = clock_.NowMs();
  send_.insert(send_.end(), bytes, bytes + count);
  if (trace_.Open()) {
    Trace("net_send. sent " + std::to_string(count) + " chars, current index now " +
          std::to_string(Queued()));
  }
  return static_cast<long>(count);
}

bool NetworkLine::UserAskedForSomething() {
  return pump_.UserRequestQueued();
}

void NetworkLine::WaitForRoom() {
  // The host has left megabytes unread: the writer waits for it, with the window alive. The
  // wait ends when the host reads, when the connection fails or is given up, when the
  // window closes, and (within a margin) when the user asks for something, so that a key, a
  // command or Stop is taken at once.
  while (socket_ != nullptr && !sendFailed_ && Queued() >= kMaxQueuedOutput) {
    if (pump_.SessionEnding()) return;
    if (UserAskedForSomething() && Queued() < kMaxQueuedOutput + kQueueOvershoot) return;
    // The next message may be the write event that says there is room again.
    pump_.WaitForMessage(kRoomWaitMs);
    ForceSend();
  }
}

long NetworkLine::ForceSend() {
  sendBlocked_ = false;
  if (socket_ == nullptr || sendFailed_ || Queued() == 0) return 0;
  const std::size_t waiting = Queued();
  if (trace_.Open()) {
    Trace("net_forcesend. socket " + std::to_string(tag_) + " is about to write " +
          std::to_string(waiting) + " characters");
  }
  answersQueued_ = false;
  const std::size_t start = sendHead_;
  bool failed = false;
  while (Queued() > 0) {
    int error = 0;
    const long count = socket_->Send(send_.data() + sendHead_, Queued(), &error);
    if (count > 0) {
      sendHead_ += static_cast<std::size_t>(count);
      continue;
    }
    if (count == 0 || error == kErrorWouldBlock) {
      // Full: the rest waits for the host to read.
      sendBlocked_ = true;
      break;
    }
    lastError_ = error;
    failed = true;
    break;
  }
  const std::size_t sent = sendHead_ - start;
  const std::int64_t now = clock_.NowMs();
  if (sent > 0) lastProgress_ = now;
  if (trace_.Open()) {
    if (sent > 0) trace_.Bytes(send_.data() + start, sent, 0);
    Trace(failed ? "net_forcesend. error " + std::to_string(lastError_)
                 : "net_forcesend. wrote " + std::to_string(sent) + " characters");
  }
  if (failed) {
    sendFailed_ = true;
    GiveUpQueue(lastError_);
  } else if (Queued() > 0 && now - lastProgress_ >= kSendStallMs) {
    // The host has taken nothing for a minute: what waits is given up rather than held
    // without end.
    GiveUpQueue(kErrorTimedOut);
  }
  CompactQueue();
  if (trace_.Open()) Trace("net_forcesend. Net_SendInd is now " + std::to_string(Queued()));
  return failed ? -1 : static_cast<long>(sent);
}

int NetworkLine::WriteByte(std::uint8_t byte, bool telnet) {
  long result = Send(&byte, 1);
  if (telnet && result >= 1 && byte == TelnetLayer::kIac) result = Send(&byte, 1);
  if (result >= 1) return kPortOk;
  const int code = lastError_ != 0 ? lastError_ : kPortGeneralFailure;
  if (dump_.On()) dump_.EventLine("__Wrtcha1. Error " + std::to_string(code));
  return code;
}

void NetworkLine::SetSendBuffer(int bytes) {
  if (socket_ == nullptr) return;
  const int size = bytes > 0 ? bytes : openedSendSize_;
  int error = 0;
  if (size > 0) socket_->SetOption(SocketOption::SendBuffer, size, &error);
}

std::size_t NetworkLine::WriteBytes(const std::uint8_t* bytes, std::size_t count, bool telnet) {
  // The trace shows each byte's send as it always has.
  if (trace_.Open()) return 0;
  std::size_t taken = 0;
  while (taken < count) {
    // A Telnet line doubles each IAC: the piece ends with it, and a second one follows.
    std::size_t piece = count - taken;
    if (telnet) {
      if (const void* iac = std::memchr(bytes + taken, TelnetLayer::kIac, piece)) {
        const auto* at = static_cast<const std::uint8_t*>(iac);
        piece = static_cast<std::size_t>(at - (bytes + taken)) + 1;
      }
    }
    if (Send(bytes + taken, piece) < static_cast<long>(piece)) return taken;
    if (telnet && bytes[taken + piece - 1] == TelnetLayer::kIac &&
        Send(bytes + taken + piece - 1, 1) < 1) {
      return taken + piece;
    }
    taken += piece;
  }
  return taken;
}

void NetworkLine::SendCommand(const std::uint8_t* bytes, std::size_t count) {
  // Answers are gathered: a burst of requests is answered in a few sends, not one each.
  if (Send(bytes, count) > 0) answersQueued_ = true;
}

}  // namespace zel
