#pragma once

#include <optional>
#include <string>

#include "platform/clipboard.h"

namespace zel {

// The system clipboard and, where the desktop has one, its selection (X11's PRIMARY), as
// plain text. The core's side is Windows-1252 with CR LF line ends, the desktop's Unicode with
// LF line ends, as other programs write and expect them; characters without a Windows-1252
// byte read as '?'.
class QtClipboard final : public Clipboard {
 public:
  std::optional<std::string> ReadText() override;
  bool WriteText(const std::string& text) override;
  bool Clear() override;
  std::optional<std::string> ReadSelectionText() override;
  bool WriteSelectionText(const std::string& text) override;
  std::optional<std::string> ReadUtf8Text() override;
  bool WriteUtf8Text(const std::string& utf8) override;
  bool WriteUtf8SelectionText(const std::string& utf8) override;
};

// The line-end conversions at this boundary: CR LF becomes LF on the way out; a lone LF
// becomes CR LF on the way in. Lone CRs pass both ways.
std::string WithDesktopLineEnds(const std::string& text);
std::string WithCoreLineEnds(const std::string& text);

}  // namespace zel
