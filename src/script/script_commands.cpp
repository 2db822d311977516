#include "script/script_commands.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <system_error>

#include "emulation/emulation.h"
#include "platform/windows1252.h"
#include "script/action_commands.h"
#include "script/script_text.h"
#include "script/script_variables.h"
#include "terminal/dialog_runner.h"
#include "terminal/file_names.h"
#include "terminal/text_helpers.h"

namespace zel {
namespace {

// Stands between the fields of one action where a space would not do, because the fields may hold
// spaces themselves.
constexpr char kFieldSeparator = '\xFF';
constexpr const char* kStopLine = "\xB1";
constexpr char kReadAsReceived = '\xB2';
constexpr const char* kOpenKey = "\xAB";   // «
constexpr const char* kCloseKey = "\xBB";  // »
// The texts of DO DIALOG are counted from 1, so they go to the controls 201 to 210.
constexpr int kFirstDialogText = 200;
constexpr int kDialogTexts = 10;
constexpr int kDialogOk = 1;
constexpr int kDialogCancel = 2;

bool IsButtonWord(const std::string& word) {
  return IsOneOf(word, {"RECTANGLES", "RECTANGLE", "RECT", "BUTTONS", "BUTTON", "BUTT"});
}

bool IsSoftkeyWord(const std::string& word) { return IsOneOf(word, {"SOFTKEYS", "SOFTKEY", "SOFT"}); }

std::string Join(const std::vector<std::string>& tokens, char separator) {
  std::string joined;
  for (const std::string& token : tokens) {
    if (!joined.empty()) joined += separator;
    joined += token;
  }
  return joined;
}

std::string TrimLeft(std::string text) {
  const std::size_t first = text.find_first_not_of(" \t");
  return first == std::string::npos ? std::string() : text.substr(first);
}

// Whole numbers of a SELECT range: digits only, and not empty.
bool IsNumber(const std::string& token) { return !token.empty() && AllDigits(token); }

}  // namespace

// ---------------------------------------------------------------- the line's tokens

std::string ScriptCommands::Cursor::Token() { return NextToken(line, rest); }

// Command words and variable names are read in upper case and so match in any case. Token keeps
// the case and is used for file names and texts.
std::string ScriptCommands::Cursor::Word() { return UpperCase(Token()); }

std::string ScriptCommands::Cursor::PeekWord() const {
  // The token is taken from a copy, so neither line nor rest of the cursor moves and the next
  // Token returns the same word.
  std::string copy = line;
  std::string ignored;
  return UpperCase(NextToken(copy, ignored));
}

std::vector<std::string> ScriptCommands::Cursor::Tokens() {
  std::vector<std::string> tokens;
  for (std::string token = Token(); !token.empty(); token = Token()) {
    // A "--" is dropped wherever it stands in the list, but does not end it. The first empty token
    // does.
    if (token != "--") tokens.push_back(token);
  }
  return tokens;
}

// Takes what is left unsplit, with its inner spacing and any "--". The line is emptied, so a loop
// over the tokens ends after it, while rest stays as the last Token left it.
std::string ScriptCommands::Cursor::Remainder() {
  std::string remainder = TrimLeft(line);
  line.clear();
  return remainder;
}

// ---------------------------------------------------------------- the translator

ScriptCommands::ScriptCommands(const ScriptCommandsParts& parts, const ScriptCommandLinks& links)
    : engine_(parts.engine),
      variables_(parts.variables),
      lineInput_(parts.lineInput),
      dialogs_(parts.dialogs),
      files_(parts.files),
      windows_(parts.windows) {
  SetLinks(links);
}

// A null link is replaced by the default object, so the other methods use the three pointers
// without a test. Each call sets all three: a link left null goes back to its default and does not
// keep its former value.
void ScriptCommands::SetLinks(const ScriptCommandLinks& links) {
  conditions_ = links.conditions != nullptr ? links.conditions : &defaultConditions_;
  session_ = links.session != nullptr ? links.session : &defaultSession_;
  hostFiles_ = links.hostFiles != nullptr ? links.hostFiles : &defaultHostFiles_;
}

Translation ScriptCommands::TranslateScriptLine(ScriptMode mode, const std::string& line,
                                                bool searching) {
  Cursor c;
  c.mode = mode;
  c.line = line;
  if (searching && mode == ScriptMode::Script) {
    // Only labels count while a label is searched; nothing is substituted or shown.
    if (c.Word() != "LABEL") return {};
    // Label names are read in upper case here and in GOTO, so the two match in any case.
    return Translation{c.Word(), TranslationKind::Label, {}};
  }
  c.line = engine_.SubstituteReferences(c.line);
  // Substitution comes first, so the debugger shows the values and not the references. It may hand
  // back a changed line, which is then the one translated, or none, which drops the line.
  const std::optional<std::string> shown = engine_.DebugLine(c.line, mode);
  if (!shown) return {};
  c.line = *shown;
  // Kept before the first token is taken, because Illegal needs the full line and c.line shrinks
  // with each read.
  c.whole = c.line;

  std::string word = c.Word();
  // The branch of a condition may begin with THEN: "THEN SEND x" is translated as "SEND x". Just
  // one THEN is passed over.
  if (word == "THEN") word = c.Word();
  if (word.empty() || word == "--" || word[0] == '*' || word == "ELSE") return Done(c);
  if (std::optional<Translation> translation = Translate(c, word)) return *translation;
  return Illegal(c);
}

Translation ScriptCommands::Done(const Cursor& c, std::string action) const {
  // An empty action means that the command is dealt with and leaves nothing for the caller to
  // carry out. This differs from std::nullopt in the groups, which means that the word is not
  // theirs.
  return Translation{std::move(action), TranslationKind::Action, c.rest};
}

Translation ScriptCommands::Illegal(Cursor& c) {
  const IllegalChoice choice = engine_.IllegalScriptCommand(c.whole);
  // On Retry the line that came with the choice goes back to the caller to be translated from the
  // start, references included. Any other choice gives an empty translation, which drops the
  // command.
  if (choice.action == IllegalChoice::Action::Retry) {
    return Translation{choice.line, TranslationKind::Retranslate, {}};
  }
  return {};
}

std::optional<Translation> ScriptCommands::Translate(Cursor& c, const std::string& word) {
  using Group = std::optional<Translation> (ScriptCommands::*)(Cursor&, const std::string&);
  // The groups in the order their commands are tried.
  static constexpr Group kGroups[] = {
      &ScriptCommands::Flow,     &ScriptCommands::Sending,        &ScriptCommands::Waiting,
      &ScriptCommands::Variables, &ScriptCommands::Conditions,    &ScriptCommands::Settings,
      &ScriptCommands::LineAndSession, &ScriptCommands::Screen,   &ScriptCommands::ButtonsAndMenus,
      &ScriptCommands::Dialogs,  &ScriptCommands::Programs,
  };
  // The first group to answer ends the search. The same cursor goes on to the next one, so a group
  // must know that a word is its own before it reads tokens.
  for (const Group group : kGroups) {
    if (std::optional<Translation> translation = (this->*group)(c, word)) return translation;
  }
  return std::nullopt;
}

// ---------------------------------------------------------------- flow and debugging

std::optional<Translation> ScriptCommands::Flow(Cursor& c, const std::string& word) {
  const bool script = c.mode == ScriptMode::Script;
  if (word == "LABEL") {
    // LABEL, GOTO and EXIT have a meaning only inside a running script; in another mode they take
    // the path of an unknown command.
    if (!script) return Illegal(c);
    return Translation{c.Word(), TranslationKind::Label, c.rest};
  }
  if (word == "GOTO" || word == "GO") {
    if (!script) return Illegal(c);
    std::string label = c.Word();
    // "GO TO X" and "GO X" both jump to X. After GOTO the word TO is not skipped, so "GOTO TO"
    // jumps to a label named TO.
    if (word == "GO" && label == "TO") label = c.Word();
    return Translation{label, TranslationKind::Goto, c.rest};
  }
  if (word == "EXIT") {
    if (!script) return Illegal(c);
    return Translation{{}, TranslationKind::Exit, c.rest};
  }
  if (word == "STOP") return Done(c, kStopLine);
  if (word == "DEBUG") {
    const std::string setting = c.Word();
    // DEBUG alone turns the mode on, as ON does. A word other than ON and OFF leaves it as it is.
    if (setting.empty() || setting == "ON") engine_.SetDebugMode(true);
    if (setting == "OFF") engine_.SetDebugMode(false);
    return Done(c);
  }
  return std::nullopt;
}

// ---------------------------------------------------------------- sending

std::optional<Translation> ScriptCommands::Sending(Cursor& c, const std::string& word) {
  const std::string cr = std::string(kOpenKey) + "cr" + kCloseKey;
  if (word == "SENDID") return Done(c, "\"" + session_->TerminalId() + cr);
  if (!IsOneOf(word, {"SEND", "SENDCR", "SENDLINE", "SENDESC", "SENDSCRIPT", "SENDCOMM",
                      "SENDBELL", "SENDALARM", "READ"})) {
    return std::nullopt;
  }
  const std::vector<std::string> tokens = c.Tokens();
  if (word == "SENDCOMM") return Done(c, "\"" + std::string(kOpenKey) + Join(tokens, ',') + kCloseKey);
  const std::string text = Join(tokens, ' ');
  const std::string esc = std::string(kOpenKey) + "esc" + kCloseKey;
  if (word == "SEND") return Done(c, "\"" + text);
  if (word == "SENDCR") return Done(c, "\"" + text + cr);
  if (word == "SENDLINE") return Done(c, "\"" + text + kOpenKey + "cr,lf" + kCloseKey);
  if (word == "SENDESC") return Done(c, "\"" + esc + text + cr);
  if (word == "SENDSCRIPT") return Done(c, "\"" + esc + "% " + text + cr);
  if (word == "READ") return Done(c, std::string(1, kReadAsReceived) + text);
  return Done(c, "\"\x07" + text);  // SENDBELL, SENDALARM
}

// ---------------------------------------------------------------- waiting

// DELAY's time: "%WT " and the time of day after UNTIL, else "%WS", "%WM" or "%WH" and the
// count (a count without a unit is minutes). word is the word after the command.
std::string ScriptCommands::DelayAction(Cursor& c, std::string word) {
  if (word == "UNTIL") return "%WT " + c.Remainder();
  // "DELAY FOR 5 SEC" and "DELAY 5 SEC" both give "%WS 5", and "DELAY 5" gives "%WM 5". A unit
  // that is not recognised is used up and counts as minutes too.
  if (word == "FOR") word = c.Word();
  const std::string count = word;
  const std::string unit = c.Word();
  if (IsOneOf(unit, {"S", "SEC", "SECOND", "SECONDS"})) return "%WS " + count;
  if (IsOneOf(unit, {"H", "HOUR", "HOURS"})) return "%WH " + count;
  return "%WM " + count;
}

Translation ScriptCommands::LineInputCommand(Cursor& c, const std::string& word) {
  std::uint8_t echo = ' ';
  std::string time;
  for (std::string next = c.Word(); !next.empty(); next = c.Word()) {
    if (next == "ECHO") {
      const std::string shown = c.Token();
      echo = shown.empty() ? 0 : static_cast<std::uint8_t>(shown[0]);
    } else if (next == "NOECHO") {
      echo = ' ';
    } else if (time.empty()) {
      // The time is read as DELAY reads it, the echo words may still follow.
      if (next == "UNTIL") {
        time = "%WT " + c.Remainder();
      } else {
        if (next == "FOR") next = c.Word();
        const std::string count = next;
        const std::string unit = c.PeekWord();
        const bool hasUnit = !unit.empty() && unit != "ECHO" && unit != "NOECHO";
        if (hasUnit) c.Word();
        if (IsOneOf(unit, {"S", "SEC", "SECOND", "SECONDS"})) {
          time = "%WS " + count;
        } else if (IsOneOf(unit, {"H", "HOUR", "HOURS"})) {
          time = "%WH " + count;
        } else {
          time = "%WM " + count;
        }
      }
    }
  }
  if (BeginsWith(word, "WAITLINE")) {
    if (!lineInput_.active) {
      lineInput_.active = true;
      lineInput_.text.clear();
      lineInput_.echo = echo;
      lineInput_.forHost = engine_.TranslatingOrigin() == LineOrigin::Host;
    }
  } else {
    engine_.StartLineInput(echo, BeginsWith(word, "GETCHAR") ? 1 : kMaxLineInput);
  }
  return Done(c, time);
}

std::optional<Translation> ScriptCommands::Waiting(Cursor& c, const std::string& word) {
  if (word == "WAIT") {
    if (c.PeekWord() == "FOR") c.Word();
    std::string action = "%W ";
    // Each text is followed by the separator, the last one too, so "WAIT FOR a b" gives "%W " and
    // then a and b, both closed by it.
    for (const std::string& text : c.Tokens()) action += text + kFieldSeparator;
    return Done(c, action);
  }
  if (word == "DELAY") return Done(c, DelayAction(c, c.Word()));
  if (BeginsWith(word, "GETLINE") || BeginsWith(word, "GETCHAR") || BeginsWith(word, "WAITLINE")) {
    return LineInputCommand(c, word);
  }
  if (word == "ON" || word == "ONSTRING") {
    // ONSTRING reads no further word here, since the test stops at its first half. After ON the
    // next word must be STRING.
    if (word == "ON" && c.Word() != "STRING") return Illegal(c);
    // The pattern is stored first because Remainder empties the line; inside one expression the
    // order of the two reads would not be fixed.
    const std::string pattern = c.Token();
    return Done(c, "%WO " + pattern + kFieldSeparator + c.Remainder());
  }
  return std::nullopt;
}

// ---------------------------------------------------------------- variables

std::optional<Translation> ScriptCommands::Variables(Cursor& c, const std::string& word) {
  const bool concat = BeginsWith(word, "CONCAT");
  if (!concat && !IsOneOf(word, {"MOVE", "ADD", "SUBTRACT", "STRIP"})) return std::nullopt;
  bool all = false;
  std::string value = c.Token();
  if (word == "STRIP" && UpperCase(value) == "ALL") {
    all = true;
    value = c.Token();
  }
  if (IsOneOf(UpperCase(value), {"UCASE", "UPPERCASE"})) value = UpperCase(c.Token());
  const ScriptVariables::Owner writer = engine_.TranslatingOrigin() == LineOrigin::Host
                                             ? ScriptVariables::Owner::Host
                                             : ScriptVariables::Owner::User;
  for (std::string name = c.Word(); !name.empty(); name = c.Word()) {
    if (name == "TO" || name == "FROM") continue;
    if (concat) {
      variables_.ConcatVariable(name, value, writer);
    } else if (word == "MOVE") {
      variables_.Assign(name, value, writer);
    } else if (word == "ADD") {
      variables_.AddToVariable(name, value, writer);
    } else if (word == "SUBTRACT") {
      variables_.SubtractFromVariable(name, value, writer);
    } else {
      variables_.StripFromVariable(name, value, all, writer);
    }
  }
  return Done(c);
}

// ---------------------------------------------------------------- conditions, file commands

bool ScriptCommands::HostMayUseFile(const std::string& word, const Cursor& c) {
  if (engine_.TranslatingOrigin() != LineOrigin::Host) return true;
  std::string name;
  HostFileVerdict verdict = HostFileVerdict::Allowed;
  const bool worksTheFile = BeginsWith(word, "PUTLINE") ||
                            IsOneOf(word, {"PUTFILE", "GETFILE", "CLOSEFILE", "OPENFILE"});
  if (worksTheFile && conditions_->ScriptFileOpener() == LineOrigin::User) {
    // The user's script file: the host neither reads it, writes it nor closes it.
    name = conditions_->ScriptFileName();
    verdict = HostFileVerdict::UsersOpenFile;
  } else if (IsOneOf(word, {"CREATEFILE", "OPENFILE", "IFHAVEFILE", "IFEXISTFILE",
                            "IFNOTHAVEFILE", "IFNOTEXISTFILE", "IFINFILE", "IFNOTINFILE"})) {
    Cursor peek = c;
    name = peek.Token();
    const std::string how = UpperCase(name);
    bool writes = word == "CREATEFILE";
    if (word == "OPENFILE" && IsOneOf(how, {"INPUT", "OUTPUT", "APPEND"})) {
      writes = how != "INPUT";
      name = peek.Token();
    }
    verdict = hostFiles_->Check(name, writes ? HostFileUse::Write : HostFileUse::Read);
  }
  if (verdict == HostFileVerdict::Allowed) return true;
  RefuseHostFile(name, word, verdict);
  return false;
}

void ScriptCommands::RefuseHostFile(const std::string& name, const std::string& word,
                                    HostFileVerdict verdict) {
  windows_.Beep();
  session_->DiagnosticLine("Refused host file name <" + name + "> (" + word +
                           "): " + VerdictText(verdict));
}

std::optional<Translation> ScriptCommands::Conditions(Cursor& c, const std::string& word) {
  // Checked before the condition or the file command can touch the file. A refusal counts as a
  // finished command, so the line is neither carried out nor reported as illegal.
  if (!HostMayUseFile(word, c)) return Done(c);
  if (std::optional<ConditionResult> result = conditions_->TryCondition(word, c.line, c.rest)) {
    switch (result->kind) {
      case ConditionResult::Kind::Chosen:
        // The branch that was chosen is itself a command line and goes back to the caller to be
        // translated. In this way conditions may stand inside one another.
        return Translation{result->line, TranslationKind::Retranslate, c.rest};
      case ConditionResult::Kind::Nothing: return Done(c);
      case ConditionResult::Kind::Illegal: return Illegal(c);
    }
  }
  if (conditions_->TryFileCommand(word, c.line, c.rest)) return Done(c);
  return std::nullopt;
}

// ---------------------------------------------------------------- settings

std::optional<Translation> ScriptCommands::Settings(Cursor& c, const std::string& word) {
  std::string prefix;
  if (word == "SET" || word == "FONT") prefix = "%F ";
  if (word == "SETON" || word == "SETTRUE") prefix = "%FT ";
  if (word == "SETOFF" || word == "SETFALSE") prefix = "%FF ";
  // An empty prefix is the sign that the word is no setting command; nothing has been read from
  // the line by then.
  if (prefix.empty()) return std::nullopt;
  std::string rest = c.Remainder();
  // The remainder is not split into tokens, so a carriage return at its end would otherwise become
  // part of the setting.
  if (!rest.empty() && rest.back() == '\r') rest.pop_back();
  return Done(c, prefix + rest);
}

// ---------------------------------------------------------------- the line and the session

std::string ScriptCommands::TransferOptions(Cursor& c) {
  std::string letters;
  for (std::string token = c.Token(); !token.empty(); token = c.Token()) {
    const std::string option = UpperCase(token);
    if (IsOneOf(option, {"USING", "IXFER", "WITH"})) continue;
    if (option == "XMODEM") letters += "M";
    else if (option == "MACBINARY") letters += "MB";
    else if (option == "ACK") letters += "A";
    else if (option == "XON") letters += "X";
    else if (option == "HEX") letters += "H";
    else if (option == "SAVE") letters += "S";
    else if (BeginsWith(option, "REST")) letters += "R";
    else if (option == "FAST") letters += "F";
    else letters += token;
  }
  return letters;
}

std::optional<Translation> ScriptCommands::LineAndSession(Cursor& c, const std::string& word) {
  if (word == "DISC" || word == "DISCONNECT") return Done(c, "%Q");
  if (word == "RECO" || word == "RECONNECT") return Done(c, "%QD");
  if (word == "OPEN") {
    const std::string name = c.Token();
    // The name is required because "%Q" without one is the action of DISCONNECT.
    if (name.empty()) return Illegal(c);
    return Done(c, "%Q " + name);
  }
  if (word == "SENDFILE" || word == "READFILE") {
    // The script names the file first, the action puts it last: "SENDFILE a.txt XMODEM" gives "%RM
    // a.txt". The file must be read before the options, which use up the rest of the tokens.
    const std::string file = c.Token();
    const std::string options = TransferOptions(c);
    return Done(c, std::string(word == "SENDFILE" ? "%R" : "%S") + options + " " + file);
  }
  return std::nullopt;
}

// ---------------------------------------------------------------- screen, selection, capture

Translation ScriptCommands::Clear(Cursor& c) {
  const std::string what = c.Word();
  if (what.empty() || what == "SCREEN") return Done(c, "%C");
  if (what == "READ") {
    session_->ClearReceivedFlags();
    return Done(c, "*");
  }
  if (IsButtonWord(what)) return Done(c, "%MR");
  if (what == "SOFTKEYS" || what == "SOFTKEY") return Done(c, "%MX");
  if (IsOneOf(what, {"PICTURES", "PICTURE", "PIC"})) {
    session_->ClearPicture(engine_.TranslatingOrigin());
    return Done(c, "*");
  }
  if (what == "ICONS" || what == "ICON") return Done(c, "%PDC");
  if (what == "MENUS" || what == "MENU") {
    const int menu = TextToNumber(c.Token());
    return Done(c, "%UR" + NumberToText(menu < 1 ? 0 : menu));
  }
  if (what == "PLAY") return Done(c, "%LS");
  if (what == "RES" || what == "RESFILE") {
    const std::string name = c.Token();
    return Done(c, name.empty() ? std::string() : "%ZC " + name);
  }
  if (what == "ONSTRING" || what == "ONSTRINGS") return Done(c, "%WOC");
  return Done(c);
}

Translation ScriptCommands::Save(Cursor& c) {
  const std::string token = c.Token();
  const std::string what = UpperCase(token);
  if (what.empty()) return Done(c, "%A");
  // TO may be left out: "SAVE KEEP TO x" and "SAVE KEEP x" both give "%AA x". The cursor is
  // captured by reference, so the tokens read here are used up for the caller as well.
  auto nameAfterTo = [&c] {
    std::string name = c.Token();
    if (UpperCase(name) == "TO") name = c.Token();
    return name;
  };
  if (what == "KEEP") return Done(c, "%AA " + nameAfterTo());
  if (what == "TO") return Done(c, "%AA " + c.Token());
  if (IsButtonWord(what)) return Done(c, "%MRS " + nameAfterTo());
  if (IsSoftkeyWord(what)) return Done(c, "%MXS " + nameAfterTo());
  // Any other word is taken as the name, in the case it was written: "SAVE x" gives "%A x".
  return Done(c, "%A " + token);
}

// SELECT: ALL, LINE a [TO] b and ROW/COL a [TO] b; a range not given is the whole screen.
Translation ScriptCommands::Select(Cursor& c) {
  const std::vector<std::string> tokens = c.Tokens();
  int column1 = 1, column2 = session_->TerminalColumns();
  int line1 = 1, line2 = session_->TerminalLines();
  bool ranged = false;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string word = UpperCase(tokens[i]);
    // ALL undoes ranges given before it and ends the reading, so what follows it does not count.
    if (word == "ALL") {
      column1 = line1 = 1;
      column2 = session_->TerminalColumns();
      line2 = session_->TerminalLines();
      break;
    }
    const bool lines = BeginsWith(word, "LINE");
    const bool columns = BeginsWith(word, "ROW") || BeginsWith(word, "COL");
    if (!lines && !columns) {
      // An unknown word before the first range drops the command without a selection. After a
      // range such words are ignored.
      if (!ranged) return Done(c);
      continue;
    }
    ranged = true;
    if (i + 1 >= tokens.size() || !IsNumber(tokens[i + 1])) continue;  // the whole screen
    const int first = TextToNumber(tokens[++i]);
    int last = first;
    std::size_t next = i + 1;
    if (next < tokens.size() && UpperCase(tokens[next]) == "TO") ++next;
    if (next < tokens.size() && IsNumber(tokens[next])) {
      last = TextToNumber(tokens[next]);
      i = next;
    }
    (lines ? line1 : column1) = std::min(first, last);
    (lines ? line2 : column2) = std::max(first, last);
  }
  session_->Select(column1, column2, line1, line2);
  return Done(c);
}

std::optional<Translation> ScriptCommands::Screen(Cursor& c, const std::string& word) {
  if (word == "CLEAR") return Clear(c);
  if (word == "CLR") return Done(c, "%C");
  if (word == "SCREEN") {
    const std::string token = c.Token();
    const std::string what = UpperCase(token);
    if (what == "PREVIOUS" || what == "UP") return Done(c, "%ASBU");
    if (what == "NEXT" || what == "DOWN") return Done(c, "%ASBD");
    if (what == "RETURN" || what == "HOME") return Done(c, "%ASBR");
    if (what == "KEEP") return Done(c, "%ASA " + c.Remainder());
    if (what == "COPY") return Done(c, "%AS");
    return Done(c, "%AS " + token);
  }
  if (word == "COPY") {
    std::string action = "%ASC";
    for (const std::string& token : c.Tokens()) {
      const std::string option = UpperCase(token);
      if (option == "ADD" || option == "KEEP") action += "A";
      if (IsOneOf(option, {"TABLE", "DEL", "DELIM", "DELIMITER"})) action += "D";
    }
    return Done(c, action);
  }
  if (word == "SAVE" || word == "CLIPBOARD") return Save(c);
  if (word == "NOSAVE" || word == "NOCLIPBOARD") return Done(c, "%AC");
  if (word == "PASTE") {
    const bool addLineFeeds = c.Word() == "LF";
    if (engine_.TranslatingOrigin() == LineOrigin::Host && !session_->HostMayUseClipboard()) {
      // What the user copied is the user's: a host reads it only with the user's consent.
      windows_.Beep();
      session_->DiagnosticLine("Refused host clipboard (PASTE): HOSTCLIPBOARD is off");
      return Done(c);
    }
    session_->Paste(addLineFeeds);
    return Done(c);
  }
  if (word == "SELECT") return Select(c);
  if (word == "DESELECT") {
    session_->Deselect();
    return Done(c);
  }
  if (word == "MOVETO") {
    const int column = TextToNumber(c.Token());
    int line = TextToNumber(c.Token());
    if (session_->BlockState() == block_states::kForm && column >= 1) {
      if (line < 1) line = session_->CursorLine();
      session_->MoveCursor(column, line);
    }
    return Done(c);
  }
  if (word == "WINMAX" || word == "WINMIN") {
    session_->ShowWindow(word == "WINMAX" ? ShowState::Maximised : ShowState::MinimisedNoActivate);
    return Done(c);
  }
  using Request = ScriptCommandSession::ScrollBackRequest;
  if (IsOneOf(word, {"SHOWSCROLLBACK", "HIDESCROLLBACK", "CLOSESCROLLBACK"}) &&
      engine_.TranslatingOrigin() == LineOrigin::Host) {
    // The scroll-back window is the user's: a host neither shows it nor ends its collecting.
    windows_.Beep();
    session_->DiagnosticLine("Refused host command " + word);
    return Done(c);
  }
  if (word == "SHOWSCROLLBACK") session_->ScrollBack(Request::Show);
  else if (word == "HIDESCROLLBACK") session_->ScrollBack(Request::Hide);
  else if (word == "CLOSESCROLLBACK") session_->ScrollBack(Request::Close);
  else return std::nullopt;
  return Done(c);
}

// ---------------------------------------------------------------- buttons, menus, pictures

Translation ScriptCommands::Load(Cursor& c) {
  const std::string token = c.Token();
  // The upper-case copy serves the comparisons, and the token keeps its case for the last return,
  // where it is a file name.
  const std::string what = UpperCase(token);
  if (IsButtonWord(what)) {
    std::string name = c.Token();
    if (UpperCase(name) == "ADD") return Done(c, "%MRA " + c.Token());
    return Done(c, "%MR " + name);
  }
  if (IsSoftkeyWord(what)) return Done(c, "%MX " + c.Token());
  if (what == "SCRIPT") return Done(c, "-" + c.Token());
  if (what == "RES" || what == "RESFILE") return Done(c, "%Z " + c.Token());
  // A word that names no kind of file is taken as the buttons file, so "LOAD x" does the same as
  // "LOAD BUTTONS x".
  return Done(c, "%MR " + token);
}

// MENU [n] verb [ITEM m] text action...: n is 1 when the word after MENU is not a number.
Translation ScriptCommands::Menu(Cursor& c) {
  std::string verb = c.Word();
  int menu = 1;
  if (IsNumber(verb)) {
    menu = TextToNumber(verb);
    verb = c.Word();
  }
  // Only the menus 1 to 6 are accepted.
  if (menu < 1 || menu > 6) return Illegal(c);
  // A verb that is not listed counts as adding, so ADD needs no test of its own.
  const char letter = verb == "DISABLE"                       ? 'D'
                      : verb == "ENABLE"                      ? 'E'
                      : verb == "REMOVE" || verb == "CLEAR"   ? 'R'
                                                              : 'A';
  const std::string head = std::string("%U") + letter + NumberToText(menu);
  std::string token = c.Token();
  if (UpperCase(token) == "ITEM") {
    const std::string itemToken = c.Token();
    const int item = TextToNumber(itemToken);
    if (IsNumber(itemToken) && item >= 1 && item <= 10) {
      const std::string text = c.Token();
      // "MENU 2 ADD ITEM 3 Quit STOP" gives "%UA2I3 Quit;STOP": the semicolon parts the item's
      // text from its action.
      return Done(c, head + "I" + NumberToText(item) + " " + text + ";" + c.Remainder());
    }
    // When no number from 1 to 10 follows ITEM, the token read for it is the item's text and the
    // item number is 0.
    return Done(c, head + "I0 " + itemToken + ";" + c.Remainder());
  }
  const std::string rest = c.Remainder();
  return Done(c, head + " " + token + (rest.empty() ? "" : " " + rest));
}

Translation ScriptCommands::EnableDisable(Cursor& c, bool enable) {
  const std::string token = c.Token();
  const std::string what = UpperCase(token);
  if (what == "MENU") {
    int menu = TextToNumber(c.Token());
    if (menu < 1) menu = 1;
    // ENABLE and DISABLE differ in form here: "%UE2" against "%UD2D", with a D at both ends of the
    // number.
    return Done(c, enable ? "%UE" + NumberToText(menu) : "%UD" + NumberToText(menu) + "D");
  }
  const bool softkeys = IsOneOf(what, {"SOFTKEY", "SOFTKEYS", "SOFT"});
  std::string action = softkeys ? "%/" : "%#";
  if (!enable) action += "D";
  // A word that names no kind is itself the button's name: "ENABLE ok" gives "%# ok" and "DISABLE
  // ok" gives "%#D ok".
  if (!IsButtonWord(what) && !softkeys) return Done(c, action + " " + token);
  std::string name = c.Token();
  const std::string group = UpperCase(name);
  if (group == "GROUP" || group == "ALL") {
    // GROUP and ALL both add the letter G after any D, so "DISABLE BUTTONS GROUP x" gives "%#DG
    // x".
    action += "G";
    name = c.Token();
  }
  return Done(c, action + " " + name);
}

// PAINT file [RES names...] and ICON: "%P"/"%PC", the file, then ";" and each resource name.
Translation ScriptCommands::Picture(Cursor& c, const std::string& prefix) {
  std::string file = c.Token();
  bool resources = IsOneOf(UpperCase(file), {"RES", "RESOURCE"});
  // RES in the first place means that there is no file: "PAINT RES a b" gives "%P ;a;b". With a
  // file f before RES the action is "%P f;a;b".
  if (resources) file.clear();
  if (!resources && IsOneOf(c.PeekWord(), {"RES", "RESOURCE"})) {
    c.Token();
    resources = true;
  }
  std::string action = prefix + " " + file;
  if (resources) {
    for (const std::string& name : c.Tokens()) action += ";" + name;
  }
  return Done(c, action);
}

std::optional<Translation> ScriptCommands::ButtonsAndMenus(Cursor& c, const std::string& word) {
  if (word == "LOAD" || word == "GET") return Load(c);
  if (word == "MENU") return Menu(c);
  if (word == "ENABLE" || word == "DISABLE") return EnableDisable(c, word == "ENABLE");
  if (IsOneOf(word, {"PAINT", "PICTURE", "PIC"})) return Picture(c, "%P");
  if (word == "ICON") return Picture(c, "%PC");
  return std::nullopt;
}

// ---------------------------------------------------------------- dialogs and messages

void ScriptCommands::Beeps(int count) {
  // A missing, zero or negative count gives one beep, and a large one is held to kMaxBeeps.
  count = std::clamp(count, 1, kMaxBeeps);
  for (int i = 0; i < count; ++i) {
    // The wait goes through the session and lies only between beeps, not after the last one.
    if (i > 0) session_->PumpWait(kBeepGapMs);
    windows_.Beep();
  }
}

std::optional<Translation> ScriptCommands::Dialogs(Cursor& c, const std::string& word) {
  if (word == "DIALOGTEXT" || word == "DIALOGCOMBOTEXT") {
    const int control = TextToNumber(c.Token());
    const std::string text = c.Token();
    // Control 0 is never preset. The text has been read by then, so the command is used up either
    // way.
    if (control != 0) {
      if (word == "DIALOGTEXT") {
        dialogs_.PresetItemText(control, text);
      } else {
        dialogs_.PresetComboString(control, text);
      }
    }
    return Done(c);
  }
  if (word == "GETINFILE" || word == "GETOUTFILE") {
    const std::string title = c.Token();
    const std::string name = c.Token();
    const FileChoice choice = word == "GETINFILE"
                                  ? AskInputFile(dialogs_, files_, title, name, {})
                                  : AskOutputFile(dialogs_, files_, title, name, {});
    engine_.SetDialogResult(choice.chosen ? kDialogOk : kDialogCancel);
    // A cancelled dialog sets only the dialog result; the file chosen earlier stays in force.
    if (choice.chosen) conditions_->SetChosenFile(choice.name);
    return Done(c);
  }
  if (IsOneOf(word, {"ERRORMESSAGE", "ERRMESS", "INFOMESSAGE", "INFOMESS"})) {
    // The joined text is cut to kMessageLength bytes before either box gets it.
    const std::string text = Join(c.Tokens(), ' ').substr(0, kMessageLength);
    if (BeginsWith(word, "ERR")) {
      session_->ErrorBox(text);
    } else {
      session_->InfoBox(text);
    }
    return Done(c);
  }
  if (word == "BEEP") {
    Beeps(TextToNumber(c.Token()));
    return Done(c);
  }
  return std::nullopt;
}

// ---------------------------------------------------------------- programs and tools

Translation ScriptCommands::Do(Cursor& c) {
  const std::string what = c.Word();
  if (what == "PROGRAM" || what == "DOS") {
    const std::string mode = c.PeekWord();
    std::string prefix = "%EA ";
    if (mode == "WAIT") prefix = "%E ";
    if (mode == "NOWAITCR") prefix = "%EAC ";
    if (IsOneOf(mode, {"WAIT", "NOWAIT", "NOWAITCR"})) c.Token();
    return Done(c, prefix + c.Remainder());
  }
  if (what == "CHDIR" || what == "CD") {
    const std::string folder = c.Token();
    if (engine_.TranslatingOrigin() == LineOrigin::Host) {
      // The folder the host's names are confined to is not the host's to change.
      RefuseHostFile(folder, "DO", HostFileVerdict::OutsideFolder);
      return Done(c);
    }
    std::error_code error;
    std::filesystem::current_path(SystemFileName(NativeFileName(folder)), error);
    if (error) session_->ErrorBox("Input/output error: " + folder + ": " + error.message());
    return Done(c);
  }
  if (IsButtonWord(what)) return Done(c, "#" + c.Token());
  if (what == "SCRIPT") {
    std::string action = "-" + c.Token();
    for (const std::string& argument : c.Tokens()) action += kFieldSeparator + argument;
    return Done(c, action);
  }
  if (what == "PHONEBOOK" || what == "PHONE") {
    const std::string file = c.Token();
    // The phonebook is the user's, as the settings are.
    if (engine_.TranslatingOrigin() == LineOrigin::Host) {
      RefuseHostFile(file, "DO", HostFileVerdict::UsersChoice);
      return Done(c);
    }
    session_->OpenPhonebook(file);
    return Done(c);
  }
  if (what == "DIALOG" || what == "DIAL") {
    const std::string name = c.Token();
    for (int i = 1; i <= kDialogTexts; ++i) {
      const std::string text = c.Token();
      if (!text.empty()) dialogs_.PresetItemText(kFirstDialogText + i, text);
    }
    engine_.SetDialogResult(dialogs_.RunDialog(name, kDialogOk, kDialogCancel));
    return Done(c);
  }
  return Illegal(c);
}

std::optional<Translation> ScriptCommands::Programs(Cursor& c, const std::string& word) {
  if (word == "DO") return Do(c);
  if (word == "TALK") return Done(c, "%NRT " + c.Remainder());
  if (word == "SOUND") return Picture(c, "%NR");
  if (word == "HELP") {
    if (c.PeekWord() == "FILE") {
      c.Token();
      return Done(c, "%HF " + c.Token());
    }
    return Done(c, "%H " + c.Remainder());
  }
  if (word == "RECORD") return Done(c, "%LC " + c.Token());
  if (word == "PLAY") {
    std::string name = c.Token();
    if (UpperCase(name) == "REPEAT") return Done(c, "%LR " + c.Token());
    const std::string repeat = c.Word();
    return Done(c, (repeat == "REPEAT" || repeat == "R" ? "%LR " : "%L ") + name);
  }
  if (IsOneOf(word, {"DDEOPEN", "DDECLOSE", "DDESEND"}) &&
      engine_.TranslatingOrigin() == LineOrigin::Host) {
    // What goes over a link runs at the other end as the user's own lines (this program's
    // own server included): a host's line never opens, uses or closes one.
    windows_.Beep();
    session_->DiagnosticLine("Refused host command " + word);
    return Done(c);
  }
  if (word == "DDEOPEN") {
    const std::string service = c.Token();
    const std::string topic = c.Token();
    session_->DdeOpen(service, topic, c.Token());
    return Done(c);
  }
  if (word == "DDECLOSE") {
    session_->DdeClose();
    return Done(c);
  }
  if (word == "DDESEND") {
    session_->DdeSend(Join(c.Tokens(), ' '));
    return Done(c);
  }
  return std::nullopt;
}

}  // namespace zel
