#pragma once

// The script engine over the fake platform, with a small command translator and an action
// runner that stand in for the script commands and the action commands: enough of them to
// drive the engine's own work (flow, nesting, waits, dialogs).

#include <fstream>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "emulation/emulation.h"
#include "script/script_engine.h"
#include "support/fake_platform.h"
#include "support/temporary_directory.h"
#include "terminal/dialog_runner.h"
#include "terminal/screen_buffer.h"
#include "terminal/text_helpers.h"

namespace zel::test {

// The date and time of day: a fixed start moved on by the fake clock.
class FakeCalendar final : public CalendarClock {
 public:
  explicit FakeCalendar(const FakeClock& clock) : clock_(clock) {}
  DateTime Now() const override {
    DateTime now = start;
    std::int64_t seconds = start.second + clock_.now / 1000;
    now.second = static_cast<int>(seconds % 60);
    std::int64_t minutes = start.minute + seconds / 60;
    now.minute = static_cast<int>(minutes % 60);
    std::int64_t hours = start.hour + minutes / 60;
    now.hour = static_cast<int>(hours % 24);
    now.day += static_cast<int>(hours / 24);
    return now;
  }
  DateTime start{2024, 3, 5, 7, 8, 9};

 private:
  const FakeClock& clock_;
};

// A few commands, in the way the real translator treats lines: references substituted, the
// debug dialog, then the command word. LABEL, GOTO and EXIT give their kinds in script mode;
// AGAIN hands the rest of its line back as a new line; CALL name args... runs a script and
// WAIT [FOR] s1 s2... waits for strings (as DO SCRIPT and WAIT do); a word beginning with BAD is an
// illegal command; any other line becomes its command word in upper case and its other tokens
// up to the first empty one, joined by blanks.
class MiniTranslator final : public ScriptTranslator {
 public:
  struct Call {
    ScriptMode mode;
    std::string line;
    bool searching;
  };

  explicit MiniTranslator(ScriptEngine& engine) : engine_(engine) {}

  Translation TranslateScriptLine(ScriptMode mode, const std::string& line,
                                  bool searching) override {
    calls.push_back({mode, line, searching});
    std::string work = line;
    std::string rest;
    if (searching) {
      if (UpperCase(NextToken(work, rest)) != "LABEL") return {};
      return {UpperCase(NextToken(work, rest)), TranslationKind::Label, {}};
    }
    const std::optional<std::string> shown =
        engine_.DebugLine(engine_.SubstituteReferences(work), mode);
    if (!shown) return {};
    work = *shown;
    const std::string word = UpperCase(NextToken(work, rest));
    if (word.empty() || word == "--" || word[0] == '*') return {{}, TranslationKind::Action, rest};
    if (mode == ScriptMode::Script) {
      if (word == "LABEL") return {UpperCase(NextToken(work, rest)), TranslationKind::Label, rest};
      if (word == "GOTO") return {UpperCase(NextToken(work, rest)), TranslationKind::Goto, rest};
      if (word == "EXIT") return {{}, TranslationKind::Exit, rest};
    }
    if (word == "AGAIN") return {work, TranslationKind::Retranslate, rest};
    if (word == "CALL" || word == "WAIT") {
      // As DO SCRIPT name args... and WAIT s1 s2...: the words separated by 0xFF.
      std::string action = word == "CALL" ? "-" : "%W ";
      const char* separator = "";
      std::string token = NextToken(work, rest);
      if (word == "WAIT" && UpperCase(token) == "FOR") token = NextToken(work, rest);
      for (; !token.empty(); token = NextToken(work, rest)) {
        action += (word == "CALL" ? separator : "") + token + (word == "WAIT" ? "\xFF" : "");
        separator = "\xFF";
      }
      return {action, TranslationKind::Action, rest};
    }
    if (word.rfind("BAD", 0) == 0) {
      const IllegalChoice choice = engine_.IllegalScriptCommand(*shown);
      if (choice.action == IllegalChoice::Action::Retry) {
        return {choice.line, TranslationKind::Retranslate, {}};
      }
      return {};
    }
    std::string action = word;
    for (std::string token = NextToken(work, rest); !token.empty();
         token = NextToken(work, rest)) {
      action += " " + token;
    }
    return {action, TranslationKind::Action, rest};
  }

  std::vector<Call> calls;

 private:
  ScriptEngine& engine_;
};

// The strings of a "%W s1 0xFF s2 0xFF ..." wait, as the action commands split them.
inline std::vector<std::string> WaitStringsOf(const std::string& line) {
  std::vector<std::string> strings(1);
  for (const char c : line.substr(3)) {
    if (c == '\xFF') {
      strings.emplace_back();
    } else {
      strings.back() += c;
    }
  }
  return strings;
}

// Values by name for the references.
class MapValues final : public ScriptValues {
 public:
  std::optional<std::string> BuiltInValue(std::string_view name) const override {
    return Find(builtIns, name);
  }
  std::optional<std::string> VariableValue(std::string_view name) const override {
    return Find(variables, name);
  }
  std::map<std::string, std::string, std::less<>> builtIns;
  std::map<std::string, std::string, std::less<>> variables;

 private:
  static std::optional<std::string> Find(const std::map<std::string, std::string, std::less<>>& map,
                                         std::string_view name) {
    const auto it = map.find(name);
    if (it == map.end()) return std::nullopt;
    return it->second;
  }
};

// What the engine tells the session.
class RecordingScriptSession final : public ScriptSession {
 public:
  void UpdateScriptMenus() override { ++menuUpdates; }
  void RefreshStatusLine() override { ++statusRefreshes; }
  void SetMatchCheckDue(int value) override { matchCheckDue = value; }
  void ClearPendingKeys() override { ++pendingKeysCleared; }
  void EndSession() override { ++sessionEnds; }
  void DiagnosticLine(const std::string& text) override { diagnostics.push_back(text); }

  int sessionEnds = 0;
  std::vector<std::string> diagnostics;
  int menuUpdates = 0;
  int statusRefreshes = 0;
  int matchCheckDue = -1;
  int pendingKeysCleared = 0;
};

struct ScriptRig {
  explicit ScriptRig(StringResources strings = StringResources(std::span<const StringResource>()))
      : engine(ScriptEngineParts{screen, fake.windows, fake.clock, calendar, runner, fake.files,
                                 strings, lineInput}) {
    screen.SetTerminalSize(80, 24);
    screen.ApplyBufferSize();
    engine.SetTranslator(&translator);
    engine.SetValues(&values);
    engine.SetSession(&session);
  }

  // A script file in the working folder of the test, one line each.
  void Write(const std::string& name, const std::vector<std::string>& lines) {
    std::ofstream out(folder.Path() / name, std::ios::binary);
    for (const std::string& line : lines) out << line << "\r\n";
  }

  // One script step, its action line carried out the way the action commands would: "-" runs
  // a script, "%WS n" waits n seconds, "%W " and strings each ended by 0xFF waits for them,
  // "%WO p a" arms an on-string; every action line is recorded.
  std::string Step() {
    const std::string line = engine.ScriptStep();
    if (!line.empty()) Carry(line);
    return line;
  }
  void Carry(const std::string& line) {
    actions.push_back(line);
    std::string work = line;
    std::string rest;
    if (line.size() >= 2 && line[0] == '-') {
      engine.RunScriptFile(line.substr(1));
      return;
    }
    const std::string word = NextToken(work, rest);
    if (word == "%WS") {
      engine.SetWaitUntil(engine.TimeStampNow() + TextToNumber(NextToken(work, rest)));
    } else if (word == "%W") {
      engine.SetWaitStrings(WaitStringsOf(line));
    } else if (word == "%WO") {
      const std::string pattern = NextToken(work, rest);
      engine.ArmOnString(pattern, work);
    }
  }
  // Steps while the script runs (at most `limit`); the action lines that came out. With
  // `passWaits` every awaited string is seen at once and every time wait lasts a second.
  std::vector<std::string> RunToEnd(int limit = 200, bool passWaits = false) {
    const std::size_t first = actions.size();
    for (int i = 0; i < limit && (engine.ScriptRunning() || !engine.ImmediateQueueEmpty()); ++i) {
      Step();
      if (!passWaits) continue;
      if (engine.StringWaiting()) engine.EndStringWait();
      if (engine.WaitUntil() != 0) fake.clock.now += 1000;
    }
    return {actions.begin() + static_cast<std::ptrdiff_t>(first), actions.end()};
  }

  TemporaryDirectory folder{TemporaryDirectory::Enter::Yes};
  FakePlatform fake;
  ScreenBuffer screen;
  DialogRunner runner{fake.dialogs, fake.windows};
  FakeCalendar calendar{fake.clock};
  LineInput lineInput;
  ScriptEngine engine;
  MiniTranslator translator{engine};
  MapValues values;
  RecordingScriptSession session;
  std::vector<std::string> actions;
};

}  // namespace zel::test
