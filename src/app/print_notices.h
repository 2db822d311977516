#pragma once

#include <string>

#include "emulation/status_line.h"
#include "print/printing.h"
#include "terminal/host_writes.h"

namespace zel {

// Printing's failures reach the user in the error window: lost print lines once for each
// run of them, with their number and why.
class StatusPrintNotices final : public PrintNotices {
 public:
  static constexpr int kShownMs = 3000;

  explicit StatusPrintNotices(StatusLine& status) : status_(status) {}
  void PrintingFailed(const std::string& text) override { status_.ShowErrorWindow(text, kShownMs); }

 private:
  StatusLine& status_;
};

// The host's writing stopped at its limits: told once, in the error window.
class StatusHostWriteNotices final : public HostWriteNotices {
 public:
  static constexpr int kShownMs = 3000;

  explicit StatusHostWriteNotices(StatusLine& status) : status_(status) {}
  void HostWritesStopped(const std::string& text) override {
    status_.ShowErrorWindow(text, kShownMs);
  }

 private:
  StatusLine& status_;
};

}  // namespace zel
