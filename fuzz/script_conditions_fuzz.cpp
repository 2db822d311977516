// Arbitrary bytes as script lines offered to the conditions and the script file commands, and
// as names of built-in values, over an in-memory session. The file commands work in a fresh
// temporary folder: "/" and "\" in the input are replaced, so every name stays inside it.
// Nothing may crash or hang, a chosen part is never longer than its line, and every value is
// within its 80 characters.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "script/script_conditions_rig.h"

namespace {

constexpr std::size_t kMaxLines = 32;
constexpr std::size_t kMaxLine = 255;  // an action line's length, as lines reach the translator

void Offer(zel::test::ConditionsRig& rig, const std::string& line) {
  if (const auto outcome = rig.Condition(line)) {
    if (outcome->line.size() > line.size()) std::abort();
    return;
  }
  rig.FileCommand(line);
  std::string name = zel::UpperCase(line.substr(0, line.find(' ')));
  if (const auto value = rig.conditions.BuiltInValue(name)) {
    if (value->size() > zel::ScriptConditions::kValueLength) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  zel::test::ConditionsRig rig;  // enters its own temporary folder
  rig.received.count = data[0];
  rig.received.seen[data[0]] = true;
  rig.selection.SetSelection(data[0] % 80 + 1, 3, 2, data[0] % 24 + 1);
  rig.WriteAt(1, 1, "Login OK");

  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::replace(text.begin(), text.end(), '/', '_');
  std::replace(text.begin(), text.end(), '\\', '_');
  std::size_t start = 0;
  for (std::size_t n = 0; n < kMaxLines && start <= text.size(); ++n) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    Offer(rig, text.substr(start, std::min(end - start, kMaxLine)));
    start = end + 1;
  }
  rig.conditions.CloseScriptFile();
  return 0;
}
