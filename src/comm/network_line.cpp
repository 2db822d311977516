#include "comm/network_line.h"

#include <algorithm>
#include <cstring>

#include "comm/data_dump.h"
#include "comm/port_types.h"
#include "platform/clock.h"
#include "terminal/terminal_window.h"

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

NetworkLine::NetworkLine(TerminalWindow& window, const Clock& clock, LineDevices& devices,
                         DataDump& dump, NetTrace& trace)
    : window_(window), clock_(clock), devices_(devices), dump_(dump), trace_(trace),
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
  filled_ = 0;
  consumed_ = 0;
  receive_.assign(kReceiveBufferSize, 0);
  sendInd_ = 0;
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
    window_.Beep();
    return nullptr;
  }
  auto socket = devices_.CreateSocket(&error);
  if (socket == nullptr) {
    lastError_ = error;
    window_.Beep();
    return nullptr;
  }
  std::uint32_t address = 0;
  if (!ParseDottedAddress(host, &address)) {
    if (trace_.Open()) Trace("net_connect. about to gethostbyname for <" + host + ">");
    if (!devices_.ResolveHost(host, &address, &error)) {
      Trace("net_connect. Problems, ip-nr not found");
      lastError_ = error;
      window_.Beep();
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
  if (!socket->SetOption(SocketOption::ReuseAddress, 1, &error)) window_.Beep();
  int reuse = 1234;
  if (!socket->GetOption(SocketOption::ReuseAddress, &reuse, &error)) {
    window_.Beep();
    lastError_ = error;
    failed = true;
  } else if (reuse == 1234) {
    window_.Beep();
  }
  if (!failed && receiveSize != 0 &&
      !socket->SetOption(SocketOption::ReceiveBuffer, receiveSize, &error)) {
    window_.Beep();
    lastError_ = error;
    failed = true;
  }
  if (!failed && sendSize != 0 && !socket->SetOption(SocketOption::SendBuffer, sendSize, &error)) {
    window_.Beep();
    lastError_ = error;
    failed = true;
  }
  if (!failed && !socket->StartNotifications(tag_, &error)) {
    if (trace_.Open()) {
      Trace("net_connect. error " + std::to_string(error) + " when asyncselect was executed");
      window_.Beep();
    }
  }
  if (failed) {
    // The socket stays, unconnected: no data will flow until the line is reopened.
    window_.Beep();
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
    if (window_.SessionEnding()) {
      lastError_ = kErrorInterrupted;
      return false;
    }
    window_.PumpWait(static_cast<int>(std::min<std::int64_t>(10, deadline - now)));
  }
  if (socket.State() == ConnectState::Failed) {
    lastError_ = socket.ConnectError();
    return false;
  }
  return true;
}

int NetworkLine::Close() {
  if (socket_ != nullptr) {
    int error = 0;
    socket_->StopNotifications();
    socket_->Close(&error);
    socket_.reset();
  }
  tag_ = 0;
  Shutdown();
  receive_.clear();
  receive_.shrink_to_fit();
  filled_ = 0;
  consumed_ = 0;
  sendInd_ = 0;
  telnet_.Reset(telnetPolicy_);
  return kPortOk;
}

void NetworkLine::SetRead() {
  dataPending_ = true;
  Trace("Net_setRead. thera is data to be read");
}

bool NetworkLine::CanRead() {
  if (socket_ == nullptr || !dataPending_) return false;
  int error = 0;
  if (socket_->Readable(&error) != 0) return true;
  dataPending_ = false;
  return false;
}

long NetworkLine::Read(std::uint8_t* buffer, std::size_t size) {
  if (socket_ == nullptr || !dataPending_) return 0;
  int error = 0;
  long count = socket_->Receive(buffer, size, &error);
  if (count < 0 && error == kErrorWouldBlock) {
    // Nothing waits after all: not a failure of the connection.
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

NetworkLine::PollResult NetworkLine::Poll() {
  PollResult result;
  if (filled_ > consumed_) {
    result.count = static_cast<int>(filled_ - consumed_);
    return result;
  }
  filled_ = 0;
  consumed_ = 0;
  const std::int64_t now = clock_.NowMs();
  if (now - lastPoll_ > kPollIntervalMs) {
    lastPoll_ = now;
    dataPending_ = true;
  }
  if (!CanRead()) return result;
  const long count = Read(receive_.data(), receive_.size());
  if (count < 0) {
    result.readError = true;
    return result;
  }
  result.received = true;
  filled_ = static_cast<std::size_t>(count);
  result.count = static_cast<int>(count);
  if (dump_.On()) dump_.EventLine("Net: read " + std::to_string(count) + " chars");
  return result;
}

std::size_t NetworkLine::Refill(std::uint8_t* buffer) {
  const std::size_t count = std::min(filled_ - consumed_, kSliceSize);
  if (count == 0) return 0;
  std::memcpy(buffer, receive_.data() + consumed_, count);
  consumed_ += count;
  if (dump_.On()) dump_.EventLine("Net: moved " + std::to_string(count) + " chars");
  return count;
}

long NetworkLine::Send(const std::uint8_t* bytes, std::size_t count) {
  if (socket_ == nullptr) return 0;
  if (trace_.Open()) Trace("net_send. Sending " + std::to_string(count) + " characters");
  for (std::size_t i = 0; i < count; ++i) {
    if (sendInd_ >= kSendBufferSize && ForceSend() < 0) {
      if (trace_.Open()) Trace("Fel : " + std::to_string(lastError_) + " could not send");
      sendInd_ = 0;
      return 0;
    }
    send_[sendInd_++] = bytes[i];
  }
  if (trace_.Open()) {
    Trace("net_send. sent " + std::to_string(count) + " chars, current index now " +
          std::to_string(sendInd_));
  }
  return static_cast<long>(count);
}

long NetworkLine::ForceSend() {
  if (socket_ == nullptr || sendInd_ == 0) {
    sendInd_ = 0;
    return 0;
  }
  const std::size_t waiting = sendInd_;
  if (trace_.Open()) {
    Trace("net_forcesend. socket " + std::to_string(tag_) + " is about to write " +
          std::to_string(waiting) + " characters");
  }
  std::size_t sent = 0;
  int retries = 0;
  bool failed = false;
  while (sent < waiting) {
    int error = 0;
    const long count = socket_->Send(send_.data() + sent, waiting - sent, &error);
    if (count > 0) {
      sent += static_cast<std::size_t>(count);
      continue;
    }
    if ((count == 0 || error == kErrorWouldBlock) && retries < kWouldBlockRetries) {
      ++retries;
      window_.PumpWait(kWouldBlockWaitMs);
      continue;
    }
    lastError_ = error != 0 ? error : kErrorWouldBlock;
    failed = true;
    break;
  }
  if (trace_.Open()) {
    trace_.Bytes(send_.data(), waiting, 0);
    Trace(failed ? "net_forcesend. error " + std::to_string(lastError_)
                 : "net_forcesend. wrote " + std::to_string(sent) + " characters");
  }
  window_.PumpWait(kAfterSendWaitMs);
  sendInd_ = 0;
  Trace("net_forcesend. Net_SendInd is now 0");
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

void NetworkLine::SendCommand(const std::uint8_t* bytes, std::size_t count) {
  Send(bytes, count);
  ForceSend();
}

}  // namespace zel
