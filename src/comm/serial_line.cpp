#include "comm/serial_line.h"

#include "platform/clock.h"
#include "terminal/pump.h"

namespace zel {

namespace {
constexpr std::uint32_t kLargestPlainRate = 65535;
constexpr std::uint32_t kFallbackRate = 19200;
// The position of kFallbackRate in kSpeedList; the two constants have to change together.
constexpr std::uint32_t kFallbackIndex = 8;
}  // namespace

// This function sets bitRate for any input: 7 is an index and gives 9600, 57600 is taken as a
// rate, and 115200 is above the plain limit and becomes 19200.
void ApplyLineSpeed(std::uint32_t lineSpeed, SerialLineState* state) {
  if (lineSpeed < kSpeedListSize) {
    state->bitRate = kSpeedList[lineSpeed];
  } else if (lineSpeed <= kLargestPlainRate || lineSpeed == 128000 || lineSpeed == 256000) {
    state->bitRate = lineSpeed;
  } else {
    state->bitRate = kFallbackRate;
  }
}

void ApplyLineParity(int lineParity, SerialLineState* state) {
  switch (lineParity) {
    case 0: state->parity = SerialParity::None; break;
    case 1:
    // Codes 1 and 3 end in the same state, so a 3 comes back as 1 when TakeLineSettings reads the
    // line.
    case 3: state->parity = SerialParity::Odd; break;
    case 2: state->parity = SerialParity::Even; break;
    case 4: state->parity = SerialParity::Space; break;
    default: break;
  }
}

void ApplyLineDataBits(int lineDataBits, SerialLineState* state) {
  if (lineDataBits >= 0 && lineDataBits <= 3) state->dataBits = 5 + lineDataBits;
}

void ApplyLineStopBits(int lineStopBits, SerialLineState* state) {
  if (lineStopBits == 0 || lineStopBits == 1) state->stopBits = 1 + lineStopBits;
}

// The reverse of ApplyLineSpeed. The list is searched first, so 9600 becomes index 7; 57600 is not
// listed and is returned as a rate; 115200 becomes index 8.
std::uint32_t LineSpeedOfRate(std::uint32_t bitRate) {
  for (std::uint32_t i = 0; i < kSpeedListSize; ++i) {
    if (kSpeedList[i] == bitRate) return i;
  }
  return bitRate <= kLargestPlainRate ? bitRate : kFallbackIndex;
}

void TakeLineSettings(const SerialLineState& state, LineSettings* settings) {
  settings->lineSpeed = LineSpeedOfRate(state.bitRate);
  switch (state.parity) {
    case SerialParity::None: settings->lineParity = 0; break;
    case SerialParity::Odd: settings->lineParity = 1; break;
    case SerialParity::Even: settings->lineParity = 2; break;
    case SerialParity::Space: settings->lineParity = 4; break;
    // Mark has no settings code, so the stored parity stays as it was.
    case SerialParity::Mark: break;
  }
  if (state.dataBits >= 5 && state.dataBits <= 8) settings->lineDataBits = state.dataBits - 5;
  if (state.stopBits == 1 || state.stopBits == 2) settings->lineStopBits = state.stopBits - 1;
}

void ApplyLineSettingsTo(const LineSettings& settings, SerialLineState* state) {
  ApplyLineSpeed(settings.lineSpeed, state);
  ApplyLineParity(settings.lineParity, state);
  ApplyLineDataBits(settings.lineDataBits, state);
  ApplyLineStopBits(settings.lineStopBits, state);
}

// ---------------------------------------------------------------- SerialLine

SerialLine::SerialLine(Pump& pump, const Clock& clock, LineDevices& devices,
                       const SerialDevicePaths& paths)
    : pump_(pump), clock_(clock), devices_(devices), paths_(paths) {}

Line::OpenResult SerialLine::Open(PortKind kind, const LineSettings&, std::uint32_t tag) {
  OpenResult result;
  const std::string path = paths_.PathOf(kind);
  int error = 0;
  result.code = Open(path, tag, &error);
  if (result.code != kPortOk) {
    result.errorText = "Cannot open " + PortName(kind);
    result.reason = path + ": " + SystemErrorText(error);
  }
  return result;
}

void SerialLine::SettleLineSettings(LineSettings& settings, bool give) {
  SerialLineState state;
  // A line state that cannot be read is neither changed nor taken over.
  if (ReadLineState(&state) != kPortOk) return;
  if (give) {
    ApplyLineSettingsTo(settings, &state);
  } else {
    TakeLineSettings(state, &settings);
  }
  WriteLineState(state);
}

void SerialLine::ReapplyLineSettings(const LineSettings& settings) {
  SerialLineState state;
  if (ReadLineState(&state) != kPortOk) return;
  ApplyLineSettingsTo(settings, &state);
  WriteLineState(state);
}

SerialLine::~SerialLine() {
  if (device_ != nullptr) device_->Close();
}

// A line already open is closed first, even if the new path then fails. The new device stays in a
// local variable until it has opened, so a failure leaves the line closed. *systemError is written
// on failure and left alone on success.
int SerialLine::Open(const std::string& path, std::uint32_t tag, int* systemError) {
  if (device_ != nullptr) Close();
  auto device = devices_.CreateSerialDevice();
  int error = 0;
  if (device == nullptr || !device->Open(path, &error)) {
    if (systemError != nullptr) *systemError = error;
    return kPortOpenFailed;
  }
  device_ = std::move(device);
  tag_ = tag;
  // This overwrites an earlier SetNoReaderThread, so that call has an effect only when made after
  // Open.
  noReaderThread_ = !device_->StartNotifier(tag);
  pollNow_ = false;
  lastPoll_ = clock_.NowMs();
  return kPortOk;
}

int SerialLine::Close() {
  if (device_ == nullptr) return kPortOk;
  device_->SetDtr(false);
  const bool closed = device_->Close();
  // The device is released even when its Close reports failure; the 99 returned does not mean that
  // the line is still open.
  device_.reset();
  tag_ = 0;
  return closed ? kPortOk : kPortGeneralFailure;
}

int SerialLine::PollDriver() {
  if (device_ == nullptr) return 0;
  const std::int64_t now = clock_.NowMs();
  if (noReaderThread_ || now - lastPoll_ > kPollIntervalMs) {
    lastPoll_ = now;
    pollNow_ = true;
  }
  if (!pollNow_) return 0;
  const int queued = device_->InputQueued();
  if (queued < 1) {
    pollNow_ = false;
    return 0;
  }
  return queued;
}

int SerialLine::RefillOne(std::uint8_t* buffer) {
  if (device_ == nullptr) return 0;
  int count = 0;
  if (device_->InputQueued() >= 1) {
    count = device_->Read(buffer, 1) == 1 ? 1 : 0;
  }
  if (count == 0) {
    const std::uint32_t errors = device_->TakeLineErrors();
    if (errors == kLineErrorOverrun || errors == kLineErrorFraming) pump_.Beep();
  }
  return count;
}

int SerialLine::WriteByte(std::uint8_t byte) {
  const auto attempt = [&] { return device_ != nullptr && device_->Write(&byte, 1) == 1; };
  if (attempt()) return kPortOk;
  pump_.PumpWait(kWriteRetryWaitMs);
  return attempt() ? kPortOk : kPortOutputFull;
}

int SerialLine::ReadLineState(SerialLineState* state) {
  return device_ != nullptr && device_->GetLineState(state) ? kPortOk : kPortInvalidPort;
}

int SerialLine::WriteLineState(const SerialLineState& state) {
  return device_ != nullptr && device_->SetLineState(state) ? kPortOk : kPortInvalidPort;
}

int SerialLine::Break() {
  if (device_ == nullptr || !device_->SetBreak(true)) return kPortGeneralFailure;
  pump_.PumpWait(kBreakMs);
  if (device_ != nullptr) device_->SetBreak(false);
  return kPortOk;
}

void SerialLine::HangupByDtr() {
  if (device_ == nullptr) return;
  device_->SetDtr(false);
  pump_.PumpWait(kHangupMs);
  if (device_ != nullptr) device_->SetDtr(true);
}

}  // namespace zel
