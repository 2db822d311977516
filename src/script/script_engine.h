#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "emulation/receive_links.h"
#include "script/script_text.h"
#include "terminal/string_resources.h"
#include "terminal/text_helpers.h"

namespace zel {

class Clock;
class DialogRunner;
class HostWrites;
class Files;
class ScreenBuffer;
class TextSource;
class WindowSystem;
struct LineInput;

// Where a line comes from: through the script step (labels, GOTO and EXIT are recognised) or
// executed directly as an action line that is a script command.
enum class ScriptMode { Script, Direct };

// Who a line is on behalf of: the user (scripts, buttons, keys, menus) or the host (its action
// commands and everything they translate, queue, arm or start). A host line stays a host line
// through every queue, so that a command the host may not run unasked cannot be laundered
// through a script, a queued line or an on-string.
enum class LineOrigin { User, Host };

// What a translated line is: an action line to carry out (possibly empty); a new script line
// to translate at once (the part an IF chose, or a corrected illegal command); a label; a
// jump to a label; the end of the current script file.
enum class TranslationKind { Action, Retranslate, Label, Goto, Exit };

struct Translation {
  // The action line; the new script line for Retranslate; the label for Label and Goto.
  std::string action;
  TranslationKind kind = TranslationKind::Action;
  std::string rest;  // the text after a "|", for the immediate queue
};

// The command translator: one script line into an action line. During a label search it only
// recognises LABEL (nothing else is substituted or shown). Otherwise it substitutes the
// references (ScriptEngine::SubstituteReferences), offers the line to
// ScriptEngine::DebugLine, then reads the command word; an unknown command goes to
// ScriptEngine::IllegalScriptCommand, whose Retry answer comes back as a Retranslate of the
// corrected line. The default, used until the script commands are bound, takes every line as
// an action line already and recognises nothing during a label search.
class ScriptTranslator {
 public:
  virtual ~ScriptTranslator() = default;
  virtual Translation TranslateScriptLine(ScriptMode /*mode*/, const std::string& line,
                                          bool searching) {
    if (searching) return {};
    return Translation{line, TranslationKind::Action, {}};
  }
};

// The values references read besides the script arguments and the date: the built-in values
// and the script variables. Names arrive in upper case. The defaults know none.
class ScriptValues {
 public:
  virtual ~ScriptValues() = default;
  virtual std::optional<std::string> BuiltInValue(std::string_view /*name*/) const {
    return std::nullopt;
  }
  virtual std::optional<std::string> VariableValue(std::string_view /*name*/) const {
    return std::nullopt;
  }
};

// The rest of the session as the engine reaches it. The defaults do nothing.
class ScriptSession {
 public:
  virtual ~ScriptSession() = default;
  // ScriptRunning or DebugMode changed: the menus 110 "&Stop script" (enabled while running),
  // 105 and 106 (enabled while not), 107 and 108 (checked by the debug mode) follow.
  virtual void UpdateScriptMenus() {}
  virtual void RefreshStatusLine() {}
  // MatchCheckDue of the receive path.
  virtual void SetMatchCheckDue(int) {}
  // PendingKeys of the port layer emptied.
  virtual void ClearPendingKeys() {}
  // An unattended run whose script stopped on a line it cannot carry out: nobody is there to
  // go on by hand, so the session ends (and the run with the error status).
  virtual void EndSession() {}
  // One line for the diagnostic log (the data dump when it is on): a host's illegal line.
  virtual void DiagnosticLine(const std::string& /*text*/) {}
};

// The local date and time of day.
class CalendarClock {
 public:
  virtual ~CalendarClock() = default;
  virtual DateTime Now() const = 0;
};

class SystemCalendarClock final : public CalendarClock {
 public:
  DateTime Now() const override;
};

// What the engine builds on.
struct ScriptEngineParts {
  const ScreenBuffer& screen;    // ScreenContains
  WindowSystem& windows;         // beeps and the open-error messages
  const Clock& clock;            // the 50 ms time-wait checks
  const CalendarClock& calendar;  // time waits, date and time references
  DialogRunner& dialogs;         // SCRIPTDEBUG, ILLEGALSCRIPT and the file-open dialog
  const Files& files;            // the file-open dialog
  StringResources strings;       // built-in scripts
  LineInput& lineInput;          // the emulation's line input
};

// The ILLEGALSCRIPT dialog's answer: translate the corrected line, drop the line, or the
// script was stopped (and the line is dropped).
struct IllegalChoice {
  enum class Action { Retry, Skip, Stop };
  Action action = Action::Skip;
  std::string line;  // the corrected line for Retry
};

// The script engine: the stack of running script files with their arguments, the command and
// immediate queues, the label search, the waits (time, strings, on-strings, line input), the
// debug switch, and the step that hands the next action line to the receive path.
class ScriptEngine final : public ScriptLink {
 public:
  static constexpr int kMaxDepth = 4;
  static constexpr int kArgumentSlots = 11;  // Args[0] the name, [1..9] the arguments
  static constexpr int kStringSlots = 4;
  static constexpr std::size_t kLineLength = 80;
  static constexpr int kTimeCheckMs = 50;
  // Lines a single step may read without producing anything (labels, GOTO, a label search);
  // past that the step returns and the next one goes on, so that a script jumping in a
  // circle cannot hold up the program.
  static constexpr int kMaxLinesPerStep = 1000;
  static constexpr int kMaxRetranslations = 100;
  static constexpr char kArgumentSeparator = '\xFF';
  static constexpr const char* kInitialScript = "00010";
  static constexpr const char* kScriptFileTitle = "Enter name of script file";
  static constexpr const char* kIllegalHostText = "Illegal host script line <";

  explicit ScriptEngine(const ScriptEngineParts& parts);
  ~ScriptEngine() override;
  ScriptEngine(const ScriptEngine&) = delete;
  ScriptEngine& operator=(const ScriptEngine&) = delete;

  // Null restores the default.
  void SetTranslator(ScriptTranslator* translator);
  void SetValues(ScriptValues* values);
  void SetSession(ScriptSession* session);
  // A run nobody watches: SCRIPTDEBUG is never shown and an illegal command stops the script.
  void SetUnattended(bool unattended) { unattended_ = unattended; }
  // The files the host wrote (null: none): a script file among them runs as the host's,
  // whoever starts it.
  void SetHostWrites(const HostWrites* writes) { hostWrites_ = writes; }
  bool Unattended() const { return unattended_; }

  // --- starting and stopping
  // The script name, then its arguments, each after a byte 0xFF. A fifth nesting beeps. The
  // lines of a script started for the host, or of a file the host wrote, are host lines.
  void RunScriptFile(const std::string& nameAndArguments, LineOrigin origin = LineOrigin::User);
  // With an empty name the file-open dialog asks for one first (cancel: nothing).
  void RunScriptFileDialog(const std::string& nameAndArguments);
  // The built-in initial script "00010", at the start of every session.
  void StartInitialScript() { RunScriptFileDialog(kInitialScript); }
  // A line queued while a host line is translated is a host line whatever origin is given.
  void QueueScriptCommand(const std::string& text, LineOrigin origin = LineOrigin::User);
  void QueueImmediate(const std::string& text, LineOrigin origin = LineOrigin::User);
  // Lines waiting in the command queue.
  std::size_t CommandsQueued() const { return commands_.size(); }
  // The first line of the immediate queue, taken, with its origin; empty when there is none.
  std::string TakeImmediate(LineOrigin* origin = nullptr);
  void StopScript();
  void StopScriptAndWaits();
  void ClearWaits();
  // The end of a session: the script and every wait stopped.
  void EndSession();

  // --- ScriptLink: the receive path's calls
  void LineInputEnded() override;
  bool ScriptRunning() const override { return running_; }
  bool ImmediateQueueEmpty() const override { return immediate_.empty(); }
  std::optional<std::int64_t> StepDueAt() const override;
  std::string ScriptStep() override;
  std::string WaitString(int slot) const override;
  void EndStringWait() override;
  int OnStringCount() const override { return onStringCount_; }
  void SetOnStringCount(int count) override { onStringCount_ = count; }
  std::string OnStringPattern(int slot) const override;
  std::string OnStringAction(int slot) const override;
  void ClearOnString(int slot) override;

  bool ScreenContains(const std::string& pattern) const;

  // --- for the command translator and the action commands
  // A line's "&" references with the current level's arguments, the values, the date.
  std::string SubstituteReferences(const std::string& line) const;
  // The value of one reference name (upper case); see ReferenceLookup.
  std::optional<std::string> ReferenceValue(std::string_view name) const;
  // Args[index] of the current level; empty at depth 0 or when not given.
  std::string Argument(int index) const;
  // In debug mode the SCRIPTDEBUG dialog: the line to execute, nullopt to skip it.
  std::optional<std::string> DebugLine(const std::string& line, ScriptMode mode);
  // The ILLEGALSCRIPT dialog for a line the translator cannot take (once a line; a second
  // illegal command while the same line is translated only beeps). A host line is no script
  // error: it beeps and is logged as a diagnostic line, and is skipped without asking; the
  // user's script goes on, and an unattended run neither ends nor fails because of it.
  IllegalChoice IllegalScriptCommand(const std::string& line);
  // A script command met as an action line (direct mode); the rest after "|" is the caller's.
  Translation TranslateDirectLine(const std::string& line, LineOrigin origin = LineOrigin::User);

  // The waits. A time wait until `stamp` (TimeStamp scale), checked from the next step on.
  void SetWaitUntil(std::int64_t stamp);
  // Up to four strings (stored in upper case; empty ones skipped) to wait for.
  void SetWaitStrings(std::span<const std::string> strings);
  // Arms an on-string; false (a beep when all four are armed) when it is not armed.
  bool ArmOnString(const std::string& pattern, const std::string& action,
                   LineOrigin origin = LineOrigin::User);
  void ClearOnStrings();
  // True when an armed on-string whose action is this line was armed for the host.
  bool HostArmedOnString(std::string_view action) const;
  // The origin of the action line the last ScriptStep returned, handed over once: the next
  // call answers User until a step returns a line again.
  LineOrigin TakeStepOrigin();
  // Line input on, its text emptied.
  void StartLineInput(std::uint8_t echo, int maxLength);

  bool StringWaiting() const { return stringWaiting_; }
  std::int64_t WaitUntil() const { return waitUntil_; }
  std::int64_t TimeStampNow() const;
  bool DebugMode() const { return debugMode_; }
  void SetDebugMode(bool on);
  int DialogResult() const { return dialogResult_; }
  void SetDialogResult(int result) { dialogResult_ = result; }
  int ScriptDepth() const { return depth_; }
  // Whom the line being translated is on behalf of.
  LineOrigin TranslatingOrigin() const { return translating_; }
  // The line number last read in the current level; 0 at depth 0.
  int LineNumber() const;
  // The names of the script files running, the outermost first.
  std::vector<std::string> ScriptFileNames() const;
  const std::string& LabelSearch() const { return labelSearch_; }

  // An unattended run met an illegal command and stopped its script; the line it was.
  bool StoppedByError() const { return stoppedByError_; }
  const std::string& ErrorLine() const { return errorLine_; }

 private:
  struct Level {
    std::unique_ptr<TextSource> source;
    bool atEnd = true;
    int lineNumber = 0;
    std::string name;
    std::array<std::string, kArgumentSlots> args;
    LineOrigin origin = LineOrigin::User;
  };
  struct QueuedLine {
    std::string text;
    LineOrigin origin = LineOrigin::User;
  };
  // Host when either is: the given origin or that of the line being translated.
  LineOrigin Effective(LineOrigin given) const {
    return given == LineOrigin::Host ? given : translating_;
  }

  Level& Current() { return levels_[static_cast<std::size_t>(depth_ - 1)]; }
  const Level& Current() const { return levels_[static_cast<std::size_t>(depth_ - 1)]; }
  bool OpenLevel(Level& level);
  void FillArguments(Level& level, std::string& fields);
  void PopLevel();
  void DiscardLevel();
  void RewindLevel();
  void MarkRunning();
  // True when the time wait ended in this call.
  bool TimeWaitEnds();
  void EndTimeWait();
  std::optional<QueuedLine> FetchLine();
  Translation TranslateFetched(const QueuedLine& line);
  void QueueRest(const Translation& translation);
  std::string RunLines();

  const ScreenBuffer& screen_;
  WindowSystem& windows_;
  const Clock& clock_;
  const CalendarClock& calendar_;
  DialogRunner& dialogs_;
  const Files& files_;
  StringResources strings_;
  LineInput& lineInput_;

  ScriptTranslator defaultTranslator_;
  ScriptValues defaultValues_;
  ScriptSession defaultSession_;
  ScriptTranslator* translator_ = &defaultTranslator_;
  ScriptValues* values_ = &defaultValues_;
  ScriptSession* session_ = &defaultSession_;
  bool unattended_ = false;
  const HostWrites* hostWrites_ = nullptr;

  bool running_ = false;
  std::array<Level, kMaxDepth> levels_;
  int depth_ = 0;
  std::deque<QueuedLine> commands_;   // ScriptCommandQueue
  std::deque<QueuedLine> immediate_;  // ImmediateQueue
  LineOrigin translating_ = LineOrigin::User;  // of the line being translated
  LineOrigin stepOrigin_ = LineOrigin::User;   // of the line the last step returned
  std::string labelSearch_;

  std::int64_t waitUntil_ = 0;
  std::int64_t lastShownSecond_ = -1;
  std::int64_t nextTimeCheck_ = 0;
  bool stringWaiting_ = false;
  std::array<std::string, kStringSlots> waitStrings_;
  std::array<std::string, kStringSlots> onPatterns_;
  std::array<std::string, kStringSlots> onActions_;
  std::array<LineOrigin, kStringSlots> onOrigins_{};
  int onStringCount_ = 0;

  bool debugMode_ = false;
  int dialogResult_ = 0;
  bool illegalShown_ = false;
  bool stoppedByError_ = false;
  std::string errorLine_;
};

}  // namespace zel
