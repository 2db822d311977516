#pragma once

#include <cstdint>
#include <string>

namespace zel {

struct Platform;
class RunTimeLimit;
class ScreenBuffer;
class SessionParts;
class TerminalWindow;

// Requests the command line and the settings file make for the start of a session.
struct StartupRequests {
  std::string startScript;
  std::string keysFile;
  std::string backgroundPicture;
  std::string buttonsFile;
  std::string screenTableFile;
  int screenTableNumber = 0;
  std::string printerTableFile;
  int printerTableNumber = 0;
  std::string telephoneNumber;
  std::string argumentsFile;
  bool scrollBackActive = false;
  bool scrollBackShownAtStart = false;
  bool saveButtonsAtEnd = false;
};

// The session-level state of the program's spine.
struct SessionState {
  static constexpr std::size_t kMaxFileName = 80;
  static constexpr const char* kDefaultSettingsFile = "ZelDeflt.zel";

  bool endSession = false;
  std::string settingsFileName = kDefaultSettingsFile;
  std::string restartSettingsFile;
  StartupRequests requests;
  std::string pendingScriptLine;
  int receiveRounds = 0;
  bool startupFailed = false;
  int mdValue = 200;
  // The command line ended the program before a session started, with this status.
  bool endProgram = false;
  int exitStatus = 0;
  bool modemUp = false;          // MODEMUP: read by the file transfer
  bool singleInstance = false;   // SINGLE / MULTI
  bool lineOnCommandLine = false;  // COM1..COM4 or HOST name the line for this run
  std::string macroPrefix;       // MACROPREFIX  // "MD": switched between 200 and 2000, stored in the settings file
};

// The outer loop of sessions, the start-up of a session, the main cycle and the shutdown.
class MainLoop {
 public:
  static constexpr int kMaxReceiveRoundsAfterFirst = 40;
  static constexpr int kPassesAfterPendingKeys = 10;
  static constexpr const char* kInUseText =
      "Another Zel is probably already using the settings file. Switch to the other Zel by "
      "using alt+tab";

  MainLoop(SessionState& session, ScreenBuffer& screen, TerminalWindow& window,
           SessionParts& parts, Platform& platform);

  // The run's time limit, which the main cycle watches; none without one.
  void SetTimeLimit(const RunTimeLimit* limit) { timeLimit_ = limit; }

  // Runs sessions until one ends without a restart; the exit status of the program.
  int RunSessions();
  void RunSession();
  // Start-up; false when it failed (the final clean-up has been done).
  bool StartSession();
  void Cycle();
  void ShutdownSession();
  bool SessionOver() const;

 private:
  bool SelectSettingsFile();
  // The line at start-up: asked for first when nothing names it.
  bool OpenLine();
  void ShowInUseMessage();
  void ShowUnusableMessage(const std::string& problem);
  void KeyboardLoop();
  bool KeyReady();
  // The next key and whether it came from the keyboard rather than the pending-keys text.
  std::uint8_t TakeKey(bool* fromKeyboard);
  // TakeKey, the byte recorded into a keyboard macro being recorded.
  std::uint8_t TakeRecordedKey(bool* fromKeyboard);
  bool NextCodeAvailable(bool fromKeyboard);
  // The modifiers and key code after kModifiedKeyCode, to the keyboard mapping.
  void TakeModifiedKey();
  void HandleKey(std::uint8_t key, bool fromKeyboard);
  void ReceiveSteps();
  // The time limit is reached: the screen goes to standard error and the run ends.
  void EndAtTimeLimit();

  SessionState& session_;
  ScreenBuffer& screen_;
  TerminalWindow& window_;
  SessionParts& parts_;
  Platform& platform_;
  const RunTimeLimit* timeLimit_ = nullptr;
  bool settingsFileRead_ = false;
  int passesAfterPendingKeys_ = 0;
  bool pendingKeysInUse_ = false;
};

}  // namespace zel
