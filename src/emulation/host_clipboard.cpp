#include "emulation/host_clipboard.h"

#include <string>

#include "platform/clipboard.h"
#include "platform/windows1252.h"

namespace zel {

void HostClipboard::WriteClipboard(std::string_view utf8) {
  if (!allowed_) return;
  const std::string bytes = Utf8ToWindows1252(std::string(utf8));
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) text += '\r';
    text += bytes[i];
  }
  clipboard_.WriteText(text);
}

}  // namespace zel
