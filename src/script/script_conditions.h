#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "emulation/videotex_parser.h"
#include "script/script_commands.h"
#include "script/script_engine.h"
#include "script/script_variables.h"
#include "terminal/string_resources.h"
#include "terminal/text_source.h"

namespace zel {

class DialogRunner;
class Emulation;
class HostFileRule;
class HostWrites;
class MouseSelection;
class ScreenBuffer;
struct LineInput;

using ConditionOutcome = ConditionResult;

// The received-character flags and the count of bytes delivered since the last test.
class ReceivedData {
 public:
  virtual ~ReceivedData() = default;
  virtual bool Seen(std::uint8_t byte) const = 0;
  virtual std::uint32_t Count() const = 0;
  virtual void ResetCount() = 0;
};

// The host line being collected and the last complete one.
class HostLineLog {
 public:
  virtual ~HostLineLog() = default;
  virtual std::string LineLog() const = 0;
  virtual std::string LastLogLine() const = 0;
};

// HostLineLog as the emulation keeps it.
class EmulationLineLog final : public HostLineLog {
 public:
  explicit EmulationLineLog(const Emulation& emulation) : emulation_(emulation) {}
  std::string LineLog() const override;
  std::string LastLogLine() const override;

 private:
  const Emulation& emulation_;
};

// The last character the Videotex emulation recorded. The default answers a blank.
class LastCharacterSource {
 public:
  virtual ~LastCharacterSource() = default;
  virtual std::uint8_t LastCharacter() const { return ' '; }
};

// LastCharacterSource as the Videotex parser keeps it (its LastShownByte).
class VideotexLastCharacter final : public LastCharacterSource {
 public:
  explicit VideotexLastCharacter(const VideotexParser& parser) : parser_(parser) {}
  std::uint8_t LastCharacter() const override { return parser_.LastShownByte(); }

 private:
  const VideotexParser& parser_;
};

// What the conditions, the values and the file commands read.
struct ScriptConditionsParts {
  ReceivedData& received;            // IFGOT, IFDATA, DATA (the tests reset the count)
  const MouseSelection& selection;   // IFSELECT, SELECTX1..SELECTY2
  const ScreenBuffer& screen;        // IFSEE, X, Y, SCREENLINE, SCREENCHAR, LINEn, PUTLINE
  const ScriptEngine& engine;        // DialogResult: IFOK, IFCANCEL, DIALOG
  const LineInput& lineInput;        // GETLINE
  const HostLineLog& hostLines;      // LASTLINE, CURRLINE
  const DialogRunner& dialogs;       // DIALOGn
  const bool& keyClick;              // KEYCLICK
  const bool& buttonClick;           // BUTTONCLICK
  ScriptVariables& variables;        // GETFILE TO var; the variables "&name" reads
  StringResources strings;           // names that open runs of string resources
};

// The IF family of conditions with their THEN and ELSE parts, the built-in values that "&"
// references read, and the commands that read and write the script's one text file.
class ScriptConditions final : public ScriptConditionLink, public ScriptValues {
 public:
  static constexpr std::size_t kValueLength = 80;
  static constexpr std::size_t kFileLineLength = 255;
  static constexpr std::size_t kChosenFileLength = 80;

  enum class FileMode { In, Out };

  explicit ScriptConditions(const ScriptConditionsParts& parts);
  ScriptConditions(const ScriptConditions&) = delete;
  ScriptConditions& operator=(const ScriptConditions&) = delete;

  // Null restores the default (a blank).
  void SetLastCharacterSource(const LastCharacterSource* source);

  // --- ScriptConditionLink
  // word: the command word in upper case; line and rest as NextToken left them. nullopt: not
  // a condition.
  std::optional<ConditionOutcome> TryCondition(const std::string& word, std::string& line,
                                               std::string& rest) override;
  // CREATEFILE, OPENFILE, GETFILE, PUTLINE[n], PUTFILE, CLOSEFILE; false for any other word.
  bool TryFileCommand(const std::string& word, std::string& line, std::string& rest) override;
  void SetChosenFile(const std::string& name) override;
  std::string ScriptFileName() const override { return file_.IsOpen() ? fileName_ : std::string(); }
  std::optional<LineOrigin> ScriptFileOpener() const override;

  // The rule that places the host's names in the host folder, and the host's limits for the
  // files a host line writes (null: names as given, no limits).
  void SetHostFiles(const HostFileRule* rule, HostWrites* writes);

  // --- ScriptValues (names in upper case)
  std::optional<std::string> BuiltInValue(std::string_view name) const override;
  std::optional<std::string> VariableValue(std::string_view name) const override;

  // At the end of a session.
  void CloseScriptFile();

  bool ScriptFileOpen() const { return file_.IsOpen(); }
  FileMode ScriptFileMode() const { return mode_; }
  const std::string& LastFileLine() const { return lastFileLine_; }
  const std::string& ChosenFile() const { return chosenFile_; }

 private:
  // A condition's verdict; NotCondition and Illegal leave the line to the translator.
  enum class Verdict { NotCondition, Illegal, True, False };
  struct Operands;

  Verdict Evaluate(const std::string& word, Operands& in);
  Verdict ReceivedTest(const std::string& word, Operands& in);
  Verdict SessionTest(const std::string& word, Operands& in) const;
  Verdict ValueTest(const std::string& word, Operands& in) const;
  Verdict FileTest(const std::string& word, Operands& in) const;
  Verdict ComparisonTest(const std::string& word, Operands& in) const;
  Verdict ScriptFileTest(const std::string& word) const;

  bool ScreenShows(const std::string& text) const;
  bool FileHasLineWith(const std::string& name, const std::string& text) const;

  void CreateFile(Operands& in) const;
  void OpenFile(Operands& in);
  void GetFile(Operands& in);
  void PutLine(const std::string& word, Operands& in);
  void PutFile(Operands& in);

  // Who reads and writes variables now: the host while a host line is translated.
  ScriptVariables::Owner VariableUser() const;
  // A built-in value a host's line does not read.
  bool PrivateToTheUser(std::string_view name) const;
  std::optional<std::string> SessionValue(std::string_view name) const;
  std::optional<std::string> ScreenValue(std::string_view name) const;
  std::optional<std::string> DialogValue(std::string_view name) const;
  std::optional<std::string> LineValue(std::string_view name) const;

  ReceivedData& received_;
  const MouseSelection& selection_;
  const ScreenBuffer& screen_;
  const ScriptEngine& engine_;
  const LineInput& lineInput_;
  const HostLineLog& hostLines_;
  const DialogRunner& dialogs_;
  const bool& keyClick_;
  const bool& buttonClick_;
  ScriptVariables& variables_;
  StringResources strings_;

  LastCharacterSource defaultLastCharacter_;
  const LastCharacterSource* lastCharacter_ = &defaultLastCharacter_;

  // A host line is being translated.
  bool HostLine() const;
  // How a file is opened for writing: confined while a host line is translated.
  WriteRule WriteRuleNow() const;
  // The name to open: a host line's in the host folder.
  std::string FileNameNow(const std::string& name) const;

  const HostFileRule* hostFiles_ = nullptr;
  HostWrites* hostWrites_ = nullptr;

  TextSource file_;  // ScriptFile
  FileMode mode_ = FileMode::In;
  std::string fileName_;  // the name ScriptFile was opened with, as its line gave it
  LineOrigin fileOrigin_ = LineOrigin::User;  // whose line opened it
  std::string lastFileLine_;  // LastFileLine: the value GETFILE
  bool lastFileLineForHost_ = false;  // a host's GETFILE read it
  std::string chosenFile_;    // the value CHOSENFILE
};

}  // namespace zel
