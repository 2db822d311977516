#pragma once

#include <optional>
#include <string>

#include "platform/clipboard.h"

namespace zel {

// The system clipboard as plain text. The core's side is Windows-1252, the toolkit's side
// Unicode; characters without a Windows-1252 byte read as '?'. Line ends pass unchanged.
class QtClipboard final : public Clipboard {
 public:
  std::optional<std::string> ReadText() override;
  bool WriteText(const std::string& text) override;
  bool Clear() override;
};

}  // namespace zel
