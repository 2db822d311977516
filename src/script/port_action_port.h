#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "comm/port_layer.h"
#include "script/action_links.h"

namespace zel {

// The action commands' port operations on the port layer.
class PortActionPort final : public ActionPort {
 public:
  explicit PortActionPort(PortLayer& port) : port_(port) {}

  std::size_t InjectInput(std::string_view text, LineOrigin origin) override {
    return port_.InjectInput(text, origin == LineOrigin::Host);
  }
  bool InjectCommand(std::string_view text, LineOrigin origin) override {
    return port_.InjectCommand(text, origin == LineOrigin::Host);
  }
  bool InjectedInputEmpty() const override { return port_.Injected().Empty(); }
  std::string TakePendingKeys() override { return std::exchange(port_.pendingKeys, {}); }
  void SetPendingKeys(std::string text) override { port_.pendingKeys = std::move(text); }
  std::size_t AppendPendingKeys(std::string_view text, LineOrigin origin) override {
    if (origin == LineOrigin::Host) return port_.AppendHostPendingKeys(text);
    port_.AppendPendingKeys(text);
    return 0;
  }
  bool CollectOutput() const override { return port_.collectOutput; }
  void SetCollectOutput(bool on) override { port_.collectOutput = on; }
  void WriteChar(std::uint8_t byte) override { port_.WriteChar(byte); }
  bool Hangup() override { return port_.Hangup(); }

 private:
  PortLayer& port_;
};

}  // namespace zel
