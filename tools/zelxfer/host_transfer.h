#pragma once

// The host's half of Zel's file transfer protocol, over any byte channel: the program zelxfer
// runs it on its terminal, the tests on a socket. Plain C++17 and POSIX, so that it builds on
// the hosts it is carried to.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelxfer {

// The protocol's option letters as the host half uses them.
struct Options {
  bool ack = true;     // A: a checksum line after every record, answered OK or NO
  bool xon = true;     // X: the host sends DLE when it is ready for the PC's next line
  bool fast = true;    // F: the PC leaves out its pauses
  bool binary = false; // byte for byte: block mode in hex (S up to the host, R down to the PC)
  bool hex = false;    // H: each record in hex (lines stay lines)
  bool dbsl = false;   // D: the PC doubles every backslash it sends
};

// The letters of an action command for these options, for the host's sending (true: the PC
// receives, %S) or receiving.
std::string OptionLetters(const Options& options, bool hostSends);

// The terminal line to the PC: bytes read with a time limit, bytes written whole.
class Channel {
 public:
  static constexpr int kTimedOut = -1;
  static constexpr int kClosed = -2;

  virtual ~Channel() = default;
  // The next byte (0..255), kTimedOut when none came within timeoutMs, kClosed at the end.
  virtual int ReadByte(int timeoutMs) = 0;
  virtual bool Write(std::string_view bytes) = 0;
};

// How the transfer was started: by the host (it sent the action command itself), or by Zel's
// local keys or menu (Zel sent a start string and drives the handshake with DLE and DC1).
enum class Mode { HostStarted, Served };

enum class Result { Ok, PcAborted, TimedOut, FileError, LineError, Refused, BadRequest };

struct Outcome {
  Result result = Result::Ok;
  std::string message;  // what the user is told
  long records = 0;
  long long bytes = 0;
};

// A start string from Zel: ESC "%S" letters " " name CR (the PC sends the file: the host
// receives it into name) or ESC "%RT" letters " " name CR (the host sends name).
struct StartRequest {
  bool pcSends = false;
  Options options;
  std::string name;
};
// The text after ESC up to its CR; nullopt when it is none of the two.
std::optional<StartRequest> ParseStartString(std::string_view text);

// The time limits: the PC's first line after the host's command (Zel waits 4 s before an
// upload without X or F), and every later one.
struct Limits {
  int firstMs = 15000;
  int nextMs = 15000;
};

// Sends the file at path to the PC, which writes it as pcName. HostStarted: the action
// command goes first.
Outcome SendFile(Channel& line, const std::string& path, const std::string& pcName,
                 const Options& options, Mode mode, const Limits& limits = {});
// Receives the PC's file pcName into path. The file is written beside path and moved into
// place only when the whole file came.
Outcome ReceiveFile(Channel& line, const std::string& path, const std::string& pcName,
                    const Options& options, Mode mode, const Limits& limits = {});

// Helpers shared with the tests.
std::string Checksum(std::string_view bytes);
std::string Hex(std::string_view bytes);
std::optional<std::string> FromHex(std::string_view digits);

}  // namespace zelxfer
