#pragma once

// An in-memory port for the action commands over the receive path: what the tests and the
// fuzz target of the action commands drive.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "comm/injected_input.h"
#include "comm/port_layer.h"
#include "emulation/host_line.h"
#include "emulation/keyboard_mapping.h"
#include "script/action_links.h"

namespace zel::test {

// The port as the commands and the receive path see it: the injected input (the port layer's
// own) is read before the bytes from the line, and the keyboard's bytes land in the pending
// keys or go to the host.
class TestPort final : public HostLine, public ActionPort, public KeyOutput {
 public:
  void FromHost(std::string_view bytes) { line_.append(bytes); }
  bool Empty() const { return injected_.Empty() && line_.empty(); }
  // The unread injected input, each command as ESC % text 0x01.
  std::string Injected() const { return injected_.Text(); }

  // HostLine
  int Available() override {
    const bool injected = !injected_.Empty() && !held_;
    return static_cast<int>(injected ? injected_.TextBeforeCommand() : line_.size());
  }
  int ReadChar(std::uint8_t* byte) override {
    if (!injected_.Empty() && !held_) {
      if (!injected_.TextNext()) return kNothingWaiting;
      *byte = injected_.TakeByte();
      lastFromLine_ = false;
      return kByteRead;
    }
    if (line_.empty()) return kNothingWaiting;
    lastFromLine_ = true;
    *byte = static_cast<std::uint8_t>(line_[0]);
    line_.erase(0, 1);
    return kByteRead;
  }
  std::optional<InjectedCommand> TakeInjectedCommand() override {
    return injected_.TakeCommand();
  }
  bool InjectedTextNext() const override { return !held_ && injected_.TextNext(); }
  bool InjectedInputWaiting() const override { return !injected_.Empty(); }
  bool RoomForScriptKeys() const override { return pendingKeys.size() < kScriptKeysRoom; }
  int CountInBuffer(std::uint8_t, int, int) override { return 0; }
  bool LastByteFromLine() const override { return lastFromLine_; }
  void ReportError(const std::string&, int) override {}
  void DataDumpLineBreak() override {}
  void SetHostActivity() override {}
  bool NoReaderThread() const override { return false; }
  void HoldInjectedInput(bool held) override { held_ = held; }

  // HostLine, ActionPort and KeyOutput
  void WriteChar(std::uint8_t byte) override {
    if (collect_) {
      pendingKeys.push_back(static_cast<char>(byte));
    } else {
      sent.push_back(static_cast<char>(byte));
    }
  }

  // ActionPort: the port layer's bounds, the host's keys as many as 255 waiting.
  std::size_t InjectInput(std::string_view text, LineOrigin origin) override {
    return injected_.AddText(text, origin == LineOrigin::Host);
  }
  bool InjectCommand(std::string_view text, LineOrigin origin) override {
    return injected_.AddCommand(text, origin == LineOrigin::Host);
  }
  bool InjectedInputEmpty() const override { return injected_.Empty(); }
  std::string TakePendingKeys() override { return std::exchange(pendingKeys, {}); }
  void SetPendingKeys(std::string text) override { pendingKeys = std::move(text); }
  std::size_t AppendPendingKeys(std::string_view text, LineOrigin origin) override {
    const std::size_t room = origin == LineOrigin::User ? text.size()
                             : pendingKeys.size() < kHostKeys ? kHostKeys - pendingKeys.size()
                                                               : 0;
    const std::size_t taken = std::min(room, text.size());
    pendingKeys.append(text.substr(0, taken));
    return text.size() - taken;
  }
  bool CollectOutput() const override { return collect_; }
  void SetCollectOutput(bool on) override { collect_ = on; }
  bool Hangup() override {
    ++hangups;
    return hangupWorks;
  }

  // KeyOutput: the user's keys.
  void InjectChar(std::uint8_t byte) override {
    injected_.AddText(std::string(1, static_cast<char>(byte)));
  }
  void AppendPendingKeys(std::string_view text) override { pendingKeys.append(text); }

  static constexpr std::size_t kHostKeys = PortLayer::kMaxHostPendingKeys;
  static constexpr std::size_t kScriptKeysRoom = PortLayer::kScriptKeysRoom;

  std::string pendingKeys;
  std::string sent;
  bool hangupWorks = true;
  int hangups = 0;

 private:
  InjectedInput injected_;
  std::string line_;
  bool held_ = false;
  bool lastFromLine_ = false;
  bool collect_ = false;
};

}  // namespace zel::test
