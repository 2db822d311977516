#pragma once

// An in-memory port for the action commands over the receive path: what the tests and the
// fuzz target of the action commands drive.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "emulation/host_line.h"
#include "emulation/keyboard_mapping.h"
#include "script/action_links.h"

namespace zel::test {

// The port as the commands and the receive path see it: injected text is read before the
// bytes from the line, and the keyboard's bytes land in the pending keys or go to the host.
class TestPort final : public HostLine, public ActionPort, public KeyOutput {
 public:
  void FromHost(std::string_view bytes) { line_.append(bytes); }
  bool Empty() const { return injected_.empty() && line_.empty(); }
  const std::string& Injected() const { return injected_; }

  // HostLine
  int Available() override {
    return static_cast<int>((held_ ? 0 : injected_.size()) + line_.size());
  }
  int ReadChar(std::uint8_t* byte) override {
    std::string& from = !injected_.empty() && !held_ ? injected_ : line_;
    if (from.empty()) return kNothingWaiting;
    lastFromLine_ = &from == &line_;
    *byte = static_cast<std::uint8_t>(from[0]);
    from.erase(0, 1);
    return kByteRead;
  }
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
      AppendPendingKeys(std::string(1, static_cast<char>(byte)));
    } else {
      sent.push_back(static_cast<char>(byte));
    }
  }
  void AppendPendingKeys(std::string_view text) override {
    pendingKeys.append(text.substr(0, 255 - std::min<std::size_t>(pendingKeys.size(), 255)));
  }

  // ActionPort
  void InjectInput(std::string_view text) override {
    injected_.append(text.substr(0, 255 - std::min<std::size_t>(injected_.size(), 255)));
  }
  bool InjectedInputEmpty() const override { return injected_.empty(); }
  std::string PendingKeys() const override { return pendingKeys; }
  void SetPendingKeys(std::string_view text) override {
    pendingKeys.clear();
    AppendPendingKeys(text);
  }
  bool CollectOutput() const override { return collect_; }
  void SetCollectOutput(bool on) override { collect_ = on; }
  bool Hangup() override {
    ++hangups;
    return hangupWorks;
  }

  // KeyOutput
  void InjectChar(std::uint8_t byte) override {
    InjectInput(std::string(1, static_cast<char>(byte)));
  }

  std::string pendingKeys;
  std::string sent;
  bool hangupWorks = true;
  int hangups = 0;

 private:
  std::string injected_;
  std::string line_;
  bool held_ = false;
  bool lastFromLine_ = false;
  bool collect_ = false;
};

}  // namespace zel::test
