#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/modeless_forms.h"

namespace zel {

class Clock;

namespace transfer {

// The progress window "File transfer in progress": a modeless form over this model, which
// keeps its fields (they change only while the window is shown), the window's two flags
// (XferWindowShown, XferCancelRequested), and how often the counters are shown. Cancel, or
// the window's close box, asks the transfer to stop; the transfer looks after it has run the
// window's messages. Where no form can be shown, the model works all the same.
class TransferProgress final : public ModelessFormEvents {
 public:
  // The controls of the form "XFER_PROGRESS".
  static constexpr int kFileName = 101;
  static constexpr int kRecords = 102;
  static constexpr int kCharacters = 103;
  static constexpr int kToTransfer = 104;
  static constexpr int kAction = 105;
  static constexpr int kOptions = 106;
  static constexpr int kRate = 107;
  static constexpr int kTimeLeft = 108;
  static constexpr int kCancel = 2;
  static constexpr const char* kFormName = "XFER_PROGRESS";
  static constexpr std::size_t kMaxAction = 20;
  // The counters are shown at most this often.
  static constexpr int kUpdateMs = 400;

  TransferProgress(ModelessForms* forms, const Clock& clock);
  ~TransferProgress() override;
  TransferProgress(const TransferProgress&) = delete;
  TransferProgress& operator=(const TransferProgress&) = delete;

  // Shows the window (on top, centred on the screen) with every field cleared, the cancel
  // request forgotten, and the counting started.
  void Show();
  void Close();
  bool Shown() const { return shown_; }
  // XferCancelRequested, while the window is shown.
  bool CancelRequested() const { return shown_ && cancelRequested_; }

  void SetFileName(const std::string& name) { Set(kFileName, name); }
  // "to be transferred": the size of an upload's file, "?" for a download. bytes: the size
  // that the time left is reckoned against (none for a download).
  void SetToTransfer(const std::string& text, std::optional<std::int64_t> bytes);
  void SetOptions(const std::string& text) { Set(kOptions, text); }
  // "current action", cut to 20 characters.
  void SetAction(const std::string& text);
  // After a record: the record and character counters, the bytes per second and (with a size
  // to transfer) the time left, at most every 400 ms unless `now` is set. done: the bytes of
  // the file handled so far, for the time left.
  void ShowCounters(std::int64_t records, std::int64_t characters, std::int64_t done,
                    bool now = false);

  // What a field shows now ("" for one never set).
  std::string Text(int control) const;

  // ModelessFormEvents
  void FormCommand(int control) override;
  void FormCloseRequested() override { cancelRequested_ = true; }

 private:
  void Set(int control, const std::string& text);

  ModelessForms* forms_;
  const Clock& clock_;
  std::unique_ptr<ModelessForm> form_;
  std::map<int, std::string> texts_;
  bool shown_ = false;
  bool cancelRequested_ = false;
  std::int64_t startedAt_ = 0;
  std::optional<std::int64_t> lastShown_;
  std::optional<std::int64_t> toTransfer_;
};

// "1234" bytes per second as the window shows them, and the time left as "1:05" or
// "2:03:07"; both pure, for the window and its tests.
std::string RateText(std::int64_t bytes, std::int64_t elapsedMs);
std::string TimeLeftText(std::int64_t done, std::int64_t total, std::int64_t elapsedMs);

}  // namespace transfer
}  // namespace zel
