#include "app/main_loop.h"

#include <cstdio>

#include "app/run_time_limit.h"
#include "app/session_parts.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "terminal/keyboard_input.h"
#include "terminal/screen_buffer.h"
#include "terminal/terminal_window.h"

namespace zel {
namespace {

constexpr std::uint8_t kEsc = 27;
constexpr std::uint8_t kAltLetterCode = 255;
constexpr const char* kSessionClassName = "Zel";

}  // namespace

MainLoop::MainLoop(SessionState& session, ScreenBuffer& screen, TerminalWindow& window,
                   SessionParts& parts, Platform& platform)
    : session_(session), screen_(screen), window_(window), parts_(parts), platform_(platform) {}

bool MainLoop::SessionOver() const { return session_.endSession || window_.SessionEnding(); }

int MainLoop::RunSessions() {
  session_.restartSettingsFile.clear();
  do {
    window_.Initialise();
    parts_.InitialiseWindowModule();
    screen_.SetTerminalSize(80, 24);
    session_.endSession = false;
    window_.SetSessionEnding(false);
    window_.windowClassName = kSessionClassName;
    RunSession();
    window_.DestroyTerminalWindow(true);
    parts_.ReleaseSessionResources();
  } while (!session_.restartSettingsFile.empty());
  if (session_.endProgram) return session_.exitStatus;
  return session_.startupFailed ? 1 : 0;
}

void MainLoop::RunSession() {
  session_.startupFailed = false;
  if (!StartSession()) {
    // A window closed during the start-up ends the program as a closed window does.
    session_.startupFailed = !window_.SessionEnding();
    return;
  }
  while (!SessionOver()) Cycle();
  ShutdownSession();
}

void MainLoop::ShowInUseMessage() {
  window_.Beep();
  MessageBoxRequest request;
  request.caption = "Error";
  request.text = kInUseText;
  platform_.dialogs.ShowMessageBox(request);
}

void MainLoop::ShowUnusableMessage(const std::string& problem) {
  window_.Beep();
  MessageBoxRequest request;
  request.caption = "Error";
  request.text = "Zel cannot use the settings file " + session_.settingsFileName + ": " + problem +
                 ". The file is left as it is.";
  platform_.dialogs.ShowMessageBox(request);
}

bool MainLoop::SelectSettingsFile() {
  if (!session_.restartSettingsFile.empty()) {
    session_.settingsFileName = session_.restartSettingsFile.substr(0, SessionState::kMaxFileName);
    session_.restartSettingsFile.clear();
  }
  while (session_.settingsFileName.empty()) {
    const std::string chosen = parts_.ChooseSettingsFile();
    if (chosen.empty()) return false;
    if (parts_.SettingsFileInUse(chosen)) {
      ShowInUseMessage();
      continue;
    }
    // Not cut to the name field's 80 characters: a browsed path cut short names another file.
    session_.settingsFileName = chosen;
  }
  // The full path keeps its case (file names are case-sensitive here) and its whole length:
  // cut to the name field's 80 characters it could name another file.
  session_.settingsFileName = platform_.files.FullPath(session_.settingsFileName);
  std::string problem;
  const SettingsReadResult read = parts_.ReadSettingsFile(session_.settingsFileName, &problem);
  if (read == SettingsReadResult::InUse) {
    ShowInUseMessage();
    session_.restartSettingsFile.clear();
    return false;
  }
  if (read == SettingsReadResult::Unusable) {
    // Said for what it is, and the file is neither used nor written over at the end.
    ShowUnusableMessage(problem);
    session_.restartSettingsFile.clear();
    return false;
  }
  settingsFileRead_ = read == SettingsReadResult::Read;
  return true;
}

bool MainLoop::OpenLine() {
  // A first start: no settings file names the line, nor does the command line. The line is
  // asked for rather than a serial port tried that may well open and never answer; the
  // answer is kept in the settings file written at the end.
  const bool firstStart = !settingsFileRead_ && !session_.lineOnCommandLine;
  if (parts_.OpenPort(firstStart)) return true;
  // Closed meanwhile (a termination signal during the error box, say): the session ends as
  // a closed window ends it, its settings kept. A first start has none worth keeping yet: the
  // next start asks again.
  window_.PumpPending();
  if (window_.SessionEnding() && !firstStart && !session_.settingsFileName.empty()) {
    parts_.WriteSettingsFile(session_.settingsFileName);
  }
  return false;
}

bool MainLoop::StartSession() {
  window_.SetMouseCursor(MouseCursor::Wait);
  parts_.SetSessionDefaults();
  window_.startMaximised = true;
  window_.startMinimised = false;
  window_.scrollBarsWanted = false;
  parts_.SetPortDefaults();
  parts_.ClearReceivedPending();
  parts_.ParseCommandLine(1);
  if (session_.endProgram) {
    session_.restartSettingsFile.clear();
    parts_.FinalCleanup();
    return false;
  }
  parts_.LoadMenus();
  parts_.ResetMacrosAndPendingKeys();
  parts_.InitialiseNationalTables();
  if (!SelectSettingsFile()) {
    parts_.FinalCleanup();
    return false;
  }
  parts_.ParseCommandLine(2);
  parts_.ResetEmulation();
  screen_.ApplyBufferSize();
  window_.SetMouseCursor(MouseCursor::Wait);
  if (!OpenLine()) {
    session_.restartSettingsFile.clear();
    parts_.FinalCleanup();
    return false;
  }
  screen_.GotoXY(1, 1);
  parts_.MarkStatusLine();
  session_.endSession = false;
  parts_.UpdateMenuStates();
  parts_.ClearReceivedPending();
  parts_.LoadRequestedTables();
  parts_.LoadRequestedPictureAndButtons();
  parts_.SetMenuInForce();
  parts_.DialRequestedNumber();
  parts_.StartRequestedScriptAndArguments();
  parts_.StartScrollBack();
  parts_.StartInitialScript();
  window_.LoadShortcutTable("MYACCEL");
  parts_.UpdateMenuStates();
  parts_.ClearReceivedPending();
  window_.SetMouseCursor(MouseCursor::Arrow);
  passesAfterPendingKeys_ = 0;
  pendingKeysInUse_ = false;
  return true;
}

void MainLoop::Cycle() {
  if (timeLimit_ != nullptr && timeLimit_->Reached()) {
    EndAtTimeLimit();
    return;
  }
  parts_.RedrawStatusLineIfMarked();
  parts_.UpdateEditMenuIfNeeded();
  parts_.SendLineBreakIfRequested();
  KeyboardLoop();
  if (!SessionOver()) {
    if (const int command = window_.TakeCommand(); command != 0) parts_.ExecuteCommand(command);
    if (const std::uint32_t entry = window_.TakeButton(); entry != 0) {
      parts_.HandleQueuedClick(entry);
    }
    if (!session_.pendingScriptLine.empty()) {
      const std::string line = std::move(session_.pendingScriptLine);
      session_.pendingScriptLine.clear();
      parts_.ExecuteScriptLine(line);
    }
    parts_.HandlePortEvents();
    // A line that ended the session (closed with ExitWhenPortClosed, or failed) ends it now:
    // the receive step would only sleep in its idle work first.
    if (!SessionOver()) ReceiveSteps();
  }
  parts_.ServiceLine();
}

void MainLoop::EndAtTimeLimit() {
  const std::string report = TimeLimitReport(timeLimit_->Seconds(), screen_);
  std::fputs(report.c_str(), stderr);
  std::fflush(stderr);
  // The session ends as a closed window ends it (its files written), and no other follows.
  session_.endSession = true;
  session_.restartSettingsFile.clear();
  session_.endProgram = true;
  session_.exitStatus = RunTimeLimit::kExitStatus;
}

void MainLoop::ReceiveSteps() {
  session_.receiveRounds = 0;
  do {
    parts_.ReceiveStep();
    ++session_.receiveRounds;
  } while (parts_.ReceivedPending() != 0 &&
           session_.receiveRounds <= kMaxReceiveRoundsAfterFirst && !SessionOver());
}

bool MainLoop::KeyReady() {
  if (parts_.PendingKeyAvailable()) {
    pendingKeysInUse_ = true;
    return true;
  }
  if (pendingKeysInUse_) {
    // The pending-keys text was just used up: give the host a few passes to answer it
    // before the keyboard is read again.
    pendingKeysInUse_ = false;
    passesAfterPendingKeys_ = kPassesAfterPendingKeys;
  }
  if (passesAfterPendingKeys_ > 0) {
    --passesAfterPendingKeys_;
    window_.PumpWait(1);
    return false;
  }
  return window_.KeyAvailable();
}

std::uint8_t MainLoop::TakeKey(bool* fromKeyboard) {
  std::uint8_t key;
  if (parts_.PendingKeyAvailable()) {
    key = parts_.TakePendingKey();
    *fromKeyboard = false;
  } else {
    key = window_.ReadKey();
    *fromKeyboard = true;
  }
  return key;
}

std::uint8_t MainLoop::TakeRecordedKey(bool* fromKeyboard) {
  // The bytes after ESC belong to the key: a keyboard macro records them with it.
  const std::uint8_t key = TakeKey(fromKeyboard);
  parts_.RecordMacroKey(key);
  return key;
}

bool MainLoop::NextCodeAvailable(bool fromKeyboard) {
  return fromKeyboard ? window_.KeyAvailable() && !window_.SessionEnding()
                      : parts_.PendingKeyAvailable();
}

void MainLoop::KeyboardLoop() {
  bool typed = false;
  while (parts_.ReceivedPending() == 0 && !SessionOver() && KeyReady()) {
    if (SessionOver()) break;
    if (parts_.TakeScriptWaitFlag()) parts_.MarkStatusLine();
    bool fromKeyboard = false;
    const std::uint8_t key = TakeKey(&fromKeyboard);
    HandleKey(key, fromKeyboard);
    typed = true;
  }
  // What the keys sent goes out now, not after the host data this cycle goes on to take: under
  // a stream that would be up to 41 receive steps later.
  if (typed) parts_.ServiceLine();
}

void MainLoop::HandleKey(std::uint8_t key, bool fromKeyboard) {
  if (key == 0) key = kEsc;
  parts_.RecordMacroKey(key);
  if (fromKeyboard && parts_.ScriptRunningOrWaiting()) parts_.StopScriptAndWaits();
  if (key != kEsc) {
    const std::uint8_t translated = parts_.TranslateKey(key);
    if (translated != 0) parts_.TypedChar(translated);
    return;
  }
  bool codeFromKeyboard = fromKeyboard;
  std::uint8_t code = kEsc;
  if (NextCodeAvailable(fromKeyboard)) code = TakeRecordedKey(&codeFromKeyboard);
  switch (code) {
    case 0:
      return;
    case 16:
    case 20:
      session_.endSession = true;
      return;
    case kAltLetterCode: {
      bool letterFromKeyboard = fromKeyboard;
      const std::uint8_t letter =
          NextCodeAvailable(fromKeyboard) ? TakeRecordedKey(&letterFromKeyboard) : 0;
      parts_.AltKey(letter, fromKeyboard && letterFromKeyboard);
      return;
    }
    case kModifiedKeyCode:
      if (codeFromKeyboard) {
        TakeModifiedKey();
        return;
      }
      break;
    default:
      break;
  }
  if (code == kHostByteCode && !fromKeyboard) {
    // A byte of a key pressed by its name: to the host untranslated, as the key sent it.
    bool byteFromKeyboard = false;
    if (NextCodeAvailable(false)) parts_.SendToHost(TakeRecordedKey(&byteFromKeyboard));
    return;
  }
  if (!fromKeyboard) {
    const std::uint8_t translated = parts_.TranslateKey(code);
    parts_.SendToHost(kEsc);
    if (translated != kEsc) parts_.SendToHost(translated);
    return;
  }
  parts_.ExtendedKey(code, 0);
}

void MainLoop::TakeModifiedKey() {
  bool fromKeyboard = true;
  const std::uint8_t modifiers = NextCodeAvailable(true) ? TakeRecordedKey(&fromKeyboard) : 0;
  const std::uint8_t code = NextCodeAvailable(true) ? TakeRecordedKey(&fromKeyboard) : 0;
  if (code != 0) parts_.ExtendedKey(code, modifiers);
}

void MainLoop::ShutdownSession() {
  parts_.ClosePort();
  parts_.CloseSessionFiles();
  parts_.ClosePrinter();
  parts_.SaveButtonsIfChanged();
  parts_.SaveArguments();
  if (!session_.settingsFileName.empty()) parts_.WriteSettingsFile(session_.settingsFileName);
  parts_.FinalCleanup();
}

}  // namespace zel
