// The IPC channel's readers from arbitrary bytes, as a client may send them (and as an
// answer may come back): nothing may crash, the bytes cut into pieces of any size read as
// they read whole, every request read formats back to the same bytes' meaning, and the
// limits hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "ipc/ipc_protocol.h"

namespace {

// What a reader made of a stream: the messages read, then how it stopped.
struct Outcome {
  std::vector<std::string> messages;  // each formatted again
  zel::IpcReadState state = zel::IpcReadState::Partial;
  zel::IpcAnswer failure;
};

template <typename Reader, typename Format>
Outcome Read(std::string_view bytes, std::size_t piece, Format format) {
  Reader reader;
  Outcome outcome;
  while (!bytes.empty() && reader.State() != zel::IpcReadState::Failed) {
    std::string_view chunk = bytes.substr(0, piece);
    bytes.remove_prefix(chunk.size());
    while (!chunk.empty() && reader.State() == zel::IpcReadState::Partial) {
      const std::size_t used = reader.Feed(chunk);
      if (used > chunk.size()) std::abort();
      chunk.remove_prefix(used);
      if (reader.State() == zel::IpcReadState::Complete) {
        outcome.messages.push_back(format(reader.Take()));
      } else if (used == 0) {
        std::abort();  // a partial reader always takes what it is given
      }
    }
  }
  outcome.state = reader.State();
  outcome.failure = reader.Failure();
  return outcome;
}

template <typename Reader, typename Format>
void Check(std::string_view bytes, std::size_t piece, Format format) {
  const Outcome whole = Read<Reader>(bytes, bytes.size() + 1, format);
  const Outcome cut = Read<Reader>(bytes, piece, format);
  if (whole.messages != cut.messages || whole.state != cut.state ||
      whole.failure != cut.failure) {
    std::abort();
  }
  for (const std::string& message : whole.messages) {
    // A message read formats to bytes that read back as the same message.
    const Outcome again = Read<Reader>(message, message.size() + 1, format);
    if (again.messages.size() != 1 || again.messages[0] != message) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte: the size of the pieces, and a start of a header to put before the rest,
  // so that the fuzzer reaches past the magic word at once.
  static constexpr std::string_view kStarts[] = {"", "ZELIPC/1 ", "ZELIPC/1 EXECUTE ZelScript - ",
                                                 "ZELIPC/1 OK "};
  const std::size_t piece = 1 + (data[0] & 0x0F);
  std::string bytes(kStarts[(data[0] >> 4) & 3]);
  bytes.append(reinterpret_cast<const char*>(data + 1), size - 1);

  Check<zel::IpcRequestReader>(bytes, piece, [](const zel::IpcRequest& request) {
    if (request.data.size() > zel::kIpcMaxData || !zel::ValidIpcName(request.topic) ||
        !zel::ValidIpcName(request.item)) {
      std::abort();
    }
    if (zel::SplitIpcLines(request.data).size() > request.data.size()) std::abort();
    return zel::FormatRequest(request);
  });
  Check<zel::IpcAnswerReader>(bytes, piece, [](const zel::IpcAnswer& answer) {
    if (answer.data.size() > zel::kIpcMaxData) std::abort();
    return zel::FormatAnswer(answer);
  });
  return 0;
}
