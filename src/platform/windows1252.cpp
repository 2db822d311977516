/*
 * Converts both ways between Windows-1252 bytes, Unicode code points and UTF-8. Both directions
 * share one table for 0x80..0x9F; the rest of the byte range has the same number in both sets.
 * Text to UTF-8 goes byte by byte through Windows1252ToUnicode and AppendUtf8, and the way back
 * through DecodeUtf8 and UnicodeToWindows1252. SystemFileName first tests whether a name already
 * is UTF-8, so that such a name is not encoded a second time.
 */
#include "platform/windows1252.h"

#include <array>

namespace zel {
namespace {

// 0x80..0x9F; 0 marks the five bytes Windows-1252 leaves undefined (shown as themselves).
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};


// Decodes one UTF-8 sequence at s[i]; malformed input yields U+FFFD and advances one byte.
char32_t DecodeUtf8(const std::string& s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  // The lead byte's high bits give the length; a stray continuation byte (0x80..0xBF) fits no
  // pattern and gets 0.
  int length = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || i + static_cast<std::size_t>(length) > s.size()) {
    ++i;
    return 0xFFFD;
  }
  // Keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. E2 82 AC starts
  // with 2, then gives 0x82 and at last 0x20AC.
  char32_t c = length == 1 ? b0 : b0 & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    c = (c << 6) | (b & 0x3F);
  }
  i += static_cast<std::size_t>(length);
  return c;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

char32_t Windows1252ToUnicode(std::uint8_t byte) {
  if (byte >= 0x80 && byte <= 0x9F) {
    const char32_t mapped = kHighControls[byte - 0x80];
    // An undefined byte keeps its number (0x81 becomes U+0081), which UnicodeToWindows1252 turns
    // back into the same byte.
    return mapped != 0 ? mapped : byte;
  }
  return byte;
}

int UnicodeToWindows1252(char32_t codePoint) {
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
    return static_cast<int>(codePoint);
  }
  for (int i = 0; i < 32; ++i) {
    const char32_t mapped = kHighControls[static_cast<std::size_t>(i)];
    // U+20AC matches slot 0 and gives 0x80. U+0081 matches the empty slot 1, but U+0080 finds its
    // slot taken and ends as -1.
    if (mapped == codePoint || (mapped == 0 && codePoint == static_cast<char32_t>(0x80 + i))) {
      return 0x80 + i;
    }
  }
  return -1;
}

std::string Windows1252ToUtf8(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char b : bytes) AppendUtf8(out, Windows1252ToUnicode(static_cast<std::uint8_t>(b)));
  return out;
}

namespace {

bool IsUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<std::uint8_t>(text[i]);
    const std::size_t length = lead < 0x80           ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xE  ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 0;
    // 0xC0 and 0xC1 could only start two-byte forms of ASCII characters. A lone 0xE9 at the end of
    // a name asks for three bytes and fails here, so the name is taken as Windows-1252.
    if (length == 0 || lead == 0xC0 || lead == 0xC1 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<std::uint8_t>(text[i + k]) >> 6) != 0x2) return false;
    }
    i += length;
  }
  return true;
}

}  // namespace

std::string SystemFileName(const std::string& name) {
  return IsUtf8(name) ? name : Windows1252ToUtf8(name);
}

std::string Utf8ToWindows1252(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    // DecodeUtf8 moves i on by at least one byte, so the loop ends on malformed text too; its
    // U+FFFD has no byte and comes out as '?'.
    const int byte = UnicodeToWindows1252(DecodeUtf8(utf8, i));
    out += static_cast<char>(byte < 0 ? '?' : byte);
  }
  return out;
}

}  // namespace zel
