#pragma once

#include <string>
#include <string_view>

namespace zel {

class HostWrites;

// The byte stream of a print job to a file ("Print.fil", appended, created when missing) or to
// a printer device (which must exist; it is never created). The file holds what the host
// prints, so it is opened as the host's files are: the relative name walked without following
// a link, a plain file with one name, made and written within the host's limits. Opening
// never waits for a reader (a FIFO device without one fails), and a device that takes no
// bytes fails its write after a time limit, so that a printer that is off never holds the
// program. A terminal device gets the bytes as they are (no output processing).
class PrintFileSink {
 public:
  static constexpr int kWriteTimeLimitMs = 5000;

  PrintFileSink() = default;
  ~PrintFileSink();
  PrintFileSink(const PrintFileSink&) = delete;
  PrintFileSink& operator=(const PrintFileSink&) = delete;

  // The host's limits for the print file (null: none).
  void SetHostWrites(HostWrites* writes) { writes_ = writes; }
  // *error gets the name and the system's reason.
  bool OpenFile(const std::string& name, std::string* error);
  bool OpenDevice(const std::string& path, std::string* error);
  bool Write(std::string_view bytes, std::string* error);
  bool Close(std::string* error);
  bool IsOpen() const { return fd_ >= 0; }

 private:
  bool Opened(int fd, std::string* error);

  HostWrites* writes_ = nullptr;
  int fd_ = -1;
  bool counted_ = false;  // the print file: its bytes count against the host's limits
  std::string name_;
};

}  // namespace zel
