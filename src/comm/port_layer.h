#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "comm/data_dump.h"
#include "comm/injected_input.h"
#include "comm/line.h"
#include "comm/network_line.h"
#include "comm/output_queue.h"
#include "comm/port_interfaces.h"
#include "comm/port_types.h"
#include "comm/pty_line.h"
#include "comm/seen_bytes.h"
#include "comm/serial_line.h"
#include "emulation/host_line.h"

namespace zel {

class Clock;
class Dialogs;
class LineDevices;
class Pump;

// The one door between the program and the host: it opens, closes and switches the line
// (COM1..COM4, the network, a program on a pseudo-terminal), delivers received bytes from its receive buffer (one at a time,
// or as runs the receive path takes whole), sends bytes, lets other parts inject text that
// reads back as if the host had sent it and action commands that the receive path carries out
// where they stand, keeps the keys that wait for the host, writes the data dump, and reports
// line errors in one standard box. Each kind of line is a Line (comm/line.h); the port layer
// keeps the receive buffer, the output queue, the dump, the injection and the reconnection
// over whichever one is open.
//
// The operations keep their system names as methods: ReadChar is Port_ReadChar, WriteChar is
// Port_WriteChar, DoUser is the port-event handler, and so on. It is the receive path's
// HostLine.
class PortLayer final : public HostLine {
 public:
  // What the host's lines may add to the pending keys: they go in only while fewer wait. The
  // user's keys are kept whole, however many.
  static constexpr std::size_t kMaxHostPendingKeys = 255;
  // A script's next step waits while this many of its keys wait for the host.
  static constexpr std::size_t kScriptKeysRoom = 4096;
  // What one receive from the network takes at most: one system call brings a whole buffer.
  // Smaller buffers cost the system's work per call (and per acknowledgement) on a stream;
  // larger ones gained nothing measurable.
  static constexpr std::size_t kReceiveBufferSize = 128 << 10;
  static constexpr std::uint32_t kMaxReceivedCount = 524287;
  static constexpr int kQueueSize = kLineQueueSize;
  static constexpr int kWriteFailureWaitMs = 1000;
  static constexpr int kCallStringWaitMs = 1000;
  static constexpr int kMaxReadFailures = 4;
  // The pauses before reconnecting to a host that lost connection after connection, in
  // seconds: the first loss is reconnected at once, each further one in a row waits longer.
  static constexpr std::array<int, 7> kReconnectPausesS = {0, 1, 2, 4, 8, 16, 30};
  // A connection that delivered data and stayed up this long starts the pauses again.
  static constexpr int kStableConnectionMs = 10000;
  static constexpr int kTelnetPort = 23;
  // Port_ApplyLineSettings request that asks for the line first.
  static constexpr int kAskForLine = 851;
  static constexpr const char* kErrorCaption = "Communication error";

  PortLayer(Pump& pump, const Clock& clock, Dialogs& dialogs, LineDevices& devices,
            PortDialogs& portDialogs, LineSettings& settings,
            DumpFileOpener dumpFiles = CreateInWorkingDirectory);
  // A dump still running is ended with its total line.
  ~PortLayer() override;
  PortLayer(const PortLayer&) = delete;
  PortLayer& operator=(const PortLayer&) = delete;

  void SetListener(PortListener* listener) { listener_ = listener != nullptr ? listener : &none_; }
  void SetHostDataHooks(HostDataHooks* hooks) { hooks_ = hooks; }
  // What the far end is told of the terminal (its type's name and window size): a Telnet
  // host, and a program on a pseudo-terminal.
  void SetTelnetTerminal(const TelnetTerminal* terminal);
  // An unattended run's line that failed for good ends the run through it.
  void SetFailureListener(LineFailureListener* listener) { failures_ = listener; }

  // --- state other parts set and read
  SerialDevicePaths serialPaths;
  bool initPort = true;      // give the line settings to the port at open (off: take them)
  std::string pendingKeys;   // keystrokes waiting for the keyboard path
  bool collectOutput = false;  // WriteChar appends to pendingKeys instead of sending
  bool hostActivity = false;
  std::string callString;    // the command line's call string, at most 255
  bool unattended = false;   // a lost line that is not reopened ends the session

  LineSettings& Settings() { return settings_; }
  ConnectionMode Mode() const { return mode_; }
  bool IsConnected() const { return connected_; }
  // The name of CurrentPort's line as the status line shows it.
  std::string LineName() const;
  const TelnetLayer& Telnet() const { return telnet_.Layer(); }
  bool ReceivedSeen(std::uint8_t byte) const;
  void ClearReceivedSeen() {
    seen_.Clear();
    runsFrom_ = runsTo_ = readPos_;
  }
  std::uint32_t ReceivedCount() const {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(delivered_, kMaxReceivedCount));
  }
  void ResetReceivedCount() { delivered_ = 0; }
  bool LastByteFromLine() const override { return lastByteFromLine_; }
  const zel::InjectedInput& Injected() const { return injected_; }
  const std::string& SpeedDisplay() const { return speedDisplay_; }
  bool DumpOn() const { return dump_.On(); }
  bool NoReaderThread() const override { return serial_.NoReaderThread(); }
  void SetNoReaderThread(bool on) { serial_.SetNoReaderThread(on); }
  void SetHostActivity() override { hostActivity = true; }
  // Before the cursor jumps to another line: a dump line that has bytes is ended.
  void DataDumpLineBreak() override { dump_.EndStartedLine(); }
  // Appends the user's keys to pendingKeys, whole.
  void AppendPendingKeys(std::string_view text) { pendingKeys.append(text); }
  // Appends keys a host's line sends while fewer than kMaxHostPendingKeys wait, clipped to that;
  // returns how many bytes were dropped.
  std::size_t AppendHostPendingKeys(std::string_view text);
  bool RoomForScriptKeys() const override { return pendingKeys.size() < kScriptKeysRoom; }
  // A line of its own in the data dump while it is on.
  void DumpEventLine(std::string_view text) {
    if (dump_.On()) dump_.EventLine(text);
  }

  // --- opening and closing
  // Opens one line once, without dialogs: code 0, 9 or 99 (network: the box is shown first).
  int Open(PortKind kind, int inQueue, int outQueue);
  // Opens CurrentPort, asking for another line until one opens; false when the user cancels
  // or the window is closed meanwhile. askFirst: the line is asked for before the first try
  // (a first start, with no settings file to name one).
  bool OpenWithDialogs(bool askFirst = false);
  // Closes the open line: code 0 (ConnectionMode 0) or 99.
  int Close();
  bool Reconnect();
  bool SwitchTo(PortKind kind);
  // Serial: DTR off for 1000 ms. Other lines: close and open again.
  bool Hangup();
  // Serial: break for 600 ms. Other lines: nothing.
  int SendBreak();
  // Re-applies the line settings after they changed (request 0), or asks for the line first
  // (request 851); switches the line when another one is wanted.
  void ApplyLineSettings(int request);

  // --- bytes
  // Code 0 with the next byte, or 10 when nothing waits.
  int ReadChar(std::uint8_t* byte) override {
    // The common case, inline: a byte from the receive buffer with no injected text, dump,
    // recording or play-back to attend to.
    if (readPos_ < fill_ && !InjectedReadable() && !dump_.On() &&
        (hooks_ == nullptr || !hooks_->Active())) {
      std::uint8_t b = local_[readPos_++];
      if (filters_) b = line_->FilterByte(b);
      lastByteFromLine_ = true;
      Deliver(b);
      *byte = b;
      return kPortOk;
    }
    return ReadCharInFull(byte);
  }
  // The unread part of the receive buffer while nothing else has to see each byte; on a
  // Telnet connection it ends before the next IAC.
  std::span<const std::uint8_t> PeekRun() override;
  void TakeRun(std::size_t count) override;
  // Bytes that can be read now; 0 when none or on any failure.
  int Available() override;
  // Occurrences of byte in the unread part of the receive buffer.
  int CountInBuffer(std::uint8_t byte, int maxScan, int maxHits) override;
  void WriteChar(std::uint8_t byte) override;
  void WriteString(std::string_view text) override;
  // One attempt to hand the byte to a line: code 0 or the failure.
  int WriteRaw(PortKind kind, std::uint8_t byte);
  // Text that reads back as if the host had sent it: the program's and the user's whole; on the
  // host's behalf (forHost) within the host's bound. Returns how many bytes were dropped.
  std::size_t InjectInput(std::string_view text, bool forHost = false) {
    return injected_.AddText(text, forHost);
  }
  void InjectChar(std::uint8_t byte);
  // One of the program's own action commands (the text after its "%"), carried out when the
  // receive path reaches it; false when a host's command found no room and was dropped.
  bool InjectCommand(std::string_view text, bool forHost) {
    return injected_.AddCommand(text, forHost);
  }
  std::optional<InjectedCommand> TakeInjectedCommand() override {
    return injected_.TakeCommand();
  }
  bool InjectedTextNext() const override { return InjectedReadable() && injected_.TextNext(); }
  bool InjectedInputWaiting() const override { return !injected_.Empty(); }
  // Sends the queued output now, after a changed window size when the far end is told it
  // (a Telnet host that asked, a program on a pseudo-terminal).
  void Flush();
  // The main cycle's line service: a reconnection whose pause has ended is made, the
  // buffered output goes out, and output given up is reported.
  void ServiceLine();
  void FlushOutput() override { Flush(); }
  // While a stream of bulk output runs (a file transfer), the network connection's system send
  // buffer holds this many bytes, so that it stays busy while the program makes the next
  // piece; 0: the size it was opened with.
  void SetBulkSendBuffer(int bytes) { WriterFor(settings_.currentPort).SetBulkSendBuffer(bytes); }
  // Output that waits in the line's output queue.
  std::size_t OutputQueued() const { return output_.Queued(); }
  void HoldInjectedInput(bool held) override { injectedHeld_ = held; }
  std::optional<std::int64_t> LineServiceDueAt() const override;
  // When a reconnection waits for its pause to end.
  std::optional<std::int64_t> ReconnectionDueAt() const { return reconnectDueAt_; }

  // Takes one queued port event and acts on it; called once per main-loop cycle.
  void DoUser();

  void ToggleDump();
  void ReportError(const std::string& text, int code) override;
  // The call string, when there is one, then lineEnd (what the Return key sends).
  void SendCallString(std::string_view lineEnd);
  // Lines reopened after the host closed or lost them, this session.
  int Reconnections() const { return reconnections_; }

 private:
  int ReadCharInFull(std::uint8_t* byte);
  void Deliver(std::uint8_t byte) {
    hostActivity = true;
    ++delivered_;
    seen_.Mark(byte);
  }
  std::uint8_t TakeInjected();
  // True when played bytes wait in playback_, taking the next lines of the play-back file
  // when the last ones are used up.
  bool PlaybackWaiting();
  void Refill();
  void OnReadError();
  // Why a line was lost: a receive error counts towards the end of the session when the
  // reconnection fails.
  enum class Loss { Closed, ReadError };
  // A lost line is opened again, at once or after its pause.
  void LineLost(const std::string& why, Loss loss);
  // A reconnection now; when why is not empty, a notice with it is read back ahead of the
  // new connection's bytes.
  void Reconnection(Loss loss, const std::string& why);
  void ReconnectionFailed(Loss loss);
  // The notice's words for the n-th reconnection: "reconnection 2 to host:23".
  std::string AgainText(int n) const;
  // The line object of a kind (the network's by its protocol), open or not.
  Line& LineFor(PortKind kind);
  const Line& LineFor(PortKind kind) const;
  // The open line when it is of kind, else the kind's own.
  Line& WriterFor(PortKind kind);
  // Every line object.
  std::array<Line*, 5> Lines();
  // Output given up since the last report: the "Communication error" box and a dump line.
  void ReportUnsent();
  // The control that ended SELECTPORT turned into a PortKind; -1 when the user gave up.
  int AskForLine();
  // AskForLine into CurrentPort; false when the user gave up or the window was closed.
  bool AskForCurrentPort();
  // The error box with a second line of its own.
  void ShowErrorBox(const std::string& text, const std::string& reason);
  void HandleCloseWhenDrained();
  std::size_t UnreadLineBytes() const;
  std::uint32_t OpenTag() const;

  Pump& pump_;
  const Clock& clock_;
  Dialogs& dialogs_;
  PortDialogs& portDialogs_;
  LineSettings& settings_;
  PortListener none_;
  PortListener* listener_ = &none_;
  HostDataHooks* hooks_ = nullptr;

  LineFailureListener* failures_ = nullptr;

  DataDump dump_;
  NetTrace trace_;
  OutputQueue output_;
  SerialLine serial_;
  NetworkLine net_;
  TelnetLine telnet_;
  LocalLine localLine_;
  SshLine sshLine_;

  Line* line_ = nullptr;  // the open line
  bool filters_ = false;  // it has a layer that sees every received byte
  bool connected_ = false;
  ConnectionMode mode_ = ConnectionMode::Closed;
  PortKind openKind_ = -1;
  std::uint32_t openTag_ = 0;
  std::uint32_t nextTag_ = 0;
  bool injectedHeld_ = false;  // the injected text waits for a host command being collected
  bool InjectedReadable() const { return !injected_.Empty() && !injectedHeld_; }
  zel::InjectedInput injected_;
  // The play-back line being delivered, CR and LF decoded, and how much of it is read.
  std::string playback_;
  std::size_t playbackPos_ = 0;
  bool peekedPlayback_ = false;  // the last PeekRun offered played bytes
  std::vector<std::uint8_t> local_ = std::vector<std::uint8_t>(kReceiveBufferSize);
  std::size_t fill_ = 0;
  std::size_t readPos_ = 0;
  SeenBytes seen_;
  // The bytes taken as runs since the flags were last brought up to date: one stretch of the
  // receive buffer, marked at once when the next run does not follow it, before the buffer is
  // filled again, and looked into when a flag is asked for.
  std::size_t runsFrom_ = 0;
  std::size_t runsTo_ = 0;
  void MarkTakenRuns();
  std::uint64_t delivered_ = 0;  // ReceivedCount before its cap
  bool lastByteFromLine_ = false;
  std::string speedDisplay_;
  int readFailures_ = 0;
  int reconnections_ = 0;
  bool closePending_ = false;
  // Losses in a row of connections that did not prove themselves: the next pause.
  int quickLosses_ = 0;
  std::int64_t connectedAt_ = 0;
  bool receivedSinceOpen_ = false;
  bool reconnecting_ = false;  // the automatic reconnection is opening the line
  std::optional<std::int64_t> reconnectDueAt_;
  Loss reconnectLoss_ = Loss::Closed;
};

}  // namespace zel
