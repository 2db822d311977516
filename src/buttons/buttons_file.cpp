#include "buttons/buttons_file.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/windows1252.h"
#include "terminal/file_names.h"
#include "terminal/text_helpers.h"
#include "terminal/text_source.h"

namespace zel {
namespace {

constexpr std::size_t kCodeLength = 2;
constexpr Rgb kRgbMask = 0xFFFFFF;

// A colour read as a real number and rounded; the flag byte of a system colour value is
// dropped, and what is no colour at all reads as black.
Rgb ColourValue(const std::string& text) {
  const double value = std::round(TextToReal(text));
  if (!(value >= 0.0 && value <= 4294967295.0)) return 0;
  return static_cast<Rgb>(value) & kRgbMask;
}

std::string Value(const std::string& line, std::size_t length) {
  return Clipped(std::string_view(line).substr(kCodeLength), length);
}

}  // namespace

bool IsButtonsFileHeader(const std::string& line) {
  return line.compare(0, std::strlen(buttons_file::kHeader), buttons_file::kHeader) == 0;
}

CellRect StoredRows(const CellRect& rect, int terminalLines) {
  if (rect.top <= terminalLines) return rect;
  CellRect stored = rect;
  stored.top = rect.top - terminalLines + buttons_file::kRelativeBase;
  stored.bottom = rect.bottom - terminalLines + buttons_file::kRelativeBase;
  return stored;
}

std::optional<CellRect> ButtonPlacer::Accepted(const CellRect& asRead) const {
  const ButtonsFileGeometry& g = geometry_;
  const int leftmost = -g.leftMargin;
  const int rightmost = g.bufferColumns + g.rightMargin + 2;
  const int topmost = -g.topMargin;
  const int bottommost = g.bufferRows + g.bottomMargin + buttons_file::kRelativeBase;
  const CellRect& r = asRead;
  // Right has the bound of Left, and the rows once relative rows are turned back the bound of
  // the columns: a rectangle far outside would ask for a control thousands of cells large.
  const bool inReach = r.left >= leftmost && r.right >= leftmost && r.left <= rightmost &&
                       r.right <= rightmost && r.top >= topmost && r.bottom >= topmost &&
                       r.top <= bottommost && r.bottom <= bottommost;
  if (!inReach || r.right < r.left || r.bottom < r.top) return std::nullopt;
  CellRect placed = r;
  const int relativeFirst = buttons_file::kRelativeBase + 1;
  if (r.top >= relativeFirst && r.top <= g.bufferRows + buttons_file::kRelativeBase) {
    placed.top = r.top - buttons_file::kRelativeBase + g.terminalLines;
    placed.bottom = r.bottom - buttons_file::kRelativeBase + g.terminalLines;
  }
  if (placed.bottom > g.bufferRows + g.bottomMargin + 2) return std::nullopt;
  return placed;
}

CellRect ButtonPlacer::NextAutomatic() {
  CellRect next = automatic_;
  next.left = automatic_.right + 1;
  next.right = next.left + 2;
  next.bottom = next.top + 1;
  if (next.right > geometry_.bufferColumns) {
    next.left = 1;
    next.right = 3;
    next.top = automatic_.bottom + 1;
    next.bottom = next.top + 1;
  }
  automatic_ = next;
  return next;
}

CellRect ButtonPlacer::Place(const CellRect& asRead) {
  if (const std::optional<CellRect> placed = Accepted(asRead)) return *placed;
  return NextAutomatic();
}

void ButtonsFileReader::Read(const std::string& line) {
  if (line.size() < kCodeLength) return;
  const std::string codeText = line.substr(0, kCodeLength);
  const int code = AllDigits(codeText) ? TextToNumber(codeText) : -1;
  const std::string text = line.substr(kCodeLength);
  switch (code) {
    case 1:
      fields_ = ButtonDef{};
      fields_.text = Value(line, ButtonDef::kMaxText);
      current_ = false;
      break;
    case 2: fields_.group = Value(line, ButtonDef::kMaxGroup); break;
    case 3: fields_.rect.left = TextToNumber(text); break;
    case 4: fields_.rect.right = TextToNumber(text); break;
    case 5: fields_.rect.top = TextToNumber(text); break;
    case 6: fields_.rect.bottom = TextToNumber(text); break;
    case 7: fields_.flags = TextToWord(text); break;
    case 8: fields_.colour = ColourValue(text); break;
    case 9: fields_.altKey = text.empty() ? '\0' : text[0]; break;
    case 10: fields_.pictureName = Value(line, ButtonDef::kMaxPictureName); break;
    case 90: {
      current_ = buttons_.size() < buttons_file::kMaxButtons;
      if (!current_) break;
      ButtonDef made = fields_;
      made.rect = placer_.Place(fields_.rect);
      made.flags = CreationFlags(fields_.flags);
      made.script.clear();
      buttons_.push_back(std::move(made));
      break;
    }
    case 91:
      if (current_ && buttons_.back().script.size() < buttons_file::kMaxScriptLines) {
        buttons_.back().script.push_back(Value(line, ButtonDef::kMaxLine));
      }
      break;
    default: break;
  }
}

std::optional<std::vector<ButtonDef>> ParseButtonsFile(const std::vector<std::string>& lines,
                                                       const ButtonsFileGeometry& geometry) {
  if (lines.empty() || !IsButtonsFileHeader(lines.front())) return std::nullopt;
  ButtonsFileReader reader(geometry);
  for (std::size_t i = 1; i < lines.size(); ++i) reader.Read(lines[i]);
  return reader.TakeButtons();
}

std::optional<std::vector<ButtonDef>> ReadButtonsFromFile(const std::string& name,
                                                          const ButtonsFileGeometry& geometry) {
  std::error_code error;
  const std::filesystem::file_status status =
      std::filesystem::status(SystemFileName(NativeFileName(name)), error);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    return std::nullopt;
  }
  TextSource file;
  if (OpenTextSource(name, file) != 0) return std::nullopt;
  if (!IsButtonsFileHeader(ReadLine(file))) {
    CloseTextSource(file);
    return std::nullopt;
  }
  ButtonsFileReader reader(geometry);
  for (std::string line = ReadLine(file); !(line.empty() && file.AtEnd()); line = ReadLine(file)) {
    reader.Read(line);
  }
  CloseTextSource(file);
  return reader.TakeButtons();
}

std::vector<std::string> FormatButtonsFile(const std::vector<ButtonDef>& buttons,
                                           int terminalLines) {
  std::vector<std::string> lines{buttons_file::kHeader};
  for (const ButtonDef& button : buttons) {
    const CellRect stored = StoredRows(button.rect, terminalLines);
    lines.push_back("01" + button.text);
    lines.push_back("02" + button.group);
    lines.push_back("03" + NumberToText(stored.left));
    lines.push_back("04" + NumberToText(stored.right));
    lines.push_back("05" + NumberToText(stored.top));
    lines.push_back("06" + NumberToText(stored.bottom));
    lines.push_back("07" + WordToText(button.flags));
    lines.push_back("08" + NumberToText(button.colour & kRgbMask));
    if (button.altKey != 0) lines.push_back(std::string("09") + button.altKey);
    // The picture of an icon face too: written for bitmaps alone, an icon would come back as
    // the default one.
    if ((button.flags & (button_flags::kBitmapFace | button_flags::kIconFace)) != 0) {
      lines.push_back("10" + button.pictureName);
    }
    lines.push_back("90");
    for (const std::string& line : button.script) lines.push_back("91" + line);
    lines.push_back("99");
  }
  return lines;
}

}  // namespace zel
