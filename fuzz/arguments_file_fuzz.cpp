// Reads arbitrary bytes as an arguments file: no input may crash or hang the reader, the
// variables keep to their limits, and writing what was read and reading that back gives the
// same variables (reading and writing reach a fixed point).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "script/script_arguments.h"
#include "script/script_variables.h"
#include "support/fake_platform.h"
#include "terminal/dialog_runner.h"

namespace {

std::string ScratchFile() {
  std::string pattern = "/tmp/zel-fuzz-args-XXXXXX";
  const int fd = ::mkstemp(pattern.data());
  if (fd >= 0) ::close(fd);
  return pattern;
}

// Two scratch files for the whole run, rewritten by every input.
const std::string& InputFile() {
  static const std::string path = ScratchFile();
  return path;
}
const std::string& WrittenFile() {
  static const std::string path = ScratchFile();
  return path;
}

void CheckLimits(const zel::ScriptVariables& variables) {
  if (variables.All().size() > zel::ScriptVariables::kMaxVariables) std::abort();
  for (const zel::ScriptVariables::Variable& v : variables.All()) {
    if (v.name.empty() || v.name.size() > zel::ScriptVariables::kNameLength) std::abort();
    if (v.value.size() > zel::ScriptArguments::kLineLength) std::abort();
    if (v.information.size() > zel::ScriptArguments::kLineLength) std::abort();
  }
}

bool SameVariables(const zel::ScriptVariables& a, const zel::ScriptVariables& b) {
  if (a.All().size() != b.All().size()) return false;
  for (std::size_t i = 0; i < a.All().size(); ++i) {
    const zel::ScriptVariables::Variable& x = a.All()[i];
    const zel::ScriptVariables::Variable& y = b.All()[i];
    if (x.name != y.name || x.value != y.value || x.information != y.information) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::FILE* file = std::fopen(InputFile().c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);

  zel::test::FakePlatform fake;
  zel::DialogRunner runner(fake.dialogs, fake.windows);
  zel::ScriptVariables first(fake.windows);
  zel::ScriptArguments reader(first, runner, fake.files, fake.windows);
  if (!reader.LoadArguments(InputFile())) {
    if (!first.Empty()) std::abort();  // a refused file changes nothing
    return 0;
  }
  CheckLimits(first);
  if (first.Empty()) return 0;

  if (!reader.SaveArguments(WrittenFile())) std::abort();
  zel::ScriptVariables second(fake.windows);
  zel::ScriptArguments again(second, runner, fake.files, fake.windows);
  if (!again.LoadArguments(WrittenFile())) std::abort();
  if (!SameVariables(first, second)) std::abort();
  if (!fake.dialogs.fileDialogs.empty()) std::abort();
  return 0;
}
