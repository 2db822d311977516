#pragma once

// The port layer's side of the receive benchmarks: a host stream in memory, handed to the
// receive path in buffers of up to 1000 bytes as the port layer hands them on.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "emulation/host_line.h"

namespace zel::bench {

inline constexpr std::size_t kReceiveBuffer = 1000;

// A receive buffer of up to 1000 bytes refilled from the stream; what the terminal answers
// is counted.
class StreamLine final : public HostLine {
 public:
  explicit StreamLine(std::string_view stream) : stream_(stream) {}
  bool Done() const { return pos_ >= stream_.size(); }

  int Available() override {
    if (pos_ >= end_) end_ = std::min(pos_ + kReceiveBuffer, stream_.size());
    return static_cast<int>(end_ - pos_);
  }
  int ReadChar(std::uint8_t* byte) override {
    if (pos_ >= end_ && Available() == 0) return kNothingWaiting;
    *byte = static_cast<std::uint8_t>(stream_[pos_++]);
    return kByteRead;
  }
  std::span<const std::uint8_t> PeekRun() override {
    if (pos_ >= end_ && Available() == 0) return {};
    return {reinterpret_cast<const std::uint8_t*>(stream_.data()) + pos_, end_ - pos_};
  }
  void TakeRun(std::size_t count) override { pos_ += count; }
  int CountInBuffer(std::uint8_t byte, int maxScan, int maxHits) override {
    const std::size_t stop = std::min(end_, pos_ + static_cast<std::size_t>(maxScan));
    int hits = 0;
    for (std::size_t i = pos_; i < stop && hits < maxHits; ++i) {
      if (static_cast<std::uint8_t>(stream_[i]) == byte) ++hits;
    }
    return hits;
  }
  void WriteChar(std::uint8_t) override { ++sent_; }
  bool LastByteFromLine() const override { return true; }
  std::size_t Sent() const { return sent_; }
  void ReportError(const std::string&, int) override {}
  void DataDumpLineBreak() override {}
  void SetHostActivity() override {}
  bool NoReaderThread() const override { return false; }

 private:
  std::string_view stream_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::size_t sent_ = 0;  // what the terminal answered
};

}  // namespace zel::bench
