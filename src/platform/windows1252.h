#pragma once

#include <cstdint>
#include <string>

namespace zel {

// Cell bytes and the core's texts are Windows-1252; these convert where text meets the
// toolkit (drawing, clipboard, dialogs, key events).
char32_t Windows1252ToUnicode(std::uint8_t byte);
// The byte for a Unicode code point, or -1 when Windows-1252 has none.
int UnicodeToWindows1252(char32_t codePoint);

std::string Windows1252ToUtf8(const std::string& bytes);
// Code points without a Windows-1252 byte become '?'.
std::string Utf8ToWindows1252(const std::string& utf8);

}  // namespace zel
