#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zel {

// The lines, numbered as settings files store them: 0 the network, 1..4 COM1..COM4, 5 a
// local program (the user's shell) and 6 ssh, each on a pseudo-terminal.
using PortKind = int;
constexpr PortKind kPortNetwork = 0;
constexpr PortKind kPortCom1 = 1;
constexpr PortKind kPortCom4 = 4;
constexpr PortKind kPortLocal = 5;
constexpr PortKind kPortSsh = 6;
constexpr PortKind kPortLastKind = kPortSsh;

constexpr bool IsSerialPort(PortKind kind) { return kind >= kPortCom1 && kind <= kPortCom4; }
constexpr bool IsPortKind(PortKind kind) { return kind >= kPortNetwork && kind <= kPortLastKind; }
// A port kind's bit in a set of them.
constexpr unsigned PortBit(PortKind kind) { return 1u << static_cast<unsigned>(kind); }

// Program: a program on a pseudo-terminal (the local shell, ssh).
enum class ConnectionMode : int { Closed = 0, Serial = 1, Telnet = 2, RawTcp = 3, Program = 4 };

// Result codes of the port operations; network failures carry the Winsock error number.
constexpr int kPortOk = 0;
constexpr int kPortInvalidPort = 2;
constexpr int kPortOutputFull = 7;
constexpr int kPortOpenFailed = 9;
constexpr int kPortNothingWaiting = 10;
constexpr int kPortGeneralFailure = 99;

// "NET ", "Com1".."Com4", "PTY ", "SSH ", "????".
std::string PortName(PortKind kind);

// The text of a serial error code 1..10; other codes read "error " and the number.
std::string PortErrorText(int code);

// A name as the terminal shows it in a notice: bytes outside printable ASCII become "?".
std::string PrintableText(std::string text);

// "WINSOCK error code " and the number, with the error's words in brackets when it has them:
// "WINSOCK error code 10061 (Connection refused)".
std::string WinsockErrorText(int code);

// What a system error number (errno) of opening a device says: "No such file or directory",
// "Permission denied", ...
std::string SystemErrorText(int error);

// The line speeds by index 0..14.
constexpr int kSpeedListSize = 15;
constexpr std::array<std::uint32_t, kSpeedListSize> kSpeedList = {
    110, 150, 300, 600, 1200, 2400, 4800, 9600, 19200, 14400, 28800, 38400, 56000, 128000, 256000};

// A LineSpeed as shown: the list's text for an index 0..14, otherwise the rate itself in
// decimal, at most 8 characters.
std::string SpeedText(std::uint32_t lineSpeed);

// How a network connection talks: by its port (Telnet on port 23, raw elsewhere), or as
// chosen whatever the port.
enum class NetProtocol : int { ByPort = 0, Telnet = 1, Raw = 2 };

// The line settings of the session settings, in the codes settings files use.
struct LineSettings {
  PortKind currentPort = kPortCom1;
  std::uint32_t lineSpeed = 7;  // index into kSpeedList, or a rate when 15 or more
  int lineParity = 0;           // 0 none, 1 odd, 2 even, 3 (applied as odd), 4 space
  int lineDataBits = 3;         // 0..3 for 5..8 data bits
  int lineStopBits = 0;         // 0 one, 1 two
  int lineXon = 0;              // used by the file transfer only, never by the driver
  std::string hostName;         // at most 40 characters
  int hostPort = 23;
  bool exitWhenPortClosed = false;
  bool telnetRefuseAll = false;  // refuse every Telnet option, as some hosts need
  NetProtocol protocol = NetProtocol::ByPort;
  // Telnet for this connection.
  bool UsesTelnet() const {
    return protocol == NetProtocol::ByPort ? hostPort == 23 : protocol == NetProtocol::Telnet;
  }
  // The local line's command line (run by the shell); empty: the user's login shell.
  std::string localCommand;
  // The SSH line's "[user@]host[:port]".
  std::string sshDestination;
};

constexpr std::size_t kMaxHostName = 40;
// The driver queue and socket buffer sizes lines are opened with.
constexpr int kLineQueueSize = 30000;
// The longest local command and SSH destination taken. Never cut: a command cut short would
// be another command, so a longer one is refused.
constexpr std::size_t kMaxLocalCommand = 1024;
constexpr std::size_t kMaxSshDestination = 255;

// The device path behind each of COM1..COM4. The first source that names one wins: the
// command line, the environment (ZEL_COM1..ZEL_COM4), the settings file; otherwise the
// system's serial devices /dev/ttyS0../dev/ttyS3.
struct SerialDevicePaths {
  std::array<std::string, 4> commandLine;
  std::array<std::string, 4> environment;
  std::array<std::string, 4> settings;

  // Fills `environment` through lookup (which answers nullptr for an unset variable).
  void ReadEnvironment(const std::function<const char*(const char*)>& lookup);
  std::string PathOf(PortKind kind) const;
};

}  // namespace zel
