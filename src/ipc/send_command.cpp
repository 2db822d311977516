#include "ipc/send_command.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string_view>

#include "app/command_line.h"
#include "ipc/ipc_names.h"
#include "ipc/ipc_protocol.h"
#include "platform/clock.h"
#include "platform/ipc.h"
#include "platform/windows1252.h"

namespace zel {
namespace {

constexpr int kMaxTimeoutSeconds = 3600;

constexpr const char* kUsage =
    "Usage: zelsend [--service NAME] [--timeout SECONDS] LINE...\n"
    "       zelsend --list\n"
    "Sends the script lines to a running Zel as one request and prints its answer.\n"
    "  --service NAME     the Zel to send to (default: zel, the first one started;\n"
    "                     each Zel also answers as zel-PID)\n"
    "  --timeout SECONDS  how long to wait for the answer (default: 10)\n"
    "  --list             the names the running Zels of this user answer to\n"
    "Exit status: 0 answered, 1 no Zel answered, 2 bad command line, 3 the request was "
    "refused.\n"
    "Example: zelsend \"DO SCRIPT nightly.scr\"\n";

struct SendOptions {
  std::string service{kDefaultService};
  int timeoutSeconds = kSendDefaultTimeoutSeconds;
  bool list = false;
  bool help = false;
  bool version = false;
  std::vector<std::string> lines;
};

std::optional<int> Seconds(const std::string& text) {
  if (text.empty() || text.size() > 4 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  const int value = std::stoi(text);
  if (value < 1 || value > kMaxTimeoutSeconds) return std::nullopt;
  return value;
}

// The option's value, given as "--name=value" or as the next argument.
std::optional<std::string> OptionValue(const std::vector<std::string>& arguments,
                                       std::size_t* index, std::string_view name) {
  const std::string& word = arguments[*index];
  if (word.size() > name.size() && word.compare(0, name.size(), name) == 0 &&
      word[name.size()] == '=') {
    return word.substr(name.size() + 1);
  }
  if (word != name || *index + 1 >= arguments.size()) return std::nullopt;
  return arguments[++*index];
}

bool IsOption(const std::string& word, std::string_view name) {
  return word == name || (word.size() > name.size() && word.compare(0, name.size(), name) == 0 &&
                          word[name.size()] == '=');
}

// nullopt with the complaint in *problem when the command line is wrong.
std::optional<SendOptions> ParseOptions(const std::vector<std::string>& arguments,
                                        std::string* problem) {
  SendOptions options;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    if (optionsEnded || word.empty() || word[0] != '-' || word == "-") {
      options.lines.push_back(word);
    } else if (word == "--") {
      optionsEnded = true;
    } else if (word == "--help" || word == "-h") {
      options.help = true;
    } else if (word == "--version") {
      options.version = true;
    } else if (word == "--list") {
      options.list = true;
    } else if (IsOption(word, "--service")) {
      const std::optional<std::string> value = OptionValue(arguments, &i, "--service");
      const std::optional<std::string> key = value ? ServiceKey(*value) : std::nullopt;
      if (!key) {
        *problem = "--service needs a name of letters, digits, '.', '_' and '-'";
        return std::nullopt;
      }
      options.service = *key;
    } else if (IsOption(word, "--timeout")) {
      const std::optional<std::string> value = OptionValue(arguments, &i, "--timeout");
      const std::optional<int> seconds = value ? Seconds(*value) : std::nullopt;
      if (!seconds) {
        *problem = "--timeout needs a number of seconds from 1 to 3600";
        return std::nullopt;
      }
      options.timeoutSeconds = *seconds;
    } else {
      *problem = "unknown option " + word + " (a line that begins with '-' goes after --)";
      return std::nullopt;
    }
  }
  if (!options.help && !options.version && !options.list && options.lines.empty()) {
    *problem = "no script line to send";
    return std::nullopt;
  }
  return options;
}

std::string RequestData(const std::vector<std::string>& lines) {
  std::string data;
  for (const std::string& line : lines) {
    if (!data.empty()) data += "\r\n";
    data += Utf8ToWindows1252(line);
  }
  return data;
}

// The answer, or nullopt with what went wrong in *problem.
std::optional<IpcAnswer> AwaitAnswer(IpcLink& link, const Clock& clock, int timeoutMs,
                                     std::string* problem) {
  IpcAnswerReader reader;
  std::array<std::uint8_t, 4096> buffer;
  const std::int64_t deadline = clock.NowMs() + timeoutMs;
  for (std::int64_t left = timeoutMs; left > 0; left = deadline - clock.NowMs()) {
    const long count = link.Receive(buffer.data(), buffer.size(), static_cast<int>(left));
    if (count < 0) {
      *problem = "it closed the connection without an answer";
      return std::nullopt;
    }
    reader.Feed(std::string_view(reinterpret_cast<const char*>(buffer.data()),
                                 static_cast<std::size_t>(count)));
    if (reader.State() == IpcReadState::Complete) return reader.Take();
    if (reader.State() == IpcReadState::Failed) {
      *problem = "its answer is not one this zelsend reads (" + reader.Failure().data + ")";
      return std::nullopt;
    }
  }
  *problem = "it did not answer within " + std::to_string(timeoutMs / 1000) + " s";
  return std::nullopt;
}

int List(IpcConnector& connector, std::string* out, std::string* err) {
  const std::vector<std::string> names = connector.ServedNames();
  if (names.empty()) {
    *err += "zelsend: no Zel of this user is running\n";
    return kSendNoAnswer;
  }
  for (const std::string& name : names) *out += name + "\n";
  return kSendAnswered;
}

}  // namespace

int RunSendCommand(const std::vector<std::string>& arguments, IpcConnector& connector,
                   const Clock& clock, std::string* out, std::string* err) {
  std::string problem;
  const std::optional<SendOptions> options = ParseOptions(arguments, &problem);
  if (!options) {
    *err += "zelsend: " + problem + "\n" + kUsage;
    return kSendBadCommand;
  }
  if (options->help) {
    *out += kUsage;
    return kSendAnswered;
  }
  if (options->version) {
    *out += "zelsend " + std::string(kZelVersion) + " (ZELIPC/" + std::to_string(kIpcVersion) +
            ")\n";
    return kSendAnswered;
  }
  if (options->list) return List(connector, out, err);

  const IpcRequest request{IpcVerb::Execute, std::string(kScriptTopic),
                           std::string(kIpcNoItem), RequestData(options->lines)};
  if (request.data.size() > kIpcMaxData || SplitIpcLines(request.data).size() > kIpcMaxLines) {
    *err += "zelsend: one request holds at most " + std::to_string(kIpcMaxLines) +
            " lines and " + std::to_string(kIpcMaxData) + " bytes\n";
    return kSendBadCommand;
  }
  const std::string who = "zelsend: no Zel answers as \"" + options->service + "\": ";
  const int timeoutMs = options->timeoutSeconds * 1000;
  std::unique_ptr<IpcLink> link = connector.Connect(options->service, timeoutMs, &problem);
  if (link == nullptr) {
    *err += who + problem + "\n";
    return kSendNoAnswer;
  }
  const std::string bytes = FormatRequest(request);
  if (!link->Send(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                  timeoutMs)) {
    *err += who + "the request could not be sent\n";
    return kSendNoAnswer;
  }
  const std::optional<IpcAnswer> answer = AwaitAnswer(*link, clock, timeoutMs, &problem);
  if (!answer) {
    *err += who + problem + "\n";
    return kSendNoAnswer;
  }
  if (answer->status != IpcStatus::Ok) {
    *err += "zelsend: \"" + options->service + "\" refused the request: " +
            std::string(StatusWord(answer->status)) + ": " + Windows1252ToUtf8(answer->data) +
            "\n";
    return kSendRefused;
  }
  *out += Windows1252ToUtf8(answer->data) + "\n";
  return kSendAnswered;
}

}  // namespace zel
