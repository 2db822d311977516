#pragma once

// The file transfer over an in-memory line with a scripted host, on the fake platform: what
// the PC sends is kept, the host's bytes come from the input and from replies that come when
// the PC has sent a text; the session records the error window's messages.

#include <cstdint>
#include <algorithm>
#include <deque>
#include <span>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "print/national_tables.h"
#include "print/printing.h"
#include "script/action_commands.h"
#include "script/host_files.h"
#include "support/fake_platform.h"
#include "support/file_text.h"
#include "support/temporary_directory.h"
#include "terminal/dialog_runner.h"
#include "terminal/screen_buffer.h"
#include "terminal/string_resources.h"
#include "terminal/terminal_window.h"
#include "transfer/file_transfer.h"
#include "transfer/transfer_links.h"

namespace zel::test {

// Bytes the host sends once the PC has sent a text (after what the replies before it saw).
struct HostReply {
  std::string after;
  std::string bytes;
};

class MemoryLine final : public transfer::TransferLine {
 public:
  int Available() override {
    Answer();
    ++polls;
    return static_cast<int>(Waiting());
  }
  int ReadChar(std::uint8_t* byte) override {
    if (Waiting() == 0) Answer();
    if (Waiting() == 0) return 10;
    *byte = static_cast<std::uint8_t>(input[read_++]);
    return kByteRead;
  }
  // With offerRuns, the waiting bytes as one run, as the port layer offers its buffer.
  std::span<const std::uint8_t> PeekRun() override {
    if (!offerRuns) return {};
    if (Waiting() == 0) Answer();
    return {reinterpret_cast<const std::uint8_t*>(input.data()) + read_, Waiting()};
  }
  void TakeRun(std::size_t count) override { read_ += std::min(count, Waiting()); }
  void WriteChar(std::uint8_t byte) override { sent.push_back(static_cast<char>(byte)); }
  void Flush() override { ++flushes; }
  bool LineXon() const override { return lineXon; }
  bool LineOpen() const override { return open; }

  void HostSends(std::string_view bytes) { input.append(bytes); }
  std::size_t Waiting() const { return input.size() - read_; }

  std::string input;
  std::deque<HostReply> replies;
  std::string sent;
  bool lineXon = false;
  bool open = true;
  bool offerRuns = false;
  int flushes = 0;
  int polls = 0;

 private:
  void Answer() {
    while (!replies.empty()) {
      const std::size_t at = sent.find(replies.front().after, seen_);
      if (at == std::string::npos) return;
      seen_ = at + replies.front().after.size();
      HostSends(replies.front().bytes);
      replies.pop_front();
    }
  }
  std::size_t read_ = 0;
  std::size_t seen_ = 0;
};

class RecordingSession final : public transfer::TransferSession {
 public:
  void ShowErrorWindow(const std::string& text, int ms) override {
    errors.push_back(text);
    shownMs = ms;
  }
  void SaveCursor() override { ++saves; }
  void RestoreCursor() override { ++restores; }
  void WriteOnScreen(const std::string& text) override { screen += text + "|"; }

  std::vector<std::string> errors;
  int shownMs = 0;
  int saves = 0;
  int restores = 0;
  std::string screen;
};

class RecordingPrinter final : public DownloadPrinter {
 public:
  void StartHostPrint() override { log += "[start]"; }
  void PrintRecord(std::string_view record) override { log += std::string(record) + "|"; }
  void EndPrintJob() override { log += "[end]"; }
  std::string log;
};

struct TransferRig {
  TemporaryDirectory here{TemporaryDirectory::Enter::Yes};
  FakePlatform fake;
  ScreenBuffer screen;
  TerminalWindow window{screen, fake.windows, fake.clock};
  DialogRunner dialogs{fake.dialogs, fake.windows};
  StringResources strings;
  NationalTables tables{strings, fake.windows, dialogs};
  MemoryLine line;
  RecordingSession session;
  RecordingPrinter printer;
  HostFileRule rule;
  transfer::FileTransfer transfer{transfer::TransferParts{window, fake.clock, line, session,
                                                          tables, dialogs, fake.files, printer,
                                                          &fake.forms, &rule}};

  // An action command as the action commands hand it on: "RFA file.txt" is %RFA file.txt.
  void Run(const std::string& command, WriteRule writeRule = WriteRule::AsNamed) {
    const ParsedAction parsed = ParseActionCommand(command);
    if (parsed.actionClass == 'S') {
      transfer.ReceiveFile(parsed, writeRule);
    } else {
      transfer.SendFile(parsed, writeRule == WriteRule::Confined ? LineOrigin::Host
                                                                 : LineOrigin::User);
    }
  }
};

}  // namespace zel::test
