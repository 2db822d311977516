// Random host print lines through printing, to the system printer (the fake one) and to the
// file target: no input may crash it; the file gets every byte it was given (one for one,
// the printer table applied outside escape sequences), and the printer's text stays on its
// pages, cut at their right edge.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/program_object.h"
#include "support/fake_platform.h"

namespace {

// Print.fil in a scratch working folder of its own (the print file is taken relative to the
// working folder, as the host's files are).
const std::string& ScratchFile() {
  static const std::string path = [] {
    std::string pattern = "/tmp/zel-fuzz-print-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr || ::chdir(pattern.c_str()) != 0) std::abort();
    const std::string file = pattern + "/" + zel::Printing::kPrintFileName;
    std::FILE* made = std::fopen(file.c_str(), "wb");
    if (made != nullptr) std::fclose(made);
    return file;
  }();
  return path;
}

constexpr std::string_view kReset = "\x1b" "E" "\x1b" "&l0L";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  zel::test::FakePlatform fake;
  zel::Program program(fake.platform, {});
  zel::Printing& printing = program.printing;
  const std::uint8_t options = data[0];
  printing.printToFile = (options & 1) != 0;
  printing.printerAlwaysOn = (options & 2) != 0;
  if ((options & 4) != 0) program.tables.LoadNationalTable("7bit_Swedish_to_HP_Roman8", false, false);
  printing.SetPrinterFont(options >> 4);
  std::filesystem::resize_file(ScratchFile(), 0);

  // Lines apart at 0xFF.
  std::vector<std::string_view> lines;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::size_t start = 0;
  for (std::size_t i = 0; i <= rest.size(); ++i) {
    if (i == rest.size() || static_cast<std::uint8_t>(rest[i]) == 0xFF) {
      lines.push_back(rest.substr(start, i - start));
      start = i + 1;
    }
  }
  std::uintmax_t given = 0;
  for (const std::string_view line : lines) {
    const bool dropped = !printing.printerAlwaysOn && !printing.JobOpen() && line == kReset;
    if (!dropped) given += line.size();
    printing.PrintLine(line);
    if (!printing.printToFile && printing.JobOpen()) {
      const zel::PrinterPage& page = printing.Page();
      if (page.Line() > page.LinesPerPage() || page.Column() < 0) std::abort();
    }
  }
  printing.EndPrintJob();
  if (printing.LinesLost() != 0 || !fake.dialogs.notices.empty()) std::abort();
  if (printing.printToFile) {
    if (std::filesystem::file_size(ScratchFile()) != given) std::abort();
    return 0;
  }
  // Every text on its page: 7.80 x 11.00 inches, turned in landscape.
  for (const auto& document : fake.printer.documents) {
    const bool landscape = document.setup.orientation == zel::kLandscape;
    const int width = fake.printer.dpiX * (landscape ? 110 : 78) / 10;
    const int height = fake.printer.dpiY * (landscape ? 78 : 110) / 10;
    for (const auto& page : document.pages) {
      for (const auto& text : page.texts) {
        const auto right = static_cast<std::size_t>(text.x) +
                           text.text.size() * static_cast<std::size_t>(fake.printer.charWidth);
        if (text.x < 0 || text.y < 0 || text.text.empty() ||
            right > static_cast<std::size_t>(width) || text.y + fake.printer.fontHeight > height) {
          std::abort();
        }
      }
    }
  }
  return 0;
}
