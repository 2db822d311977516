#include "transfer/transfer_setup.h"

#include "script/action_commands.h"
#include "terminal/dialog_runner.h"
#include "terminal/file_names.h"
#include "transfer/transfer_links.h"

namespace zel::transfer {
namespace {

// The dialogs' controls.
constexpr int kOk = 1;
constexpr int kPcFileEdit = 201;
constexpr int kHostFileEdit = 202;
constexpr int kFolderText = 502;
constexpr int kFileList = 301;
constexpr int kHexBox = 101;
constexpr const char* kControlFileFailed = "Cannot open control file : ";

bool IsYes(const std::string& word) { return !word.empty() && (word[0] == 'Y' || word[0] == 'y'); }

}  // namespace

XferOptions XferOptions::From(const TransferOptions& letters) {
  XferOptions options;
  options.ack = letters.ack != ' ';
  options.fast = letters.fast;
  options.block = letters.block != ' ';
  options.save = letters.save != ' ';
  options.restore = letters.restore != ' ';
  options.xon = letters.xon != ' ';
  options.dbsl = letters.dbsl != ' ';
  options.noName = letters.noName != ' ';
  options.hex = letters.hex != ' ';
  return options;
}

std::string XferOptions::Text() const {
  std::string text;
  if (ack) text += "Ack ";
  if (xon) text += "Xon ";
  if (fast) text += "Fast ";
  if (block) text += "Block ";
  if (save) text += "Save ";
  if (restore) text += "Restore ";
  if (hex) text += "Hex ";
  if (dbsl) text += "Dbsl ";
  return text;
}

TransferSetup::TransferSetup(DialogRunner& dialogs, const Files& files, TransferSession& session)
    : dialogs_(dialogs), files_(files), session_(session) {}

std::string TransferSetup::UploadStartString(const std::string& host, const XferOptions& options) {
  std::string text = "\x1B%S";
  if (options.xon) text += 'X';
  if (options.ack) text += 'A';
  return text + " " + host + "\r";
}

std::string TransferSetup::DownloadStartString(const std::string& host,
                                               const XferOptions& options) {
  std::string text = "\x1B%RT";
  if (options.xon) text += 'X';
  if (options.ack) text += 'A';
  if (options.hex) text += 'H';
  return text + " " + host + "\r";
}

bool TransferSetup::TakeControlFileName(const std::string& edit) {
  if (edit.empty() || edit[0] != '<') return false;
  const std::string name = edit.substr(1);
  if (!control_.Open(name)) session_.ShowErrorWindow(kControlFileFailed + name, kShownMs);
  return true;
}

std::string TransferSetup::InFolder(const std::string& name) const {
  const std::string native = NativeFileName(name);
  if (native.empty() || native.find('/') != std::string::npos) return native;
  return NativeFileName(dialogs_.GetItemText(kFolderText)) + "/" + native;
}

std::optional<SettledTransfer> TransferSetup::SettleUpload(const std::string& pcFile,
                                                           const XferOptions& options) {
  SettledTransfer settled;
  if (!pcFile.empty() && pcFile.find('*') == std::string::npos) {
    settled.pcFile = pcFile;  // the host named the file: no start string
    return settled;
  }
  if (control_.Active()) {
    if (!control_.NextEntry(true, &settled.pcFile)) return std::nullopt;
    session_.WriteOnScreen(settled.pcFile);
    control_.NextEntry(false, &settled.hostFile);
  } else {
    const bool pattern = !pcFile.empty();
    dialogs_.ClearDialogState();
    dialogs_.PresetItemText(kFolderText, FullPath(files_, "."));
    dialogs_.PresetItemText(kPcFileEdit, "");
    if (!pattern) dialogs_.PresetItemText(kHostFileEdit, "");
    dialogs_.PresetDirList(kFileList, kFolderText, kPcFileEdit,
                           pattern ? NativeFileName(pcFile) : "*.*");
    if (dialogs_.RunDialog(pattern ? "XFER_PCFILE" : "XFER_PCTOHOST", kOk, kOk) != kOk) {
      return std::nullopt;
    }
    const std::string edit = dialogs_.GetItemText(kPcFileEdit);
    if (TakeControlFileName(edit) || edit.empty()) return std::nullopt;
    settled.pcFile = InFolder(edit);
    // The host asked for files of its pattern: it waits for the file chosen, with no name.
    if (pattern) return settled;
    settled.hostFile = dialogs_.GetItemText(kHostFileEdit).substr(0, kMaxHostName);
  }
  if (settled.hostFile.empty()) return std::nullopt;
  settled.startString = UploadStartString(settled.hostFile, options);
  return settled;
}

std::optional<SettledTransfer> TransferSetup::SettleDownload(const std::string& pcFile,
                                                             XferOptions& options) {
  SettledTransfer settled;
  if (!pcFile.empty()) {
    settled.pcFile = pcFile;
    return settled;
  }
  if (control_.Active()) {
    if (!control_.NextEntry(true, &settled.pcFile) || settled.pcFile.empty()) {
      return std::nullopt;
    }
    control_.NextEntry(false, &settled.hostFile);
    std::string hex;
    control_.NextEntry(false, &hex);
    options.hex = IsYes(hex);
  } else {
    dialogs_.ClearDialogState();
    dialogs_.PresetItemText(kPcFileEdit, "");
    dialogs_.PresetItemText(kHostFileEdit, "");
    dialogs_.PresetCheck(kHexBox, false);
    if (dialogs_.RunDialog("XFER_HOSTTOPC", kOk, kOk) != kOk) return std::nullopt;
    const std::string edit = dialogs_.GetItemText(kPcFileEdit);
    if (TakeControlFileName(edit)) return std::nullopt;
    settled.pcFile = NativeFileName(edit);
    settled.hostFile = dialogs_.GetItemText(kHostFileEdit).substr(0, kMaxHostName);
    if (!settled.hostFile.empty()) options.hex = dialogs_.GetCheck(kHexBox);
  }
  if (settled.hostFile.empty() || settled.pcFile.empty()) return std::nullopt;
  settled.startString = DownloadStartString(settled.hostFile, options);
  return settled;
}

}  // namespace zel::transfer
