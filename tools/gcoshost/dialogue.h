#pragma once

#include <memory>
#include <string>
#include <vector>

#include "terminal_input.h"

namespace zel::gcoshost {

// What the host does after the terminal said something (or a wait ended).
struct HostOutput {
  static constexpr int kKeepWait = -2;  // an answer the host waits for is still awaited
  static constexpr int kNoWait = -1;    // nothing is awaited
  std::string bytes;                    // to send to the terminal
  std::vector<std::string> notes;       // for the log: what the host made of it
  int waitMs = kKeepWait;               // >= 0: call OnTimeout after so long without a message
  bool close = false;                   // end the session once the bytes are sent
};

// The order numbers, shared by every session of one run of the host.
class OrderBook {
 public:
  int Place() { return next_++; }

 private:
  int next_ = 100001;
};

// One session with one terminal: a sign-on, a menu and what the menu offers.
class Dialogue {
 public:
  virtual ~Dialogue() = default;
  virtual void Start(HostOutput* out) = 0;
  virtual void OnMessage(const TerminalMessage& message, HostOutput* out) = 0;
  virtual void OnTimeout(HostOutput* out) = 0;
};

// answerTimeoutMs: how long the host waits for the answer to one of its requests.
std::unique_ptr<Dialogue> MakeDialogue(TerminalFamily family, OrderBook& orders,
                                       int answerTimeoutMs);

}  // namespace zel::gcoshost
