#include "comm/pty_line.h"

#include <cerrno>

#include "comm/ssh_destination.h"
#include "platform/clock.h"

namespace zel {
namespace {

constexpr std::size_t kMaxCommandShown = 40;

// The local command as a notice shows it: printable, and cut where it is long.
std::string ShownCommand(const std::string& command) {
  std::string shown = PrintableText(command.substr(0, kMaxCommandShown));
  if (command.size() > kMaxCommandShown) shown += "...";
  return "\"" + shown + "\"";
}

}  // namespace

PtyLine::PtyLine(LineDevices& devices, const Clock& clock, OutputQueue& output)
    : devices_(devices), clock_(clock), output_(output) {}

PtyLine::~PtyLine() {
  if (device_ != nullptr) device_->Close();
}

void PtyLine::SetTerminal(const TelnetTerminal* terminal) {
  terminal_ = terminal != nullptr ? terminal : &unknown_;
}

std::string PtyLine::ErrorText(int code) const {
  switch (code) {
    case kNoProgram: return "No program runs on the line";
    case OutputQueue::kErrorNotConnected:
    case OutputQueue::kErrorShutDown: return "The program has ended";
    case OutputQueue::kErrorTimedOut: return "The program read nothing for 60 s";
    case OutputQueue::kErrorNoBufferSpace: return "No room for more output";
    default: return SystemErrorText(code);
  }
}

Line::OpenResult PtyLine::Open(PortKind kind, const LineSettings& settings, std::uint32_t tag) {
  OpenResult result;
  if (device_ != nullptr) Close();
  PtyProgram program;
  std::string problem;
  if (!Command(settings, &program.arguments, &problem)) {
    result.code = kPortOpenFailed;
    result.errorText = "Cannot start " + ProgramName(settings);
    result.reason = problem;
    return result;
  }
  programName_ = ProgramName(settings);
  program.environment = {{"TERM", terminal_->TermName()}};
  program.columns = sentColumns_ = terminal_->Columns();
  program.lines = sentLines_ = terminal_->Lines();
  std::unique_ptr<PtyDevice> device = devices_.CreatePty();
  int error = 0;
  if (device == nullptr || !device->Start(program, &error)) {
    result.code = kPortOpenFailed;
    result.errorText = "Cannot start " + programName_ + " for " + Where(kind, settings);
    result.reason = device == nullptr ? "No pseudo-terminals here" : SystemErrorText(error);
    return result;
  }
  device->StartNotifications(tag);
  device_ = std::move(device);
  dataPending_ = true;
  lastPoll_ = clock_.NowMs();
  ended_ = false;
  exitStatus_.reset();
  output_.Attach(*this, nullptr, tag);
  return result;
}

int PtyLine::Close() {
  if (device_ == nullptr) return kPortOk;
  output_.Detach();
  device_->Close();
  device_.reset();
  return kPortOk;
}

void PtyLine::Ended() {
  if (ended_) return;
  ended_ = true;
  exitStatus_ = device_->ExitStatus();
}

Line::Polled PtyLine::Poll(std::uint8_t* buffer, std::size_t size) {
  Polled result;
  result.inBuffer = true;
  if (device_ == nullptr || ended_) return result;
  const std::int64_t now = clock_.NowMs();
  if (now - lastPoll_ > kPollIntervalMs) {
    lastPoll_ = now;
    dataPending_ = true;
  }
  if (!dataPending_) return result;
  const long count = device_->Read(buffer, size);
  if (count < 0) {
    // The program has ended and everything it wrote has been taken; the close event follows.
    Ended();
    result.received = true;
    return result;
  }
  if (count == 0) {
    dataPending_ = false;
    return result;
  }
  result.received = true;
  result.count = static_cast<int>(count);
  return result;
}

long PtyLine::SendNow(const std::uint8_t* bytes, std::size_t count, int* error) {
  if (device_ == nullptr || ended_) {
    *error = OutputQueue::kErrorShutDown;
    return -1;
  }
  int systemError = 0;
  const long written = device_->Write(bytes, count, &systemError);
  if (written >= 0) return written;
  // The terminal refuses input only once the program is gone.
  *error = systemError == EIO ? OutputQueue::kErrorShutDown : systemError;
  return -1;
}

int PtyLine::WriteByte(std::uint8_t byte) {
  return output_.Add(&byte, 1) >= 1 ? kPortOk : kNoProgram;
}

void PtyLine::Service() {
  if (device_ == nullptr) return;
  const int columns = terminal_->Columns();
  const int lines = terminal_->Lines();
  if (columns == sentColumns_ && lines == sentLines_) return;
  if (device_->SetWindowSize(columns, lines)) {
    sentColumns_ = columns;
    sentLines_ = lines;
  }
}

std::string PtyLine::ClosedWhy() const {
  if (!exitStatus_.has_value() || *exitStatus_ < 0) return programName_ + " ended";
  return programName_ + " ended with status " + std::to_string(*exitStatus_);
}

bool PtyLine::EndedInFailure() const { return exitStatus_.has_value() && *exitStatus_ != 0; }

// ---------------------------------------------------------------- the local shell

std::string LocalLine::Where(PortKind, const LineSettings& settings) const {
  return settings.localCommand.empty() ? "the local shell"
                                       : "the local command " +
                                             ShownCommand(settings.localCommand);
}

bool LocalLine::Command(const LineSettings& settings, std::vector<std::string>* words,
                        std::string* problem) const {
  if (settings.localCommand.empty()) return true;
  if (settings.localCommand.size() > kMaxLocalCommand) {
    // Cut short it would be another command.
    *problem = "the command is longer than " + std::to_string(kMaxLocalCommand) + " characters";
    return false;
  }
  *words = {"/bin/sh", "-c", "--", settings.localCommand};
  return true;
}

// ---------------------------------------------------------------- ssh

std::string SshLine::Where(PortKind, const LineSettings& settings) const {
  return PrintableText(settings.sshDestination.substr(0, kMaxSshDestinationText));
}

bool SshLine::Command(const LineSettings& settings, std::vector<std::string>* words,
                      std::string* problem) const {
  std::string why;
  const std::optional<SshDestination> destination =
      ParseSshDestination(settings.sshDestination, &why);
  if (!destination.has_value()) {
    *problem = "SSH destination \"" + PrintableText(settings.sshDestination.substr(0, 60)) +
               "\": " + why;
    return false;
  }
  *words = SshArguments(*destination, unattended_);
  return true;
}

}  // namespace zel
