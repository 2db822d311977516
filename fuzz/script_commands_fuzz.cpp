// Arbitrary bytes as script lines through the command translator, in script and direct mode,
// with and without a label search, over the script engine on the fake platform. Nothing may
// crash or hang, and every action line stays within the length of an action line's source.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "script/script_commands.h"
#include "script/script_rig.h"
#include "script/script_variables.h"

namespace {

constexpr std::size_t kMaxLines = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  zel::test::ScriptRig rig;
  zel::ScriptVariables variables(rig.fake.windows);
  zel::ScriptCommands commands(zel::ScriptCommandsParts{rig.engine, variables, rig.lineInput,
                                                        rig.runner, rig.fake.files,
                                                        rig.fake.windows});
  rig.engine.SetTranslator(&commands);
  const std::uint8_t flags = data[0];
  rig.engine.SetDebugMode((flags & 4) != 0);
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::size_t start = 0;
  for (std::size_t n = 0; n < kMaxLines && start <= text.size(); ++n) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string line(text.substr(start, end - start));
    start = end + 1;
    const zel::ScriptMode mode =
        (flags & 1) != 0 ? zel::ScriptMode::Direct : zel::ScriptMode::Script;
    const zel::Translation translation =
        commands.TranslateScriptLine(mode, line, (flags & 2) != 0 && n % 2 == 0);
    // An action line is built from at most a substituted line and a few words of its own.
    if (translation.action.size() > 2 * zel::kMaxSubstitutedLine + 64) std::abort();
  }
  return 0;
}
