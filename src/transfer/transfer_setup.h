#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "transfer/control_file.h"

namespace zel {

class DialogRunner;
class Files;
struct TransferOptions;

namespace transfer {

class TransferSession;

// XferOptions: the transfer's option letters, all off at the start of every action command.
struct XferOptions {
  bool ack = false;      // A: every data record is followed by a checksum exchange
  bool fast = false;     // F: the pauses are left out
  bool block = false;    // B: records of fixed length
  bool save = false;     // S: upload in block mode with 80-byte records, in hex
  bool restore = false;  // R: download in block mode, in hex
  bool xon = false;      // X: the DLE handshake
  bool dbsl = false;     // D: upload: every backslash is sent twice
  bool noName = false;   // N: the file name is not shown again with the options
  bool hex = false;      // H: hex mode

  // The letters of an action command.
  static XferOptions From(const TransferOptions& letters);
  // What the progress window shows, "Ack Xon " and so on.
  std::string Text() const;
};

// What settling a transfer gave: the PC file, the host file, and the start string that asks
// the host's program to start its half (empty when the host started the transfer itself).
struct SettledTransfer {
  std::string pcFile;    // XferFileName
  std::string hostFile;  // XferHostName, at most 80 characters
  std::string startString;
};

// Which PC file and which host file take part in a transfer: the name the action command
// gave, a dialog, or the next entry of the control file in use; and the start string.
//
// A name from a dialog is kept whole: the folder the dialog shows with the file name in it
// is a full path, which a cut would turn into another file's name.
class TransferSetup {
 public:
  static constexpr std::size_t kMaxHostName = 80;
  static constexpr int kShownMs = 1000;

  TransferSetup(DialogRunner& dialogs, const Files& files, TransferSession& session);

  // PrepareUpload up to the opening of the file. `pcFile` is the command's name (empty, or
  // a pattern with "*" that the dialog lists). nullopt: no transfer now (none named, the
  // dialog cancelled, a control file opened or ended).
  std::optional<SettledTransfer> SettleUpload(const std::string& pcFile,
                                              const XferOptions& options);
  // PrepareDownload up to the creation of the file. The control file's third word and the
  // dialog's box "Hex transfer" set options.hex.
  std::optional<SettledTransfer> SettleDownload(const std::string& pcFile, XferOptions& options);

  bool ControlFileActive() const { return control_.Active(); }

  // ESC "%S" [X] [A] " " host CR (an upload), ESC "%RT" [X] [A] [H] " " host CR (a download).
  static std::string UploadStartString(const std::string& host, const XferOptions& options);
  static std::string DownloadStartString(const std::string& host, const XferOptions& options);

 private:
  // A PC file name beginning with "<" names a control file: opened, and no transfer now.
  bool TakeControlFileName(const std::string& edit);
  // The dialog's folder and the name in it (a name with its own folder stays as it is).
  std::string InFolder(const std::string& name) const;

  DialogRunner& dialogs_;
  const Files& files_;
  TransferSession& session_;
  ControlFile control_;
};

}  // namespace transfer
}  // namespace zel
