#include "comm/port_types.h"

namespace zel {

std::string PortName(PortKind kind) {
  switch (kind) {
    case 0: return "NET ";
    case 1: return "Com1";
    case 2: return "Com2";
    case 3: return "Com3";
    case 4: return "Com4";
    default: return "????";
  }
}

std::string PortErrorText(int code) {
  static constexpr std::array<const char*, 10> kTexts = {
      "RFU",       "Inv COM port",         "COM not open",      "Inv param", "RFU",
      "No serial port found", "Output queue full", "RFU", "COM port open", "In q empty"};
  if (code >= 1 && code <= 10) return kTexts[static_cast<std::size_t>(code - 1)];
  return "error " + std::to_string(code);
}

std::string SpeedText(std::uint32_t lineSpeed) {
  if (lineSpeed < kSpeedListSize) return std::to_string(kSpeedList[lineSpeed]);
  return std::to_string(lineSpeed).substr(0, 8);
}

void SerialDevicePaths::ReadEnvironment(
    const std::function<const char*(const char*)>& lookup) {
  static constexpr std::array<const char*, 4> kNames = {"ZEL_COM1", "ZEL_COM2", "ZEL_COM3",
                                                        "ZEL_COM4"};
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    const char* value = lookup(kNames[i]);
    environment[i] = value != nullptr ? value : "";
  }
}

std::string SerialDevicePaths::PathOf(PortKind kind) const {
  if (!IsSerialPort(kind)) return {};
  const auto i = static_cast<std::size_t>(kind - kPortCom1);
  if (!commandLine[i].empty()) return commandLine[i];
  if (!environment[i].empty()) return environment[i];
  if (!settings[i].empty()) return settings[i];
  return "/dev/ttyS" + std::to_string(i);
}

}  // namespace zel
