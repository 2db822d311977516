#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/window_system.h"
#include "script/host_files.h"
#include "script/script_engine.h"

namespace zel {

class DialogRunner;
class Files;
class ScriptVariables;
struct LineInput;

// A condition's outcome as the translator takes it: the part of the line to translate next,
// nothing, or an illegal command.
struct ConditionResult {
  enum class Kind { Chosen, Nothing, Illegal };
  Kind kind = Kind::Nothing;
  std::string line;
};

// The conditions (IF...) and the script file commands. The defaults know none.
class ScriptConditionLink {
 public:
  virtual ~ScriptConditionLink() = default;
  // word: the command word in upper case; line and rest: what NextToken left of the line.
  // nullopt: not a condition.
  virtual std::optional<ConditionResult> TryCondition(const std::string& /*word*/,
                                                      std::string& /*line*/,
                                                      std::string& /*rest*/) {
    return std::nullopt;
  }
  // False: not a file command.
  virtual bool TryFileCommand(const std::string& /*word*/, std::string& /*line*/,
                              std::string& /*rest*/) {
    return false;
  }
  // The file name GETINFILE or GETOUTFILE chose, for scripts to read.
  virtual void SetChosenFile(const std::string& /*name*/) {}
  // The name the script's text file was opened with while it is open; empty otherwise.
  virtual std::string ScriptFileName() const { return {}; }
  // Whose line opened the script's text file; nullopt while none is open.
  virtual std::optional<LineOrigin> ScriptFileOpener() const { return std::nullopt; }
};

// What the commands that act at once reach in the rest of the session. The defaults do
// nothing (and answer as an 80 x 24 VT100 screen in CHAR state would).
class ScriptCommandSession {
 public:
  virtual ~ScriptCommandSession() = default;
  // The terminal identification SENDID sends (the type's profile).
  virtual std::string TerminalId() const { return "VT100"; }
  virtual int BlockState() const { return 0; }
  virtual int TerminalColumns() const { return 80; }
  virtual int TerminalLines() const { return 24; }
  virtual int CursorLine() const { return 1; }
  virtual void MoveCursor(int /*column*/, int /*line*/) {}
  // CLEAR READ: every received-character flag cleared.
  virtual void ClearReceivedFlags() {}
  // CLEAR PICTURES: a loaded background picture released, its name emptied, the window laid
  // out again; a host's leaves the user's choice for the next start as it is.
  virtual void ClearPicture(LineOrigin /*origin*/) {}
  virtual void Paste(bool /*addLineFeeds*/) {}
  // The user allows the host to use the desktop clipboard ("HOSTCLIPBOARD").
  virtual bool HostMayUseClipboard() const { return false; }
  virtual void Select(int /*column1*/, int /*column2*/, int /*line1*/, int /*line2*/) {}
  virtual void Deselect() {}
  virtual void ShowWindow(ShowState /*state*/) {}
  enum class ScrollBackRequest { Show, Hide, Close };
  virtual void ScrollBack(ScrollBackRequest /*request*/) {}
  // DO PHONEBOOK: the phonebook file (when not empty) and the phonebook dialog.
  virtual void OpenPhonebook(const std::string& /*file*/) {}
  virtual void DdeOpen(const std::string& /*service*/, const std::string& /*topic*/,
                       const std::string& /*item*/) {}
  virtual void DdeClose() {}
  virtual void DdeSend(const std::string& /*text*/) {}
  // A beep, then a message box titled "Error" (warning) or "Info" (information).
  virtual void ErrorBox(const std::string& /*text*/) {}
  virtual void InfoBox(const std::string& /*text*/) {}
  // The window's messages handled for this long.
  virtual void PumpWait(int /*milliseconds*/) {}
  // A line for the diagnostic log (the data dump when it is on): refused host commands.
  virtual void DiagnosticLine(const std::string& /*text*/) {}
};

struct ScriptCommandsParts {
  ScriptEngine& engine;
  ScriptVariables& variables;
  LineInput& lineInput;   // GETLINE, GETCHAR, WAITLINE
  DialogRunner& dialogs;  // DO DIALOG, DIALOGTEXT, GETINFILE, GETOUTFILE
  const Files& files;
  WindowSystem& windows;  // BEEP
};

struct ScriptCommandLinks {
  ScriptConditionLink* conditions = nullptr;
  ScriptCommandSession* session = nullptr;
  // The rule for the host's file names, with the names in force.
  const HostFileRule* hostFiles = nullptr;
};

// The command translator of the script language: one script line into an action line, or
// the command's work done at once.
class ScriptCommands final : public ScriptTranslator {
 public:
  static constexpr int kMaxBeeps = 100;  // BEEP n: more would hold up the program for minutes
  static constexpr int kBeepGapMs = 50;
  static constexpr std::size_t kMessageLength = 80;
  static constexpr int kMaxLineInput = 255;

  explicit ScriptCommands(const ScriptCommandsParts& parts, const ScriptCommandLinks& links = {});
  void SetLinks(const ScriptCommandLinks& links);

  Translation TranslateScriptLine(ScriptMode mode, const std::string& line,
                                  bool searching) override;

 private:
  // One line being translated: what is left of it, the text after a "|", the whole line for
  // the illegal-command dialog.
  struct Cursor {
    std::string line;
    std::string rest;
    std::string whole;
    ScriptMode mode = ScriptMode::Script;

    std::string Token();
    std::string Word();
    // The next word without taking it.
    std::string PeekWord() const;
    // Every token up to the first empty one ("--" skipped).
    std::vector<std::string> Tokens();
    // The unread remainder as it stands, leading blanks dropped; the line is used up.
    std::string Remainder();
  };

  std::optional<Translation> Translate(Cursor& c, const std::string& word);
  Translation Illegal(Cursor& c);
  Translation Done(const Cursor& c, std::string action = {}) const;

  std::optional<Translation> Flow(Cursor& c, const std::string& word);
  std::optional<Translation> Sending(Cursor& c, const std::string& word);
  std::optional<Translation> Waiting(Cursor& c, const std::string& word);
  std::optional<Translation> Variables(Cursor& c, const std::string& word);
  std::optional<Translation> Conditions(Cursor& c, const std::string& word);
  std::optional<Translation> Settings(Cursor& c, const std::string& word);
  std::optional<Translation> LineAndSession(Cursor& c, const std::string& word);
  std::optional<Translation> Screen(Cursor& c, const std::string& word);
  std::optional<Translation> ButtonsAndMenus(Cursor& c, const std::string& word);
  std::optional<Translation> Dialogs(Cursor& c, const std::string& word);
  std::optional<Translation> Programs(Cursor& c, const std::string& word);

  std::string DelayAction(Cursor& c, std::string word);
  Translation LineInputCommand(Cursor& c, const std::string& word);
  Translation Clear(Cursor& c);
  Translation Save(Cursor& c);
  Translation Select(Cursor& c);
  Translation Load(Cursor& c);
  Translation Menu(Cursor& c);
  Translation EnableDisable(Cursor& c, bool enable);
  Translation Picture(Cursor& c, const std::string& prefix);
  Translation Do(Cursor& c);
  std::string TransferOptions(Cursor& c);
  void Beeps(int count);
  // False (a beep and a diagnostic line) when a host line names a file the HostFileRule
  // refuses (to read: IFHAVEFILE, IFINFILE, OPENFILE INPUT; to write: CREATEFILE, OPENFILE
  // OUTPUT or APPEND), or works the script file the user's script has open (OPENFILE, which
  // would close it, GETFILE, PUTLINE, PUTFILE, CLOSEFILE), or names the phonebook. Words that
  // name no file are let through.
  bool HostMayUseFile(const std::string& word, const Cursor& c);
  void RefuseHostFile(const std::string& name, const std::string& word, HostFileVerdict verdict);

  ScriptEngine& engine_;
  ScriptVariables& variables_;
  LineInput& lineInput_;
  DialogRunner& dialogs_;
  const Files& files_;
  WindowSystem& windows_;
  ScriptConditionLink defaultConditions_;
  ScriptCommandSession defaultSession_;
  HostFileRule defaultHostFiles_;
  ScriptConditionLink* conditions_ = &defaultConditions_;
  ScriptCommandSession* session_ = &defaultSession_;
  const HostFileRule* hostFiles_ = &defaultHostFiles_;
};

}  // namespace zel
