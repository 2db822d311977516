#pragma once

// One rig for every emulation: the receive path over an in-memory host line, recording
// fakes of the parts above it, and a screen on the fake platform. Host bytes go in through
// ReceiveStep exactly as in the main cycle; tests read the screen, the cursor and what was
// sent back. Free of the test framework, so fuzz targets and benchmarks use it too.

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "emulation/emulation.h"
#include "emulation/host_line.h"
#include "emulation/receive_links.h"
#include "emulation/receive_path.h"
#include "support/fake_platform.h"
#include "terminal/colour_slots.h"
#include "terminal/screen_buffer.h"
#include "terminal/terminal_window.h"

namespace zel::test {

// The host's side of the line: bytes queued to arrive, bytes the terminal sent back.
class FakeHostLine final : public HostLine {
 public:
  // Queues bytes; fromLine false marks them as injected by the program.
  void Push(std::string_view bytes, bool fromLine = true) {
    for (const char c : bytes) {
      incoming_.push_back({static_cast<std::uint8_t>(c), fromLine});
      bytes_.push_back(static_cast<std::uint8_t>(c));
    }
  }
  // One of the program's own commands, after the bytes queued so far.
  void InjectCommand(std::string_view text, bool fromHost = false) {
    commands_.push_back({incoming_.size(), InjectedCommand{std::string(text), fromHost}});
  }
  std::size_t Unread() const { return incoming_.size() - readPos_ + commands_.size(); }

  // Nothing before a command: the receive path takes it when the line reports nothing.
  int Available() override {
    return static_cast<int>(std::min<std::size_t>(BytesBeforeCommand(), chunk));
  }
  std::optional<InjectedCommand> TakeInjectedCommand() override {
    if (!CommandNext()) return std::nullopt;
    InjectedCommand command = std::move(commands_.front().second);
    commands_.pop_front();
    return command;
  }
  bool InjectedTextNext() const override {
    return !CommandNext() && readPos_ < incoming_.size() && !incoming_[readPos_].second;
  }
  bool InjectedInputWaiting() const override { return !commands_.empty(); }
  int ReadChar(std::uint8_t* byte) override {
    if (CommandNext()) return kNothingWaiting;  // the receive path's next step takes it
    if (failNextRead != 0) {
      const int code = failNextRead;
      failNextRead = 0;
      return code;
    }
    if (readPos_ >= incoming_.size()) return kNothingWaiting;
    *byte = incoming_[readPos_].first;
    lastFromLine_ = incoming_[readPos_].second;
    ++readPos_;
    hostActivity = true;
    return kByteRead;
  }
  // The bytes from the line up to the chunk size, as the port's receive buffer holds them.
  std::span<const std::uint8_t> PeekRun() override {
    if (!offerRuns || failNextRead != 0) return {};
    std::size_t end = readPos_;
    const std::size_t stop = readPos_ + BytesBeforeCommand();
    while (end < stop && end - readPos_ < chunk && incoming_[end].second) ++end;
    return {bytes_.data() + readPos_, end - readPos_};
  }
  void TakeRun(std::size_t count) override {
    if (count == 0) return;
    readPos_ += count;
    lastFromLine_ = true;
    hostActivity = true;
  }
  int CountInBuffer(std::uint8_t byte, int maxScan, int maxHits) override {
    ++countCalls;
    int hits = 0;
    int scanned = 0;
    for (std::size_t i = readPos_; i < incoming_.size(); ++i) {
      if (maxScan >= 1 && scanned >= maxScan) break;
      ++scanned;
      if (incoming_[i].first == byte && (++hits, maxHits >= 1 && hits >= maxHits)) break;
    }
    return hits;
  }
  void WriteChar(std::uint8_t byte) override {
    sent.push_back(static_cast<char>(byte));
    if (onWrite) onWrite();
  }
  void FlushOutput() override {
    flushedUpTo = sent.size();
    if (onFlush) onFlush();
  }
  bool LastByteFromLine() const override { return lastFromLine_; }
  void ReportError(const std::string& text, int code) override { errors.push_back({text, code}); }
  void DataDumpLineBreak() override { ++dumpLineBreaks; }
  void SetHostActivity() override { hostActivity = true; }
  bool NoReaderThread() const override { return noReaderThread; }
  std::optional<std::int64_t> LineServiceDueAt() const override { return serviceDueAt; }

  std::size_t chunk = 1000;  // what Available reports at most, as the port's receive buffer
  bool offerRuns = true;     // false: every byte through ReadChar
  std::string sent;
  std::size_t flushedUpTo = 0;  // how much of sent was flushed last
  std::function<void()> onFlush;  // what happens while the line sends (the window works)
  std::function<void()> onWrite;  // after each byte sent (a host slow to read: the writer waits)
  std::vector<std::pair<std::string, int>> errors;
  int failNextRead = 0;
  int dumpLineBreaks = 0;
  int countCalls = 0;
  bool hostActivity = false;
  bool noReaderThread = false;
  std::optional<std::int64_t> serviceDueAt;  // when the line service has work without a message

 private:
  bool CommandNext() const { return !commands_.empty() && commands_.front().first <= readPos_; }
  std::size_t BytesBeforeCommand() const {
    const std::size_t end = commands_.empty() ? incoming_.size() : commands_.front().first;
    return end > readPos_ ? end - readPos_ : 0;
  }

  std::vector<std::pair<std::uint8_t, bool>> incoming_;
  std::vector<std::uint8_t> bytes_;  // the same bytes, contiguous
  std::size_t readPos_ = 0;
  bool lastFromLine_ = false;
  // The program's own commands, each standing before the byte at its index.
  std::deque<std::pair<std::size_t, InjectedCommand>> commands_;
};

// The parts above the receive path, recording what they are asked and holding the script
// state a test sets up.
class RecordingLinks final : public ScriptLink,
                             public ActionLink,
                             public PrintLink,
                             public LineConsumers,
                             public SessionLink {
 public:
  ReceiveLinks All() { return ReceiveLinks{this, this, this, this, this}; }

  // --- script state
  bool scriptRunning = false;
  std::vector<std::string> immediateQueue;
  std::array<std::string, 5> waitStrings;  // 1..4
  bool stringWaiting = false;
  // A running script that waits: until scriptWaitUntil when it is not 0, else for a string.
  bool scriptWaiting = false;
  std::int64_t scriptWaitUntil = 0;
  std::array<std::string, 5> onPatterns;   // 1..4
  std::array<std::string, 5> onActions;
  int onStringCount = 0;

  // --- printer state
  bool printerOpen = false;
  bool hostPrintActive = false;
  std::int64_t hostPrintDeadline = 0;
  std::int64_t printIdleDeadline = 0;

  bool caretExists = true;
  int statusDirection = 0;

  // --- what happened
  std::vector<std::string> actionLines;
  // The commands after ESC % markers, with whether the marker came from the line; the
  // program's own commands, with whether they were the host's.
  std::vector<std::pair<std::string, bool>> markedActions, droppedActions, injectedCommands;
  std::vector<std::string> printed;
  std::vector<std::string> logged, scrollBack, captured;
  std::vector<std::string> events;  // the other calls, by name
  int caretShows = 0;
  int painterType = -1;  // the type whose profile was handed on last
  DisplayRules display;  // its display rules

  // ScriptLink
  void LineInputEnded() override { events.push_back("LineInputEnded"); }
  bool ScriptRunning() const override { return scriptRunning; }
  bool ImmediateQueueEmpty() const override { return immediateQueue.empty(); }
  std::optional<std::int64_t> StepDueAt() const override {
    if (!scriptWaiting) return ScriptLink::StepDueAt();
    if (scriptWaitUntil != 0) return scriptWaitUntil;
    return std::nullopt;
  }
  std::string ScriptStep() override {
    if (immediateQueue.empty()) return {};
    std::string line = immediateQueue.front();
    immediateQueue.erase(immediateQueue.begin());
    return line;
  }
  std::string WaitString(int slot) const override { return waitStrings[Slot(slot)]; }
  void EndStringWait() override {
    waitStrings[1].clear();
    stringWaiting = false;
    events.push_back("EndStringWait");
  }
  int OnStringCount() const override { return onStringCount; }
  void SetOnStringCount(int count) override { onStringCount = count; }
  std::string OnStringPattern(int slot) const override { return onPatterns[Slot(slot)]; }
  std::string OnStringAction(int slot) const override { return onActions[Slot(slot)]; }
  void ClearOnString(int slot) override {
    onPatterns[Slot(slot)].clear();
    onActions[Slot(slot)].clear();
  }

  // ActionLink
  void RunActionLine(const std::string& line) override { actionLines.push_back(line); }
  void RunMarkedAction(const std::string& text, bool fromHost) override {
    markedActions.emplace_back(text, fromHost);
  }
  void DropMarkedAction(const std::string& text, bool fromHost) override {
    droppedActions.emplace_back(text, fromHost);
  }
  void RunInjectedCommand(const std::string& text, bool fromHost) override {
    injectedCommands.emplace_back(text, fromHost);
  }

  // PrintLink
  void StartHostPrint() override {
    hostPrintActive = true;
    events.push_back("StartHostPrint");
  }
  void StopHostPrint() override {
    hostPrintActive = false;
    events.push_back("StopHostPrint");
  }
  void PrintLine(std::string_view bytes) override { printed.emplace_back(bytes); }
  void PrintScreen() override { events.push_back("PrintScreen"); }
  void EndPrintJob() override {
    printerOpen = false;
    hostPrintActive = false;
    events.push_back("EndPrintJob");
  }
  bool PrinterOpen() const override { return printerOpen; }
  bool HostPrintActive() const override { return hostPrintActive; }
  std::int64_t HostPrintDeadline() const override { return hostPrintDeadline; }
  std::int64_t PrintIdleDeadline() const override { return printIdleDeadline; }

  // LineConsumers
  void LogLine(std::string_view line) override { logged.emplace_back(line); }
  void ScrollBackLine(std::string_view line) override { scrollBack.emplace_back(line); }
  void CaptureLine(std::string_view line) override { captured.emplace_back(line); }

  // SessionLink
  void MarkStatusLine() override { events.push_back("MarkStatusLine"); }
  void RefreshStatusLine() override { events.push_back("RefreshStatusLine"); }
  void RefreshMenuChecks() override { events.push_back("RefreshMenuChecks"); }
  void RedrawButtons(int first, int last) override {
    events.push_back("RedrawButtons " + std::to_string(first) + "-" + std::to_string(last));
  }
  int StatusDirection() const override { return statusDirection; }
  void StoreTerminalTypeSetting(int type, bool vt220) override {
    events.push_back("StoreType " + std::to_string(type) + (vt220 ? " vt220" : ""));
  }
  void TerminalTypeInForce(const TerminalProfile& profile) override {
    painterType = profile.type;
    display = profile.display;
  }
  bool CaretExists() const override { return caretExists; }
  void HideCaret() override {}
  void ShowCaret() override { ++caretShows; }

  bool Saw(std::string_view event) const {
    return std::find(events.begin(), events.end(), event) != events.end();
  }

 private:
  static std::size_t Slot(int slot) { return static_cast<std::size_t>(std::clamp(slot, 0, 4)); }
};

// Where an expected cell colour is the role's default (colour byte 0).
inline constexpr Rgb kDefaultColour = 0xFF000000u;

struct EmulationRig {
  FakePlatform fake;
  ScreenBuffer screen;
  TerminalWindow window{screen, fake.windows, fake.clock};
  ColourSlots colours;
  FakeHostLine line;
  RecordingLinks links;
  ReceivePath receive{screen, window, fake.clock, colours};
  Emulation& em = receive.emulation();
  LineInput& lineInput = em.lineInput;

  // type 12 is the limited VT220.
  explicit EmulationRig(int type = terminal_types::kVt100, int columns = 80, int lines = 24) {
    colours.Initialise();
    screen.SetTerminalSize(columns, lines);
    screen.ApplyBufferSize();
    receive.SetHostLine(&line);
    receive.SetLinks(links.All());
    if (type == terminal_types::kRequestVt220Limited) {
      em.SetTerminalType(terminal_types::kVt100, true);
    } else {
      em.SetTerminalType(type, false);
    }
    em.FullReset();
    links.events.clear();
  }

  // Host bytes through the receive steps, as the main cycle runs them (until the session
  // ends, as the main cycle does).
  void Send(std::string_view bytes, bool fromLine = true) {
    line.Push(bytes, fromLine);
    for (int guard = 0; (line.Unread() > 0 || receive.receivedPending > 0) &&
                        !window.SessionEnding() && guard < 10'000'000;
         ++guard) {
      receive.ReceiveStep();
    }
  }
  // Idle steps until the 50 ms check has drawn the text still held back, and until an answer
  // owed to the host after its pause has gone out.
  void Settle() {
    receive.ReceiveStep();
    fake.clock.now += ReceivePath::kCheckIntervalMs + 1;
    receive.ReceiveStep();
    if (const std::optional<std::int64_t> due = em.AnswerDueAt()) {
      fake.clock.now = std::max(fake.clock.now, *due);
      receive.ReceiveStep();
    }
  }
  void Feed(std::string_view bytes) {
    Send(bytes);
    Settle();
  }

  // Line text without its trailing blanks.
  std::string Text(int number) const {
    std::string text = screen.GetLineText(number);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  CellPosition Cursor() const { return {screen.WhereX(), screen.WhereY()}; }
  // Everything a host byte can change that tests compare between two rigs: every cell,
  // the cursor, the text still held back, what went to the host and to the line consumers,
  // and the calls on the parts above.
  std::string StateDump() const {
    std::string dump;
    for (int row = 1; row <= screen.BufferRows(); ++row) {
      for (int column = 1; column <= screen.BufferColumns(); ++column) {
        const std::uint16_t colour = screen.GetCellColour(column, row);
        dump += static_cast<char>(screen.GetCellChar(column, row));
        dump += static_cast<char>(screen.GetCellAttr(column, row));
        dump += static_cast<char>(colour >> 8);
        dump += static_cast<char>(colour & 0xFF);
        const std::uint16_t field = screen.GetFieldWord(column, row);
        dump += static_cast<char>(field >> 8);
        dump += static_cast<char>(field & 0xFF);
      }
    }
    if (screen.UnicodeCells()) {
      // The Unicode planes: each cell's text, pen and style, each line's wrap mark.
      dump += "|unicode";
      for (int row = 1; row <= screen.BufferRows(); ++row) {
        dump += screen.LineWraps(row) ? "\n+" : "\n-";
        for (int column = 1; column <= screen.BufferColumns(); ++column) {
          dump += screen.UnicodeText(row, column, column) + "/" +
                  std::to_string(screen.GetCellPen(column, row)) + "/" +
                  std::to_string(screen.GetCellStyle(column, row)) + " ";
        }
      }
      dump += screen.AlternateScreenInUse() ? "|alternate" : "";
    }
    dump += "|cursor " + std::to_string(screen.WhereX()) + "," + std::to_string(screen.WhereY());
    dump += screen.WrapPending() ? " wrap" : "";
    dump += "|size " + std::to_string(screen.TerminalColumns()) + "x" +
            std::to_string(screen.TerminalLines()) + " user " + std::to_string(screen.UserColumns());
    dump += "|lines ";
    for (int row = 1; row <= screen.BufferRows(); ++row) {
      dump += static_cast<char>('0' + static_cast<int>(screen.GetLineSize(row)));
    }
    dump += screen.ScreenReverse() ? "|reverse" : "";
    dump += "|attr " + std::to_string(screen.CurrentAttr()) + " colour " +
            std::to_string(screen.CurrentColour());
    dump += "|type " + std::to_string(em.TerminalType()) + (em.Vt220Limited() ? " vt220" : "");
    dump += EmulationStateDump();
    dump += "|pending " + std::string(em.PendingText()) + "|log " + std::string(em.LineLog());
    dump += "|sent " + line.sent;
    dump += em.AnswerDueAt() ? "|answer owed" : "";
    dump += window.SessionEnding() ? "|ended" : "";
    for (const auto* list : {&links.logged, &links.scrollBack, &links.captured, &links.printed,
                             &links.events, &links.actionLines}) {
      dump += "|";
      for (const std::string& item : *list) dump += item + "\n";
    }
    for (const auto& [text, fromHost] : links.markedActions) {
      dump += "|action " + text + (fromHost ? " host" : "");
    }
    for (const auto& [text, fromHost] : links.injectedCommands) {
      dump += "|own command " + text + (fromHost ? " host" : "");
    }
    return dump;
  }
  // The shared emulation state (modes, the sequence bytes, the rendition, the saved cursor,
  // tab stops), the DEC modes and each family's own state as it tells it.
  std::string EmulationStateDump() const {
    const EmulationState& st = em.state;
    const DecModes& dec = receive.families().Dec();
    auto flags = [](std::initializer_list<bool> list) {
      std::string text;
      for (const bool b : list) text += b ? '1' : '0';
      return text;
    };
    std::string dump = "|state " + flags({st.escapeSeen, st.sequenceActive, dec.keypadApplication,
                                          dec.cursorKeysApplication, st.newLineMode, dec.returnSendsCrLf,
                                          st.insertMode, st.keyboardLocked, st.rollMode,
                                          st.statusWriteMode, st.localEcho});
    dump += " intro " + std::to_string(st.sequenceIntro) + " length " + std::to_string(st.sequenceLength) +
            " remaining " + std::to_string(st.sequenceRemaining) + " params ";
    for (const std::uint8_t b : st.sequenceParams) dump += std::to_string(b) + ",";
    dump += " vt52back " + std::to_string(dec.vt52ReturnType) + " rendition " +
            std::to_string(st.rendition.display);
    const SavedCursor& saved = st.savedCursor;
    dump += " saved " + std::to_string(saved.position.column) + "," +
            std::to_string(saved.position.line) + " " + std::to_string(saved.rendition.display);
    dump += " tabs ";
    for (const bool stop : st.tabStops) dump += stop ? '1' : '0';
    dump += " status " + st.statusWriteText;
    for (const TerminalFamily* family : em.Families().All()) family->DumpState(dump);
    return dump;
  }
  std::uint8_t Attr(int column, int number) const { return screen.GetCellAttr(column, number); }
  // The colours of a cell as RGB, kDefaultColour for a default byte.
  std::pair<Rgb, Rgb> CellRgb(int column, int number) const {
    const std::uint16_t word = screen.GetCellColour(column, number);
    auto rgb = [&](int slot) { return slot == 0 ? kDefaultColour : colours.ColourOf(slot); };
    return {rgb(word >> 8), rgb(word & 0xFF)};
  }
};

// The display rules a terminal type's family hands to the painter and the keyboard input.
inline DisplayRules DisplayRulesOf(int type, bool vt220Limited = false) {
  const EmulationRig rig;
  return rig.em.Families().Profile(type, vt220Limited).display;
}

// The end states (StateDump) of the same bytes taken in runs and one byte a step, through a
// receive table, with drawing held from the start or not: the two must be equal.
inline std::pair<std::string, std::string> RunAndSingleByteStates(int type, int columns, int lines,
                                                                  std::string_view bytes,
                                                                  const ReceiveTable& table,
                                                                  bool heldFromTheStart) {
  EmulationRig runs(type, columns, lines);
  EmulationRig single(type, columns, lines);
  single.line.offerRuns = false;
  for (EmulationRig* rig : {&runs, &single}) {
    if (!heldFromTheStart) rig->receive.inqThreshold = 0;
    rig->receive.SetReceiveTable(&table);
    rig->Feed(bytes);
  }
  return {runs.StateDump(), single.StateDump()};
}

}  // namespace zel::test
