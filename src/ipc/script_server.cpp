#include "ipc/script_server.h"

#include <algorithm>
#include <array>

#include "ipc/ipc_names.h"
#include "platform/clock.h"
#include "script/script_engine.h"

namespace zel {

IpcScriptServer::IpcScriptServer(IpcChannels* channels, ScriptEngine& engine, const Clock& clock)
    : channels_(channels), engine_(engine), clock_(clock) {}

IpcScriptServer::~IpcScriptServer() { Stop(); }

std::optional<std::string> IpcScriptServer::Start() {
  Stop();
  if (channels_ == nullptr) return std::nullopt;  // a platform without the channel
  service_ = ServiceForProgram(channels_->ProgramFileName());
  const std::string names[] = {service_, ProcessServiceName(service_, channels_->ProcessId())};
  std::optional<std::string> problem;
  std::uint32_t tag = 0;
  for (const std::string& name : names) {
    IpcListenResult result = IpcListenResult::Unavailable;
    std::string why;
    std::unique_ptr<IpcListener> endpoint = channels_->Listen(name, ++tag, &result, &why);
    if (endpoint != nullptr) {
      listeners_.push_back(Listener{name, tag, std::move(endpoint)});
    } else if (result != IpcListenResult::NameTaken) {
      problem = why;
    }
  }
  nextService_ = clock_.NowMs() + kServiceIntervalMs;
  if (listeners_.empty()) return problem ? problem : std::string("no name could be served");
  return std::nullopt;
}

void IpcScriptServer::Stop() {
  connections_.clear();
  listeners_.clear();
}

std::vector<std::string> IpcScriptServer::ServedNames() const {
  std::vector<std::string> names;
  for (const Listener& listener : listeners_) names.push_back(listener.name);
  return names;
}

bool IpcScriptServer::Serves(std::string_view name) const {
  return std::any_of(listeners_.begin(), listeners_.end(),
                     [&](const Listener& listener) { return SameName(listener.name, name); });
}

// ---------------------------------------------------------------- requests

IpcAnswer IpcScriptServer::Handle(const IpcRequest& request) {
  if (!SameName(request.topic, kScriptTopic)) {
    return {IpcStatus::NoTopic, "the topic served is " + std::string(kScriptTopic)};
  }
  const bool scriptItem = SameName(request.item, kScriptItem);
  switch (request.verb) {
    case IpcVerb::Connect: return {IpcStatus::Ok, {}};
    case IpcVerb::Execute: {
      IpcAnswer queued = QueueLines(request.data);
      if (queued.status != IpcStatus::Ok) return queued;
      item_ = "OK";
      return {IpcStatus::Ok, item_};
    }
    case IpcVerb::Poke: {
      if (!scriptItem) break;
      IpcAnswer queued = QueueLines(request.data);
      if (queued.status == IpcStatus::Ok) item_ = request.data;
      return queued;
    }
    case IpcVerb::Request:
      if (!scriptItem) break;
      return {IpcStatus::Ok, item_};
  }
  return {IpcStatus::NoItem, "the item served is " + std::string(kScriptItem)};
}

IpcAnswer IpcScriptServer::QueueLines(const std::string& data) {
  if (data.find('\0') != std::string::npos) {
    return {IpcStatus::BadRequest, "script lines hold no NUL byte"};
  }
  const std::vector<std::string> lines = SplitIpcLines(data);
  if (lines.size() > kIpcMaxLines) {
    return {IpcStatus::TooManyLines,
            "at most " + std::to_string(kIpcMaxLines) + " lines in one request"};
  }
  if (engine_.CommandsQueued() + lines.size() > kMaxQueuedLines) {
    return {IpcStatus::Busy, std::to_string(engine_.CommandsQueued()) +
                                 " script lines wait to run; nothing was queued"};
  }
  // The user's own programs sent them: they run as the user's lines.
  for (const std::string& line : lines) engine_.QueueScriptCommand(line, LineOrigin::User);
  return {IpcStatus::Ok, {}};
}

// ---------------------------------------------------------------- connections

void IpcScriptServer::HandleEvent(std::uint32_t) { ServicePass(); }

void IpcScriptServer::ServiceIfDue() {
  if (!listeners_.empty() && clock_.NowMs() >= nextService_) ServicePass();
}

void IpcScriptServer::ServicePass() {
  nextService_ = clock_.NowMs() + kServiceIntervalMs;
  for (Listener& listener : listeners_) AcceptConnections(listener);
  for (const std::unique_ptr<Connection>& connection : connections_) {
    ServeConnection(*connection);
    CloseStalled(*connection);
  }
  std::erase_if(connections_, [](const std::unique_ptr<Connection>& c) { return c->gone; });
}

void IpcScriptServer::AcceptConnections(Listener& listener) {
  for (std::size_t i = 0; i < kAcceptsPerPass; ++i) {
    std::unique_ptr<IpcConnection> endpoint = listener.endpoint->Accept();
    if (endpoint == nullptr) return;
    // The directory already keeps others out; the peer's own id is checked all the same.
    if (endpoint->PeerUserId() != channels_->UserId()) {
      ++foreignRefused_;
      continue;
    }
    if (connections_.size() >= kMaxConnections && !MakeRoom()) continue;
    auto connection = std::make_unique<Connection>();
    connection->endpoint = std::move(endpoint);
    connection->lastUsed = clock_.NowMs();
    connections_.push_back(std::move(connection));
  }
}

// A link left open between requests costs nothing but its place: the one idle longest makes
// room for a newcomer. Connections in the middle of a request keep theirs.
bool IpcScriptServer::MakeRoom() {
  auto oldest = connections_.end();
  for (auto it = connections_.begin(); it != connections_.end(); ++it) {
    const Connection& c = **it;
    const bool idle = !c.gone && !c.closing && c.partialSince < 0 && c.output.empty();
    if (idle && (oldest == connections_.end() || c.lastUsed < (*oldest)->lastUsed)) oldest = it;
  }
  if (oldest == connections_.end()) return false;
  connections_.erase(oldest);
  return true;
}

void IpcScriptServer::ServeConnection(Connection& connection) {
  Flush(connection);
  // A client that does not take its answers gets nothing more read.
  if (!connection.gone && !connection.closing && connection.output.empty()) {
    ReadRequests(connection);
  }
  if (connection.closing && connection.output.empty()) connection.gone = true;
}

void IpcScriptServer::ReadRequests(Connection& connection) {
  std::array<std::uint8_t, 16384> buffer;
  std::size_t budget = kReadPerPass;
  while (budget > 0 && !connection.gone && !connection.closing && connection.output.empty()) {
    const long count = connection.endpoint->Read(buffer.data(), std::min(buffer.size(), budget));
    if (count < 0) {
      connection.gone = true;
      return;
    }
    if (count == 0) return;
    budget -= static_cast<std::size_t>(count);
    connection.lastUsed = clock_.NowMs();
    std::string_view bytes(reinterpret_cast<const char*>(buffer.data()),
                           static_cast<std::size_t>(count));
    while (!bytes.empty() && !connection.closing) {
      bytes.remove_prefix(connection.reader.Feed(bytes));
      if (connection.reader.State() == IpcReadState::Complete) {
        Answer(connection, Handle(connection.reader.Take()));
      } else if (connection.reader.State() == IpcReadState::Failed) {
        Answer(connection, connection.reader.Failure());
        connection.closing = true;
      }
      if (connection.gone) return;
    }
    if (!connection.reader.Started()) {
      connection.partialSince = -1;
    } else if (connection.partialSince < 0) {
      connection.partialSince = clock_.NowMs();
    }
  }
}

void IpcScriptServer::Answer(Connection& connection, const IpcAnswer& answer) {
  connection.output += FormatAnswer(answer);
  if (connection.outputSince < 0) connection.outputSince = clock_.NowMs();
  Flush(connection);
}

void IpcScriptServer::Flush(Connection& connection) {
  while (!connection.output.empty()) {
    const long written =
        connection.endpoint->Write(reinterpret_cast<const std::uint8_t*>(connection.output.data()),
                                   connection.output.size());
    if (written < 0) {
      connection.gone = true;
      return;
    }
    if (written == 0) return;
    connection.output.erase(0, static_cast<std::size_t>(written));
  }
  connection.outputSince = -1;
}

void IpcScriptServer::CloseStalled(Connection& connection) {
  const std::int64_t now = clock_.NowMs();
  const auto stalled = [&](std::int64_t since) { return since >= 0 && now - since >= kStallMs; };
  if (stalled(connection.partialSince) || stalled(connection.outputSince)) connection.gone = true;
}

}  // namespace zel
