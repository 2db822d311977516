#pragma once

#include <optional>
#include <string>

namespace zel {

// The system clipboard as plain text. Text is Windows-1252 on this side of the interface.
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // nullopt when the clipboard cannot be opened; an empty string when it holds no text.
  virtual std::optional<std::string> ReadText() = 0;
  virtual bool WriteText(const std::string& text) = 0;
  virtual bool Clear() = 0;
};

}  // namespace zel
