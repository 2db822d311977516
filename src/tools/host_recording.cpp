#include "tools/host_recording.h"

#include "platform/clock.h"

namespace zel {

bool HostRecording::StartRecording(const std::string& name) {
  Stop();
  if (CreateTextFile(name, recordFile_) != 0) return false;
  recordLine_.clear();
  writeFailed_ = false;
  fileName_ = name;
  recording_ = true;
  return true;
}

bool HostRecording::StartPlayBack(const std::string& name, bool repeat) {
  Stop();
  playing_ = playFile_.Open(name) == 0;
  if (playing_) {
    fileName_ = name;
    repeat_ = repeat;
  }
  screen_.HoldDrawingForPlayback();
  return playing_;
}

void HostRecording::Stop() {
  if (recording_) {
    // The rest is the last line, empty when the last line written was a full one.
    WriteRecordLine();
    CloseTextSource(recordFile_);
  }
  playFile_.Close();
  recording_ = false;
  playing_ = false;
  repeat_ = false;
  nextRoundAt_.reset();
}

void HostRecording::RecordByte(std::uint8_t byte) {
  if (!recording_) return;
  recordLine_.push_back(static_cast<char>(byte));
  if (recordLine_.size() >= kLineBytes) WriteRecordLine();
}

void HostRecording::WriteRecordLine() {
  // A write that failed (a full disk) is not tried again for every line: the recording is
  // written as far as it could be, as the dump is.
  if (!writeFailed_ && WriteLine(recordFile_, recordLine_) != 0) writeFailed_ = true;
  recordLine_.clear();
}

bool HostRecording::NextPlaybackLine(std::string* line) {
  if (!playing_) return false;
  if (nextRoundAt_) {
    if (clock_.NowMs() < *nextRoundAt_) return false;
    nextRoundAt_.reset();
    if (playFile_.Open(fileName_) != 0) {
      Stop();
      return false;
    }
    screen_.HoldDrawingForPlayback();
  }
  std::optional<std::string> next = playFile_.NextLine();
  if (!next) {
    playFile_.Close();
    if (repeat_) {
      nextRoundAt_ = clock_.NowMs() + kRepeatPauseMs;
    } else {
      Stop();
    }
    return false;
  }
  *line = std::move(*next);
  return true;
}

std::optional<std::int64_t> HostRecording::PlaybackDueAt() const { return nextRoundAt_; }

void HostRecording::StartRequested() {
  const StartKind kind = startKind_;
  startKind_ = StartKind::None;
  if (kind == StartKind::Record) Record(startName_);
  if (kind == StartKind::Play) PlayBack(startName_, false);
}

void HostRecording::PlayBack(const std::string& name, bool repeat) {
  StartPlayBack(name.empty() ? kRecordFile : name, repeat);
}

void HostRecording::Record(const std::string& name) {
  StartRecording(name.empty() ? kRecordFile : name);
}

}  // namespace zel
