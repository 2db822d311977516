#pragma once

// The IPC channel in memory. As a server the program listens on names; the test connects to
// them as a client, sends bytes and reads the answers, and each thing it does posts the
// listener's event as the platform does. As a client the program connects to services the
// test sets up, which answer the way another copy of the program would and keep what they got.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ipc/ipc_names.h"
#include "ipc/ipc_protocol.h"
#include "platform/ipc.h"
#include "platform/messages.h"
#include "platform/window_system.h"

namespace zel::test {

// One connection to the program, as the test sees it.
struct FakeIpcClient {
  std::uint32_t userId = 0;
  std::string toServer;    // sent, not read by the server yet
  std::string fromServer;  // what the server wrote
  bool clientClosed = false;
  bool accepted = false;
  bool serverClosed = false;  // the server let the connection go
  // What the client's side still takes of the server's writes; a client that does not read
  // takes nothing more once it is used up.
  std::size_t room = std::numeric_limits<std::size_t>::max();
};

class FakeIpcConnection final : public IpcConnection {
 public:
  explicit FakeIpcConnection(std::shared_ptr<FakeIpcClient> client) : client_(std::move(client)) {
    client_->accepted = true;
  }
  ~FakeIpcConnection() override { client_->serverClosed = true; }
  FakeIpcConnection(const FakeIpcConnection&) = delete;
  FakeIpcConnection& operator=(const FakeIpcConnection&) = delete;

  std::optional<std::uint32_t> PeerUserId() const override { return client_->userId; }
  long Read(std::uint8_t* buffer, std::size_t size) override {
    if (client_->toServer.empty()) return client_->clientClosed ? -1 : 0;
    const std::size_t n = std::min(size, client_->toServer.size());
    std::copy_n(client_->toServer.begin(), n, buffer);
    client_->toServer.erase(0, n);
    return static_cast<long>(n);
  }
  long Write(const std::uint8_t* bytes, std::size_t count) override {
    if (client_->clientClosed) return -1;
    const std::size_t n = std::min(count, client_->room);
    client_->fromServer.append(reinterpret_cast<const char*>(bytes), n);
    client_->room -= n;
    return static_cast<long>(n);
  }

 private:
  std::shared_ptr<FakeIpcClient> client_;
};

// Another program that serves a name: it takes requests the way this program's server
// does (answering CONNECT for its topics and EXECUTE with "OK") and keeps them.
struct FakeIpcService {
  std::set<std::string> topics{"ZELSCRIPT"};  // in upper case
  bool answers = true;     // false: it takes the requests and never answers
  bool sendFails = false;  // its side takes nothing: every send fails
  int refusals = 0;        // connections refused before it serves (a program starting)
  int connects = 0;
  int closes = 0;
  std::vector<IpcRequest> requests;
};

class FakeIpcLink final : public IpcLink {
 public:
  FakeIpcLink(FakeIpcService& service, std::int64_t& now) : service_(service), now_(now) {}
  ~FakeIpcLink() override { ++service_.closes; }
  FakeIpcLink(const FakeIpcLink&) = delete;
  FakeIpcLink& operator=(const FakeIpcLink&) = delete;

  bool Send(const std::uint8_t* bytes, std::size_t count, int) override {
    if (service_.sendFails) return false;
    std::string_view rest(reinterpret_cast<const char*>(bytes), count);
    while (!rest.empty() && reader_.State() == IpcReadState::Partial) {
      rest.remove_prefix(reader_.Feed(rest));
      if (reader_.State() == IpcReadState::Complete) Answer(reader_.Take());
    }
    return true;
  }
  // Nothing to read takes the whole time on the fake clock.
  long Receive(std::uint8_t* buffer, std::size_t size, int timeoutMs) override {
    if (answers_.empty()) {
      now_ += timeoutMs;
      return 0;
    }
    const std::size_t n = std::min(size, answers_.size());
    std::copy_n(answers_.begin(), n, buffer);
    answers_.erase(0, n);
    return static_cast<long>(n);
  }

 private:
  void Answer(const IpcRequest& request) {
    service_.requests.push_back(request);
    if (!service_.answers) return;
    std::string topic = request.topic;
    std::transform(topic.begin(), topic.end(), topic.begin(), [](unsigned char c) {
      return static_cast<char>(std::toupper(c));
    });
    IpcAnswer answer{IpcStatus::Ok, request.verb == IpcVerb::Execute ? "OK" : ""};
    if (service_.topics.count(topic) == 0) answer = {IpcStatus::NoTopic, "not this topic"};
    answers_ += FormatAnswer(answer);
  }

  FakeIpcService& service_;
  std::int64_t& now_;
  IpcRequestReader reader_;
  std::string answers_;
};

class FakeIpcChannels final : public IpcChannels {
 public:
  FakeIpcChannels(WindowSystem& windows, std::int64_t& now) : windows_(windows), now_(now) {}

  // --- the program's own side
  std::string ProgramFileName() const override { return programFile; }
  int ProcessId() const override { return processId; }
  std::uint32_t UserId() const override { return userId; }
  std::unique_ptr<IpcListener> Listen(const std::string& name, std::uint32_t tag,
                                      IpcListenResult* result, std::string* problem) override;

  // --- the test as a client of the program
  // A connection to a name the program serves (by the user of the program unless told).
  std::shared_ptr<FakeIpcClient> ConnectToProgram(const std::string& name);
  std::shared_ptr<FakeIpcClient> ConnectToProgram(const std::string& name, std::uint32_t user);
  void ClientSends(const std::shared_ptr<FakeIpcClient>& client, std::string_view bytes) {
    client->toServer.append(bytes);
    PostEvent();
  }
  void ClientCloses(const std::shared_ptr<FakeIpcClient>& client) {
    client->clientClosed = true;
    PostEvent();
  }
  bool Serving(const std::string& name) const { return listening_.count(name) != 0; }
  void StopServing(const std::string& name) { listening_.erase(name); }

  // --- other programs the program connects to
  std::unique_ptr<IpcLink> Connect(const std::string& name, int timeoutMs,
                                   std::string* problem) override;
  std::vector<std::string> ServedNames() override;

  std::string programFile = "zel";
  int processId = 4242;
  std::uint32_t userId = 1000;
  std::set<std::string> takenNames;  // served by another copy of the program
  bool unavailable = false;          // no private folder for the channel
  std::map<std::string, FakeIpcService> services;  // by service key
  std::vector<std::string> connectAttempts;
  int eventsPosted = 0;

 private:
  friend class FakeIpcListener;
  struct Endpoint {
    std::uint32_t tag = 0;
    std::deque<std::shared_ptr<FakeIpcClient>> waiting;
  };
  void PostEvent();

  WindowSystem& windows_;
  std::int64_t& now_;
  std::map<std::string, Endpoint> listening_;
};

class FakeIpcListener final : public IpcListener {
 public:
  FakeIpcListener(FakeIpcChannels& channels, std::string name)
      : channels_(channels), name_(std::move(name)) {}
  ~FakeIpcListener() override { channels_.StopServing(name_); }
  FakeIpcListener(const FakeIpcListener&) = delete;
  FakeIpcListener& operator=(const FakeIpcListener&) = delete;

  std::unique_ptr<IpcConnection> Accept() override {
    auto endpoint = channels_.listening_.find(name_);
    if (endpoint == channels_.listening_.end() || endpoint->second.waiting.empty()) return nullptr;
    std::shared_ptr<FakeIpcClient> client = endpoint->second.waiting.front();
    endpoint->second.waiting.pop_front();
    return std::make_unique<FakeIpcConnection>(std::move(client));
  }

 private:
  FakeIpcChannels& channels_;
  std::string name_;
};

inline std::unique_ptr<IpcListener> FakeIpcChannels::Listen(const std::string& name,
                                                            std::uint32_t tag,
                                                            IpcListenResult* result,
                                                            std::string* problem) {
  if (unavailable) {
    *result = IpcListenResult::Unavailable;
    *problem = "no private folder";
    return nullptr;
  }
  if (takenNames.count(name) != 0 || listening_.count(name) != 0) {
    *result = IpcListenResult::NameTaken;
    *problem = "a running program serves " + name;
    return nullptr;
  }
  listening_[name].tag = tag;
  *result = IpcListenResult::Listening;
  return std::make_unique<FakeIpcListener>(*this, name);
}

inline std::shared_ptr<FakeIpcClient> FakeIpcChannels::ConnectToProgram(const std::string& name) {
  return ConnectToProgram(name, userId);
}

inline std::shared_ptr<FakeIpcClient> FakeIpcChannels::ConnectToProgram(const std::string& name,
                                                                        std::uint32_t user) {
  auto endpoint = listening_.find(name);
  if (endpoint == listening_.end()) return nullptr;
  auto client = std::make_shared<FakeIpcClient>();
  client->userId = user;
  endpoint->second.waiting.push_back(client);
  PostEvent();
  return client;
}

inline void FakeIpcChannels::PostEvent() {
  Message m;
  m.kind = MessageKind::User;
  m.code = kIpcEventMessage;
  m.wparam = listening_.empty() ? 0 : listening_.begin()->second.tag;
  windows_.PostMessage(m);
  ++eventsPosted;
}

inline std::unique_ptr<IpcLink> FakeIpcChannels::Connect(const std::string& name, int,
                                                         std::string* problem) {
  connectAttempts.push_back(name);
  auto service = services.find(name);
  if (service == services.end()) {
    *problem = "nothing serves it";
    return nullptr;
  }
  if (service->second.refusals > 0) {
    --service->second.refusals;
    *problem = "nothing serves it yet";
    return nullptr;
  }
  ++service->second.connects;
  return std::make_unique<FakeIpcLink>(service->second, now_);
}

inline std::vector<std::string> FakeIpcChannels::ServedNames() {
  std::vector<std::string> names;
  for (const auto& [name, endpoint] : listening_) names.push_back(name);
  for (const auto& [name, service] : services) names.push_back(name);
  return names;
}

}  // namespace zel::test
