#pragma once

#include <cstdint>
#include <string>

#include "emulation/emulation.h"
#include "transfer/transfer_links.h"

namespace zel {

class PortLayer;
class ScreenBuffer;
class SessionParts;
class StatusLine;
class TerminalWindow;
struct LineSettings;

// The modules the file transfer uses, and nothing else of the program.
struct TransferLinkParts {
  PortLayer& port;
  const LineSettings& lineSettings;  // LineXon
  TerminalWindow& window;            // the events queued while the main cycle waits
  SessionParts& session;             // the handling of those events, IPC events included
  StatusLine& statusLine;            // the error window
  Emulation& emulation;              // the cursor and the screen
};

// The file transfer's adapter onto the program: the port layer as its line (the queued line
// and IPC events handled whenever it asks what waits, since the main cycle does not run while
// a transfer does), the error window, the cursor and the screen. The transfer holds this, not
// the program.
class ProgramTransferLinks final : public transfer::TransferLine,
                                   public transfer::TransferSession {
 public:
  // The connection's send buffer while records stream: the 30000 bytes it opens with empty
  // in one round trip, and a transfer that makes its records between two would wait for each.
  static constexpr int kStreamSendBuffer = 256 * 1024;

  explicit ProgramTransferLinks(const TransferLinkParts& parts) : p_(parts) {}

  // TransferLine
  int Available() override;
  void TakeEvents() override;
  int ReadChar(std::uint8_t* byte) override;
  std::span<const std::uint8_t> PeekRun() override;
  void TakeRun(std::size_t count) override;
  void WriteChar(std::uint8_t byte) override;
  void WriteBytes(std::span<const std::uint8_t> bytes) override;
  void Flush() override;
  void StreamOutput(bool on) override;
  std::size_t OutputQueued() const override;
  bool LineXon() const override;
  bool LineOpen() const override;

  // TransferSession
  void ShowErrorWindow(const std::string& text, int ms) override;
  void SaveCursor() override;
  void RestoreCursor() override;
  void WriteOnScreen(const std::string& text) override;

 private:
  TransferLinkParts p_;
  CellPosition cursor_{1, 1};
};

}  // namespace zel
