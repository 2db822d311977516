#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "comm/port_interfaces.h"
#include "script/action_links.h"
#include "terminal/text_source.h"
#include "tools/raw_lines.h"

namespace zel {

class Clock;

// What the recorder does to the screen when play-back starts: drawing is held so that the
// played data is drawn in one repaint (when the hold threshold is in use).
class PlaybackScreen {
 public:
  virtual ~PlaybackScreen() = default;
  virtual void HoldDrawingForPlayback() {}
};

// The recording of what the host sends and its play-back, as the port layer's host-data hooks.
//
// While recording, every byte received from the line (after the Telnet layer) is collected,
// CR as 0xFA and LF as 0xFB so that the file's line ends are not data, and written as a text
// line as soon as 182 bytes are collected; the rest is the last line when recording stops.
// Play-back hands the file's lines back to the port layer, which turns 0xFA and 0xFB into CR
// and LF again and delivers the bytes as host data: they count for the waits and the pending
// keys as the host's bytes do, a marked command among them runs as the host's, and they are
// neither recorded nor dumped. At most one of the two runs: each start stops both.
class HostRecording final : public HostDataHooks, public ActionRecordings {
 public:
  static constexpr const char* kRecordFile = "Play.fil";
  static constexpr std::size_t kLineBytes = 182;
  static constexpr std::uint8_t kCodedCr = 0xFA;
  static constexpr std::uint8_t kCodedLf = 0xFB;
  // A repeated play-back starts its next round this long after the last one ended.
  static constexpr int kRepeatPauseMs = 1000;

  HostRecording(const Clock& clock, PlaybackScreen& screen) : clock_(clock), screen_(screen) {}
  ~HostRecording() override { Stop(); }
  HostRecording(const HostRecording&) = delete;
  HostRecording& operator=(const HostRecording&) = delete;

  // Stops both, then creates (or truncates) the file; false when it cannot be created.
  bool StartRecording(const std::string& name = kRecordFile);
  // Stops both, then opens the file; false when it cannot be opened. Drawing is held either
  // way. repeat: the file plays again and again until stopped, a pause between the rounds.
  bool StartPlayBack(const std::string& name = kRecordFile, bool repeat = false);
  // The rest of a recording is written as its last line; the file is closed.
  void Stop();
  const std::string& FileName() const { return fileName_; }
  // The bytes collected and not written yet (for tests).
  const std::string& RecordLine() const { return recordLine_; }

  // A recording or play-back the command line asks for (RECORD, PLAY), started once the
  // session has started (the start of a session stops both first).
  enum class StartKind { None, Record, Play };
  void RequestAtStart(StartKind kind, const std::string& name) {
    startKind_ = kind;
    startName_ = name;
  }
  // Carries out the request, once.
  void StartRequested();

  // ActionRecordings: PLAY, PLAY REPEAT, RECORD and CLEAR PLAY of the scripts.
  void PlayBack(const std::string& name, bool repeat) override;
  void Record(const std::string& name) override;
  void StopRecordPlay() override { Stop(); }

  // HostDataHooks
  bool PlayingBack() const override { return playing_; }
  bool NextPlaybackLine(std::string* line) override;
  std::optional<std::int64_t> PlaybackDueAt() const override;
  bool Recording() const override { return recording_; }
  void RecordByte(std::uint8_t byte) override;

 private:
  void WriteRecordLine();

  const Clock& clock_;
  PlaybackScreen& screen_;
  bool recording_ = false;
  bool playing_ = false;
  bool repeat_ = false;
  std::optional<std::int64_t> nextRoundAt_;  // a repeated play-back between two rounds
  std::string fileName_;
  StartKind startKind_ = StartKind::None;
  std::string startName_;
  std::string recordLine_;
  bool writeFailed_ = false;
  TextSource recordFile_;
  RawLineReader playFile_;
};

}  // namespace zel
