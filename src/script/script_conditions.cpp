#include "script/script_conditions.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <initializer_list>

#include "emulation/emulation.h"
#include "script/host_files.h"
#include "script/script_text.h"
#include "script/script_variables.h"
#include "terminal/dialog_runner.h"
#include "terminal/mouse_selection.h"
#include "terminal/screen_buffer.h"
#include "terminal/text_helpers.h"

namespace zel {
namespace {

// The dialog results that IFOK and IFCANCEL test. The values OK and CANCEL hand out the same
// numbers, so a script can compare DIALOG with them.
constexpr int kDialogOk = 1;
constexpr int kDialogCancel = 2;
constexpr int kDialogItemTable = 10;  // DIALOG1..DIALOG10 read the item table by index
constexpr std::size_t kPutLineWord = 7;  // PUTLINE is recognised by its first 7 characters

std::string TruthText(bool value) { return value ? "TRUE" : "FALSE"; }

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A number of digits only, saturated at INT_MAX; nullopt when it is empty or not digits.
std::optional<int> DigitsNumber(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  long long n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    // Capping at each digit rather than at the end keeps the product within long long however many
    // digits follow.
    n = std::min<long long>(n * 10 + (c - '0'), INT_MAX);
  }
  return static_cast<int>(n);
}

// Two texts of digits only (the empty one is 0) as numbers of any length.
int CompareDigitStrings(const std::string& a, const std::string& b) {
  // Leading zeros are cut so that length alone can rank the numbers: 007 and 7 both become 7 and
  // are equal, while 0, 000 and the empty text all become the empty view. The views point into a
  // and b, so nothing is copied.
  const auto significant = [](const std::string& s) {
    const std::size_t first = s.find_first_not_of('0');
    return first == std::string::npos ? std::string_view() : std::string_view(s).substr(first);
  };
  const std::string_view x = significant(a);
  const std::string_view y = significant(b);
  // Without leading zeros the longer number is the larger one. At equal length the order of the
  // characters is the order of the numbers, so no conversion is needed and nothing can overflow.
  if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
  return x.compare(y) < 0 ? -1 : (x == y ? 0 : 1);
}

// Character by character in code order (bytes as unsigned); a text before a longer one that
// begins with it.
int CompareTexts(const std::string& a, const std::string& b) {
  // Plain char may be signed, which would put bytes above 127 before the letters and digits.
  const auto byte = [](char c) { return static_cast<unsigned char>(c); };
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (byte(a[i]) != byte(b[i])) return byte(a[i]) < byte(b[i]) ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// The comparison of two upper-case operands; nullopt for an unknown operator.
std::optional<bool> Compare(const std::string& a, std::string_view op, const std::string& b) {
  // Numbers are compared by value only when both sides are digits throughout: 9 is less than 10,
  // but 9 is greater than 10A, because there the characters 9 and 1 decide.
  const int order = AllDigits(a) && AllDigits(b) ? CompareDigitStrings(a, b) : CompareTexts(a, b);
  if (op == ">") return order > 0;
  if (op == ">=" || op == "=>") return order >= 0;
  if (op == "<") return order < 0;
  if (op == "<=" || op == "=<") return order <= 0;
  if (op == "=" || op == "==") return order == 0;
  if (op == "<>") return order != 0;
  return std::nullopt;
}

// Must list exactly the operators Compare knows: Evaluate dereferences the result of Compare on
// the strength of this test alone.
bool IsOperator(std::string_view op) {
  return IsOneOf(op, {">", ">=", "=>", "<", "<=", "=<", "=", "==", "<>"});
}

// The byte IFGOT tests: one character is its code, two or more digits a decimal code (none
// above 255), a missing operand the blank; of other words the first character counts.
std::optional<std::uint8_t> ReceivedByte(const std::string& operand) {
  if (operand.empty()) return static_cast<std::uint8_t>(' ');
  // A single digit stays a character: 5 asks for the byte 53, while 13 asks for the byte 13 and
  // 300 for none.
  if (operand.size() >= 2 && AllDigits(operand)) {
    const std::optional<int> code = DigitsNumber(operand);
    if (!code || *code > 255) return std::nullopt;
    return static_cast<std::uint8_t>(*code);
  }
  return static_cast<std::uint8_t>(operand[0]);
}

// A value operand that holds something: not empty and not the THEN that follows it.
bool HasValue(const std::string& value) { return !value.empty() && value != "THEN"; }

std::string WithoutTrailingBlanks(std::string text) {
  // For a text of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
  // text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The part a condition chose: on true the line before the first " ELSE ", on false the text
// after it (nothing without one). The line's start counts as a blank, so that a line left
// as "ELSE cmd" by the operands still has its ELSE part; tabs count as blanks.
ConditionOutcome Choose(const std::string& line, bool truth) {
  // The added blank shifts positions by one against line. In "BEEP ELSE CLEAR" the match is at 5
  // in padded: the true part is the first 4 characters, BEEP, and the false part starts at 10,
  // CLEAR.
  std::string padded = " " + line;
  // Tabs are replaced one for one, so positions stay valid. Only this copy is searched; the chosen
  // part is cut from line itself and keeps its case and tabs.
  std::replace(padded.begin(), padded.end(), '\t', ' ');
  // The first ELSE belongs to the outermost IF. On true everything from it on is dropped, later
  // ELSE parts included; on false the text after it may hold another IF with its own ELSE, which
  // makes chains possible.
  const std::size_t pos = UpperCase(padded).find(" ELSE ");
  if (truth) {
    // A match at 0 means the line starts with ELSE: the true part is then empty but still Chosen,
    // not Nothing.
    const std::size_t end = pos == std::string::npos ? line.size() : (pos == 0 ? 0 : pos - 1);
    return {ConditionOutcome::Kind::Chosen, line.substr(0, end)};
  }
  if (pos == std::string::npos) return {ConditionOutcome::Kind::Nothing, {}};
  // The match ends within padded, so pos + 5 is at most the length of line and substr cannot
  // throw. An ELSE at the very end with no blank after it is not found.
  return {ConditionOutcome::Kind::Chosen, line.substr(pos + 5)};
}

}  // namespace

// ---------------------------------------------------------------- adapters

std::string EmulationLineLog::LineLog() const { return std::string(emulation_.LineLog()); }

std::string EmulationLineLog::LastLogLine() const { return std::string(emulation_.LastLogLine()); }

// ---------------------------------------------------------------- operands

// The operands after the command word, read with NextToken.
struct ScriptConditions::Operands {
  std::string& line;
  std::string& rest;

  std::string Token() { return NextToken(line, rest); }
  std::string Word() { return UpperCase(Token()); }
};

ScriptConditions::ScriptConditions(const ScriptConditionsParts& parts)
    : received_(parts.received),
      selection_(parts.selection),
      screen_(parts.screen),
      engine_(parts.engine),
      lineInput_(parts.lineInput),
      hostLines_(parts.hostLines),
      dialogs_(parts.dialogs),
      keyClick_(parts.keyClick),
      buttonClick_(parts.buttonClick),
      variables_(parts.variables),
      strings_(parts.strings),
      file_(parts.strings) {}

// Null brings back the default source, so the pointer set here can be used without a check when
// LASTCHAR is read.
void ScriptConditions::SetLastCharacterSource(const LastCharacterSource* source) {
  lastCharacter_ = source != nullptr ? source : &defaultLastCharacter_;
}

void ScriptConditions::SetChosenFile(const std::string& name) {
  chosenFile_ = Clipped(name, kChosenFileLength);
}

// ---------------------------------------------------------------- conditions

std::optional<ConditionOutcome> ScriptConditions::TryCondition(const std::string& word,
                                                               std::string& line,
                                                               std::string& rest) {
  Operands in{line, rest};
  // Evaluate has to run first: it shortens line by the operands, and Choose splits the remainder.
  // Illegal comes only from a plain IF with an unknown operator.
  switch (Evaluate(word, in)) {
    case Verdict::NotCondition: return std::nullopt;
    case Verdict::Illegal: return ConditionOutcome{ConditionOutcome::Kind::Illegal, {}};
    case Verdict::True: return Choose(line, true);
    case Verdict::False: return Choose(line, false);
  }
  return std::nullopt;
}

// The groups in the order their conditions are tried; the first that knows the word decides.
ScriptConditions::Verdict ScriptConditions::Evaluate(const std::string& word, Operands& in) {
  if (!BeginsWith(word, "IF")) return Verdict::NotCondition;
  Verdict verdict = ReceivedTest(word, in);
  if (verdict == Verdict::NotCondition) verdict = SessionTest(word, in);
  if (verdict == Verdict::NotCondition) verdict = ValueTest(word, in);
  if (verdict == Verdict::NotCondition) verdict = FileTest(word, in);
  if (verdict == Verdict::NotCondition) verdict = ComparisonTest(word, in);
  if (verdict == Verdict::NotCondition) verdict = ScriptFileTest(word);
  if (verdict != Verdict::NotCondition) return verdict;
  // IF directly followed by the operator.
  const std::string op = word.substr(2);
  if (!IsOperator(op)) return Verdict::NotCondition;
  // The operands are read in separate statements because the order in which function arguments are
  // evaluated is not fixed. The other tests with two operands do the same.
  const std::string a = in.Word();
  const std::string b = in.Word();
  return *Compare(a, op, b) ? Verdict::True : Verdict::False;
}

ScriptConditions::Verdict ScriptConditions::ReceivedTest(const std::string& word, Operands& in) {
  const auto verdict = [](bool truth) { return truth ? Verdict::True : Verdict::False; };
  bool truth = false;
  if (word == "IFGOT" || word == "IFNOTGOT") {
    const std::optional<std::uint8_t> byte = ReceivedByte(in.Word());
    // A code above 255 counts as never seen: IFGOT is false for it and IFNOTGOT true.
    const bool seen = byte.has_value() && received_.Seen(*byte);
    truth = word == "IFGOT" ? seen : !seen;
  } else if (word == "IFDATA" || word == "IFNOTDATA") {
    const bool data = received_.Count() >= 1;
    truth = word == "IFDATA" ? data : !data;
  } else {
    return Verdict::NotCondition;
  }
  // Reached by all four conditions whatever their outcome, so IFDATA and the DATA value count from
  // the last of these tests. An unknown word has returned before this and leaves the count alone.
  received_.ResetCount();
  return verdict(truth);
}

ScriptConditions::Verdict ScriptConditions::SessionTest(const std::string& word,
                                                        Operands& in) const {
  // Stays empty until a word matches, which tells an unknown word apart from a condition that is
  // false. The tests below use the same pattern.
  std::optional<bool> truth;
  if (word == "IFSELECT") truth = selection_.SelectionExists();
  if (word == "IFNOTSELECT") truth = !selection_.SelectionExists();
  if (word == "IFSEE") truth = ScreenShows(in.Token());
  if (word == "IFNOTSEE") truth = !ScreenShows(in.Token());
  const int result = engine_.DialogResult();
  if (word == "IFOK") truth = result == kDialogOk;
  if (word == "IFNOTOK") truth = result != kDialogOk;
  if (word == "IFCANCEL") truth = result == kDialogCancel;
  if (word == "IFNOTCANCEL") truth = result != kDialogCancel;
  if (!truth) return Verdict::NotCondition;
  return *truth ? Verdict::True : Verdict::False;
}

ScriptConditions::Verdict ScriptConditions::ValueTest(const std::string& word,
                                                      Operands& in) const {
  std::optional<bool> truth;
  // IFNOTFALSE is another name for IFTRUE, not the negation of IFFALSE, and likewise for
  // IFNOTTRUE: with the operand 7 all four are false.
  if (word == "IFTRUE" || word == "IFNOTFALSE") truth = in.Word() == "TRUE";
  if (word == "IFFALSE" || word == "IFNOTTRUE") truth = in.Word() == "FALSE";
  // The prefix lets in forms such as IFEXISTS. IFEXISTFILE must be kept out, since this group is
  // tried before FileTest and would otherwise take the file name for a value.
  if (word == "IFHAVE" || (BeginsWith(word, "IFEXIST") && word != "IFEXISTFILE")) {
    truth = HasValue(in.Word());
  }
  if (word == "IFNOTHAVE" || (BeginsWith(word, "IFNOTEXIST") && word != "IFNOTEXISTFILE")) {
    truth = !HasValue(in.Word());
  }
  if (BeginsWith(word, "IFCONTAIN") || BeginsWith(word, "IFNOTCONTAIN")) {
    const std::string a = in.Word();
    const std::string b = in.Word();
    // For IFNOTCONTAIN the right side is false, which turns the result round. An empty second
    // operand is contained in every text.
    truth = Contains(a, b) == BeginsWith(word, "IFCONTAIN");
  }
  if (!truth) return Verdict::NotCondition;
  return *truth ? Verdict::True : Verdict::False;
}

// File names keep their case.
ScriptConditions::Verdict ScriptConditions::FileTest(const std::string& word,
                                                     Operands& in) const {
  std::optional<bool> truth;
  if (word == "IFHAVEFILE" || word == "IFEXISTFILE") {
    truth = TextSourceExists(FileNameNow(in.Token()), strings_);
  }
  if (word == "IFNOTHAVEFILE" || word == "IFNOTEXISTFILE") {
    truth = !TextSourceExists(FileNameNow(in.Token()), strings_);
  }
  if (word == "IFINFILE" || word == "IFNOTINFILE") {
    const std::string name = FileNameNow(in.Token());
    const std::string text = in.Word();
    truth = FileHasLineWith(name, text) == (word == "IFINFILE");
  }
  if (!truth) return Verdict::NotCondition;
  return *truth ? Verdict::True : Verdict::False;
}

ScriptConditions::Verdict ScriptConditions::ComparisonTest(const std::string& word,
                                                           Operands& in) const {
  const bool same = word == "IFSAME" || word == "IFEQUAL";
  const bool differ = word == "IFNOTSAME" || word == "IFNOTEQUAL";
  if (same || differ) {
    const std::string a = in.Word();
    const std::string b = in.Word();
    // Compared purely as text, unlike the operators: IFSAME 007 7 is false, although IF 007 = 7
    // compares the two as numbers.
    return (a == b) == same ? Verdict::True : Verdict::False;
  }
  if (word != "IF") return Verdict::NotCondition;
  const std::string a = in.Word();
  const std::string op = in.Token();
  const std::string b = in.Word();
  const std::optional<bool> truth = Compare(a, op, b);
  if (!truth) return Verdict::Illegal;
  return *truth ? Verdict::True : Verdict::False;
}

ScriptConditions::Verdict ScriptConditions::ScriptFileTest(const std::string& word) const {
  std::optional<bool> truth;
  if (word == "IFEOF") {
    // Being at the end is not enough while the last GETFILE still delivered text. A loop that
    // reads and then tests IFEOF can thus handle the final line and stops on the following, empty
    // read.
    truth = !file_.IsOpen() || (file_.AtEnd() && lastFileLine_.empty());
  }
  if (word == "IFOPEN") truth = file_.IsOpen();
  if (word == "IFNOTOPEN") truth = !file_.IsOpen();
  if (!truth) return Verdict::NotCondition;
  return *truth ? Verdict::True : Verdict::False;
}

// Every line of the buffer, the spare rows included, raised to upper case as awaited texts
// are compared with the screen.
bool ScriptConditions::ScreenShows(const std::string& text) const {
  // An empty text is found in the first line looked at, so IFSEE without an operand is true.
  const std::string wanted = LettersUpperCase(text);
  for (int line = 1; line <= screen_.BufferRows(); ++line) {
    if (Contains(LettersUpperCase(screen_.GetLineText(line)), wanted)) return true;
  }
  return false;
}

// Lines compared as written with the (upper-case) text; read up to the first hit.
bool ScriptConditions::FileHasLineWith(const std::string& name, const std::string& text) const {
  TextSource source(strings_);
  if (OpenTextSource(name, source) != 0) return false;
  bool found = false;
  while (!found && !source.AtEnd()) {
    const std::string line = ReadLine(source);
    // Empty lines never match, not even an empty text, which any other line would contain.
    found = !line.empty() && Contains(line, text);
  }
  CloseTextSource(source);
  return found;
}

// ---------------------------------------------------------------- file commands

bool ScriptConditions::TryFileCommand(const std::string& word, std::string& line,
                                      std::string& rest) {
  Operands in{line, rest};
  if (word == "CREATEFILE") {
    CreateFile(in);
  } else if (word == "OPENFILE") {
    OpenFile(in);
  } else if (word == "GETFILE") {
    GetFile(in);
  } else if (BeginsWith(word, "PUTLINE")) {
    PutLine(word, in);
  } else if (word == "PUTFILE") {
    PutFile(in);
  } else if (word == "CLOSEFILE") {
    CloseScriptFile();
  } else {
    return false;
  }
  return true;
}

void ScriptConditions::CloseScriptFile() {
  if (file_.IsOpen()) CloseTextSource(file_);
}

void ScriptConditions::SetHostFiles(const HostFileRule* rule, HostWrites* writes) {
  hostFiles_ = rule;
  hostWrites_ = writes;
}

// A name that does not open for reading is created empty; the script file stays as it is.
void ScriptConditions::CreateFile(Operands& in) const {
  const std::string name = FileNameNow(in.Token());
  if (name.empty() || TextSourceExists(name, strings_)) return;
  TextSource created(strings_);
  if (HostLine()) created.SetHostWrites(hostWrites_);
  if (CreateTextFile(name, created, WriteRuleNow()) == 0) CloseTextSource(created);
}

bool ScriptConditions::HostLine() const {
  return engine_.TranslatingOrigin() == LineOrigin::Host;
}

WriteRule ScriptConditions::WriteRuleNow() const {
  return HostLine() ? WriteRule::Confined : WriteRule::AsNamed;
}

std::string ScriptConditions::FileNameNow(const std::string& name) const {
  return HostLine() && hostFiles_ != nullptr && !name.empty() ? hostFiles_->HostName(name) : name;
}

std::optional<LineOrigin> ScriptConditions::ScriptFileOpener() const {
  if (!file_.IsOpen()) return std::nullopt;
  return fileOrigin_;
}

void ScriptConditions::OpenFile(Operands& in) {
  CloseScriptFile();
  std::string name = in.Token();
  const std::string how = UpperCase(name);
  const bool keyword = IsOneOf(how, {"INPUT", "OUTPUT", "APPEND"});
  if (keyword) name = in.Token();
  const std::string given = name;
  name = FileNameNow(name);
  file_.SetHostWrites(HostLine() ? hostWrites_ : nullptr);
  int error = 0;
  FileMode mode = FileMode::In;
  if (how == "OUTPUT") {
    error = CreateTextFile(name, file_, WriteRuleNow());
    mode = FileMode::Out;
  } else if (how == "APPEND") {
    // A file to append to that is not there yet is made, as keeping lines does.
    error = AppendTextFile(name, file_, WriteRuleNow());
    if (error == ENOENT) error = CreateTextFile(name, file_, WriteRuleNow());
    mode = FileMode::Out;
  } else {
    error = OpenTextSource(name, file_);
  }
  if (error != 0 || !file_.IsOpen()) return;
  mode_ = mode;
  fileName_ = given;
  fileOrigin_ = HostLine() ? LineOrigin::Host : LineOrigin::User;
  lastFileLine_.clear();
}

void ScriptConditions::GetFile(Operands& in) {
  std::string variable = in.Word();
  if (variable == "TO") variable = in.Word();
  if (!file_.IsOpen() || mode_ != FileMode::In) return;
  const std::string line = ReadLine(file_);
  if (line.empty() && !file_.AtEnd()) {
    lastFileLine_.clear();
    return;
  }
  lastFileLine_ = Clipped(line, kFileLineLength);
  lastFileLineForHost_ = HostLine();
  if (!variable.empty()) variables_.Assign(variable, lastFileLine_, VariableUser());
}

// PUTLINE n [TRUNC or TRUNCATE]: n directly after the word; the cursor's line when it is
// missing or outside the terminal lines.
void ScriptConditions::PutLine(const std::string& word, Operands& in) {
  const std::string option = in.Word();
  if (!file_.IsOpen() || mode_ != FileMode::Out) return;
  int number = TextToNumber(word.substr(kPutLineWord));
  if (number < 1 || number > screen_.TerminalLines()) number = screen_.WhereY();
  std::string text = screen_.ShownLineText(number);
  if (option == "TRUNC" || option == "TRUNCATE") text = WithoutTrailingBlanks(text);
  WriteLine(file_, text);
}

void ScriptConditions::PutFile(Operands& in) {
  std::string text;
  // The words are joined again with one blank between them. With no words at all the text stays
  // empty and an empty line is written.
  for (std::string token = in.Token(); !token.empty(); token = in.Token()) {
    if (token == "--") continue;
    if (!text.empty()) text += ' ';
    text += token;
  }
  if (!file_.IsOpen() || mode_ != FileMode::Out) return;
  WriteLine(file_, text);
}

// ---------------------------------------------------------------- values

ScriptVariables::Owner ScriptConditions::VariableUser() const {
  return HostLine() ? ScriptVariables::Owner::Host : ScriptVariables::Owner::User;
}

bool ScriptConditions::PrivateToTheUser(std::string_view name) const {
  if (name == "GETLINE") return !lineInput_.forHost;
  if (name == "GETFILE") return !lastFileLineForHost_;
  if (name == "CHOSENFILE") return true;
  // A dialog's texts are what the user typed into it; its result (DIALOG) is no secret.
  return BeginsWith(name, "DIALOG") && name != "DIALOG";
}

std::optional<std::string> ScriptConditions::BuiltInValue(std::string_view name) const {
  // A host's line reads what the host can know anyway (the screen, its own lines and files,
  // the time), never what the user typed into dialogs and line input or read from files.
  if (HostLine() && PrivateToTheUser(name)) return std::nullopt;
  std::optional<std::string> value = SessionValue(name);
  if (!value) value = ScreenValue(name);
  if (!value) value = DialogValue(name);
  if (!value) value = LineValue(name);
  if (!value && name == "CHOSENFILE") value = chosenFile_;
  if (!value) return std::nullopt;
  return Clipped(*value, kValueLength);
}

std::optional<std::string> ScriptConditions::VariableValue(std::string_view name) const {
  return variables_.Value(name, VariableUser());
}

std::optional<std::string> ScriptConditions::SessionValue(std::string_view name) const {
  if (name == "GETLINE") return lineInput_.text;
  if (name == "LASTLINE") return hostLines_.LastLogLine();
  if (name == "CURRLINE") return hostLines_.LineLog();
  // Built with a length of 1, so a zero byte gives a text of one character and not an empty one.
  if (name == "LASTCHAR") return std::string(1, static_cast<char>(lastCharacter_->LastCharacter()));
  if (name == "DATA") return std::to_string(received_.Count());
  return std::nullopt;
}

std::optional<std::string> ScriptConditions::ScreenValue(std::string_view name) const {
  // Any name beginning with X is the cursor column, and any beginning with Y, apart from the year
  // parts below, the cursor line.
  if (BeginsWith(name, "X")) return std::to_string(screen_.WhereX());
  // The year's date parts would never be reached behind the cursor line otherwise.
  const bool yearPart = name == "YEAR" || name == "YYYY" || name == "YY";
  if (BeginsWith(name, "Y") && !yearPart) return std::to_string(screen_.WhereY());
  if (BeginsWith(name, "SCREENLINE")) return std::to_string(screen_.TerminalLines());
  if (BeginsWith(name, "SCREENCHAR")) return std::to_string(screen_.TerminalColumns());
  const Rect corners = selection_.SelectionCorners();
  if (name == "SELECTX1") return std::to_string(corners.left);
  if (name == "SELECTX2") return std::to_string(corners.right);
  if (name == "SELECTY1") return std::to_string(corners.top);
  if (name == "SELECTY2") return std::to_string(corners.bottom);
  return std::nullopt;
}

std::optional<std::string> ScriptConditions::DialogValue(std::string_view name) const {
  if (name == "GETFILE") return lastFileLine_;
  if (name == "FILEOPEN") return TruthText(file_.IsOpen());
  // The bare name has to be tested before the prefix, where the missing number would make it
  // unknown.
  if (name == "DIALOG") return std::to_string(engine_.DialogResult());
  if (BeginsWith(name, "DIALOG")) {
    const std::optional<int> n = DigitsNumber(name.substr(6));
    if (!n || *n < 1) return std::nullopt;
    // DIALOG3 reads the third entry by index, while DIALOG12 passes 12 to GetItemText. DIALOG0 or
    // a suffix that is not a number has already been turned away as unknown.
    return *n <= kDialogItemTable ? dialogs_.GetItemTextAt(*n) : dialogs_.GetItemText(*n);
  }
  if (name == "OK") return std::to_string(kDialogOk);
  if (name == "CANCEL") return std::to_string(kDialogCancel);
  if (name == "KEYCLICK") return TruthText(keyClick_);
  if (name == "BUTTONCLICK") return TruthText(buttonClick_);
  return std::nullopt;
}

std::optional<std::string> ScriptConditions::LineValue(std::string_view name) const {
  if (name == "LINEY") return screen_.ShownLineText(screen_.WhereY());
  if (!BeginsWith(name, "LINE")) return std::nullopt;
  const std::optional<int> n = DigitsNumber(name.substr(4));
  if (!n || *n < 1 || *n > screen_.TerminalLines()) return std::nullopt;
  return screen_.ShownLineText(*n);
}

}  // namespace zel
