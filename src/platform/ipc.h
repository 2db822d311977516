#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zel {

// The user message an IPC listener posts into the window's event queue when one of its
// connections waits to be accepted, has data or has closed (wparam: the listener's tag).
constexpr int kIpcEventMessage = 1124;

// One connection a listener accepted. Never blocks.
class IpcConnection {
 public:
  virtual ~IpcConnection() = default;
  // The user id of the process that connected, as the system recorded it when it connected;
  // nullopt when the system cannot tell.
  virtual std::optional<std::uint32_t> PeerUserId() const = 0;
  // Bytes read; 0 when nothing waits; -1 when the peer has closed or the connection failed.
  virtual long Read(std::uint8_t* buffer, std::size_t size) = 0;
  // Bytes written, 0 when the system's buffer is full, -1 on failure.
  virtual long Write(const std::uint8_t* bytes, std::size_t count) = 0;
};

// A name this program serves. Its event (kIpcEventMessage) comes once when something became
// ready and again only after the server has called Accept or Read on any of the channels:
// one event waits in the queue at a time, whatever the clients do. After an event the
// server looks at every listener and connection.
class IpcListener {
 public:
  virtual ~IpcListener() = default;
  // The next connection waiting; nullptr when none waits.
  virtual std::unique_ptr<IpcConnection> Accept() = 0;
};

// A connection this program opened to a name another program serves. Waits at most the
// time given.
class IpcLink {
 public:
  virtual ~IpcLink() = default;
  // true when every byte went out within the time.
  virtual bool Send(const std::uint8_t* bytes, std::size_t count, int timeoutMs) = 0;
  // Bytes received within the time (0 when none came); -1 when the peer has closed or the
  // connection failed.
  virtual long Receive(std::uint8_t* buffer, std::size_t size, int timeoutMs) = 0;
};

// The client side: what zelsend and the script commands need.
class IpcConnector {
 public:
  virtual ~IpcConnector() = default;
  // A link to the program serving this name (a service name as ServiceKey gives it);
  // nullptr with the reason in words when nobody serves it or it does not accept in time.
  virtual std::unique_ptr<IpcLink> Connect(const std::string& name, int timeoutMs,
                                           std::string* problem) = 0;
  // The names served now by this user's programs.
  virtual std::vector<std::string> ServedNames() = 0;
};

enum class IpcListenResult {
  Listening,
  NameTaken,    // a live program of this user serves the name
  Unavailable,  // no private place for the channel, or the system refused
};

// The channels between this user's programs: local, reachable by this user alone.
class IpcChannels : public IpcConnector {
 public:
  // The program's own file name, without its folder.
  virtual std::string ProgramFileName() const = 0;
  virtual int ProcessId() const = 0;
  virtual std::uint32_t UserId() const = 0;
  // Starts serving a name; nullptr with *result (and the reason in words) when it cannot.
  virtual std::unique_ptr<IpcListener> Listen(const std::string& name, std::uint32_t tag,
                                              IpcListenResult* result,
                                              std::string* problem) = 0;
};

}  // namespace zel
