#pragma once

#include <cstdint>
#include <string>

namespace zel {

// Cell bytes and the core's texts are Windows-1252; these convert where text meets the
// toolkit (drawing, clipboard, dialogs, key events).
char32_t Windows1252ToUnicode(std::uint8_t byte);
// The byte for a Unicode code point, or -1 when Windows-1252 has none.
int UnicodeToWindows1252(char32_t codePoint);

// Appends the UTF-8 encoding of one code point.
void AppendUtf8(std::string& out, char32_t c);

std::string Windows1252ToUtf8(const std::string& bytes);
// A file name as the file system takes it: a name that already is UTF-8 (plain ASCII, or
// given so on the command line) unchanged, any other as Windows-1252 text in UTF-8. Applying
// it twice changes nothing more.
std::string SystemFileName(const std::string& name);
// Code points without a Windows-1252 byte become '?'.
std::string Utf8ToWindows1252(const std::string& utf8);

}  // namespace zel
