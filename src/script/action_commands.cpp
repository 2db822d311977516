#include "script/action_commands.h"

#include <algorithm>
#include <vector>

#include "emulation/emulation.h"
#include "emulation/keyboard_mapping.h"
#include "emulation/receive_path.h"
#include "emulation/terminal_type.h"
#include "platform/clock.h"
#include "platform/window_system.h"
#include "script/line_keeper.h"
#include "terminal/dialog_runner.h"
#include "terminal/file_names.h"
#include "terminal/screen_buffer.h"
#include "terminal/text_helpers.h"
#include "tools/external_programs.h"

namespace zel {
namespace {

constexpr char kEndOfCommand = '\x01';
constexpr char kStop = '\xB1';
constexpr char kReadText = '\xB2';
constexpr char kKeyOpen = '\xAB';   // «
constexpr char kKeyClose = '\xBB';  // »
constexpr char kSeparator = '\xFF';
constexpr char kDel = '\x7F';
constexpr std::uint8_t kCr = 0x0D;
constexpr int kYes = 1;
constexpr int kNo = 2;
constexpr int kFieldWidth = 8;
constexpr int kSecondsPerDay = 86400;
constexpr const char* kRefusedText = "Refused host file name <";
constexpr const char* kRefusedClipboardText = "Refused host clipboard (";
constexpr const char* kUnendedText = "Action command without its end, dropped <";
constexpr const char* kNoRoomText = "No room for the host's input, dropped <";

// Changes a to z only, whatever the locale, so bytes from 0x80 up pass through unaltered.
char UpperLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A text of blanks only gives an empty string; without that case substr would be called with npos
// and throw.
std::string WithoutLeadingBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

std::string WithoutOuterBlanks(std::string_view text) {
  std::string trimmed = WithoutLeadingBlanks(text);
  // When nothing but blanks was there, the string is already empty and find_last_not_of gives
  // npos; adding 1 wraps to 0, so erase has a valid start.
  trimmed.erase(trimmed.find_last_not_of(' ') + 1);
  return trimmed;
}

// The text after the class: NUL, DEL and 0x01 removed, then one more leading "%".
std::string CleanRest(std::string_view text) {
  std::string rest;
  for (const char c : text) {
    if (c != '\0' && c != kDel && c != kEndOfCommand) rest.push_back(c);
  }
  // Tested after the removal above, so a "%" that stood behind a dropped byte counts as leading
  // too. One is removed, and a second stays.
  if (!rest.empty() && rest[0] == '%') rest.erase(0, 1);
  return rest;
}

// Expects an upper-case letter. The options are noted for every class, as the parser does not look
// at the class here; letters without a case still count through actionFlags.
void SetTransferOption(TransferOptions& options, char c) {
  switch (c) {
    case 'A': options.ack = c; break;
    case 'H': options.hex = c; break;
    case 'B': options.block = c; break;
    case 'S': options.save = c; break;
    case 'R': options.restore = c; break;
    case 'X': options.xon = c; break;
    case 'D': options.dbsl = c; break;
    case 'N': options.noName = c; break;
    case 'F': options.fast = true; break;
    default: break;
  }
}

// The option part: each character up to and including the first blank. Returns where the
// argument starts.
std::size_t ParseOptions(const std::string& rest, ParsedAction& command) {
  // For "UIA12 Open;#GO" the rest is "IA12 Open;#GO": flags I, A, 1, 2 and blank are set, the
  // numbers are 1 and 2, and the argument starts at "Open". Without a blank, everything is options
  // and the argument is empty.
  std::size_t i = 0;
  while (i < rest.size()) {
    const char c = UpperLetter(rest[i++]);
    command.actionFlags[static_cast<unsigned char>(c)] = true;
    SetTransferOption(command.transfer, c);
    // Each digit is a number of its own, so "12" is 1 and 2, not twelve. Digits beyond kMaxNumbers
    // still set their flag but are not stored.
    if (c >= '0' && c <= '9' && command.actionNumberCount < ParsedAction::kMaxNumbers) {
      // The count is raised before it is used as an index, so the first number sits at index 1,
      // matching Number(1), and the highest index is kMaxNumbers.
      command.actionNumbers[static_cast<std::size_t>(++command.actionNumberCount)] = c - '0';
    }
    if (c == ' ') break;
  }
  return i;
}

// ActionRawArgument loses only its "!"; ActionArgument also has ">" made "/" (the folder
// separator here; "/" stays), DEL, LF and NUL made blanks, and is cut to 40 characters and
// trimmed.
void ParseArgument(std::string_view argument, ParsedAction& command) {
  for (const char c : argument) {
    if (c == '!') continue;
    // The two forms fill up independently: once one is full, characters still go to the other.
    if (command.actionRawArgument.size() < ParsedAction::kRawArgumentLength) {
      command.actionRawArgument.push_back(c);
    }
    char converted = c;
    if (converted == '>') converted = '/';
    if (converted == kDel || converted == '\n' || converted == '\0') converted = ' ';
    if (command.actionArgument.size() < ParsedAction::kArgumentLength) {
      command.actionArgument.push_back(converted);
    }
  }
  // Trimming comes after the cut, so leading blanks use up part of the length allowed.
  command.actionArgument = WithoutOuterBlanks(command.actionArgument);
}

// Up to three numbers separated by blanks (hh mm ss); missing ones are -1.
std::array<int, 3> TimeOfDayFields(const std::string& text) {
  // Expects digits and blanks only, since any other character would be reckoned as a digit;
  // TimeOfDayWait blanks the rest out beforehand. "14 30" gives 14, 30 and -1.
  std::array<int, 3> fields{-1, -1, -1};
  std::size_t field = 0;
  std::size_t i = 0;
  while (field < fields.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    if (i == text.size()) break;
    int value = 0;
    for (; i < text.size() && text[i] != ' '; ++i) {
      // The cap keeps a long run of digits from overflowing: the largest intermediate value is
      // 99999 * 10 + 9.
      value = std::min(value * 10 + (text[i] - '0'), 99999);
    }
    fields[field++] = value;
  }
  return fields;
}

// Counts the nesting of action lines for as long as one is carried out.
class NestingScope {
 public:
  // The destructor takes the level back on every way out of the caller, early returns included.
  explicit NestingScope(int& depth) : depth_(depth) { ++depth_; }
  ~NestingScope() { --depth_; }
  NestingScope(const NestingScope&) = delete;
  NestingScope& operator=(const NestingScope&) = delete;

 private:
  int& depth_;
};

}  // namespace

ParsedAction ParseActionCommand(std::string_view text) {
  ParsedAction command;
  if (text.empty()) return command;
  command.actionClass = UpperLetter(text[0]);
  const std::string rest = CleanRest(text.substr(1));
  std::size_t argumentStart = 0;
  // A blank class has no options, so its whole rest is the argument. For other classes the options
  // run to the first blank: "WS 30" gives class W, flag S and argument "30".
  if (rest.empty() || command.actionClass != ' ') argumentStart = ParseOptions(rest, command);
  ParseArgument(std::string_view(rest).substr(argumentStart), command);
  return command;
}

ActionCommands::ActionCommands(const ActionCommandsParts& parts, const ActionLinks& links)
    : receive_(parts.receive),
      script_(parts.script),
      keys_(parts.keys),
      port_(parts.port),
      programs_(parts.programs),
      dialogs_(parts.dialogs),
      windows_(parts.windows),
      keeper_(parts.keeper),
      clock_(parts.clock) {
  SetLinks(links);
}

void ActionCommands::SetLinks(const ActionLinks& links) {
  links_.session = links.session != nullptr ? links.session : &defaultSession_;
  links_.menus = links.menus != nullptr ? links.menus : &defaultMenus_;
  links_.buttons = links.buttons != nullptr ? links.buttons : &defaultButtons_;
  links_.macros = links.macros != nullptr ? links.macros : &defaultMacros_;
  links_.recordings = links.recordings != nullptr ? links.recordings : &defaultRecordings_;
  links_.view = links.view != nullptr ? links.view : &defaultView_;
  links_.picture = links.picture != nullptr ? links.picture : &defaultPicture_;
  links_.settings = links.settings != nullptr ? links.settings : &defaultSettings_;
  links_.transfer = links.transfer != nullptr ? links.transfer : &defaultTransfer_;
  links_.hostFiles = links.hostFiles != nullptr ? links.hostFiles : &defaultHostFiles_;
}

// ---------------------------------------------------------------- action lines

void ActionCommands::RunActionLine(const std::string& line) {
  // The engine knows whose line its step handed out last, and whose on-string this is.
  const bool host =
      script_.TakeStepOrigin() == LineOrigin::Host || script_.HostArmedOnString(line);
  RunActionLine(line, host ? LineOrigin::Host : LineOrigin::User);
}

void ActionCommands::RunActionLine(const std::string& text, LineOrigin origin) {
  if (nesting_ >= kMaxNesting) return;
  // One budget of script lines for a line and everything carried out inside it.
  if (nesting_ == 0) directLinesLeft_ = kMaxDirectLines;
  const NestingScope scope(nesting_);
  const std::string line = text.substr(0, kMaxActionLine);
  if (line.empty() || line[0] == '*') return;
  if (line[0] == kStop) {
    script_.StopScriptAndWaits();
    return;
  }
  if (line.size() >= 2) {
    const std::string rest = line.substr(1);
    switch (line[0]) {
      case '#':
        RunButton(rest, origin, true);
        return;
      case '/': {
        const int number = TextToNumber(rest);
        if (number < 1 || number > 10) RunButton(rest, origin, false);
        return;
      }
      case '%':
        InjectCommand(line, origin);
        return;
      case '-':
        RunScript(rest, origin);
        return;
      case '"':
        SendText(line, false, origin);
        return;
      case kReadText:
        SendText(line, true, origin);
        return;
      default:
        break;
    }
  }
  RunScriptCommand(line, origin);
}

void ActionCommands::RunButton(const std::string& text, LineOrigin origin, bool beepWhenMissing) {
  const std::optional<ButtonScript> script = links_.buttons->ButtonNamed(text);
  if (!script) {
    if (beepWhenMissing) windows_.Beep();
    return;
  }
  // A host's line runs every button as the host; a host's button runs as the host for anyone.
  const LineOrigin lines = script->fromHost ? LineOrigin::Host : origin;
  for (const std::string& scriptLine : script->lines) script_.QueueScriptCommand(scriptLine, lines);
}

void ActionCommands::RunScript(const std::string& nameAndArguments, LineOrigin origin) {
  if (script_.ScriptDepth() >= ScriptEngine::kMaxDepth) {
    windows_.Beep();
    return;
  }
  ParsedAction command;
  command.actionClass = '-';
  const std::size_t nameEnd = std::min(nameAndArguments.find(kSeparator), nameAndArguments.size());
  const std::optional<std::string> name =
      FileFor(command, nameAndArguments.substr(0, nameEnd), origin, HostFileUse::Read);
  if (!name) return;
  // A script the host starts runs as the host's to its end (ScriptEngine keeps the origin).
  script_.RunScriptFile(*name + nameAndArguments.substr(nameEnd), origin);
}

void ActionCommands::SendText(std::string_view line, bool asReceived, LineOrigin origin) {
  std::string_view text = line.substr(1);
  // The closing quote, and a single quote still left at the end.
  for (int i = 0; i < 2 && !text.empty() && text.back() == '"'; ++i) text.remove_suffix(1);

  std::string plain;
  const auto flushPlain = [&] {
    if (plain.empty()) return;
    if (asReceived) {
      Inject(plain, origin);
    } else {
      QueueKeys(plain, origin);
    }
    plain.clear();
  };
  bool inName = false;
  std::size_t i = 0;
  while (i < text.size()) {
    if (!inName) {
      if (text[i] == kKeyOpen) {
        inName = true;
      } else {
        plain.push_back(text[i]);
      }
      ++i;
      continue;
    }
    const char ends[] = {',', kKeyOpen, kKeyClose, '\0'};
    const std::size_t end = text.find_first_of(ends, i);
    const std::string_view name = text.substr(i, end == std::string_view::npos ? end : end - i);
    flushPlain();
    if (!name.empty()) SendKeyName(name, asReceived, origin);
    if (end == std::string_view::npos) break;
    // "," and "«" open the next name; "»" closes this one and is dropped.
    inName = text[end] != kKeyClose;
    i = end + 1;
  }
  flushPlain();
}

void ActionCommands::SendKeyName(std::string_view name, bool asReceived, LineOrigin origin) {
  // The key's bytes are collected in the emptied PendingKeys; then the keys that were waiting
  // are put back, and the key's bytes go after them or, read as received, into the injected
  // input.
  std::string waiting = port_.TakePendingKeys();
  const bool collecting = port_.CollectOutput();
  port_.SetCollectOutput(true);
  keys_.SendKeyName(name, origin == LineOrigin::Host);
  port_.SetCollectOutput(collecting);
  const std::string bytes = port_.TakePendingKeys();
  port_.SetPendingKeys(std::move(waiting));
  if (asReceived) {
    Inject(PendingKeysAsBytes(bytes), origin);
  } else {
    QueueKeys(bytes, origin);
  }
}

void ActionCommands::QueueKeys(std::string_view keys, LineOrigin origin) {
  if (const std::size_t dropped = port_.AppendPendingKeys(keys, origin)) {
    NoRoomForHost(keys.substr(keys.size() - dropped));
  }
}

void ActionCommands::Inject(std::string_view text, LineOrigin origin) {
  if (port_.InjectedInputEmpty()) hostInjected_ = false;
  if (const std::size_t dropped = port_.InjectInput(text, origin)) {
    NoRoomForHost(text.substr(text.size() - dropped));
  }
  if (origin == LineOrigin::Host) hostInjected_ = true;
}

void ActionCommands::InjectCommand(std::string_view line, LineOrigin origin) {
  // The command ends at its first 0x01, as one read from the input does; what follows it is
  // text read as received.
  std::string_view command = line.substr(1);
  const std::size_t end = command.find(kEndOfCommand);
  const std::string_view after =
      end == std::string_view::npos ? std::string_view() : command.substr(end + 1);
  command = command.substr(0, end);
  if (!port_.InjectCommand(command, origin)) NoRoomForHost(line);
  if (!after.empty()) Inject(after, origin);
}

void ActionCommands::NoRoomForHost(std::string_view dropped) {
  links_.session->DiagnosticLine(std::string(kNoRoomText) + Clipped(std::string(dropped), 40) +
                                 ">");
}

void ActionCommands::RunScriptCommand(const std::string& line, LineOrigin origin) {
  RunDirectLine(line, origin);
  // Lines the first one put into the immediate queue are carried out at once, each with the origin
  // stored with it and not that of the line before. When the budget runs out, the others stay
  // queued.
  while (directLinesLeft_ > 0 && !script_.ImmediateQueueEmpty()) {
    LineOrigin queued = LineOrigin::User;
    const std::string next = script_.TakeImmediate(&queued);
    RunDirectLine(next, queued);
  }
}

// Translates one script line and carries out the action that results. Text left over by the
// translation waits until that action is done and then runs as lines of its own, in the order it
// was found; each of these costs one more from the budget, which also bounds the recursion.
void ActionCommands::RunDirectLine(const std::string& line, LineOrigin origin) {
  if (directLinesLeft_ <= 0) return;
  --directLinesLeft_;
  std::vector<std::string> rests;
  Translation translation = script_.TranslateDirectLine(line, origin);
  if (!translation.rest.empty()) rests.push_back(translation.rest);
  for (int again = 0; translation.kind == TranslationKind::Retranslate; ++again) {
    // A line still asking for another translation after kMaxRetranslations rounds is given up,
    // along with the leftovers gathered so far.
    if (again == ScriptEngine::kMaxRetranslations) return;
    translation = script_.TranslateDirectLine(translation.action, origin);
    if (!translation.rest.empty()) rests.push_back(translation.rest);
  }
  if (translation.kind == TranslationKind::Action && !translation.action.empty()) {
    // This runs at a nesting level above 0, so the budget is not refilled and the nested line
    // draws on the same one.
    RunActionLine(translation.action, origin);
  }
  for (const std::string& rest : rests) RunDirectLine(rest, origin);
}

// ---------------------------------------------------------------- commands

void ActionCommands::RunMarkedAction(const std::string& text, bool fromHost) {
  const bool host = fromHost || hostInjected_;
  if (port_.InjectedInputEmpty()) hostInjected_ = false;
  Execute(text, host ? LineOrigin::Host : LineOrigin::User);
  // The marker's sequence ends with its command.
  Emulation& emulation = receive_.emulation();
  emulation.state.escapeSeen = false;
  emulation.state.sequenceActive = false;
}

void ActionCommands::RunInjectedCommand(const std::string& text, bool fromHost) {
  if (port_.InjectedInputEmpty()) hostInjected_ = false;
  // No parser read it: the state the host's bytes left the parser in stays as it is.
  Execute(text, fromHost ? LineOrigin::Host : LineOrigin::User);
}

void ActionCommands::DropMarkedAction(const std::string& text, bool fromHost) {
  // A dropped action may also have been the last of the injected input, so the mark needs clearing
  // here as well.
  if (port_.InjectedInputEmpty()) hostInjected_ = false;
  windows_.Beep();
  links_.session->DiagnosticLine(std::string(kUnendedText) + Clipped(text, 40) +
                                 (fromHost ? "> (host)" : ">"));
}

void ActionCommands::RunActionCommand(const std::string& text, LineOrigin origin) {
  std::string_view command(text);
  // Cut before the "%" is removed, so the "%" counts towards the length.
  command = command.substr(0, kMaxActionLine);
  if (!command.empty() && command[0] == '%') command.remove_prefix(1);
  Execute(command, origin);
}

void ActionCommands::Execute(std::string_view text, LineOrigin origin) {
  if (text.empty()) return;
  const ParsedAction command = ParseActionCommand(text);
  parsed_ = command;
  Emulation& emulation = receive_.emulation();
  const CellPosition cursor = emulation.Cursor();
  Dispatch(command, CleanRest(text.substr(1)), origin);
  if (command.actionClass != 'C') emulation.Screen().GotoXY(cursor.column, cursor.line);
}

void ActionCommands::Dispatch(const ParsedAction& command, std::string_view rest,
                              LineOrigin origin) {
  switch (command.actionClass) {
    case ' ': RunActionLine(WithoutLeadingBlanks(rest), origin); break;
    case 'R':
    case 'S': Transfer(command, origin); break;
    case 'M': ButtonsAndMacros(command, origin); break;
    case '#': EnableButtons(command, origin); break;
    case '/': break;  // softkeys enabled or disabled: not carried out
    case 'L': Recordings(command, origin); break;
    case 'P': Picture(command, origin); break;
    case 'Q': Quit(command, origin); break;
    case 'E': Programs(command, origin); break;
    case 'N': Sound(command, origin); break;
    case 'U': UserMenus(command, origin); break;
    case 'A': KeepLines(command, origin); break;
    case 'H': programs_.ShowHelp(); break;
    case 'C': ClearScreen(); break;
    case 'F': links_.settings->RunSetCommand(command, origin); break;
    case 'W': Waits(command, origin); break;
    default: Illegal(command); break;
  }
}

std::optional<std::string> ActionCommands::FileFor(const ParsedAction& command,
                                                   const std::string& name, LineOrigin origin,
                                                   HostFileUse use) {
  if (origin != LineOrigin::Host || name.empty()) return name;
  const HostFileVerdict verdict = links_.hostFiles->Check(name, use);
  if (verdict == HostFileVerdict::Allowed) return links_.hostFiles->HostName(name);
  Refuse(command, name, verdict);
  return std::nullopt;
}

void ActionCommands::Refuse(const ParsedAction& command, const std::string& name,
                            HostFileVerdict verdict) {
  windows_.Beep();
  links_.session->DiagnosticLine(kRefusedText + name + "> (" + command.actionClass +
                                 "): " + VerdictText(verdict));
}

// Goes along with the write itself, in addition to the check of the name made beforehand.
WriteRule ActionCommands::WriteRuleFor(LineOrigin origin) {
  return origin == LineOrigin::Host ? WriteRule::Confined : WriteRule::AsNamed;
}

bool ActionCommands::Confirmed(const std::string& commandLine, LineOrigin origin) {
  if (origin != LineOrigin::Host) return true;
  if (script_.Unattended()) return false;
  // The question names what would run, in lines of the dialog's width.
  for (int line = 0; line < kHostProgramLines; ++line) {
    const std::size_t start = static_cast<std::size_t>(line) * DialogRunner::kTextLength;
    dialogs_.PresetItemText(kFirstHostProgramLine + line,
                            start < commandLine.size() ? commandLine.substr(start) : "");
  }
  // No unless the user picks Yes: Return and the close box answer No.
  return dialogs_.RunDialog(kHostProgramDialog, kYes, kNo) == kYes;
}

void ActionCommands::Transfer(const ParsedAction& command, LineOrigin origin) {
  // A download writes the file; an upload reads it.
  const bool download = command.actionClass == 'S';
  const HostFileUse use = download ? HostFileUse::Write : HostFileUse::Read;
  const std::optional<std::string> name = FileFor(command, command.actionArgument, origin, use);
  if (!name) {
    links_.transfer->Refused(command);
    return;
  }
  ParsedAction placed = command;
  placed.actionArgument = *name;
  parsed_ = placed;
  if (download) {
    links_.transfer->ReceiveFile(placed, WriteRuleFor(origin));
    return;
  }
  const int pause = command.Flag('X') || command.Flag('F') ? kFastTransferWaitMs : kTransferWaitMs;
  if (origin == LineOrigin::Host) {
    // The host's request: its pause is a due time, so that neither the user's script nor the
    // keyboard waits for it. A request while one waits takes its place; the pause runs on.
    const std::int64_t due = upload_ ? upload_->due : clock_.NowMs() + pause;
    upload_ = PendingUpload{placed, due};
    return;
  }
  links_.session->PumpWait(pause);
  links_.transfer->SendFile(placed, origin);
}

std::optional<std::int64_t> ActionCommands::DueAt() const {
  if (!upload_) return std::nullopt;
  return upload_->due;
}

void ActionCommands::RunDue() {
  if (!upload_ || clock_.NowMs() < upload_->due) return;
  const ParsedAction command = std::move(upload_->command);
  upload_.reset();
  parsed_ = command;  // what the transfer reads of the command that runs
  links_.transfer->SendFile(command, LineOrigin::Host);
}

void ActionCommands::ButtonsAndMacros(const ParsedAction& command, LineOrigin origin) {
  const std::string& argument = command.actionArgument;
  // Buttons, keys and macros are the user's: a host names none of their files, to read or
  // to write (the buttons' script lines are the user's own).
  if (origin == LineOrigin::Host) {
    Refuse(command, argument, HostFileVerdict::UsersChoice);
    return;
  }
  const std::string name = NativeFileName(argument);
  const bool reads = !command.Flag('X') && !(command.Flag('R') && command.Flag('S'));
  if (reads && links_.hostFiles->WrittenByHost(name)) {
    Refuse(command, argument, HostFileVerdict::HostWritten);
    return;
  }
  if (command.Flag('X')) {
    links_.macros->SetMacroPrefix(name);
  } else if (command.Flag('R')) {
    if (command.Flag('S')) {
      links_.buttons->SaveButtonsFile(name, WriteRule::AsNamed);
    } else {
      links_.buttons->LoadButtonsFile(name, command.Flag('A'));
      if (!command.Flag('A')) links_.session->RefreshStatusLine();
    }
  } else {
    links_.macros->PlayKeysFile(name);
  }
}

void ActionCommands::EnableButtons(const ParsedAction& command, LineOrigin origin) {
  links_.buttons->EnableButtons(WithoutOuterBlanks(command.actionRawArgument), command.Flag('G'),
                                !command.Flag('D'), origin);
}

void ActionCommands::Picture(const ParsedAction& command, LineOrigin origin) {
  const std::optional<std::string> name = FileFor(
      command, command.Flag('D') ? std::string() : command.actionArgument, origin,
      HostFileUse::Read);
  if (!name) return;
  ActionPicture& picture = *links_.picture;
  const bool hadPicture = picture.HasPicture();
  picture.ReleasePicture();
  const std::string native = NativeFileName(*name);
  if (!native.empty() && picture.LoadPicture(native)) {
    picture.SetPictureName(native, origin);
    if (!hadPicture) picture.Relayout();
    return;
  }
  picture.SetPictureName({}, origin);
  if (hadPicture) picture.Relayout();
}

void ActionCommands::Recordings(const ParsedAction& command, LineOrigin origin) {
  // A recording is the user's: a host neither plays one (its bytes would come as the host's
  // own), nor starts or stops one.
  if (origin == LineOrigin::Host) {
    Refuse(command, command.actionArgument, HostFileVerdict::UsersChoice);
    return;
  }
  const std::string name = NativeFileName(command.actionArgument);
  if (command.Flag('S')) {
    links_.recordings->StopRecordPlay();
  } else if (command.Flag('C')) {
    links_.recordings->Record(name);
  } else {
    links_.recordings->PlayBack(name, command.Flag('R'));
  }
}

// SCREEN PREVIOUS, NEXT and RETURN (%ASBU, %ASBD, %ASBR) move the window's view over the
// lines it keeps; SCREEN KEEP and SCREEN with another word do nothing. The view is the user's.
void ActionCommands::ScreenView(const ParsedAction& command, LineOrigin origin) {
  if (origin == LineOrigin::Host || !command.Flag('B')) return;
  if (command.Flag('U')) {
    links_.view->ScrollViewPage(true);
  } else if (command.Flag('D')) {
    links_.view->ScrollViewPage(false);
  } else if (command.Flag('R')) {
    links_.view->ViewToLive();
  }
}

void ActionCommands::Quit(const ParsedAction& command, LineOrigin origin) {
  // The settings file named is the next session's, written back at its end: the host may
  // end the session, never choose what the next one reads.
  if (origin == LineOrigin::Host && !command.actionArgument.empty()) {
    Refuse(command, command.actionArgument, HostFileVerdict::UsersChoice);
    return;
  }
  if (command.Flag('D') && port_.Hangup()) return;
  links_.session->EndSession(NativeFileName(command.actionArgument));
}

void ActionCommands::Sound(const ParsedAction& command, LineOrigin origin) {
  // The option letters are ignored: a text to speak is handed on as a name too.
  const std::optional<std::string> name =
      FileFor(command, command.actionArgument, origin, HostFileUse::Read);
  if (name) programs_.PlaySoundFile(*name);
}

void ActionCommands::Programs(const ParsedAction& command, LineOrigin origin) {
  // Starting programs is what a host must never do unasked.
  if (!Confirmed(command.actionRawArgument, origin)) return;
  programs_.ProgramAction(command.actionRawArgument, command.Flag('A'), command.Flag('H'));
  if (command.Flag('C')) port_.WriteChar(kCr);
}

// ---------------------------------------------------------------- user menus

void ActionCommands::UserMenus(const ParsedAction& command, LineOrigin origin) {
  // Without a digit there is no menu to act on. Number 0 has a meaning only with R, where it
  // stands for all menus.
  if (command.actionNumberCount == 0) return;
  UserMenuTarget& menus = *links_.menus;
  const int menu = command.Number(1);
  // Tested first, as the same letters A, D, E and R then apply to an item of the menu and not to
  // the menu itself.
  if (command.Flag('I')) {
    if (menu >= 1 && menu <= kUserMenus && menus.MenuExists(menu)) {
      MenuItem(command, menu, origin);
    }
    return;
  }
  if (command.Flag('R') && menu == 0) {
    // Counts down, so that even if a removal moved the menus behind it, those still to be visited
    // would keep their numbers.
    for (int n = kUserMenus; n >= 1; --n) {
      if (menus.MenuExists(n)) menus.RemoveMenu(n);
    }
    return;
  }
  if (menu < 1 || menu > kUserMenus) return;
  if (command.Flag('A')) {
    // A menu that exists already is left as it is, title included.
    if (!menus.MenuExists(menu)) menus.CreateMenu(menu, command.actionRawArgument);
  } else if (command.Flag('D') || command.Flag('E')) {
    // If both D and E are given, E wins, as the value passed is simply whether E is there.
    if (menus.MenuExists(menu)) menus.EnableMenu(menu, command.Flag('E'));
  } else if (command.Flag('R')) {
    if (menus.MenuExists(menu)) menus.RemoveMenu(menu);
  }
}

void ActionCommands::MenuItem(const ParsedAction& command, int menu, LineOrigin origin) {
  UserMenuTarget& menus = *links_.menus;
  const int item = command.Number(2);
  // For A this upper limit is all that the item number is used for: a new item goes to the end of
  // the menu.
  if (item > kUserMenuItems) return;
  const int count = menus.ItemCount(menu);
  if (command.Flag('A')) {
    const std::string& raw = command.actionRawArgument;
    // Split at the first ";", so the action may contain more of them: "Open;#GO;x" gives the text
    // "Open" and the action "#GO;x". Without a ";" nothing is added.
    const std::size_t split = raw.find(';');
    if (split == std::string::npos) return;
    const std::string text = raw.substr(0, split);
    const std::string action = raw.substr(split + 1, kMaxMenuAction);
    if (text.empty() || action.empty() || count >= kUserMenuItems) return;
    // The command number only goes up, so an item never gets the number of one removed earlier.
    // The origin is handed over with the item, so that a host's item can still be told from a
    // user's when it is chosen.
    menus.AppendItem(menu, ++lastMenuCommand_, text, action, origin);
    // The title lights up briefly, so that a user sees where the new item went.
    menus.HighlightMenu(menu, true);
    links_.session->PumpWait(kMenuHighlightMs);
    menus.HighlightMenu(menu, false);
    return;
  }
  if (item < 1 || item > count) return;
  if (command.Flag('D') || command.Flag('E')) {
    menus.EnableItem(menu, item, command.Flag('E'));
  } else if (command.Flag('R')) {
    menus.RemoveItem(menu, item);
  }
}

// ---------------------------------------------------------------- kept lines

// The host's keeping is its own: its keep file beside the user's, its clipboard keeping (and
// copies) only with the user's consent; its NOSAVE ends only what it started.
void ActionCommands::KeepLines(const ParsedAction& command, LineOrigin origin) {
  Emulation& emulation = receive_.emulation();
  const std::string& name = command.actionArgument;
  const bool stop = command.Flag('C');
  const bool copy = command.Flag('S');
  if (copy && !stop) {
    ScreenView(command, origin);
    return;
  }
  if ((copy || (!stop && name.empty())) && !ClipboardAllowed(command, origin)) return;
  if (copy) {
    // COPY copies, then stops keeping as NOSAVE does.
    const ScreenBuffer& screen = emulation.Screen();
    keeper_.CopyScreen(command.Flag('A'), screen.TerminalColumns(), screen.TerminalLines());
  }
  std::optional<std::string> file = name;
  if (!stop) file = FileFor(command, name, origin, HostFileUse::Write);
  if (!file) return;
  emulation.EndLogLine();
  if (stop) {
    keeper_.StopKeeping(origin);
  } else if (file->empty()) {
    keeper_.KeepToClipboard(!command.Flag('A'), origin);
  } else if (!keeper_.KeepToFile(NativeFileName(*file), command.Flag('A'), origin)) {
    windows_.Beep();
  }
  links_.session->RefreshMenuChecks();
}

bool ActionCommands::ClipboardAllowed(const ParsedAction& command, LineOrigin origin) {
  if (origin != LineOrigin::Host || keeper_.hostClipboard) return true;
  windows_.Beep();
  links_.session->DiagnosticLine(kRefusedClipboardText + std::string(1, command.actionClass) +
                                 "): HOSTCLIPBOARD is off");
  return false;
}

void ActionCommands::ClearScreen() {
  Emulation& emulation = receive_.emulation();
  emulation.ClearAndHome();
  emulation.Family().AfterClearCommand();
}

// ---------------------------------------------------------------- waits

void ActionCommands::Waits(const ParsedAction& command, LineOrigin origin) {
  const std::string& argument = command.actionArgument;
  // S is tested before M, and M before H, so the smallest unit wins when several are given. "WM 5"
  // sets the wait to 5 * 60 = 300 seconds from now.
  const std::int64_t unit = command.Flag('S')   ? 1
                            : command.Flag('M') ? 60
                            : command.Flag('H') ? 3600
                                                : 0;
  if (unit != 0) {
    const int n = TextToNumber(argument);
    // A number of 0 sets no wait and leaves one already set untouched.
    if (n != 0) script_.SetWaitUntil(script_.TimeStampNow() + n * unit);
    return;
  }
  if (command.Flag('T')) {
    TimeOfDayWait(argument);
    return;
  }
  // Reached only by the waits for strings; those for a period or a time of day have returned by
  // now.
  links_.session->RestartIdleCounter();
  if (command.Flag('O') && command.Flag('C')) {
    script_.ClearOnStrings();
  } else if (command.Flag('O')) {
    OnStringWait(argument, origin);
  } else {
    StringWait(argument);
  }
}

void ActionCommands::TimeOfDayWait(const std::string& argument) {
  std::string digits = argument;
  for (char& c : digits) {
    // Any character can separate the fields this way: "14:30" becomes "14 30", and the missing
    // seconds count as 0.
    if (c < '0' || c > '9') c = ' ';
  }
  const std::array<int, 3> fields = TimeOfDayFields(digits);
  const int hour = fields[0];
  if (hour < 0) return;
  const int minute = std::max(fields[1], 0);
  const int second = std::max(fields[2], 0);
  const std::int64_t now = script_.TimeStampNow();
  DateTime day = SplitTimeStamp(now);
  // Hours and minutes decide, not seconds: at 14:30:10 a wait for 14:30:20 is set for tomorrow,
  // one for 14:31 for today.
  if (hour < day.hour || (hour == day.hour && day.minute >= minute)) {
    // The day is added to the time stamp before it is split, so the end of a month or year carries
    // over correctly.
    day = SplitTimeStamp(now + kSecondsPerDay);
  }
  script_.SetWaitUntil(TimeStamp(day.year, day.month, day.day, hour, minute, second));
}

// Expects pattern, action and strings to wait for, separated by 0xFF. With / for 0xFF,
// "login:/#GO/ok" arms "login:" with the action "#GO" and then waits for "ok". An empty pattern or
// action arms nothing.
void ActionCommands::OnStringWait(const std::string& argument, LineOrigin origin) {
  if (script_.OnStringCount() >= ScriptEngine::kStringSlots) {
    windows_.Beep();
    return;
  }
  // find gives npos when there is no separator; min turns that into the end of the argument, so
  // the positions worked out from it stay in range.
  const std::size_t patternEnd = std::min(argument.find(kSeparator), argument.size());
  const std::string pattern = argument.substr(0, patternEnd);
  if (pattern.empty()) return;
  const std::size_t actionStart = std::min(patternEnd + 1, argument.size());
  const std::size_t actionEnd = std::min(argument.find(kSeparator, actionStart), argument.size());
  const std::string action = argument.substr(actionStart, actionEnd - actionStart);
  if (action.empty()) return;
  if (!script_.ArmOnString(pattern, action, origin)) return;
  // Set only once the on-string is armed; the earlier returns leave the current wait strings
  // alone. The remainder may be empty.
  StringWait(argument.substr(std::min(actionEnd + 1, argument.size())));
}

void ActionCommands::StringWait(const std::string& text) {
  // 0xFF ends a string that has characters; a fifth string is not taken.
  std::vector<std::string> strings(1);
  // Doubled or leading separators make no empty strings in between: "a", 0xFF, 0xFF, "b" gives a
  // and b. A separator at the end leaves one empty string last, and an empty text gives a single
  // empty string.
  for (const char c : text) {
    if (c != kSeparator) {
      strings.back().push_back(c);
    } else if (!strings.back().empty()) {
      if (strings.size() == ScriptEngine::kStringSlots) break;
      strings.emplace_back();
    }
  }
  script_.SetWaitStrings(strings);
}

// ---------------------------------------------------------------- unknown classes

void ActionCommands::Illegal(const ParsedAction& command) {
  ScreenBuffer& screen = receive_.emulation().Screen();
  const EmulationState& state = receive_.emulation().state;
  // One row below the terminal's lines, so the text on them is not overwritten.
  const int row = screen.TerminalLines() + 1;
  const int columns = screen.TerminalColumns();
  // Kept inside the array, as the loop includes this index; at least the first byte is shown.
  const int last = std::clamp(state.sequenceLength, 0, EmulationState::kParamBytes - 1);
  for (int i = 0; i <= last; ++i) {
    const int column = 1 + i * kFieldWidth;
    // With 80 columns the tenth field starts at column 73; the next would start at 81, so the loop
    // ends.
    if (column > columns) break;
    const std::uint8_t byte = state.sequenceParams[static_cast<std::size_t>(i)];
    std::string field = NumberToText(i) + ":" + NumberToText(byte) + " " +
                        static_cast<char>(byte) + "# ";
    // Pads or cuts to the field width, and to the columns left for the last field. Byte 65 at
    // index 0 gives "0:65 A# ", exactly 8 characters; a three-digit byte loses its last blank.
    field.resize(static_cast<std::size_t>(std::min(kFieldWidth, columns - column + 1)), ' ');
    screen.GotoXY(column, row);
    screen.WriteString(field);
  }
  const std::string text = kIllegalText + std::string(1, command.actionClass) + ">";
  // Written over the start of the same row, so fields further right than the message remain
  // visible.
  screen.GotoXY(1, row);
  // max keeps a negative column count from becoming a huge length in the conversion.
  screen.WriteString(text.substr(0, static_cast<std::size_t>(std::max(columns, 0))));
  links_.session->DiagnosticLine(text);
}

}  // namespace zel
