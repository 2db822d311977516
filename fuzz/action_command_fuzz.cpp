// Arbitrary bytes as action lines, from the user or from the host, and as a host stream with
// its ESC % commands, through the action commands over the receive path and the script
// engine on the fake platform. Nothing may crash or hang; what the host sends never starts a
// program unasked (no answer is given, so every question is No), never opens a keep file
// outside the working folder or over a file the program reads as commands or settings, and
// never plays a sound from outside the folder. The first byte chooses how the rest arrives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "emulation/keyboard_mapping.h"
#include "emulation/receive_path.h"
#include "script/action_commands.h"
#include "script/host_files.h"
#include "script/action_port_rig.h"
#include "script/line_keeper.h"
#include "script/script_rig.h"
#include "terminal/colour_slots.h"
#include "terminal/mouse_selection.h"
#include "terminal/painter.h"
#include "terminal/terminal_window.h"
#include "tools/external_programs.h"

namespace {

constexpr std::size_t kMaxLines = 64;
constexpr int kIdlePasses = 4;

// Kept lines stay in memory; a name the host may not write must never get here from the
// host, and the host's keep file is always opened confined.
class MemoryKeepFile final : public zel::KeepFileStore {
 public:
  explicit MemoryKeepFile(bool hostOnly) : hostOnly_(hostOnly) {}
  bool Open(const std::string& name, bool, zel::WriteRule rule) override {
    if (hostOnly_ && (rule != zel::WriteRule::Confined ||
                      rule_.Check(name, zel::HostFileUse::Write) != zel::HostFileVerdict::Allowed)) {
      std::abort();
    }
    return !name.empty();
  }
  void WriteLine(const std::string&) override {}
  void Close() override {}

 private:
  bool hostOnly_;
  zel::HostFileRule rule_;
};

// A few script commands, one of them queueing a line, so that translated lines, rests and
// immediate lines are all reached.
class SmallTranslator final : public zel::ScriptTranslator {
 public:
  explicit SmallTranslator(zel::ScriptEngine& engine) : engine_(engine) {}
  zel::Translation TranslateScriptLine(zel::ScriptMode, const std::string& line,
                                       bool searching) override {
    if (searching || line.size() < 2) return {};
    const std::size_t bar = line.find('|');
    const std::string rest = bar == std::string::npos ? std::string() : line.substr(bar + 1);
    const std::string command = line.substr(1, bar == std::string::npos ? bar : bar - 1);
    switch (line[0]) {
      case 'Q': engine_.QueueImmediate(command); return {"*", zel::TranslationKind::Action, rest};
      case 'A': return {command, zel::TranslationKind::Retranslate, rest};
      case 'E': return {"%E " + command, zel::TranslationKind::Action, rest};
      default: return {command, zel::TranslationKind::Action, rest};
    }
  }

 private:
  zel::ScriptEngine& engine_;
};

struct FuzzRig {
  explicit FuzzRig(bool hostOnly) : keepFile(hostOnly) {
    colours.Initialise();
    port.hangupWorks = false;
    receive.SetHostLine(&port);
    zel::ReceiveLinks links;
    links.script = &script.engine;
    links.actions = &actions;
    links.lines = &keeper;
    receive.SetLinks(links);
    receive.emulation().SetTerminalType(zel::terminal_types::kVt100, false);
    receive.emulation().FullReset();
  }
  void Drain() {
    for (int guard = 0; guard < 100'000 && (!port.Empty() || receive.receivedPending > 0);
         ++guard) {
      receive.ReceiveStep();
    }
  }
  void Idle() {
    for (int i = 0; i < kIdlePasses; ++i) {
      script.fake.clock.now += zel::ReceivePath::kCheckIntervalMs + 1;
      receive.ReceiveStep();
      Drain();
    }
  }

  zel::test::ScriptRig script;
  zel::test::FakePlatform& fake = script.fake;
  zel::TerminalWindow window{script.screen, fake.windows, fake.clock};
  zel::ColourSlots colours;
  zel::Painter painter{script.screen, window, fake.windows.Surface(), colours};
  zel::MouseSelection selection{script.screen, window, painter, fake.windows.Surface(),
                                fake.clipboard};
  zel::test::TestPort port;
  zel::ReceivePath receive{script.screen, window, fake.clock, colours};
  std::string pendingScriptLine;
  zel::KeyboardMapping keys{receive.emulation(), port, pendingScriptLine};
  zel::ExternalPrograms programs{fake.processes, fake.sound,   fake.help, window, fake.windows,
                                 script.runner,  fake.dialogs, fake.files};
  MemoryKeepFile keepFile;
  zel::LineKeeper keeper{selection, &keepFile};
  zel::ActionCommands actions{zel::ActionCommandsParts{receive, script.engine, keys, port,
                                                       programs, script.runner, fake.windows,
                                                       keeper}};
  SmallTranslator translator{script.engine};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const bool hostStream = (mode & 0x01) != 0;
  const bool hostLines = (mode & 0x02) != 0;
  const bool hostOnly = hostStream || hostLines;
  FuzzRig rig(hostOnly);
  // The echo translator takes every line as its own action line: the worst case for nesting.
  if ((mode & 0x04) != 0) rig.script.engine.SetTranslator(&rig.translator);

  if (hostStream) {
    rig.port.FromHost(rest);
    rig.Drain();
  } else {
    const zel::LineOrigin origin = hostLines ? zel::LineOrigin::Host : zel::LineOrigin::User;
    std::size_t start = 0;
    for (std::size_t lines = 0; lines < kMaxLines && start <= rest.size(); ++lines) {
      std::size_t end = rest.find('\n', start);
      if (end == std::string_view::npos) end = rest.size();
      rig.actions.RunActionLine(std::string(rest.substr(start, end - start)), origin);
      rig.Drain();
      start = end + 1;
    }
  }
  // Script steps and on-strings only for the host: a user's own script may name any file,
  // a device that never ends included.
  if (hostOnly) rig.Idle();

  const zel::test::FakeProcesses& processes = rig.fake.processes;
  if (hostOnly && (!processes.starts.empty() || !processes.shellCommands.empty())) std::abort();
  for (const std::string& sound : rig.fake.sound.played) {
    if (hostOnly && !zel::HostFileNameAllowed(sound)) std::abort();
  }
  if (rig.port.PendingKeys().size() > 255) std::abort();
  return 0;
}
