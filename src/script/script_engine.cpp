#include "script/script_engine.h"

#include <ctime>

#include "emulation/emulation.h"
#include "emulation/receive_path.h"
#include "platform/clock.h"
#include "platform/window_system.h"
#include "terminal/dialog_runner.h"
#include "terminal/file_names.h"
#include "terminal/host_writes.h"
#include "terminal/text_source.h"
#include "terminal/text_helpers.h"

namespace zel {
namespace {

constexpr int kDialogOk = 1;
constexpr int kDebugStop = 5;
constexpr int kDebugUndo = 6;
constexpr int kDebugOff = 7;
constexpr int kIllegalStop = 3;
constexpr int kTitleItem = 501;
constexpr int kLineItem = 201;
constexpr const char* kDebugTitleStep = "Script command (conditional test)";
constexpr const char* kDebugTitleDirect = "Script command";
constexpr const char* kEmptyLineShown = "* (empty)";

std::string WithoutTrailingBlanks(std::string text) {
  // For a text of blanks alone the search gives npos, and npos + 1 wraps to 0, so the whole text
  // is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The text up to the first 0xFF, removed from `fields` with its 0xFF.
std::string TakeField(std::string& fields) {
  // With no separator left the rest is taken whole, and later calls give empty fields. A missing
  // field and an empty one therefore look the same to FillArguments.
  const std::size_t end = fields.find(ScriptEngine::kArgumentSeparator);
  std::string field = fields.substr(0, end);
  fields.erase(0, end == std::string::npos ? fields.size() : end + 1);
  return field;
}

// slot 1..4 as an index; nullopt outside.
std::optional<std::size_t> SlotIndex(int slot) {
  if (slot < 1 || slot > ScriptEngine::kStringSlots) return std::nullopt;
  return static_cast<std::size_t>(slot - 1);
}

// The origin of the line being translated, for as long as it is translated.
class OriginScope {
 public:
  // saved_ takes the old origin before the body overwrites it, so scopes can nest: a line
  // translated while another is being translated gives the outer origin back at its end.
  OriginScope(LineOrigin& current, LineOrigin origin) : current_(current), saved_(current) {
    current_ = origin;
  }
  ~OriginScope() { current_ = saved_; }
  OriginScope(const OriginScope&) = delete;
  OriginScope& operator=(const OriginScope&) = delete;

 private:
  LineOrigin& current_;
  LineOrigin saved_;
};

// The engine's references for the substitution.
class EngineReferences final : public ReferenceLookup {
 public:
  explicit EngineReferences(const ScriptEngine& engine) : engine_(engine) {}
  std::optional<std::string> ReferenceValue(std::string_view name) const override {
    return engine_.ReferenceValue(name);
  }

 private:
  const ScriptEngine& engine_;
};

}  // namespace

DateTime SystemCalendarClock::Now() const {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (::localtime_r(&now, &local) == nullptr) return {};
  // tm counts years from 1900 and months from 0: a tm_year of 124 and a tm_mon of 0 give January
  // 2024.
  return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour,        local.tm_min,     local.tm_sec};
}

ScriptEngine::ScriptEngine(const ScriptEngineParts& parts)
    : screen_(parts.screen),
      windows_(parts.windows),
      clock_(parts.clock),
      calendar_(parts.calendar),
      dialogs_(parts.dialogs),
      files_(parts.files),
      strings_(parts.strings),
      lineInput_(parts.lineInput) {
  // Each level gets its own source once and keeps it. Opening and closing a level reuses the
  // object, so a caller's file stays open at its place while a called script runs.
  for (Level& level : levels_) level.source = std::make_unique<TextSource>(strings_);
}

ScriptEngine::~ScriptEngine() = default;

// Null puts the built-in default back, so translator_ can be called without a test. SetValues and
// SetSession keep the same rule.
void ScriptEngine::SetTranslator(ScriptTranslator* translator) {
  translator_ = translator != nullptr ? translator : &defaultTranslator_;
}

void ScriptEngine::SetValues(ScriptValues* values) {
  values_ = values != nullptr ? values : &defaultValues_;
}

void ScriptEngine::SetSession(ScriptSession* session) {
  session_ = session != nullptr ? session : &defaultSession_;
}

// ---------------------------------------------------------------- levels

bool ScriptEngine::OpenLevel(Level& level) {
  return OpenTextSource(level.name, *level.source) == 0;
}

void ScriptEngine::RunScriptFile(const std::string& nameAndArguments, LineOrigin origin) {
  if (depth_ >= kMaxDepth) {
    windows_.Beep();
    return;
  }
  ++depth_;
  Level& level = Current();
  level.origin = Effective(origin);
  level.lineNumber = 0;
  level.args = {};
  std::string fields = nameAndArguments;
  level.name = Clipped(TakeField(fields), kLineLength);
  // Whoever starts it, what the host wrote does no more than the host could.
  if (hostWrites_ != nullptr && hostWrites_->Wrote(level.name)) level.origin = LineOrigin::Host;
  level.atEnd = true;
  if (!OpenLevel(level)) {
    DebugMessage(dialogs_.PlatformDialogs(), windows_,
                 "Open script file error, first try file <" + level.name, 0);
    if (!OpenLevel(level)) {
      DebugMessage(dialogs_.PlatformDialogs(), windows_,
                   "Open script file error file " + level.name, 0);
      windows_.Beep();
      // A running script's next step pops the level; with none running no step would come.
      if (!running_) DiscardLevel();
      return;
    }
  }
  level.atEnd = false;
  MarkRunning();
  FillArguments(level, fields);
}

void ScriptEngine::FillArguments(Level& level, std::string& fields) {
  level.args[0] = level.name;
  // depth_ already counts the new level, so the caller is two below it: at depth 2 the caller is
  // levels_[0].
  const Level* caller = depth_ > 1 ? &levels_[static_cast<std::size_t>(depth_ - 2)] : nullptr;
  for (std::size_t i = 1; i <= 9; ++i) {
    std::string field = Clipped(TakeField(fields), kLineLength);
    // An argument left empty is inherited from the caller. If the caller's first argument is A and
    // the call gives an empty first field and X as the second, the called script sees A and X. An
    // argument thus cannot be passed on as deliberately empty when the caller has a value for it.
    if (field.empty() && caller != nullptr) field = caller->args[i];
    level.args[i] = std::move(field);
  }
}

void ScriptEngine::RunScriptFileDialog(const std::string& nameAndArguments) {
  std::string chosen = nameAndArguments;
  if (chosen.empty()) {
    const FileChoice choice = AskInputFile(dialogs_, files_, kScriptFileTitle, "", {"*.SCR", "*.DOC"});
    if (!choice.chosen) return;
    chosen = choice.name;
  }
  RunScriptFile(chosen);
  // A failed open with no script running leaves running_ false, and then there is nothing new for
  // the menus to show.
  if (running_) session_->UpdateScriptMenus();
}

// Needs depth_ of at least 1. Unlike PopLevel it has no test of its own, so callers check first.
void ScriptEngine::DiscardLevel() {
  Level& level = Current();
  level.args = {};
  CloseTextSource(*level.source);
  level.atEnd = true;
  --depth_;
}

// With no file open, leaving a level means ending the script. Popping the last file does not stop
// it: lines in commands_ may still follow, and a later fetch or step that finds nothing does the
// stopping.
void ScriptEngine::PopLevel() {
  if (depth_ == 0) {
    StopScript();
    return;
  }
  DiscardLevel();
}

// Goes back to the first line by closing and reopening the file. Arguments and origin are kept, as
// it is still the same call. Needs an open level.
void ScriptEngine::RewindLevel() {
  Level& level = Current();
  CloseTextSource(*level.source);
  if (!OpenLevel(level)) {
    PopLevel();
    return;
  }
  level.atEnd = false;
  level.lineNumber = 0;
}

int ScriptEngine::LineNumber() const { return depth_ > 0 ? Current().lineNumber : 0; }

std::vector<std::string> ScriptEngine::ScriptFileNames() const {
  std::vector<std::string> names;
  // Outermost script first, the one now running last.
  for (int i = 0; i < depth_; ++i) names.push_back(levels_[static_cast<std::size_t>(i)].name);
  return names;
}

std::string ScriptEngine::Argument(int index) const {
  if (depth_ == 0 || index < 0 || index >= kArgumentSlots) return {};
  return Current().args[static_cast<std::size_t>(index)];
}

// ---------------------------------------------------------------- queues and stopping

void ScriptEngine::MarkRunning() {
  const bool wasRunning = running_;
  running_ = true;
  session_->UpdateScriptMenus();
  if (!wasRunning) session_->RefreshStatusLine();
}

// Unlike QueueImmediate, this starts the script state. The line waits until the open script files
// have ended, since FetchLine looks at commands_ last.
void ScriptEngine::QueueScriptCommand(const std::string& text, LineOrigin origin) {
  std::string line = Clipped(WithoutTrailingBlanks(text), kLineLength);
  if (line.empty()) return;
  commands_.push_back(QueuedLine{std::move(line), Effective(origin)});
  MarkRunning();
}

void ScriptEngine::QueueImmediate(const std::string& text, LineOrigin origin) {
  std::string line = Clipped(WithoutTrailingBlanks(text), kLineLength);
  if (!line.empty()) immediate_.push_back(QueuedLine{std::move(line), Effective(origin)});
}

std::string ScriptEngine::TakeImmediate(LineOrigin* origin) {
  // Set before the test for an empty queue, so the caller gets a defined origin even when there is
  // no line.
  if (origin != nullptr) *origin = LineOrigin::User;
  if (immediate_.empty()) return {};
  QueuedLine line = std::move(immediate_.front());
  immediate_.pop_front();
  if (origin != nullptr) *origin = line.origin;
  return std::move(line.text);
}

// Can be called in the middle of a translation, as IllegalScriptCommand does, so after a
// translator call the levels and queues may be gone. String waits and armed ON strings are left
// alone; StopScriptAndWaits and ClearWaits deal with those.
void ScriptEngine::StopScript() {
  running_ = false;
  commands_.clear();
  immediate_.clear();
  while (depth_ > 0) DiscardLevel();
  // A search left behind would make the next script skip to the label.
  labelSearch_.clear();
  waitUntil_ = 0;
  session_->UpdateScriptMenus();
  session_->RefreshStatusLine();
}

void ScriptEngine::StopScriptAndWaits() {
  StopScript();
  lineInput_.active = false;
  for (std::string& text : waitStrings_) text.clear();
  stringWaiting_ = false;
  session_->SetMatchCheckDue(0);
  session_->ClearPendingKeys();
}

void ScriptEngine::ClearWaits() {
  stringWaiting_ = false;
  waitUntil_ = 0;
  ClearOnStrings();
  session_->RefreshStatusLine();
}

// Both calls are needed: the first ends the script, the line input and the awaited strings, the
// second also disarms the ON strings.
void ScriptEngine::EndSession() {
  StopScriptAndWaits();
  ClearWaits();
}

// ---------------------------------------------------------------- waits

void ScriptEngine::LineInputEnded() { EndTimeWait(); }

void ScriptEngine::EndTimeWait() {
  waitUntil_ = 0;
  // No real stamp equals -1, so the first check of the next wait refreshes the status line at
  // once.
  lastShownSecond_ = -1;
  session_->RefreshStatusLine();
}

// The zel:: is required: inside the class the member's name hides the free function. The same
// holds for ScreenContains and SubstituteReferences.
std::int64_t ScriptEngine::TimeStampNow() const { return zel::TimeStampNow(calendar_.Now()); }

void ScriptEngine::SetWaitUntil(std::int64_t stamp) {
  waitUntil_ = stamp;
  // Lets the next step compare the stamp at once instead of sitting out the interval left from an
  // earlier wait. A stamp of 0 means no time wait.
  nextTimeCheck_ = 0;
}

void ScriptEngine::SetWaitStrings(std::span<const std::string> strings) {
  for (std::string& text : waitStrings_) text.clear();
  std::size_t used = 0;
  for (const std::string& text : strings) {
    if (used == waitStrings_.size()) break;
    // Empty strings take no slot, so the used slots are packed from the front: an empty string
    // followed by "login" puts LOGIN in slot 1. Strings beyond the last slot are dropped.
    if (text.empty()) continue;
    waitStrings_[used++] = LettersUpperCase(Clipped(text, kLineLength));
  }
  // When all strings were empty the flag keeps its former value; no new wait begins.
  if (used > 0) stringWaiting_ = true;
  session_->SetMatchCheckDue(1);
}

std::string ScriptEngine::WaitString(int slot) const {
  const std::optional<std::size_t> index = SlotIndex(slot);
  return index ? waitStrings_[*index] : std::string();
}

void ScriptEngine::EndStringWait() {
  waitStrings_[0].clear();
  stringWaiting_ = false;
}

bool ScriptEngine::ArmOnString(const std::string& pattern, const std::string& action,
                               LineOrigin origin) {
  if (onStringCount_ >= kStringSlots) {
    windows_.Beep();
    return false;
  }
  if (pattern.empty() || action.empty()) return false;
  for (std::size_t i = 0; i < onPatterns_.size(); ++i) {
    // An empty pattern marks a free slot, which is why an empty pattern is refused above.
    if (!onPatterns_[i].empty()) continue;
    onPatterns_[i] = LettersUpperCase(Clipped(pattern, kLineLength));
    onActions_[i] = Clipped(action, kLineLength);
    onOrigins_[i] = Effective(origin);
    ++onStringCount_;
    return true;
  }
  return false;
}

void ScriptEngine::ClearOnStrings() {
  for (std::size_t i = 0; i < onPatterns_.size(); ++i) {
    onPatterns_[i].clear();
    onActions_[i].clear();
    onOrigins_[i] = LineOrigin::User;
  }
  onStringCount_ = 0;
}

bool ScriptEngine::HostArmedOnString(std::string_view action) const {
  for (std::size_t i = 0; i < onPatterns_.size(); ++i) {
    const bool armed = !onPatterns_[i].empty();
    // The action is compared exactly, in the clipped form in which ArmOnString stored it.
    if (armed && onOrigins_[i] == LineOrigin::Host && onActions_[i] == action) return true;
  }
  return false;
}

LineOrigin ScriptEngine::TakeStepOrigin() {
  const LineOrigin origin = stepOrigin_;
  // The origin can be taken once per step. Resetting it keeps a host line's origin from being
  // applied to something done later.
  stepOrigin_ = LineOrigin::User;
  return origin;
}

std::string ScriptEngine::OnStringPattern(int slot) const {
  const std::optional<std::size_t> index = SlotIndex(slot);
  return index ? onPatterns_[*index] : std::string();
}

std::string ScriptEngine::OnStringAction(int slot) const {
  const std::optional<std::size_t> index = SlotIndex(slot);
  return index ? onActions_[*index] : std::string();
}

void ScriptEngine::ClearOnString(int slot) {
  const std::optional<std::size_t> index = SlotIndex(slot);
  if (!index) return;
  onPatterns_[*index].clear();
  onActions_[*index].clear();
  onOrigins_[*index] = LineOrigin::User;
}

void ScriptEngine::StartLineInput(std::uint8_t echo, int maxLength) {
  lineInput_.active = true;
  lineInput_.text.clear();
  lineInput_.echo = echo;
  lineInput_.max = maxLength;
  lineInput_.forHost = translating_ == LineOrigin::Host;
}

bool ScriptEngine::ScreenContains(const std::string& pattern) const {
  // Cut to the same length as the stored wait and ON patterns; the view avoids a copy.
  return zel::ScreenContains(screen_, std::string_view(pattern).substr(0, kLineLength));
}

void ScriptEngine::SetDebugMode(bool on) {
  if (debugMode_ == on) return;
  debugMode_ = on;
  session_->UpdateScriptMenus();
}

// ---------------------------------------------------------------- the step

bool ScriptEngine::TimeWaitEnds() {
  const std::int64_t now = clock_.NowMs();
  // Two clocks are at work: the millisecond clock spaces the checks kTimeCheckMs apart, and the
  // calendar stamp decides whether the wait is over.
  if (now <= nextTimeCheck_) return false;
  nextTimeCheck_ = now + kTimeCheckMs;
  const std::int64_t stamp = TimeStampNow();
  if (stamp >= waitUntil_) {
    // A wait can cover a line input with a time limit; when the time is up the input ends with it.
    lineInput_.active = false;
    EndTimeWait();
    return true;
  }
  if (stamp != lastShownSecond_) {
    session_->RefreshStatusLine();  // it shows the time left
    lastShownSecond_ = stamp;
  }
  return false;
}

// Gives 0 for a step due now, a time on the millisecond clock for a time wait, and nullopt when no
// time can be named.
std::optional<std::int64_t> ScriptEngine::StepDueAt() const {
  // Mirrors ScriptStep: what it would do now, and when a waiting step could end its wait.
  if (!running_ && immediate_.empty()) return std::nullopt;
  if (commands_.empty() && immediate_.empty() && depth_ == 0) return 0;  // the step stops it
  // TimeWaitEnds still refuses when the clock equals nextTimeCheck_, so the first useful moment is
  // one millisecond later. The time wait is tested before the string wait, as in ScriptStep.
  if (waitUntil_ != 0) return nextTimeCheck_ + 1;
  if (stringWaiting_) return std::nullopt;
  return 0;
}

// An empty result means there is nothing to carry out now; the script may be waiting, stopped, or
// just not finished reading. Waits hold back immediate lines too, because they are tested before
// any line is fetched.
std::string ScriptEngine::ScriptStep() {
  stepOrigin_ = LineOrigin::User;
  if (commands_.empty() && immediate_.empty() && depth_ == 0) {
    StopScript();
    return {};
  }
  if (waitUntil_ != 0) {
    // The step in which a time wait ends goes on even while a string is awaited.
    if (!TimeWaitEnds()) return {};
  } else if (stringWaiting_) {
    return {};
  }
  return RunLines();
}

// nullopt has two meanings that RunLines tells apart by running_: the innermost file has no more
// lines, or nothing was left at all and the script has been stopped.
std::optional<ScriptEngine::QueuedLine> ScriptEngine::FetchLine() {
  if (!immediate_.empty()) {
    QueuedLine line = std::move(immediate_.front());
    immediate_.pop_front();
    return line;
  }
  if (depth_ >= 1) {
    Level& level = Current();
    while (!level.atEnd && !level.source->AtEnd()) {
      std::string line = ReadLine(*level.source);
      // Empty lines are skipped without being counted, so lineNumber numbers the lines handed out:
      // in a file of A, an empty line and B, B is number 2.
      if (line.empty()) continue;
      ++level.lineNumber;
      return QueuedLine{Clipped(std::move(line), kLineLength), level.origin};
    }
    level.atEnd = true;
    return std::nullopt;
  }
  if (!commands_.empty()) {
    QueuedLine line = std::move(commands_.front());
    commands_.pop_front();
    return line;
  }
  StopScript();
  return std::nullopt;
}

void ScriptEngine::QueueRest(const Translation& translation) {
  if (!translation.rest.empty()) QueueImmediate(translation.rest);
}

Translation ScriptEngine::TranslateFetched(const QueuedLine& line) {
  const bool searching = !labelSearch_.empty();
  illegalShown_ = false;
  // The scope must cover the translator calls below, because IllegalScriptCommand reads
  // translating_ to decide whether to involve the user.
  OriginScope scope(translating_, line.origin);
  Translation translation =
      translator_->TranslateScriptLine(ScriptMode::Script, line.text, searching);
  QueueRest(translation);
  for (int again = 0; translation.kind == TranslationKind::Retranslate; ++again) {
    // Bounds a line that keeps translating into another one. The translator is called at most
    // kMaxRetranslations + 1 times, then the line is given up.
    if (again == kMaxRetranslations) return {};
    translation = translator_->TranslateScriptLine(ScriptMode::Script, translation.action, searching);
    QueueRest(translation);
  }
  return translation;
}

std::string ScriptEngine::RunLines() {
  // A script that loops between a label and a jump without producing an action would never return.
  // At the limit the step ends empty-handed, and the next one goes on from the same place.
  for (int read = 0; read < kMaxLinesPerStep; ++read) {
    const std::optional<QueuedLine> line = FetchLine();
    if (!line) {
      if (!running_) return {};
      PopLevel();
      // A label not found in a called script is searched in its caller from the start.
      if (!labelSearch_.empty() && depth_ >= 1) RewindLevel();
      continue;
    }
    const Translation translation = TranslateFetched(*line);
    // While a label is sought, every result except the matching label is dropped, actions
    // included. A label found nowhere uses up the open levels and then commands_, until FetchLine
    // stops the script and clears the search.
    if (!labelSearch_.empty()) {
      if (translation.kind == TranslationKind::Label &&
          UpperCase(translation.action) == labelSearch_) {
        labelSearch_.clear();
      }
      continue;
    }
    switch (translation.kind) {
      case TranslationKind::Action:
        stepOrigin_ = line->origin;
        return translation.action;
      case TranslationKind::Goto:
        // Labels are searched from the start of the file: a jump goes either way.
        labelSearch_ = Clipped(UpperCase(translation.action), kLineLength);
        // Queued commands cannot be rewound: with no file open, only those still waiting are
        // searched.
        if (depth_ >= 1) RewindLevel();
        break;
      case TranslationKind::Exit:
        PopLevel();
        // Ends the step without an action; the caller's next line is read in the next step.
        return {};
      case TranslationKind::Label:
      case TranslationKind::Retranslate:
        break;
    }
  }
  return {};
}

// ---------------------------------------------------------------- lines for the translator

std::optional<std::string> ScriptEngine::ReferenceValue(std::string_view name) const {
  if (name.size() == 1 && name[0] >= '1' && name[0] <= '9') {
    // A host's line reads the arguments only of a script that runs as the host's.
    const bool hostReads = translating_ == LineOrigin::Host;
    if (hostReads && (depth_ == 0 || Current().origin != LineOrigin::Host)) return std::nullopt;
    return Argument(name[0] - '0');
  }
  if (std::optional<std::string> value = values_->BuiltInValue(name)) return value;
  if (std::optional<std::string> part = DateTimePart(name, calendar_.Now())) return part;
  return values_->VariableValue(name);
}

std::string ScriptEngine::SubstituteReferences(const std::string& line) const {
  return zel::SubstituteReferences(line, EngineReferences(*this));
}

// Returns the line to carry out, perhaps edited by the user, or nullopt if it is to be skipped.
// Unattended runs pass straight through, as nobody is there to answer.
std::optional<std::string> ScriptEngine::DebugLine(const std::string& line, ScriptMode mode) {
  if (!debugMode_ || unattended_) return line;
  // Comparing against this shown text also covers the placeholder: left untouched, it gives back
  // the empty line and not the words in the dialog.
  const std::string shown = line.empty() ? std::string(kEmptyLineShown) : line;
  for (;;) {
    dialogs_.PresetItemText(kTitleItem,
                            mode == ScriptMode::Script ? kDebugTitleStep : kDebugTitleDirect);
    dialogs_.PresetItemText(kLineItem, shown);
    switch (dialogs_.RunDialog("SCRIPTDEBUG", kDialogOk, kDialogOk)) {
      case kDialogOk: {
        // The dialog holds 80 characters: a longer line left as it was stays whole.
        const std::string edited = dialogs_.GetItemText(kLineItem);
        return edited == Clipped(shown, DialogRunner::kTextLength) ? line : edited;
      }
      case kDebugStop:
        StopScript();
        return line;
      case kDebugUndo:
        // Goes round the loop, which puts the original text back into the dialog and drops the
        // edits.
        continue;
      case kDebugOff:
        SetDebugMode(false);
        return line;
      default:  // Cancel, or the dialog was closed
        return std::nullopt;
    }
  }
}

IllegalChoice ScriptEngine::IllegalScriptCommand(const std::string& line) {
  windows_.Beep();
  // Only the user's own lines are script errors: a host that sends nonsense neither stops the
  // user's script nor ends an unattended run, and nobody is asked about it.
  if (translating_ == LineOrigin::Host) {
    session_->DiagnosticLine(kIllegalHostText + line + ">");
    return {};
  }
  // One dialog per line: a retried text that is illegal again gets the default choice. The flag is
  // reset when the next fetched or direct line is translated.
  if (illegalShown_) return {};
  illegalShown_ = true;
  if (unattended_) {
    stoppedByError_ = true;
    // The error is recorded before the script and session are torn down, so the cause of the end
    // stays readable afterwards.
    errorLine_ = line;
    StopScript();
    session_->EndSession();
    return IllegalChoice{IllegalChoice::Action::Stop, {}};
  }
  dialogs_.PresetItemText(kLineItem, line);
  const int result = dialogs_.RunDialog("ILLEGALSCRIPT", kDialogOk, kDialogOk);
  if (result == kDialogOk) {
    const std::string edited = dialogs_.GetItemText(kLineItem);
    return IllegalChoice{IllegalChoice::Action::Retry,
                         edited == Clipped(line, DialogRunner::kTextLength) ? line : edited};
  }
  if (result == kIllegalStop) {
    StopScript();
    return IllegalChoice{IllegalChoice::Action::Stop, {}};
  }
  return {};
}

// Makes a single translator call. Unlike TranslateFetched it neither queues the rest nor repeats
// on Retranslate, so both are left to the caller, and a label search in progress is not applied to
// the line.
Translation ScriptEngine::TranslateDirectLine(const std::string& line, LineOrigin origin) {
  illegalShown_ = false;
  OriginScope scope(translating_, Effective(origin));
  return translator_->TranslateScriptLine(ScriptMode::Direct, line, false);
}

}  // namespace zel
