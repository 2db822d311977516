// The host half's readers against arbitrary bytes from the PC: the start string of Zel's
// local keys, and a whole receive (every option the first byte picks) over an in-memory line.
// Nothing may crash or hang, and a receive that does not end normally leaves no file.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host_transfer.h"

namespace {

class MemoryChannel final : public zelxfer::Channel {
 public:
  explicit MemoryChannel(std::string_view input) : input_(input) {}
  int ReadByte(int) override {
    if (at_ == input_.size()) return kTimedOut;
    return static_cast<unsigned char>(input_[at_++]);
  }
  bool Write(std::string_view bytes) override {
    written += bytes.size();
    return true;
  }
  std::size_t written = 0;

 private:
  std::string_view input_;
  std::size_t at_ = 0;
};

const std::string& ScratchFile() {
  static const std::string path = [] {
    std::string pattern = "/tmp/zel-fuzz-xfer-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd >= 0) ::close(fd);
    std::remove(pattern.c_str());
    return pattern;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if (const auto request = zelxfer::ParseStartString(rest)) {
    if (request->name.empty() || rest.substr(0, 2) != (request->pcSends ? "%S" : "%R")) {
      std::abort();
    }
  }
  zelxfer::Options options;
  options.ack = (data[0] & 0x01) != 0;
  options.xon = (data[0] & 0x02) != 0;
  options.binary = (data[0] & 0x04) != 0;
  options.hex = (data[0] & 0x08) != 0;
  options.dbsl = (data[0] & 0x10) != 0;
  const zelxfer::Mode mode =
      (data[0] & 0x20) != 0 ? zelxfer::Mode::Served : zelxfer::Mode::HostStarted;
  MemoryChannel line(rest);
  const zelxfer::Outcome outcome =
      zelxfer::ReceiveFile(line, ScratchFile(), "pc.dat", options, mode, {1, 1});
  const bool exists = ::access(ScratchFile().c_str(), F_OK) == 0;
  if (outcome.result != zelxfer::Result::Ok && exists) std::abort();
  std::remove(ScratchFile().c_str());
  std::remove((ScratchFile() + ".partial").c_str());
  return 0;
}
