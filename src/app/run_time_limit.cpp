#include "app/run_time_limit.h"

#include <algorithm>
#include <vector>

#include "platform/clock.h"
#include "platform/windows1252.h"
#include "terminal/screen_buffer.h"

namespace zel {
namespace {

// One terminal line as the screen reads; a control byte left in a cell is no command to the
// reader's terminal, so it shows as a blank.
std::string LineText(const ScreenBuffer& screen, int line) {
  std::string text = screen.ShownLineText(line, ' ');
  text.erase(text.find_last_not_of(' ') + 1);
  return Windows1252ToUtf8(text);
}

}  // namespace

void RunTimeLimit::Start(std::int64_t seconds) {
  seconds_ = seconds;
  deadline_ = clock_.NowMs() + seconds * 1000;
}

bool RunTimeLimit::Reached() const { return deadline_ && clock_.NowMs() >= *deadline_; }

std::optional<std::int64_t> ParseTimeLimitSeconds(const std::string& text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  const std::int64_t seconds = std::stoll(text);
  if (seconds < 1 || seconds > RunTimeLimit::kMaxSeconds) return std::nullopt;
  return seconds;
}

std::string ScreenReport(const std::string& header, const ScreenBuffer& screen) {
  std::string report = header + " The screen:\n";
  std::vector<std::string> lines;
  for (int line = 1; line <= screen.TerminalLines(); ++line) {
    lines.push_back(LineText(screen, line));
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  for (const std::string& line : lines) report += line + "\n";
  return report;
}

std::string TimeLimitReport(std::int64_t seconds, const ScreenBuffer& screen) {
  return ScreenReport(
      "Time limit reached: the run ended after " + std::to_string(seconds) + " s.", screen);
}

}  // namespace zel
