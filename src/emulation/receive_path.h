#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "emulation/emulation.h"
#include "emulation/host_line.h"
#include "emulation/receive_links.h"
#include "emulation/terminal_families.h"
#include "print/translation_tables.h"

namespace zel {

class Clock;
class ColourSlots;
class ScreenBuffer;
class Pump;

// True when pattern occurs in the upper-case text of a terminal line (1..TerminalLines).
bool ScreenContains(const ScreenBuffer& screen, std::string_view pattern);

// The receive step of the main cycle: one host byte from the line through the receive table
// to the parser of the terminal type's family (FamilyRegistry); or, when none is waiting, the idle work: resuming held
// drawing, the 50 ms text flush and string checks, printer time-outs, the caret, the script
// step, and after enough idle passes a wait for the next window message, so that an idle
// session does not spin.
class ReceivePath {
  // The loop over a run of bytes, compiled over each family's parser (emulation/run_loop.h).
  friend class RunLoop;

 public:
  static constexpr int kIdleWaitMs = 1000;
  static constexpr int kCheckIntervalMs = 50;
  static constexpr int kDefaultInqThreshold = 400;
  static constexpr int kDefaultLfThreshold = 10;
  static constexpr int kLineFeedScan = 400;
  static constexpr std::size_t kMaxRun = 8192;  // bytes one receive step takes at most
  // While a stream keeps drawing held, the screen is repainted this often, so that the window
  // shows the stream going on instead of its picture standing still until the stream ends.
  static constexpr int kHeldRepaintMs = 20;
  static constexpr std::size_t kMaxActionText = 255;
  static constexpr std::uint8_t kActionEnd = 0x01;
  // A marked action command must end within this time of its marker, or it is dropped.
  static constexpr int kActionTimeLimitMs = 5000;

  ReceivePath(ScreenBuffer& screen, Pump& pump, const Clock& clock,
              ColourSlots& colours);
  ReceivePath(const ReceivePath&) = delete;
  ReceivePath& operator=(const ReceivePath&) = delete;

  void SetHostLine(HostLine* line);
  // The ReceiveTable received bytes go through (the national tables own it); nullptr: none.
  void SetReceiveTable(const ReceiveTable* table) {
    receiveTable_ = table != nullptr ? table : &noTranslation_;
  }
  void SetLinks(const ReceiveLinks& links) { emulation_.SetLinks(links); }

  int receivedPending = 0;  // ReceivedPending: reported by the line, not yet taken
  int inqThreshold = kDefaultInqThreshold;  // InqThreshold; 0: never hold
  int lfThreshold = kDefaultLfThreshold;    // LfThreshold; 0: never hold
  // MatchCheckDue of the awaited strings: raised with each host byte (up to 10000), set to 1
  // at each idle check; the script engine sets it when it starts a string wait.
  int matchCheckDue = 0;

  void ReceiveStep();
  // One byte from the line: NUL bytes skipped, RawByte set, the shown byte returned in
  // *byte. The line's code: 0 read, 10 nothing waiting, others an error (reported).
  int ReadHostByte(std::uint8_t* byte);

  int IdleCounter() const { return idleCounter_; }
  // The idle checks start over (a new string wait).
  void RestartIdleCounter() { idleCounter_ = 1; }
  Emulation& emulation() { return emulation_; }
  const Emulation& emulation() const { return emulation_; }
  TerminalFamilies& families() { return families_; }
  const TerminalFamilies& families() const { return families_; }
  Vt100Parser& vt100() { return families_.Vt100().parser(); }
  const Vt100Parser& vt100() const { return families_.Vt100().parser(); }

 private:
  // Bytes the line offers as one run, each handled as ReceiveOneByte would, with window
  // messages pumped once for the run; false when the line offers no run.
  bool ReceiveRun();
  void ReceiveOneByte();
  // Each step: what waited for a pause and is due now.
  void RunDueWork();
  // After a byte of a run: the run stops after a type change, a line input or an action
  // marker, and when the session ended (emulation/run_loop.h).
  bool RunMustStop(int type) const;
  // The program's own command next in its input, carried out; false when none is next.
  bool RunInjectedCommand();
  // The script's next step waits while what the program injected before is unread (held
  // behind a host's command, or a command not yet reached: the step must not overtake it),
  // and while the keys it queued fill their room (they wait for the host).
  bool ScriptStepWaits() const {
    return host_->InjectedInputWaiting() || !host_->RoomForScriptKeys();
  }
  void HoldDrawing();  // while drawing is not held already
  // A held screen whose last picture is kHeldRepaintMs old is repainted, and held again by
  // the next test of the hold.
  void RepaintHeldScreen();
  void EchoLineInput(std::uint8_t shown);
  void IdleWork();
  // The action command after an ESC % marker: its bytes are taken as they arrive, over as many
  // steps as the line needs to deliver them, and handed over whole.
  void StartMarkedAction();
  void CollectMarkedAction();
  void EndMarkedAction();
  // Drops a command whose end did not come within the time limit; true when it did.
  bool DropLateMarkedAction(std::int64_t now);
  // The 50 ms check: pending text drawn and logged, the string checks due.
  void IdleCheck(std::int64_t now);
  // Sleeps until the next window message or the first thing due without one.
  void WaitForNextEvent(std::int64_t now);
  std::int64_t WakeTime(std::int64_t now);
  void PrinterTimeOut(std::int64_t now);
  void StringChecks();
  void CountDown() {
    if (receivedPending > 0) --receivedPending;
  }

  ScreenBuffer& screen_;
  Pump& pump_;
  const Clock& clock_;
  NullHostLine nullHost_;
  ReceiveTable noTranslation_;
  const ReceiveTable* receiveTable_ = &noTranslation_;
  HostLine* host_ = &nullHost_;
  Emulation emulation_;
  TerminalFamilies families_;
  int idleCounter_ = 0;            // IdleCounter
  std::int64_t nextCheckTick_ = 0;  // NextCheckTick
  bool checkOwed_ = false;          // host data arrived since the last 50 ms check
  std::int64_t heldSince_ = 0;      // when drawing was last held
  struct MarkedAction {
    bool collecting = false;
    bool fromHost = false;
    std::string text;
    std::int64_t startedAt = 0;
  };
  MarkedAction marked_;
};

}  // namespace zel
