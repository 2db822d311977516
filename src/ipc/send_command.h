#pragma once

#include <string>
#include <vector>

namespace zel {

class Clock;
class IpcConnector;

// zelsend's exit statuses.
inline constexpr int kSendAnswered = 0;
inline constexpr int kSendNoAnswer = 1;     // nobody serves the name, or no answer in time
inline constexpr int kSendBadCommand = 2;   // the command line is wrong
inline constexpr int kSendRefused = 3;      // the program answered with a refusal

inline constexpr int kSendDefaultTimeoutSeconds = 10;

// zelsend: sends its lines (the arguments, UTF-8) as one execute request to a running Zel
// and prints the answer. arguments: without the program's name. What goes to standard
// output and standard error is appended to out and err; gives the exit status.
//
//   zelsend [--service NAME] [--timeout SECONDS] LINE...
//   zelsend --list
int RunSendCommand(const std::vector<std::string>& arguments, IpcConnector& connector,
                   const Clock& clock, std::string* out, std::string* err);

}  // namespace zel
