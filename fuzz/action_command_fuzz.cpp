// Arbitrary bytes as action lines, from the user or from the host, and as a host stream with
// its ESC % commands, through the action commands over the receive path and the script
// engine on the fake platform. Nothing may crash or hang; what the host sends never starts a
// program unasked (no answer is given, so every question is No), never opens a keep file
// outside the working folder, with a hidden name or over a file the program reads as commands
// or settings, never touches the user's keep file or the clipboard, and never plays a sound
// from outside the folder. The first byte chooses how the rest arrives and the terminal type;
// with 0x08 the host's stream comes in lines, each followed by the user's own DELAY command,
// which must take effect at once wherever the host left the parser.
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

// Kept lines stay in memory. The host's keep file is always opened confined, with a name the
// host may write; the user's is never opened by the host.
class MemoryKeepFile final : public zel::KeepFileStore {
 public:
  enum class Whose { User, Host };
  MemoryKeepFile(Whose whose, bool hostOnly) : whose_(whose), hostOnly_(hostOnly) {}
  bool Open(const std::string& name, bool, zel::WriteRule rule) override {
    if (whose_ == Whose::User && hostOnly_) std::abort();
    if (whose_ == Whose::Host &&
        (rule != zel::WriteRule::Confined ||
         rule_.Check(name, zel::HostFileUse::Write) != zel::HostFileVerdict::Allowed)) {
      std::abort();
    }
    return !name.empty();
  }
  void WriteLine(const std::string&) override {}
  void Close() override {}

 private:
  Whose whose_;
  bool hostOnly_;
  zel::HostFileRule rule_;
};

constexpr const char* kUsersClipboard = "the user's copy";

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
  explicit FuzzRig(bool hostOnly)
      : userKeepFile(MemoryKeepFile::Whose::User, hostOnly),
        hostKeepFile(MemoryKeepFile::Whose::Host, hostOnly) {
    fake.clipboard.text = kUsersClipboard;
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
  MemoryKeepFile userKeepFile;
  MemoryKeepFile hostKeepFile;
  zel::LineKeeper keeper{selection, &userKeepFile, &hostKeepFile};
  zel::ActionCommands actions{zel::ActionCommandsParts{receive, script.engine, keys, port,
                                                       programs, script.runner, fake.windows,
                                                       keeper, fake.clock}};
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

  static constexpr int kTypes[] = {zel::terminal_types::kVt100, zel::terminal_types::kVip7800,
                                   zel::terminal_types::kDku7102, zel::terminal_types::kTty};
  rig.receive.emulation().SetTerminalType(kTypes[(mode >> 4) & 3], false);
  rig.receive.emulation().FullReset();
  if (hostStream && (mode & 0x08) != 0) {
    std::size_t start = 0;
    for (std::size_t lines = 0; lines < kMaxLines && start <= rest.size(); ++lines) {
      std::size_t end = rest.find('\n', start);
      if (end == std::string_view::npos) end = rest.size();
      rig.port.FromHost(rest.substr(start, end - start));
      rig.Drain();
      rig.actions.RunActionLine("%WS 7", zel::LineOrigin::User);
      rig.Drain();
      if (rig.script.engine.WaitUntil() != rig.script.engine.TimeStampNow() + 7) std::abort();
      rig.script.engine.ClearWaits();
      start = end + 1;
    }
  } else if (hostStream) {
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
  // What the host queues for the keyboard path stays within its bound.
  if (hostOnly && rig.port.pendingKeys.size() > zel::PortLayer::kMaxHostPendingKeys) std::abort();
  if (hostOnly && rig.fake.clipboard.text != kUsersClipboard) std::abort();
  return 0;
}
