#include "ipc/script_client.h"

#include <algorithm>
#include <array>
#include <optional>
#include <sstream>
#include <vector>

#include "ipc/ipc_names.h"
#include "ipc/script_server.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/processes.h"
#include "terminal/pump.h"
#include "terminal/text_helpers.h"

namespace zel {
namespace {

constexpr int kReceiveSliceMs = 50;

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

}  // namespace

IpcScriptClient::IpcScriptClient(const IpcClientParts& parts)
    : connector_(parts.connector), localServer_(parts.localServer), dialogs_(parts.dialogs),
      processes_(parts.processes), clock_(parts.clock), pump_(parts.pump) {}

IpcScriptClient::~IpcScriptClient() { CloseLink(); }

bool IpcScriptClient::SameLink(const std::string& service, const std::string& topic,
                               const std::string& application) const {
  return UpperCase(service) == UpperCase(linkService_) &&
         UpperCase(topic) == UpperCase(linkTopic_) &&
         UpperCase(application) == UpperCase(linkApplication_);
}

bool IpcScriptClient::OpenLink(const std::string& service, const std::string& topic,
                               const std::string& application) {
  if (linkOpen_) {
    if (SameLink(service, topic, application)) return true;
    CloseLink();
  }
  const std::optional<std::string> key = ServiceKey(service);
  if (!key || !ValidIpcName(topic)) {
    Message(kCouldNotSet);
    return false;
  }
  if (!Open(*key, topic, application)) {
    Message(kCouldNotOpen);
    return false;
  }
  linkService_ = service;
  linkTopic_ = topic;
  linkApplication_ = application;
  linkOpen_ = true;
  return true;
}

bool IpcScriptClient::Open(const std::string& key, const std::string& topic,
                           const std::string& application) {
  const IpcRequest hello{IpcVerb::Connect, topic, std::string(kIpcNoItem), {}};
  if (localServer_.Serves(key)) {
    local_ = true;
    return localServer_.Handle(hello).status == IpcStatus::Ok;
  }
  local_ = false;
  std::unique_ptr<IpcLink> link = ConnectOrStart(key, application);
  if (link == nullptr) return false;
  const std::string bytes = FormatRequest(hello);
  IpcAnswer answer;
  answers_.Reset();
  if (!link->Send(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                  kSendWaitMs) ||
      !AwaitAnswer(*link, &answer) || answer.status != IpcStatus::Ok) {
    return false;
  }
  link_ = std::move(link);
  return true;
}

std::unique_ptr<IpcLink> IpcScriptClient::ConnectOrStart(const std::string& key,
                                                         const std::string& application) {
  if (connector_ == nullptr) return nullptr;
  std::string problem;
  std::unique_ptr<IpcLink> link = connector_->Connect(key, kConnectWaitMs, &problem);
  if (link != nullptr || application.empty() || !StartApplication(application)) return link;
  // The program just started needs a moment before it serves its name.
  const std::int64_t deadline = clock_.NowMs() + kApplicationWaitMs;
  while (link == nullptr && clock_.NowMs() < deadline && !pump_.SessionEnding()) {
    pump_.PumpWait(kRetryGapMs);
    link = connector_->Connect(key, kConnectWaitMs, &problem);
  }
  return link;
}

bool IpcScriptClient::StartApplication(const std::string& application) {
  const std::vector<std::string> words = Words(application);
  if (words.empty()) return false;
  const StartResult started = processes_.Start(words);
  if (!started.Started()) return false;
  processes_.Release(started.process);
  return true;
}

// The window is kept alive meanwhile: the wait goes in short slices with the messages
// handled between them.
bool IpcScriptClient::AwaitAnswer(IpcLink& link, IpcAnswer* answer) {
  const std::int64_t deadline = clock_.NowMs() + kAnswerWaitMs;
  std::array<std::uint8_t, 4096> buffer;
  for (;;) {
    const std::int64_t left = deadline - clock_.NowMs();
    if (left <= 0 || pump_.SessionEnding()) return false;
    const int slice = static_cast<int>(std::min<std::int64_t>(left, kReceiveSliceMs));
    const long count = link.Receive(buffer.data(), buffer.size(), slice);
    if (count < 0) return false;
    answers_.Feed(std::string_view(reinterpret_cast<const char*>(buffer.data()),
                                   static_cast<std::size_t>(count)));
    if (answers_.State() == IpcReadState::Failed) return false;
    if (answers_.State() == IpcReadState::Complete) {
      *answer = answers_.Take();
      return true;
    }
    pump_.PumpPending();
  }
}

bool IpcScriptClient::DrainAnswers() {
  std::array<std::uint8_t, 4096> buffer;
  for (;;) {
    const long count = link_->Receive(buffer.data(), buffer.size(), 0);
    if (count < 0) return false;
    if (count == 0) return true;
    std::string_view bytes(reinterpret_cast<const char*>(buffer.data()),
                           static_cast<std::size_t>(count));
    while (!bytes.empty()) {
      bytes.remove_prefix(answers_.Feed(bytes));
      if (answers_.State() == IpcReadState::Failed) return false;
      if (answers_.State() == IpcReadState::Complete) answers_.Take();
    }
  }
}

bool IpcScriptClient::SendData(const std::string& text) {
  if (!linkOpen_) {
    Message(kNotOpen);
    return false;
  }
  const IpcRequest request{IpcVerb::Execute, linkTopic_, std::string(kIpcNoItem), text};
  bool sent = false;
  if (local_) {
    sent = localServer_.Handle(request).status == IpcStatus::Ok;
  } else if (DrainAnswers()) {
    const std::string bytes = FormatRequest(request);
    sent = link_->Send(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                       kSendWaitMs);
  }
  if (!sent) {
    Message("Could not send data [" + text + "]");
    // A link that failed once is gone; the next DDEOPEN makes a new one.
    if (!local_) CloseLink();
  }
  return sent;
}

void IpcScriptClient::CloseLink() {
  if (!linkOpen_) return;
  link_.reset();
  answers_.Reset();
  linkApplication_.clear();
  linkOpen_ = false;
  local_ = false;
}

void IpcScriptClient::Message(const std::string& text) {
  MessageBoxRequest request;
  request.caption = kCaption;
  request.text = text;
  request.buttons = MessageButtons::Ok;
  dialogs_.ShowMessageBox(request);
}

}  // namespace zel
