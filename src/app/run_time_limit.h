#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zel {

class Clock;
class ScreenBuffer;

// The overall time limit of a run (TIMEOUT on the command line), for unattended runs above
// all: a script that waits for text the host never shows (a wrong password) ends at the
// limit instead of waiting for ever. The main cycle asks whether it is reached; the session
// then ends as a closed window ends it, and the program exits with kExitStatus.
class RunTimeLimit {
 public:
  // Not 0 (a normal end), 1 (start-up failed), 2 (an illegal parameter) nor 3 (a script error).
  static constexpr int kExitStatus = 4;
  // The longest limit the command line takes, in seconds (over 31 years).
  static constexpr std::int64_t kMaxSeconds = 999'999'999;

  explicit RunTimeLimit(const Clock& clock) : clock_(clock) {}

  // The limit runs from now; set once per program start.
  void Start(std::int64_t seconds);
  bool Set() const { return deadline_.has_value(); }
  bool Reached() const;
  std::int64_t Seconds() const { return seconds_; }

 private:
  const Clock& clock_;
  std::optional<std::int64_t> deadline_;
  std::int64_t seconds_ = 0;
};

// The seconds of a time limit as the command line gives them: digits only, 1 to kMaxSeconds.
std::optional<std::int64_t> ParseTimeLimitSeconds(const std::string& text);

// A header line, then the terminal lines as they stood (UTF-8, trailing blanks cut, line
// graphics as + - |): what an unattended run that ends early writes to standard error.
std::string ScreenReport(const std::string& header, const ScreenBuffer& screen);

// What is written to standard error when the limit ends the run: a line that says so, then
// the terminal lines as they stood (UTF-8, trailing blanks cut, line graphics as + - |).
std::string TimeLimitReport(std::int64_t seconds, const ScreenBuffer& screen);

}  // namespace zel
