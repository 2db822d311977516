#pragma once

#include <optional>
#include <string>

namespace zel {

// The system clipboard as plain text, and the desktop's selection where it has one (X11's
// PRIMARY: the text last selected in any program, pasted with the middle button). Text is
// Windows-1252 with CR LF line ends on this side of the interface.
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // nullopt when the clipboard cannot be opened; an empty string when it holds no text.
  virtual std::optional<std::string> ReadText() = 0;
  virtual bool WriteText(const std::string& text) = 0;
  virtual bool Clear() = 0;
  // nullopt where the desktop has no selection; an empty string when it holds no text.
  virtual std::optional<std::string> ReadSelectionText() { return std::nullopt; }
  // False where the desktop has no selection.
  virtual bool WriteSelectionText(const std::string& /*text*/) { return false; }
};

}  // namespace zel
