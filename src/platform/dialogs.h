#pragma once

#include <string>

namespace zel {

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No };

struct MessageBoxRequest {
  std::string caption;  // Windows-1252
  std::string text;     // Windows-1252
  MessageButtons buttons = MessageButtons::Ok;
  // What an unattended run answers. A question that guards an action defaults to No/Cancel.
  MessageAnswer unattendedAnswer = MessageAnswer::Ok;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual MessageAnswer ShowMessageBox(const MessageBoxRequest& request) = 0;
};

}  // namespace zel
