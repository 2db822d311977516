#include "transfer/file_transfer.h"

#include <algorithm>
#include <span>

#include "platform/clock.h"
#include "print/national_tables.h"
#include "print/printing.h"
#include "script/action_commands.h"
#include "terminal/pump.h"
#include "transfer/record_protocol.h"
#include "transfer/transfer_links.h"

namespace zel::transfer {
namespace {

constexpr const char* kReceiveAborted = "Receive aborted";
constexpr const char* kTransferAborted = "File transfer aborted";
constexpr const char* kXonAborted = "Wait for XON aborted, no answer ";
constexpr const char* kHostAbort = "Abort requested by host";
constexpr const char* kAbortDuringAck = "Abort requested during ack";
constexpr const char* kManyNakLineNoise = "Many nak, line noise ?";
constexpr const char* kManyNak = "Many nak";
constexpr const char* kHostDown = "Is host down ?";
constexpr const char* kSendAborted = "Send aborted";
constexpr const char* kCannotWrite = "Cannot write to file";
constexpr const char* kCannotCreate = "Error.Ccannot open/create file :  ";
constexpr const char* kReceiveComplete = "Receive complete";
constexpr const char* kNoAnswer = "No answer from host";
constexpr const char* kNotHex = "Not a hex record";
constexpr const char* kCannotRead = "Cannot read the file";
constexpr const char* kWaitXon = "WaitXon";
constexpr const char* kBlanks = "   ";
constexpr char kHexDigits[] = "0123456789ABCDEF";

bool IsPrinterName(const std::string& name) {
  std::string upper = name;
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper == "LST" || upper == "LPT" || upper == "LST:" || upper == "LPT:";
}

std::string NakText(int naks) { return "nak (" + std::to_string(naks) + ")"; }

}  // namespace

FileTransfer::FileTransfer(const TransferParts& parts)
    : pump_(parts.pump),
      clock_(parts.clock),
      line_(parts.line),
      session_(parts.session),
      tables_(parts.tables),
      printer_(parts.printer),
      hostFiles_(parts.hostFiles),
      setup_(parts.dialogs, parts.files, parts.session),
      progress_(parts.forms, parts.clock) {}

// ---------------------------------------------------------------- the ways in

void FileTransfer::SendFile(const ParsedAction& command, LineOrigin origin) {
  if (transferring_) return;
  Begin(XferOptions::From(command.transfer), true);
  if (!PrepareUpload(command.actionArgument)) return NotStarted(origin);
  Finish(Upload());
}

void FileTransfer::ReceiveFile(const ParsedAction& command, WriteRule rule) {
  if (transferring_) return;
  Begin(XferOptions::From(command.transfer), true);
  if (!PrepareDownload(command.actionArgument, rule)) {
    return NotStarted(rule == WriteRule::Confined ? LineOrigin::Host : LineOrigin::User);
  }
  Finish(Download());
}

void FileTransfer::NotStarted(LineOrigin origin) {
  // The host's half waits for the records a host asked for: it is told, as for a refused
  // name, instead of waiting for its time-out. A user's command started no host half yet.
  if (origin == LineOrigin::Host) AbortTransfer();
  Finish(TransferEnd::NotStarted);
}

void FileTransfer::Refused(const ParsedAction& command) {
  if (transferring_) return;
  Begin(XferOptions::From(command.transfer), true);
  AbortTransfer();
  Finish(TransferEnd::NotStarted);
}

void FileTransfer::SendFileToHost() {
  if (transferring_) return;
  XferOptions options;
  options.xon = true;
  options.ack = true;
  Begin(options, false);
  if (!PrepareUpload("")) return Finish(TransferEnd::NotStarted);
  Finish(Upload());
}

void FileTransfer::ReceiveFileFromHost() {
  if (transferring_) return;
  XferOptions options;
  options.xon = true;
  options.ack = true;
  Begin(options, false);
  if (!PrepareDownload("", WriteRule::AsNamed)) return Finish(TransferEnd::NotStarted);
  Finish(Download());
}

void FileTransfer::Begin(const XferOptions& options, bool hostStarted) {
  options_ = options;
  hostStarted_ = hostStarted;
  transferring_ = true;
  toPrinter_ = false;
  startString_.clear();
  records_ = 0;
  characters_ = 0;
  naks_ = 0;
  identityReceive_ = tables_.receiveTable.LeavesAllBytes();
  identitySend_ = tables_.sendTable.LeavesAllBytes();
  session_.SaveCursor();
}

void FileTransfer::Finish(TransferEnd end) {
  SendNow();
  reader_.Close();
  if (writer_.IsOpen()) writer_.Abandon();
  progress_.Close();
  session_.RestoreCursor();
  transferring_ = false;
  lastEnd_ = end;
}

// ---------------------------------------------------------------- preparing

bool FileTransfer::PrepareUpload(const std::string& pcFile) {
  const std::optional<SettledTransfer> settled = setup_.SettleUpload(pcFile, options_);
  if (!settled) return false;
  startString_ = settled->startString;
  blockMode_ = options_.block || options_.save;
  xferHex_ = options_.hex || options_.save;
  // A file that cannot be read ends the action silently.
  if (!reader_.Open(settled->pcFile)) return false;
  progress_.Show();
  progress_.SetFileName(settled->pcFile);
  progress_.SetToTransfer(std::to_string(reader_.Size()), reader_.Size());
  return true;
}

bool FileTransfer::PrepareDownload(const std::string& pcFile, WriteRule rule) {
  const std::optional<SettledTransfer> settled = setup_.SettleDownload(pcFile, options_);
  if (!settled) return false;
  startString_ = settled->startString;
  blockMode_ = options_.block || options_.restore;
  xferHex_ = options_.hex || options_.restore;
  toPrinter_ = IsPrinterName(settled->pcFile);
  if (toPrinter_) {
    printer_.StartHostPrint();
    lastDownloadName_.clear();
  } else if (writer_.Create(settled->pcFile, rule, hostFiles_) != 0) {
    session_.ShowErrorWindow(kCannotCreate + settled->pcFile, kShownMs);
    return false;
  } else {
    lastDownloadName_ = writer_.WritingName();
  }
  progress_.Show();
  progress_.SetFileName(settled->pcFile);
  progress_.SetToTransfer("?", std::nullopt);
  return true;
}

void FileTransfer::ShowOptions(const std::string& pcFile) {
  progress_.SetOptions(options_.Text());
  if (!options_.noName) progress_.SetFileName(pcFile);
}

// ---------------------------------------------------------------- upload

TransferEnd FileTransfer::Upload() {
  ShowOptions(progress_.Text(TransferProgress::kFileName));
  line_.StreamOutput(true);
  SendText(startString_);
  const std::size_t length = !blockMode_ ? 0 : options_.save ? kSaveRecord : kBlockRecord;
  bool complete = true;
  std::string record;
  while (transferring_ && reader_.NextRecord(length, &record)) {
    if (!UploadRecord(record, xferHex_)) {
      complete = false;
      break;
    }
    // The window's messages run every few records (and the Cancel flag is looked at after
    // each), so that a stream of short records is not held up by them.
    const bool pump = records_ % kPumpEvery == 0 || progress_.CancelRequested();
    if ((pump && Cancelled(kSendAborted)) || !RoomToSend()) {
      complete = false;
      break;
    }
    characters_ += static_cast<std::int64_t>(record.size());
    ++records_;
    if (pump) progress_.ShowCounters(records_, characters_, reader_.Position());
  }
  if (reader_.Failed()) {
    session_.ShowErrorWindow(kCannotRead, kShownMs);
    complete = false;
  }
  // The end record goes to the host after every upload, however it ended; after an upload
  // that ended early the host has been told already, or has given up, and sends no DLE.
  if (hostStarted_ && options_.xon && complete) {
    WaitXon();
  } else if (!options_.fast) {
    Wait(kEndPauseMs);
  }
  SendText(std::string(kEndRecord) + "\r");
  SendNow();
  line_.StreamOutput(false);
  progress_.ShowCounters(records_, characters_, reader_.Position(), true);
  reader_.Close();
  return complete ? TransferEnd::Complete : TransferEnd::Failed;
}

bool FileTransfer::UploadRecord(const std::string& record, bool hex) {
  for (int sends = 0;;) {
    if (hostStarted_ && options_.xon && !WaitXon()) return false;
    const std::string checksum = SendRecord(record, hex);
    if (!options_.ack) {
      if (!options_.xon && !options_.fast) Wait(kRecordPauseMs);
      return true;
    }
    ++sends;
    if (hostStarted_ && options_.xon) {
      if (!WaitXon()) return false;
    } else if (!options_.fast) {
      Wait(kAckPauseMs);
    }
    SendRecord(checksum, false);
    if (!ReadBracketed(kMaxAnswerLine, answer_)) return false;
    const std::string& answer = answer_.Line();
    if (answer == kAckText) {
      progress_.SetAction(kBlanks);
      if (!options_.xon && !options_.fast) Wait(kAckPauseMs);
      return true;
    }
    if (KindOf(answer) != RecordKind::Data) {
      Fail(kHostAbort);
      return false;
    }
    naks_ = std::min(naks_ + 1, kMaxNaks);
    progress_.SetAction(NakText(naks_) + answer);
    if (sends >= kMaxSends) {
      Fail(kManyNakLineNoise);
      return false;
    }
    Wait(kRetryPauseMs);
  }
}

std::uint8_t FileTransfer::Sent(std::uint8_t byte) const { return tables_.TranslateSent(byte); }

std::string FileTransfer::SendRecord(const std::string& text, bool hex) {
  std::uint64_t sum = 0;
  out_.clear();
  if (!hex && !options_.dbsl && identitySend_) {
    // The common record goes as it is: no translation, no doubling.
    out_ = text;
    for (const char c : text) sum += static_cast<unsigned char>(c);
  } else {
    const auto add = [&](std::uint8_t byte) {
      const std::uint8_t sent = Sent(byte);
      sum += sent;
      out_.push_back(static_cast<char>(sent));
      return sent;
    };
    for (const char c : text) {
      if (hex) {
        const auto byte = static_cast<std::uint8_t>(c);
        add(static_cast<std::uint8_t>(kHexDigits[byte >> 4]));
        add(static_cast<std::uint8_t>(kHexDigits[byte & 0x0F]));
      } else if (add(static_cast<std::uint8_t>(c)) == kBackslash && options_.dbsl) {
        out_.push_back(static_cast<char>(kBackslash));  // counted once
      }
    }
  }
  // Pacing: a wait after every 64 bytes, unless the line has flow control of its own; hex and
  // Fast never wait.
  const bool paced = !line_.LineXon() && !hex && !options_.fast;
  const auto bytes = [this](std::size_t at, std::size_t count) {
    return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(out_.data()) + at,
                                         count);
  };
  std::size_t at = 0;
  while (paced && out_.size() - at >= static_cast<std::size_t>(kPacingBytes)) {
    Emit(bytes(at, kPacingBytes));
    at += kPacingBytes;
    Wait(kPacingMs);
  }
  out_.push_back(static_cast<char>(kCr));
  Emit(bytes(at, out_.size() - at));
  return ChecksumText(sum);
}

void FileTransfer::SendText(const std::string& text) {
  Emit(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                     text.size()));
}

void FileTransfer::Emit(std::span<const std::uint8_t> bytes) {
  pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  if (pending_.size() >= kBatchBytes) FlushPending();
}

void FileTransfer::Emit(std::uint8_t byte) { Emit(std::span<const std::uint8_t>(&byte, 1)); }

void FileTransfer::FlushPending() {
  if (pending_.empty()) return;
  line_.WriteBytes(pending_);
  pending_.clear();
}

void FileTransfer::SendNow() {
  FlushPending();
  line_.Flush();
}

// ---------------------------------------------------------------- download

TransferEnd FileTransfer::Download() {
  ShowOptions(progress_.Text(TransferProgress::kFileName));
  SendText(startString_);
  TransferEnd end = TransferEnd::Failed;
  while (transferring_) {
    const Received received = DownloadRecord();
    if (received == Received::Failed) break;
    if (received == Received::End) {
      end = TransferEnd::Complete;
      break;
    }
    progress_.ShowCounters(records_, characters_, characters_);
  }
  progress_.ShowCounters(records_, characters_, characters_, true);
  if (toPrinter_) {
    printer_.EndPrintJob();
  } else if (end == TransferEnd::Complete) {
    if (!writer_.Commit()) {
      session_.ShowErrorWindow(kCannotWrite, kShownMs);
      end = TransferEnd::Failed;
    } else {
      lastDownloadName_ = writer_.Target();
    }
  } else {
    writer_.Abandon();
  }
  return end;
}

FileTransfer::Received FileTransfer::DownloadRecord() {
  for (int attempts = 0;;) {
    if (!ReadBracketed(kMaxDownloadLine, record_)) return Received::Failed;
    const RecordKind kind = KindOf(record_.RawLine());
    if (kind == RecordKind::End) {
      progress_.SetAction(kReceiveComplete);
      return Received::End;
    }
    if (kind == RecordKind::Abort) {
      // The host gave up: the file is not complete, whatever came before.
      Fail(kHostAbort);
      return Received::Failed;
    }
    if (options_.ack) {
      const std::optional<bool> checked = CheckRecord(record_.RawLine(), ++attempts);
      if (!checked) continue;
      if (!*checked) return Received::Failed;
    }
    if (!WriteRecord(record_.Line(), record_.RawLine())) return Received::Failed;
    return Received::Data;
  }
}

std::optional<bool> FileTransfer::CheckRecord(const std::string& raw, int attempts) {
  const std::string checksum = ChecksumText(ByteSum(raw));
  if (!ReadBracketed(kMaxAnswerLine, answer_)) return false;
  const std::string& theirs = answer_.Line();
  if (KindOf(theirs) != RecordKind::Data) {
    Fail(kAbortDuringAck);
    return false;
  }
  const bool hostXon = hostStarted_ && options_.xon;
  if (theirs == checksum) {
    progress_.SetAction(kBlanks);
    if (hostXon) {
      if (!WaitXon()) return false;
    } else if (hostStarted_ && !options_.fast) {
      Wait(kOkPauseMs);
    }
    SendText(std::string(kAckText) + "\r");
    return true;
  }
  naks_ = std::min(naks_ + 1, kMaxNaks);
  progress_.SetAction(NakText(naks_));
  if (hostXon) {
    if (!WaitXon()) return false;
  } else {
    pump_.Beep();
    Wait(kNakPauseMs);
  }
  SendText(std::string(kNakText) + "\r");
  if (attempts >= kMaxAttempts) {
    GiveUp(kManyNak);
    return false;
  }
  if (HostSendsWithin(kResendChecks * kResendCheckMs)) return std::nullopt;
  SendText(std::string(kNakText) + "\r");
  if (HostSendsWithin(kSecondNakWaitMs)) return std::nullopt;
  GiveUp(kHostDown);
  return false;
}

bool FileTransfer::RoomToSend() {
  // The line's events let it send what it holds; past kMaxInFlight the transfer waits, so
  // that an abort record never queues behind megabytes for a slow line.
  line_.TakeEvents();
  while (line_.OutputQueued() > kMaxInFlight) {
    pump_.WaitForMessage(kPollMs);
    line_.TakeEvents();
    line_.Flush();
    if (Cancelled(kSendAborted)) return false;
  }
  return true;
}

bool FileTransfer::HostSendsWithin(int ms) {
  SendNow();
  const std::int64_t deadline = clock_.NowMs() + ms;
  for (;;) {
    if (Interrupted()) return false;
    if (line_.Available() > 0) return true;
    const std::int64_t left = deadline - clock_.NowMs();
    if (left <= 0) return false;
    Wait(static_cast<int>(std::min<std::int64_t>(left, kResendCheckMs)));
  }
}

bool FileTransfer::WriteRecord(const std::string& line, const std::string& raw) {
  const std::string* bytes = &line;
  std::optional<std::string> decoded;
  if (xferHex_) {
    decoded = HexDecode(raw);
    if (!decoded) {
      GiveUp(kNotHex);
      return false;
    }
    bytes = &*decoded;
  }
  characters_ += static_cast<std::int64_t>(bytes->size());
  ++records_;
  if (toPrinter_) {
    printer_.PrintRecord(*bytes);
    return true;
  }
  if (writer_.Write(*bytes) && (blockMode_ || writer_.Write("\n"))) return true;
  GiveUp(kCannotWrite);
  return false;
}

// ---------------------------------------------------------------- reading from the host

bool FileTransfer::ReadBracketed(std::size_t maxLength, RecordReader& into) {
  const bool bracket = !hostStarted_ && options_.xon;
  if (bracket) Emit(kDle);
  const bool read = ReadRecord(maxLength, into);
  if (bracket) Emit(kDc1);
  return read;
}

bool FileTransfer::ReadHostLine(std::size_t maxLength, std::string* line, std::string* raw) {
  const bool read = ReadRecord(maxLength, answer_);
  *line = read ? answer_.Line() : std::string();
  *raw = read ? answer_.RawLine() : std::string();
  return read;
}

bool FileTransfer::TakeWaiting(RecordReader& into, bool* came) {
  for (;;) {
    // Runs as they lie in the line's buffer where the receive table changes nothing; else,
    // and to make the line fill its buffer again, one byte.
    if (identityReceive_) {
      const std::span<const std::uint8_t> run = line_.PeekRun();
      if (!run.empty()) {
        const bool started = into.Started();
        line_.TakeRun(into.TakeRun(run.data(), run.size()));
        *came = *came || into.Started() != started || into.Complete();
        if (into.Complete()) return true;
        continue;
      }
    }
    std::uint8_t byte = 0;
    if (line_.ReadChar(&byte) != TransferLine::kByteRead) return false;
    if (IsDroppedByte(byte)) continue;
    *came = true;
    if (into.Take(byte, tables_.TranslateReceived(byte))) return true;
  }
}

bool FileTransfer::ReadRecord(std::size_t maxLength, RecordReader& into) {
  SendNow();
  into.Start(maxLength, xferHex_ && maxLength >= kBinaryFrom, identityReceive_);
  std::optional<std::int64_t> deadline;
  // The window's messages run before every record as well as whenever the line has nothing,
  // so that Cancel is seen while the host's records come without a pause.
  while (!Cancelled(kReceiveAborted)) {
    bool came = false;
    if (TakeWaiting(into, &came)) return true;
    const std::int64_t now = clock_.NowMs();
    if (came || !deadline) deadline = now + kReadTimeoutMs;
    if (line_.Available() > 0) continue;
    if (!line_.LineOpen() || now >= *deadline) {
      GiveUp(kNoAnswer);
      return false;
    }
    pump_.WaitForMessage(static_cast<int>(std::min<std::int64_t>(*deadline - now, kPollMs)));
  }
  return false;
}

bool FileTransfer::Cancelled(const char* text) {
  if (!Interrupted()) return false;
  // At the end of the session nobody is there to read it.
  if (!pump_.SessionEnding()) session_.ShowErrorWindow(text, kShownMs);
  AbortTransfer();
  return true;
}

bool FileTransfer::WaitXon() {
  progress_.SetAction(kWaitXon);
  SendNow();
  int prompts = 0;
  std::int64_t roundEnd = clock_.NowMs() + kXonRoundMs;
  for (;;) {
    std::uint8_t byte = 0;
    while (line_.ReadChar(&byte) == TransferLine::kByteRead) {
      if (byte == kDle) return true;
    }
    if (Cancelled(kTransferAborted)) return false;
    if (line_.Available() > 0) continue;
    const std::int64_t now = clock_.NowMs();
    if (now >= roundEnd || !line_.LineOpen()) {
      if (prompts == kXonPrompts || !line_.LineOpen()) {
        session_.ShowErrorWindow(kXonAborted, kShownMs);
        AbortTransfer();
        return false;
      }
      ++prompts;
      Emit(kCr);
      SendNow();
      roundEnd = clock_.NowMs() + kXonRoundMs;
      continue;
    }
    pump_.WaitForMessage(static_cast<int>(std::min<std::int64_t>(roundEnd - now, kPollMs)));
  }
}

void FileTransfer::AbortTransfer() {
  Emit(kCr);
  if (!options_.fast) Wait(kAbortPauseMs);
  if (options_.xon) {
    Emit(kCr);
    if (!options_.fast) Wait(kAbortPauseMs);
  }
  SendText(std::string(kAbortRecord) + "\r");
  SendNow();
  transferring_ = false;
}

// ---------------------------------------------------------------- small steps

void FileTransfer::Fail(const std::string& text) {
  session_.ShowErrorWindow(text, kShownMs);
  transferring_ = false;
}

void FileTransfer::GiveUp(const std::string& text) {
  session_.ShowErrorWindow(text, kShownMs);
  AbortTransfer();
}

bool FileTransfer::Interrupted() {
  pump_.PumpPending();
  return progress_.CancelRequested() || pump_.SessionEnding();
}

void FileTransfer::Wait(int ms) {
  // What the pause is for must be on its way first.
  SendNow();
  pump_.PumpWait(ms);
}

}  // namespace zel::transfer
