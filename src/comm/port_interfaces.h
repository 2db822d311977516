#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zel {

// The dialogs with which the port layer asks for a line. Their templates: SELECTPORT
// "Select communications port" with the text "Select com port or network to use" and the
// buttons 11 "&A Com1", 12 "&B Com2", 13 "&C Com3", 14 "&D Com4", 31 "&Network...",
// 33 "&Local shell", 34 "SS&H...", 32 "&Settings..." and 2 "Cancel"; GETHOSTPORT "Define host and port" with the
// edits 201 "ip addr or name of host" and 202 "port to connect to", OK 1 and Cancel 2;
// GETSSHHOST "Connect with SSH" with the edit 201 "[user@]host[:port]", OK 1 and Cancel 2.
class PortDialogs {
 public:
  static constexpr int kCom1Button = 11;
  static constexpr int kCom4Button = 14;
  static constexpr int kNetworkButton = 31;
  static constexpr int kSettingsButton = 32;
  static constexpr int kLocalButton = 33;
  static constexpr int kSshButton = 34;
  static constexpr int kCancelButton = 2;
  static constexpr int kOkButton = 1;
  static constexpr int kHostEdit = 201;
  static constexpr int kPortEdit = 202;

  virtual ~PortDialogs() = default;
  // Runs SELECTPORT; the number of the control that ended it.
  virtual int SelectPort() = 0;
  // Runs GETHOSTPORT with the edits preset to *host and *port; true on OK, with the edits'
  // texts as left.
  virtual bool AskHostAndPort(std::string* host, std::string* port) = 0;
  // "&Settings..." of SELECTPORT: the line chosen in the settings window, its settings in
  // force; false when it was cancelled (or there is no window to show).
  virtual bool EditLineSettings() { return false; }
  // Runs GETSSHHOST with the edit preset to *destination; true on OK, with its text.
  virtual bool AskSshDestination(std::string* destination) {
    (void)destination;
    return false;
  }
};

// Recording and play-back of host data. The defaults do nothing: neither is active.
class HostDataHooks {
 public:
  virtual ~HostDataHooks() = default;
  // Recording or playing back; asked for every byte, so keep it cheap.
  virtual bool Active() const { return PlayingBack() || Recording(); }
  virtual bool PlayingBack() const { return false; }
  // The next line of the play-back file as it stands, 0xFA and 0xFB still coding CR and LF.
  // false when there is none now: the file ended (the hook has then closed it and ended
  // play-back), or a repeated play-back waits for its next round (PlaybackDueAt).
  virtual bool NextPlaybackLine(std::string* line) {
    (void)line;
    return false;
  }
  // When a play-back waiting for its next round has its next line; empty otherwise.
  virtual std::optional<std::int64_t> PlaybackDueAt() const { return std::nullopt; }
  virtual bool Recording() const { return false; }
  // One byte received from the line while recording, CR already turned into 0xFA and LF
  // into 0xFB.
  virtual void RecordByte(std::uint8_t byte) { (void)byte; }
};

// An unattended run's line that failed for good (a program on a pseudo-terminal that ended
// with an error status, as ssh does when it cannot connect): the run ends with why.
class LineFailureListener {
 public:
  virtual ~LineFailureListener() = default;
  virtual void LineFailed(const std::string& why) = 0;
};

// What the port layer asks of the main cycle. The defaults do nothing.
class PortListener {
 public:
  virtual ~PortListener() = default;
  // The line is gone for good (or was closed with ExitWhenPortClosed): end the session.
  virtual void EndSession() {}
  // The connection state changed: redraw the status line.
  virtual void StatusLineChanged() {}
};

}  // namespace zel
