// Reads arbitrary bytes as a buttons file: no input may crash or hang the reader, every
// button keeps to its limits and lies within the window's reach, and writing what was read
// and reading that back gives the same buttons (reading and writing reach a fixed point).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "buttons/buttons_file.h"

namespace {

std::string ScratchFile() {
  std::string pattern = "/tmp/zel-fuzz-buttons-XXXXXX";
  const int fd = ::mkstemp(pattern.data());
  if (fd >= 0) ::close(fd);
  return pattern;
}

const std::string& InputFile() {
  static const std::string path = ScratchFile();
  return path;
}

constexpr zel::ButtonsFileGeometry kGeometry{24, 80, 31, 2, 0, 1, 0};

void CheckLimits(const std::vector<zel::ButtonDef>& buttons) {
  if (buttons.size() > zel::buttons_file::kMaxButtons) std::abort();
  for (const zel::ButtonDef& b : buttons) {
    if (b.text.size() > zel::ButtonDef::kMaxText) std::abort();
    if (b.pictureName.size() > zel::ButtonDef::kMaxPictureName) std::abort();
    if (b.script.size() > zel::buttons_file::kMaxScriptLines) std::abort();
    for (const std::string& line : b.script) {
      if (line.size() > zel::ButtonDef::kMaxLine) std::abort();
    }
    // Within the window's reach: no control larger than the buffer and its margins.
    const zel::CellRect& r = b.rect;
    if (r.right < r.left || r.bottom < r.top) std::abort();
    if (r.left < -kGeometry.leftMargin || r.right > kGeometry.bufferColumns + 3) std::abort();
    if (r.top < -kGeometry.topMargin || r.bottom > kGeometry.bufferRows + 2) std::abort();
    if (b.colour > 0xFFFFFF) std::abort();
  }
}

bool Same(const std::vector<zel::ButtonDef>& a, const std::vector<zel::ButtonDef>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const zel::ButtonDef& x = a[i];
    const zel::ButtonDef& y = b[i];
    const bool picture =
        (x.flags & (zel::button_flags::kBitmapFace | zel::button_flags::kIconFace)) != 0;
    if (x.text != y.text || x.rect != y.rect || x.flags != y.flags || x.colour != y.colour ||
        x.altKey != y.altKey || x.script != y.script || x.group != y.group ||
        x.fromHost != y.fromHost || (picture && x.pictureName != y.pictureName)) {
      return false;
    }
  }
  return true;
}

// The lines of a text as the reader of the file gets them: every line end ends a line, empty
// lines are skipped and leading blanks and tabs dropped.
std::vector<std::string> AsRead(const std::vector<std::string>& lines) {
  std::vector<std::string> read;
  for (const std::string& line : lines) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start != std::string::npos) read.push_back(line.substr(start));
  }
  return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::FILE* file = std::fopen(InputFile().c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);

  const std::optional<std::vector<zel::ButtonDef>> first =
      zel::ReadButtonsFromFile(InputFile(), kGeometry);
  if (!first) return 0;
  CheckLimits(*first);
  // Written and read again (as its file would be read), the same buttons come back.
  const std::vector<std::string> written =
      zel::FormatButtonsFile(*first, kGeometry.terminalLines);
  const std::optional<std::vector<zel::ButtonDef>> second =
      zel::ParseButtonsFile(AsRead(written), kGeometry);
  if (!second || !Same(*first, *second)) std::abort();
  return 0;
}
