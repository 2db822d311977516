#include "app/command_line.h"

#include <array>

#include "app/main_loop.h"
#include "app/run_time_limit.h"
#include "comm/ssh_destination.h"
#include "terminal/text_helpers.h"

namespace zel {
namespace {

constexpr std::array<std::string_view, 13> kHelpLines = {
    "Legal param :  ?, Noinit/Ni, Dku7003/7003, 7200/72, Vt52/52,",
    "Com1..Com4/C1..C4, Mono/Mo, Help/Hp",
    "1200/2400/4800/9600/19200, DoScript/do \"---\"",
    "Host/Ho h--h, Port/Po p--p, DoScript/do \"---\"",
    "Macroinit/Mi m--m, Wait/Wt, Nowait/Nw, Nomess/Nm, Call/Ca",
    "Modemup/Mo, Pic/Pi p--p, National/Na n--n, NationalPtr/NP n--n",
    "Macroprefix/Mp m--m, Phone/Ph p--p  Dump",
    "AllowMouse/Am, ForbidMouse/Fm, Rectangle/Re, Dir d--d",
    "SettingsFile/Sf s--s, NoSettings/Ns, ScriptInit/Si s--s",
    "NoreadLoop/NR, ReadLoop/RL Single/SU Multi/MU",
    "Name of settingsfile / name of scriptfile / name of rectangles file",
    "name of character conversion file / name of buttons file",
    "name of phonebook file",
};

// What --help adds after the text above: the options and answers of this system that the
// text leaves out.
constexpr std::array<std::string_view, 25> kMoreHelpLines = {
    "",
    "Also:",
    "  Local [command]            a local program on a terminal of its own: the command",
    "                             (quoted when it has blanks, run by sh), or your login",
    "                             shell when none is given (zel LOCAL)",
    "  SSH [user@]host[:port]     the system's ssh client to the host: your ssh",
    "                             configuration, keys and agent apply, and ssh asks its",
    "                             own questions in the terminal; run unattended it asks",
    "                             none (batch mode: an unknown host key fails)",
    "  Headless/Hl                run unattended, without a visible window",
    "  Timeout/To s, --timeout=s  end the run after s seconds: exit status 4, the",
    "                             last screen on standard error",
    "  --com1 DEVICE .. --com4 DEVICE (or --com1=DEVICE)  the serial device of a port",
    "  --printer-device PATH (or --printer-device=PATH)   the printer device",
    "  Record [file]              record the host's data into the file (Play.fil)",
    "  Play [file]                play a recording back (Play.fil) instead of a host",
    "  --folder DIR (or --folder=DIR)  work in the folder DIR, made when missing",
    "  --desktop                  work in the zel folder of the data directory",
    "                             ($XDG_DATA_HOME/zel, ~/.local/share/zel), made when",
    "                             missing; the desktop entry starts Zel so",
    "  --version                  the version;  --help, -h  this text",
    "Exit status: 0 a normal end, 1 the start-up failed, 2 an illegal parameter,",
    "  3 a script stopped at an error, 4 the time limit was reached, 5 the line's",
    "  program failed in an unattended run (ssh could not connect, ...)",
    "More: man zel, README.md and the Help menu (help/headless.html, help/starting.html)",
};

// Used when the macro prefix option is given without a value.
constexpr const char* kDefaultMacroPrefix = "divizer";

enum class Option {
  NoEffect,
  NoEffectWithValue,
  InitOff,
  ComPort,
  WaitForHost,
  NoWait,
  ModemUp,
  Single,
  Multi,
  Speed,
  Directory,
  ScriptInit,
  MacroInit,
  MacroPrefix,
  Picture,
  Rectangle,
  National,
  NationalPrinter,
  Phone,
  SettingsFile,
  NoSettings,
  Call,
  Dump,
  Host,
  Port,
  ReadLoop,
  NoReadLoop,
  DoScript,
  TimeLimit,
  Record,
  Play,
  Local,
  Ssh,
};

// One spelling pair and what it does. Several rows may share an option and differ only in the
// number, as COM1 to COM4 do.
struct OptionWord {
  std::string_view word;
  std::string_view abbreviation;  // empty when the option has none
  Option option;
  int number = 0;  // the port of COMn, the speed-list index of a speed
};

// Searched in this order; the first word or abbreviation that matches wins, so "MO" is MONO.
constexpr OptionWord kOptions[] = {
    {"NOINIT", "NI", Option::InitOff},
    {"VT52", "52", Option::NoEffect},
    {"7200", "72", Option::NoEffect},
    {"DKU7003", "7003", Option::NoEffect},
    {"COM1", "C1", Option::ComPort, 1},
    {"COM2", "C2", Option::ComPort, 2},
    {"COM3", "C3", Option::ComPort, 3},
    {"COM4", "C4", Option::ComPort, 4},
    {"HELP", "HP", Option::NoEffect},
    {"MONO", "MO", Option::NoEffect},
    {"WAIT", "WT", Option::WaitForHost},
    {"NOWAIT", "NW", Option::NoWait},
    {"NOMESS", "NM", Option::NoEffect},
    {"MODEMUP", "MO", Option::ModemUp},
    {"SINGLE", "SU", Option::Single},
    {"MULTI", "MU", Option::Multi},
    {"1200", "", Option::Speed, 4},
    {"2400", "", Option::Speed, 5},
    {"4800", "", Option::Speed, 6},
    {"9600", "", Option::Speed, 7},
    {"19200", "", Option::Speed, 8},
    {"ALLOWMOUSE", "AM", Option::NoEffect},
    {"FORBIDMOUSE", "FM", Option::NoEffect},
    {"DIR", "", Option::Directory},
    {"SCRIPTINIT", "SI", Option::ScriptInit},
    {"MACROINIT", "MI", Option::MacroInit},
    {"MACROPREFIX", "MP", Option::MacroPrefix},
    {"PIC", "PI", Option::Picture},
    {"RECTANGLE", "RE", Option::Rectangle},
    {"NATIONAL", "NA", Option::National},
    {"NATIONALPTR", "NP", Option::NationalPrinter},
    {"PHONE", "PH", Option::Phone},
    {"SETTINGSFILE", "SF", Option::SettingsFile},
    {"NOSETTINGS", "NS", Option::NoSettings},
    {"CALL", "CA", Option::Call},
    {"DUMP", "", Option::Dump},
    {"HOST", "HO", Option::Host},
    {"PORT", "PO", Option::Port},
    {"READLOOP", "RL", Option::ReadLoop},
    {"NOREADLOOP", "NR", Option::NoReadLoop},
    {"DOSCRIPT", "DO", Option::DoScript},
    {"FC", "", Option::NoEffectWithValue},
    {"BC", "", Option::NoEffectWithValue},
    {"PA", "", Option::NoEffectWithValue},
    // Read by the program before parsing: run without a window.
    {"HEADLESS", "HL", Option::NoEffect},
    {"TIMEOUT", "TO", Option::TimeLimit},
    {"RECORD", "", Option::Record},
    {"PLAY", "", Option::Play},
    {"LOCAL", "", Option::Local},
    {"SSH", "", Option::Ssh},
};

enum class FileKind { Settings, Script, Buttons, ScreenTable, PrinterTable, Phonebook };

// The extension is held in capitals, with its dot, and must be four characters long, because
// FindFileExtension compares exactly the last four.
struct FileExtension {
  std::string_view extension;
  FileKind kind;
};

constexpr FileExtension kFileExtensions[] = {
    {".ZEL", FileKind::Settings},     {".SET", FileKind::Settings},
    {".SCR", FileKind::Script},       {".REC", FileKind::Buttons},
    {".BUT", FileKind::Buttons},      {".NAT", FileKind::ScreenTable},
    {".PNA", FileKind::PrinterTable}, {".PHN", FileKind::Phonebook},
};

const OptionWord* FindOption(const std::string& upper) {
  for (const OptionWord& entry : kOptions) {
    // The test for an empty abbreviation is needed: without it an empty parameter would match the
    // row for 1200 and set the line speed.
    if (upper == entry.word || (!entry.abbreviation.empty() && upper == entry.abbreviation)) {
      return &entry;
    }
  }
  return nullptr;
}

const FileExtension* FindFileExtension(const std::string& upper) {
  // Keeps the subtraction below from wrapping round for short names. With "my.set" the last four
  // characters are ".SET", which means a settings file.
  if (upper.size() < 4) return nullptr;
  const std::string_view last4 = std::string_view(upper).substr(upper.size() - 4);
  for (const FileExtension& entry : kFileExtensions) {
    if (last4 == entry.extension) return &entry;
  }
  return nullptr;
}

// Shortens by bytes and without a message; a text within the limit comes back unchanged.
std::string Cut(std::string text, std::size_t maximum) {
  if (text.size() > maximum) text.resize(maximum);
  return text;
}

// Starts from a fresh result, so whatever the parameters before had set is dropped when the
// program is to end.
CommandLineResult EndingResult(std::vector<std::string> lines, int status, bool toStdout) {
  CommandLineResult result;
  result.endProgram = true;
  result.exitStatus = status;
  result.printToStdout = toStdout;
  result.outputLines = std::move(lines);
  return result;
}

// Shows the parameter as it was typed, followed by the full help text.
CommandLineResult IllegalParameterResult(const std::string& parameter) {
  std::vector<std::string> lines{kIllegalParameterText + parameter};
  for (const std::string& line : CommandLineHelpLines()) lines.push_back(line);
  return EndingResult(std::move(lines), kIllegalParameterStatus, false);
}

// One walk over the parameters.
class CommandLineParser {
 public:
  // Any pass number other than 1 counts as a later pass. The parameters are held by reference and
  // must outlive the parser.
  CommandLineParser(const std::vector<std::string>& parameters, int pass)
      : parameters_(parameters), firstPass_(pass == 1) {}

  CommandLineResult Run() {
    // "?" first makes every parameter a request for help.
    if (!parameters_.empty() && parameters_.front() == "?") {
      return EndingResult(CommandLineHelpLines(), 0, false);
    }
    while (next_ < parameters_.size()) {
      const std::string& parameter = parameters_[next_++];
      switch (ParseParameter(parameter)) {
        case Step::Continue:
          break;
        case Step::Illegal:
          return IllegalParameterResult(illegal_.empty() ? parameter : illegal_);
        case Step::Ended:
          return std::move(result_);
      }
    }
    // A host to reach names the network line, unless a serial port is named too.
    if (result_.hostName && !result_.currentPort) result_.currentPort = kPortNetwork;
    return std::move(result_);
  }

 private:
  enum class Step { Continue, Illegal, Ended };

  Step ParseParameter(const std::string& parameter) {
    const std::string upper = UpperCase(parameter);
    if (const OptionWord* option = FindOption(upper)) return ApplyOption(*option, parameter);
    if (std::optional<Step> step = ParseLongOption(upper, parameter)) return *step;
    if (const FileExtension* file = FindFileExtension(upper)) {
      ApplyFileName(file->kind, parameter);
      return Step::Continue;
    }
    return Step::Illegal;
  }

  // A time limit without seconds would be no limit at all: the run could wait for ever, so
  // a missing or bad value is an illegal parameter, named with its value.
  Step TakeTimeLimit(const std::string& option, const std::string& value) {
    const std::optional<std::int64_t> seconds = ParseTimeLimitSeconds(value);
    if (!seconds) {
      illegal_ = option + " " + value;
      return Step::Illegal;
    }
    result_.timeLimitSeconds = *seconds;
    return Step::Continue;
  }

  // --help, -h, --version, --desktop, and the options with a value, given as --NAME VALUE
  // or --NAME=VALUE: --timeout S, --printer-device PATH, --comN DEVICE and --folder DIR;
  // nothing when upper is none of them.
  std::optional<Step> ParseLongOption(const std::string& upper, const std::string& parameter) {
    if (upper == "--HELP" || upper == "-H") {
      std::vector<std::string> lines = CommandLineHelpLines();
      for (const std::string& line : CommandLineMoreHelpLines()) lines.push_back(line);
      result_ = EndingResult(std::move(lines), 0, true);
      return Step::Ended;
    }
    if (upper == "--VERSION") {
      result_ = EndingResult({"Zel " + std::string(kZelVersion)}, 0, true);
      return Step::Ended;
    }
    if (upper == "--DESKTOP") {
      result_.workingFolder = WorkingFolderRequest{true, {}};
      return Step::Continue;
    }
    constexpr std::string_view kTimeout = "--TIMEOUT";
    if (std::optional<std::string> seconds = LongOptionValue(kTimeout, upper, parameter)) {
      return TakeTimeLimit(parameter.substr(0, kTimeout.size()), *seconds);
    }
    if (std::optional<std::string> device = LongOptionValue("--PRINTER-DEVICE", upper, parameter)) {
      if (device->empty()) return Step::Illegal;
      result_.printerDevice = std::move(*device);
      return Step::Continue;
    }
    if (std::optional<std::string> folder = LongOptionValue("--FOLDER", upper, parameter)) {
      if (folder->empty()) return Step::Illegal;
      result_.workingFolder = WorkingFolderRequest{false, std::move(*folder)};
      return Step::Continue;
    }
    for (std::size_t port = 0; port < result_.comDevices.size(); ++port) {
      const std::string name = "--COM" + std::to_string(port + 1);
      if (std::optional<std::string> device = LongOptionValue(name, upper, parameter)) {
        if (device->empty()) return Step::Illegal;
        result_.comDevices[port] = std::move(*device);
        return Step::Continue;
      }
    }
    return std::nullopt;
  }

  // The value of the option name (in upper case) when the parameter is that option: the
  // next parameter (consumed; empty when there is none) after --NAME, the rest after
  // --NAME=. Nullopt when the parameter is another word.
  std::optional<std::string> LongOptionValue(std::string_view name, const std::string& upper,
                                             const std::string& parameter) {
    if (upper == name) return TakeValue();
    if (upper.size() > name.size() && upper.starts_with(name) && upper[name.size()] == '=') {
      return parameter.substr(name.size() + 1);
    }
    return std::nullopt;
  }

  Step ApplyOption(const OptionWord& entry, const std::string& parameter) {
    switch (entry.option) {
      case Option::NoEffect:
        break;
      case Option::NoEffectWithValue:
        TakeValue();
        break;
      case Option::InitOff:
        result_.initPort = false;
        break;
      case Option::ComPort:
        result_.currentPort = entry.number;
        break;
      case Option::WaitForHost:
        result_.hostActivity = false;
        break;
      case Option::NoWait:
        result_.hostActivity = true;
        break;
      case Option::ModemUp:
        result_.modemUp = true;
        break;
      case Option::Single:
        result_.singleInstance = true;
        break;
      case Option::Multi:
        result_.singleInstance = false;
        break;
      case Option::Speed:
        result_.lineSpeedIndex = static_cast<std::uint32_t>(entry.number);
        break;
      case Option::Directory:
        if (std::string directory = TakeValue(); !directory.empty()) {
          Act(CommandLineAction::Kind::EnterDirectory,
              Cut(std::move(directory), kMaxCommandLinePath));
        }
        break;
      case Option::ScriptInit:
        result_.startScript = Cut(TakeValue(), kMaxCommandLineName);
        break;
      case Option::MacroInit:
        result_.keysFile = Cut(TakeValue(), kMaxCommandLineName);
        break;
      case Option::MacroPrefix: {
        std::string prefix = TakeValue();
        result_.macroPrefix =
            prefix.empty() ? kDefaultMacroPrefix : Cut(std::move(prefix), kMaxCommandLineName);
        break;
      }
      case Option::Picture:
        result_.backgroundPicture = Cut(TakeValue(), kMaxCommandLineName);
        break;
      case Option::Rectangle:
        result_.buttonsFile = Cut(TakeValue(), kMaxCommandLineName);
        break;
      case Option::National:
        result_.screenTableFile = Cut(TakeValue(), kMaxCommandLineName);
        break;
      case Option::NationalPrinter:
        result_.printerTableFile = Cut(TakeValue(), kMaxCommandLineName);
        break;
      case Option::Phone:
        result_.phonebookFile = Cut(TakeValue(), kMaxCommandLinePath);
        break;
      case Option::SettingsFile:
        SetSettingsFile(Cut(TakeValue(), kMaxCommandLinePath));
        break;
      case Option::NoSettings:
        SetSettingsFile(std::string());
        break;
      case Option::Call:
        if (std::string number = TakeValue(); !number.empty()) {
          result_.telephoneNumber = Cut(std::move(number), kMaxTelephoneNumber);
        }
        break;
      case Option::Dump:
        Act(CommandLineAction::Kind::ToggleDump, {});
        break;
      case Option::Host:
        if (std::string host = TakeValue(); !host.empty()) {
          result_.hostName = Cut(std::move(host), kMaxHostName);
        }
        break;
      case Option::Port:
        if (const std::string port = TakeValue(); !port.empty()) {
          result_.hostPort = TextToNumber(port);
        }
        break;
      case Option::ReadLoop:
        result_.timerMode = false;
        result_.noReaderThread = true;
        break;
      case Option::NoReadLoop:
        result_.timerMode = true;
        result_.noReaderThread = false;
        break;
      case Option::DoScript:
        if (std::string command = TakeScriptCommand(); !command.empty()) {
          Act(CommandLineAction::Kind::QueueScriptCommand, std::move(command));
        }
        break;
      case Option::TimeLimit:
        return TakeTimeLimit(parameter, TakeValue());
      case Option::Record:
      case Option::Play: {
        std::string file = TakeFileUnlessOption();
        if (!firstPass_) break;
        (entry.option == Option::Record ? result_.recordFile : result_.playFile) = std::move(file);
        (entry.option == Option::Record ? result_.playFile : result_.recordFile).reset();
        break;
      }
      case Option::Local:
        return TakeLocalCommand();
      case Option::Ssh:
        return TakeSshDestination(parameter);
    }
    return Step::Continue;
  }

  // LOCAL's command is the next parameter unless that is one of the program's own (an
  // option word, a "-" option, a file by its extension): "zel LOCAL" and "zel LOCAL HEADLESS"
  // start the login shell, "zel LOCAL top" runs top. A command is never cut: cut short it
  // would be another command, so a longer one is an illegal parameter.
  Step TakeLocalCommand() {
    result_.currentPort = kPortLocal;
    result_.localCommand = std::string();
    if (next_ >= parameters_.size()) return Step::Continue;
    const std::string& command = parameters_[next_];
    const std::string upper = UpperCase(command);
    const bool blank = command.find(' ') != std::string::npos;
    if (command.empty() ||
        (!blank && (FindOption(upper) != nullptr || FindFileExtension(upper) != nullptr ||
                    command.front() == '-'))) {
      return Step::Continue;
    }
    ++next_;
    if (command.size() > kMaxLocalCommand) {
      illegal_ = "LOCAL: a command longer than " + std::to_string(kMaxLocalCommand) +
                 " characters";
      return Step::Illegal;
    }
    result_.localCommand = command;
    return Step::Continue;
  }

  // SSH takes its destination, which must be one: nothing a command line gives becomes an
  // option of ssh.
  Step TakeSshDestination(const std::string& option) {
    const std::string destination = TakeValue();
    std::string problem;
    if (!ParseSshDestination(destination, &problem)) {
      illegal_ = option + " " + destination + " (" + problem + ")";
      return Step::Illegal;
    }
    result_.currentPort = kPortSsh;
    result_.sshDestination = destination;
    return Step::Continue;
  }

  // A bare file name fills the same field as the matching option word, so "start.scr" equals "SI
  // start.scr", and the later of the two wins.
  void ApplyFileName(FileKind kind, const std::string& name) {
    switch (kind) {
      case FileKind::Settings:
        SetSettingsFile(Cut(name, kMaxCommandLinePath));
        break;
      case FileKind::Script:
        result_.startScript = Cut(name, kMaxCommandLineName);
        break;
      case FileKind::Buttons:
        result_.buttonsFile = Cut(name, kMaxCommandLineName);
        break;
      case FileKind::ScreenTable:
        result_.screenTableFile = Cut(name, kMaxCommandLineName);
        break;
      case FileKind::PrinterTable:
        result_.printerTableFile = Cut(name, kMaxCommandLineName);
        break;
      case FileKind::Phonebook:
        result_.phonebookFile = Cut(name, kMaxCommandLinePath);
        break;
    }
  }

  // The next parameter when it is no option word nor a long option (then it is left for its
  // own turn); empty when there is none.
  std::string TakeFileUnlessOption() {
    if (next_ >= parameters_.size() || FindOption(UpperCase(parameters_[next_])) != nullptr ||
        parameters_[next_].starts_with('-')) {
      return {};
    }
    return Cut(TakeValue(), kMaxCommandLinePath);
  }

  // The next parameter, consumed; empty when there is none.
  std::string TakeValue() {
    // The value is taken whatever it looks like: in "SI MONO" the word MONO becomes the script
    // name and not an option.
    if (next_ >= parameters_.size()) return {};
    return parameters_[next_++];
  }

  // A value that opens with a double quote runs on over the following parameters, joined
  // with one blank, up to the one that ends with a double quote; the two quotes are dropped.
  std::string TakeScriptCommand() {
    std::string command = TakeValue();
    // Without an opening quote the command is just this one parameter.
    if (command.empty() || command.front() != '"')
      return Cut(std::move(command), kMaxCommandLineScript);
    // The opening quote goes before the test for a closing one, so a lone quote is not taken for
    // both. The parameters "a, b and c" with quotes at the two outer ends give the command a b c.
    command.erase(0, 1);
    bool closed = EndsWithQuote(command);
    if (closed) command.pop_back();
    // When no parameter ends with a quote, everything up to the end of the list becomes part of
    // the command.
    while (!closed && next_ < parameters_.size()) {
      const std::string& part = parameters_[next_++];
      command += ' ';
      command += part;
      closed = EndsWithQuote(part);
      if (closed) command.pop_back();
    }
    // The limit applies to the joined text, not to each part.
    return Cut(std::move(command), kMaxCommandLineScript);
  }

  static bool EndsWithQuote(const std::string& text) { return !text.empty() && text.back() == '"'; }

  // The settings file is chosen, and read, between the two passes: the second leaves the
  // chosen one (NS there would forget the file the chooser gave).
  void SetSettingsFile(std::string name) {
    if (firstPass_) result_.settingsFileName = std::move(name);
  }

  // The acting options happen once per program start: only the first pass reports them.
  void Act(CommandLineAction::Kind kind, std::string text) {
    if (firstPass_) result_.actions.push_back({kind, std::move(text)});
  }

  const std::vector<std::string>& parameters_;
  const bool firstPass_;
  std::size_t next_ = 0;
  CommandLineResult result_;
  std::string illegal_;  // what the error line names, when not the parameter alone
};

// Leaves the target alone when the option was absent; a given but empty text does overwrite it.
template <typename T>
void CopyIfGiven(const std::optional<T>& given, T& target) {
  if (given) target = *given;
}

}  // namespace

// Each pass gets its own parser, so nothing carries over from the first to the second but what the
// caller has applied.
CommandLineResult ParseCommandLine(const std::vector<std::string>& parameters, int pass) {
  return CommandLineParser(parameters, pass).Run();
}

std::vector<std::string> CommandLineHelpLines() { return {kHelpLines.begin(), kHelpLines.end()}; }

std::vector<std::string> CommandLineMoreHelpLines() {
  return {kMoreHelpLines.begin(), kMoreHelpLines.end()};
}

void ApplyToStartupRequests(const CommandLineResult& result, StartupRequests& requests) {
  CopyIfGiven(result.startScript, requests.startScript);
  CopyIfGiven(result.keysFile, requests.keysFile);
  CopyIfGiven(result.backgroundPicture, requests.backgroundPicture);
  CopyIfGiven(result.buttonsFile, requests.buttonsFile);
  CopyIfGiven(result.screenTableFile, requests.screenTableFile);
  CopyIfGiven(result.printerTableFile, requests.printerTableFile);
  CopyIfGiven(result.telephoneNumber, requests.telephoneNumber);
}

void ApplyToSession(const CommandLineResult& result, SessionState& session) {
  CopyIfGiven(result.settingsFileName, session.settingsFileName);
  ApplyToStartupRequests(result, session.requests);
}

void ApplyToLineSettings(const CommandLineResult& result, LineSettings& line) {
  CopyIfGiven(result.currentPort, line.currentPort);
  CopyIfGiven(result.lineSpeedIndex, line.lineSpeed);
  CopyIfGiven(result.hostName, line.hostName);
  CopyIfGiven(result.hostPort, line.hostPort);
  CopyIfGiven(result.localCommand, line.localCommand);
  CopyIfGiven(result.sshDestination, line.sshDestination);
}

void ApplyToSerialDevicePaths(const CommandLineResult& result, SerialDevicePaths& paths) {
  // Entry 0 is COM1 on both sides, and paths.commandLine needs at least as many entries as
  // comDevices.
  for (std::size_t port = 0; port < result.comDevices.size(); ++port) {
    CopyIfGiven(result.comDevices[port], paths.commandLine[port]);
  }
}

}  // namespace zel
