// Reads arbitrary bytes as a phonebook file: no input may crash or hang the reader, the rows
// keep to their limits, what calling a row runs keeps to 160 characters, and the table written
// and read back twice reads the same (reading and writing reach a fixed point).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "terminal/string_resources.h"
#include "terminal/text_source.h"
#include "scratch_file.h"
#include "tools/phonebook.h"

namespace {

const std::string& File() {
  static const std::string path = zel::fuzz::MakeScratchFile("zel-fuzz-phonebook");
  return path;
}

zel::PhonebookRows Read() {
  zel::TextSource source;
  zel::PhonebookRows rows;
  if (zel::OpenTextSource(File(), source) == 0) rows = zel::ReadPhonebookRows(source);
  zel::CloseTextSource(source);
  return rows;
}

void Write(const zel::PhonebookRows& rows) {
  zel::TextSource file;
  if (zel::CreateTextFile(File(), file) != 0) std::abort();
  for (const zel::PhonebookRow& row : rows) zel::WriteLine(file, zel::PhonebookLine(row));
  zel::CloseTextSource(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!zel::fuzz::WriteScratchFile(File(), data, size)) return 0;

  const zel::StringResources strings;
  const zel::PhonebookRows rows = Read();
  for (const zel::PhonebookRow& row : rows) {
    if (row.id.size() > zel::kPhonebookFieldLength) std::abort();
    if (row.id.size() + 1 + row.data.size() > zel::kPhonebookLineLength) std::abort();
    if (zel::PhonebookLine(row).size() > zel::kPhonebookLineLength) std::abort();
    if (zel::CallLine(row, strings).size() > zel::kPhonebookLineLength) std::abort();
  }
  Write(rows);
  const zel::PhonebookRows once = Read();
  Write(once);
  if (Read() != once) std::abort();
  return 0;
}
