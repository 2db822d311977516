// zel-screenwalk: runs programs on a pseudo-terminal with a terminal attached (Zel in its real
// window, or xterm), types a walk's keys into the terminal's window through the X server and
// takes the screens the walk names. The screens are written as records and, when expected
// records are given, compared with them.
//
//   zel-screenwalk --walk FILE [--terminal zel|xterm] [--type N] [--out FILE]
//                  [--expect FILE... [--known-failures FILE]] [--xterm PROGRAM] [--shots DIR]
//                  [--dir DIR] [--log FILE]
//
// --dir names the directory the programs run in, --log a file that gets all they write; --expect may be given more than once: a screen of a later file replaces the earlier one.
//
// Needs a display with the XTest extension (DISPLAY). Exit status: 0 when every screen
// matched (or failed as the known-failures file says), 1 when one did not, 2 when the walk
// could not be run.
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pty_host.h"
#include "screen_record.h"
#include "terminal_relay.h"
#include "terminals.h"
#include "walk.h"
#include "x_keys.h"

namespace {

using namespace zel::screenwalk;
using namespace std::chrono_literals;

constexpr auto kSettleLimit = 10s;     // a screen that never settles is taken anyway
constexpr auto kCursorTimeout = 1500ms;
constexpr auto kFocusTimeout = 10s;
constexpr auto kStartQuiet = 600ms;
constexpr auto kAnswerWait = 1s;       // keys the program may not answer at all

struct Options {
  std::string walk;
  std::string terminal = "zel";
  std::string out;
  std::vector<std::string> expect;  // later files replace earlier screens of the same name
  std::string knownFailures;
  std::string shots;  // a picture of each screen goes here
  std::string dir;    // where the programs run (else a new empty directory)
  std::string log;    // the programs' output goes here
  TerminalOptions terminalOptions;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// Known failures: one screen name a line, a reason after it; "#" starts a comment.
std::map<std::string, std::string> ReadKnownFailures(const std::string& path) {
  std::map<std::string, std::string> known;
  std::istringstream in(ReadFile(path));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t space = line.find(' ');
    known[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
  }
  return known;
}

void TypeKeys(Terminal& terminal, XKeys& keys, const WalkStep& step) {
  const std::chrono::milliseconds gap(step.milliseconds);
  for (const std::string& token : step.keys) {
    if (token.size() >= 2 && token.front() == '"') {
      for (std::size_t i = 1; i + 1 < token.size(); ++i) {
        if (!keys.TypeCharacter(token[i])) std::fprintf(stderr, "cannot type '%c'\n", token[i]);
        terminal.Run(gap);
      }
    } else {
      if (!keys.PressNamed(token)) std::fprintf(stderr, "unknown key %s\n", token.c_str());
      terminal.Run(gap);
    }
  }
}

// The last keys typed: when, and how much the program had written by then.
constexpr std::uint64_t kNoKeysYet = ~std::uint64_t{0};
struct LastKeys {
  Clock::time_point at = Clock::now();
  std::uint64_t outputBefore = kNoKeysYet;
};

// Waits until the program has answered the last keys (or has had a second to) and has then
// written nothing for the step's quiet time: a slow terminal that hands a key on late does
// not make the screen be taken before the program's answer.
void Settle(Terminal& terminal, PtyHost& host, const WalkStep& step, const LastKeys& lastKeys) {
  // A program starting often asks the terminal something first and goes on once it has the
  // answer: the first screen waits longer.
  const auto quiet = std::max(std::chrono::milliseconds(step.quietMs),
                              lastKeys.outputBefore == kNoKeysYet ? kStartQuiet : 0ms);
  const auto limit = Clock::now() + kSettleLimit;
  while (Clock::now() < limit) {
    const std::uint64_t before = lastKeys.outputBefore == kNoKeysYet ? 0 : lastKeys.outputBefore;
    const bool answered = host.OutputCount() > before ||
                          Clock::now() - lastKeys.at >= kAnswerWait;
    const Clock::time_point last = std::max(host.LastOutput(), lastKeys.at);
    if (answered && Clock::now() - last >= quiet) break;
    terminal.Run(10ms);
  }
}

// Gives the terminal the keyboard focus and waits until it has it: a key typed before then
// would be lost.
void FocusTerminal(Terminal& terminal, XKeys& keys) {
  for (const auto end = Clock::now() + kFocusTimeout; Clock::now() < end;) {
    keys.Focus(terminal.XWindow());
    terminal.Run(20ms);
    if (terminal.HasFocus()) return;
  }
  std::fprintf(stderr, "the terminal did not get the keyboard focus\n");
}

// Once the screen has settled: asks for the cursor and takes the screen.
ScreenRecord TakeScreen(Terminal& terminal, PtyHost& host, XKeys& keys, const WalkStep& step,
                        const ProgramSpec& program, const LastKeys& lastKeys) {
  Settle(terminal, host, step, lastKeys);
  ScreenRecord record;
  record.name = step.name;
  record.title = step.title;
  if (step.askCursor) {
    host.RequestCursor();
    for (const auto end = Clock::now() + kCursorTimeout; Clock::now() < end;) {
      terminal.Run(10ms);
      if (const auto cursor = host.CursorAnswer()) {
        record.cursorLine = cursor->first;
        record.cursorColumn = cursor->second;
        break;
      }
    }
    host.ForgetCursorRequest();
  }
  record.rows = terminal.Rows();
  record.rows.resize(static_cast<std::size_t>(program.lines));
  if (step.firstLine > 0) {
    for (std::size_t i = 0; i < record.rows.size(); ++i) {
      const int line = static_cast<int>(i) + 1;
      if (line < step.firstLine || line > step.lastLine) record.rows[i] = ScreenRow{};
    }
  }
  record.background = keys.Background(terminal.XWindow(), terminal.TextArea());
  record.Normalise(terminal.Columns());
  return record;
}

void SaveShot(const Options& options, const Terminal& terminal, const std::string& name) {
  if (options.shots.empty()) return;
  const QPixmap picture =
      QGuiApplication::primaryScreen()->grabWindow(static_cast<WId>(terminal.XWindow()));
  const std::string path = options.shots + "/" + name + ".png";
  if (!picture.save(QString::fromStdString(path))) std::fprintf(stderr, "cannot write %s\n", path.c_str());
}

bool RunPart(const WalkPart& part, const Options& options, XKeys& keys,
             std::vector<ScreenRecord>& records) {
  PtyHost host;
  std::unique_ptr<Terminal> terminal = options.terminal == "xterm"
                                           ? MakeXterm(options.terminalOptions, keys)
                                           : MakeZel(options.terminalOptions);
  if (!terminal->Start(host.Port()) || !host.AcceptTerminal(10000)) {
    std::fprintf(stderr, "%s did not connect\n", options.terminal.c_str());
    return false;
  }
  ProgramSpec program = part.program;
  if (program.directory.empty()) {
    program.directory = options.dir.empty() ? options.terminalOptions.workDir : options.dir;
  }
  program.log = options.log;
  if (!host.StartProgram(program)) {
    std::fprintf(stderr, "cannot start %s\n", program.words[0].c_str());
    return false;
  }
  FocusTerminal(*terminal, keys);
  LastKeys lastKeys;
  for (const WalkStep& step : part.steps) {
    switch (step.kind) {
      case WalkStep::Kind::Keys:
        if (!terminal->HasFocus()) FocusTerminal(*terminal, keys);
        lastKeys.outputBefore = host.OutputCount();
        TypeKeys(*terminal, keys, step);
        lastKeys.at = Clock::now();
        break;
      case WalkStep::Kind::Pause:
        terminal->Run(std::chrono::milliseconds(step.milliseconds));
        break;
      case WalkStep::Kind::Settle:
        Settle(*terminal, host, step, lastKeys);
        break;
      case WalkStep::Kind::Screen: {
        const Clock::time_point start = Clock::now();
        records.push_back(TakeScreen(*terminal, host, keys, step, program, lastKeys));
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        if (ms > 1500ms) std::fprintf(stderr, "screen %s took %lld ms\n", step.name.c_str(),
                                      static_cast<long long>(ms.count()));
        SaveShot(options, *terminal, step.name);
        break;
      }
    }
  }
  host.Stop();
  terminal->Stop();
  return true;
}

// Compares the screens taken with the expected ones; prints each result. True when every
// difference is a known failure.
bool Compare(const std::vector<ScreenRecord>& taken, const std::vector<ScreenRecord>& expected,
             const std::map<std::string, std::string>& known) {
  std::map<std::string, const ScreenRecord*> byName;
  for (const ScreenRecord& record : expected) byName[record.name] = &record;
  int passed = 0, failed = 0, knownFailed = 0;
  std::set<std::string> seen;
  const auto report = [&](const std::string& name, const std::string& title,
                          const std::vector<std::string>& differences) {
    const auto k = known.find(name);
    if (differences.empty()) {
      ++passed;
      std::printf("ok      %s %s%s\n", name.c_str(), title.c_str(),
                  k != known.end() ? "  (listed as a known failure: it passes now)" : "");
      return;
    }
    const bool isKnown = k != known.end();
    ++failed;
    if (isKnown) ++knownFailed;
    std::printf("%s %s %s\n", isKnown ? "known  " : "FAILED ", name.c_str(), title.c_str());
    if (isKnown && !k->second.empty()) std::printf("    known: %s\n", k->second.c_str());
    for (const std::string& d : differences) std::printf("  %s\n", d.c_str());
  };
  for (const ScreenRecord& record : taken) {
    seen.insert(record.name);
    const auto e = byName.find(record.name);
    if (e == byName.end()) {
      report(record.name, record.title, {"no expected screen of this name"});
    } else {
      report(record.name, record.title, Differences(*e->second, record));
    }
  }
  for (const ScreenRecord& record : expected) {
    if (seen.count(record.name) == 0) report(record.name, record.title, {"not reached"});
  }
  std::printf("%d screens passed, %d failed (%d of them known failures)\n", passed, failed,
              knownFailed);
  return failed == knownFailed;
}

int Usage() {
  std::fprintf(stderr,
               "usage: zel-screenwalk --walk FILE [--terminal zel|xterm] [--type N] [--out FILE]\n"
               "                      [--expect FILE... [--known-failures FILE]] [--xterm PROGRAM] [--shots DIR] [--dir DIR]\n"
               "                      [--log FILE]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    const bool hasValue = i + 1 < argc;
    if (word == "--relay" && hasValue) return zel::bench::RelayToHost(std::atoi(argv[i + 1]));
    if (!hasValue) return Usage();
    const std::string value = argv[++i];
    if (word == "--walk") {
      options.walk = value;
    } else if (word == "--terminal") {
      options.terminal = value;
    } else if (word == "--type") {
      options.terminalOptions.terminalType = std::atoi(value.c_str());
    } else if (word == "--out") {
      options.out = value;
    } else if (word == "--expect") {
      options.expect.push_back(value);
    } else if (word == "--known-failures") {
      options.knownFailures = value;
    } else if (word == "--log") {
      options.log = value;
    } else if (word == "--dir") {
      options.dir = value;
    } else if (word == "--shots") {
      options.shots = value;
    } else if (word == "--xterm") {
      options.terminalOptions.xtermProgram = value;
    } else {
      return Usage();
    }
  }
  if (options.walk.empty() || (options.terminal != "zel" && options.terminal != "xterm")) {
    return Usage();
  }
  const Walk walk = ParseWalk(ReadFile(options.walk));
  if (!walk.error.empty() || walk.parts.empty()) {
    std::fprintf(stderr, "%s: %s\n", options.walk.c_str(),
                 walk.error.empty() ? "no program" : walk.error.c_str());
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  XKeys keys;
  if (!keys.Usable()) {
    std::fprintf(stderr, "zel-screenwalk: needs a display with the XTest extension\n");
    return 2;
  }
  char pattern[] = "/tmp/zel-screenwalk-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 2;
  options.terminalOptions.workDir = pattern;
  options.terminalOptions.self = std::filesystem::read_symlink("/proc/self/exe").string();

  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QApplication app(qtArgc, qtArgv);
  QApplication::setQuitOnLastWindowClosed(false);

  std::vector<ScreenRecord> records;
  bool ran = true;
  for (const WalkPart& part : walk.parts) ran = RunPart(part, options, keys, records) && ran;
  std::filesystem::remove_all(options.terminalOptions.workDir);

  std::string text;
  for (const ScreenRecord& record : records) text += FormatRecord(record);
  if (!options.out.empty()) {
    std::ofstream(options.out, std::ios::binary) << text;
  } else if (options.expect.empty()) {
    std::fputs(text.c_str(), stdout);
  }
  if (!ran) return 2;
  if (options.expect.empty()) return 0;
  const std::map<std::string, std::string> known =
      options.knownFailures.empty() ? std::map<std::string, std::string>{}
                                    : ReadKnownFailures(options.knownFailures);
  std::vector<ScreenRecord> expected;
  for (const std::string& file : options.expect) {
    for (ScreenRecord& record : ParseRecords(ReadFile(file))) {
      const auto same = std::find_if(expected.begin(), expected.end(),
                                     [&](const ScreenRecord& e) { return e.name == record.name; });
      if (same != expected.end()) {
        *same = std::move(record);
      } else {
        expected.push_back(std::move(record));
      }
    }
  }
  return Compare(records, expected, known) ? 0 : 1;
}
