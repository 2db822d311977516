// Arbitrary bytes as script lines through the command translator, in script and direct mode,
// with and without a label search, over the script engine on the fake platform. Nothing may
// crash or hang, and every action line stays within the length of an action line's source.
// With the host's flag the lines are the host's, translated with the real conditions and file
// commands in a fresh working folder that holds a link to a file outside: no file the
// program reads as commands or settings and no hidden file may appear, and the file outside
// stays as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "script/host_files.h"
#include "script/script_commands.h"
#include "script/script_conditions_rig.h"
#include "script/script_rig.h"
#include "script/script_variables.h"
#include "support/temporary_directory.h"

namespace {

constexpr std::size_t kMaxLines = 64;
constexpr std::uint8_t kHostLines = 8;
constexpr const char* kOutsideText = "outside";

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The host's lines with the real file commands; aborts when one wrote what it may not.
void HostLines(std::uint8_t flags, std::string_view text) {
  namespace fs = std::filesystem;
  zel::test::TemporaryDirectory outside;
  zel::test::ConditionsRig rig;  // enters its own temporary folder
  const fs::path target = outside.Path() / "target.txt";
  std::ofstream(target) << kOutsideText;
  std::error_code error;
  fs::create_symlink(target, "link.fil", error);
  fs::create_symlink(outside.Path(), "outdir", error);
  zel::ScriptCommands commands(zel::ScriptCommandsParts{rig.script.engine, rig.variables,
                                                        rig.script.lineInput, rig.script.runner,
                                                        rig.script.fake.files,
                                                        rig.script.fake.windows},
                               zel::ScriptCommandLinks{&rig.conditions, nullptr, nullptr});
  rig.script.engine.SetTranslator(&commands);
  rig.script.engine.SetDebugMode((flags & 4) != 0);
  std::size_t start = 0;
  for (std::size_t n = 0; n < kMaxLines && start <= text.size(); ++n) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    rig.script.engine.TranslateDirectLine(std::string(text.substr(start, end - start)),
                                          zel::LineOrigin::Host);
    start = end + 1;
  }
  rig.conditions.CloseScriptFile();
  if (FileText(target) != kOutsideText) std::abort();
  for (const fs::directory_entry& entry : fs::directory_iterator(outside.Path())) {
    if (entry.path() != target) std::abort();
  }
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(rig.script.folder.Path())) {
    if (zel::IsCommandFileName(entry.path().filename().string())) std::abort();
    if (zel::HasHiddenPart(fs::relative(entry.path(), rig.script.folder.Path()).string())) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t flags = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  if ((flags & kHostLines) != 0) {
    HostLines(flags, text);
    return 0;
  }
  zel::test::ScriptRig rig;
  zel::ScriptVariables variables(rig.fake.windows);
  zel::ScriptCommands commands(zel::ScriptCommandsParts{rig.engine, variables, rig.lineInput,
                                                        rig.runner, rig.fake.files,
                                                        rig.fake.windows});
  rig.engine.SetTranslator(&commands);
  rig.engine.SetDebugMode((flags & 4) != 0);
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
