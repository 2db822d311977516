#pragma once

#include <string>
#include <string_view>

namespace zel {

// The byte stream of a print job to a file ("Print.fil", appended, created when missing) or to
// a printer device (which must exist; it is never created). Opening never waits for a reader
// (a FIFO without one fails), and a device that takes no bytes fails its write after a time
// limit, so that a printer that is off never holds the program. A terminal device gets the
// bytes as they are (no output processing).
class PrintFileSink {
 public:
  static constexpr int kWriteTimeLimitMs = 5000;

  PrintFileSink() = default;
  ~PrintFileSink();
  PrintFileSink(const PrintFileSink&) = delete;
  PrintFileSink& operator=(const PrintFileSink&) = delete;

  // *error gets the name and the system's reason.
  bool OpenFile(const std::string& name, std::string* error);
  bool OpenDevice(const std::string& path, std::string* error);
  bool Write(std::string_view bytes, std::string* error);
  bool Close(std::string* error);
  bool IsOpen() const { return fd_ >= 0; }

 private:
  bool Open(const std::string& name, int flags, std::string* error);

  int fd_ = -1;
  std::string name_;
};

}  // namespace zel
