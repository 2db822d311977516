/*
 * Passes the action commands' port operations straight to one PortLayer and holds no state of its
 * own, so the port layer must outlive it.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "comm/port_layer.h"
#include "script/action_links.h"

namespace zel {

// The action commands' port operations on the port layer.
class PortActionPort final : public ActionPort {
 public:
  explicit PortActionPort(PortLayer& port) : port_(port) {}

  void InjectInput(std::string_view text) override { port_.InjectInput(text); }
  bool InjectedInputEmpty() const override { return port_.InjectedInput().empty(); }
  std::string PendingKeys() const override { return port_.pendingKeys; }
  void SetPendingKeys(std::string_view text) override {
    // This replaces the pending keys, while AppendPendingKeys adds to them. Text beyond
    // kMaxPendingKeys is cut here because the field is written directly, not through a method of
    // the port layer; an empty text clears it.
    port_.pendingKeys.assign(text.substr(0, PortLayer::kMaxPendingKeys));
  }
  void AppendPendingKeys(std::string_view text) override { port_.AppendPendingKeys(text); }
  bool CollectOutput() const override { return port_.collectOutput; }
  void SetCollectOutput(bool on) override { port_.collectOutput = on; }
  void WriteChar(std::uint8_t byte) override { port_.WriteChar(byte); }
  bool Hangup() override { return port_.Hangup(); }

 private:
  PortLayer& port_;
};

}  // namespace zel
