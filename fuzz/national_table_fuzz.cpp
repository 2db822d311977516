// Reads arbitrary bytes as a national table file, for the screen and for the printer: no input
// may crash or hang the loader, and the tables must hold exactly what the lines' tokens say
// (each line as the file reader hands it: leading blanks gone, cut at 255 characters).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "print/national_tables.h"
#include "support/fake_platform.h"
#include "terminal/dialog_runner.h"

namespace {

const std::string& ScratchFile() {
  static const std::string path = [] {
    std::string pattern = "/tmp/zel-fuzz-table-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd >= 0) ::close(fd);
    return pattern;
  }();
  return path;
}

// The lines as the text reader gives them.
std::vector<std::string_view> Lines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\r' ||
                                 bytes[at] == '\n')) {
      ++at;
    }
    const std::size_t end = std::min(bytes.find_first_of("\r\n", at), bytes.size());
    if (end > at) lines.push_back(bytes.substr(at, std::min<std::size_t>(end - at, 255)));
    at = end;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::FILE* file = std::fopen(ScratchFile().c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);

  zel::ReceiveTable receive;
  zel::SendTable send;
  zel::PrinterTable printer;
  for (const std::string_view line : Lines(bytes)) {
    const std::vector<zel::TableToken> tokens = zel::ParseTableLine(line);
    if (tokens.size() > line.size() / 3) std::abort();
    if (!tokens.empty() && line[0] == '*') std::abort();
    for (const zel::TableToken& token : tokens) {
      if (token.separator != '/' && token.separator != '<' && token.separator != '>') std::abort();
      if (token.separator != '>') receive.bytes[token.external] = token.internal;
      if (token.separator != '<') send.bytes[token.internal] = token.external;
      printer.bytes[token.internal] = token.external;
    }
  }

  zel::test::FakePlatform fake;
  zel::DialogRunner dialogs(fake.dialogs, fake.windows);
  zel::NationalTables tables(zel::StringResources(), fake.windows, dialogs);
  if (!tables.LoadNationalTable(ScratchFile(), true, false)) std::abort();
  if (!tables.LoadNationalTable(ScratchFile(), false, false)) std::abort();
  if (tables.receiveTable.bytes != receive.bytes || tables.sendTable.bytes != send.bytes ||
      tables.printerTable.bytes != printer.bytes) {
    std::abort();
  }
  return 0;
}
