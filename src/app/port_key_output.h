#pragma once

#include <cstdint>
#include <string_view>

#include "comm/port_layer.h"
#include "emulation/keyboard_mapping.h"

namespace zel {

// The keyboard mapping's bytes go to the line through the port layer.
class PortKeyOutput final : public KeyOutput {
 public:
  explicit PortKeyOutput(PortLayer& port) : port_(port) {}
  void WriteChar(std::uint8_t byte) override { port_.WriteChar(byte); }
  void InjectChar(std::uint8_t byte) override { port_.InjectChar(byte); }
  void AppendPendingKeys(std::string_view text) override { port_.AppendPendingKeys(text); }
  void SendBreak() override { port_.SendBreak(); }
  void ToggleDump() override { port_.ToggleDump(); }
  bool Collecting() const override { return port_.collectOutput; }

 private:
  PortLayer& port_;
};

}  // namespace zel
