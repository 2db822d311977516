#include "host_transfer.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace zelxfer {
namespace {

constexpr char kCr = '\r';
constexpr int kDle = 16;
constexpr int kDc1 = 17;
constexpr int kEsc = 27;
constexpr std::size_t kBinaryRecord = 128;   // file bytes in one hex record
constexpr std::size_t kMaxTextRecord = 255;  // the PC cuts longer lines
constexpr std::size_t kMaxReceived = 1 << 20;
constexpr int kMaxSends = 10;
constexpr int kQuietMs = 300;
constexpr const char* kPartialSuffix = ".partial";

bool Dropped(int byte, Mode mode) {
  if (byte == 0 || byte == 7 || byte == 10 || byte == 127) return true;
  // Zel's local keys bracket each of its reads with DLE and DC1.
  return mode == Mode::Served && (byte == kDle || byte == kDc1);
}

bool IsAbort(const std::string& line) { return line == "!!" || line == "A!!"; }

Outcome Failed(Result result, std::string message) {
  Outcome outcome;
  outcome.result = result;
  outcome.message = std::move(message);
  return outcome;
}

// What the host writes waits until it reads next, so that an answer and the DLE after it go
// out as one: written one by one, the second would wait for the PC's acknowledgement of the
// first (Nagle's rule against the PC's delayed acknowledgement), 40 ms a record.
class BufferedChannel final : public Channel {
 public:
  explicit BufferedChannel(Channel& line) : line_(line) {}
  ~BufferedChannel() override { Flush(); }
  int ReadByte(int timeoutMs) override {
    if (!Flush()) return kClosed;
    return line_.ReadByte(timeoutMs);
  }
  bool Write(std::string_view bytes) override {
    pending_.append(bytes.data(), bytes.size());
    return pending_.size() < kFlushAt ? !failed_ : Flush();
  }
  bool Flush() {
    if (!pending_.empty() && !line_.Write(pending_)) failed_ = true;
    pending_.clear();
    return !failed_;
  }

 private:
  static constexpr std::size_t kFlushAt = 16384;
  Channel& line_;
  std::string pending_;
  bool failed_ = false;
};

// Lines from the PC: CR ends one, the line ends and fillers are dropped.
class LineReader {
 public:
  LineReader(Channel& line, Mode mode) : line_(line), mode_(mode) {}
  // A line, or the Channel code that ended the wait.
  int Read(int timeoutMs, std::string* text) {
    text->clear();
    for (;;) {
      const int byte = line_.ReadByte(timeoutMs);
      if (byte < 0) return byte;
      if (byte == kCr || byte == 1) return 0;
      if (Dropped(byte, mode_)) continue;
      if (text->size() < kMaxReceived) text->push_back(static_cast<char>(byte));
    }
  }
  // Waits for the CR with which the PC asks for the host's DLE.
  int WaitForPrompt(int timeoutMs) {
    for (;;) {
      const int byte = line_.ReadByte(timeoutMs);
      if (byte < 0 || byte == kCr) return byte < 0 ? byte : 0;
    }
  }
  // Swallows what still comes until the line is quiet, before the shell has it again.
  void Drain() {
    while (line_.ReadByte(kQuietMs) >= 0) {
    }
  }

 private:
  Channel& line_;
  Mode mode_;
};

std::string Command(bool hostSends, const Options& options, const std::string& pcName) {
  return std::string(1, static_cast<char>(kEsc)) + (hostSends ? "%S" : "%R") +
         OptionLetters(options, hostSends) + " " + pcName + "\x01";
}

// The records of a file to send: its lines, or pieces of it in hex; nullopt with a reason
// when the file cannot go as text.
std::optional<std::vector<std::string>> Records(const std::string& data, const Options& options,
                                                std::string* problem) {
  std::vector<std::string> records;
  if (options.binary) {
    for (std::size_t at = 0; at < data.size(); at += kBinaryRecord) {
      records.push_back(Hex(data.substr(at, kBinaryRecord)));
    }
    return records;
  }
  std::size_t start = 0;
  long number = 1;
  while (start < data.size()) {
    std::size_t end = data.find('\n', start);
    if (end == std::string::npos) end = data.size();
    const std::string line = data.substr(start, end - start);
    if (line.size() > kMaxTextRecord) {
      *problem = "line " + std::to_string(number) + " is longer than 255 bytes: send it with -b";
      return std::nullopt;
    }
    if (!options.hex) {
      for (const char c : line) {
        const int byte = static_cast<unsigned char>(c);
        if (byte == kCr || byte == 1 || Dropped(byte, Mode::HostStarted)) {
          *problem = "line " + std::to_string(number) +
                     " holds a control byte that text mode drops: send it with -b";
          return std::nullopt;
        }
      }
    }
    records.push_back(options.hex ? Hex(line) : line);
    start = end + 1;
    ++number;
  }
  return records;
}

bool ReadWhole(const std::string& path, std::string* data) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  data->assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}

}  // namespace

std::string OptionLetters(const Options& options, bool hostSends) {
  std::string letters;
  if (options.ack) letters += 'A';
  if (options.xon) letters += 'X';
  if (options.fast) letters += 'F';
  if (options.binary) letters += hostSends ? 'R' : 'S';
  if (options.hex && !options.binary) letters += 'H';
  if (options.dbsl && !hostSends) letters += 'D';
  return letters;
}

std::string Checksum(std::string_view bytes) {
  unsigned long long sum = 0;
  for (const char c : bytes) sum += static_cast<unsigned char>(c);
  char text[8];
  std::snprintf(text, sizeof text, "%06llu", sum % 1000000);
  return text;
}

std::string Hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

std::optional<std::string> FromHex(std::string_view digits) {
  const auto value = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  if (digits.size() % 2 != 0) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    const int high = value(digits[i]);
    const int low = value(digits[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<char>(high * 16 + low));
  }
  return out;
}

std::optional<StartRequest> ParseStartString(std::string_view text) {
  StartRequest request;
  if (text.substr(0, 3) == "%RT") {
    request.pcSends = false;
    text.remove_prefix(3);
  } else if (text.substr(0, 2) == "%S") {
    request.pcSends = true;
    text.remove_prefix(2);
  } else {
    return std::nullopt;
  }
  const std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  Options options;
  options.ack = options.xon = options.fast = false;
  for (const char c : text.substr(0, blank)) {
    switch (c) {
      case 'A': options.ack = true; break;
      case 'X': options.xon = true; break;
      case 'H': options.hex = true; break;
      default: return std::nullopt;
    }
  }
  request.options = options;
  request.name = std::string(text.substr(blank + 1));
  if (request.name.empty()) return std::nullopt;
  return request;
}

Outcome SendFile(Channel& terminal, const std::string& path, const std::string& pcName,
                 const Options& options, Mode mode, const Limits& limits) {
  BufferedChannel line(terminal);
  std::string data;
  if (!ReadWhole(path, &data)) return Failed(Result::FileError, "cannot read " + path);
  std::string problem;
  const std::optional<std::vector<std::string>> records = Records(data, options, &problem);
  if (!records) return Failed(Result::Refused, problem);
  LineReader reader(line, mode);
  if (mode == Mode::HostStarted && !line.Write(Command(true, options, pcName))) {
    return Failed(Result::LineError, "the line is gone");
  }
  Outcome outcome;
  for (const std::string& record : *records) {
    for (int sends = 1;; ++sends) {
      std::string out = record + kCr;
      if (options.ack) out += Checksum(record) + kCr;
      if (options.ack && options.xon && mode == Mode::HostStarted) out += static_cast<char>(kDle);
      if (!line.Write(out)) return Failed(Result::LineError, "the line is gone");
      if (!options.ack) break;
      std::string answer;
      do {
        const int code = reader.Read(limits.nextMs, &answer);
        if (code < 0) return Failed(Result::TimedOut, "no answer from the PC");
      } while (answer.empty());
      if (answer == "OK") break;
      if (IsAbort(answer)) return Failed(Result::PcAborted, "the PC ended the transfer");
      if (sends == kMaxSends) return Failed(Result::PcAborted, "the PC refused a record ten times");
    }
    ++outcome.records;
    outcome.bytes += static_cast<long long>(options.binary || options.hex ? record.size() / 2
                                                                          : record.size());
  }
  if (!line.Write(std::string("!F") + kCr)) return Failed(Result::LineError, "the line is gone");
  reader.Drain();
  outcome.bytes = static_cast<long long>(data.size());
  return outcome;
}

Outcome ReceiveFile(Channel& terminal, const std::string& path, const std::string& pcName,
                    const Options& options, Mode mode, const Limits& limits) {
  BufferedChannel line(terminal);
  const std::string partial = path + kPartialSuffix;
  std::FILE* file = std::fopen(partial.c_str(), "wb");
  if (file == nullptr) return Failed(Result::FileError, "cannot create " + partial);
  const auto give = [&](Result result, const std::string& message) {
    std::fclose(file);
    return Failed(result, message);
  };
  LineReader reader(line, mode);
  const bool handshake = options.xon && mode == Mode::HostStarted;
  if (mode == Mode::HostStarted) {
    if (!line.Write(Command(false, options, pcName))) {
      return give(Result::LineError, "the line is gone");
    }
    // The PC's wait for the host's DLE asks with a CR: only then is a DLE taken for one.
    if (handshake && reader.WaitForPrompt(limits.firstMs) < 0) {
      return give(Result::TimedOut, "the PC did not start");
    }
  }
  const std::string dle(1, static_cast<char>(kDle));
  Outcome outcome;
  int timeout = limits.firstMs;
  for (;;) {
    if (handshake && !line.Write(dle)) return give(Result::LineError, "the line is gone");
    std::string record;
    if (reader.Read(timeout, &record) < 0) return give(Result::TimedOut, "the PC sent nothing");
    timeout = limits.nextMs;
    if (record == "!F") break;
    if (IsAbort(record)) return give(Result::PcAborted, "the PC ended the transfer");
    if (options.dbsl) {
      std::string single;
      for (std::size_t i = 0; i < record.size(); ++i) {
        single.push_back(record[i]);
        if (record[i] == '\\' && i + 1 < record.size() && record[i + 1] == '\\') ++i;
      }
      record = single;
    }
    if (options.ack) {
      if (handshake && !line.Write(dle)) return give(Result::LineError, "the line is gone");
      std::string theirs;
      if (reader.Read(limits.nextMs, &theirs) < 0) return give(Result::TimedOut, "no checksum");
      if (IsAbort(theirs)) return give(Result::PcAborted, "the PC ended the transfer");
      const bool good = theirs == Checksum(record);
      if (!line.Write(std::string(good ? "OK" : "NO") + kCr)) {
        return give(Result::LineError, "the line is gone");
      }
      if (!good) continue;  // the PC sends the record again
    }
    std::string bytes = record;
    if (options.binary || options.hex) {
      const std::optional<std::string> decoded = FromHex(record);
      if (!decoded) return give(Result::BadRequest, "a record that is no hex");
      bytes = *decoded;
    }
    if (!options.binary) bytes.push_back('\n');
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
      return give(Result::FileError, "cannot write " + partial);
    }
    ++outcome.records;
    outcome.bytes += static_cast<long long>(bytes.size());
  }
  reader.Drain();
  if (std::fclose(file) != 0) return Failed(Result::FileError, "cannot write " + partial);
  if (std::rename(partial.c_str(), path.c_str()) != 0) {
    return Failed(Result::FileError, "cannot rename " + partial + " to " + path);
  }
  return outcome;
}

}  // namespace zelxfer
