#include "comm/port_types.h"

#include <cerrno>
#include <system_error>
#include <utility>

namespace zel {
namespace {

// The words of the Winsock error numbers the lines report.
constexpr std::pair<int, const char*> kWinsockWords[] = {
    {10004, "Interrupted function call"},
    {10009, "Bad file handle"},
    {10013, "Permission denied"},
    {10014, "Bad address"},
    {10022, "Invalid argument"},
    {10024, "Too many open files"},
    {10035, "Resource temporarily unavailable"},
    {10036, "Operation now in progress"},
    {10037, "Operation already in progress"},
    {10038, "Socket operation on nonsocket"},
    {10039, "Destination address required"},
    {10040, "Message too long"},
    {10041, "Protocol wrong type for socket"},
    {10042, "Bad protocol option"},
    {10043, "Protocol not supported"},
    {10044, "Socket type not supported"},
    {10045, "Operation not supported"},
    {10046, "Protocol family not supported"},
    {10047, "Address family not supported"},
    {10048, "Address already in use"},
    {10049, "Cannot assign requested address"},
    {10050, "Network is down"},
    {10051, "Network is unreachable"},
    {10052, "Network dropped connection on reset"},
    {10053, "Software caused connection abort"},
    {10054, "Connection reset by peer"},
    {10055, "No buffer space available"},
    {10056, "Socket is already connected"},
    {10057, "Socket is not connected"},
    {10058, "Cannot send after socket shutdown"},
    {10059, "Too many references"},
    {10060, "Connection timed out"},
    {10061, "Connection refused"},
    {10062, "Cannot translate name"},
    {10063, "Name too long"},
    {10064, "Host is down"},
    {10065, "No route to host"},
    {10066, "Directory not empty"},
    {10068, "Too many users"},
    {10069, "Disk quota exceeded"},
    {10070, "Stale file handle reference"},
    {10071, "Item is remote"},
    {10091, "Network subsystem is unavailable"},
    {10092, "Winsock version out of range"},
    {10093, "Network not started"},
    {11001, "Host not found"},
    {11002, "Host not found, try again"},
    {11003, "Nonrecoverable name server error"},
    {11004, "The name has no address"},
};

}  // namespace

std::string PrintableText(std::string text) {
  for (char& c : text) {
    if (c < ' ' || c > '~') c = '?';
  }
  return text;
}

std::string PortName(PortKind kind) {
  switch (kind) {
    case 0: return "NET ";
    case 1: return "Com1";
    case 2: return "Com2";
    case 3: return "Com3";
    case 4: return "Com4";
    case 5: return "PTY ";
    case 6: return "SSH ";
    default: return "????";
  }
}

std::string PortErrorText(int code) {
  static constexpr std::array<const char*, 10> kTexts = {
      "RFU",       "Inv COM port",         "COM not open",      "Inv param", "RFU",
      "No serial port found", "Output queue full", "RFU", "COM port open", "In q empty"};
  // Codes start at 1 and the array at 0, so code 7 reads kTexts[6], "Output queue full". Codes 0
  // and 99 lie outside the range and become "error 0" and "error 99".
  if (code >= 1 && code <= 10) return kTexts[static_cast<std::size_t>(code - 1)];
  return "error " + std::to_string(code);
}

std::string WinsockErrorText(int code) {
  std::string text = "WINSOCK error code " + std::to_string(code);
  // A number without an entry, such as 10067, falls through the loop and is returned without
  // brackets.
  for (const auto& [number, words] : kWinsockWords) {
    if (number == code) return text + " (" + words + ")";
  }
  return text;
}

std::string SystemErrorText(int error) {
  // The system's own words for this one speak of an ioctl.
  if (error == ENOTTY) return "Not a serial device";
  // An open can fail without an errno: SerialLine::Open reports 0 when no device object could be
  // created. The system's message for 0 would describe success, so it is replaced here.
  if (error == 0) return "Cannot be opened";
  return std::generic_category().message(error);
}

std::string SpeedText(std::uint32_t lineSpeed) {
  // The list is not in ascending order: index 8 gives "19200" and index 9 gives "14400".
  if (lineSpeed < kSpeedListSize) return std::to_string(kSpeedList[lineSpeed]);
  // A 32-bit value can have ten digits, so the cut matters from 100000000 upwards: 4294967295 is
  // shown as "42949672".
  return std::to_string(lineSpeed).substr(0, 8);
}

void SerialDevicePaths::ReadEnvironment(
    const std::function<const char*(const char*)>& lookup) {
  static constexpr std::array<const char*, 4> kNames = {"ZEL_COM1", "ZEL_COM2", "ZEL_COM3",
                                                        "ZEL_COM4"};
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    const char* value = lookup(kNames[i]);
    // A std::string must not be assigned a null pointer, so an unset variable becomes an empty
    // string, which PathOf treats as no path. A second call also clears a value whose variable has
    // since been unset.
    environment[i] = value != nullptr ? value : "";
  }
}

std::string SerialDevicePaths::PathOf(PortKind kind) const {
  // This test has to come before the subtraction: kind 0 would give -1, which turns into a huge
  // index once cast.
  if (!IsSerialPort(kind)) return {};
  // COM3 is kind 3, so i is 2 and the default path becomes /dev/ttyS2.
  const auto i = static_cast<std::size_t>(kind - kPortCom1);
  if (!commandLine[i].empty()) return commandLine[i];
  if (!environment[i].empty()) return environment[i];
  if (!settings[i].empty()) return settings[i];
  return "/dev/ttyS" + std::to_string(i);
}

}  // namespace zel
