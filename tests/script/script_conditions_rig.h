#pragma once

// The script conditions over the script engine's rig (fake platform, screen, dialog runner,
// line input, a temporary working folder), with a mouse selection on that screen and
// in-memory received data and host lines. Free of the test framework, so the fuzz target
// uses it too.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "script/script_conditions.h"
#include "script/script_rig.h"
#include "script/script_text.h"
#include "script/script_variables.h"
#include "terminal/colour_slots.h"
#include "terminal/mouse_selection.h"
#include "terminal/painter.h"
#include "terminal/terminal_window.h"
#include "terminal/text_helpers.h"

namespace zel::test {

class MemoryReceivedData final : public ReceivedData {
 public:
  bool Seen(std::uint8_t byte) const override { return seen[byte]; }
  std::uint32_t Count() const override { return count; }
  void ResetCount() override { count = 0; }

  std::array<bool, 256> seen{};
  std::uint32_t count = 0;
};

class MemoryHostLines final : public HostLineLog {
 public:
  std::string LineLog() const override { return current; }
  std::string LastLogLine() const override { return last; }

  std::string current;
  std::string last;
};

// String resources 20..22: a run announced by 20.
inline constexpr StringResource kConditionStrings[] = {
    {20, "/00021,00022 a run"},
    {21, "first string"},
    {22, "SECOND string"},
};

struct ConditionsRig {
  ConditionsRig() { colours.Initialise(); }

  // A line as the translator hands it over: its command word taken and raised.
  std::optional<ConditionOutcome> Condition(const std::string& text) {
    std::string line = text;
    rest.clear();
    const std::string word = UpperCase(NextToken(line, rest));
    return conditions.TryCondition(word, line, rest);
  }
  bool FileCommand(const std::string& text) {
    std::string line = text;
    rest.clear();
    const std::string word = UpperCase(NextToken(line, rest));
    return conditions.TryFileCommand(word, line, rest);
  }
  void WriteAt(int column, int line, const std::string& text) {
    script.screen.GotoXY(column, line);
    script.screen.WriteString(text);
  }

  ScriptRig script{StringResources(std::span<const StringResource>(kConditionStrings))};
  TerminalWindow window{script.screen, script.fake.windows, script.fake.clock};
  ColourSlots colours;
  Painter painter{script.screen, window, script.fake.windows.Surface(), colours};
  MouseSelection selection{script.screen, window, painter, script.fake.windows.Surface(),
                           script.fake.clipboard};
  MemoryReceivedData received;
  MemoryHostLines hostLines;
  bool keyClick = false;
  bool buttonClick = false;
  ScriptVariables variables{script.fake.windows};
  ScriptConditions conditions{ScriptConditionsParts{
      received, selection, script.screen, script.engine, script.lineInput, hostLines,
      script.runner, keyClick, buttonClick, variables,
      StringResources(std::span<const StringResource>(kConditionStrings))}};
  std::string rest;  // what the last line left after a "|"
};

}  // namespace zel::test
