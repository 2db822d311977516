#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ipc.h"
#include "platform/posix/unix_ipc.h"

namespace zel {

class WindowSystem;
struct IpcNotices;

// The IPC channel on Unix-domain sockets in the user's private folder, their readiness
// watched by the toolkit's event loop: a socket notifier posts kIpcEventMessage into the
// window's queue (one at a time), so a waiting pump wakes at once and nothing polls while
// the channel is idle.
class QtIpcChannels final : public IpcChannels {
 public:
  explicit QtIpcChannels(WindowSystem& windows);
  ~QtIpcChannels() override;
  QtIpcChannels(const QtIpcChannels&) = delete;
  QtIpcChannels& operator=(const QtIpcChannels&) = delete;

  std::string ProgramFileName() const override;
  int ProcessId() const override;
  std::uint32_t UserId() const override;
  std::unique_ptr<IpcListener> Listen(const std::string& name, std::uint32_t tag,
                                      IpcListenResult* result, std::string* problem) override;
  std::unique_ptr<IpcLink> Connect(const std::string& name, int timeoutMs,
                                   std::string* problem) override {
    return connector_.Connect(name, timeoutMs, problem);
  }
  std::vector<std::string> ServedNames() override { return connector_.ServedNames(); }

 private:
  std::shared_ptr<IpcNotices> notices_;
  UnixIpcConnector connector_;
};

}  // namespace zel
