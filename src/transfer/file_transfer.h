#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "emulation/keyboard_mapping.h"
#include "script/action_links.h"
#include "terminal/text_source.h"
#include "transfer/pc_files.h"
#include "transfer/progress_window.h"
#include "transfer/record_protocol.h"
#include "transfer/transfer_setup.h"

namespace zel {

class Clock;
class DialogRunner;
class DownloadPrinter;
class Files;
class HostFileRule;
class HostWrites;
class ModelessForms;
class NationalTables;
class Pump;

namespace transfer {

class TransferLine;
class TransferSession;

// What the transfer is built on.
struct TransferParts {
  Pump& pump;                   // every wait, the Cancel button's messages, the beep
  const Clock& clock;
  TransferLine& line;
  TransferSession& session;     // the error window, the cursor, the screen
  const NationalTables& tables; // the send and receive tables
  DialogRunner& dialogs;
  const Files& files;
  DownloadPrinter& printer;     // downloads to "LST", "LPT", "LST:", "LPT:"
  ModelessForms* forms;         // the progress window; null: none shown
  const HostFileRule* hostFiles;  // the rule a host's download's partial file passes
};

// How a transfer ended.
enum class TransferEnd { NotStarted, Complete, Failed };

// The host file transfer: a line-oriented record protocol over the ordinary terminal line.
// Every record is one line ending in CR, optionally followed by a six-digit checksum line
// that the other side answers with "OK" or "NO". A transfer runs inside the main thread: it
// takes over the line until it ends, every wait runs the pump (so the progress window's
// Cancel works at any time and the terminal window repaints), and keys, commands and clicks
// wait in their queues.
//
// It starts from the action commands %R (the host will receive: an upload) and %S (the host
// will send: a download), whoever sent them, and from the local keys and the menu (an upload
// or a download with Xon and Ack, the PC driving the handshake).
//
// Block mode and hex:
// - Upload, text (no B, no S): one record a line of the PC file, LF or CR LF ends not sent.
//   B: records of 128 bytes of the file, line ends and all; S: 80 bytes, in hex. H: each
//   record in hex (two upper-case digits a byte); a hex record carries any byte.
// - Download: text records are written as lines with LF ends; in hex (H or R) a record is
//   hex digits, turned back into bytes: written as a line (H), or as they are in block mode
//   (B or R); B without hex writes the record's bytes without a line end.
// - So any file goes to the host and back byte for byte with S up and R down (or B and H
//   both ways). Text mode carries lines: a record ends at a CR, and a received one drops the
//   bytes 0, 7, 10 and 127.
//
// A download goes to a file beside the one named and replaces it only at a normal end (see
// PcFileWriter): a cancel, a failure or the host's abort record leaves the old file as it
// was.
class FileTransfer final : public ActionTransfer, public KeyTransfers {
 public:
  static constexpr int kShownMs = 1000;             // every message in the error window
  static constexpr int kHostStartWaitMs = 4000;     // done by the action command
  static constexpr std::size_t kMaxDownloadLine = 255;
  static constexpr std::size_t kMaxAnswerLine = 7;
  static constexpr std::size_t kSaveRecord = 80;
  static constexpr std::size_t kBlockRecord = 128;
  static constexpr int kPacingBytes = 64;
  static constexpr int kPacingMs = 50;
  static constexpr int kRecordPauseMs = 300;        // an upload without Ack and Xon
  static constexpr int kAckPauseMs = 50;
  static constexpr int kRetryPauseMs = 200;
  static constexpr int kEndPauseMs = 100;
  static constexpr int kOkPauseMs = 100;
  static constexpr int kAbortPauseMs = 500;
  static constexpr int kNakPauseMs = 1000;
  static constexpr int kMaxSends = 11;              // an upload's record, refused
  static constexpr int kMaxAttempts = 10;           // a download's record, mismatched
  static constexpr int kResendChecks = 40;          // 100 ms apart: 4 s for the host
  static constexpr int kResendCheckMs = 100;
  static constexpr int kSecondNakWaitMs = 3000;
  // A read gives up when nothing comes for this long (the 500001 empty polls of the old
  // line, 10 ms for every 1000); a wait for XON prompts with CR after each round without one
  // (30000 empty polls), twice, and gives up after the third.
  static constexpr int kReadTimeoutMs = 5000;
  static constexpr int kXonRoundMs = 400;
  static constexpr int kXonPrompts = 2;
  static constexpr int kPollMs = 10;
  static constexpr int kMaxNaks = 10000;
  static constexpr std::size_t kBatchBytes = 16384;
  // An upload runs the window's messages and shows its counters every so many records.
  static constexpr std::int64_t kPumpEvery = 16;
  // Sent but held by the line: an upload waits above this.
  static constexpr std::size_t kMaxInFlight = 256 * 1024;

  explicit FileTransfer(const TransferParts& parts);
  FileTransfer(const FileTransfer&) = delete;
  FileTransfer& operator=(const FileTransfer&) = delete;

  // --- ActionTransfer: %R and %S (the action command made StartUpload's pause already)
  void SendFile(const ParsedAction& command, LineOrigin origin) override;
  void ReceiveFile(const ParsedAction& command, WriteRule rule) override;
  // A host's %R or %S whose file name the host-file rule refused: the host is told with the
  // abort record, so that its program does not wait for a transfer that never starts.
  void Refused(const ParsedAction& command) override;

  // The host's limits and record for the files a host's download makes (null: none).
  void SetHostWrites(HostWrites* writes) { writer_.SetHostWrites(writes); }

  // --- KeyTransfers: the local keys and the menu
  void SendFileToHost() override;
  void ReceiveFileFromHost() override;

  // --- state
  bool Transferring() const { return transferring_; }
  TransferEnd LastEnd() const { return lastEnd_; }
  const XferOptions& Options() const { return options_; }
  bool HostStarted() const { return hostStarted_; }
  std::int64_t Records() const { return records_; }
  std::int64_t Characters() const { return characters_; }
  int Naks() const { return naks_; }
  const TransferProgress& Progress() const { return progress_; }
  TransferProgress& Progress() { return progress_; }
  const TransferSetup& Setup() const { return setup_; }
  // The file the last download wrote its data under (the partial name after a failure).
  const std::string& LastDownloadName() const { return lastDownloadName_; }

  // --- the protocol's steps, for the tests of their edge cases
  // Sends one record (translated, doubled backslashes, hex, paced) and CR; the checksum.
  std::string SendRecord(const std::string& text, bool hex);
  // Reads one record from the host; false when the read failed (cancel, time-out, the line
  // closed), and then the transfer is off.
  bool ReadHostLine(std::size_t maxLength, std::string* line, std::string* raw);
  // Waits for the host's DLE, throwing away what comes before it; false on an abort.
  bool WaitXon();
  // Tells the host that the PC gives up: CR, (Xon: CR,) "!!" CR.
  void AbortTransfer();

 private:
  // The way into both directions: options, the start, the end.
  void Begin(const XferOptions& options, bool hostStarted);
  void Finish(TransferEnd end);
  void NotStarted(LineOrigin origin);
  // PrepareUpload and PrepareDownload after the files are settled.
  bool PrepareUpload(const std::string& pcFile);
  bool PrepareDownload(const std::string& pcFile, WriteRule rule);
  TransferEnd Upload();
  TransferEnd Download();
  // One record of an upload, with its attempts; false when the upload ends.
  bool UploadRecord(const std::string& record, bool hex);
  // One record of a download, checked and written: data, the end record, or a failure.
  enum class Received { Data, End, Failed };
  Received DownloadRecord();
  // The checksum exchange of a download's record; nullopt: read it again; false: failed.
  std::optional<bool> CheckRecord(const std::string& raw, int attempts);
  bool WriteRecord(const std::string& line, const std::string& raw);
  // Reads a host line into `into`, bracketed by DLE and DC1 in the local-key mode with Xon.
  bool ReadBracketed(std::size_t maxLength, RecordReader& into);
  // ReadHostLine into `into`.
  bool ReadRecord(std::size_t maxLength, RecordReader& into);
  // Takes what the line holds now into the record; true when it is complete. came: a byte
  // that is not dropped was taken.
  bool TakeWaiting(RecordReader& into, bool* came);
  // The line's events taken, and a wait while it holds more than kMaxInFlight; false when
  // the user cancelled meanwhile (the host told).
  bool RoomToSend();
  // Waits up to ms for the host to start sending.
  bool HostSendsWithin(int ms);
  void SendText(const std::string& text);
  // Everything the transfer sends goes through here, kept until kBatchBytes wait or the
  // transfer reads, waits or ends (SendNow), so that a stream of records goes out in large
  // pieces and in order.
  void Emit(std::span<const std::uint8_t> bytes);
  void Emit(std::uint8_t byte);
  void FlushPending();
  void SendNow();
  // The transfer ends with the message: the host ended it (Fail), or the PC gives up and
  // tells the host so (GiveUp).
  void Fail(const std::string& text);
  void GiveUp(const std::string& text);
  void ShowOptions(const std::string& pcFile);
  // The pump's pending messages run; true when the user cancelled or the session ends.
  bool Interrupted();
  // Interrupted: the message shown (not at the session's end) and the host told.
  bool Cancelled(const char* text);
  void Wait(int ms);
  std::uint8_t Sent(std::uint8_t byte) const;

  Pump& pump_;
  const Clock& clock_;
  TransferLine& line_;
  TransferSession& session_;
  const NationalTables& tables_;
  DownloadPrinter& printer_;
  const HostFileRule* hostFiles_;
  TransferSetup setup_;
  TransferProgress progress_;
  PcFileReader reader_;
  PcFileWriter writer_;
  RecordReader record_;  // a download's record
  RecordReader answer_;  // the checksum and answer lines
  std::string out_;      // a record as it is sent
  std::vector<std::uint8_t> pending_;  // sent, not yet handed to the line

  XferOptions options_;
  bool transferring_ = false;  // Transferring
  bool hostStarted_ = false;   // HostStarted
  bool xferHex_ = false;       // XferHex
  bool toPrinter_ = false;     // XferToPrinter
  bool blockMode_ = false;
  bool identityReceive_ = true;  // the receive table leaves every byte
  bool identitySend_ = true;     // the send table leaves every byte
  std::string startString_;    // StartString
  std::int64_t records_ = 0;
  std::int64_t characters_ = 0;
  int naks_ = 0;
  TransferEnd lastEnd_ = TransferEnd::NotStarted;
  std::string lastDownloadName_;
};

}  // namespace transfer
}  // namespace zel
