#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "comm/port_types.h"

namespace zel {

struct SessionState;
struct StartupRequests;

inline constexpr std::string_view kZelVersion = "2.0b-linux";

// Longest values the command line hands on; longer values are cut.
inline constexpr std::size_t kMaxCommandLineName = 40;
inline constexpr std::size_t kMaxCommandLinePath = 80;
inline constexpr std::size_t kMaxTelephoneNumber = 255;
inline constexpr std::size_t kMaxCommandLineScript = 80;

// Exit status of a command line that ends the program with an illegal parameter.
inline constexpr int kIllegalParameterStatus = 2;

inline constexpr const char* kIllegalParameterText = "Error, illegal parameter : ";

// An option that acts rather than sets; carried out once per program start, in order.
struct CommandLineAction {
  enum class Kind { EnterDirectory, ToggleDump, QueueScriptCommand };
  Kind kind = Kind::ToggleDump;
  std::string text;  // the directory or the script command; empty for the dump
  friend bool operator==(const CommandLineAction&, const CommandLineAction&) = default;
};

// The folder the program works in, when the command line names one: --folder DIR, or
// --desktop for the zel folder of the user's data directory (what the desktop entry asks
// for, so that a start from the menu never works in the home folder itself).
struct WorkingFolderRequest {
  bool userData = false;  // --desktop
  std::string folder;     // --folder's value, when not userData
  friend bool operator==(const WorkingFolderRequest&, const WorkingFolderRequest&) = default;
};

// Everything one parse of the command line asks for. An empty optional means the command
// line did not mention that target; a given empty text empties the target.
struct CommandLineResult {
  // Line and settings.
  std::optional<PortKind> currentPort;                   // COM1..COM4, LOCAL, SSH; HOST alone: network
  std::optional<std::uint32_t> lineSpeedIndex;           // 4..8 for 1200..19200
  std::optional<bool> initPort;                          // NOINIT gives false
  std::optional<bool> hostActivity;                      // WAIT false, NOWAIT true
  std::optional<bool> singleInstance;                    // SINGLE true, MULTI false
  std::optional<bool> modemUp;                           // MODEMUP gives true
  std::optional<bool> timerMode;                         // READLOOP false, NOREADLOOP true
  std::optional<bool> noReaderThread;                    // READLOOP true, NOREADLOOP false
  std::optional<std::string> hostName;                   // at most 40
  std::optional<std::string> localCommand;               // LOCAL's; empty: the login shell
  std::optional<std::string> sshDestination;             // SSH's [user@]host[:port]
  std::optional<int> hostPort;                           // 0 when the value is not a number
  std::optional<std::string> settingsFileName;           // pass 1, at most 80; empty: chooser
  std::array<std::optional<std::string>, 4> comDevices;  // device paths of COM1..COM4
  std::optional<std::string> printerDevice;              // the printer device's path
  std::optional<std::int64_t> timeLimitSeconds;          // TIMEOUT: the run's time limit
  std::optional<WorkingFolderRequest> workingFolder;     // entered once, before DIR

  // Start-up requests.
  std::optional<std::string> startScript;
  std::optional<std::string> keysFile;
  std::optional<std::string> macroPrefix;
  std::optional<std::string> backgroundPicture;
  std::optional<std::string> buttonsFile;
  std::optional<std::string> screenTableFile;
  std::optional<std::string> printerTableFile;
  std::optional<std::string> phonebookFile;    // at most 80
  std::optional<std::string> telephoneNumber;  // at most 255
  // RECORD [file], PLAY [file]: the host's data recorded, or a recording played, from the
  // start of the first session (the last of the two given wins; the file "Play.fil" when
  // none is named). Only the first pass reports them.
  std::optional<std::string> recordFile;
  std::optional<std::string> playFile;

  // DIR, DUMP and DOSCRIPT in the order given; only the first pass reports them.
  std::vector<CommandLineAction> actions;

  // The command line ends the program: write outputLines (to standard output when
  // printToStdout, else to the terminal's text output) and exit with exitStatus.
  bool endProgram = false;
  int exitStatus = 0;
  bool printToStdout = false;
  std::vector<std::string> outputLines;

  friend bool operator==(const CommandLineResult&, const CommandLineResult&) = default;
};

// Parses the program's parameters (without the program name) for pass 1 (before the
// settings file is read) or pass 2 (after it).
CommandLineResult ParseCommandLine(const std::vector<std::string>& parameters, int pass);

// The lines written after an illegal parameter and for help.
std::vector<std::string> CommandLineHelpLines();
// The lines --help writes after those: what this system adds to the options, and the exit
// statuses.
std::vector<std::string> CommandLineMoreHelpLines();

// Copy the given targets into the records that own them; targets not given stay as they are.
void ApplyToStartupRequests(const CommandLineResult& result, StartupRequests& requests);
void ApplyToSession(const CommandLineResult& result, SessionState& session);
void ApplyToLineSettings(const CommandLineResult& result, LineSettings& line);
void ApplyToSerialDevicePaths(const CommandLineResult& result, SerialDevicePaths& paths);

}  // namespace zel
