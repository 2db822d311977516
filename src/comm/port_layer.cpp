#include "comm/port_layer.h"

#include <algorithm>
#include <cstring>

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "terminal/keyboard_input.h"
#include "terminal/pump.h"

namespace zel {
namespace {

constexpr std::uint8_t kCr = 13;
constexpr std::uint8_t kLf = 10;
constexpr std::uint8_t kInjectedCr = 0xFA;
constexpr std::uint8_t kInjectedLf = 0xFB;
constexpr std::size_t kMaxErrorText = 80;
constexpr std::size_t kMaxAvailable = 0x7FFFFFFF;

// A number typed into an edit: its leading digits after blanks; no digits gives 0.
int NumberOfText(const std::string& text) {
  std::size_t i = text.find_first_not_of(' ');
  long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = std::min<long>(value * 10 + (text[i] - '0'), 999999999L);
  }
  return static_cast<int>(value);
}

}  // namespace

PortLayer::PortLayer(Pump& pump, const Clock& clock, Dialogs& dialogs,
                     LineDevices& devices, PortDialogs& portDialogs, LineSettings& settings,
                     DumpFileOpener dumpFiles)
    : pump_(pump),
      clock_(clock),
      dialogs_(dialogs),
      portDialogs_(portDialogs),
      settings_(settings),
      dump_(dumpFiles),
      trace_(dumpFiles),
      output_(pump, clock),
      serial_(pump, clock, devices, serialPaths),
      net_(pump, clock, devices, dump_, trace_, output_),
      telnet_(net_, output_, trace_),
      localLine_(devices, clock, output_),
      sshLine_(devices, clock, output_, unattended) {}

void PortLayer::SetTelnetTerminal(const TelnetTerminal* terminal) {
  for (Line* line : Lines()) line->SetTerminal(terminal);
}

std::array<Line*, 5> PortLayer::Lines() { return {&serial_, &net_, &telnet_, &localLine_, &sshLine_}; }

Line& PortLayer::LineFor(PortKind kind) {
  return const_cast<Line&>(static_cast<const PortLayer&>(*this).LineFor(kind));
}

const Line& PortLayer::LineFor(PortKind kind) const {
  if (IsSerialPort(kind)) return serial_;
  switch (kind) {
    case kPortNetwork:
      if (settings_.UsesTelnet()) return telnet_;
      return net_;
    case kPortLocal: return localLine_;
    case kPortSsh: return sshLine_;
    default: return net_;
  }
}

Line& PortLayer::WriterFor(PortKind kind) {
  if (line_ != nullptr && openKind_ == kind) return *line_;
  return LineFor(kind);
}

std::string PortLayer::LineName() const {
  return LineFor(settings_.currentPort).Name(settings_.currentPort);
}

PortLayer::~PortLayer() {
  if (dump_.On()) dump_.Stop();
}

std::size_t PortLayer::AppendHostPendingKeys(std::string_view text) {
  const std::size_t room =
      kMaxHostPendingKeys - std::min(pendingKeys.size(), kMaxHostPendingKeys);
  std::size_t taken = std::min(room, text.size());
  // A byte a named key sends to the host (ESC, kHostByteCode, the byte) goes in whole or not
  // at all: a cut one would send its ESC alone.
  auto marks = [&text](std::size_t at) {
    return at + 1 < text.size() && text[at] == '\x1b' &&
           text[at + 1] == static_cast<char>(kHostByteCode);
  };
  if (taken < text.size()) {
    if (taken >= 1 && marks(taken - 1)) {
      taken -= 1;
    } else if (taken >= 2 && marks(taken - 2)) {
      taken -= 2;
    }
  }
  pendingKeys.append(text.substr(0, taken));
  return text.size() - taken;
}

// ---------------------------------------------------------------- opening and closing

std::uint32_t PortLayer::OpenTag() const { return line_ != nullptr ? openTag_ : 0; }

int PortLayer::Open(PortKind kind, int, int) {
  if (line_ != nullptr) Close();
  closePending_ = false;
  if (!IsPortKind(kind)) return kPortOpenFailed;
  const std::uint32_t tag = ++nextTag_;
  Line& line = LineFor(kind);
  // A dump started before the line was the network (from the command line, or on a serial
  // line) traces the network from its first step on.
  if (line.TracedAsNetwork() && dump_.On() && !trace_.Open()) trace_.Start();
  const Line::OpenResult result = line.Open(kind, settings_, tag);
  if (result.code != kPortOk) {
    // Why, before the user is asked for another line.
    if (!result.errorText.empty()) ShowErrorBox(result.errorText, result.reason);
    return result.code;
  }
  line_ = &line;
  filters_ = line.FiltersBytes();
  mode_ = line.Mode();
  openKind_ = kind;
  openTag_ = tag;
  connected_ = true;
  ClearReceivedSeen();
  connectedAt_ = clock_.NowMs();
  receivedSinceOpen_ = false;
  return kPortOk;
}

int PortLayer::AskForLine() {
  int control = portDialogs_.SelectPort();
  // The settings window cancelled: the question again.
  while (control == PortDialogs::kSettingsButton) {
    if (portDialogs_.EditLineSettings()) return settings_.currentPort;
    control = portDialogs_.SelectPort();
  }
  if (control >= PortDialogs::kCom1Button && control <= PortDialogs::kCom4Button) {
    return control - PortDialogs::kCom1Button + kPortCom1;
  }
  if (control == PortDialogs::kCancelButton) return -1;
  if (control == PortDialogs::kLocalButton) return kPortLocal;
  if (control == PortDialogs::kSshButton) {
    std::string destination = settings_.sshDestination;
    if (!portDialogs_.AskSshDestination(&destination)) return -1;
    // Never cut: checked whole when the line opens.
    settings_.sshDestination = destination;
    return kPortSsh;
  }
  if (control != PortDialogs::kNetworkButton) return kPortCom1;
  std::string host = settings_.hostName;
  std::string port = std::to_string(settings_.hostPort);
  if (!portDialogs_.AskHostAndPort(&host, &port)) return -1;
  settings_.hostName = host.substr(0, kMaxHostName);
  settings_.hostPort = NumberOfText(port);
  return kPortNetwork;
}

bool PortLayer::AskForCurrentPort() {
  // A close request that came meanwhile (a termination signal during the error box or the
  // dialog) ends the asking: nobody is there to answer, and a dialog it closed chose nothing.
  const auto closing = [this] {
    pump_.PumpPending();
    return pump_.SessionEnding();
  };
  if (closing()) return false;
  const int kind = AskForLine();
  if (kind < 0 || closing()) return false;
  settings_.currentPort = kind;
  return true;
}

bool PortLayer::OpenWithDialogs(bool askFirst) {
  if (askFirst && !AskForCurrentPort()) return false;
  while (Open(settings_.currentPort, kQueueSize, kQueueSize) != kPortOk) {
    if (!AskForCurrentPort()) return false;
  }
  line_->SettleLineSettings(settings_, initPort);
  speedDisplay_ = SpeedText(settings_.lineSpeed);
  // Text meant for the old line is given up; the program's own commands are not the line's and
  // still run, in their order.
  injected_.DropText();
  // A line opened by the user (not by the automatic reconnection) starts the pauses again.
  if (!reconnecting_) quickLosses_ = 0;
  return true;
}

int PortLayer::Close() {
  closePending_ = false;
  if (!reconnecting_) {
    // Closing by hand (or at the end of the session) cancels a reconnection that is due.
    reconnectDueAt_.reset();
    output_.Hold(false);
  }
  int code = kPortOk;
  if (line_ != nullptr) {
    code = line_->Close();
    line_ = nullptr;
    filters_ = false;
    connected_ = false;
    openTag_ = 0;
  }
  if (code == kPortOk) {
    mode_ = ConnectionMode::Closed;
    openKind_ = -1;
  }
  ReportUnsent();
  return code;
}

bool PortLayer::Reconnect() {
  Close();
  initPort = true;
  return OpenWithDialogs();
}

void PortLayer::LineLost(const std::string& why, Loss loss) {
  const std::int64_t now = clock_.NowMs();
  // A connection that worked for a while was a real session: its loss is reconnected at
  // once. A host that drops every connection at once is tried again less and less often.
  if (receivedSinceOpen_ && now - connectedAt_ >= kStableConnectionMs) quickLosses_ = 0;
  const std::size_t step = std::min<std::size_t>(static_cast<std::size_t>(quickLosses_),
                                                 kReconnectPausesS.size() - 1);
  const int pause = kReconnectPausesS[step];
  quickLosses_ = static_cast<int>(std::min(step + 1, kReconnectPausesS.size()));
  if (pause == 0) {
    Reconnection(loss, why);
    return;
  }
  const std::string notice = "[Zel: " + why + "; " + AgainText(reconnections_ + 1) + " in " +
                             std::to_string(pause) + " s]";
  Close();
  connected_ = false;
  // The wait is a due time the line service looks at, not a pause of the program: the
  // terminal stays alive, and what the user sends meanwhile waits for the new connection.
  reconnectDueAt_ = now + pause * 1000;
  reconnectLoss_ = loss;
  output_.Hold(true);
  DumpEventLine(notice);
  InjectInput("\r\n" + notice + "\r\n");
  listener_->StatusLineChanged();
}

std::string PortLayer::AgainText(int n) const {
  const PortKind kind = openKind_ >= 0 ? openKind_ : settings_.currentPort;
  const Line& line = LineFor(kind);
  return line.AgainText(n, line.Where(kind, settings_));
}

void PortLayer::Reconnection(Loss loss, const std::string& why) {
  // A notice not yet read stays ahead of the new connection's bytes, and so does the rest of
  // what the program had injected.
  zel::InjectedInput unread = std::move(injected_);
  injected_.Clear();
  reconnecting_ = true;
  const bool opened = Reconnect();
  reconnecting_ = false;
  unread.Append(std::move(injected_));
  injected_ = std::move(unread);
  // What was kept for the new connection goes to it; without one it is given up.
  output_.Hold(false);
  ReportUnsent();
  if (!opened) {
    ReconnectionFailed(loss);
    return;
  }
  ++reconnections_;
  if (why.empty()) return;
  // Short enough for one line of 80 columns with a host name of usual length.
  const std::string notice = "[Zel: " + why + "; " + AgainText(reconnections_) + "]";
  DumpEventLine(notice);
  // Read back ahead of the new connection's first bytes, on a line of its own.
  InjectInput("\r\n" + notice + "\r\n");
}

void PortLayer::ReconnectionFailed(Loss loss) {
  const bool tooMany = loss == Loss::ReadError && ++readFailures_ >= kMaxReadFailures;
  // Nobody can pick another line in an unattended run: the session ends instead of waiting
  // for ever without one.
  if (tooMany || unattended) listener_->EndSession();
}

bool PortLayer::SwitchTo(PortKind kind) {
  Close();
  initPort = true;
  settings_.currentPort = kind;
  return OpenWithDialogs();
}

bool PortLayer::Hangup() {
  if (LineFor(settings_.currentPort).Hangup()) return true;
  Close();
  return OpenWithDialogs();
}

int PortLayer::SendBreak() { return WriterFor(settings_.currentPort).SendBreak(); }

void PortLayer::ApplyLineSettings(int request) {
  const LineSettings wanted = settings_;
  PortKind wantedPort = settings_.currentPort;
  bool settingsChanged = true;
  if (request == kAskForLine) {
    const int kind = AskForLine();
    if (kind < 0) return;
    wantedPort = kind;
    settingsChanged = false;
  }
  if (line_ != nullptr && openKind_ == wantedPort) {
    if (settingsChanged) line_->ReapplyLineSettings(settings_);
    settings_.lineSpeed = wanted.lineSpeed;
    settings_.lineParity = wanted.lineParity;
    settings_.lineDataBits = wanted.lineDataBits;
    settings_.lineStopBits = wanted.lineStopBits;
    settings_.lineXon = wanted.lineXon;
    speedDisplay_ = SpeedText(settings_.lineSpeed);
    return;
  }
  if (!SwitchTo(wantedPort)) {
    settings_.currentPort = wantedPort;
    if (!OpenWithDialogs()) listener_->EndSession();
  }
}

// ---------------------------------------------------------------- receiving

std::uint8_t PortLayer::TakeInjected() {
  const std::uint8_t byte = injected_.TakeByte();
  if (byte == kInjectedCr) return kCr;
  if (byte == kInjectedLf) return kLf;
  return byte;
}

bool PortLayer::PlaybackWaiting() {
  if (hooks_ == nullptr || !hooks_->PlayingBack()) {
    // Play-back stopped: what it had not delivered yet is given up.
    playback_.clear();
    playbackPos_ = 0;
    return false;
  }
  if (playbackPos_ < playback_.size()) return true;
  playback_.clear();
  playbackPos_ = 0;
  // Empty lines deliver nothing; a few are passed over in one call, the rest at the next.
  constexpr int kLinesPerFill = 8;
  std::string line;
  for (int i = 0; i < kLinesPerFill && playback_.empty(); ++i) {
    if (!hooks_->NextPlaybackLine(&line)) return false;
    for (const char c : line) {
      const auto byte = static_cast<std::uint8_t>(c);
      playback_.push_back(static_cast<char>(byte == kInjectedCr   ? kCr
                                            : byte == kInjectedLf ? kLf
                                                                  : byte));
    }
  }
  return !playback_.empty();
}

bool PortLayer::ReceivedSeen(std::uint8_t byte) const {
  return seen_.Seen(byte) ||
         std::memchr(local_.data() + runsFrom_, byte, runsTo_ - runsFrom_) != nullptr;
}

void PortLayer::MarkTakenRuns() {
  seen_.MarkRun(local_.data() + runsFrom_, runsTo_ - runsFrom_);
  runsFrom_ = runsTo_ = 0;
}

void PortLayer::Refill() {
  MarkTakenRuns();
  readPos_ = 0;
  fill_ = 0;
  // Lines that receive when polled (Available) receive straight into the buffer there.
  if (line_ != nullptr) fill_ = line_->Refill(local_.data(), local_.size());
}

int PortLayer::ReadCharInFull(std::uint8_t* out) {
  std::uint8_t byte = 0;
  if (InjectedReadable()) {
    // The program's own command ahead is carried out first, by the receive path's next step.
    if (!injected_.TextNext()) return kPortNothingWaiting;
    byte = TakeInjected();
    lastByteFromLine_ = false;
  } else if (hooks_ != nullptr && hooks_->PlayingBack()) {
    // Played bytes stand for the host's: they count as received, and a marked command
    // among them is the host's. They are not dumped, decoded by Telnet or recorded again.
    if (!PlaybackWaiting()) return kPortNothingWaiting;
    byte = static_cast<std::uint8_t>(playback_[playbackPos_++]);
    lastByteFromLine_ = true;
  } else {
    if (readPos_ >= fill_) {
      Refill();
      if (fill_ == 0) return kPortNothingWaiting;
    }
    byte = local_[readPos_++];
    if (dump_.On()) dump_.Byte(byte);
    if (filters_) byte = line_->FilterByte(byte);
    if (hooks_ != nullptr && hooks_->Recording()) {
      hooks_->RecordByte(byte == kCr ? kInjectedCr : byte == kLf ? kInjectedLf : byte);
    }
    lastByteFromLine_ = true;
  }
  Deliver(byte);
  *out = byte;
  return kPortOk;
}

void PortLayer::OnReadError() {
  LineLost("connection lost, " + line_->ErrorText(line_->LastError()), Loss::ReadError);
}

std::span<const std::uint8_t> PortLayer::PeekRun() {
  peekedPlayback_ = false;
  if (!injected_.Empty()) return {};
  if (hooks_ != nullptr && hooks_->PlayingBack()) {
    if (!PlaybackWaiting()) return {};
    peekedPlayback_ = true;
    return {reinterpret_cast<const std::uint8_t*>(playback_.data()) + playbackPos_,
            playback_.size() - playbackPos_};
  }
  if (readPos_ >= fill_ || dump_.On() || (hooks_ != nullptr && hooks_->Active())) return {};
  const std::uint8_t* begin = local_.data() + readPos_;
  std::size_t length = fill_ - readPos_;
  if (filters_) {
    length = line_->PlainRun(begin, length);
    if (length == 0) return {};
  }
  return {begin, length};
}

void PortLayer::TakeRun(std::size_t count) {
  if (count == 0) return;
  if (peekedPlayback_) {
    // Played bytes are marked as they are taken: they are no part of the line's buffer.
    count = std::min(count, playback_.size() - playbackPos_);
    seen_.MarkRun(reinterpret_cast<const std::uint8_t*>(playback_.data()) + playbackPos_, count);
    playbackPos_ += count;
  } else {
    count = std::min(count, fill_ - readPos_);
    if (runsTo_ != readPos_) {
      MarkTakenRuns();
      runsFrom_ = readPos_;
    }
    readPos_ += count;
    runsTo_ = readPos_;
  }
  delivered_ += count;
  hostActivity = true;
  lastByteFromLine_ = true;
}

int PortLayer::Available() {
  if (InjectedReadable()) {
    // Nothing can be read before a command: the receive path takes it when it finds nothing.
    return static_cast<int>(std::min(injected_.TextBeforeCommand(), kMaxAvailable));
  }
  if (hooks_ != nullptr && hooks_->PlayingBack()) {
    return PlaybackWaiting() ? static_cast<int>(playback_.size() - playbackPos_) : 0;
  }
  if (readPos_ < fill_) return static_cast<int>(fill_ - readPos_);
  if (line_ == nullptr) return 0;
  MarkTakenRuns();
  readPos_ = 0;
  fill_ = 0;
  const Line::Polled result = line_->Poll(local_.data(), local_.size());
  if (result.readError) {
    OnReadError();
    return 0;
  }
  if (result.received) readFailures_ = 0;
  if (!result.inBuffer) return result.count;
  if (result.count > 0) receivedSinceOpen_ = true;
  fill_ = static_cast<std::size_t>(result.count);
  return result.count;
}

int PortLayer::CountInBuffer(std::uint8_t byte, int maxScan, int maxHits) {
  // While playing back, the played bytes are the ones about to be received.
  const bool played = hooks_ != nullptr && hooks_->PlayingBack();
  const auto* data = played ? reinterpret_cast<const std::uint8_t*>(playback_.data()) : local_.data();
  const std::size_t from = played ? playbackPos_ : readPos_;
  const std::size_t to = played ? playback_.size() : fill_;
  int count = 0;
  int scanned = 0;
  for (std::size_t i = from; i < to; ++i) {
    if (maxScan >= 1 && scanned >= maxScan) break;
    ++scanned;
    if (data[i] == byte && ++count >= maxHits && maxHits >= 1) break;
  }
  return count;
}

void PortLayer::InjectChar(std::uint8_t byte) {
  const char c = static_cast<char>(byte);
  InjectInput(std::string_view(&c, 1));
}

// ---------------------------------------------------------------- sending

int PortLayer::WriteRaw(PortKind kind, std::uint8_t byte) {
  if (!IsPortKind(kind)) return kPortGeneralFailure;
  // Output kept for a reconnection that is due is written as the next line takes it (IAC
  // doubled for a Telnet host).
  return WriterFor(kind).WriteByte(byte);
}

void PortLayer::WriteChar(std::uint8_t byte) {
  if (collectOutput) {
    const char c = static_cast<char>(byte);
    AppendPendingKeys(std::string_view(&c, 1));
    return;
  }
  if (dump_.On()) dump_.Byte(byte);
  const int code = WriteRaw(settings_.currentPort, byte);
  if (code == kPortOk) return;
  pump_.PumpWait(kWriteFailureWaitMs);
  ReportError("Cannot write to output queue", code);
}

void PortLayer::WriteString(std::string_view text) {
  // A line that queues its output takes the bytes in one piece: the same as byte by byte,
  // without the cost of a call for each (a file transfer's records). What the dump, the
  // collection of output, a serial line or a failure needs goes byte by byte.
  if (!collectOutput && !dump_.On() && !text.empty() && IsPortKind(settings_.currentPort)) {
    const std::size_t taken = WriterFor(settings_.currentPort)
                                  .WriteBytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                              text.size());
    text.remove_prefix(taken);
  }
  for (const char c : text) WriteChar(static_cast<std::uint8_t>(c));
}

void PortLayer::Flush() {
  if (line_ == nullptr) return;
  line_->Service();
  output_.Send();
}

void PortLayer::ServiceLine() {
  if (reconnectDueAt_.has_value() && clock_.NowMs() >= *reconnectDueAt_) {
    reconnectDueAt_.reset();
    Reconnection(reconnectLoss_, {});
    listener_->StatusLineChanged();
  }
  Flush();
  ReportUnsent();
}

std::optional<std::int64_t> PortLayer::LineServiceDueAt() const {
  std::optional<std::int64_t> due = reconnectDueAt_;
  auto earliest = [&due](std::optional<std::int64_t> other) {
    if (other) due = due.has_value() ? std::min(*due, *other) : *other;
  };
  earliest(output_.StallDeadline());
  // A repeated play-back's next round: its bytes come without a message.
  if (hooks_ != nullptr) earliest(hooks_->PlaybackDueAt());
  return due;
}

void PortLayer::ReportUnsent() {
  std::size_t count = 0;
  int error = 0;
  if (!output_.TakeUnsent(&count, &error)) return;
  DumpEventLine("Net: " + std::to_string(count) + " chars not sent");
  const PortKind kind = openKind_ >= 0 ? openKind_ : settings_.currentPort;
  const std::string text =
      "Cannot write to output queue: " + std::to_string(count) + " bytes not sent";
  if (pump_.SessionEnding()) {
    // The window is going: a box now would hold the program's end until someone answers it.
    dialogs_.ShowNotice(kErrorCaption, text + "\r\n" + LineFor(kind).ErrorText(error));
    return;
  }
  ShowErrorBox(text, LineFor(kind).ErrorText(error));
}

void PortLayer::SendCallString(std::string_view lineEnd) {
  if (callString.empty()) return;
  std::string text = callString.substr(0, 255);
  const auto backslashes = std::count(text.begin(), text.end(), '\\');
  text.erase(std::remove(text.begin(), text.end(), '\\'), text.end());
  for (long i = 0; i < backslashes; ++i) pump_.PumpWait(kCallStringWaitMs);
  for (const char c : text) {
    if (c == ':') {
      pump_.PumpWait(kCallStringWaitMs);
    } else {
      WriteChar(static_cast<std::uint8_t>(c));
    }
  }
  WriteString(lineEnd);
}

// ---------------------------------------------------------------- events

std::size_t PortLayer::UnreadLineBytes() const {
  return fill_ - std::min(readPos_, fill_);
}

void PortLayer::HandleCloseWhenDrained() {
  // Bytes already taken from the connection are delivered before the close is acted on.
  if (!closePending_ || UnreadLineBytes() > 0) return;
  closePending_ = false;
  const std::string why = line_ != nullptr ? line_->ClosedWhy() : "connection closed";
  if (unattended && line_ != nullptr && line_->EndedInFailure()) {
    // Nobody is there to read what went wrong: the run ends, and says why.
    DumpEventLine("[Zel: " + why + "]");
    if (failures_ != nullptr) {
      failures_->LineFailed(why);
    } else {
      listener_->EndSession();
    }
  } else if (settings_.exitWhenPortClosed) {
    listener_->EndSession();
  } else {
    LineLost(why, Loss::Closed);
  }
  listener_->StatusLineChanged();
}

void PortLayer::DoUser() {
  const PortEvent event = pump_.TakeEvent();
  // Events of a line closed since they were posted are stale.
  if (event.message == kPortEventMessage && event.wparam == OpenTag() && event.wparam != 0) {
    switch (event.lparamLow) {
      case kLineEventRead:
        if (dump_.On()) dump_.EventLine("DoUser: FD_READ event");
        line_->ReadEvent();
        break;
      case kLineEventWrite:
        if (dump_.On()) dump_.EventLine("DoUser: FD_WRITE event");
        // Room again for output the host had left waiting.
        output_.Send();
        break;
      case kLineEventConnect:
        if (dump_.On()) dump_.EventLine("DoUser: FD_CONNECT event");
        connected_ = true;
        listener_->StatusLineChanged();
        break;
      case kLineEventClose:
        if (dump_.On()) dump_.EventLine("DoUser: FD_CLOSE event");
        connected_ = false;
        closePending_ = true;
        listener_->StatusLineChanged();
        break;
      default:
        break;
    }
  }
  HandleCloseWhenDrained();
}

// ---------------------------------------------------------------- dump and errors

void PortLayer::ToggleDump() {
  if (!dump_.On()) {
    dump_.Start();
    if (LineFor(settings_.currentPort).TracedAsNetwork()) trace_.Start();
  } else {
    dump_.Stop();
    trace_.Stop();
  }
}

void PortLayer::ReportError(const std::string& text, int code) {
  ShowErrorBox(text, LineFor(settings_.currentPort).ErrorText(code));
}

void PortLayer::ShowErrorBox(const std::string& text, const std::string& reason) {
  pump_.Beep();
  std::string message(text.substr(0, kMaxErrorText));
  message += "\r\n";
  message += reason;
  MessageBoxRequest request;
  request.caption = kErrorCaption;
  request.text = message;
  request.buttons = MessageButtons::Ok;
  dialogs_.ShowMessageBox(request);
}

}  // namespace zel
