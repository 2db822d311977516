// The file transfer's readers against arbitrary bytes: a download over the in-memory line
// with the host's bytes as they come (every option set the first byte picks), the record
// reader alone, and the control-file reader over a file of the bytes. Nothing may crash or
// hang; a record never holds a line end or a dropped byte nor passes its length; a download
// that does not end normally leaves the old file as it was; control-file words are bounded.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "transfer/control_file.h"
#include "transfer/record_protocol.h"
#include "transfer/transfer_rig.h"

namespace {

void CheckRecords(std::string_view bytes, bool binary) {
  const std::size_t max = binary ? zel::transfer::kBinaryRecord : 255;
  zel::transfer::RecordReader reader(max, binary);
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (zel::transfer::IsDroppedByte(byte)) continue;
    if (!reader.Take(byte, byte)) continue;
    const std::string& line = reader.RawLine();
    if (line.size() > max) std::abort();
    for (const char k : line) {
      const auto b = static_cast<std::uint8_t>(k);
      if (b == zel::transfer::kCr || b == zel::transfer::kSoh || zel::transfer::IsDroppedByte(b)) {
        std::abort();
      }
    }
    reader = zel::transfer::RecordReader(max, binary);
  }
}

void Download(std::uint8_t mode, std::string_view hostBytes) {
  zel::test::TransferRig rig;
  zel::test::WriteFile("x.txt", "old\n");
  std::string command = "SF";
  if (mode & 0x01) command += 'A';
  if (mode & 0x02) command += 'X';
  if (mode & 0x04) command += 'H';
  if (mode & 0x08) command += 'R';
  if (mode & 0x10) command += 'B';
  rig.line.HostSends(hostBytes);
  rig.Run(command + " x.txt", (mode & 0x20) ? zel::WriteRule::Confined : zel::WriteRule::AsNamed);
  if (rig.transfer.Transferring()) std::abort();
  if (rig.transfer.LastEnd() != zel::transfer::TransferEnd::Complete &&
      zel::test::FileText("x.txt") != "old\n") {
    std::abort();
  }
}

void ReadControlFile(std::string_view bytes) {
  zel::test::TemporaryDirectory here{zel::test::TemporaryDirectory::Enter::Yes};
  zel::test::WriteFile("c.ctl", std::string(bytes));
  zel::transfer::ControlFile file;
  if (!file.Open("c.ctl")) return;
  for (int entries = 0; entries <= static_cast<int>(bytes.size()) + 1; ++entries) {
    std::string word;
    if (!file.NextEntry(true, &word)) return;
    for (int words = 0; !word.empty(); ++words) {
      if (word.size() > zel::transfer::kMaxControlWord) std::abort();
      if (word.find_first_of(" ,;\r\n") != std::string::npos) std::abort();
      if (words > static_cast<int>(bytes.size())) std::abort();
      file.NextEntry(false, &word);
    }
  }
  std::abort();  // every entry takes a line of the file
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  CheckRecords(rest, false);
  CheckRecords(rest, true);
  Download(data[0], rest);
  ReadControlFile(rest);
  return 0;
}
