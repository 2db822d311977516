#include "transfer/progress_window.h"

#include <algorithm>

#include "platform/clock.h"
#include "terminal/dialog_runner.h"

namespace zel::transfer {
namespace {

std::string TwoDigits(std::int64_t value) {
  return (value < 10 ? "0" : "") + std::to_string(value);
}

}  // namespace

std::string RateText(std::int64_t bytes, std::int64_t elapsedMs) {
  if (elapsedMs <= 0 || bytes <= 0) return "0";
  return std::to_string(bytes * 1000 / elapsedMs);
}

std::string TimeLeftText(std::int64_t done, std::int64_t total, std::int64_t elapsedMs) {
  if (done <= 0 || elapsedMs <= 0) return "?";
  const std::int64_t left = std::max<std::int64_t>(total - done, 0);
  // Rounded up: a transfer with a moment to go does not say 0:00.
  const std::int64_t seconds = (left * elapsedMs + done * 1000 - 1) / (done * 1000);
  const std::int64_t hours = seconds / 3600;
  const std::int64_t minutes = seconds / 60 % 60;
  if (hours > 0) return std::to_string(hours) + ":" + TwoDigits(minutes) + ":" +
                        TwoDigits(seconds % 60);
  return std::to_string(minutes) + ":" + TwoDigits(seconds % 60);
}

TransferProgress::TransferProgress(ModelessForms* forms, const Clock& clock)
    : forms_(forms), clock_(clock) {}

TransferProgress::~TransferProgress() = default;

void TransferProgress::Show() {
  Close();
  texts_.clear();
  cancelRequested_ = false;
  shown_ = true;
  startedAt_ = clock_.NowMs();
  lastShown_.reset();
  toTransfer_.reset();
  if (forms_ == nullptr) return;
  ModelessFormRequest request;
  request.layout = FindDialogTemplate(kFormName);
  request.stayOnTop = true;
  request.placement = kPlaceCentred;
  form_ = forms_->OpenForm(request, *this);
}

void TransferProgress::Close() {
  form_.reset();
  shown_ = false;
}

void TransferProgress::Set(int control, const std::string& text) {
  if (!shown_) return;
  std::string& kept = texts_[control];
  if (kept == text) return;
  kept = text;
  if (form_ != nullptr) form_->SetText(control, text);
}

void TransferProgress::SetToTransfer(const std::string& text, std::optional<std::int64_t> bytes) {
  toTransfer_ = bytes;
  Set(kToTransfer, text);
}

void TransferProgress::SetAction(const std::string& text) {
  Set(kAction, text.substr(0, kMaxAction));
}

void TransferProgress::ShowCounters(std::int64_t records, std::int64_t characters,
                                    std::int64_t done, bool now) {
  if (!shown_) return;
  const std::int64_t at = clock_.NowMs();
  if (!now && lastShown_ && at - *lastShown_ < kUpdateMs) return;
  lastShown_ = at;
  const std::int64_t elapsed = at - startedAt_;
  Set(kRecords, std::to_string(records));
  Set(kCharacters, std::to_string(characters));
  Set(kRate, RateText(characters, elapsed));
  if (toTransfer_) Set(kTimeLeft, TimeLeftText(done, *toTransfer_, elapsed));
}

std::string TransferProgress::Text(int control) const {
  const auto found = texts_.find(control);
  return found == texts_.end() ? std::string() : found->second;
}

void TransferProgress::FormCommand(int control) {
  if (control == kCancel) cancelRequested_ = true;
}

}  // namespace zel::transfer
