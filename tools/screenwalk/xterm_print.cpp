#include "xterm_print.h"

#include <string>

namespace zel::screenwalk {

namespace {

// The renditions an SGR parameter list leaves, starting from `current`.
std::uint8_t ApplySgr(std::string_view params, std::uint8_t current) {
  if (params.empty()) return 0;
  std::size_t start = 0;
  while (start <= params.size()) {
    const std::size_t end = std::min(params.find(';', start), params.size());
    // xterm also writes its colours, as 3N and 4N (N -1 for the default colour).
    const std::string_view token = params.substr(start, end - start);
    if (token == "0") current = 0;
    if (token == "1") current |= kBold;
    if (token == "4") current |= kUnderline;
    if (token == "5") current |= kBlink;
    if (token == "7") current |= kReverse;
    start = end + 1;
  }
  return current;
}

LineSize SizeOf(char c) {
  switch (c) {
    case '3': return LineSize::DoubleTop;
    case '4': return LineSize::DoubleBottom;
    case '6': return LineSize::DoubleWidth;
    default: return LineSize::Single;
  }
}

}  // namespace

std::vector<ScreenRow> ParseXtermPrint(std::string_view bytes) {
  std::vector<ScreenRow> rows(1);
  std::uint8_t rendition = 0;
  const std::u32string text = FromUtf8(bytes);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    ScreenRow& row = rows.back();
    if (c == 0x1B && i + 2 < text.size() && text[i + 1] == U'#') {
      row.size = SizeOf(static_cast<char>(text[i + 2]));
      i += 2;
    } else if (c == 0x1B && i + 1 < text.size() && text[i + 1] == U'[') {
      std::string params;
      std::size_t j = i + 2;
      for (; j < text.size() &&
             (text[j] == U';' || text[j] == U'-' || (text[j] >= U'0' && text[j] <= U'9'));
           ++j) {
        params += static_cast<char>(text[j]);
      }
      if (j < text.size() && text[j] == U'm') rendition = ApplySgr(params, rendition);
      i = j;
    } else if (c == U'\n') {
      rows.emplace_back();
      rendition = 0;
    } else if (c == U'\r') {
      continue;
    } else {
      // xterm keeps the pound sign of the UK set as the control code 0x1E.
      row.text += c == 0x1E ? U'\u00A3' : c;
      row.renditions.push_back(rendition);
      // Each cell with a rendition comes with its own SGR; a cell without one has none.
      rendition = 0;
    }
  }
  if (rows.back().text.empty()) rows.pop_back();
  return rows;
}

}  // namespace zel::screenwalk
