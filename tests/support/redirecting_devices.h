#pragma once

#include <memory>
#include <string>

#include "platform/line_device.h"

namespace zel::test {

// Sockets whose connection to the Telnet port goes to another port, so that a loopback test
// host on a free port stands for a Telnet server.
class RedirectingDevices final : public LineDevices {
 public:
  RedirectingDevices(LineDevices& real, int telnetPort) : real_(real), telnetPort_(telnetPort) {}
  // Everything the sockets sent, in order.
  std::string sent;
  std::unique_ptr<SerialDevice> CreateSerialDevice() override { return real_.CreateSerialDevice(); }
  bool StartNetwork(int* error) override { return real_.StartNetwork(error); }
  void StopNetwork() override { real_.StopNetwork(); }
  std::string LocalHostName() override { return real_.LocalHostName(); }
  bool ResolveHost(const std::string& name, std::uint32_t* address, int* error) override {
    return real_.ResolveHost(name, address, error);
  }
  std::unique_ptr<NetSocket> CreateSocket(int* error) override {
    auto socket = real_.CreateSocket(error);
    if (socket == nullptr) return nullptr;
    return std::make_unique<Socket>(std::move(socket), telnetPort_, sent);
  }
  std::unique_ptr<PtyDevice> CreatePty() override { return real_.CreatePty(); }

 private:
  class Socket final : public NetSocket {
   public:
    Socket(std::unique_ptr<NetSocket> real, int port, std::string& sent)
        : real_(std::move(real)), port_(port), sent_(sent) {}
    bool SetOption(SocketOption o, int v, int* e) override { return real_->SetOption(o, v, e); }
    bool GetOption(SocketOption o, int* v, int* e) override { return real_->GetOption(o, v, e); }
    bool StartNotifications(std::uint32_t t, int* e) override {
      return real_->StartNotifications(t, e);
    }
    void StopNotifications() override { real_->StopNotifications(); }
    bool Connect(std::uint32_t address, int port, int* error) override {
      return real_->Connect(address, port == 23 ? port_ : port, error);
    }
    ConnectState State() const override { return real_->State(); }
    int ConnectError() const override { return real_->ConnectError(); }
    long Receive(std::uint8_t* b, std::size_t n, int* e) override {
      return real_->Receive(b, n, e);
    }
    long Send(const std::uint8_t* b, std::size_t n, int* e) override {
      const long count = real_->Send(b, n, e);
      if (count > 0) {
        sent_.append(reinterpret_cast<const char*>(b), static_cast<std::size_t>(count));
      }
      return count;
    }
    bool Close(int* e) override { return real_->Close(e); }

   private:
    std::unique_ptr<NetSocket> real_;
    int port_;
    // Refers to the string in the RedirectingDevices that made the socket, which must therefore
    // outlive it.
    std::string& sent_;
  };

  LineDevices& real_;
  int telnetPort_;
};

}  // namespace zel::test
