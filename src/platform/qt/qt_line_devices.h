#pragma once

#include <memory>
#include <string>

#include "platform/line_device.h"

namespace zel {

class WindowSystem;

// Serial devices, TCP sockets and pseudo-terminals (QtPtyDevice) on the system's own calls. A serial device's readiness and a
// socket's room for output are watched by the toolkit's event loop (socket notifiers); a
// connected socket is received from on a thread of its own (SocketReader), which posts the
// read event. Either way the port event (message 1125) goes into the window's queue, so a
// waiting pump wakes at once and nothing polls while the line is idle.
//
// Name resolution blocks until the resolver answers (immediate for addresses and local
// names).
class QtLineDevices final : public LineDevices {
 public:
  explicit QtLineDevices(WindowSystem& windows) : windows_(windows) {}

  std::unique_ptr<SerialDevice> CreateSerialDevice() override;
  bool StartNetwork(int* error) override;
  void StopNetwork() override {}
  std::string LocalHostName() override;
  bool ResolveHost(const std::string& name, std::uint32_t* address, int* error) override;
  std::unique_ptr<NetSocket> CreateSocket(int* error) override;
  std::unique_ptr<PtyDevice> CreatePty() override;

 private:
  WindowSystem& windows_;
};

}  // namespace zel
