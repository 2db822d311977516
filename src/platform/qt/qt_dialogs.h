#pragma once

#include "platform/dialogs.h"

namespace zel {

class QtWindowSystem;

// Message boxes as Qt message boxes over the terminal window. In a headless run nothing is
// shown: the message goes to stderr as "<caption>: <text>" and the unattended answer is
// returned.
class QtDialogs final : public Dialogs {
 public:
  // windows, when given, supplies the terminal window as the parent of the boxes.
  explicit QtDialogs(bool headless, const QtWindowSystem* windows = nullptr);

  MessageAnswer ShowMessageBox(const MessageBoxRequest& request) override;

 private:
  const bool headless_;
  const QtWindowSystem* const windows_;
};

}  // namespace zel
