// Plays arbitrary bytes as a record file through the port layer, as the receive path reads
// it: no input may crash or hang the player; what it delivers is the file's lines without
// their ends, 0xFA and 0xFB read as CR and LF; and that, recorded again and played back,
// comes back the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "comm/port_rig.h"
#include "scratch_file.h"
#include "support/fake_platform.h"
#include "tools/host_recording.h"

namespace {

const std::string& File() {
  static const std::string path = zel::fuzz::MakeScratchFile("zel-fuzz-record");
  return path;
}

// The bytes a play-back of the file delivers: each line, its end taken off, decoded.
std::string Expected(const std::string& bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(bytes[i]);
    if (b == '\r' || b == '\n') continue;
    out.push_back(static_cast<char>(b == 0xFA ? '\r' : b == 0xFB ? '\n' : b));
  }
  return out;
}

struct Rig : zel::test::PortRig {
  zel::PlaybackScreen screen;
  zel::HostRecording recording{fake.clock, screen};
  Rig() { port.SetHostDataHooks(&recording); }

  // Everything played, by runs where the port offers them and byte by byte otherwise.
  std::string Played() {
    std::string out;
    for (int guard = 0; guard < 1 << 20 && recording.PlayingBack(); ++guard) {
      const std::span<const std::uint8_t> run = port.PeekRun();
      if (!run.empty()) {
        const std::size_t take = run.size() / 2 + 1;
        out.append(reinterpret_cast<const char*>(run.data()), take);
        port.TakeRun(take);
        continue;
      }
      std::uint8_t byte = 0;
      if (port.ReadChar(&byte) == zel::kPortOk) out.push_back(static_cast<char>(byte));
    }
    return out;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (!zel::fuzz::WriteScratchFile(File(), data, size)) return 0;

  Rig rig;
  if (!rig.recording.StartPlayBack(File())) std::abort();
  const std::string played = rig.Played();
  if (played != Expected(bytes)) std::abort();

  // Recorded again (as the line's bytes are) and played back: the same bytes.
  if (!rig.recording.StartRecording(File())) std::abort();
  for (const char c : played) {
    const auto b = static_cast<std::uint8_t>(c);
    rig.recording.RecordByte(b == '\r'   ? zel::HostRecording::kCodedCr
                             : b == '\n' ? zel::HostRecording::kCodedLf
                                         : b);
  }
  rig.recording.Stop();
  if (!rig.recording.StartPlayBack(File())) std::abort();
  if (rig.Played() != played) std::abort();
  return 0;
}
