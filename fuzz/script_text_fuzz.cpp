// Script text from arbitrary bytes: the tokenizer, the "&" substitution with values that hold
// references again (themselves too), and the script engine stepping through the bytes as a
// built-in script. Nothing may crash or hang; a token never holds what ends it, a substituted
// line never outgrows an action line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "script/script_engine.h"
#include "script/script_rig.h"
#include "script/script_text.h"
#include "support/fake_platform.h"
#include "terminal/dialog_runner.h"
#include "terminal/screen_buffer.h"
#include "terminal/string_resources.h"
#include "terminal/text_helpers.h"

namespace {

std::vector<std::string> SplitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= bytes.size() && lines.size() < 200) {
    const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
    lines.emplace_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Values taken from the input's other lines by the name's hash; "A" and "SELF" always refer
// to themselves.
class FuzzLookup final : public zel::ReferenceLookup {
 public:
  explicit FuzzLookup(std::span<const std::string> values) : values_(values) {}
  std::optional<std::string> ReferenceValue(std::string_view name) const override {
    if (++calls > 1'000'000) std::abort();
    if (name == "A") return "&A&A";
    if (name == "SELF") return "x&self";
    std::size_t hash = 0;
    for (const char c : name) hash = hash * 31 + static_cast<unsigned char>(c);
    if (values_.empty() || hash % 4 == 0) return std::nullopt;
    return values_[hash % values_.size()];
  }
  mutable long calls = 0;

 private:
  std::span<const std::string> values_;
};

void TokenizeToEnd(std::string line) {
  std::string rest;
  for (int guard = 0; !line.empty(); ++guard) {
    if (guard > 100'000) std::abort();
    const std::size_t before = line.size();
    const std::string token = zel::NextToken(line, rest);
    if (token.find_first_of(std::string("|\t") + zel::kSectionSign) != std::string::npos) {
      std::abort();
    }
    if (token.empty() && line.size() >= before) std::abort();  // no progress
  }
}

void Substitute(const std::string& line, std::span<const std::string> values) {
  const FuzzLookup lookup(values);
  const std::string result = zel::SubstituteReferences(line, lookup);
  if (result.size() > zel::kMaxSubstitutedLine) std::abort();
  TokenizeToEnd(result);
}

// "-" and a five-digit script name, then any arguments.
bool CallsABuiltInScript(const std::string& action) {
  if (action.empty() || action[0] != '-') return false;
  const std::string name = zel::TextBefore(action.substr(1), zel::ScriptEngine::kArgumentSeparator);
  return name.size() == 5 && zel::AllDigits(name);
}

// The lines as the built-in script 100, stepped through by the engine with the test
// translator; only built-in scripts are called, so no file is opened.
void RunAsScript(const std::vector<std::string>& lines, bool unattended, bool debug) {
  std::vector<zel::StringResource> table;
  table.push_back({100, "/00101,00299 fuzz"});
  for (std::size_t i = 0; i < lines.size(); ++i) {
    table.push_back({static_cast<std::uint16_t>(101 + i), lines[i]});
  }
  zel::test::FakePlatform fake;
  zel::ScreenBuffer screen;
  zel::DialogRunner runner{fake.dialogs, fake.windows};
  zel::test::FakeCalendar calendar{fake.clock};
  zel::LineInput lineInput;
  zel::ScriptEngine engine(zel::ScriptEngineParts{screen, fake.windows, fake.clock, calendar,
                                                  runner, fake.files, zel::StringResources(table),
                                                  lineInput});
  zel::test::MiniTranslator translator(engine);
  engine.SetTranslator(&translator);
  engine.SetUnattended(unattended);
  engine.SetDebugMode(debug);
  engine.RunScriptFile("00100\xFF" "a&1\xFF" "&2b");
  for (int step = 0; step < 300 && (engine.ScriptRunning() || !engine.ImmediateQueueEmpty());
       ++step) {
    const std::string action = engine.ScriptStep();
    if (CallsABuiltInScript(action)) engine.RunScriptFile(action.substr(1));
    if (action.rfind("%W ", 0) == 0) {
      const std::string strings[] = {action.substr(3)};
      engine.SetWaitStrings(strings);
      engine.EndStringWait();
    }
    fake.clock.now += 10;
  }
  engine.StopScriptAndWaits();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = SplitLines(bytes);
  const std::span<const std::string> values = std::span(lines).subspan(1);

  TokenizeToEnd(std::string(bytes.substr(0, 4096)));
  Substitute(lines.front(), values);
  Substitute(std::string(bytes.substr(0, 300)), values);
  RunAsScript(lines, size % 2 == 0, size % 3 == 0);
  return 0;
}
