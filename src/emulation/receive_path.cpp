#include "emulation/receive_path.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>

#include "emulation/control_bytes.h"
#include "emulation/run_loop.h"
#include "platform/clock.h"
#include "terminal/screen_buffer.h"
#include "terminal/pump.h"
#include "terminal/text_helpers.h"

namespace zel {
namespace {

using namespace control_bytes;

constexpr std::uint8_t kBlank = 0x20;
// The most a line's report counts: more than a receive buffer of the port layer holds.
constexpr int kMaxPending = 1 << 24;
constexpr int kMaxMatchCheck = 10000;
constexpr int kChecksDue = 101;
constexpr int kChecksDueLast = 199;
constexpr int kChecksDone = 300;
constexpr int kPassesBeforeWaiting = 400;
constexpr int kPollingPasses = 50;
constexpr int kPollingEvery = 5;
constexpr int kPollingWaitMs = 2;
constexpr int kStringSlots = 4;
constexpr const char* kReadErrorText = " Error input q (RdChA1)";


}  // namespace

bool ScreenContains(const ScreenBuffer& screen, std::string_view pattern) {
  if (pattern.empty() || !screen.Allocated()) return false;
  std::string line;
  for (int number = 1; number <= screen.TerminalLines(); ++number) {
    line = LettersUpperCase(screen.GetLineText(number));
    if (line.find(pattern) != std::string::npos) return true;
  }
  return false;
}

ReceivePath::ReceivePath(ScreenBuffer& screen, Pump& pump, const Clock& clock,
                         ColourSlots& colours)
    : screen_(screen),
      pump_(pump),
      clock_(clock),
      emulation_(screen, pump, clock, colours),
      families_(emulation_) {}

void ReceivePath::SetHostLine(HostLine* line) {
  host_ = line != nullptr ? line : &nullHost_;
  emulation_.SetHostLine(line);
}

void ReceivePath::ReceiveStep() {
  RunDueWork();
  if (receivedPending == 0) {
    receivedPending = std::clamp(host_->Available(), 0, kMaxPending);
    if (receivedPending == 0) {
      // The program's own command next in its input: before it the line reports nothing and
      // reading gives nothing, so that it is reached here, and a host's command being
      // collected does not hold it.
      if (!RunInjectedCommand()) IdleWork();
      return;
    }
    // HostActivity is a latch that every byte read sets as well; setting it once for the
    // bytes just reported is the same, since nothing reads it before they are taken.
    host_->SetHostActivity();
    checkOwed_ = true;
  }
  if (marked_.collecting && !DropLateMarkedAction(clock_.NowMs())) {
    if (!RunInjectedCommand()) CollectMarkedAction();
    return;
  }
  RepaintHeldScreen();
  if (!screen_.UpdatesAreHeld()) HoldDrawing();
  idleCounter_ = idleCounter_ > 0 ? -1 : 0;
  if (matchCheckDue < kMaxMatchCheck) ++matchCheckDue;
  if (!ReceiveRun()) ReceiveOneByte();
  emulation_.TakeCaretTime();
  if (emulation_.actionPending) StartMarkedAction();
}

void ReceivePath::RunDueWork() {
  // What waited for a pause (a frame's drawing, an answer owed to the host, a host's upload)
  // is done when the pause is over, whatever the host sends meanwhile.
  if (const std::optional<std::int64_t> frame = emulation_.FrameHoldEnds();
      frame && *frame <= clock_.NowMs()) {
    emulation_.EndFrameHold();
    screen_.ResumeScreenUpdates();
  }
  if (emulation_.AnswerDueAt().has_value()) emulation_.SendDueAnswer(clock_.NowMs());
  ActionLink& actions = emulation_.Actions();
  if (const std::optional<std::int64_t> due = actions.DueAt(); due && *due <= clock_.NowMs()) {
    actions.RunDue();
  }
}

void ReceivePath::StartMarkedAction() {
  emulation_.actionPending = false;
  marked_.collecting = true;
  marked_.fromHost = emulation_.actionFromHost;
  marked_.text.clear();
  marked_.startedAt = clock_.NowMs();
  if (marked_.fromHost) host_->HoldInjectedInput(true);
  CollectMarkedAction();
}

void ReceivePath::CollectMarkedAction() {
  // The command language is the program's own: its bytes are taken as they came, before the
  // receive table, and never reach a parser.
  while (marked_.text.size() < kMaxActionText) {
    // A marker in the program's own text ends with that text: the line's bytes after it are
    // the host's, and never become part of a command that is not.
    if (!marked_.fromHost && !host_->InjectedTextNext()) break;
    std::uint8_t shown = 0;
    if (ReadHostByte(&shown) != HostLine::kByteRead) {
      // The host's rest comes later; the program's own text is whole when it is injected,
      // and its end also ends the command.
      if (marked_.fromHost) return;
      break;
    }
    if (emulation_.rawByte == kActionEnd) break;
    marked_.text.push_back(static_cast<char>(emulation_.rawByte));
  }
  EndMarkedAction();
}

bool ReceivePath::DropLateMarkedAction(std::int64_t now) {
  if (now - marked_.startedAt <= kActionTimeLimitMs) return false;
  // What comes after a command that never ended is the host's data again.
  marked_.collecting = false;
  host_->HoldInjectedInput(false);
  emulation_.Actions().DropMarkedAction(marked_.text, marked_.fromHost);
  marked_.text.clear();
  return true;
}

void ReceivePath::EndMarkedAction() {
  marked_.collecting = false;
  host_->HoldInjectedInput(false);
  const std::string text = std::move(marked_.text);
  marked_.text.clear();
  emulation_.Actions().RunMarkedAction(text, marked_.fromHost);
}

void ReceivePath::ReceiveOneByte() {
  std::uint8_t shown = 0;
  if (ReadHostByte(&shown) == HostLine::kByteRead) {
    if (emulation_.lineInput.active) EchoLineInput(shown);
    // The echo may have waited for a host that reads nothing while the window closed.
    if (pump_.SessionEnding()) return;
    // A type without a parser (none, 9) takes the byte and drops it.
    if (ByteParser* parser = emulation_.Family().Parser()) {
      parser->ParseByte(emulation_.rawByte, shown);
    }
  }
}

bool ReceivePath::ReceiveRun() {
  if (emulation_.lineInput.active) return false;
  const int type = emulation_.TerminalType();
  TerminalFamily& family = emulation_.Family();
  if (family.Parser() == nullptr) return false;
  pump_.PumpPending();
  const std::span<const std::uint8_t> offered = host_->PeekRun();
  if (offered.size() < 2 || RunMustStop(type)) {
    return false;
  }
  const std::size_t count =
      std::min({offered.size(), kMaxRun, static_cast<std::size_t>(std::max(receivedPending, 1))});
  const std::uint8_t* raw = offered.data();
  std::array<std::uint8_t, kMaxRun> translated;
  const std::uint8_t* shown = raw;
  if (!receiveTable_->LeavesAllBytes()) {
    for (std::size_t i = 0; i < count; ++i) translated[i] = receiveTable_->Translate(raw[i]);
    shown = translated.data();
  }
  // The family hands its own parser to the loop, so that its byte handling is inlined.
  RunLoop loop(*this);
  const std::size_t done = family.ParseRun(loop, raw, shown, count);
  matchCheckDue = std::min(matchCheckDue + static_cast<int>(done) - 1, kMaxMatchCheck);
  return true;
}

int ReceivePath::ReadHostByte(std::uint8_t* byte) {
  std::uint8_t read = 0;
  int code;
  do {
    pump_.PumpPending();
    // A closed window has freed the screen: no byte reaches a parser any more.
    if (pump_.SessionEnding()) return HostLine::kNothingWaiting;
    code = host_->ReadChar(&read);
    if (code != HostLine::kByteRead) {
      if (code == HostLine::kNothingWaiting) {
        receivedPending = 0;
      } else {
        host_->ReportError(kReadErrorText, code);
      }
      return code;
    }
    CountDown();  // NUL bytes are counted and never reach a parser
  } while (read == 0);
  emulation_.rawByte = read;
  if (read == kEsc) emulation_.escapeFromLine = host_->LastByteFromLine();
  read = receiveTable_->Translate(read);
  emulation_.shownByte = read;
  *byte = read;
  return code;
}

void ReceivePath::HoldDrawing() {
  bool hold = inqThreshold >= 1 && receivedPending > inqThreshold;
  if (!hold && screen_.WhereY() >= screen_.TerminalLines() && lfThreshold >= 1) {
    hold = host_->CountInBuffer(kLf, kLineFeedScan, lfThreshold) >= lfThreshold;
  }
  if (hold) {
    screen_.HoldScreenUpdates();
    screen_.OweRepaint();
    heldSince_ = clock_.NowMs();
  }
}

void ReceivePath::RepaintHeldScreen() {
  // Drawing held for a switch's frame is drawn when that frame is over (RunDueWork).
  if (emulation_.FrameHoldEnds().has_value()) return;
  if (!screen_.UpdatesAreHeld() || clock_.NowMs() - heldSince_ < kHeldRepaintMs) return;
  screen_.ResumeScreenUpdates();
}

void ReceivePath::EchoLineInput(std::uint8_t shown) {
  const std::uint8_t echo = emulation_.lineInput.echo;
  if (echo == kBlank) return;
  host_->WriteChar(echo == 0 || shown < 0x20 || emulation_.state.escapeSeen ? shown : echo);
}

void ReceivePath::IdleWork() {
  ScriptLink& script = emulation_.Script();
  SessionLink& session = emulation_.Session();
  emulation_.EndFrameHold();
  if (screen_.UpdatesAreHeld()) screen_.ResumeScreenUpdates();

  const std::int64_t now = clock_.NowMs();
  if (idleCounter_ == 0) nextCheckTick_ = now + kCheckIntervalMs;
  // The 50 ms check; never inside a sequence, which it would split.
  if (!emulation_.state.sequenceActive && now > nextCheckTick_) IdleCheck(now);

  PrinterTimeOut(now);

  if (marked_.collecting) DropLateMarkedAction(now);

  emulation_.TakeCaretTime();
  if (!session.CaretExists()) emulation_.caretShowTick = 0;
  if (emulation_.caretShowTick != Emulation::kCaretShown && now > emulation_.caretShowTick &&
      !emulation_.caretOff) {
    session.ShowCaret();
    emulation_.caretShowTick = Emulation::kCaretShown;
  }

  // A serial port without its reader thread is polled: short waits keep the window alive.
  if (idleCounter_ > kPollingPasses && host_->NoReaderThread() &&
      idleCounter_ % kPollingEvery == 0 && !pump_.KeyAvailable() && !script.ScriptRunning() &&
      script.ImmediateQueueEmpty()) {
    pump_.PumpWait(kPollingWaitMs);
  }

  if (idleCounter_ >= kChecksDue && idleCounter_ <= kChecksDueLast) {
    idleCounter_ = kChecksDone;
    StringChecks();
  } else if (idleCounter_ < 0) {
    idleCounter_ = 1;
  } else if (idleCounter_ < kPassesBeforeWaiting) {
    ++idleCounter_;
  } else if (!host_->NoReaderThread()) {
    WaitForNextEvent(now);
  }

  if (!ScriptStepWaits() && (script.ScriptRunning() || !script.ImmediateQueueEmpty())) {
    const std::string line = script.ScriptStep();
    if (!line.empty()) emulation_.Actions().RunActionLine(line);
  }
}

void ReceivePath::IdleCheck(std::int64_t now) {
  nextCheckTick_ = now + kCheckIntervalMs;
  checkOwed_ = false;
  matchCheckDue = 1;
  idleCounter_ = kChecksDue;
  emulation_.AppendPendingToLog();
  if (!emulation_.LineLog().empty()) emulation_.FlushPendingText();
}

void ReceivePath::WaitForNextEvent(std::int64_t now) {
  // The check the last host data is owed is made now instead of after the sleep, so that text
  // without a line end is drawn before the program sleeps; the string checks follow in the
  // next passes, which then come back here.
  if (checkOwed_ && !emulation_.state.sequenceActive) {
    IdleCheck(now);
    return;
  }
  const std::int64_t wake = WakeTime(now);
  if (wake <= now) return;
  // Nothing typed stays in a send buffer while the program sleeps. Sending lets the window
  // work, so what came meanwhile (the host's answer, a key) is already queued: no sleep then.
  host_->FlushOutput();
  if (pump_.WorkQueued()) return;
  const std::int64_t left = wake - clock_.NowMs();
  if (left > 0) pump_.WaitForMessage(static_cast<int>(left));
}

std::int64_t ReceivePath::WakeTime(std::int64_t now) {
  // Host data, keys, commands and line events all come as window messages and end the wait;
  // the wake time is the first thing that is due without one.
  std::int64_t wake = now + kIdleWaitMs;
  const auto due = [&wake, now](std::int64_t tick) {
    if (tick > now) wake = std::min(wake, tick);
  };
  const std::optional<std::int64_t> step =
      ScriptStepWaits() ? std::nullopt : emulation_.Script().StepDueAt();
  if (step) {
    if (*step <= now) return now;
    due(*step);
  }
  if (const std::optional<std::int64_t> line = host_->LineServiceDueAt()) {
    if (*line <= now) return now;
    due(*line);
  }
  if (emulation_.caretShowTick != Emulation::kCaretShown && !emulation_.caretOff) {
    due(emulation_.caretShowTick + 1);
  }
  for (const std::optional<std::int64_t> work :
       {emulation_.AnswerDueAt(), emulation_.Actions().DueAt()}) {
    if (!work) continue;
    if (*work <= now) return now;
    due(*work);
  }
  if (marked_.collecting) due(marked_.startedAt + kActionTimeLimitMs + 1);
  PrintLink& print = emulation_.Print();
  if (print.PrinterOpen() || print.HostPrintActive()) {
    due((print.HostPrintActive() ? print.HostPrintDeadline() : print.PrintIdleDeadline()) + 1);
  }
  return wake;
}

void ReceivePath::PrinterTimeOut(std::int64_t now) {
  // The host's print mode times out also before its first line is handed on (the bytes are
  // still collected), so what it printed last is printed and the wait cursor goes.
  PrintLink& print = emulation_.Print();
  if (!print.PrinterOpen() && !print.HostPrintActive()) return;
  const std::int64_t deadline =
      print.HostPrintActive() ? print.HostPrintDeadline() : print.PrintIdleDeadline();
  if (now <= deadline) return;
  families_.FlushPrinting();
  print.EndPrintJob();
}

void ReceivePath::StringChecks() {
  ScriptLink& script = emulation_.Script();
  SessionLink& session = emulation_.Session();
  if (script.OnStringCount() != 0) {
    for (int slot = 1; slot <= kStringSlots; ++slot) {
      const std::string pattern = script.OnStringPattern(slot);
      if (pattern.empty() || !ScreenContains(screen_, pattern)) continue;
      const std::string action = script.OnStringAction(slot);
      script.SetOnStringCount(script.OnStringCount() - 1);
      session.RefreshStatusLine();
      emulation_.Actions().RunActionLine(action);
      script.ClearOnString(slot);
    }
  }
  if (matchCheckDue != 0 && !script.WaitString(1).empty()) {
    matchCheckDue = 0;
    for (int slot = 1; slot <= kStringSlots; ++slot) {
      const std::string text = script.WaitString(slot);
      if (!text.empty() && ScreenContains(screen_, text)) {
        script.EndStringWait();
        session.RefreshStatusLine();
        break;
      }
    }
  }
}

bool ReceivePath::RunInjectedCommand() {
  // Once the session ends (the screen may be freed) nothing more is carried out.
  if (pump_.SessionEnding()) return false;
  std::optional<InjectedCommand> command = host_->TakeInjectedCommand();
  if (!command) return false;
  // Text the host left pending is written first, as a control byte would write it; inside a
  // sequence there is none, and the sequence is left as it is.
  if (!emulation_.state.sequenceActive) {
    emulation_.AppendPendingToLog();
    emulation_.FlushPendingText();
  }
  emulation_.Actions().RunInjectedCommand(command->text, command->fromHost);
  return true;
}

}  // namespace zel
