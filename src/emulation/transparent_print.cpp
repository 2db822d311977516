#include "emulation/transparent_print.h"

#include "emulation/receive_links.h"

namespace zel {

void TransparentPrint::Start(PrintLink& print) {
  active_ = true;
  buffer_.clear();
  print.StartHostPrint();
}

void TransparentPrint::Take(std::uint8_t raw, PrintLink& print) {
  // The job's time-out ended the host's print mode while the host goes on printing: the bytes
  // from here on have a time-out of their own.
  if (!print.HostPrintActive()) print.StartHostPrint();
  buffer_.push_back(static_cast<char>(raw));
  for (const std::string_view end : ends_) {
    if (!end.empty() && buffer_.ends_with(end)) {
      buffer_.resize(buffer_.size() - end.size());
      End(print);
      return;
    }
  }
  if (buffer_.size() > kPieceLimit) {
    const std::size_t piece = buffer_.size() - kCarry;
    print.PrintLine(std::string_view(buffer_).substr(0, piece));
    buffer_.erase(0, piece);
  }
}

void TransparentPrint::End(PrintLink& print) {
  if (!buffer_.empty()) print.PrintLine(buffer_);
  buffer_.clear();
  active_ = false;
  print.StopHostPrint();
}

void TransparentPrint::Flush(PrintLink& print) {
  if (buffer_.empty()) return;
  print.PrintLine(buffer_);
  buffer_.clear();
}

}  // namespace zel
