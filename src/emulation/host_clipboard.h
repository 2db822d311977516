#pragma once

#include <string_view>

#include "emulation/xterm_parser.h"

namespace zel {

class Clipboard;

// What the xterm's host reaches above the emulation: the clipboard, which a host may fill
// (OSC 52) only while the user allows a host the clipboard (allowed: the "HOSTCLIPBOARD"
// setting, off unless the user's settings turn it on); no host ever reads it.
class HostClipboard final : public XtermLinks {
 public:
  HostClipboard(Clipboard& clipboard, const bool& allowed)
      : clipboard_(clipboard), allowed_(allowed) {}

  // The text as the clipboard keeps it: Windows-1252 ('?' where it has no byte), CR LF line
  // ends.
  void WriteClipboard(std::string_view utf8) override;

 private:
  Clipboard& clipboard_;
  const bool& allowed_;
};

}  // namespace zel
