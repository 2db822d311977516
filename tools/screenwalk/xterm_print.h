#pragma once
// xterm's print-immediate file (printModeImmediate 1): one line per screen line, each started
// by the line's size (ESC # 3/4/5/6), its text in UTF-8, ended by CR LF. Each cell that has a
// rendition is preceded by its own SGR sequence; a cell without one follows none (not even a
// reset), so a rendition holds for one cell.

#include <string_view>
#include <vector>

#include "screen_record.h"

namespace zel::screenwalk {

std::vector<ScreenRow> ParseXtermPrint(std::string_view bytes);

}  // namespace zel::screenwalk
