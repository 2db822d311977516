#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ipc/ipc_protocol.h"
#include "platform/ipc.h"

namespace zel {

class Clock;
class ScriptEngine;

// The server of the IPC channel: other programs of the user send script lines to the
// running program. It serves the topic "ZelScript" with the item "AddZelScript" under two
// names: the program's service name (when no other copy holds it) and the service name with
// the process id. An execute request queues each of its lines with QueueScriptCommand, in
// order, and leaves "OK" in the item; a poke queues its lines and leaves them in the item; a
// request reads the item. The lines carry the user's origin: they come from the user's own
// programs, and only the user's programs can connect.
//
// It never blocks: each service pass takes what the connections hold, within bounds, and a
// connection that stalls in the middle of a request, that sends what is not a request, or
// whose answers are not read, is closed.
class IpcScriptServer {
 public:
  static constexpr std::size_t kMaxConnections = 8;
  static constexpr std::size_t kMaxQueuedLines = 1000;  // in the engine's queue, all told
  static constexpr int kStallMs = 5000;  // to finish a request, or to take its answer
  static constexpr int kServiceIntervalMs = 1000;
  static constexpr std::size_t kReadPerPass = 128 * 1024;  // per connection
  static constexpr std::size_t kAcceptsPerPass = 16;

  IpcScriptServer(IpcChannels* channels, ScriptEngine& engine, const Clock& clock);
  ~IpcScriptServer();
  IpcScriptServer(const IpcScriptServer&) = delete;
  IpcScriptServer& operator=(const IpcScriptServer&) = delete;

  // Starts listening; the problem in words when the program cannot be reached at all (a
  // platform without the channel serves nothing and has no problem).
  std::optional<std::string> Start();
  void Stop();

  // The names served, the plain service name first when this copy holds it.
  std::vector<std::string> ServedNames() const;
  bool Serves(std::string_view name) const;
  const std::string& Service() const { return service_; }

  // One request, answered: also how a script of this program reaches its own server.
  IpcAnswer Handle(const IpcRequest& request);
  const std::string& ItemText() const { return item_; }

  // The event of a listener: every connection is looked at.
  void HandleEvent(std::uint32_t tag);
  // Once a main cycle: a service pass once a second, which closes stalled connections and
  // takes what an event lost in a full queue would have announced.
  void ServiceIfDue();

  std::size_t Connections() const { return connections_.size(); }
  // Connections closed at once because another user made them.
  int ForeignRefused() const { return foreignRefused_; }

 private:
  struct Listener {
    std::string name;
    std::uint32_t tag = 0;
    std::unique_ptr<IpcListener> endpoint;
  };
  struct Connection {
    std::unique_ptr<IpcConnection> endpoint;
    IpcRequestReader reader;
    std::string output;              // answer bytes not written yet
    std::int64_t partialSince = -1;  // when the unfinished request began
    std::int64_t outputSince = -1;   // since when answer bytes wait
    std::int64_t lastUsed = 0;
    bool closing = false;  // once the output is written
    bool gone = false;
  };

  void ServicePass();
  void AcceptConnections(Listener& listener);
  bool MakeRoom();
  void ServeConnection(Connection& connection);
  void ReadRequests(Connection& connection);
  void Answer(Connection& connection, const IpcAnswer& answer);
  void Flush(Connection& connection);
  void CloseStalled(Connection& connection);
  IpcAnswer QueueLines(const std::string& data);

  IpcChannels* channels_;
  ScriptEngine& engine_;
  const Clock& clock_;
  std::string service_;
  std::vector<Listener> listeners_;
  std::vector<std::unique_ptr<Connection>> connections_;
  std::string item_;
  std::int64_t nextService_ = 0;
  int foreignRefused_ = 0;
};

}  // namespace zel
