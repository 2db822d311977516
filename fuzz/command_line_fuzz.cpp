// Splits arbitrary bytes at NUL and line ends into program parameters and parses them in
// both passes: no input may crash or hang the parser, give a value longer than its maximum,
// end the program without saying why, or differ between the passes in anything but the
// acting options and the settings file, which only the first pass names, or give a time
// limit outside 1 s .. its largest, or an SSH destination ssh would read as anything else.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/run_time_limit.h"
#include "comm/ssh_destination.h"

namespace {

std::vector<std::string> SplitParameters(std::string_view bytes) {
  std::vector<std::string> parameters;
  std::size_t start = 0;
  while (start <= bytes.size() && parameters.size() < 256) {
    std::size_t end = bytes.find_first_of(std::string_view("\0\n", 2), start);
    if (end == std::string_view::npos) end = bytes.size();
    parameters.emplace_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return parameters;
}

void CheckLength(const std::optional<std::string>& value, std::size_t maximum) {
  if (value && value->size() > maximum) std::abort();
}

void CheckResult(const zel::CommandLineResult& r) {
  CheckLength(r.hostName, zel::kMaxHostName);
  CheckLength(r.settingsFileName, zel::kMaxCommandLinePath);
  CheckLength(r.phonebookFile, zel::kMaxCommandLinePath);
  CheckLength(r.telephoneNumber, zel::kMaxTelephoneNumber);
  for (const auto* name : {&r.startScript, &r.keysFile, &r.macroPrefix, &r.backgroundPicture,
                           &r.buttonsFile, &r.screenTableFile, &r.printerTableFile}) {
    CheckLength(*name, zel::kMaxCommandLineName);
  }
  for (const auto& device : r.comDevices) {
    if (device && device->empty()) std::abort();
  }
  // A working folder is the data folder or one with a name: never the empty name, which
  // would leave a desktop start in the home folder.
  if (r.workingFolder && !r.workingFolder->userData && r.workingFolder->folder.empty()) {
    std::abort();
  }
  // A port is a serial one, the network that HOST selects, the local line with its command
  // (empty: the login shell) or the SSH line with a destination ssh takes as nothing else.
  if (r.currentPort && !zel::IsSerialPort(*r.currentPort) &&
      !(r.hostName && *r.currentPort == zel::kPortNetwork) &&
      !(r.localCommand && *r.currentPort == zel::kPortLocal) &&
      !(r.sshDestination && *r.currentPort == zel::kPortSsh)) {
    std::abort();
  }
  CheckLength(r.localCommand, zel::kMaxLocalCommand);
  if (r.sshDestination && !zel::ParseSshDestination(*r.sshDestination, nullptr)) std::abort();
  if (r.lineSpeedIndex && (*r.lineSpeedIndex < 4 || *r.lineSpeedIndex > 8)) std::abort();
  // A time limit is a real one: no run is given none by a bad value, nor one that overflows.
  if (r.timeLimitSeconds &&
      (*r.timeLimitSeconds < 1 || *r.timeLimitSeconds > zel::RunTimeLimit::kMaxSeconds)) {
    std::abort();
  }
  for (const zel::CommandLineAction& action : r.actions) {
    const bool hasText = action.kind != zel::CommandLineAction::Kind::ToggleDump;
    if (hasText == action.text.empty() || action.text.size() > zel::kMaxCommandLinePath) {
      std::abort();
    }
  }
  if (r.endProgram ? r.outputLines.empty() : (r.exitStatus != 0 || !r.outputLines.empty())) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> parameters =
      SplitParameters(std::string_view(reinterpret_cast<const char*>(data), size));
  const zel::CommandLineResult first = zel::ParseCommandLine(parameters, 1);
  zel::CommandLineResult second = zel::ParseCommandLine(parameters, 2);
  CheckResult(first);
  CheckResult(second);
  if (!second.actions.empty() || second.settingsFileName || second.recordFile ||
      second.playFile) {
    std::abort();
  }
  // The acting options, the settings file and the recording's files are the first pass's.
  second.actions = first.actions;
  second.settingsFileName = first.settingsFileName;
  second.recordFile = first.recordFile;
  second.playFile = first.playFile;
  if (!(first == second)) std::abort();
  return 0;
}
