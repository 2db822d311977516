#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "comm/line.h"
#include "comm/port_types.h"
#include "platform/line_device.h"

namespace zel {

class Clock;
class Pump;

// The line settings given to a serial line state, one at a time; a value outside the codes
// leaves the field as it is.
void ApplyLineSpeed(std::uint32_t lineSpeed, SerialLineState* state);
void ApplyLineParity(int lineParity, SerialLineState* state);
void ApplyLineDataBits(int lineDataBits, SerialLineState* state);
void ApplyLineStopBits(int lineStopBits, SerialLineState* state);
// The four settings taken from a line state (LineXon is never the driver's).
void TakeLineSettings(const SerialLineState& state, LineSettings* settings);
// The LineSpeed code of a bit rate read from the driver.
std::uint32_t LineSpeedOfRate(std::uint32_t bitRate);
// The four settings given to a line state.
void ApplyLineSettingsTo(const LineSettings& settings, SerialLineState* state);

// The serial line behind the port layer for COM1..COM4: one device at a time, single bytes in
// and out, its line state, break and DTR. Arriving data is announced by the device's read
// notifier as a port event; without a notifier every poll asks the driver.
class SerialLine final : public Line {
 public:
  static constexpr int kPollIntervalMs = 100;
  static constexpr int kWriteRetryWaitMs = 2000;
  static constexpr int kBreakMs = 600;
  static constexpr int kHangupMs = 1000;

  SerialLine(Pump& pump, const Clock& clock, LineDevices& devices,
             const SerialDevicePaths& paths);
  ~SerialLine() override;
  SerialLine(const SerialLine&) = delete;
  SerialLine& operator=(const SerialLine&) = delete;

  // --- the line
  ConnectionMode Mode() const override { return ConnectionMode::Serial; }
  std::string Where(PortKind kind, const LineSettings&) const override { return PortName(kind); }
  std::string ErrorText(int code) const override { return PortErrorText(code); }
  // The device of the kind's port; a failure says why (a missing device, one without
  // permission and one in use each want their own remedy).
  OpenResult Open(PortKind kind, const LineSettings& settings, std::uint32_t tag) override;
  void SettleLineSettings(LineSettings& settings, bool give) override;
  void ReapplyLineSettings(const LineSettings& settings) override;
  Polled Poll(std::uint8_t*, std::size_t) override { return {PollDriver(), false, false, false}; }
  std::size_t Refill(std::uint8_t* buffer, std::size_t) override {
    return static_cast<std::size_t>(RefillOne(buffer));
  }
  void ReadEvent() override { SetPollNow(); }
  int SendBreak() override { return Break(); }
  bool Hangup() override {
    HangupByDtr();
    return true;
  }

  // Code 0, or 9 when the device cannot be opened (missing or in use), with the system's
  // error number in *systemError when given.
  int Open(const std::string& path, std::uint32_t tag, int* systemError = nullptr);
  // Drops DTR and closes: code 0 or 99.
  int Close() override;
  bool IsOpen() const override { return device_ != nullptr; }
  std::uint32_t Tag() const { return tag_; }
  bool NoReaderThread() const { return noReaderThread_; }
  void SetNoReaderThread(bool on) { noReaderThread_ = on; }

  // Bytes in the driver's input queue, asked only after a read event or every 100 ms (on
  // every call without a notifier); 0 otherwise or on failure.
  int PollDriver();
  // A read event arrived.
  void SetPollNow() { pollNow_ = true; }
  // At most one byte into buffer: the count. An empty refill beeps on an overrun or framing
  // error.
  int RefillOne(std::uint8_t* buffer);
  // Code 0, or 7 when the byte could not be written on a second try 2000 ms after the first.
  int WriteByte(std::uint8_t byte) override;

  // Code 0, or 2 when the driver's line state cannot be read or written.
  int ReadLineState(SerialLineState* state);
  int WriteLineState(const SerialLineState& state);

  // Break for 600 ms: code 0, or 99 when the break cannot be set.
  int Break();
  // DTR off for 1000 ms.
  void HangupByDtr();

 private:
  Pump& pump_;
  const Clock& clock_;
  LineDevices& devices_;
  const SerialDevicePaths& paths_;
  std::unique_ptr<SerialDevice> device_;
  std::uint32_t tag_ = 0;
  bool noReaderThread_ = false;
  bool pollNow_ = false;
  std::int64_t lastPoll_ = 0;
};

}  // namespace zel
