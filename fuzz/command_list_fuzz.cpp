// Runs arbitrary bytes as a program command list (the host can send one) over the fake
// platform: the split keeps to its limits, and running the list never crashes, hangs or
// leaves the terminal waiting. The first byte chooses the modes and how the programs behave.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "support/fake_platform.h"
#include "terminal/dialog_runner.h"
#include "terminal/screen_buffer.h"
#include "terminal/terminal_window.h"
#include "tools/external_programs.h"

namespace {

void CheckSplit(std::string_view text, bool redirect) {
  const std::vector<std::string> commands = zel::SplitCommandList(text, redirect);
  if (commands.empty()) std::abort();
  std::size_t kept = commands.size() - 1;  // the separators
  for (const std::string& command : commands) {
    kept += command.size();
    if (command.find('"') != std::string::npos) std::abort();
    if (redirect && command.find('>') != std::string::npos) std::abort();
    for (const std::string& word : zel::CommandWords(command)) {
      if (word.empty() || word.find_first_of(" \t") != std::string::npos) std::abort();
    }
  }
  if (kept > zel::kCommandListLength || kept > text.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t modes = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const bool redirect = (modes & 0x01) != 0;
  CheckSplit(text, redirect);

  zel::test::FakePlatform fake;
  zel::ScreenBuffer screen;
  zel::TerminalWindow window(screen, fake.windows, fake.clock);
  zel::DialogRunner runner(fake.dialogs, fake.windows);
  zel::ExternalPrograms programs(fake.processes, fake.sound, fake.help, window, fake.windows,
                                 runner, fake.dialogs, fake.files);
  programs.redirectGreater = redirect;
  if ((modes & 0x02) != 0) {
    // Every command's program is there and takes a few polls to end.
    for (const std::string& command : zel::SplitCommandList(text, redirect)) {
      const std::vector<std::string> words = zel::CommandWords(command);
      if (!words.empty()) {
        fake.processes.programs[words[0]] =
            zel::test::FakeProcesses::Program{zel::StartFailure::None, 0, (modes >> 4) & 7};
      }
    }
  }
  fake.processes.shellFails = (modes & 0x80) != 0;
  programs.RunCommandList(text, (modes & 0x04) != 0, (modes & 0x08) != 0);
  programs.ProgramAction(text, (modes & 0x08) != 0, (modes & 0x04) == 0);

  if (programs.ProgramBusy() || fake.windows.cursor != zel::MouseCursor::Arrow) std::abort();
  if (!fake.processes.running.empty()) std::abort();  // every start waited for or released
  return 0;
}
