#pragma once

#include <memory>
#include <string>

#include "ipc/ipc_protocol.h"
#include "platform/ipc.h"

namespace zel {

class Clock;
class Dialogs;
class IpcScriptServer;
class Processes;
class Pump;

struct IpcClientParts {
  IpcConnector* connector;  // null: the platform has no channel
  // This program's own server: a link to a name it serves goes to it directly, as this
  // program cannot answer itself while it waits for the answer.
  IpcScriptServer& localServer;
  Dialogs& dialogs;      // the messages
  Processes& processes;  // the service application
  const Clock& clock;
  Pump& pump;  // pumped while an answer or a starting program is awaited
};

// The client of the IPC channel behind DDEOPEN, DDESEND and DDECLOSE: one link at a time to
// a program that serves a service and topic (another copy of this program, or any program
// that speaks the format), over which each DDESEND goes as an execute request.
class IpcScriptClient {
 public:
  static constexpr int kConnectWaitMs = 2000;
  static constexpr int kAnswerWaitMs = 5000;
  static constexpr int kSendWaitMs = 5000;
  static constexpr int kApplicationWaitMs = 10000;
  static constexpr int kRetryGapMs = 200;
  // A simple message box, captioned with the application's title.
  static constexpr const char* kCaption = "Zel for Win32";
  static constexpr const char* kCouldNotSet = "Could not set link";
  static constexpr const char* kCouldNotOpen = "Could not open link";
  static constexpr const char* kNotOpen = "DDE link is not open";

  explicit IpcScriptClient(const IpcClientParts& parts);
  ~IpcScriptClient();
  IpcScriptClient(const IpcScriptClient&) = delete;
  IpcScriptClient& operator=(const IpcScriptClient&) = delete;

  // The link to service and topic; the application is started when nobody serves the
  // service. The same link (names compared in upper case) stays as it is; another one is
  // closed first. false, with its message shown, when it cannot be set or opened.
  bool OpenLink(const std::string& service, const std::string& topic,
                const std::string& application);
  // The text as an execute request, without waiting for it to be carried out. false, with
  // its message shown, when no link is open or the text cannot be sent (the link is closed).
  bool SendData(const std::string& text);
  void CloseLink();

  bool LinkOpen() const { return linkOpen_; }
  const std::string& LinkService() const { return linkService_; }
  const std::string& LinkTopic() const { return linkTopic_; }
  const std::string& LinkApplication() const { return linkApplication_; }

 private:
  bool SameLink(const std::string& service, const std::string& topic,
                const std::string& application) const;
  bool Open(const std::string& key, const std::string& topic, const std::string& application);
  std::unique_ptr<IpcLink> ConnectOrStart(const std::string& key,
                                          const std::string& application);
  bool StartApplication(const std::string& application);
  bool AwaitAnswer(IpcLink& link, IpcAnswer* answer);
  // Reads the answers that came meanwhile, without waiting; false when the link is gone.
  bool DrainAnswers();
  void Message(const std::string& text);

  IpcConnector* connector_;
  IpcScriptServer& localServer_;
  Dialogs& dialogs_;
  Processes& processes_;
  const Clock& clock_;
  Pump& pump_;

  bool linkOpen_ = false;
  bool local_ = false;  // the link goes to this program's own server
  std::string linkService_;
  std::string linkTopic_;
  std::string linkApplication_;
  std::unique_ptr<IpcLink> link_;
  IpcAnswerReader answers_;
};

}  // namespace zel
