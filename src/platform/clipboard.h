#pragma once

#include <optional>
#include <string>

#include "platform/windows1252.h"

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
  // The same with UTF-8 text (of Unicode cells, CR LF line ends); by default as Windows-1252.
  virtual std::optional<std::string> ReadUtf8Text() {
    std::optional<std::string> text = ReadText();
    if (text) *text = Windows1252ToUtf8(*text);
    return text;
  }
  virtual bool WriteUtf8Text(const std::string& utf8) { return WriteText(Utf8ToWindows1252(utf8)); }
  virtual bool WriteUtf8SelectionText(const std::string& utf8) {
    return WriteSelectionText(Utf8ToWindows1252(utf8));
  }
};

}  // namespace zel
